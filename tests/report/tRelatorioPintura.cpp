// Text is painted from the glyphs shaped at layout. Painting the same page by shaping each
// fragment again must give the same picture, whatever the alignment, fonts or indents; texts of
// an exact height keep being shaped at painting. Painted on another thread, with that thread's
// font engines, the page is the same picture. A long list, laid out partly on other threads,
// holds the glyphs this thread would have shaped, on this thread's fonts.

#include "report/uPintorRelatorio.h"
#include "report/uRelatorio.h"
#include "tests/report/uAjudaRelatorio.h"

#include <QPainter>
#include <QtTest>

#include <thread>

namespace {

// Long enough to be split into several fragments in a 380-wide box. "fluxo" and "afins" hold
// letter pairs that many fonts join into one glyph, so glyphs and characters need not correspond
// one to one.
const QString Longo = QStringLiteral(
    "Declaro, para os devidos fins, que o associado exerce a pesca artesanal no município de "
    "Penedo, ofício fluxo e afins, desde março de 2019, sem outro vínculo.");

// Paints a page on white at two pixels per page unit. Without AFontes the painter's two-argument
// overload is used; a caller on another thread passes a font set made on that thread.
QImage Desenhar(const TPaginaPreparada& APagina, TFontesDaLinha* AFontes = nullptr) {
    QImage imagem(int(APagina.Largura * 2), int(APagina.Altura * 2), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    pintor.scale(2, 2);
    if (AFontes)
        TPintorRelatorio::Pintar(pintor, APagina, *AFontes);
    else
        TPintorRelatorio::Pintar(pintor, APagina);
    return imagem;
}

// Pixels that differ by more than a quarter of the range, and pixels inked at all.
std::pair<int, int> Diferenca(const QImage& A, const QImage& B) {
    // Both images must have the same size, since A's width and height drive the reading of both.
    // Only A's ink is counted, so the order of the arguments matters for the second number.
    int diferentes = 0, tinta = 0;
    for (int y = 0; y < A.height(); ++y) {
        // Reading a scan line as QRgb relies on 32-bit pixels, which Format_RGB32 in Desenhar
        // provides.
        const auto* a = reinterpret_cast<const QRgb*>(A.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(B.constScanLine(y));
        for (int x = 0; x < A.width(); ++x) {
            tinta += qGray(a[x]) < 200 ? 1 : 0;
            // Small antialiasing differences are let through: 255 against 191 differs by 64 and is
            // not counted, while 255 against 190 is.
            diferentes += std::abs(qGray(a[x]) - qGray(b[x])) > 64 ? 1 : 0;
        }
    }
    return {diferentes, tinta};
}

} // namespace

// The tests keep no shared state: each prepares its own report, so they can run alone or in any
// order.
class TTestePintura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "rico" and "exata" must not both be true: the rich branch of the test sets no exact height,
    // yet the check would then expect texts without glyphs. The alignment travels as an int and is
    // cast back in the test.
    void glifosComoTexto_data() {
        QTest::addColumn<int>("alinhamento");
        QTest::addColumn<bool>("rico");
        QTest::addColumn<bool>("exata");
        QTest::newRow("esquerda") << int(TAlinhamento::Esquerda) << false << false;
        QTest::newRow("direita") << int(TAlinhamento::Direita) << false << false;
        QTest::newRow("centro") << int(TAlinhamento::Centro) << false << false;
        QTest::newRow("justificado") << int(TAlinhamento::Justificado) << false << false;
        QTest::newRow("altura exata") << int(TAlinhamento::Esquerda) << false << true;
        QTest::newRow("rico, duas fontes e recuos") << int(TAlinhamento::Justificado) << true
                                                    << false;
    }

    void glifosComoTexto() {
        QFETCH(int, alinhamento);
        QFETCH(bool, rico);
        QFETCH(bool, exata);
        TRelatorio relatorio;
        TPaginaRelatorio& pagina = relatorio.NovaPagina();
        TBanda& banda = pagina.NovaBanda(TTipoBanda::Titulo, QStringLiteral("T"), 200);
        if (rico) {
            TTextoRico& texto = banda.NovoTextoRico(QStringLiteral("R"), QRectF(10, 10, 380, 180));
            TParagrafoTexto paragrafo;
            paragrafo.Alinhamento = TAlinhamento(alinhamento);
            paragrafo.RecuoEsquerdo = 12;
            paragrafo.RecuoPrimeira = 20;
            TFonteRelatorio negrito = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 11);
            negrito.Negrito = true;
            paragrafo.Trechos.append({QStringLiteral("MARIA DAS DORES, "), negrito});
            paragrafo.Trechos.append(
                {Longo, TFonteRelatorio::DePontos(QStringLiteral("Times New Roman"), 10)});
            texto.Paragrafos.append(paragrafo);
        } else {
            TMemo& memo = banda.NovoMemo(QStringLiteral("M"), QRectF(10, 10, 380, 180), Longo);
            memo.Alinhamento = TAlinhamento(alinhamento);
            memo.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 10);
            if (exata) {
                // A fractional height makes the difference visible between painting at the exact
                // value and at whole measured pixels.
                memo.Fonte.Altura = 13.37;
                memo.Fonte.Exata = true;
            }
        }
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join(QLatin1Char('\n'))));
        // Both pages are copies, so clearing the glyphs of one leaves the other, and the report's
        // own page, as they were.
        TPaginaPreparada comGlifos = relatorio.PaginasPreparadas().front();
        TPaginaPreparada semGlifos = comGlifos;
        int fragmentos = 0;
        // An item without glyphs makes the painter shape its text again, so clearing them turns
        // this copy into the reference picture.
        for (TItemPreparado& item : semGlifos.Itens)
            if (item.Tipo == TTipoItem::Texto) {
                // An exact height is painted at its fraction, not at the measured whole pixels.
                QCOMPARE(item.Glifos.isEmpty(), exata);
                item.Glifos.clear();
                ++fragmentos;
            }
        // More than one fragment proves that the text was really broken up; a single one would not
        // exercise the placing of lines and pieces.
        QVERIFY(fragmentos > 1);
        const auto [diferentes, tinta] = Diferenca(Desenhar(comGlifos), Desenhar(semGlifos));
        // Two blank pages would be equal too, so a minimum of ink is required before the
        // comparison counts.
        QVERIFY(tinta > 1000);
        // Fewer than one differing pixel for every 200 inked ones, or 0.5%: with 10000 inked
        // pixels, 49 may differ (9800 < 10000) but 50 may not.
        QVERIFY2(diferentes * 200 < tinta, qPrintable(QStringLiteral("%1 de %2 pixels diferem")
                                                          .arg(diferentes)
                                                          .arg(tinta)));
    }

    // Combines justified rich text, bold with underline, two families and fallback characters on
    // one page, then paints that page on this thread and on a second one.
    void outraLinhaMesmaImagem() {
        TRelatorio relatorio;
        TPaginaRelatorio& pagina = relatorio.NovaPagina();
        TBanda& banda = pagina.NovaBanda(TTipoBanda::Titulo, QStringLiteral("T"), 300);
        TTextoRico& texto = banda.NovoTextoRico(QStringLiteral("R"), QRectF(10, 10, 380, 180));
        TParagrafoTexto paragrafo;
        paragrafo.Alinhamento = TAlinhamento::Justificado;
        TFonteRelatorio negrito = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 11);
        negrito.Negrito = true;
        negrito.Sublinhado = true;
        paragrafo.Trechos.append({QStringLiteral("MARIA DAS DORES, "), negrito});
        paragrafo.Trechos.append(
            {Longo, TFonteRelatorio::DePontos(QStringLiteral("Times New Roman"), 10)});
        texto.Paragrafos.append(paragrafo);
        // Characters the family lacks come from a fallback face, whatever this machine has.
        TMemo& memo = banda.NovoMemo(QStringLiteral("M"), QRectF(10, 200, 380, 60),
                                     QStringLiteral("Pescador ✓ 漁師 → Penedo"));
        memo.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Segoe UI"), 12);
        QVERIFY2(relatorio.Preparar(), qPrintable(relatorio.Erros().join(QLatin1Char('\n'))));
        // A reference into the report, not a copy, so the report must outlive both paintings and
        // must not be prepared again between them.
        const TPaginaPreparada& preparada = relatorio.PaginasPreparadas().front();

        const QImage aqui = Desenhar(preparada);
        QImage la;
        // The font set is created inside the thread that uses it. Joining at once keeps the
        // captured references valid and makes sure "la" is complete before it is read here.
        std::thread([&] {
            TFontesDaLinha fontes;
            la = Desenhar(preparada, &fontes);
        }).join();
        // Comparing the image with itself gives no differences; only the ink count is wanted, to
        // rule out a blank page.
        QVERIFY(Diferenca(aqui, aqui).second > 1000);
        // No tolerance here, unlike the other tests: both pictures come from the same stored page,
        // so every pixel must agree.
        QCOMPARE(la, aqui);
    }

    // Lays out each cell's text again on this thread and compares it with the glyphs stored in the
    // prepared pages, then compares the last page as a picture.
    void listaLongaComGlifosDestaLinha() {
        TRelatorio relatorio;
        relatorio.CarregarModelo(LerFixture(QStringLiteral("paginas.fr3")));
        relatorio.AdicionarConjunto(Lista(1500));
        QVERIFY(relatorio.Preparar());
        int conferidos = 0;
        for (const TPaginaPreparada& pagina : relatorio.PaginasPreparadas())
            for (const TItemPreparado& item : pagina.Itens) {
                // Other items, such as texts of objects with other names, are passed over and not
                // counted.
                if (item.Tipo != TTipoItem::Texto || !item.Objeto.startsWith(QLatin1String("Celula")))
                    continue;
                // With a limit of 1e7 the text is not wrapped and comes back as one fragment,
                // whose glyph runs can be compared with the item's one by one.
                const TTextoDisposto aqui = DisporTexto(
                    ParagrafosSimples(item.Texto, item.Fonte, TAlinhamento::Esquerda), 1e7, false, 0);
                QCOMPARE(aqui.Fragmentos.size(), 1);
                const QList<QGlyphRun>& esperados = aqui.Fragmentos.front().Glifos;
                // A failed QCOMPARE returns from the test, so the loop below never indexes past
                // the shorter list.
                QCOMPARE(item.Glifos.size(), esperados.size());
                for (qsizetype g = 0; g < esperados.size(); ++g) {
                    QCOMPARE(item.Glifos[g].glyphIndexes(), esperados[g].glyphIndexes());
                    // The positions match wherever the cell stands on the page, so they are
                    // relative to the fragment and not to the page.
                    QCOMPARE(item.Glifos[g].positions(), esperados[g].positions());
                    // The very engine this thread measures with, not a copy of another's.
                    QVERIFY(item.Glifos[g].rawFont() == esperados[g].rawFont());
                }
                ++conferidos;
            }
        // Two cells for each of the 1500 rows. The exact count keeps the test from passing when
        // the filter above matches nothing or pages are missing.
        QCOMPARE(conferidos, 3000);
        // The last page is the one furthest into the list. Its copy loses its glyphs, so the
        // painter shapes it afresh, and the same 0.5% limit as in glifosComoTexto applies.
        const TPaginaPreparada& ultima = relatorio.PaginasPreparadas().back();
        TPaginaPreparada moldada = ultima;
        for (TItemPreparado& item : moldada.Itens)
            item.Glifos.clear();
        const auto [diferentes, tinta] = Diferenca(Desenhar(ultima), Desenhar(moldada));
        QVERIFY(tinta > 1000);
        QVERIFY2(diferentes * 200 < tinta, qPrintable(QStringLiteral("%1 de %2 pixels diferem")
                                                          .arg(diferentes)
                                                          .arg(tinta)));
    }
};

// Fonts and painting text need the application object that this macro creates before the first
// test runs.
QTEST_MAIN(TTestePintura)
#include "tRelatorioPintura.moc"
