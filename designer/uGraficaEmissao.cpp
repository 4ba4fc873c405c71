/*
 * Turns a design into a prepared report and also draws a single face as a picture. Preparar walks
 * the sheets and hands each to Pagina, which first asks TextosVivos which texts can stand alone,
 * then paints the sheet without them, and last lays one memo per text run over that picture. The
 * order matters: the set of left-out texts has to be known before painting, or a text would print
 * twice. Layout is in millimetres throughout; pictures convert to pixels through PixelsDaFolha and
 * report objects through UnidadesPorMm.
 */
#include "designer/uGraficaEmissao.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double PixelsPorMm = PontosPorPolegada / 25.4;
// An A3 sheet at 300 dpi: the largest picture a sheet or face is drawn into.
const qint64 MaximoPixels = qint64(std::lround(297 * PixelsPorMm)) * std::lround(420 * PixelsPorMm);

// Whole values lose their decimals and others keep one, with a decimal comma: 210 gives "210" and
// 85.6 gives "85,6".
QString Mm(double AValor) {
    return QString::number(AValor, 'f', AValor == std::floor(AValor) ? 0 : 1)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// A blank page is never handed on as printed: a picture that cannot be allocated is an error.
QImage Quadro(double ALarguraMm, double AAlturaMm) {
    // Measured first, so a sheet that is too large is refused before any memory is asked for.
    const QSize pixels = PixelsDaFolha(ALarguraMm, AAlturaMm);
    QImage quadro(pixels, QImage::Format_RGB32);
    if (quadro.isNull())
        throw EModelo(QStringLiteral("Não há memória para desenhar a folha de %1 × %2 mm.")
                          .arg(Mm(ALarguraMm), Mm(AAlturaMm)));
    // 300 / 0.0254 rounds to 11811 dots per metre. The image carries this, so a saved picture
    // keeps its physical size.
    const int porMetro = int(std::lround(PontosPorPolegada / 0.0254));
    quadro.setDotsPerMeterX(porMetro);
    quadro.setDotsPerMeterY(porMetro);
    // A new QImage holds undefined pixels, so the paper has to be painted white before anything is
    // drawn on it.
    quadro.fill(Qt::white);
    return quadro;
}

// Tells whether an element drawn later may hide a text under it. Pictures, lines and codes count
// as covering whatever their style; plain texts and rectangles count when their background is
// visible. A field that is Suspenso counts even without a background.
bool Cobre(const TElemento& AElemento) {
    switch (AElemento.Tipo()) {
    case TTipoElemento::teLinha:
    case TTipoElemento::teLogo:
    case TTipoElemento::teImagem:
    case TTipoElemento::teFotoSocio:
    case TTipoElemento::teQrcode:
        return true;
    case TTipoElemento::teCampo:
        return AElemento.Suspenso() ||
               TPintor::Visivel(AElemento.Estilo().Texto(QStringLiteral("background")));
    case TTipoElemento::teTexto:
    case TTipoElemento::teRetangulo:
        return TPintor::Visivel(AElemento.Estilo().Texto(QStringLiteral("background")));
    }
    return true;
}

// Restores the cursor however preparing ends.
struct TCursorOcupado {
    bool Ativo = false;
    TCursorOcupado() {
        // Override cursors need a QGuiApplication; under a plain QCoreApplication nothing is set
        // and Ativo stays false, so the destructor restores nothing. Qt stacks these cursors, so a
        // restore without its own set would undo someone else's.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            Ativo = true;
        }
    }
    ~TCursorOcupado() {
        if (Ativo)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    TCursorOcupado(const TCursorOcupado&) = delete;
    TCursorOcupado& operator=(const TCursorOcupado&) = delete;
};

} // namespace

QSize PixelsDaFolha(double ALarguraMm, double AAlturaMm) {
    // Each side is at least one pixel, even for a zero or negative size. An A4 width of 210 mm
    // gives 210 × 11.811 = 2480.3, so 2480 pixels.
    const qint64 largura = std::max<qint64>(1, std::llround(ALarguraMm * PixelsPorMm));
    const qint64 altura = std::max<qint64>(1, std::llround(AAlturaMm * PixelsPorMm));
    // The limit is on the area, not on each side, so a long narrow sheet passes while its product
    // stays within 3508 × 4961 pixels. That also keeps both sides within int for the cast below.
    if (!(largura * altura <= MaximoPixels))
        throw EModelo(QStringLiteral("A folha de %1 × %2 mm é grande demais para imprimir a "
                                     "300 dpi: o máximo é o tamanho A3 (297 × 420 mm).")
                          .arg(Mm(ALarguraMm), Mm(AAlturaMm)));
    return QSize(int(largura), int(altura));
}

QImage ImagemDaFace(TPintor& APintor, const TModeloGrafico& AModelo, TFace AFace) {
    const double w = AModelo.LarguraMm();
    const double h = AModelo.AlturaMm();
    QImage quadro = Quadro(w, h);
    QPainter pincel(&quadro);
    TPintor::Preparar(pincel);
    // The scale comes from the rounded pixel size, not from PixelsPorMm, so the face fills the
    // picture to its last row and column. From here on the painter works in millimetres.
    pincel.scale(quadro.width() / w, quadro.height() / h);
    APintor.Face(pincel, AModelo, AFace, QRectF(0, 0, w, h));
    pincel.end();
    return quadro;
}

TEmissorGrafica::TEmissorGrafica() : FRelatorio(std::make_unique<TRelatorio>()) {}

std::vector<const TElemento*>
TEmissorGrafica::TextosVivos(TPintor& APintor, const TModeloGrafico& AModelo, TFace AFace) {
    const QRectF pagina(0, 0, AModelo.LarguraMm(), AModelo.AlturaMm());
    const std::vector<TElemento*> ordem = AModelo.EmOrdem(AFace);
    std::vector<const TElemento*> vivos;
    for (size_t i = 0; i < ordem.size(); ++i) {
        const TElemento& e = *ordem[i];
        // Anything translucent stays in the picture, since the memos are printed in a solid
        // colour.
        if (!e.TemTexto() || e.Estilo().Numero(QStringLiteral("opacity")) < 1)
            continue;
        // Rotated texts stay in the picture too. The angle is ignored for a Suspenso element.
        if (!e.Suspenso() && e.Estilo().Numero(QStringLiteral("rotacaoGraus")) != 0)
            continue;
        const QRectF caixa = TPintor::Area(e, pagina);
        bool coberto = false;
        // Elements after i in drawing order are painted over it, so those are the ones tested.
        // Boxes that merely share an edge do not intersect.
        for (size_t j = i + 1; j < ordem.size() && !coberto; ++j)
            coberto = Cobre(*ordem[j]) && TPintor::Area(*ordem[j], pagina).intersects(caixa);
        if (coberto)
            continue;
        // A run may pass its box by 0.2 mm, which absorbs measuring differences; beyond that the
        // whole element stays in the picture. An element without runs passes this test and simply
        // yields no memo.
        const QRectF folga = caixa.adjusted(-0.2, -0.2, 0.2, 0.2);
        bool dentro = true;
        for (const TTrecho& t : APintor.Trechos(e, pagina))
            dentro = dentro && folga.contains(QRectF(t.X, t.Y, t.Largura, t.Altura));
        if (dentro)
            vivos.push_back(&e);
    }
    return vivos;
}

void TEmissorGrafica::Pagina(const TModeloGrafico& AModelo, TPintor& APintor, const TFolha& AFolha,
                             int ANumero) {
    TPaginaRelatorio& pagina = FRelatorio->NovaPagina();
    pagina.Nome = QStringLiteral("Folha%1").arg(ANumero);
    pagina.DefinirOrientacao(TOrientacao::Retrato);
    pagina.DefinirPapel(AFolha.Largura, AFolha.Altura);
    pagina.DefinirMargens(0);
    TBanda& banda = pagina.NovaBanda(TTipoBanda::Titulo, QStringLiteral("Folha"),
                                     AFolha.Altura * UnidadesPorMm);

    // Kept parallel to AFolha.Faces: vivos[f] belongs to face f in the loop further down. semTexto
    // joins the same elements for the whole sheet, as the painter wants them.
    std::vector<std::vector<const TElemento*>> vivos;
    TPintor::TSemTexto semTexto;
    for (const TFaceNaFolha& face : AFolha.Faces) {
        vivos.push_back(TextosVivos(APintor, AModelo, face.Face));
        semTexto.insert(vivos.back().begin(), vivos.back().end());
    }

    QImage quadro = Quadro(AFolha.Largura, AFolha.Altura);
    {
        // The inner block ends the painter before the finished picture is given to the report.
        QPainter pincel(&quadro);
        TPintor::Preparar(pincel);
        pincel.scale(quadro.width() / AFolha.Largura, quadro.height() / AFolha.Altura);
        APintor.Folha(pincel, AModelo, AFolha, &semTexto);
    }
    TFigura& figura =
        banda.NovaFigura(QStringLiteral("Arte"), QRectF(0, 0, AFolha.Largura * UnidadesPorMm,
                                                        AFolha.Altura * UnidadesPorMm));
    figura.ManterProporcao = false;
    figura.DefinirImagem(quadro);

    const QRectF propria(0, 0, AModelo.LarguraMm(), AModelo.AlturaMm());
    int n = 0;
    for (size_t f = 0; f < AFolha.Faces.size(); ++f) {
        const QTransform t = TPintor::NaFolha(AModelo, AFolha.Faces[f]);
        // The square root of the determinant is the length scale of the placement, whatever its
        // rotation: a transform that halves both sides has determinant 0.25 and gives 0.5.
        const double escala = std::sqrt(std::abs(t.determinant()));
        // Face-list order, as the faces keep their elements.
        for (const auto& elemento : AModelo.GetFace(AFolha.Faces[f].Face)) {
            if (std::find(vivos[f].begin(), vivos[f].end(), elemento.get()) == vivos[f].end())
                continue;
            for (const TTrecho& trecho : APintor.Trechos(*elemento, propria)) {
                const QRgb cor = TPintor::CorDoTexto(trecho.Cor, 1);
                if (cor == 0 || trecho.Texto.isEmpty())
                    continue;
                TFonteRelatorio fonte;
                fonte.Familia = trecho.Fonte.Familia;
                // Heights keep their fractions: a rounded size would not match the picture.
                fonte.Altura = trecho.Fonte.Pontos * escala * 96.0 / 72.0;
                fonte.Exata = true;
                fonte.Negrito = (trecho.Fonte.Estilo & TFonteTexto::Negrito) != 0;
                fonte.Italico = (trecho.Fonte.Estilo & TFonteTexto::Italico) != 0;
                fonte.Sublinhado = (trecho.Fonte.Estilo & TFonteTexto::Sublinhado) != 0;
                fonte.Cor = QColor(qRed(cor), qGreen(cor), qBlue(cor));
                // The engine puts the baseline one of its own ascents below the memo's top;
                // the memo is moved so that it lands on the run's baseline.
                const QPointF base = t.map(QPointF(
                    trecho.X, trecho.Y + APintor.Diagramador().Medidor().Ascendente(trecho.Fonte)));
                const double topo =
                    base.y() * UnidadesPorMm - QFontMetricsF(FonteMedida(fonte)).ascent();
                // n runs on across the sheet's faces, so names such as "Texto2_1" and "Texto2_2"
                // do not repeat. The extra 2 mm extends the box to the right and downwards, which
                // leaves the starting point of the text where it was computed.
                TMemo& memo = banda.NovoMemo(QStringLiteral("Texto%1_%2").arg(ANumero).arg(++n),
                                             QRectF(base.x() * UnidadesPorMm, topo,
                                                    (trecho.Largura * escala + 2) * UnidadesPorMm,
                                                    (trecho.Altura * escala + 2) * UnidadesPorMm),
                                             trecho.Texto);
                // The text is final and already split into runs, so the engine must neither
                // evaluate nor wrap it. Padding and line gap are zero because the position above
                // allows for none.
                memo.Expressoes = false;
                memo.Quebrar = false;
                memo.FolgaX = 0;
                memo.FolgaY = 0;
                memo.Entrelinha = 0;
                memo.Fonte = fonte;
            }
        }
    }
}

void TEmissorGrafica::Preparar(const TModeloGrafico& AModelo, TPintor& APintor,
                               const QString& ATitulo) {
    const TCursorOcupado ocupado;
    FRelatorio->Limpar();
    FRelatorio->Impressora = QStringLiteral("Default");
    FRelatorio->Nome = ATitulo;
    const std::vector<TFolha> folhas = TFolha::De(AModelo);
    try {
        int numero = 0;
        for (const TFolha& folha : folhas)
            Pagina(AModelo, APintor, folha, ++numero);
    } catch (const EModelo& erro) {
        // Pages built before the failing sheet are dropped, so no partial document is left behind.
        FRelatorio->Limpar();
        throw EModelo(QStringLiteral("Não foi possível montar o documento.\n") + erro.Mensagem());
    }
    // A page count other than the sheet count is also a failure, even when the engine reports
    // none: two sheets that come out as three pages are refused. The message is then made from the
    // two counts.
    if (!FRelatorio->Preparar() || FRelatorio->PaginasPreparadas().size() != folhas.size()) {
        QStringList erros = FRelatorio->Erros();
        if (erros.isEmpty())
            erros << QStringLiteral("O documento saiu com %1 página(s) em vez de %2.")
                         .arg(FRelatorio->PaginasPreparadas().size())
                         .arg(folhas.size());
        throw EModelo(QStringLiteral("Não foi possível montar o documento.\n") +
                      erros.join(QLatin1Char('\n')));
    }
}
