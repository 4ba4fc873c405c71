#pragma once

// The program's own controls that are not input fields: bands, cards, buttons, option tiles,
// icon buttons, the error notice, the segmented selector, tabs, the colour swatch, the image
// frame, the scroll area, the product mark and the label factory. The fields are in uCampos.h,
// the card list in uListaCartoes.h.

#include "ui/uTema.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <memory>

class TImagem;

// ---- Shared geometry (lengths at 96 dpi, scaled with Escala where used) ---------------------

// Corner radius of the controls that hold text: buttons, tiles, fields, notices, frames.
constexpr int RaioControle = 8;
// Height of the caption band over a labelled control (fields, selectors); what the control
// holds starts below it.
constexpr int AlturaDaLegenda = 22;

// The caption of a labelled control in its band: 9 pt strong CorApoio on one line, from x = 2,
// 20 high, so it clears the box's rounded corner below.
void DesenharLegenda(QPainter& ACanvas, const QString& ATexto, int ALargura);

// A plain band filled with its colour.
class TFaixa : public TControleTema {
public:
    explicit TFaixa(QWidget* APai = nullptr);
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& AColor);
    void Desenhar(QPainter& ACanvas) const override;
    QColor CorParaFilhos() const override { return FColor; }
    QAccessible::Role PapelAcessivel() const override { return QAccessible::Pane; }

private:
    QColor FColor = CorFundo;
};

// A white rounded card; what is placed on it takes white as background.
class TCartao : public TControleTema {
public:
    explicit TCartao(QWidget* APai = nullptr);
    void Desenhar(QPainter& ACanvas) const override;
    QColor CorParaFilhos() const override { return CorBranca; }
    QAccessible::Role PapelAcessivel() const override { return QAccessible::Grouping; }
};

enum TEstiloBotao { ebPrincipal, ebSecundario };

// A button: the primary style is filled with the accent, the secondary one is white.
class TBotao : public TAcionavel {
public:
    explicit TBotao(QWidget* APai = nullptr, const QString& ACaption = {},
                    TEstiloBotao AEstilo = ebPrincipal);
    TEstiloBotao Estilo() const { return FEstilo; }
    void SetEstilo(TEstiloBotao AEstilo);
    void Desenhar(QPainter& ACanvas) const override;
    QSize sizeHint() const override;

private:
    TEstiloBotao FEstilo;
};

// A tile of a menu or a choice, light or dark (for the dark side band), with an optional icon
// and second line. Accessibility sees a menu entry, checked while marked; a tile used as a
// choice says so with SetPapelAcessivel (a radio button, for instance).
class TOpcao : public TAcionavel {
public:
    explicit TOpcao(QWidget* APai = nullptr, const QString& ACaption = {},
                    TIcone AIcone = TIcone::Nenhum);
    TIcone Icone() const { return FIcone; }
    void SetIcone(TIcone AIcone);
    const QString& Apoio() const { return FApoio; }
    void SetApoio(const QString& AApoio);
    bool Marcada() const { return FMarcada; }
    void SetMarcada(bool AMarcada);
    bool Escura() const { return FEscura; }
    void SetEscura(bool AEscura);
    void Desenhar(QPainter& ACanvas) const override;

    QAccessible::Role PapelAcessivel() const override { return FPapel; }
    void SetPapelAcessivel(QAccessible::Role APapel) { FPapel = APapel; }
    void EstadoAcessivel(QAccessible::State& AEstado) const override;

private:
    TIcone FIcone;
    QString FApoio;
    bool FMarcada = false;
    bool FEscura = false;
    QAccessible::Role FPapel = QAccessible::MenuItem;
};

// A button that shows one icon; accessibility names it by its hint unless it has a name.
class TBotaoIcone : public TAcionavel {
public:
    explicit TBotaoIcone(QWidget* APai = nullptr, TIcone AIcone = TIcone::Nenhum);
    TIcone Icone() const { return FIcone; }
    void SetIcone(TIcone AIcone);
    const QColor& Fundo() const { return FFundo; }
    void SetFundo(const QColor& AFundo);
    void Desenhar(QPainter& ACanvas) const override;
    QString NomeAcessivel() const override;

private:
    TIcone FIcone;
    QColor FFundo = CorBranca;
};

// An error notice; visible exactly while it has text, which assistive tools hear as an alert.
class TAviso : public TControleTema {
public:
    explicit TAviso(QWidget* APai = nullptr);
    const QString& Texto() const { return FTexto; }
    void SetTexto(const QString& ATexto);
    void Desenhar(QPainter& ACanvas) const override;
    QAccessible::Role PapelAcessivel() const override { return QAccessible::AlertMessage; }
    QString NomeAcessivel() const override { return FTexto; }

private:
    QString FTexto;
};

// A segmented selector. Texto holds one "0"/"1" per option ("1" = selected); in single mode
// exactly one option is on after the first choice, in multiple mode each one toggles.
// Accessibility sees a group named by the caption with one radio button per option, or one
// check box per option in multiple mode.
class TSeletor : public TAcionavel {
public:
    explicit TSeletor(QWidget* APai = nullptr);

    std::function<void()> AoMudar;

    const QStringList& Opcoes() const { return FOpcoes; }
    void SetOpcoes(const QStringList& AOpcoes);
    const QString& Texto() const { return FTexto; }
    // Sets the selection without AoMudar.
    void SetTexto(const QString& ATexto);
    bool Multiplo() const { return FMultiplo; }
    void SetMultiplo(bool AMultiplo) { FMultiplo = AMultiplo; }
    int Cursor() const { return FCursor; }

    // ATotal "0" with a "1" at AIndice (none when out of range).
    static QString So(int AIndice, int ATotal);
    // Position of the first "1", or -1.
    int Indice() const;
    // Toggles option AIndice as a click on it does.
    void Alternar(int AIndice);
    // The cell of option AIndice.
    QRect Celula(int AIndice) const;

    void Desenhar(QPainter& ACanvas) const override;

    QAccessible::Role PapelAcessivel() const override { return QAccessible::Grouping; }
    bool TemAcaoAcessivel() const override { return false; }
    int QuantasPartesAcessiveis() const override { return int(FOpcoes.size()); }
    TParteAcessivel ParteAcessivel(int AIndice) const override;
    void AcionarParteAcessivel(int AIndice) override { Alternar(AIndice); }

protected:
    void mousePressEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    QStringList FOpcoes;
    QString FTexto;
    bool FMultiplo = false;
    int FCursor = 0;
};

// A row of tabs with the current one underlined; accessibility sees a tab list.
class TAbas : public TAcionavel {
public:
    explicit TAbas(QWidget* APai = nullptr);

    std::function<void()> AoTrocar;

    const QStringList& Titulos() const { return FTitulos; }
    // Resets Atual to 0 without AoTrocar.
    void SetTitulos(const QStringList& ATitulos);
    int Atual() const { return FAtual; }
    // A different valid index repaints and fires AoTrocar; others are ignored.
    void SetAtual(int AAtual);
    // The rectangle of tab AIndice.
    QRect Aba(int AIndice) const;

    void Desenhar(QPainter& ACanvas) const override;

    QAccessible::Role PapelAcessivel() const override { return QAccessible::PageTabList; }
    bool TemAcaoAcessivel() const override { return false; }
    int QuantasPartesAcessiveis() const override { return int(FTitulos.size()); }
    TParteAcessivel ParteAcessivel(int AIndice) const override;
    void AcionarParteAcessivel(int AIndice) override { SetAtual(AIndice); }

protected:
    void mousePressEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    QStringList FTitulos;
    int FAtual = 0;
};

// A colour swatch; its caption is the colour as "#RRGGBB" (anything else: no colour).
class TAmostra : public TAcionavel {
public:
    explicit TAmostra(QWidget* APai = nullptr);
    void Desenhar(QPainter& ACanvas) const override;
    // The colour, or "Sem cor".
    QString NomeAcessivel() const override;
};

// A frame that shows a picture scaled to fit, or a person icon without one.
class TQuadroImagem : public TControleTema {
public:
    explicit TQuadroImagem(QWidget* APai = nullptr);
    ~TQuadroImagem() override;
    // Replaces the picture; empty or unreadable bytes leave the frame empty, without an error.
    void Exibir(const QByteArray& AConteudo);
    const TImagem* Imagem() const { return FImagem.get(); }
    void Desenhar(QPainter& ACanvas) const override;
    QAccessible::Role PapelAcessivel() const override { return QAccessible::Graphic; }

private:
    std::unique_ptr<TImagem> FImagem;
};

// A borderless vertical scroll area on the page background; a wheel notch scrolls 90 pixels.
class TRolagem : public QScrollArea {
public:
    explicit TRolagem(QWidget* APai = nullptr);

protected:
    void wheelEvent(QWheelEvent* AEvento) override;
};

// The product mark (the embedded picture), kept in proportion.
class TMarca : public QWidget {
public:
    explicit TMarca(QWidget* APai = nullptr);
    // Places the mark with the given height and the width that keeps its proportions.
    void Posicionar(int AEsquerda, int ATopo, int AAltura);
    // The decoded picture (decoded once for the whole program).
    static const QImage& Imagem();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
};

// A transparent label that shows "&" as itself.
class TRotulo : public QLabel {
public:
    explicit TRotulo(QWidget* APai = nullptr);
    static TRotulo* Novo(QWidget* APai, const QString& ATexto, qreal ATamanho, const QColor& ACor,
                         bool AForte);
};
