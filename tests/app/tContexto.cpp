/*
 * Tests how the application context treats a refused session, which dialogs it hands out, and how
 * a logout runs apart from the code that started it. Cases that stay local build a TContexto over
 * a TSessao with a null API; one puts the real TZuviApi over a fake transport, so the error takes
 * the client's own path from the wire to AoRecusarSessao. EsperarEncerramentos() names no session
 * and waits for pending logouts as a whole, so a case that blocks one must release it before it
 * ends, or the next case inherits it.
 */
#include "app/uContexto.h"
#include "backend/uZuviApi.h"
#include "tests/apoio/uDialogosTeste.h"
#include "ui/uMensagem.h"

#include <QProcess>
#include <QUrl>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A session whose logout waits until the test lets it go, as a backend that does not answer.
class TSessaoPresa : public TSessao {
public:
    TSessaoPresa() : TSessao(nullptr, TCredencial{}, QString()) {}
    // Counts before it waits, so Encerrada() can show that the logout has started while it is
    // still held. The base logout is not called, which is why the null API is enough.
    void Encerrar() override {
        std::unique_lock trava(FTrava);
        ++FEncerrada;
        // The wait gives up the mutex, which lets Encerrada() and Soltar() take it meanwhile. The
        // predicate covers spurious wake-ups and a Soltar() that came first.
        FSolta.wait(trava, [this] { return FLivre; });
    }
    void Soltar() {
        const std::lock_guard trava(FTrava);
        FLivre = true;
        FSolta.notify_all();
    }
    int Encerrada() {
        const std::lock_guard trava(FTrava);
        return FEncerrada;
    }

private:
    std::mutex FTrava;
    std::condition_variable FSolta;
    bool FLivre = false;
    int FEncerrada = 0;
};

// The wire of the real client: the login is accepted, every later request (the renewal
// included) is refused with a bare "unauthenticated", no message.
class TTransporteRecusa : public ITransporteHttp {
public:
    TRespostaHttp Enviar(const TPedidoHttp& APedido) override {
        // Only the path is compared, so host and query play no part in choosing the answer.
        const QString caminho = QUrl(APedido.Endereco).path();
        if (caminho == QLatin1String("/v1/fn/authenticateTenantInternalUser"))
            return {200, R"({"result":{"token":"L1","tenantId":"t1","internalUserId":"u1"}})", {}};
        if (caminho == QLatin1String("/auth/token"))
            return {200, R"({"acesso":"A1","expiraEm":3600,"sessao":"S1"})", {}};
        return {401, R"({"error":{"code":"unauthenticated"}})", {}};
    }
};

} // namespace

class TTesteContexto : public QObject {
    Q_OBJECT

private slots:
    void sessaoRecusada_data() {
        QTest::addColumn<QString>("codigo"); // empty: a plain EErro
        QTest::addColumn<bool>("recusada");
        QTest::newRow("não autenticado") << "unauthenticated" << true;
        QTest::newRow("sem permissão") << "permission-denied" << false;
        QTest::newRow("sem conexão") << "sem_conexao" << false;
        QTest::newRow("outro erro") << "" << false;
    }
    void sessaoRecusada() {
        QFETCH(QString, codigo);
        QFETCH(bool, recusada);
        TContexto contexto(std::make_shared<TSessao>(nullptr, TCredencial{}, QString()));
        QStringList avisos;
        contexto.AoRecusarSessao = [&](const QString& AMensagem) { avisos << AMensagem; };
        const QString mensagem = QStringLiteral("Entre para continuar.");
        // Both branches carry the same message, so the result can depend only on the error's type
        // and code.
        const bool resultado = codigo.isEmpty()
                                   ? contexto.SessaoRecusada(EErro(mensagem))
                                   : contexto.SessaoRecusada(EZuviErro(codigo, mensagem));
        QCOMPARE(resultado, recusada);
        // A list and not a flag: it would also show a second call of the callback for one refusal.
        QCOMPARE(avisos, recusada ? QStringList{mensagem} : QStringList{});
    }

    // The standard dialogs until a set is given; none restores them.
    void dialogos() {
        TContexto contexto(std::make_shared<TSessao>(nullptr, TCredencial{}, QString()));
        QCOMPARE(contexto.Dialogos(), DialogosPadrao());
        const auto proprios = std::make_shared<TDialogosTeste>();
        contexto.DefinirDialogos(proprios);
        QCOMPARE(contexto.Dialogos(), std::static_pointer_cast<IDialogos>(proprios));
        contexto.DefinirDialogos(nullptr);
        QCOMPARE(contexto.Dialogos(), DialogosPadrao());
    }

    void recusaSemMensagemVoltaAoLogin() {
        auto api = std::make_shared<TZuviApi>(
            QStringLiteral("https://zuvi.teste"), QString(),
            [](const TConfiguracaoHttp&) { return std::make_shared<TTransporteRecusa>(); });
        const TCredencial credencial = api->Entrar(QStringLiteral("colonia"), QStringLiteral("ana"),
                                                   QStringLiteral("segredo"));
        TContexto contexto(std::make_shared<TSessao>(api->Vinculada(), credencial, QString()));
        QStringList avisos;
        contexto.AoRecusarSessao = [&](const QString& AMensagem) { avisos << AMensagem; };
        try {
            contexto.Sessao()->Api()->Ler(contexto.Sessao()->Caminho(QString()));
            // QFAIL returns from the test, so the checks below run only after Ler() has thrown.
            QFAIL("a leitura recusada passou");
        } catch (const EZuviErro& erro) {
            QVERIFY(contexto.SessaoRecusada(erro));
        }
        // The body has a code but no message, so the client builds the text from the HTTP status,
        // 401.
        QCOMPARE(avisos, QStringList{QStringLiteral("O servidor não respondeu como esperado "
                                                    "(código 401). Tente novamente.")});
    }

    void encerrarNaoPrendeOChamador() {
        auto sessao = std::make_shared<TSessaoPresa>();
        EncerrarSessao(sessao);
        // Encerrar() runs on another thread, so the count reaches 1 some time after
        // EncerrarSessao() has returned.
        QTRY_COMPARE(sessao->Encerrada(), 1);
        // The logout is stuck: waiting gives up instead of holding the caller.
        QVERIFY(!EsperarEncerramentos(20));
        // Must come before the long wait, which would otherwise run its full 10 seconds against a
        // blocked logout.
        sessao->Soltar();
        QVERIFY(EsperarEncerramentos(10000));
        // Still 1: the wait that gave up did not start the logout a second time.
        QCOMPARE(sessao->Encerrada(), 1);
    }

    // A process returning from main waits for the logout it started (see the program's source).
    void saidaEsperaOEncerramento() {
        QProcess filho;
        filho.start(QStringLiteral(TARVELIM_BINARIOS "/tests/app/saida_com_encerramento"), {});
        QVERIFY(filho.waitForFinished(20000));
        // Checked before the exit code, which means nothing after a crash. The line on the output
        // then shows that the logout ran to its end.
        QCOMPARE(filho.exitStatus(), QProcess::NormalExit);
        QCOMPARE(filho.exitCode(), 0);
        QCOMPARE(filho.readAllStandardOutput(), QByteArray("encerrada\n"));
    }

    void encerrarSemSessao() {
        EncerrarSessao(nullptr);
        // A wait of 0 ms succeeds only if nothing is pending, so a null session must not be queued
        // as a logout.
        QVERIFY(EsperarEncerramentos(0));
    }
};

QTEST_GUILESS_MAIN(TTesteContexto)
#include "tContexto.moc"
