/*
 * Fills in the menu entry of the lists page: its texts, icon, restriction and module, plus the
 * function that builds a TPaginaListas when called.
 */
#include "lists/uDefinicaoListas.h"

#include "lists/uPaginaListas.h"

TDefinicaoPagina DefinicaoPaginaListas() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("listas");
    definicao.Caption = QStringLiteral("Listas");
    definicao.Icone = TIcone::Lista;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdSocios;
    definicao.Titulo = QStringLiteral("Listas");
    definicao.Subtitulo = QStringLiteral("Escolha os campos e gere em PDF ou Excel");
    // The relation the members page shows comes along.
    definicao.Recebe = {.Relacao = true};
    // The navigator is left unnamed because the page is built without it.
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaListas(APai, AContexto);
    };
    return definicao;
}
