/*
 * Supplies the two tables the main window is built from: the page definitions and the routes that
 * lead intents to them. The tables meet only through the page id, a plain string the compiler
 * cannot check, so an id changed in a definition must change here too.
 */
#include "app/uPaginas.h"

#include "designer/uDefinicaoGrafica.h"
#include "documents/uDefinicaoDocumentos.h"
#include "entity/uDefinicaoEntidade.h"
#include "fees/uDefinicaoMensalidades.h"
#include "lists/uDefinicaoInicio.h"
#include "lists/uDefinicaoListas.h"
#include "members/uDefinicaoSocios.h"
#include "users/uDefinicaoUsuarios.h"

QList<TDefinicaoPagina> PaginasDoPrograma() {
    using enum TModulo;
    return {
        DefinicaoPaginaInicio(),
        DefinicaoPaginaSocios(),
        DefinicaoPaginaMensalidades(),
        DefinicaoPaginaListas(),
        DefinicaoPaginaDocumentos(),
        DefinicaoPaginaGrafica(),
        DefinicaoPaginaModelos(),
        DefinicaoPaginaEntidade(),
        DefinicaoPaginaUsuarios(),
    };
}

// Flags that a route leaves out stay false, and the designated initialisers must follow the order
// of TRota's fields. dsEditarSocio, for example, sets every flag except Atualizar and SeOculta.
QList<TRota> RotasDoPrograma() {
    using enum TDestino;
    const QString inicio = QStringLiteral("inicio");
    // dsFicha, dsNovoSocio and dsEditarSocio set Guardada, so unsaved changes are confirmed before
    // them; dsSocios and dsRelacao go to the same page without that question.
    const QString socios = QStringLiteral("socios");
    // dsMensalidades and dsTaxas carry identical flags, so only the intent handed to the page
    // tells them apart.
    const QString mensalidades = QStringLiteral("mensalidades");
    // A member named in the search goes along first; without one, ComSocioAtual falls back to the
    // current member.
    const QString documentos = QStringLiteral("documentos");
    const QString entidade = QStringLiteral("entidade");
    // Where the page acts on the intent itself (a relation, a card, the closed season) the
    // window does not refresh it as well.
    return {
        {.Destino = dsInicio, .Pagina = inicio, .Atualizar = true},
        {.Destino = dsSocios, .Pagina = socios},
        {.Destino = dsRelacao, .Pagina = socios},
        {.Destino = dsLista, .Pagina = QStringLiteral("listas"), .Atualizar = true},
        {.Destino = dsFicha, .Pagina = socios, .Guardada = true},
        {.Destino = dsNovoSocio, .Pagina = socios, .Guardada = true},
        {.Destino = dsEditarSocio,
         .Pagina = socios,
         .Guardada = true,
         .ComSocioAtual = true,
         .SocioPeloNome = true},
        {.Destino = dsMensalidades,
         .Pagina = mensalidades,
         .Atualizar = true,
         .SeOculta = true,
         .SocioPeloNome = true},
        {.Destino = dsTaxas,
         .Pagina = mensalidades,
         .Atualizar = true,
         .SeOculta = true,
         .SocioPeloNome = true},
        {.Destino = dsDocumento,
         .Pagina = documentos,
         .ComSocioAtual = true,
         .Atualizar = true,
         .SeOculta = true,
         .SocioPeloNome = true},
        {.Destino = dsDefeso, .Pagina = entidade},
        {.Destino = dsGrafica, .Pagina = QStringLiteral("grafica"), .Atualizar = true},
        {.Destino = dsModelos, .Pagina = QStringLiteral("modelos"), .Atualizar = true},
        {.Destino = dsEntidade, .Pagina = entidade, .Atualizar = true},
        {.Destino = dsUsuarios, .Pagina = QStringLiteral("usuarios"), .Atualizar = true},
    };
}
