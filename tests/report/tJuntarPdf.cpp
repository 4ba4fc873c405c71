// PDF parts joined into one file, checked by real readers: the page count and order, the text
// of every page, embedded fonts with distinct subset names, a sound cross-reference table.
// A long report takes the same road when the machine has more than one core.

#include "report/uJuntarPdf.h"
#include "tests/report/uAjudaRelatorio.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a finished program left behind. A code of -1 means it did not end normally.
struct TSaida {
    int Codigo = -1;
    QString Texto;
    QString Erros;
};

// Runs a reader to its end and collects both outputs. A program that is not installed has no path
// to start, so the wait fails and the run is aborted; callers check for optional tools first.
TSaida Executar(const QString& APrograma, const QStringList& AArgumentos) {
    QProcess processo;
    processo.start(QStandardPaths::findExecutable(APrograma), AArgumentos);
    if (!processo.waitForFinished(120000))
        qFatal("%s não terminou", qPrintable(APrograma));
    // The exit code means something only after a normal exit; a crash is reported as -1, so it
    // cannot pass for success.
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromUtf8(processo.readAllStandardOutput()),
            QString::fromUtf8(processo.readAllStandardError())};
}

// A part as the PDF writer gives it: AQuantas pages, each with its own line of text in two
// fonts and a box.
QByteArray Parte(int AParte, int AQuantas) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed first and then the writer, which
        // completes the PDF in the buffer before the bytes are returned.
        QPdfWriter escritor(&buffer);
        escritor.setTitle(QStringLiteral("Sócios"));
        escritor.setCreator(QStringLiteral("Tarvelim"));
        QPainter pintor(&escritor);
        QFont normal(QStringLiteral("Liberation Sans"), 12);
        // Regular and bold are embedded as separate fonts, which gives each part the two fonts
        // counted later.
        QFont negrito = normal;
        negrito.setBold(true);
        for (int k = 1; k <= AQuantas; ++k) {
            // The writer already begins with an open page, so a new one is asked for only from the
            // second on.
            if (k > 1)
                escritor.newPage();
            pintor.setFont(negrito);
            // The part's line stands above the page's line, so a reader extracts it first: "Parte
            // 2", then "página 1 de JOSÉ".
            pintor.drawText(QPointF(400, 800), QStringLiteral("Parte %1").arg(AParte));
            pintor.setFont(normal);
            pintor.drawText(QPointF(400, 1400), QStringLiteral("página %1 de JOSÉ").arg(k));
            pintor.drawRect(QRectF(300, 300, 2000, 1500));
        }
    }
    return bytes;
}

QString Gravar(const QTemporaryDir& APasta, const QString& ANome, const QByteArray& ABytes) {
    const QString caminho = APasta.filePath(ANome);
    QFile arquivo(caminho);
    // A short write counts as a failure too. The file is closed when the function returns, before
    // any reader opens the path.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(ABytes) != ABytes.size())
        qFatal("não gravou %s", qPrintable(caminho));
    return caminho;
}

// What the readers say of a whole file; a failed QVERIFY leaves through AFalha.
void Conferir(const QString& APdf, int APaginas, QString& AFalha) {
    const TSaida info = Executar(QStringLiteral("pdfinfo"), {APdf});
    // A reader may repair a damaged file and still exit with 0, so any message on the error output
    // counts as a failure. The line end in the pattern below keeps an expected 6 pages from
    // matching 60.
    if (info.Codigo != 0 || !info.Erros.isEmpty())
        AFalha = info.Erros;
    else if (!info.Texto.contains(
                 QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(APaginas))))
        AFalha = info.Texto;
    else if (!QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
        // qpdf is optional and adds a stricter check of the structure when it is installed.
        const TSaida qpdf = Executar(QStringLiteral("qpdf"), {QStringLiteral("--check"), APdf});
        if (qpdf.Codigo != 0)
            AFalha = qpdf.Texto + qpdf.Erros;
    }
    if (!AFalha.isEmpty())
        return;
    const TSaida fontes = Executar(QStringLiteral("pdffonts"), {APdf});
    // The first two lines are the column titles and the dashes beneath them.
    const QStringList linhas = fontes.Texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    for (const QString& linha : linhas)
        if (!linha.contains(QStringLiteral("Identity-H       yes")))
            AFalha = QStringLiteral("fonte não embutida: ") + linha;
    // Without this check a file with no fonts at all would pass, as the loop would have nothing to
    // look at.
    if (linhas.isEmpty())
        AFalha = QStringLiteral("sem fontes: ") + fontes.Texto;
}

} // namespace

class TTesteJuntarPdf : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FPasta;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(FPasta.isValid());
        // A skip in initTestCase skips all the tests. qpdf is not in the list because Conferir can
        // do without it.
        for (const char* programa : {"pdftotext", "pdfinfo", "pdffonts"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty())
                QSKIP("poppler-utils não instalado");
    }

    // One part alone, parts of unequal length, and many parts of a single page. The row name also
    // becomes the file name, so it must be valid as one.
    void partesNumSoArquivo_data() {
        QTest::addColumn<QList<int>>("paginas");
        QTest::newRow("uma parte") << QList<int>{2};
        QTest::newRow("tres partes") << QList<int>{1, 3, 2};
        QTest::newRow("muitas partes de uma pagina") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1};
    }
    void partesNumSoArquivo() {
        QFETCH(QList<int>, paginas);
        std::vector<QByteArray> partes;
        for (qsizetype p = 0; p < paginas.size(); ++p)
            partes.push_back(Parte(int(p) + 1, paginas[p]));
        const QByteArray junto = JuntarPdf(partes);
        const QString pdf = Gravar(FPasta, QTest::currentDataTag() + QStringLiteral(".pdf"), junto);
        int total = 0;
        for (int n : paginas)
            total += n;
        QString falha;
        Conferir(pdf, total, falha);
        QVERIFY2(falha.isEmpty(), qPrintable(falha));

        // Every page in order, with its own text.
        int pagina = 0;
        for (qsizetype p = 0; p < paginas.size(); ++p)
            for (int k = 1; k <= paginas[p]; ++k) {
                // Counts through the whole file while k restarts in each part: with {1, 3, 2},
                // page 4 is the third page of part 2.
                ++pagina;
                // Reads just one page. simplified() turns the line breaks and the closing form
                // feed into single spaces or nothing, leaving one line to compare.
                const QString texto = Executar(QStringLiteral("pdftotext"),
                                               {QStringLiteral("-f"), QString::number(pagina),
                                                QStringLiteral("-l"), QString::number(pagina),
                                                QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                pdf, QStringLiteral("-")})
                                          .Texto.simplified();
                QCOMPARE(texto, QStringLiteral("Parte %1 página %2 de JOSÉ").arg(p + 1).arg(k));
            }

        // Two fonts in each part, each subset under a name of its own.
        static const QRegularExpression nome(QStringLiteral("/FontName /([A-Z]{6})\\+"));
        QSet<QString> marcas;
        int fontes = 0;
        // Latin-1 maps each byte to one character, so the compressed streams cannot upset the
        // search through the raw file.
        for (auto i = nome.globalMatch(QString::fromLatin1(junto)); i.hasNext(); ++fontes)
            marcas.insert(i.next().captured(1));
        QCOMPARE(fontes, 2 * int(paginas.size()));
        // Equal counts mean no prefix is repeated: three parts give 6 fonts and must give 6
        // different prefixes. Subsets holding different glyphs under one name could be confused by
        // a reader.
        QCOMPARE(marcas.size(), fontes);
        // The information of the first part, once.
        QCOMPARE(junto.count("/Type /Catalog"), 1);
        QCOMPARE(junto.count("/Creator"), 1);
    }

    // Each row spoils one thing in a good part, or uses a file of another shape. All must be
    // refused with an exception rather than joined into a broken file.
    void recusaOQueNaoConhece_data() {
        QTest::addColumn<QByteArray>("parte");
        const QByteArray boa = Parte(1, 2);
        QTest::newRow("nao e PDF") << QByteArray("isto não é um PDF");
        QTest::newRow("cortado no meio") << boa.left(boa.size() / 2);
        QTest::newRow("sem o fim") << boa.left(boa.lastIndexOf("trailer"));
        QByteArray tabela = boa;
        // The replacement has the same 8 characters, so every offset stays right and only the
        // entry's type letter is wrong.
        tabela.replace(tabela.lastIndexOf(" 00000 n"), 8, " 00000 x");
        QTest::newRow("tabela estranha") << tabela;
        QByteArray posicao = boa;
        const qsizetype xref = posicao.lastIndexOf("\nxref\n");
        // A table entry is a 10-digit offset, a space, a 5-digit generation and a letter. Stepping
        // back 11 from the generation reaches the offset of the first object in use, which then
        // points to byte 3, inside the file's header.
        posicao.replace(posicao.indexOf("00000 n", xref) - 11, 10, "0000000003");
        QTest::newRow("objeto fora do lugar") << posicao;
        // Already given its document information by an update.
        TRelatorio relatorio;
        CarregarFixture(relatorio, QStringLiteral("campos.fr3"));
        if (!relatorio.Preparar())
            qFatal("campos.fr3 não preparou");
        QTest::newRow("com atualizacao") << relatorio.Pdf();
    }
    void recusaOQueNaoConhece() {
        QFETCH(QByteArray, parte);
        // The first part is good, so the refusal has to come from checking the parts after it as
        // well.
        QVERIFY_THROWS_EXCEPTION(ERelatorio, JuntarPdf({Parte(1, 1), parte}));
    }

    void relatorioLongo() {
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("paginas.fr3")));
        relatorio.AdicionarConjunto(Lista(1200));
        relatorio.Nome = QStringLiteral("Sócios");
        relatorio.Autor = QStringLiteral("Colônia Z-19");
        QVERIFY(relatorio.Preparar());
        const int total = int(relatorio.PaginasPreparadas().size());
        // Keeps the case a long one: a change to the fixture that fits more rows on a page cannot
        // shrink it unnoticed.
        QVERIFY(total > 60);
        const QString pdf = FPasta.filePath(QStringLiteral("longo.pdf"));
        relatorio.ExportarPdf(pdf);
        QString falha;
        Conferir(pdf, total, falha);
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        const TSaida info = Executar(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.Texto.contains(QRegularExpression(QStringLiteral("Title:\\s+Sócios\\n"))),
                 qPrintable(info.Texto));
        QVERIFY2(
            info.Texto.contains(QRegularExpression(QStringLiteral("Author:\\s+Colônia Z-19\\n"))),
            qPrintable(info.Texto));
        const QString texto =
            Executar(QStringLiteral("pdftotext"),
                     {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                .Texto;
        // Pages end with a form feed; each holds its own number, in order.
        const QStringList folhas = texto.split(QLatin1Char('\f'));
        // The form feed after the last page leaves an empty piece at the end, so 3 pages would
        // split into 4.
        QCOMPARE(folhas.size(), total + 1);
        for (int k = 1; k <= total; ++k)
            QVERIFY2(folhas[k - 1].contains(QStringLiteral("Página %1 de %2").arg(k).arg(total)),
                     qPrintable(folhas[k - 1]));
        // The line end tells "linha 1" from "linha 10". Together with the last row on the last
        // page, it shows that both ends of the data arrived.
        QVERIFY(folhas[0].contains(QStringLiteral("linha 1\n")));
        QVERIFY(folhas[total - 1].contains(QStringLiteral("linha 1200")));
    }
};

// Runs the slots with an application object in place, which drawing text with fonts requires.
QTEST_MAIN(TTesteJuntarPdf)
#include "tJuntarPdf.moc"
