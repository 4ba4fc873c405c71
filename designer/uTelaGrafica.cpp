/*
 * Lets the user edit one face of a design with mouse and keyboard. TPrancha paints the sheet with
 * its selection and turns input into calls on a TEdicao, while TTelaGrafica scrolls and zooms that
 * board. A press stores the start point, the handle and the original areas; each move is worked
 * out from those, and the release registers the change or applies the lasso. The face is cached in
 * FArte, which has to be cleared when the design changes. Organizar derives the scale from
 * viewport and zoom and must run after either changes.
 */
#include "designer/uTelaGrafica.h"

#include "designer/uGraficaDesenho.h"
#include "designer/uGraficaEdicao.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Where each handle sits along the box, in halves of its width and height.
constexpr int AlcaX[8] = {0, 1, 2, 2, 2, 1, 0, 0};
// Read as pairs, the tables run clockwise from the top left: 0 is (0,0), 3 is (2,1), the middle of
// the right side, and 7 is (0,1), the middle of the left. CursorDaAlca and Redimensionado depend
// on this numbering.
constexpr int AlcaY[8] = {0, 0, 0, 1, 2, 2, 2, 1};

// Not scaled: a hand's tremor is the same on any screen.
constexpr int LimiarDoArrasto = 3;
// Least size of a resized box, as fractions of the sheet: on a sheet 100 mm wide, 0.02 is 2 mm.
constexpr double LarguraMinima = 0.02;
constexpr double AlturaMinima = 0.01;
constexpr double PassoMm = 0.5;
constexpr double PassoLongoMm = 5;
constexpr double ZoomMinimo = 0.5;
constexpr double ZoomMaximo = 6;
constexpr double PassoDaRoda = 1.15;
// Pixels per millimetre. The floor keeps the scale positive even when the viewport is smaller than
// the margins and the computed fit turns negative.
constexpr double EscalaMinima = 0.2;
// One notch of an ordinary wheel in the units of angleDelta, which are eighths of a degree.
constexpr int Entalhe = 120;

bool Somando(Qt::KeyboardModifiers AModificadores) {
    return (AModificadores & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
}

// Opposite handles pull along the same line and share a cursor, hence the remainder: 0 and 4 use
// one diagonal, 2 and 6 the other, 1 and 5 the vertical, 3 and 7 the horizontal.
Qt::CursorShape CursorDaAlca(int AAlca) {
    switch (AAlca % 4) {
    case 0:
        return Qt::SizeFDiagCursor;
    case 1:
        return Qt::SizeVerCursor;
    case 2:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

} // namespace

// Moves only the edges the handle touches and leaves the opposite ones fixed, so the box cannot
// turn inside out. All values are fractions of the sheet, and the offset is counted from AOrigem,
// not from the last step.
QRectF Redimensionado(const QRectF& AOrigem, int AAlca, double ADx, double ADy) {
    const double l = AOrigem.left(), t = AOrigem.top(), r = AOrigem.right(), b = AOrigem.bottom();
    double l2 = l, t2 = t, r2 = r, b2 = b;
    // The left edge stops at 0, or where it already was if it began off the sheet, and always
    // short of the right edge. With left 0.1 and right 0.5, an offset of -0.3 gives 0 and one of
    // 0.6 gives 0.48.
    if (AAlca == 0 || AAlca == 6 || AAlca == 7)
        l2 = std::min(std::max(l + ADx, std::min(l, 0.0)), r - LarguraMinima);
    // The mirror case: an edge that began at 1.1 may stay there but go no further out. The minimum
    // size is applied last, so it wins over the sheet's limit.
    if (AAlca == 2 || AAlca == 3 || AAlca == 4)
        r2 = std::max(std::min(r + ADx, std::max(r, 1.0)), l + LarguraMinima);
    if (AAlca == 0 || AAlca == 1 || AAlca == 2)
        t2 = std::min(std::max(t + ADy, std::min(t, 0.0)), b - AlturaMinima);
    if (AAlca == 4 || AAlca == 5 || AAlca == 6)
        b2 = std::max(std::min(b + ADy, std::max(b, 1.0)), t + AlturaMinima);
    return QRectF(QPointF(l2, t2), QPointF(r2, b2));
}

// ---- TPrancha -------------------------------------------------------------------------------

TPrancha::TPrancha(QWidget* AOwner, TEdicao& AEdicao, TPintor& APintor)
    : TControleTema(AOwner), FEdicao(AEdicao), FPintor(APintor) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change over handles and elements.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Prancha"));
}

// The sheet is centred in the board: 86 mm at 4 pixels per mm is 344 pixels, which leaves 28 on
// each side of a board 400 wide. The minimum of one pixel matters because other methods divide by
// this size.
QRect TPrancha::Folha() const {
    const TModeloGrafico& modelo = FEdicao.Modelo();
    const int largura = std::max(1, int(std::lround(modelo.LarguraMm() * FEscala)));
    const int altura = std::max(1, int(std::lround(modelo.AlturaMm() * FEscala)));
    return QRect((width() - largura) / 2, (height() - altura) / 2, largura, altura);
}

// An unchanged scale keeps the cached picture. No repaint is requested here; SetZoom and
// TTelaGrafica::Atualizar ask for one themselves.
void TPrancha::SetEscalaMm(double AEscala) {
    if (AEscala == FEscala)
        return;
    FEscala = AEscala;
    FArte = QImage();
}

void TPrancha::Atualizar() {
    FArte = QImage();
    update();
}

QRect TPrancha::Caixa(const TElemento& AElemento) const {
    const QRectF area = TPintor::Area(AElemento, QRectF(Folha()));
    // Rounds the edges and subtracts, instead of rounding the width, so that elements sharing an
    // edge meet on the same pixel. Edges at 10.4 and 20.6 give 10 and a width of 11.
    const int esquerda = int(std::lround(area.left())), topo = int(std::lround(area.top()));
    return QRect(esquerda, topo, int(std::lround(area.right())) - esquerda,
                 int(std::lround(area.bottom())) - topo);
}

// A scaled square centred on the handle's point; on a box 100 pixels wide the points lie 0, 50 and
// 100 pixels from its left.
QRect TPrancha::Alca(const QRect& ACaixa, int AIndice) {
    const int lado = Escala(8);
    const int x = ACaixa.left() + ACaixa.width() * AlcaX[AIndice] / 2;
    const int y = ACaixa.top() + ACaixa.height() * AlcaY[AIndice] / 2;
    return QRect(x - lado / 2, y - lado / 2, lado, lado);
}

// Handles exist only while Unico gives an element. Each is one pixel easier to hit than it looks,
// and on a tiny box, where they overlap, the lowest index wins.
int TPrancha::AlcaEm(const QPoint& APonto) const {
    const TElemento* unico = FEdicao.Unico();
    if (unico == nullptr)
        return -1;
    const QRect caixa = Caixa(*unico);
    for (int i = 0; i < 8; ++i)
        if (Alca(caixa, i).adjusted(-1, -1, 1, 1).contains(APonto))
            return i;
    return -1;
}

TElemento* TPrancha::ElementoEm(const QPoint& APonto) const {
    const int t = Escala(3);
    const std::vector<TElemento*> ordem = FEdicao.Modelo().EmOrdem(FEdicao.Face());
    // Walks the order backwards, so where elements overlap the last one in EmOrdem is found first.
    // The margin of t pixels makes very thin elements possible to hit.
    for (auto it = ordem.rbegin(); it != ordem.rend(); ++it) {
        TElemento* e = *it;
        const QRect caixa = Caixa(*e);
        if (!caixa.adjusted(-t, -t, t, t).contains(APonto))
            continue;
        // A hollow frame lets clicks inside it through to what lies below.
        if (e->Tipo() == TTipoElemento::teRetangulo &&
            !TPintor::Visivel(e->Estilo().Texto(QStringLiteral("background"))) &&
            caixa.adjusted(2 * t, 2 * t, -2 * t, -2 * t).contains(APonto))
            continue;
        return e;
    }
    return nullptr;
}

void TPrancha::MontarArte() const {
    const QRect folha = Folha();
    const TModeloGrafico& modelo = FEdicao.Modelo();
    FArte = QImage(folha.size(), QImage::Format_ARGB32_Premultiplied);
    FArte.fill(Qt::transparent);
    // Remembers that this picture was made during a gesture, with picture smoothing off for speed,
    // so that the release knows it must be rebuilt.
    FArteRapida = FGesto != TGesto::gtNenhum;
    QPainter pincel(&FArte);
    TPintor::Preparar(pincel);
    if (FArteRapida)
        pincel.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The painter works in millimetres. The factors come from the rounded pixel size, not FEscala,
    // so the face fills the image exactly: 85.6 mm at 4 becomes 342 pixels, a factor of about
    // 3.995.
    pincel.scale(folha.width() / modelo.LarguraMm(), folha.height() / modelo.AlturaMm());
    FPintor.Face(pincel, modelo, FEdicao.Face(),
                 QRectF(0, 0, modelo.LarguraMm(), modelo.AlturaMm()));
}

void TPrancha::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDaTela);
    const QRect folha = Folha();
    // A change of selection alone reuses the picture and redraws only the outlines over it. The
    // size test also catches a sheet that changed size without the cache being cleared.
    if (FArte.isNull() || FArte.size() != folha.size())
        MontarArte();
    ACanvas.drawImage(folha.topLeft(), FArte);

    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(Misturar(CorApoio, CorBranca, 110), 0));
    // Qt draws a rectangle's outline one pixel beyond its right and bottom sides, so moving only
    // the top left corner puts the line just outside the sheet on all four sides.
    ACanvas.drawRect(folha.adjusted(-1, -1, 0, 0));

    const std::vector<TElemento*> selecionados = FEdicao.Selecionados();
    ACanvas.setPen(QPen(CorBordaSelecao, 0));
    for (const TElemento* e : selecionados)
        ACanvas.drawRect(Caixa(*e).adjusted(-1, -1, 0, 0));
    if (selecionados.size() == 1) {
        const QRect caixa = Caixa(*selecionados.front());
        for (int i = 0; i < 8; ++i) {
            const QRect alca = Alca(caixa, i);
            ACanvas.fillRect(alca, CorBranca);
            ACanvas.drawRect(alca.adjusted(0, 0, -1, -1));
        }
    }

    if (FGesto == TGesto::gtLaco && FAndou) {
        ACanvas.setPen(QPen(CorDestaque, 0, Qt::DotLine));
        ACanvas.drawRect(QRect(FInicio, FFim).normalized());
    }
    ACanvas.restore();
}

// Turns the distance from the press into fractions of the sheet, the unit of the elements' areas:
// 50 pixels on a sheet 400 wide is 0.125.
QPointF TPrancha::Deslocamento(const QPoint& APonto) const {
    const QRect folha = Folha();
    return QPointF(double(APonto.x() - FInicio.x()) / folha.width(),
                   double(APonto.y() - FInicio.y()) / folha.height());
}

void TPrancha::mousePressEvent(QMouseEvent* AEvento) {
    if (AEvento->button() != Qt::LeftButton) {
        TControleTema::mousePressEvent(AEvento);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const bool somando = Somando(AEvento->modifiers());
    const QPoint ponto = AEvento->position().toPoint();
    FInicio = FFim = ponto;
    FAndou = false;
    // Handles are tested before elements because they lie across the box's border, where the
    // element itself or a neighbour would otherwise take the press.
    FAlca = AlcaEm(ponto);
    if (FAlca >= 0) {
        FGesto = TGesto::gtTamanho;
    } else if (TElemento* e = ElementoEm(ponto)) {
        FGesto = TGesto::gtMover;
        // A press on a member of a group keeps the group, so it can be dragged as a whole.
        if (somando || !FEdicao.Selecionado(e))
            FEdicao.Selecionar(e, somando);
    } else {
        FGesto = TGesto::gtLaco;
        FEdicao.Selecionar(nullptr, somando);
    }
    // Taken after the selection has been settled, so it covers exactly what this drag will move.
    // Working from these areas keeps rounding from adding up over many small moves.
    FOrigens = FEdicao.Areas();
    AEvento->accept();
}

void TPrancha::mouseMoveEvent(QMouseEvent* AEvento) {
    const QPoint ponto = AEvento->position().toPoint();
    if (FGesto == TGesto::gtNenhum) {
        const int alca = AlcaEm(ponto);
        if (alca >= 0)
            setCursor(CursorDaAlca(alca));
        else if (ElementoEm(ponto) != nullptr)
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        return;
    }
    // A press that strays up to 3 pixels on both axes is still a click; the fourth pixel on either
    // starts the drag. From then on FAndou stays set, even if the pointer comes back.
    if (!FAndou) {
        if (std::abs(ponto.x() - FInicio.x()) <= LimiarDoArrasto &&
            std::abs(ponto.y() - FInicio.y()) <= LimiarDoArrasto)
            return;
        FAndou = true;
    }
    FFim = ponto;
    const QPointF d = Deslocamento(ponto);
    if (FGesto == TGesto::gtMover) {
        FEdicao.Posicionar(FOrigens, d.x(), d.y());
        // The elements have moved, so the cached face is stale; the repaint asked for below
        // rebuilds it in the quick quality.
        FArte = QImage();
    } else if (FGesto == TGesto::gtTamanho) {
        Redimensionar(d.x(), d.y());
        FArte = QImage();
    }
    update();
    AEvento->accept();
}

void TPrancha::Redimensionar(double ADx, double ADy) {
    const std::vector<TElemento*> selecionados = FEdicao.Selecionados();
    // FAlca and the first stored area describe one single element; with any other count there is
    // no box to which they apply.
    if (selecionados.size() != 1 || FOrigens.size() != 1)
        return;
    const QRectF caixa = Redimensionado(FOrigens.front(), FAlca, ADx, ADy);
    TElemento* e = selecionados.front();
    e->DefinirX(caixa.left());
    e->DefinirY(caixa.top());
    e->DefinirLargura(caixa.width());
    e->DefinirAltura(caixa.height());
}

void TPrancha::mouseReleaseEvent(QMouseEvent* AEvento) {
    // Also covers a gesture ended by Escape while the button was still down: its release finds no
    // gesture and changes nothing.
    if (AEvento->button() != Qt::LeftButton || FGesto == TGesto::gtNenhum) {
        TControleTema::mouseReleaseEvent(AEvento);
        return;
    }
    const TGesto gesto = FGesto;
    // Cleared before any repaint, because MontarArte chooses the quick or the full quality by this
    // field.
    FGesto = TGesto::gtNenhum;
    // A picture built during the gesture (a lasso, a press) was the quick kind.
    if (FArteRapida) {
        FArte = QImage();
        update();
    }
    // A plain click did its work in the press, by changing the selection, and registers nothing.
    if (!FAndou)
        return;
    FAndou = false;
    if (gesto == TGesto::gtMover || gesto == TGesto::gtTamanho) {
        FEdicao.FecharGrupo();
        // The whole drag is registered once, here, and not at each mouse move.
        FEdicao.Registrar(QString());
        Atualizar();
    } else if (gesto == TGesto::gtLaco) {
        const QRect folha = Folha();
        // The lasso is handed over in fractions of the sheet. They may fall below 0 or above 1
        // when it starts or ends in the margin, and normalized() handles a drag up or to the left.
        auto fracao = [&folha](const QPoint& APonto) {
            return QPointF(double(APonto.x() - folha.left()) / folha.width(),
                           double(APonto.y() - folha.top()) / folha.height());
        };
        FEdicao.SelecionarArea(QRectF(fracao(FInicio), fracao(FFim)).normalized(),
                               Somando(AEvento->modifiers()));
        update();
    }
    AEvento->accept();
}

void TPrancha::mouseDoubleClickEvent(QMouseEvent* AEvento) {
    if (AEvento->button() == Qt::LeftButton && AoPedirTexto && FEdicao.Unico() != nullptr)
        AoPedirTexto();
    AEvento->accept();
}

void TPrancha::Cancelar() {
    // Worked out before the fields are reset. Escape discards a move or resize under way; in other
    // cases, a lasso or an unmoved press included, it clears the selection.
    const bool arrastando = FAndou && (FGesto == TGesto::gtMover || FGesto == TGesto::gtTamanho);
    FGesto = TGesto::gtNenhum;
    FAndou = false;
    if (arrastando) {
        FEdicao.Descartar();
        Atualizar();
    } else {
        FEdicao.Selecionar(nullptr, false);
        update();
    }
}

// True when the key is one of the board's (and was acted on).
bool TPrancha::Tecla(QKeyEvent* AEvento) {
    const int tecla = AEvento->key();
    if (tecla == Qt::Key_Escape) {
        Cancelar();
        return true;
    }
    // During a gesture only Escape is taken: other keys could change the selection or the design
    // while FOrigens still describes the state at the press.
    if (FGesto != TGesto::gtNenhum)
        return false;
    // Leaves out the keypad flag, so arrows that carry it count as unmodified.
    const Qt::KeyboardModifiers mods =
        AEvento->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier) {
        switch (tecla) {
        case Qt::Key_A:
            FEdicao.SelecionarTudo();
            return true;
        case Qt::Key_C:
            FEdicao.Copiar();
            return true;
        case Qt::Key_D:
            FEdicao.Duplicar();
            return true;
        case Qt::Key_V:
            FEdicao.Colar();
            return true;
        case Qt::Key_Y:
            FEdicao.Refazer();
            return true;
        case Qt::Key_Z:
            FEdicao.Desfazer();
            return true;
        default:
            return false;
        }
    }
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    if (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace) {
        FEdicao.Remover();
        return true;
    }
    const double passo = mods == Qt::ShiftModifier ? PassoLongoMm : PassoMm;
    const TModeloGrafico& modelo = FEdicao.Modelo();
    // Mover takes fractions of the sheet, so the step in millimetres is divided by its size: 0.5
    // mm on a width of 100 mm is 0.005.
    const double dx = passo / modelo.LarguraMm(), dy = passo / modelo.AlturaMm();
    switch (tecla) {
    case Qt::Key_Left:
        FEdicao.Mover(-dx, 0);
        return true;
    case Qt::Key_Right:
        FEdicao.Mover(dx, 0);
        return true;
    case Qt::Key_Up:
        FEdicao.Mover(0, -dy);
        return true;
    case Qt::Key_Down:
        FEdicao.Mover(0, dy);
        return true;
    default:
        return false;
    }
}

void TPrancha::keyPressEvent(QKeyEvent* AEvento) {
    if (Tecla(AEvento))
        AEvento->accept();
    else
        TControleTema::keyPressEvent(AEvento);
}

bool TPrancha::event(QEvent* AEvento) {
    // The arrows would otherwise move the focus, and the window's shortcuts take the Ctrl keys.
    if (AEvento->type() == QEvent::ShortcutOverride) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        const int k = tecla->key();
        const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
        const bool comCtrl =
            mods == Qt::ControlModifier && (k == Qt::Key_A || k == Qt::Key_C || k == Qt::Key_D ||
                                            k == Qt::Key_V || k == Qt::Key_Y || k == Qt::Key_Z);
        const bool simples =
            (mods == Qt::NoModifier || mods == Qt::ShiftModifier) &&
            (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
             k == Qt::Key_Delete || k == Qt::Key_Backspace || k == Qt::Key_Escape);
        // Accepting the override makes Qt send the key on as an ordinary press, which then reaches
        // Tecla. A key added to Tecla must also be listed here if the window or the focus handling
        // may claim it.
        if (comCtrl || simples) {
            AEvento->accept();
            return true;
        }
    }
    return TControleTema::event(AEvento);
}

// ---- TTelaGrafica ---------------------------------------------------------------------------

TTelaGrafica::TTelaGrafica(QWidget* AOwner, TEdicao& AEdicao, TPintor& APintor)
    : TRolagem(AOwner), FEdicao(AEdicao) {
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorDaTela);
    setPalette(paleta);
    viewport()->setPalette(paleta);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setTracking(true);
    AjustarBarraDeRolagem(horizontalScrollBar());
    // The board is a child of the viewport, which deletes it, and it is positioned by hand. It has
    // to exist before Organizar, which uses it.
    FPrancha = new TPrancha(viewport(), AEdicao, APintor);
    Organizar();
}

void TTelaGrafica::Organizar() {
    const TModeloGrafico& modelo = FEdicao.Modelo();
    const int m = Escala(28);
    const QSize area = viewport()->size();
    // The largest scale at which the whole sheet fits with a margin of m on each side, so a zoom
    // of 1 means fit. A width of 456 pixels with m at 28 and a sheet of 100 mm allows 4 pixels per
    // mm.
    const double ajuste = std::min((area.width() - 2.0 * m) / modelo.LarguraMm(),
                                   (area.height() - 2.0 * m) / modelo.AlturaMm());
    const double escala = std::max(EscalaMinima, ajuste * FZoom);
    FPrancha->SetEscalaMm(escala);
    // The board is never smaller than the viewport: a sheet that fits stays centred and leaves the
    // scroll range at 0.
    const int largura =
        std::max(int(std::lround(modelo.LarguraMm() * escala)) + 2 * m, area.width());
    const int altura =
        std::max(int(std::lround(modelo.AlturaMm() * escala)) + 2 * m, area.height());
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, largura - area.width());
    h->setPageStep(area.width());
    v->setRange(0, altura - area.height());
    v->setPageStep(area.height());
    // Placed last, because setRange may have pulled the scroll values back into the new range.
    FPrancha->setGeometry(-h->value(), -v->value(), largura, altura);
}

void TTelaGrafica::Atualizar() {
    // The layout comes first, as a changed design may have another sheet size and so need another
    // scale.
    Organizar();
    FPrancha->Atualizar();
}

void TTelaGrafica::SetZoom(double AZoom) {
    const double zoom = std::clamp(AZoom, ZoomMinimo, ZoomMaximo);
    if (zoom == FZoom)
        return;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QSize area = viewport()->size();
    // Keeps the point at the middle of the view in place. With a board of 800, a view of 400 and a
    // scroll of 200, fx is 0.5; if the board grows to 1600, the new scroll is 800 - 200 = 600.
    const double fx = (h->value() + area.width() / 2.0) / std::max(1, FPrancha->width());
    const double fy = (v->value() + area.height() / 2.0) / std::max(1, FPrancha->height());
    FZoom = zoom;
    Organizar();
    // Only valid after Organizar has set the new ranges, since a scroll bar cuts its value to the
    // range in force.
    h->setValue(int(std::lround(fx * FPrancha->width() - area.width() / 2.0)));
    v->setValue(int(std::lround(fy * FPrancha->height() - area.height() / 2.0)));
    FPrancha->move(-h->value(), -v->value());
    FPrancha->update();
    if (AoMudarZoom)
        AoMudarZoom();
}

void TTelaGrafica::resizeEvent(QResizeEvent* AEvento) {
    // Calls QAbstractScrollArea's handler directly and not TRolagem's; Organizar then fits the
    // scale and the ranges to the new viewport.
    QAbstractScrollArea::resizeEvent(AEvento);
    Organizar();
}

void TTelaGrafica::scrollContentsBy(int, int) {
    // The scroll bars do not move the board by themselves; its position is always the negative of
    // their values.
    FPrancha->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void TTelaGrafica::wheelEvent(QWheelEvent* AEvento) {
    const QPoint angulo = AEvento->angleDelta();
    // Falls back to the horizontal axis, for devices or platforms that report the movement there
    // while a modifier is held.
    const int delta = angulo.y() != 0 ? angulo.y() : angulo.x();
    if (delta != 0 && (AEvento->modifiers() & Qt::ControlModifier)) {
        // Each event is one step whatever its size. Steps multiply, so five of them about double
        // the zoom, and a step back undoes one forward unless a limit cut it.
        SetZoom(delta > 0 ? FZoom * PassoDaRoda : FZoom / PassoDaRoda);
        AEvento->accept();
        return;
    }
    if (delta != 0 && (AEvento->modifiers() & Qt::ShiftModifier)) {
        QScrollBar* h = horizontalScrollBar();
        // A full notch of 120 scrolls Escala(90) pixels and smaller movements a proportional
        // share. A positive delta goes to the left.
        h->setValue(h->value() - delta * Escala(90) / Entalhe);
        AEvento->accept();
        return;
    }
    TRolagem::wheelEvent(AEvento);
}
