/*
 * Checks how TIni reads, changes and saves settings, and how LerConfiguracao and
 * GravarConfiguracao use the user's settings file. The TIni tests work on a fixture file, on text
 * in memory or in a temporary folder. The last two tests work at the path given by
 * ArquivoDeConfiguracao() and start by deleting its whole folder, so the environment must point
 * that folder at a scratch place. That deletion also keeps them independent of each other and of
 * earlier runs.
 */
#include "platform/uCaminhos.h"
#include "platform/uIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so callers compare
// against content that is not empty.
QByteArray Conteudo(const QString& ACaminho) {
    QFile arquivo(ACaminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// Replaces any earlier content. The folder must already exist, because QFile doesn't create it.
bool Escrever(const QString& ACaminho, const QByteArray& ABytes) {
    QFile arquivo(ACaminho);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(ABytes) == ABytes.size();
}

} // namespace

class TTesteIni : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leArquivoEscritoAMao_data() {
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("espaços em volta") << "entrada"
                                          << "codigo"
                                          << "12345";
        QTest::newRow("seção repetida, a última vale") << "entrada"
                                                       << "usuario"
                                                       << "maria";
        QTest::newRow("letras de outra caixa") << "ENTRADA"
                                               << "CODIGO"
                                               << "12345";
        QTest::newRow("vírgulas ficam") << "lista"
                                        << "colunas"
                                        << "nome,cpf,municipio";
        // The default is expected here, not an empty value: a line without "=" does not count as a
        // key that holds nothing.
        QTest::newRow("linha sem igual") << "lista"
                                         << "sem igual"
                                         << "(padrão)";
        QTest::newRow("comentário não é chave") << "entrada"
                                                << "; gravado à mão"
                                                << "(padrão)";
        QTest::newRow("seção ausente") << "outra"
                                       << "codigo"
                                       << "(padrão)";
    }
    void leArquivoEscritoAMao() {
        QFETCH(QString, secao);
        QFETCH(QString, chave);
        QFETCH(QString, esperado);
        // TARVELIM_DADOS_TESTE has to be a string literal supplied by the build, since it is
        // joined to the file name at compile time.
        const TIni ini =
            TIni::DoArquivo(QStringLiteral(TARVELIM_DADOS_TESTE "/platform/desktop.ini"));
        QCOMPARE(ini.Ler(secao, chave, QStringLiteral("(padrão)")), esperado);
    }

    void idaEVolta_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("lido");
        QTest::newRow("vírgulas") << "nome, cpf ,municipio"
                                  << "nome, cpf ,municipio";
        QTest::newRow("acentos") << "Associação de Pescadores São João"
                                 << "Associação de Pescadores São João";
        QTest::newRow("igual e colchetes") << "a=b [c]"
                                           << "a=b [c]";
        QTest::newRow("aspas e ponto e vírgula") << "\"x\"; y"
                                                 << "\"x\"; y";
        // A line break inside a value would split it over several lines of the file, and "[x]"
        // would then be read as a section. Each break becomes one space, with "\r\n" counting as a
        // single break.
        QTest::newRow("quebra de linha vira espaço") << "um\ndois\r\n[x]"
                                                     << "um dois [x]";
        // An empty value that was saved must be read back as empty and not replaced by the default
        // "(padrão)".
        QTest::newRow("vazio") << ""
                               << "";
    }
    void idaEVolta() {
        QFETCH(QString, valor);
        QFETCH(QString, lido);
        QTemporaryDir pasta;
        // The folders sub/pasta don't exist yet, so Salvar has to create them.
        const QString caminho = pasta.filePath(QStringLiteral("sub/pasta/desktop.ini"));
        TIni ini;
        ini.Gravar(QStringLiteral("lista"), QStringLiteral("colunas"), valor);
        ini.Gravar(QStringLiteral("entrada"), QStringLiteral("codigo"), QStringLiteral("77"));
        QVERIFY(ini.Salvar(caminho));
        const TIni relido = TIni::DoArquivo(caminho);
        QCOMPARE(relido.Ler(QStringLiteral("lista"), QStringLiteral("colunas"),
                            QStringLiteral("(padrão)")),
                 lido);
        QCOMPARE(relido.Ler(QStringLiteral("entrada"), QStringLiteral("codigo")),
                 QStringLiteral("77"));
        // Sections keep the order in which they were first written; sorted by name, entrada would
        // come first.
        QCOMPARE(relido.Secoes(),
                 (QStringList{QStringLiteral("lista"), QStringLiteral("entrada")}));
    }

    void gravarTrocaSemDuplicar() {
        TIni ini = TIni::DoTexto("[Entrada]\nCodigo=1\nusuario=ana\n");
        ini.Gravar(QStringLiteral("entrada"), QStringLiteral("codigo"), QStringLiteral("2"));
        ini.Apagar(QStringLiteral("entrada"), QStringLiteral("USUARIO"));
        // Names match whatever their case, and the spelling already in the text stays: writing
        // "codigo" changes the "Codigo" line instead of adding a second one, and "USUARIO" removes
        // "usuario".
        QCOMPARE(ini.Texto(), QByteArray("[Entrada]\nCodigo=2\n"));
    }

    // Crossing RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead and Salvar can report false.
    void salvarComFalhaMantemOArquivoAntigo() {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("desktop.ini"));
        QVERIFY(Escrever(caminho, "[entrada]\ncodigo=antigo\n"));
        TIni ini;
        ini.Gravar(QStringLiteral("lista"), QStringLiteral("colunas"),
                   QString(4096, QLatin1Char('x')));
        // A file size limit makes the write fail even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit antes{};
        getrlimit(RLIMIT_FSIZE, &antes);
        rlimit pequeno = antes;
        // The value alone has 4096 characters, so the new text can't fit in 64 bytes. Only the
        // soft limit drops; the hard limit stays, so the old value can be restored without special
        // rights.
        pequeno.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &pequeno), 0);
        const bool salvou = ini.Salvar(caminho);
        // Restored before the checks, because a failing QVERIFY or QCOMPARE returns at once and
        // would leave the limit on all later writes of the process.
        setrlimit(RLIMIT_FSIZE, &antes);
        QVERIFY(!salvou);
        QCOMPARE(Conteudo(caminho), QByteArray("[entrada]\ncodigo=antigo\n"));
        // Hidden files are listed too, so a temporary file left behind by the failed save would be
        // noticed.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("desktop.ini")});
    }

    // Settings that exist but can't be read must stay where they are. Saving a file with just the
    // new key in their place would lose everything else they held.
    void configuracaoIlegivelNaoESubstituida() {
        QDir(PastaDeConfiguracao()).removeRecursively();
        QVERIFY(QDir().mkpath(PastaDeConfiguracao()));
        // Something at the settings path that even root cannot open for reading: a socket.
        const QByteArray caminho = QFile::encodeName(ArquivoDeConfiguracao());
        sockaddr_un endereco{};
        endereco.sun_family = AF_UNIX;
        // Strictly smaller, so that at least one zero byte of the cleared structure remains after
        // the path to end it. The limit on sun_path is short, about a hundred bytes, so a deep
        // settings folder fails here.
        QVERIFY(size_t(caminho.size()) < sizeof(endereco.sun_path));
        std::memcpy(endereco.sun_path, caminho.constData(), size_t(caminho.size()));
        const int tomada = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(tomada >= 0);
        QCOMPARE(::bind(tomada, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)), 0);
        GravarConfiguracao(QStringLiteral("entrada"), QStringLiteral("codigo"),
                           QStringLiteral("123"));
        const QFileInfo depois(ArquivoDeConfiguracao());
        ::close(tomada);
        // Closing the descriptor doesn't remove the socket's name from disk, so these checks
        // depend only on what GravarConfiguracao did. A regular file here would mean that it
        // replaced the entry.
        QVERIFY(depois.exists());
        QVERIFY(!depois.isFile());
        QDir(PastaDeConfiguracao()).removeRecursively();
    }

    void configuracaoDoUsuario() {
        QDir(PastaDeConfiguracao()).removeRecursively();
        QCOMPARE(LerConfiguracao(QStringLiteral("entrada"), QStringLiteral("codigo"),
                                 QStringLiteral("nenhum")),
                 QStringLiteral("nenhum"));
        GravarConfiguracao(QStringLiteral("entrada"), QStringLiteral("codigo"),
                           QStringLiteral("123"));
        // The second write must keep the key saved by the first, so each call has to start from
        // the content already on disk.
        GravarConfiguracao(QStringLiteral("entrada"), QStringLiteral("usuario"),
                           QStringLiteral("José"));
        QCOMPARE(LerConfiguracao(QStringLiteral("entrada"), QStringLiteral("codigo")),
                 QStringLiteral("123"));
        QCOMPARE(Conteudo(ArquivoDeConfiguracao()),
                 QStringLiteral("[entrada]\ncodigo=123\nusuario=José\n").toUtf8());
    }
};

QTEST_GUILESS_MAIN(TTesteIni)
#include "tIni.moc"
