#pragma once

// What the user wants to do, as the global search and the home page hand it to the main
// window: where it leads and the words it answers to; the catalogue of intents the session may
// use and its ranking against a typed text; and the two rules that read a typed text (does it
// name a person, what is left once the command words are gone).

#include "app/uSessao.h"
#include "records/uModelos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRelacoes;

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
    // What was typed beside the words the intent answers to ("Maria" in "mensalidade de
    // Maria"): the name of a new member, or the member the intent acts on. Empty unless the
    // intent was chosen in the search.
    QString Nome;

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

// A document the office can issue, as the search offers it.
struct TDocumentoBuscavel {
    QString Titulo;
    QString Descricao;
    // Needed besides mdDocumentos (the receipt needs mdMensalidades).
    TModulo Modulo = TModulo::mdDocumentos;
};

// The documents to offer, asked for at every ranking (the catalogue changes when the entity's
// templates do). Interface thread.
using TFonteDocumentos = std::function<QList<TDocumentoBuscavel>()>;

// The intent catalogue of a session and its ranking. Interface thread; the catalogue is built
// again at every call, so a change of permissions, relations or documents shows at once.
class TIntencoes {
public:
    // ADocumentos may be empty (no documents to offer).
    TIntencoes(std::shared_ptr<const ISessao> ASessao, TFonteDocumentos ADocumentos,
               std::shared_ptr<const TRelacoes> ARelacoes);

    // The intents the session may use, in catalogue order.
    QList<TIntencao> Catalogo() const;
    // The intents that score for ATexto, best first (equal scores keep catalogue order); the
    // whole catalogue when ATexto is empty in search form.
    QList<TIntencao> Ordenar(const QString& ATexto) const;
    // The score of AIntencao for AConsulta, which is already in search form.
    static int Pontuar(const TIntencao& AIntencao, const QString& AConsulta);

private:
    std::shared_ptr<const ISessao> FSessao;
    TFonteDocumentos FDocumentos;
    std::shared_ptr<const TRelacoes> FRelacoes;
};

// Whether the text looks like a member's name or number rather than an action.
bool ParecePessoa(const QString& ATexto);
// The text without the command words ("novo cadastro Maria" leaves "Maria"), blanks collapsed.
QString TirarComandos(const QString& ATexto);
// What ATexto says beside AIntencao: the text without the command words, without the words that
// match the intent's keywords (the rule that scored it) and without the small linking words
// around what is left. Letter case and accents are kept: "receber mensalidade da Maria José"
// for the fees leaves "Maria José".
QString NomeNaBusca(const QString& ATexto, const TIntencao& AIntencao);
