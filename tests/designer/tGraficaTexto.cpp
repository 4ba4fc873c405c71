// Text layout: words, lines, alignment, sizes, captions and the measuring.

#include "designer/uGraficaDados.h"
#include "designer/uGraficaTexto.h"

#include <QtTest>

#include <cmath>

namespace {

// Millimetres in one point, so 10 pt is about 3.53 mm. Boxes and piece positions below are in
// millimetres, while font sizes, spacing and indents in a style are in points.
constexpr double Pt = 25.4 / 72;
// About 1.06 mm on each side. A test that wants an exact text width adds 2 * Folga to the box.
constexpr double Folga = 3 * Pt; // side gap of a text box

// Builds the element through its JSON form. Without ATitulo the title key is present but empty,
// which the first title row relies on.
TElemento Elemento(const char* ATipo, const QString& AConteudo, TJson AEstilo = TJson::object(),
                   const QString& ATitulo = {}) {
    return TElemento(TJson{{"tipo", ATipo},
                           {"conteudo", AConteudo.toStdString()},
                           {"tituloCampo", ATitulo.toStdString()},
                           {"estilo", std::move(AEstilo)}});
}

// One record for all tests, built on the first call and then only read. The date is fixed, so no
// result depends on the day of the run. There is no "apelido" key, which the empty-field test
// needs.
const TDadosGrafica& Dados() {
    static const TDadosGrafica dados(
        TJson{{"nome", "Ana"},
              {"cpf", "12345678901"},
              {"observacao", "uma observação muito longa que não cabe em duas linhas de um "
                             "campo estreito de jeito nenhum mesmo"}},
        TEntidade(), QByteArray(), false, QDate(2026, 3, 5));
    return dados;
}

// The tops of the lines, in order.
QList<double> Linhas(const QList<TTrecho>& ATrechos) {
    // Tops are compared exactly, so the pieces of a line must share the very same Y to count as
    // one line. The order is that of the pieces, with repeats dropped.
    QList<double> tops;
    for (const TTrecho& t : ATrechos)
        if (!tops.contains(t.Y))
            tops << t.Y;
    return tops;
}

QStringList Textos(const QList<TTrecho>& ATrechos) {
    QStringList textos;
    for (const TTrecho& t : ATrechos)
        textos << t.Texto;
    return textos;
}

// AEstilo is a bit set: 1 bold, 2 italic, 4 underline. Bold italic is thus 3.
TFonteTexto Fonte(const QString& AFamilia, double APontos, int AEstilo = 0) {
    TFonteTexto f;
    f.Familia = AFamilia;
    f.Pontos = APontos;
    f.Estilo = AEstilo;
    return f;
}

} // namespace

// Qt Test calls each private slot as a test and runs it once per row when a slot with the same
// name plus _data exists. The one FDiagramador serves all the tests, so its measurer keeps its
// cache from one to the next.
class TTesteGraficaTexto : public QObject {
    Q_OBJECT

    TDiagramador FDiagramador;
    // The layout's own measurer, so expected positions are worked out from the same widths the
    // layout used rather than from fixed font figures.
    TMedidor& Medidor() { return FDiagramador.Medidor(); }
    QList<TTrecho> Montar(const TElemento& AElemento, const QRectF& AArea) {
        return FDiagramador.Montar(AElemento, Dados(), AArea);
    }

private slots:
    void familias_data() {
        QTest::addColumn<QString>("pedida");
        QTest::addColumn<QString>("usada");
        QTest::newRow("padrão dos modelos") << "Roboto"
                                            << "Roboto";
        // An empty name ends at Liberation Sans, unlike a style with no fontFamily at all, which
        // gets Roboto (see fonteDoEstilo).
        QTest::newRow("sem família") << ""
                                     << "Liberation Sans";
        QTest::newRow("desconhecida") << "Fonte Que Não Existe"
                                      << "Liberation Sans";
        QTest::newRow("arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("times") << "Times New Roman"
                               << "Liberation Serif";
        QTest::newRow("embutida") << "Lato"
                                  << "Lato";
    }
    void familias() {
        QFETCH(QString, pedida);
        QFETCH(QString, usada);
        QCOMPARE(TMedidor::Instalada(pedida), usada);
    }

    // Widths scale with the size; an unknown family measures as Arial; heights are per family.
    void medidas() {
        const double dez = Medidor().Largura(QStringLiteral("Carteirinha"), Fonte("Roboto", 10));
        const double cinco = Medidor().Largura(QStringLiteral("Carteirinha"), Fonte("Roboto", 5));
        // Loose bounds in millimetres: they catch a wrong unit without tying the test to exact
        // glyph widths.
        QVERIFY(dez > 10 && dez < 30);
        // Half the size must give half the width, so widths may not be rounded to whole pixels at
        // each size.
        QCOMPARE(cinco * 2, dez);
        QVERIFY(Medidor().Largura(QStringLiteral("Carteirinha"), Fonte("Roboto", 10, 1)) > dez);
        // A trailing blank must count in the width, since word gaps are built from the width of a
        // blank.
        QVERIFY(Medidor().Largura(QStringLiteral("a "), Fonte("Roboto", 10)) >
                Medidor().Largura(QStringLiteral("a"), Fonte("Roboto", 10)));
        // Both fonts go through the style reader, and only the measured widths are compared, so
        // the family names they carry may differ.
        const TFonteTexto desconhecida = TDiagramador::FonteDoEstilo(
            TAtributos::DeLeitura(TJson{{"fontFamily", "Nenhuma"}}), false);
        const TFonteTexto arial = TDiagramador::FonteDoEstilo(
            TAtributos::DeLeitura(TJson{{"fontFamily", "Arial"}}), false);
        QCOMPARE(Medidor().Largura(QStringLiteral("Texto"), desconhecida),
                 Medidor().Largura(QStringLiteral("Texto"), arial));
        // For 10 pt the height must fall between 3.53 and 4.94 mm, and bold must not change it.
        const double altura = Medidor().Altura(Fonte("Roboto", 10));
        QVERIFY(altura > 10 * Pt && altura < 1.4 * 10 * Pt);
        QCOMPARE(Medidor().Altura(Fonte("Roboto", 10, 1)), altura);
    }

    // Uses its own measurer, because the shared one may already hold entries and would spoil the
    // counts.
    void cacheLimitado() {
        TMedidor medidor;
        // The <= is deliberate: it stores MaximoCache + 1 different texts, the most the cache
        // holds. The next new text empties it and is stored alone, hence the size of 1 below.
        for (int i = 0; i <= TMedidor::MaximoCache; ++i)
            medidor.Largura(QString::number(i), Fonte("Roboto", 10));
        QCOMPARE(medidor.TamanhoCache(), TMedidor::MaximoCache + 1);
        medidor.Largura(QStringLiteral("mais um"), Fonte("Roboto", 10));
        QCOMPARE(medidor.TamanhoCache(), 1);
    }

    void fonteDoEstilo_data() {
        QTest::addColumn<QString>("estilo");
        QTest::addColumn<bool>("negrito");
        QTest::addColumn<double>("pontos");
        QTest::addColumn<int>("bits");
        // An empty style gives 12 pt with no bits set; the family, Roboto, is checked for every
        // row.
        QTest::newRow("padrão") << "{}" << false << 12.0 << 0;
        QTest::newRow("tudo") << R"({"bold":true,"italic":true,"underline":true,"fontSize":9})"
                              << false << 9.0 << 7;
        // The forced bold adds bit 1 to the italic bit 2, giving 3, though the style itself does
        // not ask for bold.
        QTest::newRow("negrito forçado") << R"({"italic":true})" << true << 12.0 << 3;
        // Sizes are clamped to the range 1 to 400 pt: 0 becomes 1 here and 900 becomes 400 in the
        // next row.
        QTest::newRow("zero") << R"({"fontSize":0})" << false << 1.0 << 0;
        QTest::newRow("enorme") << R"({"fontSize":900})" << false << 400.0 << 0;
        // Only a JSON boolean switches bold on; the string "true" is ignored.
        QTest::newRow("lógico em texto") << R"({"bold":"true"})" << false << 12.0 << 0;
    }
    void fonteDoEstilo() {
        QFETCH(QString, estilo);
        QFETCH(bool, negrito);
        QFETCH(double, pontos);
        QFETCH(int, bits);
        const TJson objeto = JsonLerObjeto(estilo.toUtf8());
        const TFonteTexto f = TDiagramador::FonteDoEstilo(TAtributos::DeLeitura(objeto), negrito);
        QCOMPARE(f.Familia, QStringLiteral("Roboto"));
        QCOMPARE(f.Pontos, pontos);
        QCOMPARE(f.Estilo, bits);
    }

    // Nothing to draw gives an empty list, not a piece with empty text, so a caller must check
    // before reading the first piece. The second case is a field whose key is not in the record.
    void vazio() {
        QVERIFY(Montar(Elemento("texto", QString()), QRectF(0, 0, 50, 10)).isEmpty());
        QVERIFY(Montar(Elemento("campo", QStringLiteral("{{apelido}}")), QRectF(0, 0, 50, 10))
                    .isEmpty());
    }

    // Two blanks give an empty word whose gap still counts.
    void espacosSeguidos() {
        // Each blank ends a word, so "A  B" splits into "A", an empty word and "B". Espaco is the
        // gap after a word, and it is 0 for the last one.
        const QList<TDiagramador::TPalavra> palavras =
            FDiagramador.Palavras({{QStringLiteral("A  B"), Fonte("Roboto", 10)}}, 0);
        QCOMPARE(palavras.size(), 3);
        QVERIFY(palavras[1].Pedacos.isEmpty());
        const double espaco = Medidor().Largura(QStringLiteral(" "), Fonte("Roboto", 10));
        QCOMPARE(palavras[0].Espaco, espaco);
        QCOMPARE(palavras[1].Espaco, espaco);
        QCOMPARE(palavras[2].Espaco, 0.0);

        const QList<TTrecho> t = Montar(
            Elemento("texto", QStringLiteral("A  B"), {{"fontSize", 10}, {"verticalAlign", "top"}}),
            QRectF(0, 0, 80, 20));
        QCOMPARE(Textos(t), (QStringList{"A", "B"}));
        // The empty word yields no piece, but its gap is added to that of "A", so "B" starts two
        // blanks after "A" ends.
        QVERIFY(std::abs(t[1].X - (t[0].X + t[0].Largura + 2 * espaco)) < 1e-9);
        QCOMPARE(t[0].X, Folga);
    }

    // A value inside free text is bold; the words around keep the base font, and a word may
    // span both (the value and the comma after it).
    void valorEmNegrito() {
        const QList<TTrecho> t =
            Montar(Elemento("texto", QStringLiteral("Nome: {{nome}}, ok"), {{"fontSize", 10}}),
                   QRectF(0, 0, 80, 20));
        QCOMPARE(Textos(t), (QStringList{"Nome:", "Ana", ",", "ok"}));
        QCOMPARE(t[0].Fonte.Estilo, 0);
        QCOMPARE(t[1].Fonte.Estilo, 1);
        QCOMPARE(t[2].Fonte.Estilo, 0);
        // The blank before the value belongs to the free text, so its width is taken in the base
        // font, not in bold.
        QVERIFY(std::abs(t[1].X - (t[0].X + t[0].Largura +
                                   Medidor().Largura(QStringLiteral(" "), t[0].Fonte))) < 1e-9);
        // "Ana" and the comma form one word of two pieces: the second starts exactly where the
        // first ends, with no gap.
        QVERIFY(std::abs(t[2].X - (t[1].X + t[1].Largura)) < 1e-9);
        QCOMPARE(t[1].Cor, QStringLiteral("#000000"));
        // A field is one piece in the base font.
        const QList<TTrecho> campo =
            Montar(Elemento("campo", QStringLiteral("{{nome}}")), QRectF(0, 0, 80, 20));
        QCOMPARE(campo.size(), 1);
        QCOMPARE(campo[0].Fonte.Estilo, 0);
    }

    // The width is what is left for text, without the side gaps.
    void quebras_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<double>("largura");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("primeira"); // the words of the first line
        QTest::newRow("cabe numa linha") << "texto"
                                         << "um dois três" << 60.0 << 1 << "um dois três";
        // At 15 mm only "um dois" fits together; the other three words take a line each, giving 4.
        QTest::newRow("quebra nas palavras")
            << "texto"
            << "um dois três quatro cinco" << 15.0 << 4 << "um dois";
        // A CR LF pair counts as one break, as do a lone LF and a lone CR: three breaks, four
        // lines.
        QTest::newRow("quebra de linha") << "texto"
                                         << "um\ndois\r\ntrês\rquatro" << 60.0 << 4 << "um";
        QTest::newRow("tabulação é espaço") << "texto"
                                            << "um\tdois" << 60.0 << 1 << "um dois";
        // A word wider than the line is not split and shares its line with no other, so "a" and
        // "b" end up above and below it.
        QTest::newRow("palavra larga sozinha") << "texto"
                                               << "a Paralelepipedalmente b" << 12.0 << 3 << "a";
        // The value would need more than two lines at this width, but a field stops at two.
        QTest::newRow("campo em no máximo duas")
            << "campo"
            << "{{observacao}}" << 30.0 << 2 << "uma observação";
    }
    void quebras() {
        QFETCH(QString, tipo);
        QFETCH(QString, conteudo);
        QFETCH(double, largura);
        QFETCH(int, linhas);
        QFETCH(QString, primeira);
        const TElemento e = Elemento(tipo.toLatin1().constData(), conteudo,
                                     {{"fontSize", 10}, {"verticalAlign", "top"}});
        // The side gaps are added back so the text gets exactly the row's width, and the height
        // leaves room for every line.
        const QList<TTrecho> t = Montar(e, QRectF(0, 0, largura + 2 * Folga, 100));
        const QList<double> tops = Linhas(t);
        QCOMPARE(tops.size(), linhas);
        QStringList daPrimeira;
        for (const TTrecho& r : t)
            if (r.Y == tops.front())
                daPrimeira << r.Texto;
        QCOMPARE(daPrimeira.join(QLatin1Char(' ')), primeira);
    }

    // The 10 mm box leaves about 7.9 mm, less than the word needs. The free width is then
    // negative, and right alignment must treat it as zero instead of moving the text out past the
    // left edge.
    void palavraLargaTransborda() {
        const QList<TTrecho> t = Montar(Elemento("texto", QStringLiteral("Paralelepipedalmente"),
                                                 {{"fontSize", 10}, {"align", "right"}}),
                                        QRectF(0, 0, 10, 20));
        QCOMPARE(t.size(), 1);
        QCOMPARE(t[0].X, Folga); // no room left to move it: it overflows on the right
        QVERIFY(t[0].X + t[0].Largura > 10);
    }

    void alturaDaLinha_data() {
        QTest::addColumn<QString>("estilo");
        QTest::addColumn<double>("altura");
        // A line is the font size times lineHeight, with 1.156 as the least factor: 10 pt gives
        // 4.08 mm for a factor of 1 or 0.5, and 5.29 mm for 1.5.
        QTest::newRow("um") << R"({"fontSize":10,"lineHeight":1})" << 10 * Pt * 1.156;
        QTest::newRow("um e meio") << R"({"fontSize":10,"lineHeight":1.5})" << 10 * Pt * 1.5;
        QTest::newRow("menor que o mínimo")
            << R"({"fontSize":10,"lineHeight":0.5})" << 10 * Pt * 1.156;
        // A size of 0 is drawn at 1 pt, and its lines are that high too.
        QTest::newRow("tamanho zero") << R"({"fontSize":0})" << 1 * Pt * 1.156;
    }
    void alturaDaLinha() {
        QFETCH(QString, estilo);
        QFETCH(double, altura);
        TJson objeto = JsonLerObjeto(estilo.toUtf8());
        objeto["verticalAlign"] = "top";
        const QList<TTrecho> t =
            Montar(Elemento("texto", QStringLiteral("um\ndois"), objeto), QRectF(0, 0, 80, 40));
        const QList<double> tops = Linhas(t);
        QCOMPARE(tops.size(), 2);
        // Both lines have the same font, so the offset that centres the text within its line
        // cancels out and the difference of the tops is the line height.
        QVERIFY2(std::abs(tops[1] - tops[0] - altura) < 1e-9,
                 qPrintable(QString::number(tops[1] - tops[0])));
    }

    // The vertical gap of 2 pt needs a box at least 4 pt taller than the size.
    void folgaVertical_data() {
        QTest::addColumn<double>("sobra"); // pt above the font size
        QTest::addColumn<bool>("recuada");
        // A box of 13 pt for a 10 pt font drops the gap and the text starts at the very top. At 14
        // pt, the limit itself, the gap of 2 pt applies.
        QTest::newRow("3 pt a mais") << 3.0 << false;
        QTest::newRow("4 pt a mais") << 4.0 << true;
    }
    void folgaVertical() {
        QFETCH(double, sobra);
        QFETCH(bool, recuada);
        const TElemento e =
            Elemento("texto", QStringLiteral("x"), {{"fontSize", 10}, {"verticalAlign", "top"}});
        const QList<TTrecho> t = Montar(e, QRectF(0, 0, 50, (10 + sobra) * Pt));
        const double linha = 10 * Pt * 1.156;
        const double topo = recuada ? 2 * Pt : 0;
        // Y is the top of the text, not of its line: the text is centred in the line height, so
        // half the difference is added.
        QVERIFY(std::abs(t[0].Y - (topo + (linha - t[0].Altura) / 2)) < 1e-9);
    }

    void vertical_data() {
        QTest::addColumn<QString>("alinhamento");
        QTest::addColumn<double>("altura"); // of the box
        QTest::addColumn<double>("topo");   // of the text block, from the box's inner top
        const double linha = 10 * Pt * 1.156;
        // The inner height is 30 mm less 2 pt at the top and bottom, 28.59 mm. Two lines take 8.16
        // mm, so the block starts 10.22 mm down when centred and 20.43 mm down at the bottom.
        const double dentro = 30 - 4 * Pt;
        QTest::newRow("topo") << "top" << 30.0 << 0.0;
        QTest::newRow("centro") << "center" << 30.0 << (dentro - 2 * linha) / 2;
        QTest::newRow("base") << "bottom" << 30.0 << dentro - 2 * linha;
        QTest::newRow("qualquer outro") << "middle" << 30.0 << 0.0;
        // A 5 mm box is 14.17 pt, just enough to keep the vertical gap, but the 3.59 mm inside is
        // less than the block's 8.16 mm. The start is held at the top instead of going negative.
        QTest::newRow("base sem espaço começa no topo") << "bottom" << 5.0 << 0.0;
    }
    void vertical() {
        QFETCH(QString, alinhamento);
        QFETCH(double, altura);
        QFETCH(double, topo);
        const TElemento e =
            Elemento("texto", QStringLiteral("um\ndois"),
                     {{"fontSize", 10}, {"verticalAlign", alinhamento.toStdString()}});
        const QList<TTrecho> t = Montar(e, QRectF(0, 0, 50, altura));
        const double linha = 10 * Pt * 1.156;
        QVERIFY2(std::abs(t[0].Y - (2 * Pt + topo + (linha - t[0].Altura) / 2)) < 1e-9,
                 qPrintable(QString::number(t[0].Y)));
    }

    // The paragraph spacing counts even after the last paragraph, so bottom-aligned text is lifted
    // by it.
    void espacoDeParagrafo() {
        const TElemento e =
            Elemento("texto", QStringLiteral("x"),
                     {{"fontSize", 10}, {"verticalAlign", "bottom"}, {"paragraphSpacing", 6}});
        const QList<TTrecho> t = Montar(e, QRectF(0, 0, 50, 30));
        const double linha = 10 * Pt * 1.156;
        // The middle of the text plus half a line is the line's bottom edge, expected at 30 mm
        // less 2 pt of gap and 6 pt of spacing, about 27.18 mm.
        QVERIFY(std::abs(t[0].Y + t[0].Altura / 2 + linha / 2 - (30 - 2 * Pt - 6 * Pt)) < 1e-9);
    }

    void horizontal_data() {
        QTest::addColumn<QString>("alinhamento");
        QTest::addColumn<double>("fracao"); // of the free width before the text
        QTest::newRow("esquerda") << "left" << 0.0;
        QTest::newRow("centro") << "center" << 0.5;
        QTest::newRow("direita") << "right" << 1.0;
        // A single line is also the last of its paragraph, so justifying leaves it at the left.
        QTest::newRow("justificado numa linha só") << "justify" << 0.0;
        QTest::newRow("desconhecido") << "meio" << 0.0;
    }
    void horizontal() {
        QFETCH(QString, alinhamento);
        QFETCH(double, fracao);
        const TElemento e = Elemento("texto", QStringLiteral("um dois"),
                                     {{"fontSize", 10}, {"align", alinhamento.toStdString()}});
        const QList<TTrecho> t = Montar(e, QRectF(10, 0, 60, 20));
        // From the left edge of the first word to the right edge of the last, so the gap between
        // them is included.
        const double largura = t[1].X + t[1].Largura - t[0].X;
        const double livre = 60 - 2 * Folga - largura;
        // The box starts at X = 10, which shows that positions include the box's origin:
        // left-aligned text begins at about 11.06 mm.
        QVERIFY(std::abs(t[0].X - (10 + Folga + fracao * livre)) < 1e-9);
    }

    // Justified lines reach the right edge, except the last of each paragraph; the first line
    // of a paragraph is indented.
    void justificado() {
        const TElemento e = Elemento(
            "texto", QStringLiteral("um dois três quatro cinco seis\nsete oito nove dez onze doze"),
            {{"fontSize", 10},
             {"align", "justify"},
             {"firstLineIndent", 12},
             {"verticalAlign", "top"}});
        const double largura = 30;
        const QList<TTrecho> t = Montar(e, QRectF(0, 0, largura + 2 * Folga, 100));
        const QList<double> tops = Linhas(t);
        // With two paragraphs, four lines guarantee at least two that are not the last of theirs,
        // so the stretched case is really tested.
        QVERIFY(tops.size() >= 4);
        auto daLinha = [&](double ATopo) {
            QList<TTrecho> linha;
            for (const TTrecho& r : t)
                if (r.Y == ATopo)
                    linha << r;
            return linha;
        };
        int paragrafo = 0;
        for (int l = 0; l < tops.size(); ++l) {
            const QList<TTrecho> linha = daLinha(tops[l]);
            // These two words occur once each and open the paragraphs, so a line that begins with
            // one of them is a paragraph's first line.
            const bool inicio = linha.front().Texto == QLatin1String("um") ||
                                linha.front().Texto == QLatin1String("sete");
            if (inicio)
                ++paragrafo;
            // The indent of 12 pt, about 4.23 mm, must hold on stretched lines too: only the gaps
            // between words may grow.
            QCOMPARE(linha.front().X, Folga + (inicio ? 12 * Pt : 0));
            const bool ultimaDoParagrafo =
                l + 1 == tops.size() || daLinha(tops[l + 1]).front().Texto == QLatin1String("sete");
            const double direita = linha.back().X + linha.back().Largura;
            // The last line must keep its natural gaps and end at least 0.5 mm short of the edge.
            // This depends on the sample text and the 30 mm width; changing either may break it.
            if (ultimaDoParagrafo)
                QVERIFY(direita < Folga + largura - 0.5);
            else
                QVERIFY2(std::abs(direita - (Folga + largura)) < 1e-6,
                         qPrintable(QString::number(direita)));
        }
        QCOMPARE(paragrafo, 2);
    }

    // With letter spacing each letter becomes its own piece, and the blank yields none.
    void espacamentoDeLetras() {
        const TElemento e =
            Elemento("texto", QStringLiteral("ab c"), {{"fontSize", 10}, {"letterSpacing", 2}});
        const QList<TTrecho> t = Montar(e, QRectF(0, 0, 80, 20));
        QCOMPARE(Textos(t), (QStringList{"a", "b", "c"}));
        QVERIFY(std::abs(t[1].X - (t[0].X + t[0].Largura + 2 * Pt)) < 1e-9);
        // The spacing follows every character, the blank included. From "b" to "c" there is thus
        // the blank's width plus 4 pt: 2 after "b" and 2 after the blank.
        const double espaco = Medidor().Largura(QStringLiteral(" "), t[0].Fonte) + 2 * Pt;
        QVERIFY(std::abs(t[2].X - (t[1].X + t[1].Largura + 2 * Pt + espaco)) < 1e-9);
    }

    void titulo_data() {
        QTest::addColumn<QString>("tituloCampo");
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<QString>("estilo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("pontos");
        QTest::addColumn<int>("bits");
        // The caption is the element's own title, trimmed; if that is empty, the catalogue name of
        // the field; and for an unknown field such as foo, a fixed text.
        QTest::newRow("do catálogo") << ""
                                     << "{{cpf}}"
                                     << "{}"
                                     << "CPF" << 9.0 << 0;
        QTest::newRow("próprio aparado") << "  Documento "
                                         << "{{cpf}}"
                                         << R"({"tituloBold":true})"
                                         << "Documento" << 9.0 << 1;
        // Caption sizes are clamped to 1 to 100 pt, a lower ceiling than for the text itself, and
        // default to 9.
        QTest::newRow("sem título") << ""
                                    << "{{foo}}"
                                    << R"({"tituloFontSize":200})"
                                    << "Título do campo" << 100.0 << 0;
        // The bold, italic and underline of the value do not reach the caption; only tituloBold
        // sets a bit.
        QTest::newRow("sem itálico nem sublinhado")
            << "Nome"
            << "{{nome}}"
            << R"({"italic":true,"underline":true,"bold":true,"tituloFontSize":0})"
            << "Nome" << 1.0 << 0;
    }
    void titulo() {
        QFETCH(QString, tituloCampo);
        QFETCH(QString, conteudo);
        QFETCH(QString, estilo);
        QFETCH(QString, texto);
        QFETCH(double, pontos);
        QFETCH(int, bits);
        const TElemento e =
            Elemento("campo", conteudo, JsonLerObjeto(estilo.toUtf8()), tituloCampo);
        const TTrecho t = FDiagramador.MontarTitulo(e, QRectF(5, 7, 40, 10));
        QCOMPARE(t.Texto, texto);
        QCOMPARE(t.Fonte.Pontos, pontos);
        QCOMPARE(t.Fonte.Estilo, bits);
        // The caption starts 9 pt in from the box's left edge, at about 8.18 mm, and level with
        // its top. The offset is the same for every row, so it does not grow with the caption's
        // size.
        QCOMPARE(t.X, 5 + 9 * Pt);
        QCOMPARE(t.Y, 7.0);
        QCOMPARE(t.Largura, Medidor().Largura(texto, t.Fonte));
    }
};

// Supplies main() with the application object that fonts need. The moc output is included after
// the class because Q_OBJECT is used in a .cpp file and the generated code needs the full class.
QTEST_MAIN(TTesteGraficaTexto)
#include "tGraficaTexto.moc"
