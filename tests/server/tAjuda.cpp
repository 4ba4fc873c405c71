// zuvi-local's help: every command it lists has a help of its own, every option that help
// shows is one the command accepts, and help and version need no data folder, display or home.

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString KPrograma = QStringLiteral(TARVELIM_BINARIOS "/server/zuvi-local");

struct TRodada {
    // Stays -1 when the program does not start, crashes or runs past the time limit. That fails
    // the tests that expect 0 or 2 as well as the one that expects a code above zero.
    int Codigo = -1;
    QString Saida, Erro;
};

// With an empty environment: no HOME, no display, no locale.
TRodada Rodar(const QStringList& AArgumentos) {
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment());
    p.start(KPrograma, AArgumentos);
    // Closes the standard input, so a command that tries to read from it meets the end of the
    // input instead of waiting.
    p.closeWriteChannel();
    TRodada r;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.Codigo = p.exitCode();
    r.Saida = QString::fromUtf8(p.readAllStandardOutput());
    r.Erro = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Reads the command names from the general help itself, so a command added there is tested without
// a change here. After the line "comandos:", the first word of each line indented by at least two
// spaces counts as a name; indented lines before it are skipped.
QStringList ComandosListados() {
    const QString ajuda = Rodar({"--ajuda"}).Saida;
    QStringList nomes;
    bool lista = false;
    for (const QString& linha : ajuda.split('\n')) {
        if (linha == "comandos:")
            lista = true;
        else if (lista && linha.startsWith("  "))
            nomes << linha.trimmed().section(' ', 0, 0);
    }
    return nomes;
}

} // namespace

class TTesteAjuda : public QObject {
    Q_OBJECT

private slots:
    void geralEVersao_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("padrao");
        for (const char* a : {"--ajuda", "--help", "-h", "ajuda"})
            QTest::newRow(a) << QStringList{a}
                             << "^zuvi-local \\d+\\.\\d+\\.\\d+: [^\\n]+\\n"
                                "(.|\\n)*\\ncomandos:\\n";
        for (const char* a : {"--versao", "--version", "-v"})
            QTest::newRow(a) << QStringList{a} << "^zuvi-local \\d+\\.\\d+\\.\\d+\\n$";
        // The folder does not exist, yet the exit code must be 0: asking for help wins over the
        // options read before it.
        QTest::newRow("help of a command, after other options")
            << QStringList{"serve", "--dados", "/nao/existe", "--ajuda"}
            << "^uso: zuvi-local serve --dados PASTA";
        QTest::newRow("ajuda COMANDO")
            << QStringList{"ajuda", "restaurar"} << "^uso: zuvi-local restaurar ";
    }
    void geralEVersao() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, padrao);
        TRodada r = Rodar(argumentos);
        QCOMPARE(r.Codigo, 0);
        QVERIFY2(QRegularExpression(padrao).match(r.Saida).hasMatch(), qPrintable(r.Saida));
        QCOMPARE(r.Erro, QString());
    }

    void cadaComando() {
        const QStringList comandos = ComandosListados();
        // Known names guard against a list that was parsed as empty, which would let the loop
        // below pass without testing anything.
        for (const char* esperado : {"init", "serve", "copia", "restaurar"})
            QVERIFY2(comandos.contains(esperado), qPrintable(comandos.join(',')));
        // "--name VALUE" or a bare "--flag" in the synopsis of the command's help.
        const QRegularExpression opcao("--([a-z-]+)( [^-\\s\\[\\]][^\\s\\]]*)?");
        for (const QString& comando : comandos) {
            TRodada ajuda = Rodar({comando, "--ajuda"});
            QCOMPARE(ajuda.Codigo, 0);
            QVERIFY2(ajuda.Saida.startsWith("uso: zuvi-local " + comando + " "),
                     qPrintable(ajuda.Saida));
            // The synopsis ends at the first blank line. simplified turns its line breaks and
            // indentation into single spaces, so an option and its value still match when the text
            // wraps between them.
            const QString sinopse =
                ajuda.Saida.section("\n\n", 0, 0).simplified().mid(QString("uso:").size());
            int vistas = 0;
            // For "--dados PASTA" the captures are "dados" and " PASTA", and the program is run
            // with "--dados=". A flag without a value has an empty second capture and is passed
            // bare.
            for (const auto& m : opcao.globalMatch(sinopse)) {
                ++vistas;
                // An empty value: accepted by the reader, refused before anything is done.
                QStringList argumentos{comando,
                                       "--" + m.captured(1) + (m.captured(2).isEmpty() ? "" : "=")};
                TRodada r = Rodar(argumentos);
                // The run has to fail, but not because the option is unknown: the message must
                // lack "desconhecida" and the code must be above zero.
                QVERIFY2(!r.Erro.contains("desconhecida"), qPrintable(r.Erro));
                QVERIFY2(r.Codigo > 0, qPrintable(argumentos.join(' ')));
                // Every option is described below the synopsis.
                QVERIFY2(ajuda.Saida.contains("\n  --" + m.captured(1)),
                         qPrintable(comando + " --" + m.captured(1)));
            }
            // A synopsis in which the pattern finds no option would otherwise pass unchecked.
            QVERIFY2(vistas > 0, qPrintable(comando));
        }
        TRodada desconhecido = Rodar({"ajuda", "apagar"});
        QCOMPARE(desconhecido.Codigo, 2);
        QVERIFY(desconhecido.Erro.startsWith("zuvi-local: comando desconhecido: apagar"));
    }
};

QTEST_GUILESS_MAIN(TTesteAjuda)
#include "tAjuda.moc"
