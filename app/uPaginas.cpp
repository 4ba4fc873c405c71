#include "app/uPaginas.h"

#include "documents/uDefinicaoDocumentos.h"
#include "entity/uDefinicaoEntidade.h"
#include "fees/uDefinicaoMensalidades.h"
#include "lists/uDefinicaoListas.h"
#include "members/uDefinicaoSocios.h"
#include "users/uDefinicaoUsuarios.h"

namespace {

// The entry of a page not built yet: its header over a card that says so.
TDefinicaoPagina Ausente(const char* AId, const char* ACaption, TIcone AIcone, bool ARestrita,
                         TModulo AModulo, const char* ASubtitulo, TCarga AEntrega = {},
                         TCarga ARecebe = {}) {
    TDefinicaoPagina definicao;
    definicao.Id = QString::fromUtf8(AId);
    definicao.Caption = QString::fromUtf8(ACaption);
    definicao.Icone = AIcone;
    definicao.Restrita = ARestrita;
    definicao.Modulo = AModulo;
    definicao.Titulo = definicao.Caption;
    definicao.Subtitulo = QString::fromUtf8(ASubtitulo);
    definicao.Entrega = AEntrega;
    definicao.Recebe = ARecebe;
    return definicao;
}

} // namespace

QList<TDefinicaoPagina> PaginasDoPrograma() {
    using enum TModulo;
    return {
        Ausente("inicio", "Início", TIcone::Inicio, false, mdSocios, "Resumo da entidade"),
        DefinicaoPaginaSocios(),
        DefinicaoPaginaMensalidades(),
        DefinicaoPaginaListas(),
        DefinicaoPaginaDocumentos(),
        Ausente("grafica", "Gráfica", TIcone::Paleta, true, mdGrafica,
                "Carteirinhas, fichas e documentos. São os mesmos modelos do app ZUVI"),
        DefinicaoPaginaModelos(),
        DefinicaoPaginaEntidade(),
        DefinicaoPaginaUsuarios(),
    };
}

QList<TRota> RotasDoPrograma() {
    using enum TDestino;
    const QString inicio = QStringLiteral("inicio");
    const QString socios = QStringLiteral("socios");
    const QString mensalidades = QStringLiteral("mensalidades");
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
        {.Destino = dsEditarSocio, .Pagina = socios, .Guardada = true, .ComSocioAtual = true},
        {.Destino = dsMensalidades, .Pagina = mensalidades, .Atualizar = true, .SeOculta = true},
        {.Destino = dsTaxas, .Pagina = mensalidades, .Atualizar = true, .SeOculta = true},
        {.Destino = dsDocumento,
         .Pagina = documentos,
         .ComSocioAtual = true,
         .Atualizar = true,
         .SeOculta = true},
        {.Destino = dsDefeso, .Pagina = entidade},
        {.Destino = dsGrafica, .Pagina = QStringLiteral("grafica"), .Atualizar = true},
        {.Destino = dsModelos, .Pagina = QStringLiteral("modelos"), .Atualizar = true},
        {.Destino = dsEntidade, .Pagina = entidade, .Atualizar = true},
        {.Destino = dsUsuarios, .Pagina = QStringLiteral("usuarios"), .Atualizar = true},
    };
}
