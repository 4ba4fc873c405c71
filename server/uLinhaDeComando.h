#pragma once

// The commands of zuvi-local and their options, described once: the argument reader accepts
// exactly these options, and the help of each command is printed from the same table.

#include <string>
#include <vector>

namespace zuvi {

struct TOpcaoComando {
    std::string Nome;      // without the leading "--"
    std::string Valor;     // placeholder of its value; empty for a flag
    std::string Descricao; // one line
    bool Obrigatoria = false;
};

struct TComandoLinha {
    std::string Nome;
    std::string Resumo; // one line, for the list of commands
    std::string Texto;  // a paragraph for the command's own help
    std::vector<TOpcaoComando> Opcoes;
};

const std::vector<TComandoLinha>& Comandos();
// Nullptr for an unknown command.
const TComandoLinha* ComandoChamado(const std::string& ANome);

// "--ajuda", "--help" or "-h".
bool PedeAjuda(const std::string& AArgumento);
// "--versao", "--version" or "-v".
bool PedeVersao(const std::string& AArgumento);

// The program's help: synopsis and the list of commands.
std::string AjudaGeral();
// One command's help: its synopsis, its paragraph and every option.
std::string AjudaDoComando(const TComandoLinha& AComando);
// One line per command, for the end of a usage error.
std::string Sinopse();

} // namespace zuvi
