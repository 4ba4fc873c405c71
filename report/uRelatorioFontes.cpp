/*
 * Resolves the font names of templates to the embedded families, then measures and lays out text
 * on a fixed 96 dpi device. Fonts must be registered before a QFont is built, so the functions
 * that build one for measuring or painting call GarantirFontes first. DisporTexto breaks
 * paragraphs into lines and fragments, taking fonts and metrics from a cache kept per thread by
 * Medida, and stores the shaped glyphs in the fragments where it can. Since a QRawFont belongs to
 * the thread that made it, SoltarGlifos reduces glyphs to plain data, and TFontesDaLinha attaches
 * them to an equal face of the current thread.
 */
#include "report/uRelatorioFontes.h"

#include "resources/uRecursos.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A 96 dpi device: point sizes resolve to report units whatever screen or printer is in use.
const QPaintDevice& Dispositivo96() {
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(3780); // 96.01 dpi, which Qt rounds to 96
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return imagem;
}

// Serves both to filter the registration failures and to recognise a family that needs no
// substitute.
const QStringList& FamiliasEmbutidas() {
    static const QStringList familias{FamiliaSans, FamiliaSerifa, FamiliaMono, FamiliaTexto,
                                      FamiliaRoboto};
    return familias;
}

// Keys must be lower case: FamiliaRelatorio lowers the name before it looks here.
const QHash<QString, QString>& Substitutos() {
    static const QHash<QString, QString> mapa{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("calibri"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("georgia"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("cambria"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("consolas"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("segoe ui"), QStringLiteral("Lato")},
        {QStringLiteral("segoe ui semibold"), QStringLiteral("Lato")},
    };
    return mapa;
}

void GarantirFontes() {
    RegistrarFontesRelatorio();
}

} // namespace

// The work runs once per process, in the initialiser of the static; threads arriving meanwhile
// wait for it, and later calls get the same list of missing families.
QStringList RegistrarFontesRelatorio() {
    static const QStringList falhas = [] {
        // The font files are the program's own; only the substitutes are the report's.
        const QStringList faltando = RegistrarFontes();
        QStringList resultado;
        for (const QString& familia : FamiliasEmbutidas())
            if (faltando.contains(familia))
                resultado << familia;
        const auto& mapa = Substitutos();
        for (auto i = mapa.cbegin(); i != mapa.cend(); ++i) {
            // Qt matches substitutes by the name as written in the template.
            QString nome = i.key();
            // Capitalises the first letter of each word, as the keys are lower case: "courier new"
            // is registered as "Courier New".
            bool inicio = true;
            for (QChar& c : nome) {
                if (inicio)
                    c = c.toUpper();
                inicio = c == QLatin1Char(' ');
            }
            QFont::insertSubstitution(nome, i.value());
        }
        return resultado;
    }();
    return falhas;
}

// Tries the substitutes, then the embedded families, and falls back to Liberation Sans, so an
// unknown name still gets a family. " Arial " is trimmed and lowered to "arial" and gives
// Liberation Sans.
QString FamiliaRelatorio(const QString& AFamilia) {
    const QString chave = AFamilia.trimmed().toLower();
    const auto& mapa = Substitutos();
    if (const auto i = mapa.constFind(chave); i != mapa.cend())
        return i.value();
    for (const QString& familia : FamiliasEmbutidas())
        if (familia.compare(chave, Qt::CaseInsensitive) == 0)
            return familia;
    return QStringLiteral("Liberation Sans");
}

// Altura is in units of 1/96 inch: 12 points become 12 * 96 / 72 = 16.
TFonteRelatorio TFonteRelatorio::DePontos(const QString& AFamilia, double APontos) {
    TFonteRelatorio fonte;
    fonte.Familia = AFamilia;
    fonte.Altura = APontos * 96.0 / 72.0;
    return fonte;
}

namespace {

// The floor for measuring fonts. Adicionar compares with it too, and keeps no glyphs for a text
// smaller than this.
constexpr double TamanhoMinimoMedida = 0.5; // points

// Everything but the size, which the measuring and painting callers set by their own rules.
// Without hinting, glyph shapes and advances are not fitted to the pixel grid of one device.
QFont FonteBase(const TFonteRelatorio& AFonte) {
    QFont fonte(FamiliaRelatorio(AFonte.Familia));
    fonte.setBold(AFonte.Negrito);
    fonte.setItalic(AFonte.Italico);
    fonte.setUnderline(AFonte.Sublinhado);
    fonte.setStrikeOut(AFonte.Riscado);
    fonte.setHintingPreference(QFont::PreferNoHinting);
    fonte.setKerning(true);
    return fonte;
}

// A measuring font and its metrics. Building a QFont resolves its family and engine, which
// costs more than laying out a short text, and a report uses few fonts: the last ones are kept
// per thread.
struct TMedida {
    TFonteRelatorio Chave;
    QFont Fonte;
    QFontMetricsF Metricas;
};

// An Altura of 16 becomes 12 points, which the 96 dpi device resolves back to 16 pixels.
QFont NovaFonteMedida(const TFonteRelatorio& AFonte) {
    GarantirFontes();
    QFont fonte = FonteBase(AFonte);
    fonte.setPointSizeF(std::max(TamanhoMinimoMedida, AFonte.Altura * 72.0 / 96.0));
    return QFont(fonte, &Dispositivo96());
}

// Each entry has its own allocation, so a reference returned by Medida survives the growth and
// shifting of the vector. It dies when its entry is evicted or the cache is cleared.
thread_local std::vector<std::unique_ptr<TMedida>> GMedidas;

// A linear search is enough for at most 32 entries. When full, the entry added first goes, however
// recently it was used, so don't hold the reference across calls that may measure another font.
const TMedida& Medida(const TFonteRelatorio& AFonte) {
    for (const auto& medida : GMedidas)
        if (medida->Chave == AFonte)
            return *medida;
    const QFont fonte = NovaFonteMedida(AFonte);
    if (GMedidas.size() >= 32)
        GMedidas.erase(GMedidas.begin());
    GMedidas.push_back(
        std::make_unique<TMedida>(TMedida{AFonte, fonte, QFontMetricsF(fonte, &Dispositivo96())}));
    return *GMedidas.back();
}

} // namespace

// Empties the cache of the calling thread alone, letting it release its fonts while its font
// engines still exist. References obtained from Medida are dead afterwards.
void EsquecerFontesDaLinha() {
    GMedidas.clear();
}

// Returned by value, so the font outlives its cache entry.
QFont FonteMedida(const TFonteRelatorio& AFonte) {
    return Medida(AFonte).Fonte;
}

QFont FontePintura(const TFonteRelatorio& AFonte, const QPaintDevice* ADispositivo) {
    GarantirFontes();
    QFont fonte = FonteBase(AFonte);
    const int dpi = ADispositivo ? ADispositivo->logicalDpiY() : 96;
    // Dividing by the device's own dpi makes the font Altura pixels high on any device: 16 gives
    // 12 points at 96 dpi and 3.84 at 300, both 16 pixels. The lower bounds avoid a division by
    // zero and a size of zero, which Qt rejects.
    fonte.setPointSizeF(std::max(0.05, AFonte.Altura * 72.0 / std::max(1, dpi)));
    return ADispositivo ? QFont(fonte, ADispositivo) : fonte;
}

namespace {

// This thread's engine for AFace: the measuring font itself, or else the face by its name
// (a fallback for characters the family lacks).
QRawFont FaceLocal(const TFaceGlifos& AFace, const TFonteRelatorio& AFonte) {
    // The engine this thread's layout shapes with, through a layout of its own: not the
    // per-thread cache, as a pooled thread drops its font engines when it ends, before C++
    // thread-locals that would still hold fonts are destroyed.
    QTextLayout layout(QStringLiteral("x"), NovaFonteMedida(AFonte), &Dispositivo96());
    // Glyph runs exist only after a line has been laid out, so one letter is shaped just to reach
    // its raw font.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> medida = layout.glyphRuns();
    QRawFont local = medida.isEmpty() ? QRawFont() : medida.front().rawFont();
    // Glyph indexes have meaning only within their own face, so a candidate is accepted only if
    // its whole description equals AFace.
    if (local.isValid() && TFaceGlifos::De(local) == AFace)
        return local;
    QFont fonte(AFace.Familia);
    fonte.setStyleName(AFace.Estilo);
    fonte.setWeight(QFont::Weight(AFace.Peso));
    fonte.setStyle(AFace.Inclinacao);
    fonte.setHintingPreference(AFace.Dicas);
    fonte.setPointSizeF(AFace.Pixels * 72.0 / 96.0);
    // Qt may answer a request by name with another font, so this one is compared as well. An
    // invalid QRawFont tells the caller that the glyphs cannot be used here.
    local = QRawFont::fromFont(QFont(fonte, &Dispositivo96()));
    return local.isValid() && TFaceGlifos::De(local) == AFace ? local : QRawFont();
}

// AIndices must come from the same face as AFonte; nothing here checks it, the callers do so
// through Local.
QGlyphRun Glifos(const QRawFont& AFonte, const QList<quint32>& AIndices,
                 const QList<QPointF>& APosicoes, QGlyphRun::GlyphRunFlags AMarcas) {
    QGlyphRun glifos;
    glifos.setRawFont(AFonte);
    glifos.setGlyphIndexes(AIndices);
    glifos.setPositions(APosicoes);
    glifos.setFlags(AMarcas);
    return glifos;
}

} // namespace

// Describes a face by values that can be compared without its engine. The pixel size is part of
// it, so one family in two sizes counts as two faces.
TFaceGlifos TFaceGlifos::De(const QRawFont& AFonte) {
    return {AFonte.familyName(), AFonte.styleName(), AFonte.pixelSize(),
            AFonte.weight(),     AFonte.style(),     AFonte.hintingPreference()};
}

// The result holds no QRawFont, so it is not tied to the thread that shaped the text. Prender is
// the way back.
QList<TGlifosSoltos> SoltarGlifos(const QList<QGlyphRun>& AGlifos) {
    QList<TGlifosSoltos> soltos;
    soltos.reserve(AGlifos.size());
    for (const QGlyphRun& glifos : AGlifos)
        soltos.append({TFaceGlifos::De(glifos.rawFont()), glifos.glyphIndexes(), glifos.positions(),
                       glifos.flags()});
    return soltos;
}

// The answer is kept even when it is invalid, so a missing face is searched for once. AFonte
// matters only in that first search; later calls go by AFace alone.
const QRawFont& TFontesDaLinha::Local(const TFaceGlifos& AFace, const TFonteRelatorio& AFonte) {
    for (const TFaceLocal& face : FFaces)
        if (face.Face == AFace)
            return face.Local;
    FFaces.push_back({AFace, FaceLocal(AFace, AFonte)});
    return FFaces.back().Local;
}

// Pairs each source QRawFont with its local face, so that the description is built at the first
// meeting and later runs with the same font need just a comparison. On false ADestino is left as
// it was.
bool TFontesDaLinha::Religar(const QGlyphRun& AOrigem, const TFonteRelatorio& AFonte,
                             QGlyphRun& ADestino) {
    const QRawFont origem = AOrigem.rawFont();
    const TPar* par = nullptr;
    for (const TPar& p : FPares)
        if (p.Origem == origem) {
            par = &p;
            break;
        }
    if (!par) {
        FPares.push_back({origem, Local(TFaceGlifos::De(origem), AFonte)});
        par = &FPares.back();
    }
    if (!par->Local.isValid())
        return false;
    ADestino = Glifos(par->Local, AOrigem.glyphIndexes(), AOrigem.positions(), AOrigem.flags());
    return true;
}

// Like Religar, but starting from detached glyphs, which already bring the description of their
// face.
bool TFontesDaLinha::Prender(const TGlifosSoltos& AGlifos, const TFonteRelatorio& AFonte,
                             QGlyphRun& ADestino) {
    const QRawFont& local = Local(AGlifos.Face, AFonte);
    if (!local.isValid())
        return false;
    ADestino = Glifos(local, AGlifos.Indices, AGlifos.Posicoes, AGlifos.Marcas);
    return true;
}

double LarguraTexto(const QString& ATexto, const TFonteRelatorio& AFonte) {
    // Through the same line layout that places memo text, so a width measured here holds.
    // Line breaking also counts the overhang of the last glyph past its advance.
    const double largura = MedirTexto(ATexto, AFonte).width();
    // Trailing spaces leave no ink, so the overhang is that of the last visible character. A text
    // of spaces alone has none.
    qsizetype i = ATexto.size();
    while (i > 0 && ATexto[i - 1].isSpace())
        --i;
    if (i == 0)
        return largura;
    // A negative right bearing means ink beyond the advance: a width of 40 with a bearing of -1.5
    // gives 41.5. A positive one adds nothing.
    return largura + std::max(0.0, -Medida(AFonte).Metricas.rightBearing(ATexto[i - 1]));
}

// Leading is left out, because the gap between lines is the caller's AEntrelinha.
double AlturaLinha(const TFonteRelatorio& AFonte) {
    const QFontMetricsF& medida = Medida(AFonte).Metricas;
    return medida.ascent() + medida.descent();
}

QString TParagrafoTexto::TextoSimples() const {
    QString texto;
    for (const TTrechoTexto& trecho : Trechos)
        texto += trecho.Texto;
    return texto;
}

QList<TParagrafoTexto> ParagrafosSimples(const QString& ATexto, const TFonteRelatorio& AFonte,
                                         TAlinhamento AAlinhamento) {
    QString texto = ATexto;
    // The pair goes first; otherwise "\r\n" would count as two breaks. An empty text still gives
    // one paragraph with an empty run, and so takes up one line.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QList<TParagrafoTexto> paragrafos;
    for (const QString& linha : texto.split(QLatin1Char('\n'))) {
        TParagrafoTexto paragrafo;
        paragrafo.Alinhamento = AAlinhamento;
        paragrafo.Trechos.append({linha, AFonte});
        paragrafos.append(paragrafo);
    }
    return paragrafos;
}

namespace {

// Positions [Inicio, Fim) count in the joined text after tabs are expanded, not in the original
// run: "a\tb" covers 0 to 6. Fonte points into the caller's paragraphs.
struct TTrechoFaixa {
    int Inicio;
    int Fim;
    const TFonteRelatorio* Fonte;
};

// The glyphs of [AInicio, AFim) of a line, moved so that the pen starts at (0, 0) on the
// baseline.
QList<QGlyphRun> GlifosDe(const QTextLine& ALinha, int AInicio, int AFim) {
    QList<QGlyphRun> glifos = ALinha.glyphRuns(AInicio, AFim - AInicio);
    // Glyph positions arrive in layout coordinates. Taking off the x of the first character and
    // the baseline leaves the place of the fragment to its Base alone.
    const QPointF origem(ALinha.cursorToX(AInicio), ALinha.y() + ALinha.ascent());
    for (QGlyphRun& glifo : glifos) {
        QList<QPointF> posicoes = glifo.positions();
        for (QPointF& posicao : posicoes)
            posicao -= origem;
        glifo.setPositions(posicoes);
    }
    return glifos;
}

// AX and ABase are positions in the whole text block, while ALinha, AInicio and AFim serve to
// fetch the glyphs. ATexto must be the characters of that same range.
void Adicionar(TTextoDisposto& AResultado, const QString& ATexto, const TFonteRelatorio& AFonte,
               double AX, double ABase, double ALargura, const QTextLine& ALinha, int AInicio,
               int AFim) {
    if (ATexto.isEmpty())
        return;
    const QFontMetricsF& medida = Medida(AFonte).Metricas;
    TFragmentoTexto fragmento;
    fragmento.Base = QPointF(AX, ABase);
    fragmento.Texto = ATexto;
    fragmento.Fonte = AFonte;
    fragmento.Largura = ALargura;
    fragmento.Ascendente = medida.ascent();
    fragmento.Descendente = medida.descent();
    // Layout measures at whole pixels: an exact height is shaped again when painted, and below
    // the smallest measuring size the glyphs would be larger than the text asked for.
    if (!AFonte.Exata && AFonte.Altura * 72.0 / 96.0 >= TamanhoMinimoMedida)
        fragmento.Glifos = GlifosDe(ALinha, AInicio, AFim);
    AResultado.Fragmentos.append(fragmento);
}

// The characters that justification may widen and that are trimmed at the end of a line; a
// no-break space counts like an ordinary one.
bool Espaco(QChar ACaractere) {
    return ACaractere == QLatin1Char(' ') || ACaractere == QChar(0x00A0) ||
           ACaractere == QLatin1Char('\t');
}

} // namespace

// Each paragraph gets one QTextLayout, which breaks the lines. Alignment, justification and the
// vertical position are then worked out here, with y running on from paragraph to paragraph, so
// Altura also includes the space before and after them. No paragraphs give a height and a line
// count of zero.
TTextoDisposto DisporTexto(const QList<TParagrafoTexto>& AParagrafos, double ALargura,
                           bool AQuebrar, double AEntrelinha) {
    TTextoDisposto resultado;
    const TFonteRelatorio padrao;
    double y = 0;
    // Spans all paragraphs, not one: AEntrelinha goes between lines and never above the first, so
    // three lines with a gap of 2 gain 4.
    bool primeira = true;
    for (const TParagrafoTexto& paragrafo : AParagrafos) {
        y += paragrafo.EspacoAntes;
        QString texto;
        QList<TTrechoFaixa> faixas;
        for (const TTrechoTexto& trecho : paragrafo.Trechos) {
            QString parte = trecho.Texto;
            // Replacements come before the ranges are recorded, since they change the length. A
            // break inside a run becomes a space, as breaks are expressed by separate paragraphs.
            parte.replace(QLatin1Char('\t'), QLatin1String("    "));
            parte.replace(QLatin1Char('\n'), QLatin1Char(' '));
            parte.replace(QLatin1Char('\r'), QLatin1Char(' '));
            if (parte.isEmpty())
                continue;
            faixas.append({int(texto.size()), int(texto.size() + parte.size()), &trecho.Fonte});
            texto += parte;
        }
        const TFonteRelatorio& fonteBase =
            paragrafo.Trechos.isEmpty() ? padrao : paragrafo.Trechos.first().Fonte;
        // A blank paragraph still takes a line, as high as the font of its first run, even though
        // that run is empty.
        if (texto.isEmpty()) {
            if (!primeira)
                y += AEntrelinha;
            primeira = false;
            y += AlturaLinha(fonteBase);
            ++resultado.Linhas;
            y += paragrafo.EspacoDepois;
            continue;
        }
        QTextLayout layout(texto, FonteMedida(*faixas.first().Fonte), &Dispositivo96());
        QList<QTextLayout::FormatRange> formatos;
        for (const TTrechoFaixa& faixa : faixas) {
            QTextLayout::FormatRange formato;
            formato.start = faixa.Inicio;
            formato.length = faixa.Fim - faixa.Inicio;
            formato.format.setFont(FonteMedida(*faixa.Fonte));
            formatos.append(formato);
        }
        // A single run already has its font from the layout's constructor.
        if (faixas.size() > 1)
            layout.setFormats(formatos);
        QTextOption opcao;
        opcao.setWrapMode(AQuebrar ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                   : QTextOption::NoWrap);
        // Qt always aligns left, so the x values read below are natural ones and the shifts are
        // added by hand.
        opcao.setAlignment(Qt::AlignLeft);
        layout.setTextOption(opcao);
        // Keeps the shaping data after endLayout, as the loop below asks each line for positions
        // and glyphs.
        layout.setCacheEnabled(true);

        QList<QTextLine> linhas;
        QList<double> larguras;
        layout.beginLayout();
        for (;;) {
            QTextLine linha = layout.createLine();
            if (!linha.isValid())
                break;
            // With a width of 200, a left indent of 20 and a first line indent of 10, the first
            // line has 170 and the others 180. The floor of 1 covers indents wider than the text
            // area.
            const double recuo =
                paragrafo.RecuoEsquerdo + (linhas.isEmpty() ? paragrafo.RecuoPrimeira : 0);
            const double largura = std::max(1.0, ALargura - recuo - paragrafo.RecuoDireito);
            // Without wrapping the line gets practically endless room, but the real width is kept
            // in larguras for alignment.
            linha.setLineWidth(AQuebrar ? largura : 1e7);
            linha.setPosition(QPointF(recuo, 0));
            linhas.append(linha);
            larguras.append(largura);
        }
        layout.endLayout();

        for (qsizetype n = 0; n < linhas.size(); ++n) {
            const QTextLine& linha = linhas[n];
            if (!primeira)
                y += AEntrelinha;
            primeira = false;
            // The line's ascent covers all its fonts, so runs of different sizes stand on one
            // baseline.
            const double base = y + linha.ascent();
            int inicio = linha.textStart();
            int fim = inicio + linha.textLength();
            // Spaces at the break must not count, or right-aligned lines would stop short of the
            // edge. A line of spaces alone yields no fragment but keeps its height.
            while (fim > inicio && Espaco(texto[fim - 1]))
                --fim;
            const double natural = linha.cursorToX(fim) - linha.cursorToX(inicio);
            double deslocamento = 0;
            // With 180 available and 120 used, the shift is 60 to the right or 30 to centre. An
            // unwrapped text wider than the area gets a negative shift and runs over on the left.
            if (paragrafo.Alinhamento == TAlinhamento::Direita)
                deslocamento = larguras[n] - natural;
            else if (paragrafo.Alinhamento == TAlinhamento::Centro)
                deslocamento = (larguras[n] - natural) / 2;
            // The last line of a paragraph keeps its natural spacing.
            const bool justificar = paragrafo.Alinhamento == TAlinhamento::Justificado &&
                                    AQuebrar && n + 1 < linhas.size();
            int espacos = 0;
            if (justificar)
                for (int i = inicio; i < fim; ++i)
                    espacos += Espaco(texto[i]) ? 1 : 0;
            // The spare room is shared equally: 180 available, 150 used and 5 spaces give 6 each.
            // The floor of 0 keeps a line that is too wide from being squeezed.
            const double extra =
                justificar && espacos > 0 ? std::max(0.0, larguras[n] - natural) / espacos : 0;
            // The natural extent, without the alignment shift or the justified stretch: this is
            // the width the text needs, as MedirTexto reports it.
            resultado.Largura = std::max(resultado.Largura, linha.x() + natural);
            for (const TTrechoFaixa& faixa : faixas) {
                // The part of the run that falls on this line. A fragment never mixes runs, so it
                // has one font.
                const int a = std::max(inicio, faixa.Inicio);
                const int b = std::min(fim, faixa.Fim);
                if (a >= b)
                    continue;
                if (!justificar) {
                    const double x0 = linha.cursorToX(a);
                    Adicionar(resultado, texto.mid(a, b - a), *faixa.Fonte, x0 + deslocamento, base,
                              linha.cursorToX(b) - x0, linha, a, b);
                    continue;
                }
                // Justified text becomes one fragment per word, because the spaces between them
                // grow. The count starts with the spaces of earlier runs on the line: with 6 extra
                // per space, a word after two spaces moves by 12.
                int antes = 0;
                for (int i = inicio; i < a; ++i)
                    antes += Espaco(texto[i]) ? 1 : 0;
                int i = a;
                while (i < b) {
                    if (Espaco(texto[i])) {
                        ++antes;
                        ++i;
                        continue;
                    }
                    int j = i;
                    while (j < b && !Espaco(texto[j]))
                        ++j;
                    const double x0 = linha.cursorToX(i);
                    Adicionar(resultado, texto.mid(i, j - i), *faixa.Fonte, x0 + extra * antes,
                              base, linha.cursorToX(j) - x0, linha, i, j);
                    i = j;
                }
            }
            y += linha.ascent() + linha.descent();
            ++resultado.Linhas;
        }
        y += paragrafo.EspacoDepois;
    }
    resultado.Altura = y;
    return resultado;
}

// A width of zero or less means no wrapping. Lines are stacked without a gap, and trailing spaces
// do not count in the width.
QSizeF MedirTexto(const QString& ATexto, const TFonteRelatorio& AFonte, double ALargura) {
    const TTextoDisposto disposto =
        DisporTexto(ParagrafosSimples(ATexto, AFonte, TAlinhamento::Esquerda),
                    ALargura > 0 ? ALargura : 1e7, ALargura > 0, 0);
    return QSizeF(disposto.Largura, disposto.Altura);
}
