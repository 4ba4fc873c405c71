#pragma once

// A virtual owner-drawn list of cards: the user of the list sets the number of items and draws
// each one; the list asks for more rows when the user nears its end. Accessibility sees a list
// with one item per card, named by AoDescrever.

#include "ui/uTema.h"

#include <QAbstractScrollArea>

#include <functional>

class TListaCartoes : public QAbstractScrollArea, public TAcessivel {
public:
    // (canvas, item rectangle, index, whether it is the selected item)
    using TEventoDesenho = std::function<void(QPainter&, const QRect&, int, bool)>;

    explicit TListaCartoes(QWidget* APai = nullptr);

    TEventoDesenho AoDesenhar;
    // Fired after a scroll, a wheel step or a key release when the last rows are in view.
    std::function<void()> AoChegarAoFim;
    // A click on an item, and every change of the selection by a navigation key (Andando is
    // then true), as a list box reports them.
    std::function<void()> AoClicar;
    // Every key press before the list handles it; true consumes the key.
    std::function<bool(QKeyEvent*)> AoTeclar;
    // The words a screen reader says for item AIndice (what its card shows); none unset.
    std::function<QString(int AIndice)> AoDescrever;

    int Quantidade() const { return FQuantidade; }
    // Sets the number of items; keeps the selection when it is still in range.
    void SetQuantidade(int AQuantidade);
    int AlturaItem() const { return FAlturaItem; }
    void SetAlturaItem(int AAltura);
    // Selected index, -1 for none.
    int Selecionado() const { return FSelecionado; }
    void SetSelecionado(int AIndice);
    // First item in view.
    int Topo() const;
    void SetTopo(int AIndice);
    // Items that fit wholly in the view.
    int Visiveis() const;
    // The rectangle of item AIndice in the view.
    QRect Item(int AIndice) const;
    // Item under a point of the view, or -1.
    int ItemEm(const QPoint& APonto) const;

    // True while Up, Down, Page Up, Page Down, Home or End is held down.
    static bool Andando();

    // Paints the items of the view, as the list shows them, into a canvas of ATamanho.
    void Desenhar(QPainter& ACanvas, const QSize& ATamanho) const;

    QAccessible::Role PapelAcessivel() const override { return QAccessible::List; }
    QString NomeAcessivel() const override { return accessibleName(); }
    int QuantasPartesAcessiveis() const override { return FQuantidade; }
    TParteAcessivel ParteAcessivel(int AIndice) const override;
    // Selects the item as a click on it does.
    void AcionarParteAcessivel(int AIndice) override;

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void resizeEvent(QResizeEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    void wheelEvent(QWheelEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void keyReleaseEvent(QKeyEvent* AEvento) override;
    void focusOutEvent(QFocusEvent* AEvento) override;
    void scrollContentsBy(int ADx, int ADy) override;

private:
    void AjustarBarra();
    void VerFim();
    void Mostrar(int AIndice);
    void Clicou();

    int FQuantidade = 0;
    int FAlturaItem;
    int FSelecionado = -1;
    int FRodaResto = 0;
};
