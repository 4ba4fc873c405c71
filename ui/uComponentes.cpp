/*
 * Paints the themed controls and turns mouse, keyboard and accessibility actions into changes of
 * their state. Setters store a value and call update(); the const Desenhar methods later read that
 * state and paint it, covering the rectangle with a background first so rounded corners blend in.
 * The selector and the tabs compute the rectangle of a part in one method that painting and
 * accessibility share, so what is drawn and what is reported agree. User choices there go through
 * Alternar or SetAtual, which store the new state before calling AoMudar or AoTrocar. The scroll
 * area, the mark and the label build directly on Qt widgets.
 */
#include "ui/uComponentes.h"

#include "resources/uRecursos.h"
#include "ui/uImagem.h"
#include "ui/uMensagem.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// ---- Geometry of the controls below (lengths at 96 dpi, scaled with Escala where used) -------

// A card is rounder than the controls placed on it; a selector's cells and a swatch, being
// small, are tighter.
constexpr int RaioCartao = 12;
constexpr int RaioCelula = 6;
constexpr int RaioAmostra = 4;

// Buttons: one height for every button; the natural width leaves 20 at each side of the caption.
constexpr int AlturaBotao = 42;
constexpr int FolgaBotao = 20;

// Tiles: text (or the icon) starts 14 from the left, text after an icon at 46 (the icon's 12 pt
// glyph fits in the 32 between them); 10 are kept free at the right.
constexpr int EntradaOpcao = 14;
constexpr int TextoAposIcone = 46;
constexpr int SaidaOpcao = 10;
// With a second line, both lines meet just below the middle: the caption's foot is this far
// below it and the second line starts this far below the caption's foot.
constexpr int JuntaDasLinhas = 1;

// Error notice: the icon at 14, the text from 42 to 10 short of the right edge; a pale tint of
// the error colour fills it and a stronger one borders it (Misturar weights towards white).
constexpr int IconeAviso = 14;
constexpr int TextoAviso = 42;
constexpr int SaidaAviso = 10;
constexpr int TintaFundoAviso = 232;
constexpr int TintaBordaAviso = 190;

// Selector: neighbouring cells stay 2 pixels apart so their borders never merge.
constexpr int FolgaCelula = 1;

// Tabs: 16 around each title; the current tab's bar is 3 pixels thick along the bottom and 8 in
// from the tab's sides; the focus ring sits 8 in from the sides and 7 from top and bottom.
constexpr int FolgaAba = 32;
constexpr int RecuoBarraAba = 8;
constexpr int EspessuraBarraAba = 3;
constexpr int RecuoFocoAbaX = 8;
constexpr int RecuoFocoAbaY = 7;

// Swatch: the no-colour diagonal runs 4 in from the sides, from 5 above the bottom edge (its last
// pixel row and the margin) to 4 below the top.
constexpr int MargemDiagonal = 4;
constexpr int PeDiagonal = 5;

// Image frame: the picture keeps 4 clear of the border; without one, a 20 pt person icon.
constexpr int MargemImagem = 4;
constexpr qreal TamanhoIconeSemImagem = 20;

// Scroll area: one wheel notch (a delta of 120) scrolls 90 pixels.
constexpr int Entalhe = 120;
constexpr int PassoDaRoda = 90;

// Caption of a labelled control: 2 in from the left, 20 high inside its band.
constexpr int EntradaLegenda = 2;
constexpr int AlturaTextoLegenda = 20;

// A 1-pixel pen centred on pixel centres, so an anti-aliased line covers whole pixels.
constexpr qreal MeioPixel = 0.5;

// A picture scaled once per target size with the smooth filter; drawing a large photo through
// the painter's own transform would alias.
void DesenharAjustada(QPainter& ACanvas, const QImage& AImagem, const QRect& AAlvo) {
    // An empty target is normal while a widget has no size yet, and a null image means nothing
    // could be decoded; both draw nothing.
    if (AImagem.isNull() || AAlvo.isEmpty())
        return;
    // The aspect ratio is ignored here, so the caller must pass a target already in proportion:
    // TQuadroImagem computes one and TMarca keeps itself square.
    const QImage reduzida =
        AImagem.scaled(AAlvo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    ACanvas.drawImage(AAlvo, reduzida);
    ACanvas.restore();
}

} // namespace

void DesenharLegenda(QPainter& ACanvas, const QString& ATexto, int ALargura) {
    const int x = Escala(EntradaLegenda);
    EscreverTexto(ACanvas, ATexto, QRect(x, 0, ALargura - x, Escala(AlturaTextoLegenda)),
                  ftUmaLinha | ftCentroV | ftReticencias, FonteTema(TamanhoApoio, true), CorApoio);
}

// ---- TFaixa ----------------------------------------------------------------------------------

TFaixa::TFaixa(QWidget* APai) : TControleTema(APai) {}

// Setting the same colour again returns early, which spares repainting the whole subtree:
// findChildren also descends to widgets nested deeper than the direct children.
void TFaixa::SetColor(const QColor& AColor) {
    if (FColor == AColor)
        return;
    FColor = AColor;
    update();
    // Controls placed on the band take its colour as their background.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->update();
}

void TFaixa::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), FColor);
}

// ---- TCartao ---------------------------------------------------------------------------------

TCartao::TCartao(QWidget* APai) : TControleTema(APai) {}

void TCartao::Desenhar(QPainter& ACanvas) const {
    // The rounded box leaves the corner pixels uncovered, so the full rectangle takes the
    // background colour first; without this the corners would show as square.
    ACanvas.fillRect(rect(), CorDoFundo());
    PintarCaixa(ACanvas, rect(), Escala(RaioCartao), CorBranca, CorBorda);
}

// ---- TBotao ----------------------------------------------------------------------------------

TBotao::TBotao(QWidget* APai, const QString& ACaption, TEstiloBotao AEstilo)
    : TAcionavel(APai), FEstilo(AEstilo) {
    FCaption = ACaption;
    // Only the height is fixed here; the width stays as it was, and sizeHint supplies the natural
    // one to whoever lays the button out.
    resize(width(), Escala(AlturaBotao));
}

void TBotao::SetEstilo(TEstiloBotao AEstilo) {
    if (FEstilo == AEstilo)
        return;
    FEstilo = AEstilo;
    update();
}

// Measures with the same strong font that Desenhar uses, otherwise the caption could outgrow its
// button. At 96 dpi a caption 100 pixels wide gives 100 + 2 * 20 = 140 by 42.
QSize TBotao::sizeHint() const {
    const QFontMetrics medidas(FonteTema(TamanhoPadrao, true));
    return {medidas.horizontalAdvance(FCaption) + 2 * Escala(FolgaBotao), Escala(AlturaBotao)};
}

void TBotao::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    QColor fundo;
    QColor borda;
    QColor texto;
    // The disabled case is tested first, so neither the style nor the pointer being over the
    // button changes how a disabled one looks.
    if (!isEnabled()) {
        fundo = CorDesabilitado;
        borda = CorBorda;
        texto = CorApoio;
    } else if (FEstilo == ebPrincipal) {
        fundo = FSobre ? Misturar(CorDestaque, CorTexto, 60) : CorDestaque;
        // Border and fill share one colour, so the primary button has no visible outline until it
        // gets the focus.
        borda = fundo;
        texto = CorBranca;
    } else {
        fundo = FSobre ? CorSelecao : CorBranca;
        borda = CorBorda;
        texto = CorDestaque;
    }
    // Applied after the colours are chosen, so the focus border replaces the border of either
    // style.
    if (hasFocus())
        borda = CorTexto;
    PintarCaixa(ACanvas, rect(), Escala(RaioControle), fundo, borda);
    EscreverTexto(ACanvas, FCaption, rect(), ftUmaLinha | ftCentroH | ftCentroV,
                  FonteTema(TamanhoPadrao, true), texto);
}

// ---- TOpcao ----------------------------------------------------------------------------------

TOpcao::TOpcao(QWidget* APai, const QString& ACaption, TIcone AIcone)
    : TAcionavel(APai), FIcone(AIcone) {
    FCaption = ACaption;
}

void TOpcao::SetIcone(TIcone AIcone) {
    FIcone = AIcone;
    update();
}

void TOpcao::SetApoio(const QString& AApoio) {
    FApoio = AApoio;
    update();
}

void TOpcao::SetMarcada(bool AMarcada) {
    if (FMarcada == AMarcada)
        return;
    FMarcada = AMarcada;
    update();
    // In a Qt state change the flags say which states changed, not their new value. That is why
    // checked is set to true here even when the tile is being unmarked; the current value is given
    // by EstadoAcessivel.
    QAccessible::State mudou;
    mudou.checked = true;
    AvisarEstadoAcessivel(this, mudou);
}

void TOpcao::EstadoAcessivel(QAccessible::State& AEstado) const {
    AEstado.checkable = true;
    AEstado.checked = FMarcada;
}

void TOpcao::SetEscura(bool AEscura) {
    FEscura = AEscura;
    update();
}

void TOpcao::Desenhar(QPainter& ACanvas) const {
    const QColor fundoPai = CorDoFundo();
    ACanvas.fillRect(rect(), fundoPai);
    // A marked tile and one under the pointer share the same fill. In the light variant only a
    // marked tile also gets the selection border; in the dark variant the two look alike.
    const bool realce = FMarcada || FSobre;
    QColor fundo;
    QColor borda;
    QColor texto;
    QColor apoio;
    if (FEscura) {
        // A dark tile at rest takes the colour behind it for both fill and border, so only its
        // text and icon show.
        fundo = realce ? Misturar(CorTexto, CorBranca, 45) : fundoPai;
        borda = fundo;
        texto = CorBranca;
        apoio = Misturar(CorBranca, CorTexto, 90);
    } else {
        fundo = realce ? CorSelecao : CorBranca;
        borda = FMarcada ? CorBordaSelecao : CorBorda;
        texto = CorTexto;
        apoio = CorApoio;
    }
    // Overrides the border in both variants, since a dark tile's own border equals its fill and
    // would give no sign of the focus.
    if (hasFocus())
        borda = CorBordaSelecao;
    PintarCaixa(ACanvas, rect(), Escala(RaioControle), fundo, borda);

    QRect area = rect().adjusted(Escala(EntradaOpcao), 0, -Escala(SaidaOpcao), 0);
    if (FIcone != TIcone::Nenhum) {
        // The icon is drawn while area still starts at EntradaOpcao; only then does the left edge
        // move to make room for the text. Swapping the two steps would put the icon where the
        // caption goes.
        DesenharIcone(ACanvas, FIcone, area, ftCentroV, TamanhoIcone, texto);
        area.setLeft(Escala(TextoAposIcone));
    }
    if (!FApoio.isEmpty()) {
        // The first pixel row under the caption (QRect bottoms are inclusive).
        const int pe = height() / 2 + JuntaDasLinhas;
        // With a height of 50, pe is 50 / 2 + 1 = 26: the caption, aligned to the bottom, may use
        // rows up to 25, and the second line starts at row 27, which leaves row 26 free between
        // them.
        QRect titulo = area;
        titulo.setBottom(pe - 1);
        EscreverTexto(ACanvas, FCaption, titulo, ftUmaLinha | ftBaixo | ftReticencias,
                      FonteTema(TamanhoPadrao, true), texto);
        QRect segunda = area;
        segunda.setTop(pe + JuntaDasLinhas);
        EscreverTexto(ACanvas, FApoio, segunda, ftUmaLinha | ftReticencias, FonteTema(TamanhoApoio),
                      apoio);
    } else {
        // Without a second line the weight of the font tells a marked tile from the others; with
        // one, the caption is strong in both states.
        EscreverTexto(ACanvas, FCaption, area, ftUmaLinha | ftCentroV | ftReticencias,
                      FonteTema(TamanhoPadrao, FMarcada), texto);
    }
}

// ---- TBotaoIcone -----------------------------------------------------------------------------

TBotaoIcone::TBotaoIcone(QWidget* APai, TIcone AIcone) : TAcionavel(APai), FIcone(AIcone) {}

void TBotaoIcone::SetIcone(TIcone AIcone) {
    FIcone = AIcone;
    update();
}

void TBotaoIcone::SetFundo(const QColor& AFundo) {
    FFundo = AFundo;
    update();
}

QString TBotaoIcone::NomeAcessivel() const {
    return accessibleName().isEmpty() ? toolTip() : accessibleName();
}

void TBotaoIcone::Desenhar(QPainter& ACanvas) const {
    // The fill comes from FFundo and not from CorDoFundo, so a button placed on anything but white
    // needs SetFundo to blend in.
    ACanvas.fillRect(rect(), FFundo);
    const QColor cor = !isEnabled() ? CorBorda : FSobre ? CorDestaque : CorApoio;
    DesenharIcone(ACanvas, FIcone, rect(), ftCentroH | ftCentroV, TamanhoIcone, cor);
}

// ---- TAviso ----------------------------------------------------------------------------------

TAviso::TAviso(QWidget* APai) : TControleTema(APai) {
    // An explicit hide is remembered by Qt, so showing the parent does not bring up a notice that
    // has no text yet.
    hide();
}

void TAviso::SetTexto(const QString& ATexto) {
    FTexto = ATexto;
    // Visibility changes before the accessibility events go out, so a tool that reacts to the
    // alert finds the notice already showing.
    setVisible(!FTexto.isEmpty());
    update();
    // The accessible name is the text itself, so a change of name is reported even when the text
    // is cleared; the alert is sent only when there is something to read.
    AvisarAcessibilidade(this, QAccessible::NameChanged);
    if (!FTexto.isEmpty())
        AvisarAcessibilidade(this, QAccessible::Alert);
}

void TAviso::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    PintarCaixa(ACanvas, rect(), Escala(RaioControle),
                Misturar(CorErro, CorBranca, TintaFundoAviso),
                Misturar(CorErro, CorBranca, TintaBordaAviso));
    DesenharIcone(ACanvas, TIcone::Erro, rect().adjusted(Escala(IconeAviso), 0, 0, 0), ftCentroV,
                  TamanhoIcone, CorErro);
    const QFont fonte = FonteTema(TamanhoApoio);
    // At 96 dpi a notice 300 wide leaves 300 - 10 - 42 = 248 pixels for the text.
    const int largura = width() - Escala(SaidaAviso) - Escala(TextoAviso);
    // Wrapped text is centred by hand: it is measured at the drawing width in a rectangle tall
    // enough not to limit it, and the free height is split in two. The minimum of 1 keeps the
    // measuring rectangle valid when the notice is narrower than its margins.
    const QRect medida = QFontMetrics(fonte).boundingRect(QRect(0, 0, std::max(largura, 1), 10000),
                                                          Qt::TextWordWrap, FTexto);
    // Text taller than the notice starts at the top, so its first lines stay visible instead of
    // being pushed above the edge.
    const int topo = std::max(0, (height() - medida.height()) / 2);
    EscreverTexto(ACanvas, FTexto, QRect(Escala(TextoAviso), topo, largura, height() - topo),
                  ftQuebra, fonte, CorErro);
}

// ---- TSeletor --------------------------------------------------------------------------------

TSeletor::TSeletor(QWidget* APai) : TAcionavel(APai) {}

void TSeletor::SetOpcoes(const QStringList& AOpcoes) {
    FOpcoes = AOpcoes;
    // The cursor must stay on an existing option when the list shrinks. The inner max keeps the
    // upper bound at 0 for an empty list, because std::clamp requires that it not be below the
    // lower one. FTexto is left alone, so its length can differ from the number of options.
    FCursor = std::clamp(FCursor, 0, std::max(0, int(FOpcoes.size()) - 1));
    update();
}

void TSeletor::SetTexto(const QString& ATexto) {
    if (FTexto == ATexto)
        return;
    FTexto = ATexto;
    update();
}

QString TSeletor::So(int AIndice, int ATotal) {
    // So(1, 3) gives "010" and So(-1, 3) gives "000"; a negative total counts as 0 and gives an
    // empty string.
    QString texto(std::max(ATotal, 0), QLatin1Char('0'));
    if (AIndice >= 0 && AIndice < ATotal)
        texto[AIndice] = QLatin1Char('1');
    return texto;
}

int TSeletor::Indice() const {
    // In multiple mode this finds just the first selected option; the others have to be read from
    // Texto.
    return int(FTexto.indexOf(QLatin1Char('1')));
}

// Clicks, the keyboard and accessibility all end up here. In single mode the chosen option
// replaces the former one, and choosing it again changes nothing, so it cannot be switched off
// this way.
void TSeletor::Alternar(int AIndice) {
    const int n = int(FOpcoes.size());
    if (AIndice < 0 || AIndice >= n)
        return;
    FCursor = AIndice;
    QString novo;
    if (FMultiplo) {
        novo = FTexto;
        // The text may be shorter than the list of options, so it is padded before being indexed.
        // With three options and the text "1", toggling option 2 first makes "100" and then "101".
        while (novo.size() < n)
            novo += QLatin1Char('0');
        novo[AIndice] = novo[AIndice] == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    } else {
        novo = So(AIndice, n);
    }
    // Repaints before the comparison because the cursor may have moved even when the selection
    // stays the same.
    update();
    if (novo == FTexto)
        return;
    // Stored before the callback runs, so a handler of AoMudar already reads the new selection
    // through Texto or Indice.
    FTexto = novo;
    Proteger(AoMudar);
}

QRect TSeletor::Celula(int AIndice) const {
    const int n = std::max(1, int(FOpcoes.size()));
    // Multiplying before dividing spreads the remainder over the cells, so the last one ends
    // exactly at the control's edge. With a width of 100 and three options the limits are 0, 33,
    // 66 and 100.
    const int x0 = width() * AIndice / n;
    const int x1 = width() * (AIndice + 1) / n;
    const int topo = FCaption.isEmpty() ? 0 : Escala(AlturaDaLegenda);
    const int esquerda = x0 + FolgaCelula;
    // One pixel is dropped at each side: between the limits 0 and 33 the cell covers pixels 1 to
    // 31, and the next one starts at 34, so pixels 32 and 33 stay free.
    return QRect(esquerda, topo, (x1 - FolgaCelula) - esquerda, height() - topo);
}

TParteAcessivel TSeletor::ParteAcessivel(int AIndice) const {
    TParteAcessivel parte;
    parte.Papel = FMultiplo ? QAccessible::CheckBox : QAccessible::RadioButton;
    parte.Nome = FOpcoes.value(AIndice);
    parte.Area = Celula(AIndice);
    parte.Marcavel = true;
    // An option beyond the end of the text counts as not selected, the same test Desenhar makes,
    // so the reported state matches the painted one.
    parte.Marcada = AIndice < FTexto.size() && FTexto[AIndice] == QLatin1Char('1');
    parte.Atual = AIndice == FCursor;
    return parte;
}

void TSeletor::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    if (!FCaption.isEmpty())
        DesenharLegenda(ACanvas, FCaption, width());
    for (int i = 0; i < FOpcoes.size(); ++i) {
        const QRect celula = Celula(i);
        const bool marcada = i < FTexto.size() && FTexto[i] == QLatin1Char('1');
        if (marcada) {
            PintarCaixa(ACanvas, celula, Escala(RaioCelula), CorSelecao, CorBordaSelecao);
            EscreverTexto(ACanvas, FOpcoes[i], celula, ftUmaLinha | ftCentroH | ftCentroV,
                          FonteTema(TamanhoApoio, true), CorDestaque);
        } else {
            // The cursor needs its own border only on unselected cells; a selected one already has
            // the selection border.
            const bool cursor = hasFocus() && i == FCursor;
            PintarCaixa(ACanvas, celula, Escala(RaioCelula), CorBranca,
                        cursor ? CorBordaSelecao : CorBorda);
            EscreverTexto(ACanvas, FOpcoes[i], celula, ftUmaLinha | ftCentroH | ftCentroV,
                          FonteTema(TamanhoApoio), CorApoio);
        }
    }
}

void TSeletor::mousePressEvent(QMouseEvent* AEvento) {
    // The conversion below divides by the width and clamps to n - 1, so an empty control or an
    // empty list must not reach it.
    if (AEvento->button() != Qt::LeftButton || FOpcoes.isEmpty() || width() <= 0) {
        TAcionavel::mousePressEvent(AEvento);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int n = int(FOpcoes.size());
    const int x = int(AEvento->position().x());
    // The inverse of Celula's division: at x = 150 in a width of 300 with three options, 150 * 3 /
    // 300 selects option 1. The clamp brings a position on or past an edge back to the nearest
    // option.
    Alternar(std::clamp(x * n / width(), 0, n - 1));
}

void TSeletor::keyPressEvent(QKeyEvent* AEvento) {
    const int n = int(FOpcoes.size());
    switch (AEvento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Alternar(FCursor);
        break;
    // The arrows move just the cursor and stop at both ends; the selection and AoMudar wait for
    // Space or Enter.
    case Qt::Key_Left:
        FCursor = std::max(0, FCursor - 1);
        update();
        break;
    case Qt::Key_Right:
        FCursor = std::clamp(FCursor + 1, 0, std::max(0, n - 1));
        update();
        break;
    default:
        TAcionavel::keyPressEvent(AEvento);
        // Returns without accepting the event, because the base class has already decided what
        // becomes of it.
        return;
    }
    AEvento->accept();
}

// ---- TAbas -----------------------------------------------------------------------------------

TAbas::TAbas(QWidget* APai) : TAcionavel(APai) {}

void TAbas::SetTitulos(const QStringList& ATitulos) {
    FTitulos = ATitulos;
    FAtual = 0;
    update();
}

void TAbas::SetAtual(int AAtual) {
    if (AAtual < 0 || AAtual >= FTitulos.size() || AAtual == FAtual)
        return;
    FAtual = AAtual;
    update();
    // Called last, so a handler that reads Atual() gets the new tab.
    Proteger(AoTrocar);
}

// Adds up the widths of the tabs before AIndice, measured in the strong font used for painting. At
// 96 dpi titles 50 and 70 pixels wide give tabs at x = 0, 82 wide, and at x = 82, 102 wide. An
// index out of range gives a null rectangle, which contains no point.
QRect TAbas::Aba(int AIndice) const {
    const QFontMetrics medidas(FonteTema(TamanhoPadrao, true));
    int x = 0;
    for (int i = 0; i < FTitulos.size(); ++i) {
        const int largura = medidas.horizontalAdvance(FTitulos[i]) + Escala(FolgaAba);
        if (i == AIndice)
            return QRect(x, 0, largura, height());
        x += largura;
    }
    return {};
}

TParteAcessivel TAbas::ParteAcessivel(int AIndice) const {
    TParteAcessivel parte;
    parte.Papel = QAccessible::PageTab;
    parte.Nome = FTitulos.value(AIndice);
    parte.Area = Aba(AIndice);
    parte.Selecionada = AIndice == FAtual;
    // Tabs have no cursor apart from the selection, unlike the selector, so the current part is
    // the selected one.
    parte.Atual = parte.Selecionada;
    return parte;
}

void TAbas::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    // The line along the bottom is drawn first, so that the bar of the current tab covers it.
    ACanvas.fillRect(QRect(0, height() - 1, width(), 1), CorBorda);
    const QFont fonte = FonteTema(TamanhoPadrao, true);
    for (int i = 0; i < FTitulos.size(); ++i) {
        const QRect aba = Aba(i);
        const bool atual = i == FAtual;
        EscreverTexto(ACanvas, FTitulos[i], aba, ftUmaLinha | ftCentroH | ftCentroV, fonte,
                      atual ? CorDestaque : CorApoio);
        if (!atual)
            continue;
        const int recuo = Escala(RecuoBarraAba);
        // The + 1 is there because bottom() is the last row inside the rectangle: in a tab 40 high
        // it is 39, so the bar starts at 37 and fills rows 37 to 39.
        ACanvas.fillRect(QRect(aba.left() + recuo, aba.bottom() - EspessuraBarraAba + 1,
                               aba.width() - 2 * recuo, EspessuraBarraAba),
                         CorDestaque);
        if (hasFocus()) {
            ACanvas.save();
            ACanvas.setPen(QPen(CorBordaSelecao, 1, Qt::DotLine));
            ACanvas.setBrush(Qt::NoBrush);
            // A 1-pixel outline drawn on a rectangle covers one pixel more at the right and the
            // bottom, hence the - 1.
            const int x = Escala(RecuoFocoAbaX);
            const int y = Escala(RecuoFocoAbaY);
            ACanvas.drawRect(aba.adjusted(x, y, -x - 1, -y - 1));
            ACanvas.restore();
        }
    }
}

void TAbas::mousePressEvent(QMouseEvent* AEvento) {
    if (AEvento->button() != Qt::LeftButton) {
        TAcionavel::mousePressEvent(AEvento);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < FTitulos.size(); ++i) {
        // A click to the right of the last tab matches none of them and just takes the focus. The
        // loop ends after SetAtual, since AoTrocar may have run arbitrary code by then.
        if (Aba(i).contains(AEvento->position().toPoint())) {
            SetAtual(i);
            break;
        }
    }
}

void TAbas::keyPressEvent(QKeyEvent* AEvento) {
    switch (AEvento->key()) {
    case Qt::Key_Left:
        // SetAtual ignores an index outside the list, so the arrows need no check here: they stop
        // at the first and last tabs without wrapping, and the key counts as handled even there.
        SetAtual(FAtual - 1);
        AEvento->accept();
        return;
    case Qt::Key_Right:
        SetAtual(FAtual + 1);
        AEvento->accept();
        return;
    default:
        TAcionavel::keyPressEvent(AEvento);
    }
}

// ---- TAmostra --------------------------------------------------------------------------------

TAmostra::TAmostra(QWidget* APai) : TAcionavel(APai) {}

QString TAmostra::NomeAcessivel() const {
    if (!accessibleName().isEmpty())
        return accessibleName();
    QColor cor;
    // The same CorDeHex test decides what Desenhar paints, so the name and the picture agree on
    // whether there is a colour. The name is rebuilt from the parsed colour and not copied from
    // the caption.
    return CorDeHex(FCaption, cor) ? HexDaCor(cor) : QStringLiteral("Sem cor");
}

void TAmostra::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorBranca);
    QColor cor;
    if (CorDeHex(FCaption, cor)) {
        PintarCaixa(ACanvas, rect(), Escala(RaioAmostra), cor,
                    FSobre || hasFocus() ? CorDestaque : CorApoio);
        return;
    }
    PintarCaixa(ACanvas, rect(), Escala(RaioAmostra), CorBranca, CorApoio);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(QPen(CorErro, 1));
    const int margem = Escala(MargemDiagonal);
    // In a swatch of 24 by 24 at 96 dpi the line runs from (4.5, 19.5) to (20.5, 4.5).
    ACanvas.drawLine(QPointF(margem + MeioPixel, height() - Escala(PeDiagonal) + MeioPixel),
                     QPointF(width() - margem + MeioPixel, margem + MeioPixel));
    ACanvas.restore();
}

// ---- TQuadroImagem ---------------------------------------------------------------------------

TQuadroImagem::TQuadroImagem(QWidget* APai) : TControleTema(APai) {}

// Defined here because unique_ptr needs the complete TImagem to delete it, and the header only
// declares that class.
TQuadroImagem::~TQuadroImagem() = default;

void TQuadroImagem::Exibir(const QByteArray& AConteudo) {
    // The old picture goes first, so bytes that fail to decode leave an empty frame and not the
    // previous image. Exceptions other than EImagem still reach the caller.
    FImagem.reset();
    if (!AConteudo.isEmpty()) {
        try {
            FImagem = std::make_unique<TImagem>(AConteudo);
        } catch (const EImagem&) {
            // An unreadable picture simply leaves the frame empty.
        }
    }
    update();
}

void TQuadroImagem::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    PintarCaixa(ACanvas, rect(), Escala(RaioControle), CorBranca, CorBorda);
    if (!FImagem) {
        DesenharIcone(ACanvas, TIcone::Pessoa, rect(), ftCentroH | ftCentroV, TamanhoIconeSemImagem,
                      CorBorda);
        return;
    }
    const int margem = Escala(MargemImagem);
    const QRect area = rect().adjusted(margem, margem, -margem, -margem);
    const QImage& imagem = FImagem->Desenho();
    // The smaller of the two ratios makes the whole picture fit. In an area of 92 by 92 an image
    // of 184 by 92 has ratios 0.5 and 1; 0.5 wins and it is drawn 92 by 46. There is no upper
    // limit of 1, so small pictures are enlarged.
    const double escala =
        std::min(double(area.width()) / imagem.width(), double(area.height()) / imagem.height());
    // Truncation could turn a very thin picture's short side into 0, which DesenharAjustada would
    // skip; one pixel is the least drawn.
    const QSize tamanho(std::max(1, int(imagem.width() * escala)),
                        std::max(1, int(imagem.height() * escala)));
    // Half of the unused space goes on each side: 46 free rows out of 92 put the picture 23 below
    // the top of the area.
    const QRect alvo(area.left() + (area.width() - tamanho.width()) / 2,
                     area.top() + (area.height() - tamanho.height()) / 2, tamanho.width(),
                     tamanho.height());
    DesenharAjustada(ACanvas, imagem, alvo);
}

// ---- TRolagem --------------------------------------------------------------------------------

TRolagem::TRolagem(QWidget* APai) : QScrollArea(APai) {
    setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar the content is expected to fit the width; only the vertical
    // direction offers one.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setTracking(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorFundo);
    setPalette(paleta);
    setBackgroundRole(QPalette::Window);
    // The viewport covers the scroll area's interior, so it too must use the Window role and fill
    // itself for the page colour to show.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    AjustarBarraDeRolagem(verticalScrollBar());
}

void TRolagem::wheelEvent(QWheelEvent* AEvento) {
    const int delta = AEvento->angleDelta().y();
    // A purely horizontal movement has no vertical delta and is left to Qt.
    if (delta == 0) {
        QScrollArea::wheelEvent(AEvento);
        return;
    }
    QScrollBar* barra = verticalScrollBar();
    // Turning the wheel away gives a positive delta and moves up, hence the subtraction. At 96 dpi
    // a delta of 120 moves 90 pixels and a touchpad's 60 moves 45; setValue keeps the result
    // within the bar's range.
    barra->setValue(barra->value() - delta * Escala(PassoDaRoda) / Entalhe);
    // Accepted even when the bar is already at an end, so the movement does not pass on to an
    // outer scroll area.
    AEvento->accept();
}

// ---- TMarca ----------------------------------------------------------------------------------

TMarca::TMarca(QWidget* APai) : QWidget(APai) {}

const QImage& TMarca::Imagem() {
    static const QImage imagem = [] {
        // The resources are initialised before the picture is read from them. The static runs this
        // once, on first use, and the returned reference stays valid afterwards.
        IniciarRecursos();
        return QImage(RecursoMarca);
    }();
    return imagem;
}

void TMarca::Posicionar(int AEsquerda, int ATopo, int AAltura) {
    // The mark is square.
    setGeometry(AEsquerda, ATopo, AAltura, AAltura);
}

void TMarca::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    // At the side it was reduced to at build time the small picture gives the same pixels
    // as reducing the large one here.
    if (size() == QSize(LadoDaMarcaDesenhada, LadoDaMarcaDesenhada)) {
        static const QImage desenhada = MarcaDesenhada();
        // If the small picture is null, painting falls through to reducing the large one, so the
        // mark still appears.
        if (!desenhada.isNull()) {
            DesenharAjustada(canvas, desenhada, rect());
            return;
        }
    }
    DesenharAjustada(canvas, Imagem(), rect());
}

// ---- TRotulo ---------------------------------------------------------------------------------

TRotulo::TRotulo(QWidget* APai) : QLabel(APai) {
    // Without this QLabel would guess the format and render text that looks like HTML as markup.
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
}

TRotulo* TRotulo::Novo(QWidget* APai, const QString& ATexto, qreal ATamanho, const QColor& ACor,
                       bool AForte) {
    // With a null APai there is no owner, and the caller has to delete the label.
    auto* rotulo = new TRotulo(APai); // owned by APai
    rotulo->setText(ATexto);
    AjustarFonte(rotulo, ATamanho, ACor, AForte);
    return rotulo;
}
