/*
 * Lays out the text of a design element as positioned runs in millimetres. Fonts are measured at
 * one reference pixel size and the results cached in ems, then scaled to the size asked for. An
 * element's content becomes pieces with a font each, pieces become words, words are broken into
 * lines, and the lines are aligned and emitted as runs. Breaking and emitting must measure text in
 * the same way, or runs would drift from the widths the lines were broken by. Measuring fills the
 * caches, so a layout call changes the state of its measurer.
 */
#include "designer/uGraficaTexto.h"

#include "designer/uGraficaDados.h"
#include "report/uRelatorioFontes.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Size of the measuring font in pixels; dividing a measured length by it gives ems.
constexpr double EmMedida = TMedidor::Referencia;

// Inner gaps of a text box: 3 pt at the sides, 2 pt above and below when the box has room.
constexpr double FolgaLateral = 3 * MmPorPonto;
constexpr double FolgaVertical = 2 * MmPorPonto;

// Needs at least one character between the braces and no "}" among them, so "{{}}" stays in the
// text as typed. The pattern is built once, on first use.
const QRegularExpression& Marcador() {
    static const QRegularExpression marcador(QStringLiteral("\\{\\{[^}]+\\}\\}"));
    return marcador;
}

// The pair goes first: replacing the lone "\r" earlier would turn each "\r\n" into two line
// breaks. Tabs become spaces because Palavras splits only at spaces and line feeds.
QString Normalizar(QString ATexto) {
    ATexto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ATexto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ATexto.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return ATexto;
}

} // namespace

// --- TMedidor ------------------------------------------------------------------------------

TMedidor::TMedidor() : FTela(8, 8, QImage::Format_ARGB32) {
    // Fonts are registered before anything is measured. The small image only serves as the paint
    // device for the metrics.
    RegistrarFontesRelatorio();
}

// Registers the fonts itself, so a family can be resolved without a TMedidor having been created.
QString TMedidor::Instalada(const QString& AFamilia) {
    RegistrarFontesRelatorio();
    return FamiliaRelatorio(AFamilia);
}

// Ignores AFonte.Pontos: the size is always Referencia, and callers scale the result. Hinting is
// off so that advances stay proportional to the size.
QFont TMedidor::Fonte(const TFonteTexto& AFonte) {
    QFont fonte(AFonte.Familia);
    fonte.setBold((AFonte.Estilo & TFonteTexto::Negrito) != 0);
    fonte.setItalic((AFonte.Estilo & TFonteTexto::Italico) != 0);
    fonte.setUnderline((AFonte.Estilo & TFonteTexto::Sublinhado) != 0);
    fonte.setHintingPreference(QFont::PreferNoHinting);
    fonte.setKerning(true);
    fonte.setPixelSize(Referencia);
    return fonte;
}

QFont TMedidor::FonteMedida(const QString& AFamilia, int AEstilo) const {
    TFonteTexto fonte;
    fonte.Familia = AFamilia;
    fonte.Estilo = AEstilo;
    return QFont(Fonte(fonte), &FTela);
}

// The key leaves the size out, so one measurement serves every size. A text 2.5 em wide at 10
// points gives 25 * MmPorPonto millimetres.
double TMedidor::Largura(const QString& ATexto, const TFonteTexto& AFonte) {
    const QString chave = AFonte.Familia + QLatin1Char('|') + QString::number(AFonte.Estilo) +
                          QLatin1Char('|') + ATexto;
    auto it = FLarguras.constFind(chave);
    if (it == FLarguras.cend()) {
        const QFontMetricsF medida(FonteMedida(AFonte.Familia, AFonte.Estilo), &FTela);
        const double unidade = medida.horizontalAdvance(ATexto) / EmMedida;
        // Emptied before the insertion, since clearing afterwards would invalidate the iterator
        // read below.
        if (FLarguras.size() > MaximoCache)
            FLarguras.clear();
        it = FLarguras.insert(chave, unidade);
    }
    return it.value() * AFonte.Pontos * MmPorPonto;
}

// Measured without style and cached by family alone, so the regular and bold pieces of a line get
// the same height and therefore the same Y in Montar.
double TMedidor::Altura(const TFonteTexto& AFonte) {
    auto it = FAlturas.constFind(AFonte.Familia);
    if (it == FAlturas.cend()) {
        const QFontMetricsF medida(FonteMedida(AFonte.Familia, 0), &FTela);
        it = FAlturas.insert(AFonte.Familia, (medida.ascent() + medida.descent()) / EmMedida);
    }
    return it.value() * AFonte.Pontos * MmPorPonto;
}

// Distance from the top of a run to its baseline; unlike Altura, it is measured and cached per
// style.
double TMedidor::Ascendente(const TFonteTexto& AFonte) {
    const QString chave = AFonte.Familia + QLatin1Char('|') + QString::number(AFonte.Estilo);
    auto it = FAscendentes.constFind(chave);
    if (it == FAscendentes.cend()) {
        const QFontMetricsF medida(FonteMedida(AFonte.Familia, AFonte.Estilo), &FTela);
        it = FAscendentes.insert(chave, medida.ascent() / EmMedida);
    }
    return it.value() * AFonte.Pontos * MmPorPonto;
}

// --- TDiagramador --------------------------------------------------------------------------

TDiagramador::TDiagramador() : FMedidor(std::make_unique<TMedidor>()) {}

TFonteTexto TDiagramador::FonteDoEstilo(const TAtributos& AEstilo, bool AForcarNegrito) {
    TFonteTexto fonte;
    fonte.Familia = TMedidor::Instalada(AEstilo.Texto(QStringLiteral("fontFamily")));
    // A size of 0 becomes 1 point, so no font reaches the measurer with an empty height.
    fonte.Pontos = std::clamp(AEstilo.Numero(QStringLiteral("fontSize")), 1.0, 400.0);
    // Bits 1, 2 and 4 must agree with Negrito, Italico and Sublinhado, which TMedidor::Fonte
    // tests.
    fonte.Estilo = (AForcarNegrito || AEstilo.Logico(QStringLiteral("bold")) ? 1 : 0) |
                   (AEstilo.Logico(QStringLiteral("italic")) ? 2 : 0) |
                   (AEstilo.Logico(QStringLiteral("underline")) ? 4 : 0);
    return fonte;
}

// With letter spacing each character is measured alone, without kerning, and is followed by
// ALetra, the last one included. Three characters of 2 mm with 0.5 mm spacing take 7.5 mm. Montar
// advances its runs by the same sum.
double TDiagramador::LarguraDoPedaco(const QString& ATexto, const TFonteTexto& AFonte,
                                     double ALetra) {
    if (ALetra == 0)
        return FMedidor->Largura(ATexto, AFonte);
    double largura = 0;
    for (const QChar c : ATexto)
        largura += FMedidor->Largura(QString(c), AFonte) + ALetra;
    return largura;
}

// A word can span several pieces, since only a space or line feed ends it: a bold value followed
// by a regular "." is one word with two fonts. Two spaces in a row leave an empty word between
// them that keeps its own space width, and an empty text still gives one empty word, hence one
// line.
QList<TDiagramador::TPalavra> TDiagramador::Palavras(const QList<TPedaco>& APedacos,
                                                     double ALetra) {
    QList<TPalavra> palavras;
    TPalavra atual;
    auto acrescentar = [&](const QString& ATexto, const TFonteTexto& AFonte) {
        if (ATexto.isEmpty())
            return;
        atual.Pedacos.append({ATexto, AFonte});
        atual.Largura += LarguraDoPedaco(ATexto, AFonte, ALetra);
    };
    for (const TPedaco& pedaco : APedacos) {
        qsizetype inicio = 0;
        for (qsizetype i = 0; i < pedaco.Texto.size(); ++i) {
            const QChar c = pedaco.Texto[i];
            if (c != QLatin1Char(' ') && c != QLatin1Char('\n'))
                continue;
            acrescentar(pedaco.Texto.mid(inicio, i - inicio), pedaco.Fonte);
            const bool linha = c == QLatin1Char('\n');
            // A line feed takes no width; it marks the word after it as the start of a paragraph.
            atual.Espaco =
                linha ? 0 : FMedidor->Largura(QStringLiteral(" "), pedaco.Fonte) + ALetra;
            palavras.append(atual);
            atual = TPalavra();
            atual.NovoParagrafo = linha;
            inicio = i + 1;
        }
        acrescentar(pedaco.Texto.mid(inicio), pedaco.Fonte);
    }
    atual.Espaco = 0;
    palavras.append(atual);
    return palavras;
}

// Returns the index of the first word of each line, filling lines greedily. The space after a word
// does not count against the width. With width 50, words of 20 and spaces of 2, the second word
// ends at 42 and fits, the third would end at 64, so the result is {0, 2}. A word wider than the
// box is not split; it overflows its line. The 0.01 absorbs rounding.
QList<int> TDiagramador::Linhas(const QList<TPalavra>& APalavras, double ALargura, double ARecuo) {
    QList<int> linhas;
    double s = 0;
    for (int i = 0; i < APalavras.size(); ++i) {
        const TPalavra& p = APalavras[i];
        if (i == 0 || p.NovoParagrafo) {
            linhas.append(i);
            s = ARecuo;
        } else if (ALargura + 0.01 < s + p.Largura) {
            linhas.append(i);
            s = 0;
        }
        s += p.Largura + p.Espaco;
    }
    return linhas;
}

QList<TTrecho> TDiagramador::Montar(const TElemento& AElemento, const IDadosGrafica& ADados,
                                    const QRectF& AArea) {
    const TAtributos estilo = AElemento.Estilo();
    const double letra = estilo.Numero(QStringLiteral("letterSpacing")) * MmPorPonto;
    const double recuo = estilo.Numero(QStringLiteral("firstLineIndent")) * MmPorPonto;
    const TFonteTexto base = FonteDoEstilo(estilo, false);
    // The size as drawn (clamped), so a size of 0 still gives lines their height.
    const double tamanho = base.Pontos * MmPorPonto;
    // A "lineHeight" below 1.156 is raised to it, so 10 point text has lines at least 11.56 points
    // apart.
    const double linha = tamanho * std::max(estilo.Numero(QStringLiteral("lineHeight")), 1.156);
    const QString cor = estilo.Texto(QStringLiteral("color"));

    QRectF caixa = AArea.adjusted(FolgaLateral, 0, -FolgaLateral, 0);
    // The 4 is the two vertical gaps of 2 points: 12 point text needs a box of 16 points to get
    // them.
    if (AArea.height() >= (base.Pontos + 4) * MmPorPonto)
        caixa.adjust(0, FolgaVertical, 0, -FolgaVertical);
    // Taken once from the bottom of the box, not between paragraphs, so it only shifts centred and
    // bottom-aligned text.
    caixa.setBottom(caixa.bottom() -
                    estilo.Numero(QStringLiteral("paragraphSpacing")) * MmPorPonto);

    QList<TPedaco> pedacos;
    // Filled values are normalised here too, as they may bring their own line breaks. Empty pieces
    // are dropped.
    auto pedaco = [&pedacos](const QString& ATexto, const TFonteTexto& AFonte) {
        QString texto = Normalizar(ATexto);
        if (!texto.isEmpty())
            pedacos.append({std::move(texto), AFonte});
    };
    const QString conteudo = AElemento.Conteudo();
    if (AElemento.Tipo() == TTipoElemento::teCampo) {
        pedaco(ADados.Preencher(conteudo), base);
    } else {
        // Values filled into a text are bold, the text around them keeps the element's style:
        // "Nome: {{x}}." gives a regular, a bold and a regular piece.
        const TFonteTexto negrito = FonteDoEstilo(estilo, true);
        qsizetype depois = 0;
        QRegularExpressionMatchIterator it = Marcador().globalMatch(conteudo);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            pedaco(conteudo.mid(depois, m.capturedStart() - depois), base);
            pedaco(ADados.Preencher(m.captured(0)), negrito);
            depois = m.capturedEnd();
        }
        pedaco(conteudo.mid(depois), base);
    }

    QList<TPalavra> palavras = Palavras(pedacos, letra);
    QList<int> linhas = Linhas(palavras, caixa.width(), recuo);
    // A field shows at most two lines. With lines starting at words {0, 3, 5}, the words are cut
    // to the first five; this must precede the cut of the lines, which drops the index it uses.
    if (AElemento.Tipo() == TTipoElemento::teCampo && linhas.size() > 2) {
        palavras.resize(linhas[2]);
        linhas.resize(2);
    }

    const double altura = linhas.size() * linha;
    double topo = caixa.top();
    // Text as tall as the box or taller starts at the top and runs past the bottom, whatever the
    // alignment.
    if (altura < caixa.height()) {
        const QString vertical = estilo.Texto(QStringLiteral("verticalAlign"));
        if (vertical == QLatin1String("center"))
            topo += (caixa.height() - altura) / 2;
        else if (vertical == QLatin1String("bottom"))
            topo = caixa.bottom() - altura;
    }

    const QString alinhamento = estilo.Texto(QStringLiteral("align"));
    QList<TTrecho> trechos;
    for (int l = 0; l < linhas.size(); ++l) {
        const int k = linhas[l];
        // Last word of the line: the one before the next line's first, or the last of all.
        const int j = l + 1 < linhas.size() ? linhas[l + 1] - 1 : int(palavras.size()) - 1;
        const bool inicioParagrafo = k == 0 || palavras[k].NovoParagrafo;
        const double recuoLinha = inicioParagrafo ? recuo : 0;
        double largura = recuoLinha;
        // The space after the last word is left out, so it does not offset centred or
        // right-aligned lines.
        for (int w = k; w <= j; ++w)
            largura += palavras[w].Largura + (w < j ? palavras[w].Espaco : 0);
        // Not below zero, so an overlong line starts at the left edge instead of before it.
        const double livre = std::max(caixa.width() - largura, 0.0);
        double x = caixa.left() + recuoLinha;
        double extra = 0;
        if (alinhamento == QLatin1String("center")) {
            x += livre / 2;
        } else if (alinhamento == QLatin1String("right")) {
            x += livre;
        } else if (alinhamento == QLatin1String("justify")) {
            const bool ultima = l + 1 == linhas.size();
            // The last line and lines that end a paragraph are not stretched. Testing ultima first
            // keeps palavras[j + 1] in range, and j > k avoids dividing by zero. Four words with 6
            // mm free get 2 mm more in each of the three gaps.
            if (!ultima && j > k && !palavras[j + 1].NovoParagrafo)
                extra = livre / (j - k);
        }
        for (int w = k; w <= j; ++w) {
            const TPalavra& p = palavras[w];
            double px = x;
            for (const TPedaco& pd : p.Pedacos) {
                const double alturaFonte = FMedidor->Altura(pd.Fonte);
                auto emitir = [&](const QString& ATexto) {
                    TTrecho t;
                    t.Texto = ATexto;
                    t.Fonte = pd.Fonte;
                    t.Cor = cor;
                    t.X = px;
                    t.Largura = FMedidor->Largura(ATexto, pd.Fonte);
                    t.Altura = alturaFonte;
                    // Centres the run in its line: a height of 5 in a line of 6 starts 0.5 below
                    // the line's top.
                    t.Y = topo + (linha - alturaFonte) / 2;
                    trechos.append(t);
                    px += t.Largura + letra;
                };
                // Without letter spacing a piece stays whole and keeps its kerning; otherwise each
                // character becomes a run, matching LarguraDoPedaco.
                if (letra == 0)
                    emitir(pd.Texto);
                else
                    for (const QChar c : pd.Texto)
                        emitir(QString(c));
            }
            x += p.Largura + p.Espaco + extra;
        }
        topo += linha;
    }
    return trechos;
}

// Gives a single run that is neither wrapped nor cut to AArea. The text is the element's own
// title, else the one known for its field, else a fixed placeholder.
TTrecho TDiagramador::MontarTitulo(const TElemento& AElemento, const QRectF& AArea) {
    const TAtributos estilo = AElemento.Estilo();
    TTrecho t;
    t.Texto = AElemento.Dados().Texto(QStringLiteral("tituloCampo")).trimmed();
    if (t.Texto.isEmpty())
        t.Texto = TituloDoCampo(AElemento.Conteudo());
    if (t.Texto.isEmpty())
        t.Texto = QStringLiteral("Título do campo");
    t.Fonte = FonteDoEstilo(estilo, false);
    t.Fonte.Pontos = std::clamp(estilo.Numero(QStringLiteral("tituloFontSize")), 1.0, 100.0);
    // Replaces the whole style, so italic and underline of the content do not carry over to the
    // title.
    t.Fonte.Estilo = estilo.Logico(QStringLiteral("tituloBold")) ? TFonteTexto::Negrito : 0;
    t.Cor = estilo.Texto(QStringLiteral("color"));
    // Three side gaps of 3 points put the title 9 points in from the left edge.
    t.X = AArea.left() + 3 * FolgaLateral;
    t.Y = AArea.top();
    t.Largura = FMedidor->Largura(t.Texto, t.Fonte);
    t.Altura = FMedidor->Altura(t.Fonte);
    return t;
}
