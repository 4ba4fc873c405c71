#pragma once

// The predefined member relations (birthdays, retirement age, up to date and in arrears, fishing
// registry), the catalogue filtered by the user's permissions, and the relation service that
// reads a light summary of every member once, keeps it for five minutes, and lists or counts
// the members of each relation from it.

#include "app/uSessao.h"
#include "backend/uJson.h"
#include "fees/uMensalidades.h"
#include "records/uModelos.h"
#include "records/uServicos.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// --- Reading members, shared by the relations and the lists ---------------------------------

// The keys a member's birth date may be stored under, in the order they are tried.
const QStringList& ChavesDeNascimento();
// LerData of the first non-empty of those keys; an invalid date when none reads.
TDate NascimentoDoSocio(const TJson& ADados);
// Registration numbers in number order: by their digits as a number of any length (never
// overflowing), a text without digits after every number; equal numbers by the texts without
// regard to case. Negative, zero or positive.
int CompararMatriculas(const QString& A, const QString& B);

// --- The relations ----------------------------------------------------------------------------

// Immutable once built; shared with the interface thread.
class TRelacao {
public:
    TRelacao(QString ATitulo, QString ADescricao, QString APalavras);
    virtual ~TRelacao() = default;
    TRelacao(const TRelacao&) = delete;
    TRelacao& operator=(const TRelacao&) = delete;

    const QString& Titulo() const { return FTitulo; }
    const QString& Descricao() const { return FDescricao; }
    // Lower-case, accent-free search words, separated by blanks.
    const QString& Palavras() const { return FPalavras; }

    virtual bool Inclui(const TSocioResumo& ASocio, const TDate& AMes) const = 0;
    // Order within the relation; 0 = no preference.
    virtual int Compara(const TSocioResumo& A, const TSocioResumo& B) const;
    // The line shown under the member's name.
    virtual QString Apoio(const TSocioResumo& ASocio, const TDate& AMes) const;
    // Depends on a chosen month.
    virtual bool PorMes() const;
    virtual TModulo Modulo() const;
    virtual QString Grupo() const;

protected:
    // Not "falecido" (ASCII case-insensitive).
    static bool Vivo(const TSocioResumo& ASocio);
    // Overdue money, or marked "inadimplente".
    static bool EmAtraso(const TSocioResumo& ASocio);

private:
    QString FTitulo;
    QString FDescricao;
    QString FPalavras;
};

class TAniversariantes : public TRelacao {
public:
    TAniversariantes();
    bool Inclui(const TSocioResumo& ASocio, const TDate& AMes) const override;
    int Compara(const TSocioResumo& A, const TSocioResumo& B) const override;
    QString Apoio(const TSocioResumo& ASocio, const TDate& AMes) const override;
    bool PorMes() const override;
};

// Old enough to retire today; the chosen month plays no part.
class TAposentadoria : public TRelacao {
public:
    TAposentadoria(QString ATitulo, QString APalavras, int AIdade, QStringList ASexos);
    bool Inclui(const TSocioResumo& ASocio, const TDate& AMes) const override;
    QString Apoio(const TSocioResumo& ASocio, const TDate& AMes) const override;

private:
    int FIdade;
    QStringList FSexos;
};

class TFinanceira : public TRelacao {
public:
    using TRelacao::TRelacao;
    TModulo Modulo() const override;
    QString Grupo() const override;
};

class TInadimplentes : public TFinanceira {
public:
    TInadimplentes();
    bool Inclui(const TSocioResumo& ASocio, const TDate& AMes) const override;
    QString Apoio(const TSocioResumo& ASocio, const TDate& AMes) const override;
};

class TAdimplentes : public TFinanceira {
public:
    TAdimplentes();
    bool Inclui(const TSocioResumo& ASocio, const TDate& AMes) const override;
};

class TRgp : public TRelacao {
public:
    // ASituacao names the relation; AGravada is the folded situation it selects.
    TRgp(const QString& ASituacao, QString ADescricao, QString AGravada);
    bool Inclui(const TSocioResumo& ASocio, const TDate& AMes) const override;
    QString Apoio(const TSocioResumo& ASocio, const TDate& AMes) const override;
    QString Grupo() const override;

private:
    QString FSituacao;
};

// The fixed catalogue, in the order relations are listed everywhere.
class TRelacoes {
public:
    TRelacoes();

    const std::vector<std::unique_ptr<TRelacao>>& Itens() const { return FItens; }
    // The relations the user may see: none without the members module, else those whose
    // module the session allows, in catalogue order.
    QList<const TRelacao*> Liberadas(const ISessao& ASessao) const;
    // The first whose title equals ATitulo without regard to ASCII case; nullptr when none.
    const TRelacao* Achar(const QString& ATitulo) const;

private:
    std::vector<std::unique_ptr<TRelacao>> FItens;
};

// --- The relation service ---------------------------------------------------------------------

class IRelacaoServico {
public:
    virtual ~IRelacaoServico() = default;
    // The members of ARelacao for the month AMes whose folded name contains ATexto (or, with
    // three or more digits in it, whose CPF starts with those digits), in the relation's order,
    // then by folded name, then by id.
    virtual QList<TSocioResumo> Listar(const TRelacao& ARelacao, const TDate& AMes,
                                       const QString& ATexto) = 0;
    // One count per entry; a nullptr entry counts every member.
    virtual QList<int> Contar(const QList<const TRelacao*>& ARelacoes, const TDate& AMes) = 0;
    // The next Listar or Contar reads the members again.
    virtual void Renovar() = 0;
    virtual const TRelacoes& Relacoes() const = 0;
};

class TRelacaoServico : public TServico, public IRelacaoServico {
public:
    // The overdue months of one member.
    struct TDebito {
        Currency Valor;
        int Meses = 0;
    };
    // The cached summaries, kept compact (one text block per member); defined in the source.
    class TSocios;

    explicit TRelacaoServico(
        std::shared_ptr<ISessao> ASessao,
        TLeituraGuardada<std::shared_ptr<const TSocios>>::TRelogio ARelogio = {});
    ~TRelacaoServico() override;

    QList<TSocioResumo> Listar(const TRelacao& ARelacao, const TDate& AMes,
                               const QString& ATexto) override;
    QList<int> Contar(const QList<const TRelacao*>& ARelacoes, const TDate& AMes) override;
    void Renovar() override;
    const TRelacoes& Relacoes() const override { return FRelacoes; }

    // The summary of one member document as the relations read it (AId: the document id).
    static TSocioResumo ResumoDe(const QString& AId, const TJson& ADados);
    // The fields of a member document the relations read.
    static const QStringList& Campos();

private:
    std::shared_ptr<const TSocios> Socios();
    std::shared_ptr<const TSocios> Ler() const;
    QHash<QString, TDebito> LerDebitos() const;

    TRelacoes FRelacoes;
    TLeituraGuardada<std::shared_ptr<const TSocios>> FLeitura;
};
