#pragma once

// What the painted controls tell Qt's accessibility (screen readers, UI tests): a role, a name,
// a state and, for controls that paint several parts of their own (a selector's cells, tabs,
// the cards of a list), one child per part. Qt knows nothing of what these controls paint, so
// without this they would all be nameless "client" areas.

#include <QAccessible>
#include <QRect>
#include <QString>

class QObject;

// One painted part of a control.
struct TParteAcessivel {
    QAccessible::Role Papel = QAccessible::NoRole;
    QString Nome;
    // In the control's coordinates.
    QRect Area;
    bool Marcavel = false;
    bool Marcada = false;
    bool Selecionada = false;
    // The part the keyboard is on while the control has the focus.
    bool Atual = false;
};

// Base of every widget that paints itself; Qt asks it through the interface that
// PrepararAcessibilidade installs (its constructor makes sure it is installed).
class TAcessivel {
public:
    TAcessivel();
    // Detaches its interface, which then answers as a plain widget: Qt may still ask it while
    // the widget's own destructor runs.
    virtual ~TAcessivel();
    TAcessivel(const TAcessivel&) = delete;
    TAcessivel& operator=(const TAcessivel&) = delete;

    virtual QAccessible::Role PapelAcessivel() const = 0;
    virtual QString NomeAcessivel() const = 0;
    // Adds what Qt cannot see to the widget's state (checked, for instance).
    virtual void EstadoAcessivel(QAccessible::State& AEstado) const;
    // The painted parts, in order; none by default.
    virtual int QuantasPartesAcessiveis() const;
    virtual TParteAcessivel ParteAcessivel(int AIndice) const;
    // What "press" (or "toggle") on part AIndice does.
    virtual void AcionarParteAcessivel(int AIndice);
    // Whether the widget itself can be pressed, and pressing it.
    virtual bool TemAcaoAcessivel() const;
    virtual void AcionarAcessivel();
};

// Installs, once, the factory that gives every TAcessivel widget its interface. It must come
// after the application's own factory, which the first widget guarantees.
void PrepararAcessibilidade();

// Tells assistive tools that AObjeto's name changed, or raise an alert (only while one listens).
void AvisarAcessibilidade(QObject* AObjeto, QAccessible::Event AEvento);
// Tells assistive tools that AObjeto's state changed in AMudou.
void AvisarEstadoAcessivel(QObject* AObjeto, const QAccessible::State& AMudou);
