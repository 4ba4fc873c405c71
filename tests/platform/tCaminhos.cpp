/*
 * Checks which paths come from HOME, the XDG variables and TMPDIR, and how the marker of a running
 * copy behaves. The tests set the process environment before they call the path functions, so the
 * expected paths follow from values chosen here. The original variables are saved once before the
 * first test, and QtTest runs cleanup after each data row to put them back. The marker tests work
 * inside a QTemporaryDir, which removes its folder when the test ends.
 */
#include "platform/uCaminhos.h"
#include "platform/uMarcador.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TTesteCaminhos : public QObject {
    Q_OBJECT

    // Each row sets its own environment; the originals come back afterwards.
    QByteArray FHome, FConfig, FCache, FDados, FExecucao, FTemp;

    // The text "(ausente)" removes the variable. An empty string can't stand for that, because a
    // variable set to nothing is a separate row in the table.
    static void Definir(const char* ANome, const QString& AValor) {
        if (AValor == QLatin1String("(ausente)"))
            qunsetenv(ANome);
        else
            qputenv(ANome, AValor.toUtf8());
    }

private Q_SLOTS:
    void initTestCase() {
        FHome = qgetenv("HOME");
        FConfig = qgetenv("XDG_CONFIG_HOME");
        FCache = qgetenv("XDG_CACHE_HOME");
        FDados = qgetenv("XDG_DATA_HOME");
        FExecucao = qgetenv("XDG_RUNTIME_DIR");
        FTemp = qgetenv("TMPDIR");
    }
    void cleanup() {
        qputenv("HOME", FHome);
        qputenv("XDG_CONFIG_HOME", FConfig);
        qputenv("XDG_CACHE_HOME", FCache);
        qputenv("XDG_DATA_HOME", FDados);
        qputenv("XDG_RUNTIME_DIR", FExecucao);
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so an
        // empty saved value removes TMPDIR here.
        if (FTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FTemp);
    }

    void pastasDoUsuario_data() {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("configuracao");
        QTest::addColumn<QString>("cache");
        QTest::addColumn<QString>("modelos");
        QTest::newRow("definidas") << "/x/"
                                   << "/x/config/Tarvelim/desktop.ini"
                                   << "/x/cache/Tarvelim"
                                   << "/x/data/Tarvelim/frx";
        QTest::newRow("ausentes") << "(ausente)"
                                  << "/casa/.config/Tarvelim/desktop.ini"
                                  << "/casa/.cache/Tarvelim"
                                  << "/casa/.local/share/Tarvelim/frx";
        QTest::newRow("vazias") << ""
                                << "/casa/.config/Tarvelim/desktop.ini"
                                << "/casa/.cache/Tarvelim"
                                << "/casa/.local/share/Tarvelim/frx";
        // A relative value such as "rel/config" is expected to count as absent, so the paths fall
        // back to the folders under HOME.
        QTest::newRow("relativas") << "rel/"
                                   << "/casa/.config/Tarvelim/desktop.ini"
                                   << "/casa/.cache/Tarvelim"
                                   << "/casa/.local/share/Tarvelim/frx";
    }
    void pastasDoUsuario() {
        QFETCH(QString, xdg);
        QFETCH(QString, configuracao);
        QFETCH(QString, cache);
        QFETCH(QString, modelos);
        qputenv("HOME", "/casa");
        // Values ending in a slash are prefixes: "/x/" becomes "/x/config", "/x/cache" and
        // "/x/data". "(ausente)" and the empty text go to all three variables unchanged.
        const bool sufixo = xdg.endsWith(QLatin1Char('/'));
        Definir("XDG_CONFIG_HOME", sufixo ? xdg + QStringLiteral("config") : xdg);
        Definir("XDG_CACHE_HOME", sufixo ? xdg + QStringLiteral("cache") : xdg);
        Definir("XDG_DATA_HOME", sufixo ? xdg + QStringLiteral("data") : xdg);
        QCOMPARE(ArquivoDeConfiguracao(), configuracao);
        QCOMPARE(PastaDeConfiguracao(), QFileInfo(configuracao).path());
        QCOMPARE(PastaDeCache(), cache);
        QCOMPARE(PastaDeModelosDoUsuario(), modelos);
    }

    void marcadorCompartilhado_data() {
        QTest::addColumn<bool>("comPastaDeExecucao");
        QTest::newRow("pasta de execução") << true;
        QTest::newRow("pasta temporária") << false;
    }
    void marcadorCompartilhado() {
        QFETCH(bool, comPastaDeExecucao);
        QTemporaryDir raiz;
        const QString execucao = raiz.filePath(QStringLiteral("run"));
        const QString temporaria = raiz.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(execucao) && QDir().mkpath(temporaria));
        // Sets mode 0700 explicitly, whatever the umask gave the folder in mkpath.
        QFile::setPermissions(execucao, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        qputenv("TMPDIR", temporaria.toUtf8());
        if (comPastaDeExecucao)
            qputenv("XDG_RUNTIME_DIR", execucao.toUtf8());
        else
            qunsetenv("XDG_RUNTIME_DIR");

        // With XDG_RUNTIME_DIR the marker sits directly in that folder. Otherwise it goes in a
        // subfolder of TMPDIR named after the user id, such as Tarvelim-1000 for user 1000. The
        // test doesn't create that subfolder, so the code under test has to.
        const QString esperado =
            comPastaDeExecucao
                ? execucao + QStringLiteral("/Tarvelim.Desktop.Aberto")
                : temporaria +
                      QStringLiteral("/Tarvelim-%1/Tarvelim.Desktop.Aberto").arg(geteuid());
        QCOMPARE(CaminhoDoMarcador(), esperado);
        QVERIFY(!ProgramaAberto());
        {
            // Both markers live in this block, so the check after it sees the state once both are
            // destroyed.
            TMarcador primeiro;
            QVERIFY(primeiro.Ativo());
            QVERIFY(QFileInfo::exists(esperado));
            // A second copy starts normally.
            TMarcador segundo;
            QVERIFY(segundo.Ativo());
            QVERIFY(ProgramaAberto());
        }
        QVERIFY(!ProgramaAberto());
    }

    void pastaTemporariaDeOutroNaoServe() {
        QTemporaryDir raiz;
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", raiz.path().toUtf8());
        // Writable by others: someone could swap the marker.
        const QString pasta = raiz.filePath(QStringLiteral("Tarvelim-%1").arg(geteuid()));
        QVERIFY(QDir().mkpath(pasta));
        // The current user owns the folder, so ownership can't be the reason for the refusal. That
        // leaves mode 0707, which lets others write. The path then comes back empty and a marker
        // stays inactive.
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther);
        QCOMPARE(CaminhoDoMarcador(), QString());
        TMarcador marcador;
        QVERIFY(!marcador.Ativo());
    }
};

QTEST_GUILESS_MAIN(TTesteCaminhos)
#include "tCaminhos.moc"
