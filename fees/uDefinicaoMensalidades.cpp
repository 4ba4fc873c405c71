/*
 * Builds the menu entry of the fees page: its texts, icon and module, the member it exchanges with
 * other pages, and a factory that creates the page under the given parent only when it is called.
 */
#include "fees/uDefinicaoMensalidades.h"

#include "fees/uPaginaMensalidades.h"

TDefinicaoPagina DefinicaoPaginaMensalidades() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("mensalidades");
    definicao.Caption = QStringLiteral("Mensalidades");
    definicao.Icone = TIcone::Pagamento;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdMensalidades;
    definicao.Titulo = QStringLiteral("Mensalidades");
    definicao.Subtitulo = QStringLiteral("Contribuição social e taxas do sócio");
    // The member of the page left comes along, and the one chosen here goes on.
    definicao.Entrega = {.Socio = true};
    definicao.Recebe = {.Socio = true};
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaMensalidades(APai, AContexto);
    };
    return definicao;
}
