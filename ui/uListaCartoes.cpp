/*
 * Scrolls, selects and paints rows of equal height without holding their data, which the owner
 * supplies through callbacks. The vertical scroll bar counts whole items and its value is the top
 * index, so painting, hit testing and paging all start from it. Mouse, navigation keys and screen
 * reader actions select through SetSelecionado and then report through Clicou. A change of the bar
 * comes back in scrollContentsBy, which repaints and lets VerFim ask for more rows.
 */
#include "ui/uListaCartoes.h"

#include "ui/uMensagem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Has to list the same keys as the switch in keyPressEvent: a key missing here goes to the base
// class before that switch is reached.
bool Navegacao(int ATecla) {
    switch (ATecla) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// Navigation keys held down now, for Andando (interface thread only).
QSet<int>& TeclasPresas() {
    // One set serves all the lists, since Andando is static. Holding the keys themselves keeps
    // Andando true when one of two pressed keys is released.
    static QSet<int> presas;
    return presas;
}

} // namespace

TListaCartoes::TListaCartoes(QWidget* APai) : QAbstractScrollArea(APai), FAlturaItem(Escala(60)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    QPalette paleta = viewport()->palette();
    paleta.setColor(QPalette::Base, CorBranca);
    paleta.setColor(QPalette::Window, CorBranca);
    viewport()->setPalette(paleta);
    viewport()->setAutoFillBackground(false);
    // Qt no longer erases the viewport before painting, so Desenhar has to cover all of it, which
    // its first fill does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    AjustarBarraDeRolagem(verticalScrollBar());
}

void TListaCartoes::SetQuantidade(int AQuantidade) {
    FQuantidade = std::max(0, AQuantidade);
    // The selection is dropped without firing AoClicar: index 9 survives a count of 10 but becomes
    // -1 at 9.
    if (FSelecionado >= FQuantidade)
        FSelecionado = -1;
    AjustarBarra();
    viewport()->update();
}

void TListaCartoes::SetAlturaItem(int AAltura) {
    // At least 1, because Visiveis and ItemEm divide by it.
    FAlturaItem = std::max(1, AAltura);
    AjustarBarra();
    viewport()->update();
}

void TListaCartoes::SetSelecionado(int AIndice) {
    // An index out of range clears the selection. AoClicar is not fired from here; the callers
    // that act for the user call Clicou afterwards.
    const int novo = AIndice >= 0 && AIndice < FQuantidade ? AIndice : -1;
    if (novo == FSelecionado)
        return;
    FSelecionado = novo;
    if (novo >= 0)
        Mostrar(novo);
    viewport()->update();
}

int TListaCartoes::Topo() const {
    return verticalScrollBar()->value();
}

void TListaCartoes::SetTopo(int AIndice) {
    verticalScrollBar()->setValue(AIndice);
}

// The division drops a partly shown row: 250 pixels with rows of 60 give 4. A view lower than one
// row gives 0, which the paging code raises to 1.
int TListaCartoes::Visiveis() const {
    // From the list's own size: a hidden list gets its viewport laid out only when shown.
    return maximumViewportSize().height() / FAlturaItem;
}

QRect TListaCartoes::Item(int AIndice) const {
    return QRect(0, (AIndice - Topo()) * FAlturaItem, viewport()->width(), FAlturaItem);
}

int TListaCartoes::ItemEm(const QPoint& APonto) const {
    // Division rounds towards zero, so without this test a point 10 pixels above the view would
    // count as the top row.
    if (APonto.y() < 0)
        return -1;
    const int indice = Topo() + APonto.y() / FAlturaItem;
    return indice < FQuantidade ? indice : -1;
}

bool TListaCartoes::Andando() {
    return !TeclasPresas().isEmpty();
}

void TListaCartoes::Desenhar(QPainter& ACanvas, const QSize& ATamanho) const {
    ACanvas.fillRect(QRect(QPoint(0, 0), ATamanho), CorBranca);
    const int topo = Topo();
    for (int i = topo; i < FQuantidade; ++i) {
        const QRect area(0, (i - topo) * FAlturaItem, ATamanho.width(), FAlturaItem);
        if (area.top() >= ATamanho.height())
            break;
        ACanvas.fillRect(area, CorBranca);
        if (AoDesenhar) {
            // Keeps a pen, font or clip set by the callback for one card from reaching the next.
            ACanvas.save();
            AoDesenhar(ACanvas, area, i, i == FSelecionado);
            ACanvas.restore();
        }
    }
}

TParteAcessivel TListaCartoes::ParteAcessivel(int AIndice) const {
    TParteAcessivel parte;
    parte.Papel = QAccessible::ListItem;
    if (AoDescrever) {
        try {
            parte.Nome = AoDescrever(AIndice);
        } catch (...) {
            // A screen reader's question must not take the event loop down; the item is unnamed.
        }
    }
    // Item answers in viewport coordinates; the shift makes the area relative to the list widget.
    parte.Area = Item(AIndice).translated(viewport()->geometry().topLeft());
    parte.Selecionada = AIndice == FSelecionado;
    parte.Atual = parte.Selecionada;
    return parte;
}

void TListaCartoes::AcionarParteAcessivel(int AIndice) {
    // Without this test a bad index would clear the selection and still report a click.
    if (AIndice < 0 || AIndice >= FQuantidade)
        return;
    SetSelecionado(AIndice);
    Clicou();
}

void TListaCartoes::paintEvent(QPaintEvent*) {
    QPainter canvas(viewport());
    try {
        Desenhar(canvas, viewport()->size());
    } catch (...) {
        // A drawing routine that throws must not take the event loop down; the rows stay blank.
    }
}

void TListaCartoes::resizeEvent(QResizeEvent* AEvento) {
    QAbstractScrollArea::resizeEvent(AEvento);
    AjustarBarra();
}

void TListaCartoes::AjustarBarra() {
    const int visiveis = std::max(1, Visiveis());
    QScrollBar* barra = verticalScrollBar();
    barra->setPageStep(visiveis);
    // The last top index leaves the final page full: 20 items with 4 in view scroll from 0 to 16.
    barra->setRange(0, std::max(0, FQuantidade - visiveis));
}

void TListaCartoes::VerFim() {
    if (!AoChegarAoFim || FQuantidade == 0)
        return;
    // With 50 items and 4 in view this holds from top index 41 on. It holds again at each later
    // step there, so the receiver must expect repeated calls.
    if (Topo() + Visiveis() >= FQuantidade - 5) {
        // Runs a copy, so the callback may replace AoChegarAoFim while it is running.
        const std::function<void()> aviso = AoChegarAoFim;
        Proteger(aviso);
    }
}

// Scrolls no further than needed: with 4 rows in view from 3, showing item 10 moves the top to 7.
void TListaCartoes::Mostrar(int AIndice) {
    const int visiveis = std::max(1, Visiveis());
    if (AIndice < Topo())
        SetTopo(AIndice);
    else if (AIndice >= Topo() + visiveis)
        SetTopo(AIndice - visiveis + 1);
}

void TListaCartoes::Clicou() {
    const std::function<void()> clique = AoClicar;
    Proteger(clique);
}

void TListaCartoes::mousePressEvent(QMouseEvent* AEvento) {
    QAbstractScrollArea::mousePressEvent(AEvento);
    if (AEvento->button() != Qt::LeftButton)
        return;
    const int indice = ItemEm(AEvento->position().toPoint());
    if (indice < 0)
        return;
    SetSelecionado(indice);
    Clicou();
}

void TListaCartoes::wheelEvent(QWheelEvent* AEvento) {
    // Fine-grained wheels send parts of a notch, so the rest is carried over: three deltas of 50
    // make 150, one step with 30 kept.
    FRodaResto += AEvento->angleDelta().y();
    const int passos = FRodaResto / 120;
    FRodaResto %= 120;
    AEvento->accept();
    if (passos == 0)
        return;
    // Two items per notch: a negative delta goes down the list.
    // A change of the top item reaches VerFim through scrollContentsBy.
    const int antes = Topo();
    SetTopo(antes - passos * 2);
    // With the bar already at its limit the value does not change and scrollContentsBy is not
    // called, so the end is checked here.
    if (Topo() == antes)
        VerFim();
}

void TListaCartoes::keyPressEvent(QKeyEvent* AEvento) {
    if (AoTeclar) {
        // Stays false if AoTeclar throws, and the list then handles the key itself.
        bool consumida = false;
        Proteger([&] { consumida = AoTeclar(AEvento); });
        if (consumida) {
            AEvento->accept();
            return;
        }
    }
    const int tecla = AEvento->key();
    if (!Navegacao(tecla)) {
        QAbstractScrollArea::keyPressEvent(AEvento);
        return;
    }
    // Recorded before Clicou runs, so that AoClicar already sees Andando as true.
    TeclasPresas().insert(tecla);
    AEvento->accept();
    if (FQuantidade == 0)
        return;
    const int pagina = std::max(1, Visiveis());
    int alvo = FSelecionado;
    switch (tecla) {
    case Qt::Key_Up:
        alvo = FSelecionado < 0 ? 0 : FSelecionado - 1;
        break;
    case Qt::Key_Down:
        alvo = FSelecionado + 1;
        break;
    case Qt::Key_PageUp:
        alvo = FSelecionado - pagina;
        break;
    case Qt::Key_PageDown:
        // No selection counts as row 0 here, so a page of 4 goes to index 4 and not 3.
        alvo = std::max(FSelecionado, 0) + pagina;
        break;
    case Qt::Key_Home:
        alvo = 0;
        break;
    case Qt::Key_End:
        alvo = FQuantidade - 1;
        break;
    default:
        break;
    }
    // The bounds are valid only because an empty list has already returned.
    alvo = std::clamp(alvo, 0, FQuantidade - 1);
    if (alvo == FSelecionado)
        return;
    SetSelecionado(alvo);
    Clicou();
}

void TListaCartoes::keyReleaseEvent(QKeyEvent* AEvento) {
    // A held key sends repeated releases too; counting those would make Andando false while the
    // key is still down.
    if (!AEvento->isAutoRepeat())
        TeclasPresas().remove(AEvento->key());
    QAbstractScrollArea::keyReleaseEvent(AEvento);
    // A list whose rows all fit has nothing to scroll, so a key release or a wheel step is what
    // asks for more rows.
    VerFim();
}

void TListaCartoes::focusOutEvent(QFocusEvent* AEvento) {
    // A key released elsewhere never reaches this list.
    TeclasPresas().clear();
    QAbstractScrollArea::focusOutEvent(AEvento);
}

void TListaCartoes::scrollContentsBy(int, int) {
    // The whole view is repainted; the distances passed in count items, not pixels.
    viewport()->update();
    VerFim();
}
