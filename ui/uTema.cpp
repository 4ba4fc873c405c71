/*
 * Turns the theme's palette and type sizes into fonts, colours, pixel lengths and painted boxes,
 * texts and cards, and gives the painted controls their event handling. Painting runs from
 * paintEvent through the virtual Desenhar to the drawing routines, which put back the painter
 * state they change, so a caller keeps its own pen, brush and font. Event handlers set flags such
 * as FSobre and FApertado and ask for a repaint instead of painting. Mouse, keyboard and
 * accessibility clicks all end in TAcionavel::Clicar, which runs the handler under Proteger.
 * PrepararAparencia has to run before widgets rely on the theme's fonts.
 */
#include "ui/uTema.h"

#include "resources/uRecursos.h"
#include "ui/uMensagem.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <array>

// ---- Fonts -----------------------------------------------------------------------------------

QFont FonteTema(qreal ATamanho, bool AForte) {
    QFont fonte(FamiliaTexto);
    // Point sizes already follow the screen's dpi, so ATamanho must not be passed through Escala
    // first.
    fonte.setPointSizeF(ATamanho);
    fonte.setWeight(AForte ? QFont::DemiBold : QFont::Normal);
    // Anti-aliased with natural advance widths, so measured text holds on every screen.
    fonte.setStyleStrategy(QFont::PreferAntialias);
    fonte.setHintingPreference(QFont::PreferVerticalHinting);
    return fonte;
}

QFont FonteIcone(qreal ATamanho) {
    QFont fonte(FamiliaIcones);
    fonte.setPointSizeF(ATamanho);
    fonte.setStyleStrategy(QFont::PreferAntialias);
    // No hinting at all, unlike the text font: fitting the outlines to the pixel grid would
    // distort the icon shapes.
    fonte.setHintingPreference(QFont::PreferNoHinting);
    return fonte;
}

// Sets the colour in three roles because widgets differ in the one they write with: labels use
// WindowText, fields Text and buttons ButtonText. Starting from the control's own palette keeps
// its other colours. On a TControleTema a real change of font or palette arrives at changeEvent,
// which repaints it.
void AjustarFonte(QWidget* AControle, qreal ATamanho, const QColor& ACor, bool AForte) {
    AControle->setFont(FonteTema(ATamanho, AForte));
    QPalette paleta = AControle->palette();
    paleta.setColor(QPalette::WindowText, ACor);
    paleta.setColor(QPalette::Text, ACor);
    paleta.setColor(QPalette::ButtonText, ACor);
    AControle->setPalette(paleta);
}

QStringList PrepararAparencia() {
    // The fonts are registered before the first FonteTema, so the family name can be resolved when
    // the application font is set. A family that fails to load does not stop the start-up; it is
    // only reported to the caller.
    const QStringList faltando = RegistrarFontes();
    QApplication::setFont(FonteTema(TamanhoPadrao));
    QPalette paleta = QApplication::palette();
    paleta.setColor(QPalette::Window, CorFundo);
    paleta.setColor(QPalette::WindowText, CorTexto);
    paleta.setColor(QPalette::Base, CorBranca);
    paleta.setColor(QPalette::AlternateBase, CorFundo);
    paleta.setColor(QPalette::Text, CorTexto);
    paleta.setColor(QPalette::Button, CorBranca);
    paleta.setColor(QPalette::ButtonText, CorTexto);
    paleta.setColor(QPalette::Highlight, CorDestaque);
    paleta.setColor(QPalette::HighlightedText, CorBranca);
    paleta.setColor(QPalette::ToolTipBase, CorTexto);
    paleta.setColor(QPalette::ToolTipText, CorBranca);
    paleta.setColor(QPalette::Link, CorDestaque);
    // Weight 90 of 255 towards white: red goes from 92 to (92 × 165 + 255 × 90) / 255 = 149, and
    // the whole colour becomes #95A3B3.
    paleta.setColor(QPalette::PlaceholderText, Misturar(CorApoio, CorBranca, 90));
    // The two-argument setColor calls above fill every colour group, Disabled included, so these
    // three must come after them or they would be overwritten.
    paleta.setColor(QPalette::Disabled, QPalette::Text, CorApoio);
    paleta.setColor(QPalette::Disabled, QPalette::WindowText, CorApoio);
    paleta.setColor(QPalette::Disabled, QPalette::ButtonText, CorApoio);
    QApplication::setPalette(paleta);
    return faltando;
}

// ---- Colours ---------------------------------------------------------------------------------

QColor Misturar(const QColor& ACor1, const QColor& ACor2, int APeso) {
    const int peso = std::clamp(APeso, 0, 255);
    const QColor a = ACor1.toRgb();
    const QColor b = ACor2.toRgb();
    // Weight 0 gives the first colour and 255 the second exactly. The clamp keeps each result
    // within 0..255, and the division drops the fraction. Alpha is not carried over: the result is
    // opaque.
    const auto canal = [peso](int c1, int c2) { return (c1 * (255 - peso) + c2 * peso) / 255; };
    return QColor(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()));
}

// The stems are looked for anywhere in the text, so one stem covers several endings: "Cancelado"
// and "cancelada" both give CorErro. "Inativo" misses the first group and stops at "inativ",
// before "ativ" could make it green. An empty or unknown text falls through to CorApoio.
QColor CorDaSituacao(const QString& ATexto) {
    const auto contem = [&ATexto](std::initializer_list<const char*> AStems) {
        return std::any_of(AStems.begin(), AStems.end(), [&ATexto](const char* AStem) {
            return ATexto.contains(QLatin1String(AStem), Qt::CaseInsensitive);
        });
    };
    // The order matters: "inadimplente" contains "adimplente", "inativo" contains "ativ".
    if (contem({"inadimplente", "suspens"}))
        return CorAlerta;
    if (contem({"cancel", "inativ", "falec", "deslig"}))
        return CorErro;
    if (contem({"ativ", "adimplente"}))
        return CorSucesso;
    return CorApoio;
}

bool CorDeHex(const QString& ATexto, QColor& ACor) {
    QString resto = ATexto;
    resto.remove(QLatin1Char('#'));
    if (resto.size() != 6)
        return false;
    // Six hexadecimal digits only: the number reader would also take "0x", signs and blanks.
    for (const QChar c : resto) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    bool ok = false;
    // Six checked digits reach at most 0xFFFFFF, so the number always fits. "#2F6FB2" becomes
    // 0x2F6FB2, and the shifts below take out 47, 111 and 178.
    const uint valor = resto.toUInt(&ok, 16);
    if (!ok)
        return false;
    ACor = QColor((valor >> 16) & 0xFF, (valor >> 8) & 0xFF, valor & 0xFF);
    return true;
}

QString HexDaCor(const QColor& ACor) {
    const QColor rgb = ACor.toRgb();
    // Each channel is padded to two digits, so 5 is written as "05" and the result always has the
    // six digits CorDeHex demands. Alpha is not written.
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// ---- Scaling ---------------------------------------------------------------------------------

int PpiDaTela() {
    // Without an application, or with a plain QCoreApplication, there is no screen to ask, so the
    // cast guards the call. The 96 returned then makes Escala leave lengths unchanged.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* tela = QGuiApplication::primaryScreen())
            return qRound(tela->logicalDotsPerInch());
    }
    return 96;
}

int Escala(int N, int APpi) {
    // Multiply-divide rounded to the nearest, halves away from zero.
    const long long produto = static_cast<long long>(N) * APpi;
    // Half the divisor, with the sign of the product, because integer division cuts towards zero.
    // At 144 ppi, 5 gives (720 + 48) / 96 = 8 and -5 gives -8, both from a half.
    const long long metade = produto >= 0 ? 48 : -48;
    return static_cast<int>((produto + metade) / 96);
}

int Escala(int N) {
    return Escala(N, PpiDaTela());
}

// ---- Drawing ---------------------------------------------------------------------------------

void PintarCaixa(QPainter& ACanvas, const QRect& AArea, int ARaio, const QColor& AFundo,
                 const QColor& ABorda) {
    const int altura = AArea.height();
    // d is the diameter of the corner arcs. It is capped at one less than the height, the distance
    // between the centres of the first and last pixel rows: a radius of 50 in a box 20 high gives
    // 19. The lower limit of 1 keeps the arcs from vanishing in a box one pixel high.
    int d = 2 * ARaio;
    if (d > altura - 1)
        d = altura - 1;
    if (d <= 0)
        d = 1;
    // Pixel centres sit half a pixel in, so the 1-pixel border covers the outer pixel ring.
    const qreal esquerda = AArea.left() + 0.5;
    const qreal topo = AArea.top() + 0.5;
    // The arcs' far edges must land on the centre of the last pixel. With left 0, width 100 and d
    // 16, direita is 83.5 and the arc ends at 99.5, the centre of column 99.
    const qreal direita = AArea.left() + AArea.width() - d - 1 + 0.5;
    const qreal baixo = AArea.top() + (altura - 1) - d + 0.5;

    QPainterPath caminho;
    // Angles count anticlockwise from three o'clock, so sweeps of -90 walk the outline clockwise
    // from the middle left. arcTo joins each arc to the previous one with a straight line, which
    // draws the top, right and bottom edges; closing the path draws the left one.
    caminho.arcMoveTo(QRectF(esquerda, topo, d, d), 180);
    caminho.arcTo(QRectF(esquerda, topo, d, d), 180, -90);
    caminho.arcTo(QRectF(direita, topo, d, d), 90, -90);
    caminho.arcTo(QRectF(direita, baixo, d, d), 0, -90);
    caminho.arcTo(QRectF(esquerda, baixo, d, d), 270, -90);
    caminho.closeSubpath();

    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(QPen(ABorda, 1));
    ACanvas.setBrush(AFundo);
    ACanvas.drawPath(caminho);
    ACanvas.restore();
}

void EscreverTexto(QPainter& ACanvas, const QString& ATexto, const QRect& AArea,
                   unsigned AFormato) {
    // When flags conflict, centring wins over right or bottom alignment, and ftQuebra wins over
    // ftUmaLinha. ftReticencias counts only together with ftUmaLinha and without ftQuebra.
    int flags = 0;
    if (AFormato & ftCentroH)
        flags |= Qt::AlignHCenter;
    else if (AFormato & ftDireita)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (AFormato & ftCentroV)
        flags |= Qt::AlignVCenter;
    else if (AFormato & ftBaixo)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    QString texto = ATexto;
    if (AFormato & ftQuebra) {
        flags |= Qt::TextWordWrap;
    } else if (AFormato & ftUmaLinha) {
        flags |= Qt::TextSingleLine;
        // The cut is measured with the painter's current font, so that font has to be set before
        // this call.
        if (AFormato & ftReticencias)
            texto = ACanvas.fontMetrics().elidedText(texto, Qt::ElideRight, AArea.width());
    }
    ACanvas.save();
    ACanvas.setBackgroundMode(Qt::TransparentMode);
    ACanvas.setRenderHint(QPainter::TextAntialiasing, true);
    ACanvas.drawText(AArea, flags, texto);
    ACanvas.restore();
}

void EscreverTexto(QPainter& ACanvas, const QString& ATexto, const QRect& AArea, unsigned AFormato,
                   const QFont& AFonte, const QColor& ACor) {
    ACanvas.save();
    // The font goes in before the inner call, which measures the ellipsis with it.
    ACanvas.setFont(AFonte);
    ACanvas.setPen(ACor);
    EscreverTexto(ACanvas, ATexto, AArea, AFormato);
    ACanvas.restore();
}

void DesenharIcone(QPainter& ACanvas, TIcone AIcone, const QRect& AArea, unsigned AFormato,
                   qreal ATamanho, const QColor& ACor) {
    // Lets callers pass an optional icon without testing it first.
    if (AIcone == TIcone::Nenhum)
        return;
    EscreverTexto(ACanvas, TextoIcone(AIcone), AArea, AFormato | ftUmaLinha, FonteIcone(ATamanho),
                  ACor);
}

void DesenharItem(QPainter& ACanvas, const QRect& AArea, const QString& ATitulo,
                  const QString& ADescricao, bool AMarcado, TIcone AIcone) {
    // The box is inset, which leaves a gap between neighbouring cards. That margin is not painted
    // here, so the caller has to fill it.
    const QRect caixa = AArea.adjusted(Escala(4), Escala(2), -Escala(4), -Escala(2));
    if (AMarcado)
        PintarCaixa(ACanvas, caixa, Escala(8), CorSelecao, CorBordaSelecao);
    else
        PintarCaixa(ACanvas, caixa, Escala(8), CorBranca, CorBranca);

    QRect interna = caixa.adjusted(Escala(12), 0, -Escala(12), 0);
    if (AIcone != TIcone::Nenhum) {
        DesenharIcone(ACanvas, AIcone, interna, ftCentroV, TamanhoIcone, CorDestaque);
        interna.setLeft(interna.left() + Escala(32));
    }
    // The title sits on the middle line and the description starts just under it. QRect's bottom
    // is the last row inside, hence the -1 and +1: at 96 dpi, with an area from 0 and 56 high, the
    // box starts at 2 and meio is 28, the title ends on row 28, row 29 stays free and the
    // description begins on row 30.
    const int meio = caixa.top() + caixa.height() / 2;
    QRect titulo = interna;
    titulo.setBottom(meio + Escala(1) - 1);
    EscreverTexto(ACanvas, ATitulo, titulo, ftUmaLinha | ftBaixo | ftReticencias,
                  FonteTema(TamanhoPadrao, true), CorTexto);
    QRect descricao = interna;
    descricao.setTop(titulo.bottom() + 1 + Escala(1));
    EscreverTexto(ACanvas, ADescricao, descricao, ftUmaLinha | ftReticencias,
                  FonteTema(TamanhoApoio), CorApoio);
}

void AjustarBarraDeRolagem(QWidget* ABarra) {
    // At 96 dpi the 10-pixel bar less its 2-pixel margin leaves an 8-pixel thumb, so a radius of 4
    // rounds its ends fully. The zero-sized line buttons remove the arrows. The sizes are fixed
    // when this runs, so a change of dpi needs another call, which replaces the whole style sheet.
    ABarra->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: %1px; margin: 2px 2px 2px 0; }"
            "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: %4px; }"
            "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed"
            " { background: %5; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
            "QScrollBar:horizontal { background: transparent; height: %1px; margin: 0 2px 2px 2px; "
            "}"
            "QScrollBar::handle:horizontal { background: %2; border-radius: %3px; min-width: %4px; "
            "}"
            "QScrollBar::handle:horizontal:hover, QScrollBar::handle:horizontal:pressed"
            " { background: %5; }"
            "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
            "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; "
            "}")
            .arg(Escala(10))
            .arg(HexDaCor(CorBorda))
            .arg(Escala(4))
            .arg(Escala(28))
            .arg(HexDaCor(Misturar(CorBorda, CorApoio, 110))));
}

// ---- TControleTema ---------------------------------------------------------------------------

TControleTema::TControleTema(QWidget* APai) : QWidget(APai) {
    // Qt no longer clears the area before a paint event, so every Desenhar must cover the whole
    // rectangle; pixels it skips would show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    AjustarFonte(this, TamanhoPadrao, CorTexto, false);
}

QColor TControleTema::CorDoFundo() const {
    for (const QWidget* pai = parentWidget(); pai != nullptr; pai = pai->parentWidget()) {
        // The class declares no Q_OBJECT, so qobject_cast could not recognise it. CorParaFilhos by
        // default calls CorDoFundo on that ancestor, so the search climbs on from there until a
        // control gives a colour of its own or a filled widget or window is found.
        if (const auto* tema = dynamic_cast<const TControleTema*>(pai))
            return tema->CorParaFilhos();
        if (pai->autoFillBackground() || pai->isWindow())
            return pai->palette().color(pai->backgroundRole());
    }
    return CorFundo;
}

void TControleTema::Desenhar(QPainter& ACanvas) const {
    // Covers every pixel with the background, which meets the opaque-paint promise for a control
    // that draws nothing else. An override has to do the same.
    ACanvas.fillRect(rect(), CorDoFundo());
}

void TControleTema::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    Desenhar(canvas);
}

void TControleTema::enterEvent(QEnterEvent* AEvento) {
    // The flag changes before the repaint is queued, so Desenhar sees the new state through Sobre.
    FSobre = true;
    update();
    QWidget::enterEvent(AEvento);
}

void TControleTema::leaveEvent(QEvent* AEvento) {
    FSobre = false;
    update();
    QWidget::leaveEvent(AEvento);
}

void TControleTema::changeEvent(QEvent* AEvento) {
    // These are the states a painted control may show, and Desenhar runs again only when asked.
    // The event still goes to QWidget for its own handling.
    switch (AEvento->type()) {
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(AEvento);
}

void TControleTema::focusInEvent(QFocusEvent* AEvento) {
    // Repaints on both gain and loss of focus, so a focus mark drawn by a derived control appears
    // and disappears on time.
    update();
    QWidget::focusInEvent(AEvento);
}

void TControleTema::focusOutEvent(QFocusEvent* AEvento) {
    update();
    QWidget::focusOutEvent(AEvento);
}

// Needs a control with a non-empty size, since a null image cannot be painted on. A painter on an
// image starts with a default font, not the control's, so the font is set here as a paint event
// would have it. Pixels that Desenhar leaves out stay transparent.
QImage DesenharEmImagem(const TControleTema& AControle) {
    QImage imagem(AControle.size(), QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter canvas(&imagem);
    canvas.setFont(AControle.font());
    AControle.Desenhar(canvas);
    return imagem;
}

// ---- TAcionavel ------------------------------------------------------------------------------

TAcionavel::TAcionavel(QWidget* APai) : TControleTema(APai) {
    // A tab stop that a mouse click does not focus: clicking a button leaves the focus where
    // the user was typing.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void TAcionavel::SetCaption(const QString& ACaption) {
    // An equal caption causes neither a repaint nor a notice to accessibility. Otherwise the field
    // is stored first, because NomeAcessivel reads it when the new name is asked for.
    if (FCaption == ACaption)
        return;
    FCaption = ACaption;
    update();
    AvisarAcessibilidade(this, QAccessible::NameChanged);
}

void TAcionavel::Clicar() {
    if (!isEnabled())
        return;
    // A copy: the handler may replace AoClicar or close the window that owns this control.
    const std::function<void()> acao = AoClicar;
    // The control may no longer exist when this returns, so nothing after it may touch a member.
    Proteger(acao);
}

void TAcionavel::mousePressEvent(QMouseEvent* AEvento) {
    if (AEvento->button() == Qt::LeftButton)
        FApertado = true;
    TControleTema::mousePressEvent(AEvento);
}

void TAcionavel::mouseReleaseEvent(QMouseEvent* AEvento) {
    // A click needs the left button pressed and released on this control; dragging out before
    // letting go cancels it. Releasing another button in between also clears FApertado and
    // cancels. The flag is cleared before Clicar, and the base handler is skipped after a click,
    // because the handler may have destroyed the control.
    const bool clicou = FApertado && AEvento->button() == Qt::LeftButton &&
                        rect().contains(AEvento->position().toPoint());
    FApertado = false;
    if (clicou)
        Clicar();
    else
        TControleTema::mouseReleaseEvent(AEvento);
}

void TAcionavel::keyPressEvent(QKeyEvent* AEvento) {
    switch (AEvento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Accepted even when repeating, so a held key neither reaches the parent, where Enter
        // could press a dialog's default button, nor clicks more than once.
        AEvento->accept();
        if (!AEvento->isAutoRepeat())
            Clicar();
        return;
    default:
        TControleTema::keyPressEvent(AEvento);
    }
}
