#pragma once

// The three message boxes through which the whole program warns, asks and reports errors, and
// the standard set of dialogs (TDialogos). Each routine comes in two forms: with a set of
// dialogs (what the windows and pages of a session pass: their context's), and without one,
// for what runs outside a session (the login window, the controls' own event handlers); those
// go to the presenter, which tests of the routines themselves replace.

#include "platform/uDialogos.h"

#include <QString>

class QMessageBox;

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// Shows a box and returns the answer (true for Yes; ignored for the boxes with only OK).
using TApresentador = std::function<bool(TCaixa ACaixa, const QString& ATexto)>;

// Replaces the presenter and returns the previous one; an empty one restores the standard
// boxes (modal, centred on the screen). Interface thread only.
TApresentador DefinirApresentador(TApresentador AApresentador);

// The standard dialogs: message boxes through the presenter, Qt's colour, file and print
// dialogs, and QDialog::exec.
class TDialogos : public IDialogos {
public:
    bool Mensagem(TCaixa ACaixa, const QString& ATexto) override;
    TResposta Perguntar(const QString& ATexto) override;
    bool EscolherCor(QColor& ACor, QWidget* APai) override;
    QString AbrirArquivo(QWidget* APai, const QString& ATitulo, const QString& AFiltro) override;
    QString SalvarArquivo(QWidget* APai, const QString& ATitulo, const QString& ASugerido,
                          const QString& AFiltro) override;
    bool Imprimir(QPrinter& AImpressora, QWidget* APai) override;
    int Executar(QDialog& AJanela) override;
};

// One standard set shared by whatever was given none.
const std::shared_ptr<IDialogos>& DialogosPadrao();

// Warning box with OK.
void Avisar(IDialogos& ADialogos, const QString& ATexto);
void Avisar(const QString& ATexto);
// Question box with Sim and Não; true when Sim was chosen.
bool Confirmar(IDialogos& ADialogos, const QString& ATexto);
bool Confirmar(const QString& ATexto);

// Question box with Sim, Não and Cancelar (Sim is the default button).
TResposta PerguntarOuCancelar(IDialogos& ADialogos, const QString& ATexto);
// Fills ACaixa as that question box (for the capture command, which shows it unanswered).
void MontarPergunta(QMessageBox& ACaixa, const QString& ATexto);

// An EErro (any of the program's user-facing failures) shows its message unchanged in a
// warning box; anything else shows "Ocorreu um erro inesperado." and, after a blank line, what
// it said, in an error box. Never raises.
void MostrarErro(IDialogos& ADialogos, const std::exception& AErro);
void MostrarErro(IDialogos& ADialogos, std::exception_ptr AErro);
void MostrarErro(const std::exception& AErro);
void MostrarErro(std::exception_ptr AErro);

// The text MostrarErro shows, and whether it goes in a warning (true) or an error box.
std::pair<QString, bool> TextoDoErro(std::exception_ptr AErro);

// Runs AAcao and shows whatever it throws; for event handlers, so nothing crosses the event
// loop.
void Proteger(IDialogos& ADialogos, const std::function<void()>& AAcao);
void Proteger(const std::function<void()>& AAcao);
