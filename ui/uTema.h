#pragma once

// The program's visual language: palette, fonts, the scaling rule, the drawing primitives that
// every control uses, and the base classes of the painted controls.

#include "ui/uAcessivel.h"
#include "ui/uIcones.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;
class QImage;

// ---- Palette ---------------------------------------------------------------------------------
inline const QColor CorTexto{0x16, 0x32, 0x47};        // main text, headings, focused button border
inline const QColor CorApoio{0x5C, 0x72, 0x8A};        // secondary text, captions, idle icons
inline const QColor CorDestaque{0x2F, 0x6F, 0xB2};     // the one accent
inline const QColor CorSelecao{0xDC, 0xEB, 0xFA};      // fill of selected or hovered items
inline const QColor CorBordaSelecao{0x4A, 0x90, 0xE2}; // border of selected or focused items
inline const QColor CorBorda{0xD7, 0xE3, 0xF0};        // borders, separators, disabled icons
inline const QColor CorFundo{0xF5, 0xFA, 0xFF};        // page and band background
inline const QColor CorDesabilitado{0xEA, 0xF2, 0xFB}; // fill of a disabled button
inline const QColor CorAlerta{0xE6, 0x51, 0x00};       // defaulting or suspended statuses
inline const QColor CorErro{0xC6, 0x28, 0x28};         // ended statuses, errors, "no colour"
inline const QColor CorSucesso{0x2E, 0x7D, 0x32};      // active statuses
inline const QColor CorBranca{0xFF, 0xFF, 0xFF};       // cards, fields, lists

// ---- Type sizes (points) ---------------------------------------------------------------------
constexpr qreal TamanhoPadrao = 10; // body text, titles of items
constexpr qreal TamanhoApoio = 9;   // captions, second lines
constexpr qreal TamanhoEdicao = 11; // text typed into one-line fields
constexpr qreal TamanhoIcone = 12;  // icons beside text
constexpr qreal TamanhoSelo = 8;    // badges

// ---- Fonts -----------------------------------------------------------------------------------
// The text face ("Segoe UI" in stored documents); strong text uses its semibold face (a face of
// its own, weight 600), never a synthesised bold.
QFont FonteTema(qreal ATamanho, bool AForte = false);
// The icon font at the given size.
QFont FonteIcone(qreal ATamanho);
// Sets the control's font (FonteTema) and its text colour.
void AjustarFonte(QWidget* AControle, qreal ATamanho, const QColor& ACor, bool AForte);
// Start-up of the look, once, after the QApplication exists: registers the embedded fonts
// (RegistrarFontes) and gives the application the theme's font and palette, so standard
// widgets (message boxes, dialogs, tooltips) match the painted controls. Returns the font
// families that did not load (empty when all did).
QStringList PrepararAparencia();

// ---- Colours ---------------------------------------------------------------------------------
// Per channel (c1 × (255 − peso) + c2 × peso) div 255; APeso is clamped to 0..255.
QColor Misturar(const QColor& ACor1, const QColor& ACor2, int APeso);
// Colour of a member's status text (first matching rule wins, ignoring case).
QColor CorDaSituacao(const QString& ATexto);
// "#RRGGBB" (every "#" is dropped first; exactly six hex digits). False leaves ACor unchanged.
bool CorDeHex(const QString& ATexto, QColor& ACor);
// "#RRGGBB", upper-case; any colour spec is converted to RGB first.
QString HexDaCor(const QColor& ACor);

// ---- Scaling ---------------------------------------------------------------------------------
// A length at 96 dpi in pixels of the screen: N × ppi ÷ 96, rounded to the nearest integer.
int Escala(int N);
int Escala(int N, int APpi);
// The pixels-per-inch Escala uses (the primary screen's logical dpi, 96 without a screen).
int PpiDaTela();

// ---- Drawing ---------------------------------------------------------------------------------
// Anti-aliased rounded rectangle, filled and stroked with a 1-pixel pen, covering exactly the
// pixels of AArea. A radius beyond half the height gives a pill.
void PintarCaixa(QPainter& ACanvas, const QRect& AArea, int ARaio, const QColor& AFundo,
                 const QColor& ABorda);

// Text-drawing flags (combine with |). Without ftCentroH/ftDireita text is left-aligned;
// without ftCentroV/ftBaixo it is top-aligned.
enum TFormato : unsigned {
    ftNenhum = 0,
    ftUmaLinha = 1 << 0,
    ftCentroV = 1 << 1,
    ftBaixo = 1 << 2,
    ftCentroH = 1 << 3,
    ftQuebra = 1 << 4,      // word-wrapped
    ftReticencias = 1 << 5, // end ellipsis when a single line does not fit
    ftDireita = 1 << 6,
};

// Draws the text with the painter's font and pen, transparent background, clipped to AArea;
// "&" prints as itself.
void EscreverTexto(QPainter& ACanvas, const QString& ATexto, const QRect& AArea, unsigned AFormato);
// The same with a font and a colour (the painter's are restored afterwards).
void EscreverTexto(QPainter& ACanvas, const QString& ATexto, const QRect& AArea, unsigned AFormato,
                   const QFont& AFonte, const QColor& ACor);
// An icon of the icon font, as text with the flags above.
void DesenharIcone(QPainter& ACanvas, TIcone AIcone, const QRect& AArea, unsigned AFormato,
                   qreal ATamanho, const QColor& ACor);

// The two-line card of the document and menu lists: a rounded box, an optional icon, a strong
// title over a secondary description.
void DesenharItem(QPainter& ACanvas, const QRect& AArea, const QString& ATitulo,
                  const QString& ADescricao, bool AMarcado, TIcone AIcone = TIcone::Nenhum);

// Gives a scroll bar the theme's slim look (a rounded thumb on a clear track).
void AjustarBarraDeRolagem(QWidget* ABarra);

// ---- Base controls ---------------------------------------------------------------------------

// Base of the painted controls: opaque, paints its whole area through Desenhar, tracks the
// mouse hovering, repaints on enabled, text, font and focus changes. Accessibility sees an
// unnamed client area unless the control says more.
class TControleTema : public QWidget, public TAcessivel {
public:
    explicit TControleTema(QWidget* APai = nullptr);

    QAccessible::Role PapelAcessivel() const override { return QAccessible::Client; }
    QString NomeAcessivel() const override { return accessibleName(); }

    // True while the mouse is over the control.
    bool Sobre() const { return FSobre; }
    // What the nearest themed ancestor gives its children (white on a card, a band's colour),
    // else the window colour of the nearest ancestor that fills its background; CorFundo
    // without a parent.
    QColor CorDoFundo() const;
    // Paints the whole control at its current size. The paint event calls it; tests call it
    // on an image (DesenharEmImagem).
    virtual void Desenhar(QPainter& ACanvas) const;
    // The background this control gives to the controls placed on it; by default its own.
    virtual QColor CorParaFilhos() const { return CorDoFundo(); }

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void enterEvent(QEnterEvent* AEvento) override;
    void leaveEvent(QEvent* AEvento) override;
    void changeEvent(QEvent* AEvento) override;
    void focusInEvent(QFocusEvent* AEvento) override;
    void focusOutEvent(QFocusEvent* AEvento) override;

    bool FSobre = false;
};

// What the control paints, on a white-free image of its size (the children are not drawn).
QImage DesenharEmImagem(const TControleTema& AControle);

// Anything clickable: a tab stop with a hand cursor; Enter or Space performs the click.
// Accessibility sees a button named by its caption (an accessible name set on it wins).
class TAcionavel : public TControleTema {
public:
    explicit TAcionavel(QWidget* APai = nullptr);

    QAccessible::Role PapelAcessivel() const override { return QAccessible::Button; }
    QString NomeAcessivel() const override {
        return accessibleName().isEmpty() ? FCaption : accessibleName();
    }
    bool TemAcaoAcessivel() const override { return true; }
    void AcionarAcessivel() override { Clicar(); }

    std::function<void()> AoClicar;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);

    // Performs the click (nothing while disabled); what the handler throws is shown with
    // MostrarErro.
    void Clicar();

protected:
    void mousePressEvent(QMouseEvent* AEvento) override;
    void mouseReleaseEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

    QString FCaption;
    bool FApertado = false;
};
