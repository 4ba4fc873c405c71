#pragma once

// The general member list: a table of texts with the columns chosen among the member form's
// fields, all members or those of one relation, in one of three orders. The lists page shows
// it, prints it and writes it as a spreadsheet.

#include "lists/uRelacoes.h"
#include "platform/uErro.h"
#include "records/uFormularios.h"
#include "records/uRegistro.h"
#include "records/uServicos.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <memory>

// A list that cannot be made or written; the message is ready to show.
class EListaGeral : public EErro {
public:
    using EErro::EErro;
};

inline const QString MensagemSemCampos = QStringLiteral("Escolha pelo menos um campo para a lista.");
inline const QString MensagemSemSocios = QStringLiteral("Nenhum sócio para esta lista.");
inline const QString MensagemGravacao =
    QStringLiteral("Não foi possível gravar o arquivo. Se ele estiver aberto, feche e tente de novo.");

enum class TOrdemLista { olNome, olMatricula, olAniversario };

struct TPedidoLista {
    QString Titulo;
    QString Entidade; // printed in the headers
    // nullptr: every member. Lives in the relation service's catalogue.
    const TRelacao* Relacao = nullptr;
    QStringList Campos; // field keys, in column order
    TOrdemLista Ordem = TOrdemLista::olNome;
};

struct TColuna {
    QString Titulo;
    TTipoCampo Tipo = tcTexto;
};

struct TTabela {
    QString Titulo;
    QString Entidade;
    QList<TColuna> Colunas;
    QList<QStringList> Linhas; // one text per column
    QDateTime Data;            // when it was made

    // "12 sócios, em 05/03/2025".
    QString Resumo() const;
};

class IListaGeralServico {
public:
    virtual ~IListaGeralServico() = default;
    // Every member field but secrets, in catalogue order: what may become a column.
    virtual QList<const TCampoRegistro*> Campos() const = 0;
    // Reads the store; EListaGeral without columns or without rows.
    virtual TTabela Gerar(const TPedidoLista& APedido) = 0;
};

class TListaGeralServico : public TServico, public IListaGeralServico {
public:
    // Columns read from the store in one pass at most.
    static constexpr int ColunasPorLeitura = 35;

    // A row under construction.
    struct TLinha {
        QString Id;
        QString Nome;      // FormaDeBusca of the name
        QString Matricula;
        int Aniversario = INT_MAX; // month×100+day of the birth date; none sorts last
        QStringList Valores;
    };

    TListaGeralServico(std::shared_ptr<ISessao> ASessao, std::shared_ptr<IRelacaoServico> ARelacoes);

    QList<const TCampoRegistro*> Campos() const override;
    TTabela Gerar(const TPedidoLista& APedido) override;

    // The text of one cell: Sim/Não for booleans, list elements joined with ", ", anything else
    // as the record editor shows it.
    static QString Valor(const TCampoRegistro& ACampo, const TJson* AValor);
    // The member keys always read besides the columns: the name, the registration number and
    // every key a birth date may be stored under.
    static const QStringList& CamposFixos();
    // Sorts rows by AOrdem, then by folded name, then by id.
    static void Ordenar(QList<TLinha>& ALinhas, TOrdemLista AOrdem);

private:
    void LerParte(const QList<const TCampoRegistro*>& ACampos, int AInicio, QList<TLinha>& ALinhas,
                  QHash<QString, int>& AOnde) const;

    std::shared_ptr<const TFormularioSocio> FFormulario;
    std::shared_ptr<IRelacaoServico> FRelacoes;
};
