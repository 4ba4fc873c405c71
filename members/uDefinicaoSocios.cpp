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
    // "Emitir documento" takes the member to the documents page.
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador& ANavegador) -> TPagina* {
        return new TPaginaSocios(APai, AContexto, [&ANavegador](const TSocioResumo& ASocio) {
            ANavegador.Conduzir(TIntencao::Nova(TDestino::dsDocumento,
                                                QStringLiteral("Emitir documento"), QString(),
                                                QString()),
                                ASocio);
        });
    };
    return definicao;
}
