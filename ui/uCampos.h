#pragma once

// Labelled input fields: a caption over a rounded box that hosts a Qt edit (one line or
// several), and the variants for passwords, masked digits, drop-down choices, numbers and
// colours.

#include "platform/uDialogos.h"
#include "ui/uComponentes.h"

#include <QStringList>

#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QPlainTextEdit;

// Caption (9 pt strong) in a band of 22 at the top, the box below it, bordered with the accent
// while the inner editor has focus. The inner editor carries the caption as its accessible
// name.
class TCampoBase : public TControleTema {
public:
    explicit TCampoBase(QWidget* APai = nullptr, const QString& ACaption = {});

    // The user changed the value. Only the fields that format or choose (masked, choice, number,
    // colour) report it; text typed from code (SetTexto) never does.
    std::function<void()> AoMudar;
    // Every time the inner editor gains or loses the focus (a value is applied on leaving).
    std::function<void()> AoSair;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    // The editor's text without surrounding blanks.
    QString Texto() const;
    virtual void SetTexto(const QString& ATexto) = 0;
    // The inner Qt control that holds the text.
    virtual QWidget* Editor() const = 0;
    // True while the inner editor has the focus.
    bool EmFoco() const;
    // The box under the caption band.
    QRect Caixa() const;

    void Desenhar(QPainter& ACanvas) const override;

protected:
    // Called when the inner editor gains or loses the focus; repaints and fires AoSair.
    virtual void MudouFoco();
    // Fires AoMudar.
    void AvisarMudanca();
    virtual QString TextoBruto() const = 0;
    // Watches the editor's focus and makes it the field's focus proxy (setFocus on the field
    // focuses the editor). Called by the constructors of the concrete fields.
    void Vigiar(QWidget* AEditor);
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

    QString FCaption;
};

// One-line field, height 64, with an optional icon at the left of the box.
class TCampo : public TCampoBase {
public:
    explicit TCampo(QWidget* APai = nullptr, const QString& ACaption = {},
                    TIcone AIcone = TIcone::Nenhum);

    QLineEdit* Edicao() const { return FEdicao; }
    QWidget* Editor() const override;
    TIcone Icone() const { return FIcone; }
    void SetIcone(TIcone AIcone);
    void SetTexto(const QString& ATexto) override;

    void Desenhar(QPainter& ACanvas) const override;

protected:
    QString TextoBruto() const override;
    // Space kept free at the right of the edit.
    virtual int MargemDireita() const;
    // Places the edit and the field's own buttons.
    virtual void Organizar();
    // Where a button inside the box at the right goes: its left edge ADaDireita from the field's
    // right edge, ALargura wide (both at 96 dpi), inset from the box's top and bottom.
    QRect BotaoNaCaixa(int ADaDireita, int ALargura) const;
    void resizeEvent(QResizeEvent* AEvento) override;

    QLineEdit* FEdicao;
    TIcone FIcone;
};

// Multi-line field, height 170. Line breaks are line feeds.
class TCampoLongo : public TCampoBase {
public:
    explicit TCampoLongo(QWidget* APai = nullptr, const QString& ACaption = {});

    QPlainTextEdit* Memo() const { return FMemo; }
    QWidget* Editor() const override;
    // Every CR LF or lone CR becomes a line feed.
    void SetTexto(const QString& ATexto) override;

protected:
    QString TextoBruto() const override;
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    QPlainTextEdit* FMemo;
};

// Password field with an eye button that shows or hides the characters, and a Caps Lock note
// in the caption while it has focus.
class TCampoSenha : public TCampo {
public:
    explicit TCampoSenha(QWidget* APai = nullptr);

    const QString& Rotulo() const { return FRotulo; }
    void SetRotulo(const QString& ARotulo);
    bool Visivel() const { return FVisivel; }
    // Back to hidden characters.
    void Ocultar();
    // Empties and hides.
    void Limpar();
    // Shows or hides the characters as the eye does (focus to the edit, caret at the end).
    void AlternarOlho();
    TBotaoIcone* Olho() const { return FOlho; }

    // How the field learns whether Caps Lock is on; an empty reader restores the default
    // (the keyboard LEDs the kernel publishes, else what the typed letters show).
    static void DefinirLeitorCapsLock(std::function<bool()> ALeitor);

protected:
    int MargemDireita() const override;
    void Organizar() override;
    void MudouFoco() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void AplicarEstado();
    void AtualizarRotulo();

    TBotaoIcone* FOlho;
    QString FRotulo;
    bool FVisivel = false;
};

// A field that places typed digits into a mask ("0" = a digit, alternatives split by "|").
class TCampoMascara : public TCampo {
public:
    explicit TCampoMascara(QWidget* APai = nullptr, const QString& ACaption = {},
                           const QString& AMascara = {}, TIcone AIcone = TIcone::Nenhum);

    // AoMudar: after every change the user makes, except while the text holds a letter.

    const QString& Mascara() const { return FMascara; }
    void SetMascara(const QString& AMascara) { FMascara = AMascara; }
    // Quiet: neither formats nor fires AoMudar.
    void SetTexto(const QString& ATexto) override;

private:
    void Mudou();

    QString FMascara;
    bool FQuieto = false;
};

// Drop-down choice over Opcoes: a read-only edit (or a free one with Livre) with an arrow
// button and a popup menu of radio items.
class TCampoOpcao : public TCampo {
public:
    explicit TCampoOpcao(QWidget* APai = nullptr, const QString& ACaption = {},
                         const QStringList& AOpcoes = {}, TIcone AIcone = TIcone::Nenhum);

    // AoMudar: after every choice (Escolher).

    const QStringList& Opcoes() const { return FOpcoes; }
    void SetOpcoes(const QStringList& AOpcoes) { FOpcoes = AOpcoes; }
    // Without Obrigatorio the menu offers "(em branco)" first and Delete clears the value.
    bool Obrigatorio() const { return FObrigatorio; }
    void SetObrigatorio(bool AObrigatorio) { FObrigatorio = AObrigatorio; }
    // Free text: the edit is editable and only Down and F4 open the menu.
    bool Livre() const { return FLivre; }
    void SetLivre(bool ALivre);

    // Sets the text and fires AoMudar.
    void Escolher(const QString& AOpcao);
    // Rebuilds the menu and shows it under the field.
    void AbrirMenu();
    // The popup menu as last built (none before the first AbrirMenu).
    QMenu* Menu() const { return FMenu; }
    TBotaoIcone* Seta() const { return FSeta; }

protected:
    int MargemDireita() const override;
    void Organizar() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    bool Tecla(QKeyEvent* AEvento);

    TBotaoIcone* FSeta;
    QMenu* FMenu = nullptr;
    QStringList FOpcoes;
    bool FObrigatorio = false;
    bool FLivre = false;
};

// How a number field reads a "." (see TCampoNumero::LerNumero).
enum TModoNumero {
    // A measurement (millimetres, points): "." and "," are both the decimal point.
    mnMedida,
    // A record field or an amount typed by the office: dots may also group thousands.
    mnRegistro,
};

// Number field. Numbers are written with a decimal comma.
class TCampoNumero : public TCampo {
public:
    explicit TCampoNumero(QWidget* APai = nullptr, const QString& ACaption = {},
                          TIcone AIcone = TIcone::Nenhum);

    // AoMudar: every change of the text, except those made by SetTexto.

    // mnMedida unless set.
    TModoNumero Modo() const { return FModo; }
    void SetModo(TModoNumero AModo) { FModo = AModo; }
    // Quiet; nothing happens when the text is unchanged.
    void SetTexto(const QString& ATexto) override;
    // The number typed, read in the field's mode; false when the text is not a number.
    bool Ler(double& AValor) const;
    // "0.##" with a decimal comma and no thousands separator: 1.5 -> "1,5", 2.0 -> "2".
    static QString Escrever(double AValor);
    // Reads a number, blanks around it ignored; false when it is not one.
    // mnMedida: every "," is a decimal point, as "." is ("1.250" is 1.25, "1,5" is 1.5).
    // mnRegistro: the rule of the record fields (NumeroInvariante): with a ",", the "," is the
    // decimal separator and dots group thousands ("1.234,50"); without one, dots group thousands
    // only when they split the digits into groups of three ("1.500" is 1500, "10.50" is 10.5).
    static bool LerNumero(const QString& ATexto, double& AValor, TModoNumero AModo = mnMedida);

private:
    void Mudou();

    TModoNumero FModo = mnMedida;
    bool FQuieto = false;
};

// Colour field: "#RRGGBB" text with a swatch that opens the colour dialog.
class TCampoCor : public TCampo {
public:
    explicit TCampoCor(QWidget* APai = nullptr, const QString& ACaption = {});

    // AoMudar: every change the user types and every colour chosen in the dialog.

    TAmostra* Amostra() const { return FAmostra; }
    // Quiet; nothing happens when the text is unchanged. The swatch follows.
    void SetTexto(const QString& ATexto) override;
    // Opens the colour dialog as a click on the swatch does.
    void EscolherCor();

    // The dialogs the swatch opens the colour dialog through; none: the standard ones.
    void SetDialogos(std::shared_ptr<IDialogos> ADialogos);

protected:
    int MargemDireita() const override;
    void Organizar() override;

private:
    void Mudou();

    TAmostra* FAmostra;
    std::shared_ptr<IDialogos> FDialogos;
    bool FQuieto = false;
};
