#pragma once

// The documents the office issues for a member and how one issue is made: the catalogue
// (built-in documents plus every entity template), the request that carries one issue's data,
// the three report data sets templates read, the scan that finds which fields a template uses
// without data, and the issuer that loads, fills, adjusts and prepares a template. Everything
// here runs on the interface thread; pages load the data beforehand.

#include "app/uSessao.h"
#include "documents/uRepositorio.h"
#include "records/uModelos.h"
#include "report/uRelatorio.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// What the issuing page must ask for a document.
enum class TExigencia : unsigned {
    exAssinatura = 1 << 0,  // whether the member can sign (picks one of two templates)
    exTestemunhas = 1 << 1, // two witnesses
    exRecibo = 1 << 2,      // one registered payment, whose date is the document's
};
Q_DECLARE_FLAGS(TExigencias, TExigencia)
Q_DECLARE_OPERATORS_FOR_FLAGS(TExigencias)

// One template behind a document, as the templates page lists it.
struct TModeloEditavel {
    TModeloEditavel(QString AChave, QString ATitulo);
    QString Chave;
    QString Titulo;
    bool DoPrograma = false; // the key begins with "padrao\"
};

// Values typed by the user for fields the register does not hold; a later definition wins.
class TComplementos {
public:
    void Definir(const QString& ACampo, const QString& AValor);
    // motivoRecurso and razaoRecurso.
    void Definir(const TRecurso& ARecurso);
    // The last value defined for the key (ignoring case); empty when none.
    QString Valor(const QString& ACampo) const;
    // Only the entity's pairs (RG, VIGENCIA), in order.
    TComplementos DaEntidade() const;
    const QList<QPair<QString, QString>>& Itens() const { return FItens; }

private:
    QList<QPair<QString, QString>> FItens;
};

// The caption of a complement key (ignoring case), or the key itself when unknown.
QString RotuloDoComplemento(const QString& ANome);
// motivoRecurso and razaoRecurso take a multi-line field.
bool ComplementoLongo(const QString& ANome);
// VIGENCIA and RG belong to the entity and stay from one member to the next.
bool ComplementoDaEntidade(const QString& ANome);

// Everything one issue needs.
struct TPedido {
    TEntidade Entidade;
    TSocio Socio;
    TRecibo Recibo; // receipt documents only
    TDate Data;
    bool SabeAssinar = true;
    std::array<TTestemunha, 2> Testemunhas;
    TComplementos Complementos;

    // The invented member of the templates page's example, with the given entity, today's date
    // and a receipt of this month.
    static TPedido Exemplo(const TEntidade& AEntidade);
};

class TDocumento {
public:
    TDocumento(QString ATitulo, QString ADescricao);
    virtual ~TDocumento() = default;
    TDocumento(const TDocumento&) = delete;
    TDocumento& operator=(const TDocumento&) = delete;

    const QString& Titulo() const { return FTitulo; }
    const QString& Descricao() const { return FDescricao; }

    // The template key for this request.
    virtual QString ChavePara(const TPedido& APedido) const = 0;
    // Last changes to the loaded template before it is prepared: the witnesses' memos, the
    // member's photo into "Foto" and the entity's logo into "Logo".
    virtual void Ajustar(TRelatorio& ARelatorio, const TPedido& APedido) const;
    virtual TExigencias Exige() const { return {}; }
    // The page offers the document only when the session allows this module.
    virtual TModulo Modulo() const { return TModulo::mdDocumentos; }
    virtual QList<TModeloEditavel> Modelos() const = 0;

private:
    QString FTitulo;
    QString FDescricao;
};

// A declaration signed by the member, or "a rogo" with two witnesses.
class TDeclaracao : public TDocumento {
public:
    // AAssinado and AARogo are built-in resource names.
    TDeclaracao(QString ATitulo, QString ADescricao, const QString& AAssinado,
                const QString& AARogo);
    QString ChavePara(const TPedido& APedido) const override;
    TExigencias Exige() const override { return TExigencia::exAssinatura; }
    QList<TModeloEditavel> Modelos() const override;

private:
    QString FAssinado;
    QString FARogo;
};

class TProcuracao : public TDocumento {
public:
    using TDocumento::TDocumento;
    QString ChavePara(const TPedido& APedido) const override;
    TExigencias Exige() const override { return TExigencia::exTestemunhas; }
    QList<TModeloEditavel> Modelos() const override;
};

class TReciboPagamento : public TDocumento {
public:
    using TDocumento::TDocumento;
    QString ChavePara(const TPedido& APedido) const override;
    // A fee other than the monthly contribution has no next due date: every memo beginning
    // "Próximo Vencimento" is emptied. The entity's logo goes into Picture1 and Picture2.
    void Ajustar(TRelatorio& ARelatorio, const TPedido& APedido) const override;
    TExigencias Exige() const override { return TExigencia::exRecibo; }
    TModulo Modulo() const override { return TModulo::mdMensalidades; }
    QList<TModeloEditavel> Modelos() const override;
};

// An entity template; what it asks for comes from its text.
class TDocumentoProprio : public TDocumento {
public:
    TDocumentoProprio(const QString& AChave, const QString& AConteudo);
    QString ChavePara(const TPedido& APedido) const override;
    TExigencias Exige() const override { return FExige; }
    TModulo Modulo() const override;
    QList<TModeloEditavel> Modelos() const override;

private:
    TExigencias FExige;
};

// Sets the memo's text as it stands (expressions off); nothing when there is no such memo.
void DefinirMemo(TRelatorio& ARelatorio, const QString& ANome, const QString& ATexto);
// Loads the picture into an unbound, empty picture object; a fixed picture of the template,
// a bound one or empty bytes leave it as it is.
void PorImagem(TRelatorio& ARelatorio, const QString& ANome, const QByteArray& AImagem);

// The documents the office can issue. Documents are shared, so a page that still holds one
// after a reload keeps a live object.
class TCatalogo {
public:
    explicit TCatalogo(std::shared_ptr<TRepositorioModelos> ARepositorio);

    // The four built-in documents, then one per entity template that can be read; an
    // unreadable or invalid one is left out with a note.
    void Recarregar();
    int Quantidade() const { return int(FItens.size()); }
    // std::out_of_range outside 0..Quantidade()-1.
    std::shared_ptr<TDocumento> Item(int AIndice) const;
    // The built-in receipt.
    std::shared_ptr<TDocumento> Recibo() const;
    // Indexes of the documents whose module ALibera allows, in catalogue order.
    QList<int> Visiveis(const std::function<bool(TModulo)>& ALibera) const;
    // The index of the document with this title; -1 when none.
    int Indice(const QString& ATitulo) const;
    // One line per entity template left out by the last reload.
    const QStringList& Notas() const { return FNotas; }
    const std::shared_ptr<TRepositorioModelos>& Repositorio() const { return FRepositorio; }

private:
    std::shared_ptr<TRepositorioModelos> FRepositorio;
    std::vector<std::shared_ptr<TDocumento>> FItens;
    QStringList FNotas;
};

// One report data set with exactly one record; field names compare ignoring case.
class TFonteDados : public IConjuntoDados {
public:
    explicit TFonteDados(QString ANome);

    TFonteDados& Definir(const QString& ACampo, const QString& AValor);
    // An empty picture still defines the field.
    TFonteDados& DefinirImagem(const QString& ACampo, const QByteArray& AImagem);
    bool Tem(const QString& ACampo) const;
    void Limpar();
    QString Valor(const QString& ACampo) const { return FValores.value(ACampo.toUpper()); }

    QString Nome() const override { return FNome; }
    QStringList Campos() const override { return FCampos; }
    int Quantidade() const override { return 1; }
    QString Texto(int ARegistro, const QString& ACampo) const override;
    bool EhFigura(const QString& ACampo) const override;
    QByteArray Figura(int ARegistro, const QString& ACampo) const override;

private:
    void Incluir(const QString& ACampo);

    QString FNome;
    QStringList FCampos;
    QHash<QString, QString> FValores;    // upper-case name
    QHash<QString, QByteArray> FImagens; // upper-case name, PNG
};

// Data set names, as templates write them.
inline const QString ConjuntoSocio = QStringLiteral("frxDBdsSocios");
inline const QString ConjuntoEntidade = QStringLiteral("frxDBParametros");
inline const QString ConjuntoRecibo = QStringLiteral("frxDB_Recibo");

// The issuer: one report object reused for every issue.
class TEmissor {
public:
    explicit TEmissor(std::shared_ptr<TRepositorioModelos> ARepositorio);

    const TRelatorio& Relatorio() const { return FRelatorio; }

    // Loads, fills, adjusts and prepares the document's template for the request; EModelo
    // on failure. For a receipt the document's date is the payment's.
    void Preparar(const TDocumento& ADocumento, const TPedido& APedido);
    void Preparar(const TDocumento& ADocumento, const QString& AChave, const TPedido& APedido);
    // The fields that came out blank in the last preparation: sorted, ignoring case, once each.
    const QStringList& Faltantes() const { return FFaltantes; }

    // CamposSemDado of the template the request picks.
    QStringList ParaCompletar(const TDocumento& ADocumento, const TPedido& APedido);
    // The fields the template uses that no data set defines, whatever the member, sorted.
    QStringList CamposSemDado(const QString& AChave);

    // Finds the field references of a template's text (expressions with plain or
    // entity-quoted names, inside rich text too, and bound objects) and defines every field a
    // data set lacks from the complements, listing in Faltantes those left empty.
    void VarrerModelo(const QString& ATexto, const TComplementos& AComplementos);

    const TFonteDados& Socio() const { return *FSocio; }
    const TFonteDados& Entidade() const { return *FEntidade; }
    const TFonteDados& Recibo() const { return *FRecibo; }

private:
    // Fills the data sets, reads and scans the template, loads it into ARelatorio and defines
    // what its objects need that the text scan missed. Returns why the engine could not read
    // the template (empty when it could); repository failures raise EModelo.
    QString PreencherFontes(const QString& AChave, const TPedido& APedido, TRelatorio& ARelatorio);
    void VarrerObjetos(const TRelatorio& ARelatorio, const TComplementos& AComplementos);
    void Tratar(const QString& AConjunto, const QString& ACampo,
                const TComplementos& AComplementos);
    void Faltou(const QString& ACampo);

    std::shared_ptr<TRepositorioModelos> FRepositorio;
    std::shared_ptr<TFonteDados> FSocio;
    std::shared_ptr<TFonteDados> FEntidade;
    std::shared_ptr<TFonteDados> FRecibo;
    TRelatorio FRelatorio;
    QStringList FFaltantes;
};
