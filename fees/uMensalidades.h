#pragma once

// The fee service: a member's months and other fees, the ledger operations run as store
// transactions, the member's debit status kept current after each of them, the fee names in
// use, and the entity-wide financial summary behind a cached read. One per session; its
// methods block on the network and run on worker threads.

#include "records/uMeses.h"
#include "records/uServicos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The payment forms the billing panels offer, in order; the first is the default.
const QStringList& FormasDePagamento();

// A value read once and kept until it is renewed or five minutes old. Readers are serialised:
// a caller that waited for a running read gets the value that read stored. Renovar never
// waits, so any thread may call it; a renewal during a read makes the next call read again.
template <class T> class TLeituraGuardada {
public:
    // Monotonic milliseconds (tests pass their own).
    using TRelogio = std::function<std::uint64_t()>;
    static constexpr std::uint64_t Validade = 300000;

    explicit TLeituraGuardada(TRelogio ARelogio = {})
        : FRelogio(ARelogio ? std::move(ARelogio) : TRelogio(&Agora)) {}
    TLeituraGuardada(const TLeituraGuardada&) = delete;
    TLeituraGuardada& operator=(const TLeituraGuardada&) = delete;

    // The value held, read again with ALer when renewed or too old. A failing ALer stores
    // nothing: its exception reaches the caller and the previous value stays.
    T Obter(const std::function<T()>& ALer) {
        const std::lock_guard trava(FTrava);
        const int pedida = FPedida.load();
        if (FLida != pedida || FRelogio() - FLidaEm > Validade) {
            FValor = ALer();
            FLida = pedida;
            FLidaEm = FRelogio();
        }
        return FValor;
    }
    void Renovar() { FPedida.fetch_add(1); }

private:
    static std::uint64_t Agora() {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }

    TRelogio FRelogio;
    std::mutex FTrava;
    std::atomic<int> FPedida{1};
    int FLida = 0;
    std::uint64_t FLidaEm = 0;
    T FValor{};
};

class IMensalidadeServico {
public:
    virtual ~IMensalidadeServico() = default;
    // The member's month documents, in the order the store returns them.
    virtual TMeses DoSocio(const QString& ASocioId) = 0;
    // The receipt number. Refusals of the ledger rules are EZuviErro "failed-precondition".
    virtual QString Receber(const TPedidoMeses& APedido) = 0;
    virtual void Estornar(const QString& ASocioId, const QString& AReferencia,
                          const QString& ARecebimento, const QString& AMotivo) = 0;
    // The member's other-fee payments, newest first.
    virtual QList<TTaxa> Taxas(const QString& ASocioId) = 0;
    // The receipt number; the same ATaxa.Id sent again returns the first one.
    virtual QString ReceberTaxa(const QString& ASocioId, const TTaxa& ATaxa) = 0;
    // Up to 30 distinct fee names in use, in the store's order, never the monthly contribution.
    virtual QStringList NomesDeTaxa() = 0;
    // The entity-wide summary, cached.
    virtual TResumoFinanceiro Resumo() = 0;
    // Marks the cached summary as stale.
    virtual void RenovarResumo() = 0;
};

class TMensalidadeServico : public TServico, public IMensalidadeServico {
public:
    // Passes of NomesDeTaxa.
    static constexpr int MaximoNomes = 30;

    explicit TMensalidadeServico(std::shared_ptr<ISessao> ASessao,
                                 TLeituraGuardada<TResumoFinanceiro>::TRelogio ARelogio = {});

    TMeses DoSocio(const QString& ASocioId) override;
    // After the commit the summary is renewed and the member's debit updated; a failure of
    // that update is written to the standard error and swallowed, since the money is recorded.
    QString Receber(const TPedidoMeses& APedido) override;
    // Never reactivates the member's registration.
    void Estornar(const QString& ASocioId, const QString& AReferencia, const QString& ARecebimento,
                  const QString& AMotivo) override;
    QList<TTaxa> Taxas(const QString& ASocioId) override;
    QString ReceberTaxa(const QString& ASocioId, const TTaxa& ATaxa) override;
    QStringList NomesDeTaxa() override;
    TResumoFinanceiro Resumo() override;
    void RenovarResumo() override;

private:
    void AtualizarDebito(const QString& ASocioId, bool AReativar);
    TResumoFinanceiro Somar() const;

    TLeituraGuardada<TResumoFinanceiro> FResumo;
};
