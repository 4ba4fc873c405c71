#pragma once

// The three message boxes through which the whole program warns, asks and reports errors.
// How a box is shown is a seam: tests set their own presenter and never block on a modal box.

#include <QString>

#include <exception>
#include <functional>
#include <utility>

enum class TCaixa { Aviso, Pergunta, Erro };

// Shows a box and returns the answer (true for Yes; ignored for the boxes with only OK).
using TApresentador = std::function<bool(TCaixa ACaixa, const QString& ATexto)>;

// Replaces the presenter and returns the previous one; an empty one restores the standard
// boxes (modal, centred on the screen). Interface thread only.
TApresentador DefinirApresentador(TApresentador AApresentador);

// Warning box with OK.
void Avisar(const QString& ATexto);
// Question box with Sim and Não; true when Sim was chosen.
bool Confirmar(const QString& ATexto);

// An EErro (any of the program's user-facing failures) shows its message unchanged in a
// warning box; anything else shows "Ocorreu um erro inesperado." and, after a blank line, what
// it said, in an error box. Never raises.
void MostrarErro(const std::exception& AErro);
void MostrarErro(std::exception_ptr AErro);

// The text MostrarErro shows, and whether it goes in a warning (true) or an error box.
std::pair<QString, bool> TextoDoErro(std::exception_ptr AErro);

// Runs AAcao and shows whatever it throws; for event handlers, so nothing crosses the event
// loop.
void Proteger(const std::function<void()>& AAcao);
