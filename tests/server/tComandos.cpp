// The program's commands on folders of their own: a server killed with SIGKILL in the middle
// of a stream of commits keeps every commit it answered; SIGTERM stops it cleanly; demo,
// tenant and usuario make logins that work; bad arguments and folders stop with a message.

#include "tests/server/apoio/uServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// The demo command prints a login but not its profile, so the test below accepts any of these
// three.
bool DaGestaoDemo(const std::string& APerfil) {
    return APerfil == "administrador" || APerfil == "owner" || APerfil == "gestor";
}

const QString KPrograma = QStringLiteral(TARVELIM_BINARIOS "/server/zuvi-local");

} // namespace

// The program runs as a process of its own, so exit codes, signals and messages are checked from
// outside. initTestCase creates the data folder that several tests share; a server must be stopped
// before the next one can start on it, and each start takes a new port file name.
class TTesteComandos : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;

    QString Dados() const { return FPasta.filePath("dados"); }

    // Starts "serve" and waits for the port file; returns the base URL.
    QString Subir(QProcess& AProcesso, const QString& AArquivoPorta) {
        AProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port, which the server then writes to the port
        // file. The option --testes turns on the control API, which is off without it.
        AProcesso.start(KPrograma, {"serve", "--dados", Dados(), "--testes", "--porta", "0",
                                    "--arquivo-porta", AArquivoPorta});
        if (!AProcesso.waitForStarted())
            return {};
        // Waits up to 400 * 25 ms = 10 seconds. The mere presence of the file counts as ready, so
        // one left by an earlier server would give a dead port. If it never appears, the open
        // below fails and the result is empty.
        for (int i = 0; i < 400 && !QFile::exists(AArquivoPorta); ++i) {
            if (AProcesso.state() != QProcess::Running)
                return {};
            QThread::msleep(25);
        }
        QFile f(AArquivoPorta);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return "https://127.0.0.1:" + QString::fromUtf8(f.readAll()).trimmed();
    }

private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(KPrograma));
        QCOMPARE(QProcess::execute(KPrograma, {"init", "--dados", Dados()}), 0);
    }

    // A commit under way at the kill may or may not be there afterwards; only those answered with
    // 200 are required. The writer notes them, and the restarted server must return each one.
    void commitsRespondidosSobrevivem() {
        QProcess servidor;
        QString url = Subir(servidor, FPasta.filePath("porta1"));
        QVERIFY(!url.isEmpty());
        const QString ca = Dados() + "/ca.pem";
        TServidorTeste controle(url, ca);
        TTenantTeste t = controle.NovoTenant();
        TJson sessao = controle.Entrar(t.Codigo, "admin", t.Usuario("admin").Senha);
        const std::string acesso = sessao["acesso"];

        std::mutex trava;
        std::vector<int> respondidos;
        QSemaphore metade;
        // The writer keeps sending while the main thread kills the server. After that its requests
        // fail, and the third failure ends the loop before 400.
        std::thread escritor([&] {
            TServidorTeste cliente(url, ca);
            int falhas = 0;
            for (int i = 0; i < 400 && falhas < 3; ++i) {
                TJson lote = {
                    {"escritas",
                     TJson::array(
                         {{{"tipo", "set"},
                           {"caminho",
                            t.Caminho("representados/c" + QString::number(i)).toStdString()},
                           {"dados", {{"i", i}}}}})}};
                TRespostaTeste r = cliente.Post("/v1/store/commit", lote, acesso);
                if (r.Status == 200) {
                    std::lock_guard g(trava);
                    respondidos.push_back(i);
                    if (respondidos.size() == 100)
                        metade.release();
                } else {
                    ++falhas;
                }
            }
            // If the writer gives up before 100 answers, the main thread would otherwise wait in
            // acquire for ever; with this it goes on and the size check fails. After a normal run
            // the extra permit is simply left over.
            metade.release();
        });
        metade.acquire();
        // SIGKILL leaves the server no chance to flush or close anything. Waiting for its end
        // matters, since a new server is refused while another holds the folder.
        servidor.kill();
        servidor.waitForFinished();
        // Joined before the next check, because a check that fails returns, and destroying a
        // thread not yet joined ends the program. From here respondidos can be read without the
        // lock.
        escritor.join();
        QVERIFY(respondidos.size() >= 100);

        // Starts again on the same folder; the old token still works.
        QProcess denovo;
        QString url2 = Subir(denovo, FPasta.filePath("porta2"));
        QVERIFY(!url2.isEmpty());
        TServidorTeste depois(url2, ca);
        TJson caminhos = TJson::array();
        for (int i : respondidos)
            caminhos.push_back(t.Caminho("representados/c" + QString::number(i)).toStdString());
        // The answer is expected in the order asked, so docs[k] belongs to respondidos[k].
        TRespostaTeste r = depois.Post("/v1/store/get", {{"caminhos", caminhos}}, acesso);
        QCOMPARE(r.Status, 200);
        for (std::size_t k = 0; k < respondidos.size(); ++k)
            QCOMPARE(r.Json["docs"][k]["dados"]["i"].get<int>(), respondidos[k]);

        // SIGTERM: a clean stop.
        denovo.terminate();
        QVERIFY(denovo.waitForFinished(30000));
        // A process that dies of the signal is reported as CrashExit; NormalExit with code 0 shows
        // that the server caught SIGTERM and returned.
        QCOMPARE(denovo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(denovo.exitCode(), 0);
    }

    // A second server on the same folder, or on a port that is taken, stops with a message.
    void emUso() {
        QProcess servidor;
        QString url = Subir(servidor, FPasta.filePath("porta3"));
        QVERIFY(!url.isEmpty());
        const QString porta = url.mid(url.lastIndexOf(':') + 1);
        QTemporaryDir outra;
        QCOMPARE(QProcess::execute(KPrograma, {"init", "--dados", outra.filePath("d")}), 0);
        // Each case clashes in one thing only: the first has the folder in use but a free port,
        // the second a folder of its own, initialised above, and the port of the running server.
        struct {
            QString Pasta, Porta;
            QByteArray Mensagem;
        } casos[] = {{Dados(), "0", "outro servidor"}, {outra.filePath("d"), porta, "em uso"}};
        for (const auto& c : casos) {
            QProcess p;
            p.start(KPrograma, {"serve", "--dados", c.Pasta, "--porta", c.Porta});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 1);
            QByteArray erro = p.readAllStandardError();
            QVERIFY2(erro.contains(c.Mensagem), erro.constData());
        }
        servidor.terminate();
        QVERIFY(servidor.waitForFinished(30000));
        QCOMPARE(servidor.exitCode(), 0);
    }

    // Runs a command, feeding AEntrada to its standard input; returns its standard output.
    QByteArray Rodar(const QStringList& AArgumentos, const QByteArray& AEntrada = {},
                     int* ASaida = nullptr) {
        // QtTest does not take this for a test although it stands among the slots, because it has
        // parameters.
        QProcess p;
        p.start(KPrograma, AArgumentos);
        p.waitForStarted();
        p.write(AEntrada);
        // Signals the end of input: a command that reads a password sees either the piped line or,
        // when AEntrada is empty, nothing, and then generates one.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        if (ASaida)
            *ASaida = p.exitCode();
        return p.readAllStandardOutput();
    }

    void demoTenantUsuario() {
        QTemporaryDir outra;
        const QString pasta = outra.filePath("d");
        QCOMPARE(QProcess::execute(KPrograma, {"init", "--dados", pasta}), 0);
        QByteArray linha = Rodar({"demo", "--dados", pasta}).trimmed();
        QRegularExpressionMatch m =
            QRegularExpression("^acesso: (\\S+) usuario: (\\S+) senha: (\\S+)$").match(linha);
        QVERIFY2(m.hasMatch(), linha.constData());
        int saida = -1;
        // Only once: a second run creates nothing and shows no password.
        QCOMPARE(Rodar({"demo", "--dados", pasta}, {}, &saida), QByteArray());
        QCOMPARE(saida, 0);

        QVERIFY(Rodar({"tenant", "--dados", pasta, "--nome", "Colônia Z-3", "--codigo", "Z3"})
                    .startsWith("tenant: "));
        // z3 differs from Z3 only in case and counts as taken.
        Rodar({"tenant", "--dados", pasta, "--nome", "Outra", "--codigo", "z3"}, {}, &saida);
        QCOMPARE(saida, 1);
        // A piped password is not shown again, while a generated one, as for ivo below, is printed
        // because the caller has no other way to learn it.
        QByteArray dada = Rodar({"usuario", "--dados", pasta, "--codigo", "z3", "--login", "rosa",
                                 "--perfil", "gestor"},
                                "rosa2025pesca\n");
        QCOMPARE(dada.trimmed(), QByteArray("usuario: rosa criado"));
        QByteArray gerada = Rodar({"usuario", "--dados", pasta, "--codigo", "Z3", "--login", "ivo",
                                   "--perfil", "consulta"});
        QRegularExpressionMatch g =
            QRegularExpression("^usuario: ivo senha: (\\S+)$").match(gerada.trimmed());
        QVERIFY2(g.hasMatch(), gerada.constData());
        Rodar({"usuario", "--dados", pasta, "--codigo", "Z3", "--login", "eva", "--perfil",
               "consulta"},
              "curta\n", &saida);
        QCOMPARE(saida, 1);
        // senha: a new password for an existing user, generated or piped; unknown logins refused.
        QByteArray trocada = Rodar({"senha", "--dados", pasta, "--codigo", "z3", "--login", "IVO"});
        QRegularExpressionMatch t =
            QRegularExpression("^usuario: IVO senha: (\\S+)$").match(trocada.trimmed());
        QVERIFY2(t.hasMatch(), trocada.constData());
        QVERIFY(t.captured(1) != g.captured(1));
        QCOMPARE(Rodar({"senha", "--dados", pasta, "--codigo", "Z3", "--login", "rosa"},
                       "rosa2026rede\n")
                     .trimmed(),
                 QByteArray("usuario: rosa senha trocada"));
        Rodar({"senha", "--dados", pasta, "--codigo", "Z3", "--login", "ninguem"}, {}, &saida);
        QCOMPARE(saida, 1);

        // Started here and not with Subir, which passes --testes and uses the shared folder; the
        // last check needs the control API off.
        QProcess servidor;
        servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servidor.start(KPrograma, {"serve", "--dados", pasta, "--porta", "0", "--arquivo-porta",
                                   outra.filePath("porta")});
        QVERIFY(servidor.waitForStarted());
        for (int i = 0; i < 400 && !QFile::exists(outra.filePath("porta")); ++i)
            QThread::msleep(25);
        QFile f(outra.filePath("porta"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        TServidorTeste cliente("https://127.0.0.1:" + QString::fromUtf8(f.readAll()).trimmed(),
                               pasta + "/ca.pem");
        TJson demo = cliente.Entrar(m.captured(1), m.captured(2), m.captured(3));
        QVERIFY(DaGestaoDemo(demo["result"]["perfil"].get<std::string>()));
        // The changed password works and the first one is refused, for rosa with a piped password
        // and for ivo with a generated one. ROSA also shows that the login matches in either case.
        TJson rosa = cliente.Entrar("Z3", "ROSA", "rosa2026rede");
        QCOMPARE(QString::fromStdString(rosa["result"]["perfil"]), QString("gestor"));
        QVERIFY_THROWS_EXCEPTION(EServidorTeste, cliente.Entrar("Z3", "rosa", "rosa2025pesca"));
        TJson ivo = cliente.Entrar("z3", "ivo", t.captured(1));
        QCOMPARE(QString::fromStdString(ivo["result"]["perfil"]), QString("consulta"));
        QVERIFY_THROWS_EXCEPTION(EServidorTeste, cliente.Entrar("z3", "ivo", g.captured(1)));
        // The test control API is off unless asked for.
        QCOMPARE(cliente.Post("/teste/reiniciar", TJson::object()).Status, 404);
        servidor.terminate();
        QVERIFY(servidor.waitForFinished(30000));
    }

    void errosDeLinhaDeComando_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("saida");
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{"apagar"} << 2;
        QTest::newRow("unknown option")
            << QStringList{"serve", "--dados", "x", "--cor", "azul"} << 2;
        QTest::newRow("bad port") << QStringList{"serve", "--dados", "x", "--porta", "70000"} << 2;
        QTest::newRow("folder not initialised")
            << QStringList{"serve", "--dados", "/nao/existe", "--porta", "0"} << 1;
        QTest::newRow("initialised twice") << QStringList{"init", "--dados", "{dados}"} << 1;
        QTest::newRow("tests off loopback")
            << QStringList{"serve",   "--dados",  "{dados}", "--endereco",
                           "0.0.0.0", "--testes", "--porta", "0"}
            << 1;
    }
    void errosDeLinhaDeComando() {
        QFETCH(QStringList, argumentos);
        QFETCH(int, saida);
        // The mark {dados} becomes the folder that initTestCase has already initialised, which
        // makes the init row a second one.
        argumentos.replaceInStrings("{dados}", Dados());
        QProcess p;
        p.start(KPrograma, argumentos);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), saida);
        QByteArray erro = p.readAllStandardError();
        QVERIFY2(erro.startsWith("zuvi-local: "), erro.constData());
    }

    void bancoCorrompido() {
        QTemporaryDir outra;
        QString pasta = outra.filePath("d");
        QCOMPARE(QProcess::execute(KPrograma, {"init", "--dados", pasta}), 0);
        QFile banco(pasta + "/zuvi.db");
        QVERIFY(banco.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Replaces the whole database with 8192 bytes that SQLite cannot read as one, so the
        // server must stop with 1 and name the file. The folder is this test's own, as the shared
        // one must stay usable.
        banco.write(QByteArray(8192, 'x'));
        banco.close();
        // The write-ahead log of SQLite must go too, or pages kept in it could be used in place of
        // the overwritten ones.
        QFile::remove(pasta + "/zuvi.db-wal");
        QProcess p;
        p.start(KPrograma, {"serve", "--dados", pasta, "--porta", "0"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("zuvi.db"));
    }
};

QTEST_GUILESS_MAIN(TTesteComandos)
#include "tComandos.moc"
