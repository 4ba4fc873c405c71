#pragma once

// The design canvas: a scrolling area that owns the zoom (TTelaGrafica) around the drawing
// board (TPrancha) that paints the edited face and turns mouse gestures and keys into changes
// of the editing state. Every change goes through TEdicao; the board only maps pixels to page
// fractions. Interface thread only.

#include "designer/uGrafica.h"
#include "ui/uComponentes.h"
#include "ui/uTema.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <functional>

class TEdicao;
class TPintor;

// The board's background and the canvas's.
inline const QColor CorDaTela{0xEA, 0xF3, 0xFB};

// The box of an element after dragging handle AAlca (0 top-left, clockwise to 7 left-middle)
// by ADx, ADy (page fractions), from AOrigem (left, top, right, bottom as a QRectF's edges).
// An edge inside the page stays inside; the box keeps at least 0.02 of the page's width and
// 0.01 of its height.
QRectF Redimensionado(const QRectF& AOrigem, int AAlca, double ADx, double ADy);

class TPrancha : public TControleTema {
public:
    enum class TGesto { gtNenhum, gtMover, gtTamanho, gtLaco };

    TPrancha(QWidget* AOwner, TEdicao& AEdicao, TPintor& APintor);

    // Raised on a double click with exactly one element selected.
    std::function<void()> AoPedirTexto;

    // The face in pixels, centred in the board.
    QRect Folha() const;
    // Pixels per millimetre; a new value drops the cached picture.
    double EscalaMm() const { return FEscala; }
    void SetEscalaMm(double AEscala);
    // Drops the cached picture and repaints.
    void Atualizar();

    // An element's box in pixels, rounded to whole pixels.
    QRect Caixa(const TElemento& AElemento) const;
    // The square of handle AIndice of a pixel box.
    static QRect Alca(const QRect& ACaixa, int AIndice);
    // The handle under a point (only with exactly one element selected), or -1.
    int AlcaEm(const QPoint& APonto) const;
    // The topmost element under a point, or nullptr; a hollow rectangle grabs only on its edge.
    TElemento* ElementoEm(const QPoint& APonto) const;

    TGesto Gesto() const { return FGesto; }
    // Whether the cached picture exists (tests of the cache).
    bool TemArte() const { return !FArte.isNull(); }

    void Desenhar(QPainter& ACanvas) const override;

protected:
    void mousePressEvent(QMouseEvent* AEvento) override;
    void mouseMoveEvent(QMouseEvent* AEvento) override;
    void mouseReleaseEvent(QMouseEvent* AEvento) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool event(QEvent* AEvento) override;

private:
    // A point's offset from the press point in page fractions.
    QPointF Deslocamento(const QPoint& APonto) const;
    void Redimensionar(double ADx, double ADy);
    void Cancelar();
    void MontarArte() const;
    bool Tecla(QKeyEvent* AEvento);

    TEdicao& FEdicao;
    TPintor& FPintor;
    double FEscala = 1;
    mutable QImage FArte;
    mutable bool FArteRapida = false; // the picture was built during a gesture
    TGesto FGesto = TGesto::gtNenhum;
    int FAlca = -1;
    bool FAndou = false;
    QPoint FInicio, FFim;
    QList<QRectF> FOrigens;
};

class TTelaGrafica : public TRolagem {
public:
    TTelaGrafica(QWidget* AOwner, TEdicao& AEdicao, TPintor& APintor);

    std::function<void()> AoMudarZoom;

    TPrancha* Prancha() const { return FPrancha; }
    double Zoom() const { return FZoom; }
    // Clamped to 0.5..6; keeps the point at the centre of the visible area.
    void SetZoom(double AZoom);
    // Lays the board out again, then repaints it with a fresh picture.
    void Atualizar();

protected:
    void resizeEvent(QResizeEvent* AEvento) override;
    void wheelEvent(QWheelEvent* AEvento) override;
    void scrollContentsBy(int ADx, int ADy) override;

private:
    void Organizar();

    TPrancha* FPrancha;
    TEdicao& FEdicao;
    double FZoom = 1;
};
