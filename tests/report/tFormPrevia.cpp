/*
 * Drives the report preview window through its real buttons and checks what it shows, exports and
 * prints. One report is prepared at the start and then shared by the tests, each of which opens a
 * window of its own on it, apart from the ones that go through Mostrar, CapturarPrevia or the
 * report itself. Buttons are found by tooltip, and dialogs are replaced by a test double whose
 * hooks answer in the user's place, so nothing waits for input. Printed and exported files land in
 * a temporary folder, where their size or the position of their first word is checked.
 */
#include "report/ui/uFormPrevia.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/report/uAjudaRelatorio.h"

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Where pdftotext places the first word of the first page: "xMin yMin xMax yMax" in points.
QString PrimeiraPalavra(const QString& APdf) {
    // With -bbox the tool lists each word with its box, "-l 1" stops it after the first page, and
    // the final "-" sends the result to standard output instead of a file.
    QProcess processo;
    processo.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                                 QStringLiteral("1"), APdf, QStringLiteral("-")});
    // The limit is 60 seconds. A program that cannot start also ends up here, and qFatal ends the
    // whole run, so the caller looks for pdftotext first.
    if (!processo.waitForFinished(60000))
        qFatal("pdftotext não terminou");
    const auto m = QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                                     "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"))
                       .match(QString::fromUtf8(processo.readAllStandardOutput()));
    // A page without words gives an empty string, which the caller must rule out: two empty
    // results would compare as equal.
    if (!m.hasMatch())
        return {};
    QStringList pontos;
    // Group 0 is the whole match, so the coordinates are groups 1 to 4. Rounding to whole points
    // lets small differences between two files pass: 56.69 and 57.2 both become 57.
    for (int i = 1; i <= 4; ++i)
        pontos << QString::number(qRound(m.captured(i).toDouble()));
    return pontos.join(QLatin1Char(' '));
}

// Finds a tool button by its exact tooltip, since the tests know the buttons only by what the user
// reads. The result is null when none matches, so a tooltip reworded in the window has to be
// reworded here too.
QWidget* Controle(const TFormPrevia& AJanela, const QString& ADica) {
    for (QToolButton* botao : AJanela.findChildren<QToolButton*>())
        if (botao->toolTip() == ADica)
            return botao;
    return nullptr;
}

} // namespace

class TTestePrevia : public QObject {
    Q_OBJECT
private:
    // Shared by the tests and prepared only once, so a test that changed its data or name would
    // alter what the later ones see.
    TRelatorio FRelatorio; // three pages
    QTemporaryDir FPasta;

private Q_SLOTS:
    void initTestCase() {
        FRelatorio.CarregarModelo(LerFixture(QStringLiteral("paginas.fr3")));
        // The 40 rows are what makes the report three pages long; the page numbers and match
        // counts expected below depend on it. The colon in the name is deliberate: titles keep it,
        // a file name does not.
        FRelatorio.AdicionarConjunto(Lista(40));
        FRelatorio.Nome = QStringLiteral("Sócios: ativos");
        // Needs the model and the data loaded before it. If a check fails in this function, Qt
        // Test runs none of the tests that follow.
        QVERIFY(FRelatorio.Preparar());
        QCOMPARE(FRelatorio.PaginasPreparadas().size(), size_t(3));
    }

    void abreComAPrimeiraPagina() {
        TFormPrevia janela(FRelatorio);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Visualização - Sócios: ativos"));
        // Page indexes count from 0, while the page box shows them from 1.
        QCOMPARE(janela.PaginaAtual(), 0);
        QCOMPARE(janela.TotalPaginas(), 3);
        auto* numero = janela.findChild<QSpinBox*>();
        QVERIFY(numero);
        QCOMPARE(numero->text(), QStringLiteral("Página 1 de 3"));
        QVERIFY(!Controle(janela, QStringLiteral("Página anterior"))->isEnabled());
        QVERIFY(Controle(janela, QStringLiteral("Próxima página"))->isEnabled());
    }

    // Each row starts on a page where its button has somewhere to go. "Next" and "previous" both
    // end on the middle page, so neither can be mistaken for a jump to the last or first one.
    void navegacao_data() {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("inicio");
        QTest::addColumn<int>("fim");
        QTest::newRow("proxima") << "Próxima página" << 0 << 1;
        QTest::newRow("anterior") << "Página anterior" << 2 << 1;
        QTest::newRow("ultima") << "Última página" << 0 << 2;
        QTest::newRow("primeira") << "Primeira página" << 2 << 0;
    }
    void navegacao() {
        QFETCH(QString, botao);
        QFETCH(int, inicio);
        QFETCH(int, fim);
        TFormPrevia janela(FRelatorio);
        janela.show();
        janela.IrPara(inicio);
        QTest::mouseClick(Controle(janela, botao), Qt::LeftButton);
        QCOMPARE(janela.PaginaAtual(), fim);
        // The page box has to follow the buttons as well: index 1 reads "Página 2 de 3".
        QCOMPARE(janela.findChild<QSpinBox*>()->text(),
                 QStringLiteral("Página %1 de 3").arg(fim + 1));
    }

    // The flags name the buttons to hide, so 0 hides none. They travel as int, a type Qt Test can
    // already hold in a column, and become flags again in the test.
    void botoesOcultos_data() {
        QTest::addColumn<int>("ocultos");
        QTest::addColumn<QStringList>("escondidos");
        QTest::addColumn<QStringList>("visiveis");
        QTest::newRow("nenhum") << 0 << QStringList{}
                                << QStringList{"Imprimir na impressora padrão", "Última página"};
        QTest::newRow("impressao")
            << int(TBotaoPrevia::Imprimir) << QStringList{"Imprimir na impressora padrão"}
            << QStringList{"Gravar o relatório em um arquivo PDF"};
        QTest::newRow("zoom") << int(BotoesZoom)
                              << QStringList{"Diminuir o zoom", "Aumentar o zoom",
                                             "Ajustar à largura da página",
                                             "Mostrar a página inteira"}
                              << QStringList{"Próxima página"};
        QTest::newRow("navegacao")
            << int(BotoesNavegacao) << QStringList{"Primeira página", "Última página"}
            << QStringList{"Localizar a próxima ocorrência"};
    }
    void botoesOcultos() {
        QFETCH(int, ocultos);
        QFETCH(QStringList, escondidos);
        QFETCH(QStringList, visiveis);
        TFormPrevia janela(FRelatorio, TBotoesPrevia::fromInt(unsigned(ocultos)));
        // A child widget counts as visible only while its window is shown. Without this call the
        // checks on hidden buttons would pass for every button.
        janela.show();
        for (const QString& dica : escondidos)
            QVERIFY2(!Controle(janela, dica)->isVisible(), qPrintable(dica));
        for (const QString& dica : visiveis)
            QVERIFY2(Controle(janela, dica)->isVisible(), qPrintable(dica));
    }

    void zoom() {
        TFormPrevia janela(FRelatorio);
        janela.resize(900, 700);
        janela.show();
        // Starts from a known zoom, as the one a window opens with is not what is tested here.
        janela.DefinirZoom(1);
        janela.AumentarZoom();
        QCOMPARE(janela.Zoom(), 1.25);
        janela.DiminuirZoom();
        janela.DiminuirZoom();
        // Each step is a factor of 1.25: up from 1 gives 1.25, and two steps down give 1.25 / 1.25
        // / 1.25 = 0.8.
        QCOMPARE(janela.Zoom(), 0.8);
        janela.AjustarPagina();
        const double inteira = janela.Zoom();
        janela.AjustarLargura();
        QVERIFY(janela.Zoom() > inteira); // a portrait sheet: its width fits at a larger zoom
        // Thirty steps would multiply the zoom by about 800, far beyond the limit, so the value
        // must stop at exactly 8.
        for (int i = 0; i < 30; ++i)
            janela.AumentarZoom();
        QCOMPARE(janela.Zoom(), 8.0);
    }

    void localizar() {
        TFormPrevia janela(FRelatorio);
        janela.show();
        // The result is the number of matches, and the window moves to the first of them. The
        // footers read "Página 3 de 3", so finding one with a small "p" also shows that case is
        // ignored.
        QCOMPARE(janela.Localizar(QStringLiteral("página 3")), 1);
        QCOMPARE(janela.PaginaAtual(), 2);
        // Page 3 is showing at this point, yet the new search begins at the top of the report and
        // lands on the first page.
        QCOMPARE(janela.Localizar(QStringLiteral("linha 34")), 2); // in parts A and B
        QCOMPARE(janela.PaginaAtual(), 0);
        QCOMPARE(janela.Situacao(), QStringLiteral("Ocorrência 1 de 2"));
        janela.LocalizarProximo();
        QCOMPARE(janela.PaginaAtual(), 2);
        // Going past the last match wraps round to the first.
        janela.LocalizarProximo();
        QCOMPARE(janela.PaginaAtual(), 0);
        QCOMPARE(janela.Localizar(QStringLiteral("inexistente")), 0);
        QCOMPARE(janela.Situacao(), QStringLiteral("\"inexistente\" não foi encontrado."));
    }

    void achadoAtualEmDestaque() {
        TFormPrevia janela(FRelatorio);
        janela.resize(900, 700);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Also matches "linha 10", "linha 11" and so on, which puts several matches on the first
        // page.
        const QString procurado = QStringLiteral("linha 1");
        // The first page's matches, in the order the window goes through them.
        QList<QRectF> areas;
        for (const TItemPreparado& item : FRelatorio.PaginasPreparadas().front().Itens)
            if (item.Tipo == TTipoItem::Texto &&
                item.Texto.contains(procurado, Qt::CaseInsensitive))
                areas << item.Area;
        QVERIFY(areas.size() >= 2);
        QVERIFY(janela.Localizar(procurado) >= 2);
        QCOMPARE(janela.PaginaAtual(), 0);
        // The colour most of a match's box is painted in, leaving out the glyphs.
        const auto fundo = [&janela](const QRectF& AArea) {
            // The view is grabbed anew at each call, so the same function serves before and after
            // the current match moves.
            const QImage foto = janela.Vista()->grab().toImage();
            // One pixel is taken off each side to keep the edge of the highlight out of the count.
            const QRect caixa = janela.AreaNaVista(AArea).adjusted(1, 1, -1, -1);
            QHash<QRgb, int> vezes;
            // QRect's bottom and right are the last pixels inside it, hence the <= in both loops.
            for (int y = caixa.top(); y <= caixa.bottom(); ++y)
                for (int x = caixa.left(); x <= caixa.right(); ++x)
                    if (const QColor cor = foto.pixelColor(x, y); cor.lightness() > 160)
                        ++vezes[cor.rgb()];
            // Zero is never a key, as opaque colours carry their alpha in rgb(). Its count is
            // therefore 0 and the first colour met replaces it.
            QRgb maior = 0;
            for (auto it = vezes.cbegin(); it != vezes.cend(); ++it)
                if (it.value() > vezes.value(maior))
                    maior = it.key();
            return maior;
        };
        // The two matches must differ from each other and from white: every match is marked, and
        // the current one stands out among them.
        const QRgb atual = fundo(areas[0]);
        const QRgb outro = fundo(areas[1]);
        QVERIFY(atual != outro);
        QVERIFY(atual != qRgb(255, 255, 255));
        QVERIFY(outro != qRgb(255, 255, 255));
        // The colours must trade places: the first match returns to the common highlight and the
        // second takes the current one.
        janela.LocalizarProximo();
        QCOMPARE(fundo(areas[0]), outro);
        QCOMPARE(fundo(areas[1]), atual);
    }

    void exportarPropoeONome() {
        TFormPrevia janela(FRelatorio);
        QString sugerido;
        // Chosen without an extension on purpose: the window has to add ".pdf", and the file is
        // looked for under that name.
        const QString destino = FPasta.filePath(QStringLiteral("exportado"));
        auto dialogos = std::make_shared<TDialogosTeste>();
        dialogos->AoSalvarArquivo = [&](const QString& ASugerido) {
            sugerido = ASugerido;
            return destino;
        };
        janela.SetDialogos(dialogos);
        janela.show();
        QTest::mouseClick(Controle(janela, QStringLiteral("Gravar o relatório em um arquivo PDF")),
                          Qt::LeftButton);
        const QStringList erros = dialogos->Textos();
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join('\n')));
        // The colon of the report's name becomes "_" in the suggested file name.
        QVERIFY(sugerido.endsWith(QStringLiteral("/Sócios_ ativos.pdf")));
        QVERIFY(QFileInfo(destino + QStringLiteral(".pdf")).size() > 0);
    }

    void exportarComFalhaMostraOErro() {
        TFormPrevia janela(FRelatorio);
        auto dialogos = std::make_shared<TDialogosTeste>();
        dialogos->AoSalvarArquivo = [&](const QString&) {
            // The folder "nao" is never created, so the file cannot be opened for writing.
            return FPasta.filePath(QStringLiteral("nao/existe.pdf"));
        };
        janela.SetDialogos(dialogos);
        janela.show();
        janela.findChild<QSpinBox*>(); // the window stays usable after the error
        QTest::mouseClick(Controle(janela, QStringLiteral("Gravar o relatório em um arquivo PDF")),
                          Qt::LeftButton);
        const QStringList erros = dialogos->Avisos();
        QCOMPARE(erros.size(), 1);
        QVERIFY(erros.first().startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
    }

    void imprimir() {
        TFormPrevia janela(FRelatorio);
        const QString destino = FPasta.filePath(QStringLiteral("impresso.pdf"));
        QString documento;
        auto dialogos = std::make_shared<TDialogosTeste>();
        janela.SetDialogos(dialogos);
        // Stands in for the print dialog. The printer comes by reference, so sending it to a PDF
        // file here decides where the job goes, and returning true accepts the dialog. The
        // document name is read here, which shows it was set before the dialog was asked.
        dialogos->AoImprimir = [&](QPrinter& AImpressora) {
            documento = AImpressora.docName();
            AImpressora.setOutputFormat(QPrinter::PdfFormat);
            AImpressora.setOutputFileName(destino);
            return true;
        };
        janela.show();
        QTest::mouseClick(Controle(janela, QStringLiteral("Imprimir na impressora padrão")),
                          Qt::LeftButton);
        QCOMPARE(documento, QStringLiteral("Sócios: ativos"));
        QVERIFY(QFileInfo(destino).size() > 0);
    }

    // A printer with wide margins still gets each page at its size from the paper's corner:
    // the words land where the PDF export puts them.
    void imprimirEmTamanhoReal() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext não instalado");
        const QString exportado = FPasta.filePath(QStringLiteral("exportado.pdf"));
        FRelatorio.ExportarPdf(exportado);
        const QString impresso = FPasta.filePath(QStringLiteral("margens.pdf"));
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(impresso);
        // Margins this wide would shift the text by 25 and 30 mm if the pages were drawn from the
        // printable area instead of the paper's corner.
        impressora.setPageMargins(QMarginsF(25, 30, 25, 30), QPageLayout::Millimeter);
        FRelatorio.Imprimir(impressora);
        // A real printer keeps its hardware margins out of the page unless asked for the
        // whole sheet.
        QCOMPARE(impressora.pageLayout().mode(), QPageLayout::FullPageMode);
        QCOMPARE(impressora.pageLayout().fullRectPoints(),
                 impressora.pageLayout().paintRectPoints());
        const QString esperado = PrimeiraPalavra(exportado);
        QVERIFY(!esperado.isEmpty());
        QCOMPARE(PrimeiraPalavra(impresso), esperado);
    }

    // Mostrar runs the window through the dialogs it is given, which the window then asks.
    void mostrarPelosDialogos() {
        auto dialogos = std::make_shared<TDialogosTeste>();
        QString titulo;
        bool maximizada = false;
        QStringList sugeridos;
        dialogos->AoSalvarArquivo = [&](const QString& ASugerido) {
            sugeridos << ASugerido;
            // An empty path stands for a user who cancels: nothing is written and no message may
            // appear.
            return QString();
        };
        // Takes the place of running the window modally. The cast relies on Mostrar passing its
        // own preview window, and exporting from here shows that the window asks the same dialogs
        // object.
        dialogos->AoExecutar = [&](QDialog& AJanela) {
            titulo = AJanela.windowTitle();
            maximizada = AJanela.windowState().testFlag(Qt::WindowMaximized);
            static_cast<TFormPrevia&>(AJanela).ExportarPdf();
            return int(QDialog::Accepted);
        };
        TFormPrevia::Mostrar(FRelatorio, {}, nullptr, dialogos);
        QCOMPARE(titulo, QStringLiteral("Visualização - Sócios: ativos"));
        QVERIFY(maximizada);
        QCOMPARE(sugeridos.size(), 1);
        QVERIFY(dialogos->Mostradas.isEmpty());
    }

    void captura() {
        const QString png = FPasta.filePath(QStringLiteral("previa.png"));
        CapturarPrevia(png);
        QImage imagem(png);
        QVERIFY(!imagem.isNull());
        QVERIFY(imagem.width() >= 800);
    }
};

// The test class is declared in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TTestePrevia)
#include "tFormPrevia.moc"
