// Backups of a data folder: one taken during a stream of commits restores to a folder whose
// server answers with every commit acknowledged before the backup began, whole batches only,
// and the stored objects; restoring is refused into a folder that is not empty and from a
// backup that does not verify, and then writes nothing.

#include "tests/server/apoio/uServidorTeste.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QString KPrograma = QStringLiteral(TARVELIM_BINARIOS "/server/zuvi-local");
// Holds zero bytes, so it must be copied with its explicit length of 16; treating it as a C string
// would cut it short.
const char* KPng = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR";

struct TRodada {
    int Codigo = -1; // -1: did not finish, or crashed
    QByteArray Saida, Erro;
};

// Runs the program to its end and collects what it printed. Standard input is closed at once, so a
// command that reads it meets end of file instead of waiting. After 120 seconds without an exit
// the result keeps its initial -1 and empty output.
TRodada Rodar(const QStringList& AArgumentos) {
    QProcess p;
    p.start(KPrograma, AArgumentos);
    p.closeWriteChannel();
    TRodada r;
    if (!p.waitForFinished(120000))
        return r;
    // An exit code has a meaning only after a normal exit, so a crash is mapped to -1 and cannot
    // pass for the 1 that the refusal tests expect.
    r.Codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Saida = p.readAllStandardOutput();
    r.Erro = p.readAllStandardError();
    return r;
}

// "serve" on APasta with the test control API; the base URL, or empty when it did not start.
QString Subir(QProcess& AProcesso, const QString& APasta, const QString& AArquivoPorta) {
    AProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The port is not chosen here but read back from AArquivoPorta. That file must not exist
    // beforehand, or the wait below would end at once with an old port; each server in this test
    // therefore gets a file name of its own.
    AProcesso.start(KPrograma, {"serve", "--dados", APasta, "--testes", "--porta", "0",
                                "--arquivo-porta", AArquivoPorta});
    if (!AProcesso.waitForStarted())
        return {};
    // Waits up to 800 * 25 ms, about 20 seconds, and gives up early when the process has already
    // ended.
    for (int i = 0; i < 800 && !QFile::exists(AArquivoPorta); ++i) {
        if (AProcesso.state() != QProcess::Running)
            return {};
        QThread::msleep(25);
    }
    QFile f(AArquivoPorta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return "https://127.0.0.1:" + QString::fromUtf8(f.readAll()).trimmed();
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray Conteudo(const QString& AArquivo) {
    QFile f(AArquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Neither the group nor others may read it.
bool SoDoDono(const QString& AArquivo) {
    const QFile::Permissions alheias = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // A missing file counts as a failure, so callers need no separate check that it exists.
    return QFile::exists(AArquivo) && !(QFile::permissions(AArquivo) & alheias);
}

// Runs ASql on a SQLite file (to damage a backup on purpose).
bool Alterar(const QString& AArquivo, const char* ASql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(AArquivo.toUtf8().constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, ASql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closing is done on the failure path as well, because sqlite3_open normally hands out a
    // handle even when it reports an error; closing a null one does nothing.
    sqlite3_close(db);
    return ok;
}

// The paths of batch AI of the stream: three documents written by one commit.
std::vector<std::string> DoLote(const TTenantTeste& ATenant, int AI) {
    // Batch 7 gives representados/a7, b7 and c7. The writer and the later check both call this,
    // and the check depends on there being exactly three paths per batch, in sequence.
    std::vector<std::string> r;
    for (const char* parte : {"a", "b", "c"})
        r.push_back(
            ATenant.Caminho("representados/" + QString::fromLatin1(parte) + QString::number(AI))
                .toStdString());
    return r;
}

} // namespace

// The test functions share one data folder and one backup of it, both made in initTestCase. The
// refusal tests damage private copies, so a row does not affect the next one.
class TTesteCopia : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;
    QString FCopia; // a backup of the demonstration folder, taken while no server ran

    QString Dados() const { return FPasta.filePath("dados"); }

private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(KPrograma));
        // The order matters: the folder must be initialised before demo data goes in, and the
        // backup must come after both so that it contains documents and objects to damage later.
        QCOMPARE(Rodar({"init", "--dados", Dados()}).Codigo, 0);
        QCOMPARE(Rodar({"demo", "--dados", Dados()}).Codigo, 0);
        FCopia = FPasta.filePath("demo.copia");
        TRodada r = Rodar({"copia", "--dados", Dados(), "--arquivo", FCopia});
        QCOMPARE(r.Codigo, 0);
        QVERIFY2(r.Saida.startsWith("copia: "), r.Saida.constData());
        // The backup carries the private key files of the folder, so it needs the same restricted
        // permissions as the keys themselves.
        QVERIFY(SoDoDono(FCopia));
    }

    // The commit counter is read just before and just after the backup command. Those two readings
    // bound what the restored folder may hold: at least the batches acknowledged before, at most
    // those acknowledged after plus one still in flight.
    void copiaDuranteCommits() {
        QProcess servidor;
        const QString url = Subir(servidor, Dados(), FPasta.filePath("porta1"));
        QVERIFY(!url.isEmpty());
        const QString ca = Dados() + "/ca.pem";
        TServidorTeste controle(url, ca);
        const TTenantTeste t = controle.NovoTenant();
        const QString senha = t.Usuario("admin").Senha;
        const std::string acesso = controle.Entrar(t.Codigo, "admin", senha)["acesso"];

        std::vector<std::pair<std::string, std::string>> objetos;
        for (int k = 0; k < 3; ++k) {
            std::string caminho =
                t.Caminho("grafica/imagens/copia" + QString::number(k) + ".png").toStdString();
            // Each object gets its own length and letter (1016 bytes with 'a', 2016 with 'b', 3016
            // with 'c'), so a swapped or truncated object shows up in the comparison after the
            // restore.
            std::string bytes = std::string(KPng, 16) + std::string(1000 * (k + 1), char('a' + k));
            QCOMPARE(controle
                         .Pedir("PUT", "/v1/storage/objeto?caminho=" + caminho, bytes, acesso,
                                "image/png")
                         .Status,
                     200);
            objetos.emplace_back(caminho, bytes);
        }

        // One writer, one commit at a time: batch i is acknowledged before batch i + 1 is sent.
        std::atomic<int> respondidos{0}, falhas{0};
        // These three atomics are all the writer and the main thread use to signal each other. The
        // writer only counts a failure and stops; the main thread checks falhas after the join.
        std::atomic<bool> parar{false};
        std::thread escritor([&] {
            TServidorTeste cliente(url, ca);
            for (int i = 0; !parar; ++i) {
                TJson escritas = TJson::array();
                for (const std::string& caminho : DoLote(t, i))
                    escritas.push_back(
                        {{"tipo", "set"},
                         {"caminho", caminho},
                         {"dados", {{"lote", i}, {"texto", std::string(300, 'x')}}}});
                if (cliente.Post("/v1/store/commit", {{"escritas", escritas}}, acesso).Status !=
                    200) {
                    ++falhas;
                    return;
                }
                // A count, not an index: once batch 0 is acknowledged it becomes 1. It is set only
                // after the answer arrived, so everything below it is known to be committed.
                respondidos = i + 1;
            }
        });
        // Polls for at most 6000 * 5 ms, about 30 seconds, and stops early on a failed commit. It
        // only waits; the caller has to check whether the target was reached.
        const auto esperar = [&](int AQuantos) {
            for (int i = 0; i < 6000 && respondidos < AQuantos && falhas == 0; ++i)
                QThread::msleep(5);
        };
        // Lets the stream get going so that the backup runs beside real commits. There is no
        // QVERIFY from the thread's start to its join: a failing one returns from the function,
        // and destroying a joinable std::thread terminates the program.
        esperar(30);
        const int antes = respondidos;
        const QString arquivo = FPasta.filePath("fluxo.copia");
        const TRodada copia = Rodar({"copia", "--dados", Dados(), "--arquivo", arquivo});
        const int depois = respondidos;
        // Asks for five more acknowledged batches, so the stream carries on past the backup and
        // the restored folder can be checked for batches that came too late to be in it.
        esperar(depois + 5);
        // The flag is tested between batches, so the writer completes the one in progress and
        // respondidos is final after the join.
        parar = true;
        escritor.join();
        servidor.terminate();
        QVERIFY(servidor.waitForFinished(30000));
        QCOMPARE(falhas.load(), 0);
        QVERIFY(antes >= 30);
        QVERIFY2(copia.Codigo == 0, copia.Erro.constData());

        const QString restaurada = FPasta.filePath("restaurada");
        TRodada r = Rodar({"restaurar", "--dados", restaurada, "--arquivo", arquivo});
        QVERIFY2(r.Codigo == 0, r.Erro.constData());
        QVERIFY(r.Saida.startsWith("restaurada: "));
        // The restored folder must keep the same CA certificate, so that clients which already
        // trust the first server can connect to the restored one.
        QCOMPARE(Conteudo(restaurada + "/ca.pem"), Conteudo(ca));
        QVERIFY(SoDoDono(restaurada + "/servidor-chave.pem"));
        QVERIFY(SoDoDono(restaurada + "/ca-chave.pem"));

        QProcess novo;
        const QString url2 = Subir(novo, restaurada, FPasta.filePath("porta2"));
        QVERIFY(!url2.isEmpty());
        TServidorTeste cliente(url2, restaurada + "/ca.pem");
        // Logs in with the password of the account made before the backup, which shows that
        // accounts are restored along with the documents.
        const std::string acesso2 = cliente.Entrar(t.Codigo, "admin", senha)["acesso"];

        // Batches present in the restored folder: a prefix of the stream, each one whole.
        const int enviados = respondidos + 1;
        std::vector<int> presentes(static_cast<std::size_t>(enviados), 0);
        // Asks for at most 1000 batches, or 3000 paths, per request.
        for (int inicio = 0; inicio < enviados; inicio += 1000) {
            TJson caminhos = TJson::array();
            for (int i = inicio; i < std::min(enviados, inicio + 1000); ++i)
                for (const std::string& c : DoLote(t, i))
                    caminhos.push_back(c);
            TRespostaTeste g = cliente.Post("/v1/store/get", {{"caminhos", caminhos}}, acesso2);
            QCOMPARE(g.Status, 200);
            for (std::size_t k = 0; k < caminhos.size(); ++k) {
                const TJson& dados = g.Json["docs"][k]["dados"];
                // Three consecutive paths belong to one batch: with inicio 1000, k = 7 gives batch
                // 1002. This relies on answers coming in the order of the paths, and the stored
                // "lote" value is compared to confirm it.
                const int lote = inicio + static_cast<int>(k / 3);
                if (!dados.is_null()) {
                    QCOMPARE(dados["lote"].get<int>(), lote);
                    ++presentes[static_cast<std::size_t>(lote)];
                }
            }
        }
        // Counts the whole batches from the start, then requires every later slot to be 0. Counts
        // 3, 3, 0, 0 pass with inteiros at 2; 3, 3, 1 fails for a torn batch and 3, 0, 3 for a
        // gap.
        int inteiros = 0;
        while (inteiros < enviados && presentes[static_cast<std::size_t>(inteiros)] == 3)
            ++inteiros;
        for (int i = inteiros; i < enviados; ++i)
            QVERIFY2(presentes[static_cast<std::size_t>(i)] == 0,
                     qPrintable(QStringLiteral("lote %1: %2 de 3 documentos")
                                    .arg(i)
                                    .arg(presentes[static_cast<std::size_t>(i)])));
        QVERIFY2(inteiros >= antes, qPrintable(QStringLiteral("%1 < %2").arg(inteiros).arg(antes)));
        // The extra one is the batch the server may have committed while its answer was still on
        // the way. If depois is 42, batches 0 to 41 were acknowledged and batch 42 may be in the
        // backup too, which makes 43.
        QVERIFY(inteiros <= depois + 1);

        for (const auto& [caminho, bytes] : objetos) {
            TRespostaTeste u = cliente.Post("/v1/storage/url", {{"caminho", caminho}}, acesso2);
            QCOMPARE(u.Status, 200);
            const std::string endereco = u.Json["url"];
            TRespostaTeste baixado =
                cliente.Pedir("GET", endereco.substr(endereco.find("/v1/")), {});
            QCOMPARE(baixado.Status, 200);
            QCOMPARE(baixado.Corpo, bytes);
        }
        novo.terminate();
        QVERIFY(novo.waitForFinished(30000));
        QCOMPARE(novo.exitCode(), 0);
    }

    // A folder with something in it is never restored into; a backup that does not verify is
    // refused before anything is written.
    void restaurarRecusa_data() {
        QTest::addColumn<QString>("alvo");   // "vazia": a new folder; "nota": one with a file
        QTest::addColumn<QByteArray>("sql"); // damage done to a copy of the backup
        QTest::addColumn<int>("corte");      // bytes kept of it (0: all)
        // A piece of text that must appear on standard error, so that a row cannot pass by being
        // refused for some other reason.
        QTest::addColumn<QByteArray>("mensagem");
        QTest::newRow("folder not empty")
            << "nota" << QByteArray() << 0 << QByteArray("não está vazia");
        QTest::newRow("target is a file")
            << "arquivo" << QByteArray() << 0 << QByteArray("não é uma pasta");
        // The length must stay below the size of the demonstration backup, since resize would
        // otherwise lengthen the file instead of cutting it.
        QTest::newRow("truncated")
            << "vazia" << QByteArray() << 400000 << QByteArray("não é uma cópia válida");
        // The file is still a readable SQLite database after this, so the refusal has to come from
        // looking at its contents.
        QTest::newRow("not a backup") << "vazia" << QByteArray("DROP TABLE copia_meta") << 0
                                      << QByteArray("faltam as informações");
        // Only the bytes change; the sha256 column keeps the value of the old content, and the two
        // no longer agree.
        QTest::newRow("key file altered")
            << "vazia"
            << QByteArray("UPDATE copia_arquivos SET bytes = x'00' WHERE nome = 'ca-chave.pem'")
            << 0 << QByteArray("ca-chave.pem está danificado");
        // The row copies the bytes and hash of ca.pem, so its content checks out and only the name
        // can give it away. Written as named, it would land beside the target folder, at
        // sub/fora.pem.
        QTest::newRow("file outside the folder")
            << "vazia"
            << QByteArray("INSERT INTO copia_arquivos SELECT '../fora.pem', bytes, sha256 "
                          "FROM copia_arquivos WHERE nome = 'ca.pem'")
            << 0 << QByteArray("arquivo inesperado");
        QTest::newRow("key file missing")
            << "vazia" << QByteArray("DELETE FROM copia_arquivos WHERE nome = 'servidor-chave.pem'")
            << 0 << QByteArray("falta o arquivo servidor-chave.pem");
        QTest::newRow("object missing")
            << "vazia"
            << QByteArray("DELETE FROM objetos WHERE rowid = (SELECT min(rowid) FROM objetos)") << 0
            << QByteArray("objetos guardados não confere");
    }
    void restaurarRecusa() {
        QFETCH(QString, alvo);
        QFETCH(QByteArray, sql);
        QFETCH(int, corte);
        QFETCH(QByteArray, mensagem);
        QTemporaryDir pasta;
        const QString copia = pasta.filePath("copia");
        // Works on a copy because FCopia is shared by all rows and has to stay undamaged.
        QVERIFY(QFile::copy(FCopia, copia));
        if (!sql.isEmpty())
            QVERIFY(Alterar(copia, sql.constData()));
        if (corte > 0)
            QVERIFY(QFile::resize(copia, corte));
        // The target sits one level down, so that listing "sub" also reveals anything written next
        // to it. For "vazia" the target does not even exist yet, and a refused restore must not
        // create it.
        const QString destino = pasta.filePath("sub/destino");
        QVERIFY(QDir().mkpath(pasta.filePath("sub")));
        if (alvo == "nota") {
            QVERIFY(QDir().mkpath(destino));
            QFile nota(destino + "/nota.txt");
            QVERIFY(nota.open(QIODevice::WriteOnly));
            nota.write("fica");
        } else if (alvo == "arquivo") {
            QFile arquivo(destino);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
        }
        const QStringList antes =
            QDir(pasta.filePath("sub")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        TRodada r = Rodar({"restaurar", "--dados", destino, "--arquivo", copia});
        // Exactly 1, the code of an orderly refusal; a crash or a timeout would give -1.
        QCOMPARE(r.Codigo, 1);
        QVERIFY2(r.Erro.contains(mensagem), r.Erro.constData());
        QCOMPARE(QDir(pasta.filePath("sub")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 antes);
        // The outer listing only shows that the folder is still there, so its inside is compared
        // as well.
        if (alvo == "nota")
            QCOMPARE(QDir(destino).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList{"nota.txt"});
        QVERIFY(!QFile::exists(pasta.filePath("sub/fora.pem")));
    }

    // A backup that cannot be made stops with a message and leaves nothing behind.
    void copiaRecusa_data() {
        // The value "dados" stands for the initialised folder of this test class; other values
        // name a path inside the row's temporary folder.
        QTest::addColumn<QString>("dados");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QByteArray>("mensagem");
        QTest::newRow("folder not initialised") << "nada"
                                                << "copia" << QByteArray("não foi inicializada");
        QTest::newRow("target is a folder") << "dados"
                                            << "pasta" << QByteArray("é uma pasta");
        QTest::newRow("target folder missing")
            << "dados"
            << "nao/existe/copia" << QByteArray("não foi possível criar");
    }
    void copiaRecusa() {
        QFETCH(QString, dados);
        QFETCH(QString, arquivo);
        QFETCH(QByteArray, mensagem);
        QTemporaryDir pasta;
        // This folder is the target in the second row and the only entry allowed to remain in
        // every row. The final listing thus catches a partial backup file, a created "nada" folder
        // or a created "nao" folder.
        QVERIFY(QDir().mkpath(pasta.filePath("pasta")));
        const QString destino = pasta.filePath(arquivo);
        TRodada r = Rodar({"copia", "--dados", dados == "dados" ? Dados() : pasta.filePath(dados),
                           "--arquivo", destino});
        QCOMPARE(r.Codigo, 1);
        QVERIFY2(r.Erro.contains(mensagem), r.Erro.constData());
        QCOMPARE(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"pasta"});
    }
};

QTEST_GUILESS_MAIN(TTesteCopia)
#include "tCopia.moc"
