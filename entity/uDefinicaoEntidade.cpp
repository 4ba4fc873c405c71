/*
 * Builds the menu entry of the entity page: its texts, icon and module, and a factory that creates
 * the page under the given parent only when it is called.
 */
#include "entity/uDefinicaoEntidade.h"

#include "entity/uPaginaEntidade.h"

TDefinicaoPagina DefinicaoPaginaEntidade() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("entidade");
    definicao.Caption = QStringLiteral("Entidade");
    definicao.Icone = TIcone::Configuracoes;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdEntidade;
    definicao.Titulo = QStringLiteral("Entidade");
    definicao.Subtitulo = QStringLiteral("Identificação, contato, gestão e defeso");
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaEntidade(APai, AContexto);
    };
    return definicao;
}
