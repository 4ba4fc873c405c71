#include "members/uDefinicaoSocios.h"

#include "members/uPaginaSocios.h"

TDefinicaoPagina DefinicaoPaginaSocios() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("socios");
    definicao.Caption = QStringLiteral("Sócios");
    definicao.Icone = TIcone::Pessoas;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdSocios;
    definicao.Titulo = QStringLiteral("Sócios");
    definicao.Subtitulo = QStringLiteral("Cadastro da entidade");
    // The member chosen here goes to the fees page, the relation shown to the lists page.
    definicao.Entrega = {.Socio = true, .Relacao = true};
    // The documents page does not exist yet: without the callback that issues a document for
    // the member, "Emitir documento" stays hidden.
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaSocios(APai, AContexto);
    };
    return definicao;
}
