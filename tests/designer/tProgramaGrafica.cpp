// The tarvelim-grafica command: exit codes, the PDF it writes and the face pictures.

#include "tests/designer/uApoioGrafica.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The two literals are joined at compile time: the folder of the built programs comes from the
// build as a macro.
const QString KPrograma = QStringLiteral(TARVELIM_BINARIOS "/designer/tarvelim-grafica");

// A code of -1 means the command did not finish in time, did not start or crashed. The command's
// own codes in these tests are 0, 1 and 2, so the two cannot be confused.
struct TSaida {
    int Codigo = -1;
    QString Saida;
    QString Erro;
};

// Runs the command without any display: no X, no Wayland, no platform chosen.
TSaida Rodar(const QStringList& AArgumentos) {
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The variables are removed from a copy of the environment, so only the child runs without
    // them. A command that needed a screen would fail here even on a machine that has one.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        ambiente.remove(QString::fromLatin1(v));
    processo.setProcessEnvironment(ambiente);
    processo.start(KPrograma, AArgumentos);
    if (!processo.waitForFinished(60000))
        return {};
    // exitCode() only means something after a normal exit, so a crash is turned into -1.
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromUtf8(processo.readAllStandardOutput()),
            QString::fromUtf8(processo.readAllStandardError())};
}

// Stops the whole test program with the name of the tool when it is not installed, instead of
// letting each check fail on empty output.
QString Ferramenta(const QString& ANome) {
    const QString caminho = QStandardPaths::findExecutable(ANome);
    if (caminho.isEmpty())
        qFatal("%s is needed (scripts/pacotes.txt)", qPrintable(ANome));
    return caminho;
}

// Returns what the tool wrote to standard output, whatever its exit code. The callers judge it by
// its content alone.
QString Executar(const QString& AFerramenta, const QStringList& AArgumentos) {
    QProcess processo;
    processo.start(Ferramenta(AFerramenta), AArgumentos);
    processo.waitForFinished(60000);
    return QString::fromUtf8(processo.readAllStandardOutput());
}

QString Dado(const QString& ANome) {
    return ArquivoDeTeste(ANome);
}

} // namespace

class TTesteProgramaGrafica : public QObject {
    Q_OBJECT

    QTemporaryDir FPasta;
    QString FImagens;

private slots:
    void initTestCase() {
        QVERIFY(FPasta.isValid());
        FImagens = FPasta.filePath(QStringLiteral("imagens"));
        QVERIFY(QDir().mkpath(FImagens));
        // A photo of one flat colour. cartaoDoSocio() looks for exactly this colour on the front
        // of the card, so the two places must change together.
        QImage foto(30, 40, QImage::Format_RGB32);
        foto.fill(QColor(0xC0, 0x30, 0x30));
        QVERIFY(foto.save(QDir(FImagens).filePath(QStringLiteral("foto.png"))));
    }

    void ajudaEVersao() {
        const TSaida ajuda = Rodar({QStringLiteral("--help")});
        QCOMPARE(ajuda.Codigo, 0);
        QVERIFY2(ajuda.Saida.contains(QStringLiteral("--pdf")), qPrintable(ajuda.Saida));
        QVERIFY(ajuda.Saida.contains(QStringLiteral("--png")));
        const TSaida versao = Rodar({QStringLiteral("--version")});
        QCOMPARE(versao.Codigo, 0);
        QCOMPARE(versao.Saida.trimmed(), QStringLiteral("tarvelim-grafica " TARVELIM_VERSAO));
    }

    // Each row is wrong in the arguments alone, which gives code 2 and the usage text on standard
    // error. Failures found while working give 1 and are tested in falhas().
    void usoErrado_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("nada") << QStringList();
        QTest::newRow("sem pdf") << QStringList{Dado("ficha.json")};
        QTest::newRow("dois modelos")
            << QStringList{Dado("ficha.json"), Dado("ficha.json"), "--pdf", "x.pdf"};
        QTest::newRow("opção desconhecida")
            << QStringList{Dado("ficha.json"), "--pdf", "x.pdf", "--cores"};
    }
    void usoErrado() {
        QFETCH(QStringList, argumentos);
        const TSaida s = Rodar(argumentos);
        QCOMPARE(s.Codigo, 2);
        QVERIFY2(s.Erro.contains(QStringLiteral("Uso: tarvelim-grafica")), qPrintable(s.Erro));
    }

    // Failures exit with 1, say why and leave no PDF behind.
    void falhas_data() {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<QString>("mensagem");
        // Plain file names are resolved in the temporary folder by falhas(), and those from Dado()
        // are used as they are. The last column is a part of the message that must appear on
        // standard error.
        QTest::newRow("modelo ausente") << "nao-existe.json" << QStringList() << "nao-existe.json";
        QTest::newRow("modelo que não é objeto")
            << "lista.json" << QStringList() << "não é um modelo em JSON";
        QTest::newRow("sócio que não é objeto")
            << Dado("ficha.json") << QStringList{"--socio", "lista.json"} << "não é um objeto";
        QTest::newRow("pasta de imagens ausente")
            << Dado("ficha.json") << QStringList{"--imagens", "nao-existe"} << "não existe";
        QTest::newRow("folha grande demais") << "enorme.json" << QStringList() << "grande demais";
    }
    void falhas() {
        QFETCH(QString, modelo);
        QFETCH(QStringList, extras);
        QFETCH(QString, mensagem);
        const QDir pasta(FPasta.path());
        // The input files are written again for every row, so each row can also run on its own.
        QFile lista(pasta.filePath(QStringLiteral("lista.json")));
        QVERIFY(lista.open(QIODevice::WriteOnly));
        lista.write("[1, 2]");
        lista.close();
        QFile enorme(pasta.filePath(QStringLiteral("enorme.json")));
        QVERIFY(enorme.open(QIODevice::WriteOnly));
        enorme.write(R"({"tipo":"fichaMatricula","pagina":{"larguraMm":900,"alturaMm":900}})");
        enorme.close();
        // Only values that name a file or the missing folder get the path of the temporary folder.
        // Options such as --socio must reach the command unchanged.
        for (QString& a : extras)
            if (a.endsWith(QLatin1String(".json")) || a == QLatin1String("nao-existe"))
                a = pasta.filePath(a);
        const QString pdf = pasta.filePath(QStringLiteral("falha.pdf"));
        const QString arquivo = QFileInfo(modelo).isAbsolute() ? modelo : pasta.filePath(modelo);
        const TSaida s = Rodar(QStringList{arquivo, QStringLiteral("--pdf"), pdf} + extras);
        QCOMPARE(s.Codigo, 1);
        QVERIFY2(s.Erro.contains(mensagem), qPrintable(s.Erro));
        // All rows share this path, so a file left by any of them would show up here.
        QVERIFY(!QFile::exists(pdf));
    }

    // The card for a member: a one-page A4 PDF with the name as text, the faces at exactly
    // the design's size at 300 dpi, the photo from the folder, and a QR code that reads.
    void cartaoDoSocio() {
        const QDir pasta(FPasta.path());
        const QString pdf = pasta.filePath(QStringLiteral("cartao.pdf"));
        const QString faces = pasta.filePath(QStringLiteral("faces"));
        const TSaida s =
            Rodar({Dado("carteirinha_oficial.json"), "--socio", Dado("socio.json"), "--entidade",
                   Dado("entidade.json"), "--imagens", FImagens, "--pdf", pdf, "--png", faces});
        QVERIFY2(s.Codigo == 0, qPrintable(s.Erro));
        QVERIFY(s.Saida.contains(QStringLiteral("1 página(s) gravada(s)")));
        const QString info = Executar(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("595 x 842 pts (A4)")));
        QVERIFY(info.contains(QStringLiteral("Carteirinha oficial - Ana Souza")));
        const QString texto = Executar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(texto.contains(QStringLiteral("Ana Souza")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Documento pessoal e intransferível.")));

        const QImage frente(QDir(faces).filePath(QStringLiteral("frente.png")));
        const QImage verso(QDir(faces).filePath(QStringLiteral("verso.png")));
        // The size follows from the millimetres: 95 / 25.4 * 300 is 1122.05 and 54 / 25.4 * 300 is
        // 637.8, rounded to 1122 and 638. The back must match the front.
        QCOMPARE(frente.size(), QSize(1122, 638));
        QCOMPARE(verso.size(), QSize(1122, 638));
        // The photo fills its box (0.03..0.27 across, 0.28..0.84 down).
        QCOMPARE(frente.pixelColor(int(0.15 * 1122), int(0.56 * 638)), QColor(0xC0, 0x30, 0x30));
        // With --raw zbarimg prints the content without the type of code in front, and -q drops
        // its summary, so the output is the text of the QR code and a line break.
        const QString qr = Executar(QStringLiteral("zbarimg"),
                                    {QStringLiteral("-q"), QStringLiteral("--raw"),
                                     QDir(faces).filePath(QStringLiteral("verso.png"))});
        QCOMPARE(qr.trimmed(), QStringLiteral("MAT:0042|CPF:12345678901"));
    }

    void exemploEFicha() {
        const QDir pasta(FPasta.path());
        const QString pdf = pasta.filePath(QStringLiteral("ficha.pdf"));
        const QString faces = pasta.filePath(QStringLiteral("ficha"));
        // No --socio is given, so the form is filled with example data; the text looked for below
        // is the example name.
        const TSaida s = Rodar({Dado("ficha.json"), "--pdf", pdf, "--png", faces});
        QVERIFY2(s.Codigo == 0, qPrintable(s.Erro));
        const QString texto = Executar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(texto.contains(QStringLiteral("NOME COMPLETO DO ASSOCIADO")), qPrintable(texto));
        // This design has no back, so a single picture is written. Its 2480 x 3508 pixels are A4
        // at 300 dpi: 210 / 25.4 * 300 is 2480.3 and 297 / 25.4 * 300 is 3507.9.
        QCOMPARE(QDir(faces).entryList(QDir::Files), QStringList{"frente.png"});
        QCOMPARE(QImage(QDir(faces).filePath(QStringLiteral("frente.png"))).size(),
                 QSize(2480, 3508));
    }
};

// No application with a display is needed: the test itself only starts processes and reads
// pictures with QImage.
QTEST_GUILESS_MAIN(TTesteProgramaGrafica)
#include "tProgramaGrafica.moc"
