#pragma once

// The ledger operations on a member's fees: receiving months under one receipt number,
// reversing a receipt, receiving another fee, and bringing the member's debit status up to
// date. Each runs as the step of one optimistic transaction (TTransacao): it reads through the
// transaction, checks every rule, and only then queues its writes, so a refusal writes nothing.
// Refusals are EZuviErro "failed-precondition" with a message ready to show.

#include "app/uSessao.h"
#include "backend/uJson.h"
#include "backend/uTransacao.h"
#include "records/uMeses.h"

#include <QString>
#include <QStringList>

#include <memory>

class TLancamento {
public:
    TLancamento(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao, QString ASocioId);
    virtual ~TLancamento() = default;
    TLancamento(const TLancamento&) = delete;
    TLancamento& operator=(const TLancamento&) = delete;

    virtual void Executar() = 0;

    // The receipt counter's document, relative to the tenant.
    static const QString CaminhoContador;

protected:
    // ACaminho below the tenant.
    QString Caminho(const QString& ACaminho) const;
    QString Caminho(const char* AColecao, const QString& AId) const;
    // Reference + "_" + member id.
    QString IdDoMes(const QString& AReferencia) const;
    QString CaminhoDoMes(const QString& AReferencia) const;
    // The member as read through the transaction (read now when not yet read); refuses with
    // "Sócio não encontrado." when it does not exist.
    const TJson& LerSocio();
    // The next receipt number from the counter already read in this attempt; queues the new
    // counter. A counter that is not a whole number from 0 to 2^53 refuses the operation.
    QString ProximoRecibo();
    // Appends id, tenantId, representadoId, createdAt (and, for audit entries, who did it) and
    // queues the whole document.
    void CriarDocumento(const char* AColecao, const QString& AId, TJson ADados);
    void CriarAuditoria(const QString& AId, TJson ADados);
    static TJson Estado(const QString& AStatus, Currency AValorPago, Currency ASaldo);
    // A payment date that is missing or after today.
    static void ConferirData(const TDate& AData);
    [[noreturn]] static void Recusar(const QString& AMensagem);

    std::shared_ptr<ISessao> FSessao;
    TTransacao& FTransacao;
    QString FSocioId;
};

// Receives 1 to 60 months, each paid in full, under one new receipt number.
class TRecebimento : public TLancamento {
public:
    TRecebimento(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao,
                 const TPedidoMeses& APedido);
    void Executar() override;
    const QString& Recibo() const { return FRecibo; }

private:
    TPedidoMeses FPedido;
    QString FRecibo;
    QString FNome;
    QString FCpf;
    QString FCpfDigitos;
    QStringList FReferencias; // sorted, each once
};

// Reverses every month of the receipt that paid the picked month.
class TEstorno : public TLancamento {
public:
    TEstorno(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao, QString ASocioId,
             QString AReferencia, QString ARecebimento, const QString& AMotivo);
    void Executar() override;

private:
    // The month ids of the receipt, each once; refuses references that are not months.
    QStringList MesesDoRecibo(const TJson& AMes) const;
    // What a reopened month shows of its earlier payment; all empty when there is none.
    struct TAnterior {
        QString Id, Recibo, Forma, Data;
    };
    // The latest payment of the month, other than AExceto, that is not reversed.
    TAnterior PagamentoAnterior(const QString& AMensalidadeId, const QString& AExceto) const;

    QString FReferencia;
    QString FRecebimento;
    QString FMotivo;
    QString FRecibo;
};

// Receives another fee. ATaxa.Id, chosen once per payment by the caller, is the id of the cash
// entry and of the audit entry: a resubmission with the same content returns the first number.
class TRecebimentoDeTaxa : public TLancamento {
public:
    TRecebimentoDeTaxa(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao, QString ASocioId,
                       const TTaxa& ATaxa);
    void Executar() override;
    const QString& Recibo() const { return FRecibo; }

private:
    TTaxa FTaxa;
    QString FRecibo;
};

// The member's debit totals and financial status; with AReativar, a member who is up to date
// again gets the registration status "Ativo" back (unless suspended, cancelled, deceased…).
class TDebito : public TLancamento {
public:
    TDebito(std::shared_ptr<ISessao> ASessao, TTransacao& ATransacao, QString ASocioId,
            TMeses AMeses, bool AReativar);
    void Executar() override;

private:
    TMeses FMeses;
    bool FReativar;
};

// An id that names one document: not empty, no "/", not "." or "..".
bool IdSimples(const QString& AId);
