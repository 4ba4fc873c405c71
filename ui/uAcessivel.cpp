/*
 * Lets assistive technology read and operate controls that paint their own contents, through Qt's
 * accessibility framework. Constructing a TAcessivel installs a factory, and when Qt asks for a
 * widget's interface the factory wraps the control in a TInterfacePintada. That interface takes
 * role, name, state and action from the control and appends the painted parts as children, each a
 * TInterfaceParte that finds its data through its parent by index. A shared table links controls
 * to their interfaces, so a control being destroyed detaches its interface, which then answers as
 * a plain widget.
 */
#include "ui/uAcessivel.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace {

class TInterfacePintada;

// The interface of one painted part: it holds only its index and asks the control each time,
// so it follows what the control paints now.
class TInterfaceParte : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TInterfaceParte(TInterfacePintada* APai, int AIndice) : FPai(APai), FIndice(AIndice) {}

    bool isValid() const override;
    // A painted part has no QObject behind it, so it is reached through its parent or its
    // registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text ATexto) const override {
        return ATexto == QAccessible::Name ? Dados().Nome : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return Dados().Papel; }
    QAccessible::State state() const override;
    // The cast must come before the conversion to void*: the action interface is a second base at
    // its own address, and a plain "this" would hand Qt the wrong pointer.
    void* interface_cast(QAccessible::InterfaceType ATipo) override {
        return ATipo == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }

    QStringList actionNames() const override {
        // A part offers exactly one action, toggle if it can be checked and press otherwise;
        // doAction accepts no other name.
        return {Dados().Marcavel ? toggleAction() : pressAction()};
    }
    void doAction(const QString& AAcao) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Indice() const { return FIndice; }
    const TInterfacePintada* Pai() const { return FPai; }

private:
    TParteAcessivel Dados() const;

    TInterfacePintada* FPai;
    int FIndice;
};

// The interface of a painted widget: Qt's widget interface with the role, name and state the
// control gives, and its parts after its child widgets.
class TInterfacePintada : public QAccessibleWidget {
public:
    TInterfacePintada(QWidget* AWidget, TAcessivel* AFonte);
    ~TInterfacePintada() override;

    // The control is being destroyed: from now on answer as a plain widget.
    void Soltar() { FFonte = nullptr; }
    // QAccessibleWidget keeps widget() protected, so the parts need this way to reach it.
    QWidget* Widget() const { return widget(); }

    QAccessible::Role role() const override {
        return FFonte != nullptr ? FFonte->PapelAcessivel() : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text ATexto) const override {
        if (ATexto == QAccessible::Name && FFonte != nullptr)
            return FFonte->NomeAcessivel();
        return QAccessibleWidget::text(ATexto);
    }
    QAccessible::State state() const override {
        // Qt's state is filled in first, so the control adjusts it and has the last word.
        QAccessible::State estado = QAccessibleWidget::state();
        if (FFonte != nullptr)
            FFonte->EstadoAcessivel(estado);
        return estado;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + Partes(); }
    // Child widgets come first. With 2 child widgets and 3 parts, index 3 is part 1, and index 5
    // gives null from Parte. indexOfChild does the reverse sum and must keep the same order.
    QAccessibleInterface* child(int AIndice) const override {
        const int filhos = QAccessibleWidget::childCount();
        return AIndice < filhos ? QAccessibleWidget::child(AIndice) : Parte(AIndice - filhos);
    }
    int indexOfChild(const QAccessibleInterface* AFilho) const override {
        if (const auto* parte = dynamic_cast<const TInterfaceParte*>(AFilho))
            return parte->Pai() == this && parte->Indice() < Partes()
                       ? QAccessibleWidget::childCount() + parte->Indice()
                       : -1;
        return QAccessibleWidget::indexOfChild(AFilho);
    }
    QAccessibleInterface* childAt(int AX, int AY) const override {
        // A real child widget lying over a painted part wins. Where parts overlap, the one with
        // the lowest index is returned.
        if (QAccessibleInterface* filho = QAccessibleWidget::childAt(AX, AY))
            return filho;
        if (!isValid())
            return nullptr;
        // Qt asks in screen coordinates, while the areas of the parts are relative to the widget.
        const QPoint ponto = widget()->mapFromGlobal(QPoint(AX, AY));
        for (int i = 0; i < Partes(); ++i)
            if (DadosDaParte(i).Area.contains(ponto))
                return Parte(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (isValid() && widget()->hasFocus())
            for (int i = 0; i < Partes(); ++i)
                if (DadosDaParte(i).Atual)
                    return Parte(i);
        return QAccessibleWidget::focusChild();
    }

    QStringList actionNames() const override {
        QStringList nomes = QAccessibleWidget::actionNames();
        if (FFonte != nullptr && FFonte->TemAcaoAcessivel())
            nomes.prepend(pressAction());
        return nomes;
    }
    void doAction(const QString& AAcao) override {
        if (AAcao == pressAction() && FFonte != nullptr && FFonte->TemAcaoAcessivel())
            FFonte->AcionarAcessivel();
        else
            QAccessibleWidget::doAction(AAcao);
    }

    // Becomes 0 once Soltar has cleared the control. The index checks here rest on it, so the
    // parts still registered turn invalid without being told.
    int Partes() const { return FFonte != nullptr ? FFonte->QuantasPartesAcessiveis() : 0; }
    TParteAcessivel DadosDaParte(int AIndice) const {
        return AIndice >= 0 && AIndice < Partes() ? FFonte->ParteAcessivel(AIndice)
                                                  : TParteAcessivel{};
    }
    void AcionarParte(int AIndice) {
        if (AIndice >= 0 && AIndice < Partes())
            FFonte->AcionarParteAcessivel(AIndice);
    }

private:
    // Parts are made when first asked for and belong to Qt's registry; only their ids are kept,
    // so one that the registry freed is made again.
    QAccessibleInterface* Parte(int AIndice) const {
        if (AIndice < 0 || AIndice >= Partes())
            return nullptr;
        // New places are filled with 0, meaning not registered yet. Asking for part 4 first makes
        // five entries, of which only the last receives an id.
        if (FPartes.size() <= AIndice)
            FPartes.resize(AIndice + 1, 0);
        // A reference into the list, so the new id is stored directly; the list must not be
        // resized between here and that assignment.
        QAccessible::Id& id = FPartes[AIndice];
        if (QAccessibleInterface* parte = id != 0 ? QAccessible::accessibleInterface(id) : nullptr)
            return parte;
        auto* parte = new TInterfaceParte(const_cast<TInterfacePintada*>(this), AIndice);
        id = QAccessible::registerAccessibleInterface(parte);
        return parte;
    }

    TAcessivel* FFonte;
    // Does not shrink when the control has fewer parts. An id past the end stays, its interface
    // reports itself invalid, and it serves again if the part returns.
    mutable QList<QAccessible::Id> FPartes;
};

// The live interface of each control, so a control being destroyed can detach it.
QHash<const TAcessivel*, TInterfacePintada*>& Interfaces() {
    static QHash<const TAcessivel*, TInterfacePintada*> interfaces;
    return interfaces;
}

TInterfacePintada::TInterfacePintada(QWidget* AWidget, TAcessivel* AFonte)
    : QAccessibleWidget(AWidget), FFonte(AFonte) {
    // The table only points to the interface and does not own it.
    Interfaces().insert(AFonte, this);
}

TInterfacePintada::~TInterfacePintada() {
    // After Soltar the entry has already been taken out by the control's destructor, and there is
    // no key left to remove.
    if (FFonte != nullptr)
        Interfaces().remove(FFonte);
    // The parts hold a bare pointer to this interface, so they must leave Qt's registry before it
    // is gone.
    for (const QAccessible::Id id : std::as_const(FPartes))
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
}

bool TInterfaceParte::isValid() const {
    return FPai->isValid() && FIndice < FPai->Partes();
}

QWindow* TInterfaceParte::window() const {
    return FPai->window();
}

QAccessibleInterface* TInterfaceParte::parent() const {
    return FPai;
}

TParteAcessivel TInterfaceParte::Dados() const {
    // An invalid parent gives an empty part, so text and role can still be asked without touching
    // the control.
    return FPai->isValid() ? FPai->DadosDaParte(FIndice) : TParteAcessivel{};
}

QRect TInterfaceParte::rect() const {
    if (!isValid())
        return {};
    const QRect area = Dados().Area;
    // Only the corner is moved: an area at (10, 20) in a widget at (100, 200) on the screen gives
    // (110, 220), with the size unchanged.
    return QRect(FPai->Widget()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State TInterfaceParte::state() const {
    QAccessible::State estado;
    if (!isValid()) {
        estado.invalid = true;
        return estado;
    }
    const QWidget* widget = FPai->Widget();
    const TParteAcessivel dados = Dados();
    estado.disabled = !widget->isEnabled();
    // A part scrolled entirely out of the widget's rectangle counts as invisible even while the
    // widget is shown.
    estado.invisible = !widget->isVisible() || !dados.Area.intersects(widget->rect());
    estado.offscreen = estado.invisible;
    estado.focusable = widget->focusPolicy() != Qt::NoFocus;
    estado.focused = dados.Atual && widget->hasFocus();
    estado.checkable = dados.Marcavel;
    estado.checked = dados.Marcada;
    estado.selectable = !dados.Marcavel;
    estado.selected = dados.Selecionada;
    return estado;
}

void TInterfaceParte::doAction(const QString& AAcao) {
    if (isValid() && actionNames().contains(AAcao))
        FPai->AcionarParte(FIndice);
}

QAccessibleInterface* Fabrica(const QString&, QObject* AObjeto) {
    // Null is the answer for anything that is not ours, and lets Qt go on to the factories
    // installed earlier.
    if (AObjeto == nullptr || !AObjeto->isWidgetType())
        return nullptr;
    // While a control's own destructors run it is no longer a TAcessivel, and Qt's own
    // interface answers for it.
    auto* fonte = dynamic_cast<TAcessivel*>(AObjeto);
    if (fonte == nullptr)
        return nullptr;
    return new TInterfacePintada(static_cast<QWidget*>(AObjeto), fonte);
}

} // namespace

// ---- TAcessivel ------------------------------------------------------------------------------

TAcessivel::TAcessivel() {
    PrepararAcessibilidade();
}

TAcessivel::~TAcessivel() {
    // take removes the entry as it finds it, so a later interface destructor has nothing to look
    // up. No entry exists if nobody asked for this control's interface.
    if (TInterfacePintada* interface = Interfaces().take(this))
        interface->Soltar();
}

// The defaults from here on describe a control with no parts, no action and nothing to add to the
// state. A control with parts overrides the count, the data and the action together, since they
// share one index.
void TAcessivel::EstadoAcessivel(QAccessible::State&) const {}

int TAcessivel::QuantasPartesAcessiveis() const {
    return 0;
}

TParteAcessivel TAcessivel::ParteAcessivel(int) const {
    return {};
}

void TAcessivel::AcionarParteAcessivel(int) {}

bool TAcessivel::TemAcaoAcessivel() const {
    return false;
}

void TAcessivel::AcionarAcessivel() {}

// ---- Routines --------------------------------------------------------------------------------

void PrepararAcessibilidade() {
    // Factories installed last are asked first, so this one answers before Qt's widget factory.
    static const bool instalada = [] {
        // Initialising a local static happens once, so the factory is installed a single time
        // however many controls are constructed.
        QAccessible::installFactory(Fabrica);
        return true;
    }();
    Q_UNUSED(instalada);
}

void AvisarAcessibilidade(QObject* AObjeto, QAccessible::Event AEvento) {
    // With no assistive technology listening, the event is not even built, so controls may call
    // this freely while painting state changes.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent evento(AObjeto, AEvento);
    QAccessible::updateAccessibility(&evento);
}

void AvisarEstadoAcessivel(QObject* AObjeto, const QAccessible::State& AMudou) {
    if (!QAccessible::isActive())
        return;
    // The state passed on marks which flags changed, not their new values; the listener reads
    // those from the interface, so the control must be updated before this call.
    QAccessibleStateChangeEvent evento(AObjeto, AMudou);
    QAccessible::updateAccessibility(&evento);
}
