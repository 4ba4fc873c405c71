/*
 * Describes two menu pages, one for issuing documents and one for their templates, as records the
 * main window can list before any page exists. The page itself is built when Criar is called with
 * a parent and the session context.
 */
#include "documents/uDefinicaoDocumentos.h"

#include "documents/uPaginaDocumentos.h"
#include "documents/uPaginaModelos.h"

TDefinicaoPagina DefinicaoPaginaDocumentos() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("documentos");
    definicao.Caption = QStringLiteral("Documentos");
    definicao.Icone = TIcone::Documento;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdDocumentos;
    definicao.Titulo = QStringLiteral("Documentos");
    definicao.Subtitulo = QStringLiteral("Escolha o sócio, o documento e imprima");
    // The lambda captures nothing, so the definition can be copied and Criar called long after
    // this function has returned.
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaDocumentos(APai, AContexto);
    };
    return definicao;
}

TDefinicaoPagina DefinicaoPaginaModelos() {
    TDefinicaoPagina definicao;
    definicao.Id = QStringLiteral("modelos");
    definicao.Caption = QStringLiteral("Modelos");
    definicao.Icone = TIcone::Editar;
    definicao.Restrita = true;
    definicao.Modulo = TModulo::mdModelos;
    definicao.Titulo = QStringLiteral("Modelos");
    definicao.Subtitulo = QStringLiteral("Os documentos da entidade saem destes modelos (.fr3)");
    definicao.Criar = [](QWidget* APai, TContexto& AContexto, INavegador&) -> TPagina* {
        return new TPaginaModelos(APai, AContexto);
    };
    return definicao;
}
