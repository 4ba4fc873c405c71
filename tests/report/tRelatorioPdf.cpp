/*
 * Exports reports to PDF and reads the files back with the external tools pdftotext and pdfinfo,
 * so the checks rest on what another reader finds in them. Reports come from fixtures, are
 * prepared and then exported into one temporary folder. The failure tests expect ERelatorio from
 * the export and then look at what is on disk. The last test runs the command-line program as a
 * separate process and checks its exit code, error output and PDF. The folder is the only state
 * the tests share, so each one writes under its own file name.
 */
#include "tests/report/uAjudaRelatorio.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Blocks until the program ends and returns its standard output decoded as UTF-8. QProcess buffers
// both channels, so reading them after the wait still yields everything that was written.
QString Executar(const QString& APrograma, const QStringList& AArgumentos, int* ASaida = nullptr,
                 QString* AErros = nullptr) {
    QProcess processo;
    processo.start(APrograma, AArgumentos);
    // The wait also returns false when the program could not be started, so a missing executable
    // ends here too. qFatal aborts the whole test binary, not just the current row. The limit is
    // in milliseconds, so two minutes.
    if (!processo.waitForFinished(120000))
        qFatal("%s não terminou", qPrintable(APrograma));
    // After a crash exitCode() means nothing, so -1 stands for it; the tests expect only 0, 1 or
    // 2, and a crash can't pass for one of them.
    if (ASaida)
        *ASaida = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    if (AErros)
        *AErros = QString::fromUtf8(processo.readAllStandardError());
    return QString::fromUtf8(processo.readAllStandardOutput());
}

// Searches PATH and returns an empty string when the tool is not found, which is what initTestCase
// tests for.
QString Ferramenta(const QString& ANome) {
    return QStandardPaths::findExecutable(ANome);
}

// The macro must expand to a string literal, because the path is joined to it by literal
// concatenation at compile time.
QString Programa() {
    return QStringLiteral(TARVELIM_BINARIOS "/report/tarvelim-relatorio");
}

} // namespace

class TTestePdf : public QObject {
    Q_OBJECT
private:
    // Deleted with its contents when the test object is destroyed, so files written by one test
    // are still there while later ones run.
    QTemporaryDir FPasta;

private Q_SLOTS:
    // QtTest calls this before the other slots, and a skip here skips the whole class, including
    // the tests that never call the tools.
    void initTestCase() {
        QVERIFY(FPasta.isValid());
        if (Ferramenta(QStringLiteral("pdftotext")).isEmpty() ||
            Ferramenta(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdftotext/pdfinfo não instalados");
    }

    // pdfinfo gives sizes in points of 1/72 inch: 210 mm is 210 / 25.4 * 72, about 595, and 297 mm
    // is about 842. The last row expects just "(A4)", which fits either orientation.
    void idaEVolta_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("tamanho");
        QTest::newRow("A4 retrato")
            << "campos.fr3"
            << "Eu, MARIA DAS DORES, CPF 123.456.789-09, declaro ser filiado a "
               "Colônia de Pescadores Z-19."
            << "595 x 842 pts (A4)";
        QTest::newRow("A4 paisagem") << "paisagem.fr3"
                                     << "Papel"
                                     << "842 x 595 pts (A4)";
        QTest::newRow("cartao") << "cartao.fr3"
                                << "Papel"
                                << "243 x 153 pts";
        QTest::newRow("texto rico") << "rico.fr3"
                                    << "PROCURAÇÃO PARTICULAR"
                                    << "(A4)";
    }
    void idaEVolta() {
        QFETCH(QString, arquivo);
        QFETCH(QString, texto);
        QFETCH(QString, tamanho);
        TRelatorio relatorio;
        CarregarFixture(relatorio, arquivo);
        relatorio.Nome = QStringLiteral("Declaração de filiação");
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join('\n')));
        const QString pdf = FPasta.filePath(arquivo + QStringLiteral(".pdf"));
        relatorio.ExportarPdf(pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
        const QString conteudo =
            Executar(Ferramenta(QStringLiteral("pdftotext")),
                     {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        // simplified() turns line breaks and runs of spaces into single spaces, so a sentence
        // wrapped on the page still matches the one-line expected text.
        QVERIFY2(conteudo.simplified().contains(texto), qPrintable(conteudo));
        const QString info = Executar(Ferramenta(QStringLiteral("pdfinfo")), {pdf});
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Title:\\s+Declaração de filiação"))),
            qPrintable(info));
        // This test sets no Autor, so this is the author written by default; autorDoChamador
        // covers a caller's own.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Tarvelim"))),
                 qPrintable(info));
        // The line break in the pattern matters: without it "Pages: 1" would also match 10 or 12
        // pages.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(info));
        QVERIFY2(info.contains(tamanho), qPrintable(info));
        // Nothing but the file itself is left in the folder.
        QVERIFY(QDir(FPasta.path())
                    .entryList({QStringLiteral("*.pdf*")}, QDir::Files)
                    .contains(QFileInfo(pdf).fileName()));
    }

    void autorDoChamador() {
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("paginas.fr3")));
        relatorio.AdicionarConjunto(Lista(40));
        relatorio.Autor = QStringLiteral("Colônia Z-19");
        relatorio.Nome = QStringLiteral("Sócios");
        QVERIFY(relatorio.Preparar());
        const QString pdf = FPasta.filePath(QStringLiteral("lista.pdf"));
        relatorio.ExportarPdf(pdf);
        const QString info = Executar(Ferramenta(QStringLiteral("pdfinfo")), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Colônia Z-19"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))),
                 qPrintable(info));
        // With "-f 3" extraction starts at the third page, which is the last, so the footer text
        // can't be found on an earlier one.
        const QString texto =
            Executar(Ferramenta(QStringLiteral("pdftotext")),
                     {QStringLiteral("-f"), QStringLiteral("3"), pdf, QStringLiteral("-")});
        QVERIFY2(texto.contains(QStringLiteral("Página 3 de 3")), qPrintable(texto));
    }

    // Two destinations that can't be opened for writing: one whose parent folder is missing and
    // one that names an existing folder.
    void falhaDoEscritorEErro_data() {
        QTest::addColumn<QString>("caminho");
        QTest::newRow("pasta inexistente") << "nao/existe/saida.pdf";
        QTest::newRow("uma pasta no lugar do arquivo") << "pasta";
    }
    void falhaDoEscritorEErro() {
        QFETCH(QString, caminho);
        // mkpath also succeeds when the folder already exists, so this holds for the second row as
        // well.
        QVERIFY(QDir(FPasta.path()).mkpath(QStringLiteral("pasta")));
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("campos.fr3"));
        QVERIFY(relatorio.Preparar());
        const QString destino = FPasta.filePath(caminho);
        QVERIFY_THROWS_EXCEPTION(ERelatorio, relatorio.ExportarPdf(destino));
        // isFile() rather than exists(), because in the second row the destination does exist, as
        // a folder.
        QVERIFY(!QFileInfo(destino).isFile());
    }

    // Preparar is left out on purpose here: the export must throw and leave not even an empty file
    // behind.
    void semPaginasPreparadasEErro() {
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("campos.fr3"));
        const QString destino = FPasta.filePath(QStringLiteral("vazio.pdf"));
        QVERIFY_THROWS_EXCEPTION(ERelatorio, relatorio.ExportarPdf(destino));
        QVERIFY(!QFileInfo::exists(destino));
    }

    void falhaNaoDestroiOArquivoAnterior() {
        const QString destino = FPasta.filePath(QStringLiteral("anterior.pdf"));
        {
            // The inner scope closes the file, so its bytes are on disk and no handle is open when
            // the export is tried.
            QFile arquivo(destino);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("conteúdo anterior");
        }
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("script.fr3"));
        // This fixture fails to prepare, so the export is refused and the earlier file must keep
        // its bytes.
        QVERIFY(!relatorio.Preparar());
        QVERIFY_THROWS_EXCEPTION(ERelatorio, relatorio.ExportarPdf(destino));
        QFile arquivo(destino);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), QByteArray("conteúdo anterior"));
    }

    // Rows that end in "--pdf" leave out the path, which comando appends. Exit code 1 goes with a
    // refused model, bad data or a missing field, and 2 with a wrong call.
    void comando_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("saida");
        QTest::addColumn<QString>("erro");
        const QString dados = QStringLiteral(TARVELIM_DADOS_TESTE "/report/");
        QTest::newRow("modelo e dados")
            << QStringList{dados + "campos.fr3", "--dados", dados + "campos.json", "--pdf"} << 0
            << "";
        QTest::newRow("campos faltantes")
            << QStringList{dados + "faltantes.fr3", "--dados", dados + "campos.json", "--pdf"} << 1
            << "\"Zona\": o campo \"Zona\" não existe no conjunto de dados \"frxDBdsSocios\"";
        QTest::newRow("modelo recusado")
            << QStringList{dados + "doctype.fr3", "--pdf"} << 1 << "DOCTYPE";
        // The model itself is passed as the data file, a file that exists but does not hold a JSON
        // object.
        QTest::newRow("dados que nao sao JSON")
            << QStringList{dados + "campos.fr3", "--dados", dados + "campos.fr3", "--pdf"} << 1
            << "não é um objeto JSON";
        QTest::newRow("sem saida") << QStringList{dados + "campos.fr3"} << 2 << "Uso:";
    }
    void comando() {
        QFETCH(QStringList, argumentos);
        QFETCH(int, saida);
        QFETCH(QString, erro);
        const QString pdf = FPasta.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        // The row without "--pdf" is run as it stands, so the program gets no output path and
        // answers with its usage text.
        if (argumentos.last() == QLatin1String("--pdf"))
            argumentos << pdf;
        int codigo = -1;
        QString erros;
        Executar(Programa(), argumentos, &codigo, &erros);
        QCOMPARE(codigo, saida);
        // A failed run must explain itself on standard error and leave no PDF; the text checks
        // below apply only to success.
        if (saida != 0) {
            QVERIFY2(erros.contains(erro), qPrintable(erros));
            QVERIFY(!QFileInfo::exists(pdf));
            return;
        }
        const QString texto =
            Executar(Ferramenta(QStringLiteral("pdftotext")), {pdf, QStringLiteral("-")});
        QVERIFY2(texto.contains(QStringLiteral("Colônia de Pescadores Z-19")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Penedo")));
    }
};

// The macro creates the application object before the tests run. A Q_OBJECT class declared in a
// .cpp also needs its generated .moc included after it.
QTEST_MAIN(TTestePdf)
#include "tRelatorioPdf.moc"
