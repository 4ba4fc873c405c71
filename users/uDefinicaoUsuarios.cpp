/*
 * Describes the users page to the menu: a restricted entry tied to the users module, with a
 * factory that creates the page when called.
 */
#include "users/uDefinicaoUsuarios.h"

#include "users/uPaginaUsuarios.h"

TDefinicaoPagina DefinicaoPaginaUsuarios() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("usuarios");
    definicao.Caption = QStringLiteral("Usuários");
    definicao.Icone = TIcone::Cadeado;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdUsuarios;
    definicao.Titulo = QStringLiteral("Usuários");
    definicao.Subtitulo = QStringLiteral("Quem entra no sistema e o que cada um pode fazer");
    // The page receives the parent and the context; the navigator is ignored.
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaUsuarios(APai, AContexto);
    };
    return definicao;
}
