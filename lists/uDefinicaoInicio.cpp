#include "lists/uDefinicaoInicio.h"

#include "lists/uPaginaInicio.h"

TDefinicaoPagina DefinicaoPaginaInicio() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("inicio");
    definicao.Caption = QStringLiteral("Início");
    definicao.Icone = TIcone::Inicio;
    definicao.Restrita = false;
    // The page's own title is the greeting; this one stands for the page in the menu's lists.
    definicao.Titulo = definicao.Caption;
    definicao.Subtitulo = QStringLiteral("Resumo da entidade");
    // A tile takes the user to the members page, on a relation or on every member.
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador& ANavegador) -> TPagina* {
        return new TPaginaInicio(APai, AContexto,
                                 [&ANavegador](TDestino ADestino, const QString& ATitulo) {
                                     TIntencao intencao;
                                     intencao.Destino = ADestino;
                                     intencao.Titulo = ATitulo;
                                     ANavegador.Conduzir(intencao, std::nullopt);
                                 });
    };
    return definicao;
}
