/*
 * Checks TSessao: the paths it builds, the modules it opens for a profile and its permissions, how
 * its constructor logs in and reads the tenant, and that a session stays tied to the login that
 * created it. TApiFalsa plays the backend in memory and counts logins and logouts as generations,
 * while TVista, its bound view, refuses to act once the generation has moved on. The same rule is
 * then checked on the real TZuviApi over TTransporteDeTeste, and against a local backend with
 * TTransporteEspiao noting the tokens. The request notes those fakes keep show whose login each
 * read used.
 */
#include "app/uSessao.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QUrl>
#include <QtTest>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Code and message are the ones ConferirSessaoAntiga expects from the real client too, so one
// helper can check both.
EZuviErro SemLogin() {
    return EZuviErro(QStringLiteral("unauthenticated"), QStringLiteral("Entre para continuar."));
}

// An in-process backend: each login or logout starts a new generation; reads need a login and
// note whose token they went out with.
class TApiFalsa : public IZuviApi, public std::enable_shared_from_this<TApiFalsa> {
public:
    // Keyed by full path, as in "tenants/T1". A path that is not here reads as no document, which
    // is different from a failure.
    std::map<QString, TJson> FDocumentos;
    std::map<QString, TCredencial> FUsuarios;
    // While set, each read by a logged-in user throws it, after the read has been noted.
    std::optional<EZuviErro> FFalhaDeLeitura;
    // Goes up by one at each accepted login and each logout and never goes back, so a view that
    // saw an older number can never become current again.
    int FGeracao = 0;
    // Simply the name of the logged-in user; empty means that nobody is.
    QString FToken;
    QStringList FLeituras; // "token:path"

    // Accepts the code "123" and the password "segredo" for any user in FUsuarios. A refused login
    // throws before the generation or the token changes, so an earlier login stays valid and the
    // count does not move.
    TCredencial Entrar(const QString& ACodigo, const QString& AUsuario,
                       const QString& ASenha) override {
        const auto usuario = FUsuarios.find(AUsuario);
        if (ACodigo != QLatin1String("123") || usuario == FUsuarios.end() ||
            ASenha != QLatin1String("segredo"))
            throw EZuviErro(QStringLiteral("permission-denied"),
                            QStringLiteral("Usuário ou senha inválidos."));
        // Happens without any logout in between: a second login alone is enough to make the views
        // of the first one stale.
        ++FGeracao;
        FToken = AUsuario;
        return usuario->second;
    }
    void Sair() override {
        ++FGeracao;
        FToken.clear();
    }
    std::optional<TJson> Ler(const QString& ACaminho) override {
        if (FToken.isEmpty())
            throw SemLogin();
        // Noted before the forced failure and before the lookup, so failed and empty reads show up
        // in the list as well. Reads without a login do not.
        FLeituras << FToken + QLatin1Char(':') + ACaminho;
        if (FFalhaDeLeitura)
            throw *FFalhaDeLeitura;
        const auto documento = FDocumentos.find(ACaminho);
        if (documento == FDocumentos.end())
            return std::nullopt;
        return documento->second;
    }
    // This and the members below answer null or empty just to satisfy the interface; a test that
    // depended on their results would need real bodies here.
    std::shared_ptr<IResultado> LerTodos(const QStringList&) override { return nullptr; }
    std::shared_ptr<IResultado> Consultar(const IConsulta&) override { return nullptr; }
    void Gravar(const ILote&) override {}
    TJson Chamar(const QString&, TJson) override { return {}; }
    QString Enviar(const QString&, const QByteArray&, const QString&) override { return {}; }
    QByteArray Baixar(const QString&) override { return {}; }
    // Only declared here because its body creates a TVista, which is defined further down and
    // itself needs the complete TApiFalsa.
    std::shared_ptr<IZuviApi> Vinculada() override;
};

// Access to the shared client for one login only. It remembers the generation it was made in and
// compares it at each read or logout. For example, a view made at generation 1 stops reading as
// soon as a second login makes it 2.
class TVista : public IZuviApi {
public:
    TVista(std::shared_ptr<TApiFalsa> AApi, int AGeracao)
        : FApi(std::move(AApi)), FGeracao(AGeracao) {}
    // Not checked against the generation, since a login does not depend on the previous one. It
    // raises the generation, so this very view is stale afterwards and a new one has to be taken.
    TCredencial Entrar(const QString& A, const QString& B, const QString& C) override {
        return FApi->Entrar(A, B, C);
    }
    // A stale view does nothing here, without an error. That makes ending a session twice
    // harmless, and it keeps the end of an old session from logging out whoever came in later.
    void Sair() override {
        if (Atual())
            FApi->Sair();
    }
    std::optional<TJson> Ler(const QString& ACaminho) override {
        // Refused before reaching the client, so a stale read leaves no trace in FLeituras.
        if (!Atual())
            throw SemLogin();
        return FApi->Ler(ACaminho);
    }
    std::shared_ptr<IResultado> LerTodos(const QStringList&) override { return nullptr; }
    std::shared_ptr<IResultado> Consultar(const IConsulta&) override { return nullptr; }
    void Gravar(const ILote&) override {}
    TJson Chamar(const QString&, TJson) override { return {}; }
    QString Enviar(const QString&, const QByteArray&, const QString&) override { return {}; }
    QByteArray Baixar(const QString&) override { return {}; }
    // Passes on its own generation, not the client's current one; otherwise an old session could
    // reach the new login by binding again.
    std::shared_ptr<IZuviApi> Vinculada() override {
        return std::make_shared<TVista>(FApi, FGeracao);
    }

private:
    bool Atual() const { return FGeracao == FApi->FGeracao; }
    std::shared_ptr<TApiFalsa> FApi;
    int FGeracao;
};

// Takes the generation of this moment, so it has to be called after the login it should be tied
// to. shared_from_this needs the object to be owned by a shared_ptr already, as in
// ApiComDoisUsuarios.
std::shared_ptr<IZuviApi> TApiFalsa::Vinculada() {
    return std::make_shared<TVista>(shared_from_this(), FGeracao);
}

// The wire of the real client, answered in process: logins hand out per-user tokens and each
// store read is noted with the bearer it carried.
class TTransporteDeTeste : public ITransporteHttp {
public:
    TRespostaHttp Enviar(const TPedidoHttp& APedido) override {
        // Guards FPedidos, which Pedidos() empties, so requests may arrive from another thread.
        const std::lock_guard trava(FTrava);
        const QString caminho = QUrl(APedido.Endereco).path();
        const TJson corpo = JsonLerObjeto(APedido.Corpo);
        TJson resposta = TJson::object();
        // The password is not looked at, so any will do. The user name is carried along in every
        // token: "ana" gets "t-ana" here, which the next exchange turns into "A-ana" for access
        // and "S-ana" for the session.
        if (caminho == QLatin1String("/v1/fn/authenticateTenantInternalUser")) {
            const std::string usuario = corpo["data"]["username"].get<std::string>();
            resposta["result"] = {{"token", "t-" + usuario},   {"tenantId", "T1"},
                                  {"internalUserId", usuario}, {"nome", usuario},
                                  {"perfil", "gestor"},        {"permissoes", TJson::array()}};
        } else if (caminho == QLatin1String("/auth/token")) {
            // Drops the two characters of the "t-" prefix to get the user name back.
            const std::string usuario = corpo["token"].get<std::string>().substr(2);
            resposta = {{"acesso", "A-" + usuario}, {"sessao", "S-" + usuario}, {"expiraEm", 3600}};
        } else if (caminho == QLatin1String("/auth/sair")) {
            FPedidos << QStringLiteral("sair:") + JsonTexto(corpo, QStringLiteral("sessao"));
        } else if (caminho == QLatin1String("/v1/store/get")) {
            QString autorizacao;
            // HTTP header names do not depend on case, so the check does not rely on how the
            // client writes this one.
            for (const auto& [nome, valor] : APedido.Cabecalhos)
                if (nome.compare("Authorization", Qt::CaseInsensitive) == 0)
                    autorizacao = QString::fromUtf8(valor);
            // Only the first path is noted and answered, with the same entity name whatever the
            // path is. Reads of several paths at once would need more than this.
            const std::string lido = corpo["caminhos"][0].get<std::string>();
            FPedidos << autorizacao + QLatin1Char(':') + QString::fromStdString(lido);
            resposta["docs"] = TJson::array(
                {{{"caminho", lido}, {"dados", {{"name", "Colônia Z-1"}}}, {"atualizado", "v1"}}});
        } else {
            return {404, {}, {}};
        }
        return {200, JsonEscrever(resposta), {}};
    }
    QStringList Pedidos() {
        const std::lock_guard trava(FTrava);
        // Hands over the list and leaves an empty one behind, so each call returns just the
        // requests made since the previous call.
        return std::exchange(FPedidos, {});
    }

private:
    std::mutex FTrava;
    QStringList FPedidos;
};

// The real wire, noting the tokens the login received.
class TTransporteEspiao : public ITransporteHttp {
public:
    explicit TTransporteEspiao(std::shared_ptr<ITransporteHttp> AReal) : FReal(std::move(AReal)) {}
    TRespostaHttp Enviar(const TPedidoHttp& APedido) override {
        // Sent without holding the lock, which covers only the stored tokens; a slow request
        // therefore does not block Token().
        TRespostaHttp resposta = FReal->Enviar(APedido);
        if (QUrl(APedido.Endereco).path() == QLatin1String("/auth/token")) {
            const std::lock_guard trava(FTrava);
            // Each token exchange replaces the previous one, so Token() speaks of the latest
            // login.
            FTokens = JsonLerObjeto(resposta.Corpo);
        }
        return resposta;
    }
    std::string Token(const char* AChave) {
        const std::lock_guard trava(FTrava);
        return JsonTexto(FTokens, QString::fromLatin1(AChave)).toStdString();
    }

private:
    std::shared_ptr<ITransporteHttp> FReal;
    std::mutex FTrava;
    TJson FTokens = TJson::object();
};

// The display name is derived from the id, "ana" giving "Nome de ana", so a test can tell whether
// a session shows the name or the id.
TCredencial Credencial(const QString& ATenant, const QString& AId, const QString& APerfil,
                       const QStringList& APermissoes) {
    return {ATenant, AId, QStringLiteral("Nome de ") + AId, APerfil, APermissoes};
}

// Both users belong to tenant T1 on purpose: their sessions build identical paths, and only the
// token noted with a read tells which login it used.
std::shared_ptr<TApiFalsa> ApiComDoisUsuarios() {
    auto api = std::make_shared<TApiFalsa>();
    api->FUsuarios[QStringLiteral("ana")] =
        Credencial(QStringLiteral("T1"), QStringLiteral("ana"), QStringLiteral("gestor"), {});
    api->FUsuarios[QStringLiteral("bia")] =
        Credencial(QStringLiteral("T1"), QStringLiteral("bia"), QStringLiteral("operador"), {});
    api->FDocumentos[QStringLiteral("tenants/T1")] = TJson{{"name", "Colônia Z-1"}};
    return api;
}

// After a new login on the same client: a late task of the old session is refused, and ending
// the old session again does not log the new user out (the new session then reads
// "representados/x"; the caller checks with which login it went out).
void ConferirSessaoAntiga(TSessao& AAntiga, TSessao& ANova) {
    try {
        AAntiga.Api()->Ler(AAntiga.Caminho(QStringLiteral("representados/x")));
        // QFAIL and QCOMPARE return from this helper only, not from the test that called it, which
        // is why the callers ask currentTestFailed() before going on.
        QFAIL("a sessão antiga leu com o login novo");
    } catch (const EZuviErro& erro) {
        QCOMPARE(erro.Codigo(), QStringLiteral("unauthenticated"));
        QCOMPARE(erro.Mensagem(), QStringLiteral("Entre para continuar."));
    }
    AAntiga.Encerrar();
    // What it returns does not matter. Had the line above ended the new login, this read would
    // throw instead of being noted.
    ANova.Api()->Ler(ANova.Caminho(QStringLiteral("representados/x")));
}

// Position i must be the name of TModulo(i), because libera() turns the index into the enum value.
// A module added or moved in the enum needs the same change here.
const QStringList NomesDosModulos = {
    QStringLiteral("socios"),       QStringLiteral("editarSocios"), QStringLiteral("documentos"),
    QStringLiteral("mensalidades"), QStringLiteral("receber"),      QStringLiteral("modelos"),
    QStringLiteral("grafica"),      QStringLiteral("entidade"),     QStringLiteral("usuarios")};

} // namespace

class TTesteSessao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Relative paths are joined as they come: "/x/" gives "tenants/T1//x/", with the double slash
    // kept. The empty one gives the tenant's own document, without a slash at the end.
    void caminho_data() {
        QTest::addColumn<QString>("relativo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("vazio") << ""
                               << "tenants/T1";
        QTest::newRow("documento") << "representados/abc"
                                   << "tenants/T1/representados/abc";
        QTest::newRow("coleção") << "search_index_representados"
                                 << "tenants/T1/search_index_representados";
        QTest::newRow("sem normalizar") << "/x/"
                                        << "tenants/T1//x/";
    }
    void caminho() {
        QFETCH(QString, relativo);
        QFETCH(QString, esperado);
        // This constructor takes a ready credential and makes no login, so a null client is enough
        // for members that only look at the credential.
        const TSessao sessao(nullptr, Credencial(QStringLiteral("T1"), {}, {}, {}), {});
        QCOMPARE(sessao.Caminho(relativo), esperado);
    }

    // Letter case is ignored but the whole word has to match: "Gestor" counts, while "gerente" and
    // an empty profile do not.
    void daGestao_data() {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("gestao");
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("Admin") << "Admin" << true;
        QTest::newRow("ADMINISTRADOR") << "ADMINISTRADOR" << true;
        QTest::newRow("Gestor") << "Gestor" << true;
        QTest::newRow("gerente") << "gerente" << false;
        QTest::newRow("operador") << "operador" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void daGestao() {
        QFETCH(QString, perfil);
        QFETCH(bool, gestao);
        QCOMPARE(TSessao::DaGestao(perfil), gestao);
    }

    // The profile and the permissions open modules separately. A management profile alone opens
    // "usuarios" and nothing else, and a single key can open several modules, as
    // "Documentos.GERAR" does with three, whatever its letter case.
    void libera_data() {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QStringList>("liberados");
        QTest::newRow("gestão sem permissões")
            << "admin" << QStringList{} << QStringList{"usuarios"};
        QTest::newRow("operador sem permissões") << "operador" << QStringList{} << QStringList{};
        QTest::newRow("documentos em caixa mista")
            << "operador" << QStringList{"Documentos.GERAR"}
            << QStringList{"documentos", "modelos", "grafica"};
        QTest::newRow("gestor sem receber")
            << "Gestor" << QStringList{"representados.ler", "mensalidades.ler"}
            << QStringList{"socios", "mensalidades", "usuarios"};
        // Even with usuarios.gerenciar among the keys, "usuarios" stays closed: the profile
        // "atendente" is not management, and this module follows the profile.
        QTest::newRow("todas as chaves")
            << "atendente"
            << QStringList{"representados.ler", "representados.editar", "documentos.gerar",
                           "mensalidades.ler",  "mensalidades.editar",  "configuracoes.ler",
                           "usuarios.gerenciar"}
            << QStringList{"socios",  "editarSocios", "documentos", "mensalidades",
                           "receber", "modelos",      "grafica",    "entidade"};
        QTest::newRow("chave parecida não vale")
            << "operador" << QStringList{"representados", "mensalidades.ler.todos"}
            << QStringList{};
    }
    void libera() {
        QFETCH(QString, perfil);
        QFETCH(QStringList, permissoes);
        QFETCH(QStringList, liberados);
        const TSessao sessao(nullptr, Credencial(QStringLiteral("T1"), {}, perfil, permissoes), {});
        QStringList obtidos;
        // Collected in the order of NomesDosModulos, so the expected lists must be written in that
        // order too.
        for (int i = 0; i < NomesDosModulos.size(); ++i)
            if (sessao.Libera(TModulo(i)))
                obtidos << NomesDosModulos[i];
        QCOMPARE(obtidos, liberados);
    }

    // "name" wins over "nome", and a "name" made only of blanks counts as missing. A tenant
    // without a document gives an empty name, and the login still succeeds.
    void nomeDaEntidade_data() {
        QTest::addColumn<QByteArray>("tenant");
        QTest::addColumn<QString>("nome");
        QTest::newRow("name") << QByteArray(R"({"name":"Colônia Z-1","nome":"Outra"})")
                              << "Colônia Z-1";
        QTest::newRow("name vazio, nome preenchido")
            << QByteArray(R"({"name":"  ","nome":"Associação do Rio"})") << "Associação do Rio";
        QTest::newRow("sem documento") << QByteArray() << "";
    }
    void nomeDaEntidade() {
        QFETCH(QByteArray, tenant);
        QFETCH(QString, nome);
        auto api = ApiComDoisUsuarios();
        // Removes the document that the helper put there, so the row with empty bytes really tests
        // its absence; empty bytes could not be parsed as JSON either.
        api->FDocumentos.erase(QStringLiteral("tenants/T1"));
        if (!tenant.isEmpty())
            api->FDocumentos[QStringLiteral("tenants/T1")] = TJson::parse(tenant.toStdString());
        const TSessao sessao(api, QStringLiteral("123"), QStringLiteral("ana"),
                             QStringLiteral("segredo"));
        QCOMPARE(sessao.NomeEntidade(), nome);
        QCOMPARE(sessao.Usuario(), QStringLiteral("Nome de ana"));
        // Exactly one read, made with ana's token: the constructor logs in first and then fetches
        // the tenant's document.
        QCOMPARE(api->FLeituras, QStringList{QStringLiteral("ana:tenants/T1")});
    }

    void falhaDoLoginPassaInalterada_data() {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("falhaNaLeitura");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("geracoes"); // logins plus logouts the backend saw
        // Zero because the fake counts accepted logins only. The next row expects 2: the login
        // makes it 1, and the logout after the failed read makes it 2.
        QTest::newRow("senha errada") << "errada" << false << "permission-denied"
                                      << "Usuário ou senha inválidos." << 0;
        // The login that no session came of is ended.
        QTest::newRow("leitura do tenant")
            << "segredo" << true << "sem_conexao"
            << "Sem conexão com o servidor. Verifique a internet e tente novamente." << 2;
    }
    void falhaDoLoginPassaInalterada() {
        QFETCH(QString, senha);
        QFETCH(bool, falhaNaLeitura);
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        QFETCH(int, geracoes);
        auto api = ApiComDoisUsuarios();
        if (falhaNaLeitura)
            api->FFalhaDeLeitura = EZuviErro(
                QStringLiteral("sem_conexao"),
                QStringLiteral(
                    "Sem conexão com o servidor. Verifique a internet e tente novamente."));
        try {
            TSessao sessao(api, QStringLiteral("123"), QStringLiteral("ana"), senha);
            QFAIL("a sessão não deveria existir");
        } catch (const EZuviErro& erro) {
            QCOMPARE(erro.Codigo(), codigo);
            QCOMPARE(erro.Mensagem(), mensagem);
        }
        // The logout may still be under way when the constructor throws, so the counter and the
        // token are looked at only after waiting for it, for up to 10 seconds.
        QVERIFY(EsperarEncerramentos(10000));
        QCOMPARE(api->FGeracao, geracoes);
        QVERIFY(api->FToken.isEmpty());
    }

    // Against the local backend: the tokens of a login whose tenant read failed no longer work.
    void falhaDaLeituraEncerraNoServidor_data() {
        // The accepted row is the control: it shows that the same two tokens do work while the
        // session lives, so the refusal in the other row comes from the logout and not from how
        // the requests are built.
        QTest::addColumn<bool>("falhaNaLeitura");
        QTest::newRow("leitura aceita") << false;
        QTest::newRow("leitura falha") << true;
    }
    void falhaDaLeituraEncerraNoServidor() {
        QFETCH(bool, falhaNaLeitura);
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        const TTenantTeste tenant = servidor.NovoTenant();
        // Filled by the factory lambda, which captures it by reference, so it is declared before
        // the client and outlives it.
        std::shared_ptr<TTransporteEspiao> espiao;
        auto api = std::make_shared<TZuviApi>(servidor.Endereco(), servidor.ArquivoCa(),
                                              [&espiao](const TConfiguracaoHttp& AConfiguracao) {
                                                  espiao = std::make_shared<TTransporteEspiao>(
                                                      THttp::Criar(AConfiguracao));
                                                  return espiao;
                                              });
        // Fails the store read alone. The login itself goes through and hands out tokens, which is
        // the state this test needs.
        if (falhaNaLeitura)
            servidor.Falha({{"caminho", "/v1/store/get"},
                            {"status", 503},
                            {"corpo", {{"error", {{"code", "unavailable"}, {"message", "Fora."}}}}}});
        // Declared outside the try so that, in the accepted row, the session is still alive when
        // its tokens are tried below.
        std::unique_ptr<TSessao> sessao;
        QString falha;
        try {
            sessao = std::make_unique<TSessao>(api, tenant.Codigo, QStringLiteral("admin"),
                                               tenant.Usuario(QStringLiteral("admin")).Senha);
        } catch (const EZuviErro& erro) {
            // Code and message are joined so one comparison covers both, and an empty text means
            // that nothing was thrown.
            falha = erro.Codigo() + QLatin1Char('|') + erro.Mensagem();
        }
        // Has to come before the direct requests below, or the store read would answer the forced
        // 503 instead of telling whether the token is valid.
        servidor.LimparFalhas();
        QCOMPARE(falha, falhaNaLeitura ? QStringLiteral("unavailable|Fora.") : QString());
        QVERIFY(EsperarEncerramentos(10000));

        const std::string acesso = espiao->Token("acesso");
        const std::string sessaoToken = espiao->Token("sessao");
        // Empty tokens would be refused anyway and make the failing row pass for the wrong reason.
        QVERIFY(!acesso.empty() && !sessaoToken.empty());
        // Applies to both tokens: the access token is tried on a read and the session token on a
        // renewal, so ending the login must invalidate the two of them.
        const int esperado = falhaNaLeitura ? 401 : 200;
        const TJson leitura = {{"caminhos", {tenant.Caminho().toStdString()}}};
        QCOMPARE(servidor.Post("/v1/store/get", leitura, acesso).Status, esperado);
        QCOMPARE(servidor.Post("/auth/renovar", {{"sessao", sessaoToken}}).Status, esperado);
        if (sessao)
            sessao->Encerrar();
    }

    // With the logout the generation goes 1, 2, 3; without it, bia's login alone takes it from 1
    // to 2. The old session has to be shut out either way.
    void sessaoAntigaNaoUsaONovoLogin_data() {
        QTest::addColumn<bool>("encerrouAntes");
        QTest::newRow("encerrada e novo login") << true;
        QTest::newRow("novo login sem encerrar") << false;
    }
    void sessaoAntigaNaoUsaONovoLogin() {
        QFETCH(bool, encerrouAntes);
        auto api = ApiComDoisUsuarios();
        TSessao antiga(api, QStringLiteral("123"), QStringLiteral("ana"),
                       QStringLiteral("segredo"));
        if (encerrouAntes)
            antiga.Encerrar();
        TSessao nova(api, QStringLiteral("123"), QStringLiteral("bia"), QStringLiteral("segredo"));
        // Forgets the tenant reads of both constructors, so the list below holds only what
        // ConferirSessaoAntiga caused.
        api->FLeituras.clear();

        ConferirSessaoAntiga(antiga, nova);
        if (QTest::currentTestFailed())
            return;
        // A single entry proves both halves: the old session's read never reached the backend, and
        // the new one's went out as bia.
        QCOMPARE(api->FLeituras, QStringList{QStringLiteral("bia:tenants/T1/representados/x")});
    }

    void sessaoAntigaComOClienteDeVerdade() {
        auto transporte = std::make_shared<TTransporteDeTeste>();
        // The address is never contacted, because the factory hands back the in-process transport.
        // The client's own handling of tokens and logins is what runs here.
        auto api = std::make_shared<TZuviApi>(
            QStringLiteral("http://127.0.0.1:1"), QString(),
            [transporte](const TConfiguracaoHttp&) { return transporte; });
        TSessao antiga(api, QStringLiteral("123"), QStringLiteral("ana"), QStringLiteral("x"));
        QCOMPARE(antiga.NomeEntidade(), QStringLiteral("Colônia Z-1"));
        antiga.Encerrar();
        TSessao nova(api, QStringLiteral("123"), QStringLiteral("bia"), QStringLiteral("x"));
        // The order counts as well: ana's session must be ended on the wire before bia's tenant is
        // read. Reading the list also empties it for the check at the end.
        QCOMPARE(transporte->Pedidos(),
                 (QStringList{"Bearer A-ana:tenants/T1", "sair:S-ana", "Bearer A-bia:tenants/T1"}));

        ConferirSessaoAntiga(antiga, nova);
        if (QTest::currentTestFailed())
            return;
        // No second "sair" and no request with ana's token: ending the old session again sent
        // nothing, and its late read was refused inside the client.
        QCOMPARE(transporte->Pedidos(), QStringList{"Bearer A-bia:tenants/T1/representados/x"});
    }
};

QTEST_GUILESS_MAIN(TTesteSessao)
#include "tSessao.moc"
