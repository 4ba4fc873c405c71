#pragma once

// What the user wants to do, as the global search and the home page hand it to the main
// window: where it leads and the words it answers to.

#include "records/uModelos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Where an intent leads.
enum class TDestino {
    dsInicio,
    dsSocios,
    dsRelacao,
    dsLista,
    dsFicha,
    dsNovoSocio,
    dsEditarSocio,
    dsMensalidades,
    dsTaxas,
    dsDocumento,
    dsDefeso,
    dsGrafica,
    dsModelos,
    dsEntidade,
    dsUsuarios,
};

struct TIntencao {
    TDestino Destino = TDestino::dsInicio;
    // The row's title; for dsRelacao and dsDocumento also the title of the relation or
    // document it names.
    QString Titulo;
    QString Descricao;
    // Keywords in search form, each of 3 or more characters.
    QStringList Palavras;

    // APalavras is one string of words: it is put in search form, split at blanks, and the
    // words shorter than 3 characters are dropped.
    static TIntencao Nova(TDestino ADestino, const QString& ATitulo, const QString& ADescricao,
                          const QString& APalavras);
    // The intent of a member chosen in the search: open the member's card.
    static TIntencao Ficha();
};

// What a member list is asked to show.
struct TFiltroSocios {
    QString Texto;          // as typed
    QString Nome;           // what members are searched by
    QList<TIntencao> Acoes; // listed before the members
    bool SemSocios = false; // search no members at all
};

// A choice reported by the search: the intent and the member chosen with it (empty unless the
// intent is TIntencao::Ficha).
using TAoEscolherIntencao =
    std::function<void(const TIntencao& AIntencao, const TSocioResumo& ASocio)>;
