/*
 * Drives TZuviApi over a fake transport and checks both what it sends and how it turns answers
 * into results or EZuviErro. TCenario wires the pieces: its factory hands one shared
 * TTransporteFalso to the client, a hand-set clock decides when the token is due for renewal, and
 * Responder picks the answer for each path. A typical case logs in, clears the recorded requests,
 * acts, and then compares paths, bodies and headers. The concurrency cases at the end replace
 * AoPedir with handlers that track how many requests are in flight while eight threads read.
 */
#include "backend/uConsulta.h"
#include "backend/uLote.h"
#include "backend/uTransacao.h"
#include "backend/uZuviApi.h"
#include "tests/backend/uTransporteFalso.h"

#include <QHash>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

using TOperacao = std::function<void(IZuviApi&)>;
// Lets a std::function travel as a QTest data column, which needs a registered metatype; the macro
// has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(TOperacao)

namespace {

// Responder cuts this many characters off each address to get the path, so scenarios that expect
// answers must use a base that starts with it.
const QString Base = QStringLiteral("https://zuvi.teste");
const QString ArquivoCa = QStringLiteral("/etc/tarvelim/ca.pem");
// Status that the double turns into a network failure instead of an answer.
constexpr int SemRede = -1;
// Negative like SemRede, so neither can be mistaken for a real HTTP status. Responder turns it
// into an EHttpRede whose reason is an oversized body.
constexpr int CorpoGrande = -2;

// The first permission has spaces and capitals around it; the login test expects it back as
// "socios.ver".
const QByteArray LoginOk = R"({"result":{"token":"L1","tenantId":"t1","internalUserId":"u1",)"
                           R"("nome":"Ana Souza","username":"ana","perfil":"gestor",)"
                           R"("permissoes":[" Socios.Ver ","financeiro.editar"]}})";
// A lifetime of 3600 s makes renewal due 3300000 ms after login, the step by which several tests
// move the clock.
const QByteArray TokenOk = R"({"acesso":"A1","expiraEm":3600,"sessao":"S1"})";

// The backend as the client sees it: per path, queued answers first, then a fixed one.
struct TCenario {
    // One double serves every connection the client opens, so all requests land in a single record
    // whatever connection carried them.
    std::shared_ptr<TTransporteFalso> http = std::make_shared<TTransporteFalso>();
    // Gets one entry per transport the client creates, so its size tells how many were opened.
    std::vector<TConfiguracaoHttp> configuracoes;
    // The client's clock in milliseconds. It is atomic because a test may advance it while other
    // threads are making requests.
    std::atomic<std::uint64_t> agora = 1000;
    // Answers used up one per request, ahead of the fixed answer for the same path.
    QHash<QString, std::deque<TRespostaHttp>> fila;
    QHash<QString, TRespostaHttp> fixa;
    std::shared_ptr<TZuviApi> api;

    // The callbacks set here keep a pointer to this object, so it must outlive any use of api and
    // stay where it was built; the atomic member already rules out copying. The fixed answers
    // cover a whole session: login, exchange, renewal, logout and an empty read. Tests override
    // single paths afterwards with Fixar.
    explicit TCenario(const QString& ABase = Base, int AConexoes = 1) {
        Fixar(QStringLiteral("/v1/fn/authenticateTenantInternalUser"), 200, LoginOk);
        Fixar(QStringLiteral("/auth/token"), 200, TokenOk);
        Fixar(QStringLiteral("/auth/renovar"), 200, R"({"acesso":"A2","expiraEm":3600})");
        Fixar(QStringLiteral("/auth/sair"), 200, "{}");
        Fixar(QStringLiteral("/v1/store/get"), 200, R"({"docs":[]})");
        http->AoPedir = [this](const TPedidoGravado& APedido) { return Responder(APedido); };
        api = std::make_shared<TZuviApi>(
            ABase, ArquivoCa,
            [this](const TConfiguracaoHttp& AConfiguracao) {
                configuracoes.push_back(AConfiguracao);
                return http;
            },
            [this] { return agora.load(); }, AConexoes);
    }

    void Fixar(const QString& ACaminho, int AStatus, const QByteArray& ACorpo) {
        fixa[ACaminho] = RespostaJson(AStatus, ACorpo);
    }
    void Enfileirar(const QString& ACaminho, int AStatus, const QByteArray& ACorpo) {
        fila[ACaminho].push_back(RespostaJson(AStatus, ACorpo));
    }

    TRespostaHttp Responder(const TPedidoGravado& APedido) {
        QString caminho = APedido.Endereco.mid(Base.size());
        caminho = caminho.left(caminho.indexOf(QLatin1Char('?')));
        // A path with neither a queued nor a fixed answer gets a 404 with an empty body, so an
        // unexpected request shows up as a failure.
        TRespostaHttp resposta{404, {}, {}};
        // Once the queue of a path is empty its fixed answer applies again, which lets a test fail
        // the first request and accept the next one.
        if (auto it = fila.find(caminho); it != fila.end() && !it->empty()) {
            resposta = it->front();
            it->pop_front();
        } else if (fixa.contains(caminho)) {
            resposta = fixa.value(caminho);
        }
        // The check comes after the answer was taken, so a queued network failure is used up like
        // any other answer.
        if (resposta.Status == SemRede)
            throw EHttpRede(EHttpRede::TMotivo::Rede, QStringLiteral("Connection refused"));
        if (resposta.Status == CorpoGrande)
            throw EHttpRede(EHttpRede::TMotivo::CorpoGrande, QStringLiteral("too large"));
        return resposta;
    }

    QStringList Caminhos() const { return http->Caminhos(Base); }
    // Needs at least one recorded request, since back() on an empty list is undefined.
    TPedidoGravado Ultimo() const { return http->Pedidos().back(); }
    // Leaves two requests in the record, the login and the token exchange. Tests either clear them
    // with Limpar or include them in their totals.
    void Entrar() {
        api->Entrar(QStringLiteral("colonia"), QStringLiteral("ana"), QStringLiteral("segredo"));
    }
};

// Runs AOperacao expecting EZuviErro; gives "code|message" ("ok" when nothing was raised).
QString Falha(const std::function<void()>& AOperacao) {
    // Only EZuviErro becomes text; other exception types pass through and make the test fail.
    try {
        AOperacao();
    } catch (const EZuviErro& e) {
        return e.Codigo() + QLatin1Char('|') + e.Mensagem();
    }
    return QStringLiteral("ok");
}

// The server's code with the message made from the status.
QString SemMensagem(const QString& ACodigo, int AStatus) {
    return ACodigo +
           QStringLiteral("|O servidor não respondeu como esperado (código %1). Tente novamente.")
               .arg(AStatus);
}

// Expected whenever the body offers neither a usable code nor a message. It also covers a 200 that
// lacks a required part, so the text may well say "código 200".
QString SemCorpo(int AStatus) { return SemMensagem(QStringLiteral("internal"), AStatus); }

// The client's own answer when there is no valid login; the tests that expect it also check that
// nothing was sent.
const QString Deslogado = QStringLiteral("unauthenticated|Entre para continuar.");

} // namespace

class TTesteZuviApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Login takes two requests: the credentials give the login token L1, which is then exchanged
    // at /auth/token for the access token A1 and the session S1.
    void entrarEnviaOLoginETrocaOToken() {
        TCenario c;
        const TCredencial cred = c.api->Entrar(QStringLiteral("Colônia"), QStringLiteral("ana"),
                                               QStringLiteral("segredo"));
        QCOMPARE(c.Caminhos(), QStringList({QStringLiteral("/v1/fn/authenticateTenantInternalUser"),
                                            QStringLiteral("/auth/token")}));
        const auto pedidos = c.http->Pedidos();
        QCOMPARE(pedidos[0].Corpo,
                 QByteArray("{\"data\":{\"accessCode\":\"Col\xC3\xB4nia\",\"username\":\"ana\","
                            "\"password\":\"segredo\"}}"));
        QCOMPARE(pedidos[1].Corpo, QByteArray(R"({"token":"L1"})"));
        for (const auto& pedido : pedidos) {
            QCOMPARE(pedido.Metodo, TMetodoHttp::Post);
            QCOMPARE(pedido.Cabecalho("Content-Type"),
                     QByteArray("application/json; charset=utf-8"));
            // Neither request may carry a bearer token, since the access token only exists once
            // the second one is answered.
            QVERIFY(pedido.Cabecalho("Authorization").isEmpty());
        }
        QCOMPARE(cred.TenantId, QStringLiteral("t1"));
        QCOMPARE(cred.UsuarioId, QStringLiteral("u1"));
        QCOMPARE(cred.Nome, QStringLiteral("Ana Souza"));
        QCOMPARE(cred.Perfil, QStringLiteral("gestor"));
        // Permissions come back trimmed and in lower case, so callers can compare them exactly.
        QCOMPARE(cred.Permissoes,
                 QStringList({QStringLiteral("socios.ver"), QStringLiteral("financeiro.editar")}));
        // Both requests went through a single transport, opened with the client's name, the CA
        // file and the two time limits.
        QCOMPARE(c.configuracoes.size(), std::size_t(1));
        QCOMPARE(c.configuracoes[0].AgenteUsuario, QByteArray("TarvelimDesktop"));
        QCOMPARE(c.configuracoes[0].ArquivoCa, ArquivoCa);
        QCOMPARE(c.configuracoes[0].ConexaoMs, 10000);
        QCOMPARE(c.configuracoes[0].RespostaMs, 30000);

        // Later requests are signed with the access token A1, not with the login token L1.
        c.api->LerTodos({QStringLiteral("tenants/t1/x/1")});
        QCOMPARE(c.Ultimo().Cabecalho("Authorization"), QByteArray("Bearer A1"));
    }

    // The name is trimmed, and an empty or absent one falls back to the username.
    void nomeDaCredencial_data() {
        QTest::addColumn<QByteArray>("resultado");
        QTest::addColumn<QString>("nome");
        QTest::newRow("nome") << QByteArray(R"({"nome":" Ana ","username":"ana"})") << "Ana";
        QTest::newRow("nome vazio") << QByteArray(R"({"nome":"","username":"ana"})") << "ana";
        QTest::newRow("sem nome") << QByteArray(R"({"username":"ana"})") << "ana";
    }
    void nomeDaCredencial() {
        QFETCH(QByteArray, resultado);
        QFETCH(QString, nome);
        TCenario c;
        TJson r = JsonLerObjeto(resultado);
        // Token and tenant are added to every row because Entrar refuses a result without them, as
        // entrarRecusado shows.
        r["token"] = "L1";
        r["tenantId"] = "t1";
        TJson corpo = TJson::object();
        corpo["result"] = r;
        c.Fixar(QStringLiteral("/v1/fn/authenticateTenantInternalUser"), 200, JsonEscrever(corpo));
        QCOMPARE(c.api->Entrar(QStringLiteral("c"), QStringLiteral("u"), QStringLiteral("s")).Nome,
                 nome);
    }

    // "status" belongs to the login answer alone; the status of the exchange is worked out from
    // its body in the test.
    void entrarRecusado_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("falha");
        QTest::newRow("login errado")
            << 401
            << QByteArray(
                   R"({"error":{"code":"permission-denied","message":"Usuário ou senha inválidos."}})")
            << TokenOk << "permission-denied|Usuário ou senha inválidos.";
        QTest::newRow("sem result")
            << 200 << QByteArray(R"({"ok":true})") << TokenOk << SemCorpo(200);
        QTest::newRow("result não objeto")
            << 200 << QByteArray(R"({"result":"x"})") << TokenOk << SemCorpo(200);
        // A tenant made only of a space counts as empty, so login fails although the server
        // answered 200.
        QTest::newRow("tenant vazio")
            << 200 << QByteArray(R"({"result":{"token":"L1","tenantId":" "}})") << TokenOk
            << SemCorpo(200);
        QTest::newRow("token vazio")
            << 200 << QByteArray(R"({"result":{"tenantId":"t1"}})") << TokenOk << SemCorpo(200);
        QTest::newRow("troca sem acesso")
            << 200 << LoginOk << QByteArray(R"({"expiraEm":3600,"sessao":"S1"})") << SemCorpo(200);
        QTest::newRow("troca recusada")
            << 200 << LoginOk
            << QByteArray(R"({"error":{"code":"unauthenticated","message":"Token expirado."}})")
            << "unauthenticated|Token expirado.";
    }
    void entrarRecusado() {
        QFETCH(int, status);
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, token);
        QFETCH(QString, falha);
        TCenario c;
        c.Fixar(QStringLiteral("/v1/fn/authenticateTenantInternalUser"), status, login);
        // A body containing "error" is served with 401 and any other with 200, which saves a
        // second status column.
        c.Fixar(QStringLiteral("/auth/token"), token.contains("error") ? 401 : 200, token);
        QCOMPARE(Falha([&] { c.Entrar(); }), falha);
        // A 401 during login must not start a renewal, because there is no session to renew yet.
        QVERIFY(!c.Caminhos().contains(QStringLiteral("/auth/renovar")));
        c.http->Limpar();
        // A failed login leaves the client logged out, even where the credentials were accepted
        // and only the exchange failed; the read is refused without a request.
        QCOMPARE(Falha([&] { c.api->LerTodos({QStringLiteral("a/b")}); }), Deslogado);
        QVERIFY(c.http->Pedidos().empty());
    }

    // Renewal is due five minutes before the token expires, but no sooner than one minute after it
    // was issued. For 3600 s that is 3600 - 300 = 3300 s, for 361 s it is 61 s, and for 100 s the
    // negative difference becomes 60 s.
    void renovacao_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<qint64>("renovarApos");
        QTest::newRow("3600 s") << QByteArray(R"({"acesso":"A1","expiraEm":3600,"sessao":"S1"})")
                                << qint64(3300000);
        QTest::newRow("texto 3600")
            << QByteArray(R"({"acesso":"A1","expiraEm":"3600","sessao":"S1"})") << qint64(3300000);
        // The fraction is dropped before the sum: 3600.9 gives 3300000 ms, not 3300900.
        QTest::newRow("fração") << QByteArray(R"({"acesso":"A1","expiraEm":3600.9,"sessao":"S1"})")
                                << qint64(3300000);
        QTest::newRow("361 s") << QByteArray(R"({"acesso":"A1","expiraEm":361,"sessao":"S1"})")
                               << qint64(61000);
        QTest::newRow("360 s") << QByteArray(R"({"acesso":"A1","expiraEm":360,"sessao":"S1"})")
                               << qint64(60000);
        QTest::newRow("100 s") << QByteArray(R"({"acesso":"A1","expiraEm":100,"sessao":"S1"})")
                               << qint64(60000);
        QTest::newRow("negativo") << QByteArray(R"({"acesso":"A1","expiraEm":-5,"sessao":"S1"})")
                                  << qint64(60000);
        // A missing or unreadable lifetime is no error; the token is simply renewed after the
        // minimum of one minute.
        QTest::newRow("sem expiraEm")
            << QByteArray(R"({"acesso":"A1","sessao":"S1"})") << qint64(60000);
        QTest::newRow("texto inválido")
            << QByteArray(R"({"acesso":"A1","expiraEm":"1h","sessao":"S1"})") << qint64(60000);
    }
    void renovacao() {
        QFETCH(QByteArray, token);
        QFETCH(qint64, renovarApos);
        TCenario c;
        c.Fixar(QStringLiteral("/auth/token"), 200, token);
        c.Entrar();
        c.http->Limpar();

        // The clock reads 1000 at login, so this is the last millisecond in which A1 may be used
        // without renewing: for a 3600 s token, 3300999.
        c.agora = 1000 + renovarApos - 1;
        c.api->LerTodos({QStringLiteral("a/b")});
        QCOMPARE(c.Caminhos(), QStringList({QStringLiteral("/v1/store/get")}));
        QCOMPARE(c.Ultimo().Cabecalho("Authorization"), QByteArray("Bearer A1"));

        c.http->Limpar();
        // Exactly at the due time the renewal goes first, and the read that triggered it already
        // carries the new token.
        c.agora = 1000 + renovarApos;
        c.api->LerTodos({QStringLiteral("a/b")});
        QCOMPARE(c.Caminhos(),
                 QStringList({QStringLiteral("/auth/renovar"), QStringLiteral("/v1/store/get")}));
        const auto pedidos = c.http->Pedidos();
        // The renewal identifies itself by the session in its body and sends no bearer token.
        QCOMPARE(pedidos[0].Corpo, QByteArray(R"({"sessao":"S1"})"));
        QVERIFY(pedidos[0].Cabecalho("Authorization").isEmpty());
        QCOMPARE(pedidos[1].Cabecalho("Authorization"), QByteArray("Bearer A2"));
    }

    // "proxima" is the body that the next renewal, and later the logout, must send. It shows which
    // session the client kept after the first renewal.
    void sessaoDaRenovacao_data() {
        QTest::addColumn<QByteArray>("renovacao");
        QTest::addColumn<QByteArray>("proxima");
        QTest::newRow("sem sessao fica a antiga")
            << QByteArray(R"({"acesso":"A2","expiraEm":100})") << QByteArray(R"({"sessao":"S1"})");
        QTest::newRow("sessao vazia fica a antiga")
            << QByteArray(R"({"acesso":"A2","expiraEm":100,"sessao":""})")
            << QByteArray(R"({"sessao":"S1"})");
        QTest::newRow("sessao nova")
            << QByteArray(R"({"acesso":"A2","expiraEm":100,"sessao":"S2"})")
            << QByteArray(R"({"sessao":"S2"})");
    }
    void sessaoDaRenovacao() {
        QFETCH(QByteArray, renovacao);
        QFETCH(QByteArray, proxima);
        TCenario c;
        c.Fixar(QStringLiteral("/auth/renovar"), 200, renovacao);
        c.Entrar();
        // Brings the first renewal due, since the login token lasts 3600 s.
        c.agora += 3300000;
        c.api->LerTodos({QStringLiteral("a/b")});
        c.http->Limpar();
        // The renewed token lasts only 100 s, so the minimum of one minute applies and the second
        // renewal is due 60000 ms later.
        c.agora += 60000;
        c.api->LerTodos({QStringLiteral("a/b")});
        QCOMPARE(c.http->Pedidos().front().Corpo, proxima);
        c.http->Limpar();
        c.api->Sair();
        // The second renewal got the same answer as the first, so logout must name the same
        // session.
        QCOMPARE(c.Ultimo().Corpo, proxima);
    }

    // Each row is the answer to the second try, after a first 401 made the client renew its token.
    void reenvioApos401_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("falha");
        QTest::newRow("reenvio aceito") << 200 << QByteArray(R"({"docs":[]})") << "ok";
        QTest::newRow("segundo 401 com erro")
            << 401
            << QByteArray(R"({"error":{"code":"unauthenticated","message":"Sessão encerrada."}})")
            << "unauthenticated|Sessão encerrada.";
        QTest::newRow("segundo 401 sem corpo") << 401 << QByteArray() << SemCorpo(401);
    }
    void reenvioApos401() {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, falha);
        TCenario c;
        c.Entrar();
        c.http->Limpar();
        // Two queued answers for the same path: the first try is refused and the second gets the
        // answer of the row.
        c.Enfileirar(QStringLiteral("/v1/store/get"), 401,
                     R"({"error":{"code":"unauthenticated","message":"Token expirado."}})");
        c.Enfileirar(QStringLiteral("/v1/store/get"), status, corpo);
        QCOMPARE(Falha([&] { c.api->LerTodos({QStringLiteral("a/b")}); }), falha);
        // The request is repeated once only: a second 401 goes to the caller instead of starting
        // another renewal.
        QCOMPARE(c.Caminhos(),
                 QStringList({QStringLiteral("/v1/store/get"), QStringLiteral("/auth/renovar"),
                              QStringLiteral("/v1/store/get")}));
        const auto pedidos = c.http->Pedidos();
        QCOMPARE(pedidos[0].Cabecalho("Authorization"), QByteArray("Bearer A1"));
        QCOMPARE(pedidos[2].Cabecalho("Authorization"), QByteArray("Bearer A2"));
        // The repeated request must carry the same body, so the client has to keep it until the
        // answer is accepted.
        QCOMPARE(pedidos[2].Corpo, pedidos[0].Corpo);
    }

    // When the renewal itself is refused, the waiting read is never sent and the caller gets the
    // server's message from the renewal.
    void renovacaoRecusada() {
        TCenario c;
        c.Entrar();
        c.Fixar(QStringLiteral("/auth/renovar"), 401,
                R"({"error":{"code":"unauthenticated","message":"Sessão encerrada."}})");
        c.agora += 3300000;
        c.http->Limpar();
        QCOMPARE(Falha([&] { c.api->LerTodos({QStringLiteral("a/b")}); }),
                 QStringLiteral("unauthenticated|Sessão encerrada."));
        QCOMPARE(c.Caminhos(), QStringList({QStringLiteral("/auth/renovar")}));
    }

    // Maps each status and body to the "code|message" a caller sees. The server's code and message
    // are kept where present; a missing code becomes "internal" and a missing message is made from
    // the status.
    void erros_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("falha");
        QTest::newRow("sem conexão")
            << SemRede << QByteArray()
            << "sem_conexao|Sem conexão com o servidor. Verifique a internet e tente novamente.";
        QTest::newRow("500 html") << 500 << QByteArray("<html><body>Erro</body></html>")
                                  << SemCorpo(500);
        // A permission-denied whose message starts with "Missing or insufficient" is replaced by a
        // Portuguese text. The next row shows that letter case and the words after it do not
        // matter; other permission-denied messages, such as the one for a wrong password, pass
        // unchanged.
        QTest::newRow("acesso negado")
            << 403
            << QByteArray(R"({"error":{"code":"permission-denied",)"
                          R"("message":"Missing or insufficient permissions."}})")
            << "permission-denied|Seu usuário não tem acesso a estes dados.";
        QTest::newRow("acesso negado em minúsculas")
            << 403
            << QByteArray(R"({"error":{"code":"permission-denied","message":"missing OR )"
                          R"(insufficient rights"}})")
            << "permission-denied|Seu usuário não tem acesso a estes dados.";
        // A 200 is accepted only with a JSON object as its body, so an empty body or a list fails
        // too.
        QTest::newRow("200 sem corpo") << 200 << QByteArray() << SemCorpo(200);
        QTest::newRow("200 lista") << 200 << QByteArray("[]") << SemCorpo(200);
        QTest::newRow("só código")
            << 404 << QByteArray(R"({"error":{"code":"not-found"}})")
            << SemMensagem(QStringLiteral("not-found"), 404);
        // The code must survive without a message, because TTransacao recognises a conflict by it;
        // conflitoSemMensagemRepeteATransacao follows this through.
        QTest::newRow("conflito sem mensagem")
            << 409 << QByteArray(R"({"error":{"code":"aborted"}})")
            << SemMensagem(QStringLiteral("aborted"), 409);
        QTest::newRow("código com mensagem vazia")
            << 400 << QByteArray(R"({"error":{"code":"invalid-argument","message":" "}})")
            << SemMensagem(QStringLiteral("invalid-argument"), 400);
        QTest::newRow("não autenticado sem mensagem")
            << 401 << QByteArray(R"({"error":{"code":"unauthenticated"}})")
            << SemMensagem(QStringLiteral("unauthenticated"), 401);
        QTest::newRow("código e mensagem vazios")
            << 400 << QByteArray(R"({"error":{"code":"","message":""}})") << SemCorpo(400);
        QTest::newRow("só mensagem")
            << 409 << QByteArray(R"({"error":{"message":"Conflito."}})") << "internal|Conflito.";
        QTest::newRow("erro não objeto")
            << 400 << QByteArray(R"({"error":"ruim"})") << SemCorpo(400);
        QTest::newRow("código do servidor")
            << 409 << QByteArray(R"({"error":{"code":"aborted","message":"Conflito."}})")
            << "aborted|Conflito.";
        QTest::newRow("resposta grande demais")
            << CorpoGrande << QByteArray() << "internal|A resposta do servidor é grande demais.";
    }
    void erros() {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, falha);
        TCenario c;
        c.Entrar();
        // Set after login and never used up, so the 401 row is refused again after the renewal and
        // its error reaches the caller.
        c.Fixar(QStringLiteral("/v1/store/get"), status, corpo);
        QCOMPARE(Falha([&] { c.api->LerTodos({QStringLiteral("a/b")}); }), falha);
    }

    // Joins the real client and TTransacao: a 409 carrying only a code must still be recognised as
    // a conflict and run the step again.
    void conflitoSemMensagemRepeteATransacao() {
        TCenario c;
        c.Entrar();
        const QString contador = QStringLiteral("tenants/t1/contadores/recibos");
        c.Fixar(QStringLiteral("/v1/store/get"), 200,
                R"({"docs":[{"caminho":"tenants/t1/contadores/recibos","dados":{"proximo":7},)"
                R"("atualizado":"v1"}]})");
        c.Fixar(QStringLiteral("/v1/store/commit"), 200, "{}");
        // Queued answers go before the fixed one, so the first commit conflicts and the second is
        // accepted.
        c.Enfileirar(QStringLiteral("/v1/store/commit"), 409, R"({"error":{"code":"aborted"}})");
        int vezes = 0;
        TTransacao::Executar(c.api, [&](TTransacao& T) {
            ++vezes;
            T.Ler({contador});
            T.Lote().Mesclar(contador, TJson::object({{"proximo", vezes}}));
        });
        QCOMPARE(vezes, 2);
        QCOMPARE(c.Caminhos().count(QStringLiteral("/v1/store/commit")), 2);
    }

    // Covers answers with status 200 that lack the part the operation needs: an object in "result"
    // for a function, a non-empty "url" for an upload.
    void faltaParteDaResposta_data() {
        QTest::addColumn<TOperacao>("operacao");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QByteArray>("corpo");
        const TOperacao chamar = [](IZuviApi& AApi) {
            AApi.Chamar(QStringLiteral("lookupTenantCep"), TJson::object());
        };
        const TOperacao enviar = [](IZuviApi& AApi) {
            AApi.Enviar(QStringLiteral("grafica/imagens/a.png"), "png",
                        QStringLiteral("image/png"));
        };
        QTest::newRow("função sem result")
            << chamar << "/v1/fn/lookupTenantCep" << QByteArray("{}");
        QTest::newRow("função com result texto")
            << chamar << "/v1/fn/lookupTenantCep" << QByteArray(R"({"result":"x"})");
        QTest::newRow("armazenamento sem url") << enviar << "/v1/storage/url" << QByteArray("{}");
        QTest::newRow("armazenamento com url vazia")
            << enviar << "/v1/storage/url" << QByteArray(R"({"url":""})");
    }
    void faltaParteDaResposta() {
        QFETCH(TOperacao, operacao);
        QFETCH(QString, caminho);
        QFETCH(QByteArray, corpo);
        TCenario c;
        // The upload itself must succeed so that Enviar reaches the request for the address, which
        // is the one answered short.
        c.Fixar(QStringLiteral("/v1/storage/objeto"), 200, "{}");
        c.Fixar(caminho, 200, corpo);
        c.Entrar();
        QCOMPARE(Falha([&] { operacao(*c.api); }), SemCorpo(200));
    }

    // The operations that need a login. Baixar is left out because it works without one, as
    // baixarSemRedeFalhaComoRede shows by reaching the transport.
    void semLogin_data() {
        QTest::addColumn<TOperacao>("operacao");
        QTest::newRow("LerTodos") << TOperacao([](IZuviApi& A) { A.LerTodos({"a/b"}); });
        QTest::newRow("Ler") << TOperacao([](IZuviApi& A) { A.Ler(QStringLiteral("a/b")); });
        QTest::newRow("Consultar")
            << TOperacao([](IZuviApi& A) { A.Consultar(*TConsulta::Em(QStringLiteral("a"))); });
        QTest::newRow("Gravar") << TOperacao([](IZuviApi& A) { A.Gravar(TLote()); });
        QTest::newRow("Chamar") << TOperacao(
            [](IZuviApi& A) { A.Chamar(QStringLiteral("f"), TJson::object()); });
        QTest::newRow("Enviar") << TOperacao(
            [](IZuviApi& A) { A.Enviar(QStringLiteral("x"), "b", QStringLiteral("text/plain")); });
    }
    void semLogin() {
        QFETCH(TOperacao, operacao);
        TCenario c;
        // Checked in both logged-out states: before any login, and again after Sair.
        QCOMPARE(Falha([&] { operacao(*c.api); }), Deslogado);
        c.Entrar();
        c.api->Sair();
        c.http->Limpar();
        QCOMPARE(Falha([&] { operacao(*c.api); }), Deslogado);
        QVERIFY(c.http->Pedidos().empty());
    }

    // Logout always succeeds locally: a network failure is not raised, and the client is logged
    // out all the same.
    void sairSemServidor() {
        TCenario c;
        c.Entrar();
        c.Fixar(QStringLiteral("/auth/sair"), SemRede, {});
        c.http->Limpar();
        c.api->Sair();
        QCOMPARE(c.Caminhos(), QStringList({QStringLiteral("/auth/sair")}));
        QCOMPARE(c.Ultimo().Corpo, QByteArray(R"({"sessao":"S1"})"));
        QVERIFY(c.Ultimo().Cabecalho("Authorization").isEmpty());
        QCOMPARE(Falha([&] { c.api->LerTodos({QStringLiteral("a/b")}); }), Deslogado);
        c.http->Limpar();
        // With the session already dropped there is nothing left to end, so a second logout sends
        // no request.
        c.api->Sair();
        QVERIFY(c.http->Pedidos().empty());
    }

    // Follows documents from the server's JSON to IResultado and then to Ler, including missing
    // ones and answers without a list.
    void lerDocumentos() {
        TCenario c;
        c.Fixar(QStringLiteral("/v1/store/get"), 200,
                R"({"docs":[{"caminho":"tenants/t1/representados/abc","dados":{"nome":"Zé"},)"
                R"("atualizado":"v1"},{"caminho":"tenants/t1/representados/x","dados":null,)"
                R"("atualizado":null}]})");
        c.Entrar();
        const auto r = c.api->LerTodos({QStringLiteral("tenants/t1/representados/abc"),
                                        QStringLiteral("tenants/t1/representados/x")});
        QCOMPARE(c.Ultimo().Corpo, QByteArray(R"({"caminhos":["tenants/t1/representados/abc",)"
                                              R"("tenants/t1/representados/x"]})"));
        QCOMPARE(r->Quantidade(), 2);
        // The id is the last segment of the path.
        QCOMPARE(r->Id(0), QStringLiteral("abc"));
        QCOMPARE(JsonTexto(*r->Dados(0), QStringLiteral("nome")), QStringLiteral("Zé"));
        QCOMPARE(r->Versao(0), QStringLiteral("v1"));
        // A missing document keeps its index; its null data becomes nullptr and its null stamp an
        // empty version.
        QVERIFY(r->Dados(1) == nullptr);
        QCOMPARE(r->Versao(1), QString());
        // Indexes outside 0 to Quantidade() - 1 throw, negative ones included.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, r->Id(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, r->Dados(-1));

        // The fixed answer still holds two documents, and Ler gives the data of the first.
        const auto doc = c.api->Ler(QStringLiteral("tenants/t1/representados/abc"));
        QVERIFY(doc.has_value());
        QCOMPARE(JsonEscrever(*doc), QByteArray("{\"nome\":\"Z\xC3\xA9\"}"));

        c.Fixar(QStringLiteral("/v1/store/get"), 200,
                R"({"docs":[{"caminho":"tenants/t1/representados/x","dados":null}]})");
        QVERIFY(!c.api->Ler(QStringLiteral("tenants/t1/representados/x")).has_value());
        // An object without "docs" counts as an empty result, not as an error, so Ler finds no
        // document.
        c.Fixar(QStringLiteral("/v1/store/get"), 200, R"({"outro":1})");
        QCOMPARE(c.api->LerTodos({QStringLiteral("a/b")})->Quantidade(), 0);
        QVERIFY(!c.api->Ler(QStringLiteral("a/b")).has_value());
    }

    // The JSON that a query or batch gives for itself is sent as the whole body, without a
    // wrapper.
    void consultarEGravarEnviamOsObjetos() {
        TCenario c;
        c.Fixar(QStringLiteral("/v1/store/query"), 200,
                R"({"docs":[{"caminho":"tenants/t1/r/a1","dados":{}}]})");
        c.Fixar(QStringLiteral("/v1/store/commit"), 200, "{}");
        c.Entrar();
        auto consulta = TConsulta::Em(QStringLiteral("tenants/t1/r"));
        consulta->Limite(2);
        QCOMPARE(c.api->Consultar(*consulta)->Id(0), QStringLiteral("a1"));
        QCOMPARE(c.Ultimo().Corpo, JsonEscrever(consulta->ParaJson()));

        TLote lote;
        lote.Excluir(QStringLiteral("tenants/t1/r/a1"))
            .Exigir(QStringLiteral("tenants/t1/r/a1"), QStringLiteral("v"));
        c.api->Gravar(lote);
        QCOMPARE(c.Ultimo().Endereco, Base + QStringLiteral("/v1/store/commit"));
        QCOMPARE(c.Ultimo().Corpo, JsonEscrever(lote.ParaJson()));
    }

    // Arguments travel inside "data" and the answer comes inside "result"; the caller deals with
    // neither wrapper.
    void chamarFuncao() {
        TCenario c;
        c.Fixar(QStringLiteral("/v1/fn/lookupTenantCep"), 200,
                R"({"result":{"cidade":"Belém","uf":"PA"}})");
        c.Entrar();
        TJson dados = TJson::object();
        dados["cep"] = "66000000";
        const TJson r = c.api->Chamar(QStringLiteral("lookupTenantCep"), std::move(dados));
        QCOMPARE(c.Ultimo().Corpo, QByteArray(R"({"data":{"cep":"66000000"}})"));
        QCOMPARE(c.Ultimo().Cabecalho("Authorization"), QByteArray("Bearer A1"));
        QCOMPARE(JsonTexto(r, QStringLiteral("uf")), QStringLiteral("PA"));
    }

    // An upload takes two requests: a PUT with the raw bytes, then a POST that asks for the
    // address handed to the caller.
    void enviarArquivo() {
        TCenario c;
        c.Fixar(QStringLiteral("/v1/storage/objeto"), 200, "{}");
        c.Fixar(QStringLiteral("/v1/storage/url"), 200,
                "{\"url\":\"https://zuvi.teste/arquivos/k7\"}");
        c.Entrar();
        c.http->Limpar();
        const QString url = c.api->Enviar(QStringLiteral("tenants/t1/grafica/imagens/a b.png"),
                                          QByteArray("\x89PNG", 4), QStringLiteral("image/png"));
        QCOMPARE(url, QStringLiteral("https://zuvi.teste/arquivos/k7"));
        const auto pedidos = c.http->Pedidos();
        QCOMPARE(pedidos.size(), std::size_t(2));
        QCOMPARE(pedidos[0].Metodo, TMetodoHttp::Put);
        // In the query the path is percent-encoded in full, with "/" as %2F and the space as %20,
        // while the second request sends it unencoded in JSON.
        QCOMPARE(
            pedidos[0].Endereco,
            Base + QStringLiteral(
                       "/v1/storage/objeto?caminho=tenants%2Ft1%2Fgrafica%2Fimagens%2Fa%20b.png"));
        QCOMPARE(pedidos[0].Cabecalho("Content-Type"), QByteArray("image/png"));
        QCOMPARE(pedidos[0].Cabecalho("Authorization"), QByteArray("Bearer A1"));
        QCOMPARE(pedidos[0].Corpo, QByteArray("\x89PNG", 4));
        QCOMPARE(pedidos[1].Metodo, TMetodoHttp::Post);
        QCOMPARE(pedidos[1].Corpo,
                 QByteArray(R"({"caminho":"tenants/t1/grafica/imagens/a b.png"})"));
    }

    // "pede" tells whether a request may leave at all: it is false for addresses the client
    // refuses by their scheme. Refused addresses, a 404 and an oversized body all give an empty
    // array instead of an error.
    void baixar_data() {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("esperado");
        QTest::addColumn<bool>("pede");
        QTest::newRow("200") << "https://zuvi.teste/arquivos/k7" << 200 << QByteArray("imagem")
                             << true;
        QTest::newRow("https em maiúsculas")
            << "HTTPS://zuvi.teste/arquivos/k7" << 200 << QByteArray("imagem") << true;
        QTest::newRow("404") << "https://zuvi.teste/arquivos/k7" << 404 << QByteArray() << true;
        QTest::newRow("grande demais")
            << "https://zuvi.teste/arquivos/k7" << CorpoGrande << QByteArray() << true;
        QTest::newRow("http") << "http://zuvi.teste/arquivos/k7" << 200 << QByteArray() << false;
        // Downloads refuse plain http even for loopback, which is stricter than EnderecoAceito is
        // for the server's own address.
        QTest::newRow("http local")
            << "http://127.0.0.1/arquivos/k7" << 200 << QByteArray() << false;
        QTest::newRow("arquivo") << "file:///etc/passwd" << 200 << QByteArray() << false;
    }
    void baixar() {
        QFETCH(QString, endereco);
        QFETCH(int, status);
        QFETCH(QByteArray, esperado);
        QFETCH(bool, pede);
        TCenario c;
        c.Entrar();
        c.http->Limpar();
        // Takes the place of Responder, so a 200 yields "imagem" for any address. An empty result
        // in the refused rows therefore comes from the client and not from the answer.
        c.http->AoPedir = [&](const TPedidoGravado&) -> TRespostaHttp {
            if (status == CorpoGrande)
                throw EHttpRede(EHttpRede::TMotivo::CorpoGrande, QStringLiteral("grande"));
            return {status, status == 200 ? QByteArray("imagem") : QByteArray("nada"), {}};
        };
        QCOMPARE(c.api->Baixar(endereco), esperado);
        QCOMPARE(c.http->Pedidos().size(), std::size_t(pede ? 1 : 0));
        if (!pede)
            return;
        const auto pedido = c.Ultimo();
        QCOMPARE(pedido.Metodo, TMetodoHttp::Get);
        QCOMPARE(pedido.Endereco, endereco);
        // The access token is not sent along, since the address comes from the caller and may name
        // another host.
        QVERIFY(pedido.Cabecalho("Authorization").isEmpty());
        // Downloads carry their own body limit of 20 * 1024 * 1024 = 20971520 bytes.
        QCOMPARE(pedido.MaximoCorpo, qint64(20 * 1024 * 1024));
        // The download opens a second transport with its own settings: no user agent, but the same
        // CA file and answer limit.
        QCOMPARE(c.configuracoes.size(), std::size_t(2));
        QVERIFY(c.configuracoes[1].AgenteUsuario.isEmpty());
        QCOMPARE(c.configuracoes[1].ArquivoCa, ArquivoCa);
        QCOMPARE(c.configuracoes[1].RespostaMs, 30000);
    }
    // A network failure is not folded into the empty result: it leaves as the transport's own
    // EHttpRede, not as EZuviErro. No login comes first, since downloads need none.
    void baixarSemRedeFalhaComoRede() {
        TCenario c;
        c.http->AoPedir = [](const TPedidoGravado&) -> TRespostaHttp {
            throw EHttpRede(EHttpRede::TMotivo::Rede, QStringLiteral("refused"));
        };
        QVERIFY_THROWS_EXCEPTION(EHttpRede, c.api->Baixar(QStringLiteral("https://x/y")));
    }

    // https is accepted for any host, plain http only for loopback: localhost in any letter case,
    // ::1 and the whole 127.x range.
    void enderecoAceito_data() {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("https") << "https://api.zuvi.teste" << true;
        QTest::newRow("https com porta") << "https://10.0.0.5:8443" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:41234" << true;
        QTest::newRow("http 127.x") << "http://127.8.9.10" << true;
        QTest::newRow("http localhost") << "http://LocalHost:80" << true;
        QTest::newRow("http ::1") << "http://[::1]:8080" << true;
        QTest::newRow("http rede local") << "http://192.168.0.10" << false;
        QTest::newRow("http nome") << "http://api.zuvi.teste" << false;
        // The host must be judged as a whole: a test on the prefix "127." or "localhost" would
        // accept this row and the next, whose names can lead anywhere.
        QTest::newRow("http disfarçado") << "http://127.0.0.1.zuvi.teste" << false;
        QTest::newRow("http localhost disfarçado") << "http://localhost.zuvi.teste" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("sem esquema") << "api.zuvi.teste" << false;
    }
    void enderecoAceito() {
        QFETCH(QString, endereco);
        QFETCH(bool, aceito);
        QCOMPARE(TZuviApi::EnderecoAceito(endereco), aceito);
    }
    // Building the client with a refused address does not throw; the error comes on first use, as
    // invalid-argument and before any request leaves.
    void httpRecusadoSemPedido() {
        TCenario c(QStringLiteral("http://api.zuvi.teste"));
        const QString falha = Falha([&] { c.Entrar(); });
        QVERIFY2(falha.startsWith(QStringLiteral("invalid-argument|")), qPrintable(falha));
        QVERIFY(falha.contains(QStringLiteral("https://")));
        QVERIFY(c.http->Pedidos().empty());
    }
    void barraFinalDoEnderecoCai() {
        TCenario c(Base + QStringLiteral("/"));
        c.Entrar();
        QCOMPARE(c.http->Pedidos().front().Endereco,
                 Base + QStringLiteral("/v1/fn/authenticateTenantInternalUser"));
    }

    // Vinculada gives a view tied to the login in force when it was made. The view stops working
    // once another login replaces that one, so old work cannot run under a new user.
    void vinculadaAntiga() {
        TCenario c;
        // Made while logged out, this view stays logged out even after the client logs in.
        const auto antesDoLogin = c.api->Vinculada();
        c.Entrar();
        const auto primeira = c.api->Vinculada();
        primeira->LerTodos({QStringLiteral("a/b")});
        QCOMPARE(Falha([&] { antesDoLogin->LerTodos({QStringLiteral("a/b")}); }), Deslogado);

        c.Fixar(QStringLiteral("/auth/token"), 200,
                R"({"acesso":"B1","expiraEm":3600,"sessao":"T1"})");
        c.Entrar();
        c.http->Limpar();
        QCOMPARE(Falha([&] { primeira->LerTodos({QStringLiteral("a/b")}); }), Deslogado);
        // A view taken from an outdated view is outdated too; it does not pick up the current
        // login.
        QCOMPARE(Falha([&] { primeira->Vinculada()->Gravar(TLote()); }), Deslogado);
        // Logging out through an outdated view must not end the new session, so nothing is sent.
        primeira->Sair();
        QVERIFY(c.http->Pedidos().empty());

        const auto segunda = c.api->Vinculada();
        segunda->Vinculada()->LerTodos({QStringLiteral("a/b")});
        QCOMPARE(c.Ultimo().Cabecalho("Authorization"), QByteArray("Bearer B1"));

        // Through a current view the logout is real and ends session T1.
        segunda->Sair();
        QCOMPARE(c.Ultimo().Corpo, QByteArray(R"({"sessao":"T1"})"));
        // The exchange gives the same B1 and T1 again, yet the old view stays refused: it is tied
        // to the login itself, not to the token values.
        c.Entrar();
        QCOMPARE(Falha([&] { segunda->LerTodos({QStringLiteral("a/b")}); }), Deslogado);
        c.api->LerTodos({QStringLiteral("a/b")});
    }

    // With the default of one connection, requests from eight threads must go out one at a time.
    void umPedidoDeCadaVez() {
        TCenario c;
        c.Entrar();
        std::atomic<int> emCurso = 0;
        std::atomic<int> maximo = 0;
        c.http->AoPedir = [&](const TPedidoGravado& APedido) {
            const int agora = ++emCurso;
            maximo = std::max(maximo.load(), agora);
            // Holding each request open for a while gives the other threads a chance to overlap,
            // if the client let them.
            for (int i = 0; i < 50; ++i)
                std::this_thread::yield();
            --emCurso;
            return c.Responder(APedido);
        };
        std::vector<std::thread> linhas;
        for (int t = 0; t < 8; ++t) {
            linhas.emplace_back([&] {
                for (int i = 0; i < 25; ++i)
                    c.api->LerTodos({QStringLiteral("a/b")});
            });
        }
        for (auto& linha : linhas)
            linha.join();
        QCOMPARE(maximo.load(), 1);
        // Two login requests plus 8 * 25 reads make 202, so no read was lost or sent twice.
        QCOMPARE(c.http->Pedidos().size(), std::size_t(2 + 8 * 25));
    }

    // Shows both sides of the limit: four connections really work at the same time, and eight
    // threads never push past four.
    void pedidosJuntosEmAteQuatroConexoes() {
        TCenario c(Base, 4);
        c.Entrar();
        std::mutex trava;
        std::condition_variable mudou;
        int emCurso = 0;
        int maximo = 0;
        bool encontraram = false;
        c.http->AoPedir = [&](const TPedidoGravado& APedido) {
            // The lock guards the plain counters below; wait_for releases it while waiting, which
            // lets the other requests in to be counted.
            std::unique_lock espera(trava);
            maximo = std::max(maximo, ++emCurso);
            // The first four meet here: they can only do so when they are in flight together.
            if (!encontraram) {
                // Becomes true when the fourth request arrives, which wakes the other three. From
                // then on requests pass without waiting.
                encontraram = emCurso == 4;
                mudou.notify_all();
                // The predicate covers early wake-ups, and the 20 s limit keeps the test from
                // hanging when four requests never meet; the check on encontraram then fails.
                mudou.wait_for(espera, std::chrono::seconds(20), [&] { return encontraram; });
            }
            --emCurso;
            // Unlocked before answering, so the answers themselves are not forced one after the
            // other.
            espera.unlock();
            return c.Responder(APedido);
        };
        std::vector<std::thread> linhas;
        for (int t = 0; t < 8; ++t) {
            linhas.emplace_back([&] {
                for (int i = 0; i < 10; ++i)
                    c.api->LerTodos({QStringLiteral("a/b")});
            });
        }
        for (auto& linha : linhas)
            linha.join();
        QVERIFY(encontraram);
        QCOMPARE(maximo, 4);
        // Each connection has its own transport, opened once and reused for the remaining reads.
        QCOMPARE(c.configuracoes.size(), std::size_t(4));
        QCOMPARE(c.http->Pedidos().size(), std::size_t(2 + 8 * 10));
    }

    // Many threads at work while the token must be renewed: because its time came, or because
    // the server stopped taking it and every request in flight got 401 together.
    void renovacaoSozinhaEntrePedidosJuntos_data() {
        QTest::addColumn<bool>("recusada");
        QTest::newRow("renewal due") << false;
        QTest::newRow("401 to the requests in flight") << true;
    }
    void renovacaoSozinhaEntrePedidosJuntos() {
        QFETCH(bool, recusada);
        TCenario c(Base, 4);
        c.Entrar();
        std::atomic<int> emCurso = 0;
        // Counts renewals that started while another request was in flight; the client must drain
        // its connections first, so it has to stay at 0.
        std::atomic<int> acompanhadas = 0;
        std::atomic<bool> vencido = false;
        std::atomic<int> feitos = 0;
        std::atomic<int> recusadas = 0;
        c.http->AoPedir = [&](const TPedidoGravado& APedido) {
            ++emCurso;
            TRespostaHttp resposta;
            if (APedido.Endereco.endsWith(QLatin1String("/auth/renovar"))) {
                // The counter already includes this request, so 1 means that the renewal is alone.
                if (emCurso != 1)
                    ++acompanhadas;
                // A longer pause than for reads, to leave room for other requests to slip in while
                // the renewal is running.
                for (int i = 0; i < 200; ++i)
                    std::this_thread::yield();
                resposta = c.Responder(APedido);
            } else if (vencido && APedido.Cabecalho("Authorization") == "Bearer A1") {
                for (int i = 0; i < 50; ++i)
                    std::this_thread::yield();
                // Counts the reads refused with the old token; each of them must be sent again,
                // which the final total relies on.
                ++recusadas;
                resposta = RespostaJson(401, R"({"error":{"code":"unauthenticated"}})");
            } else {
                for (int i = 0; i < 50; ++i)
                    std::this_thread::yield();
                resposta = c.Responder(APedido);
            }
            --emCurso;
            return resposta;
        };
        std::atomic<int> falhas = 0;
        std::vector<std::thread> linhas;
        for (int t = 0; t < 8; ++t) {
            linhas.emplace_back([&] {
                for (int i = 0; i < 25; ++i) {
                    try {
                        c.api->LerTodos({QStringLiteral("a/b")});
                    } catch (const EZuviErro&) {
                        // A 401 settled by the renewal must stay invisible to the caller, so any
                        // error counted here fails the test.
                        ++falhas;
                    }
                    ++feitos;
                }
            });
        }
        // Waits for 40 of the 200 reads, so the token stops being good while the threads are still
        // busy.
        while (feitos < 40)
            std::this_thread::yield();
        // Either the server starts refusing A1 while the clock stands still, or the clock jumps to
        // the due time while the server would still take A1.
        if (recusada)
            vencido = true;
        else
            c.agora += 3300000;
        for (auto& linha : linhas)
            linha.join();

        QCOMPARE(falhas.load(), 0);
        QCOMPARE(acompanhadas.load(), 0);
        const QStringList caminhos = c.Caminhos();
        // One renewal must serve all threads: those refused together have to notice that the token
        // was already replaced instead of renewing again.
        QCOMPARE(caminhos.count(QStringLiteral("/auth/renovar")), 1);
        const auto pedidos = c.http->Pedidos();
        // Both lists come from the same record, so an index into the paths also fits the requests.
        // No request after the renewal may still carry A1.
        const auto renovacao = caminhos.indexOf(QStringLiteral("/auth/renovar"));
        for (qsizetype i = renovacao + 1; i < caminhos.size(); ++i)
            QCOMPARE(pedidos[static_cast<std::size_t>(i)].Cabecalho("Authorization"),
                     QByteArray("Bearer A2"));
        // Every read was answered: the ones refused with 401 were sent once more.
        QCOMPARE(recusadas.load() > 0, recusada);
        // A refused read appears twice in the record: with 3 refusals there would be 200 + 3 = 203
        // reads.
        QCOMPARE(caminhos.count(QStringLiteral("/v1/store/get")), 8 * 25 + recusadas.load());
    }
};

QTEST_GUILESS_MAIN(TTesteZuviApi)
#include "tZuviApi.moc"
