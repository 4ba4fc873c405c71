#pragma once

// The program's pages in menu order and where each intent leads. A page is added as one
// definition exported by its own library and one line in PaginasDoPrograma.

#include "app/uPagina.h"

#include <QList>
#include <QString>

// Where an intent leads and how the page is brought up for it.
struct TRota {
    TDestino Destino = TDestino::dsInicio;
    QString Pagina; // the id of the page's definition
    // The intent changes the member the page edits: the page is shown first and its unsaved
    // changes confirmed.
    bool Guardada = false;
    // Without a member of its own the intent takes the current member (the one the members or
    // fees page has chosen).
    bool ComSocioAtual = false;
    // The page is refreshed when it is shown.
    bool Atualizar = false;
    // A page already visible is not shown again; it only takes the intent.
    bool SeOculta = false;
    // The name typed beside the intent in the search (TIntencao::Nome) names the member it acts
    // on: that member is looked up and goes along (before the current member).
    bool SocioPeloNome = false;
};

// The menu, in order.
QList<TDefinicaoPagina> PaginasDoPrograma();
// One route per destination.
QList<TRota> RotasDoPrograma();
