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
// while the inner editor has focus.
class TCampoBase : public TControleTema {
public:
    explicit TCampoBase(QWidget* APai = nullptr, const QString& ACaption = {});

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
    // Called when the inner editor gains or loses the focus; repaints.
    virtual void MudouFoco();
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

    // Fired after every change the user makes, except while the text holds a letter.
    std::function<void()> AoMudar;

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

    std::function<void()> AoMudar;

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

// Number field. Numbers are written with a decimal comma.
class TCampoNumero : public TCampo {
public:
    explicit TCampoNumero(QWidget* APai = nullptr, const QString& ACaption = {},
                          TIcone AIcone = TIcone::Nenhum);

    // Every change of the text, except those made by SetTexto.
    std::function<void()> AoMudar;
    // Every time the edit gains or loses the focus.
    std::function<void()> AoSair;

    // Quiet; nothing happens when the text is unchanged.
    void SetTexto(const QString& ATexto) override;
    // The number typed; false when the text is not a number.
    bool Ler(double& AValor) const;
    // "0.##" with a decimal comma and no thousands separator: 1.5 -> "1,5", 2.0 -> "2".
    static QString Escrever(double AValor);
    // Reads a number as typed here: "," is the decimal separator; "." is a thousands
    // separator when a "," is present or when the dots split the digits into groups of three
    // ("1.234" is 1234), else a decimal point ("10.50" is 10.5).
    static bool LerNumero(const QString& ATexto, double& AValor);

protected:
    void MudouFoco() override;
    // The edit's change handler.
    virtual void Mudou();

    bool FQuieto = false;
};

// Colour field: "#RRGGBB" text with a swatch that opens the colour dialog.
class TCampoCor : public TCampoNumero {
public:
    explicit TCampoCor(QWidget* APai = nullptr, const QString& ACaption = {});

    TAmostra* Amostra() const { return FAmostra; }
    // Opens the colour dialog as a click on the swatch does.
    void EscolherCor();

    // The dialogs the swatch opens the colour dialog through; none: the standard ones.
    void SetDialogos(std::shared_ptr<IDialogos> ADialogos);

protected:
    int MargemDireita() const override;
    void Organizar() override;
    void Mudou() override;

private:
    TAmostra* FAmostra;
    std::shared_ptr<IDialogos> FDialogos;
};
