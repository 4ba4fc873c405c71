#pragma once

// Self-update: reads the publication "versao.json" on the update server, downloads the
// published installer into the per-user update folder, checks it against the published SHA-256
// and, when the program ends, starts it with "/atualizar". Headless; ConsultarPublicacao and
// BaixarPublicacao block and run in a background task.

#include "backend/uJson.h"
#include "platform/uErro.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// Every update failure the user reads.
class EAtualizacao : public EErro {
public:
    using EErro::EErro;
};

// The largest installer accepted (200 MiB).
inline constexpr qint64 TamanhoMaximoDoInstalador = 209715200;

struct TPublicada {
    QString Versao;
    QString Arquivo;
    QString Sha256; // lower case
    qint64 Tamanho = 0;
    QStringList Novidades;

    // Newer than this build of the program.
    bool Nova() const;
};

// Progress of one download: written by the downloading thread, read and cancelled from the
// interface thread.
class IAndamento {
public:
    virtual ~IAndamento() = default;
    virtual qint64 Recebido() const = 0;
    virtual void Receber(qint64 ATotal) = 0;
    virtual bool Cancelado() const = 0;
    // Never undone.
    virtual void Cancelar() = 0;
};

class TAndamento : public IAndamento {
public:
    qint64 Recebido() const override { return FRecebido.load(std::memory_order_relaxed); }
    void Receber(qint64 ATotal) override { FRecebido.store(ATotal, std::memory_order_relaxed); }
    bool Cancelado() const override { return FCancelado.load(); }
    void Cancelar() override { FCancelado.store(true); }

private:
    std::atomic<qint64> FRecebido{0};
    std::atomic<bool> FCancelado{false};
};

// The transfer's progress listener over one IAndamento.
class TReceptor {
public:
    explicit TReceptor(std::shared_ptr<IAndamento> AAndamento)
        : FAndamento(std::move(AAndamento)) {}
    // Records the bytes read; false (stop the transfer) when cancelled or past the size limit.
    bool Recebeu(qint64 ARecebidos) const;

private:
    std::shared_ptr<IAndamento> FAndamento;
};

// What part of ATotal has arrived, 0 to 100 whatever the counts say.
int PercentualRecebido(qint64 ARecebido, qint64 ATotal);

// The update server's base address, ending with "/". Starts as the build's default
// (TARVELIM_ATUALIZACAO_PADRAO, empty when the build gave none). Only https is used; plain http
// only for a loopback host. AArquivoCa: certificates trusted beside the system store (empty:
// none). Set at start, before any check.
void DefinirUrlDeAtualizacao(const QString& AUrl, const QString& AArquivoCa = {});
QString UrlDeAtualizacao();

TPublicada ConsultarPublicacao();
// Validates the publication; any rule broken gives EAtualizacao.
TPublicada LerPublicacao(const TJson& AJson);
// Compares the first three numbers; a missing or non-numeric part counts as 0.
bool VersaoMaisNova(const QString& AVersao, const QString& AAtual);
// The per-user cache folder Tarvelim/atualizacao.
QString PastaDeAtualizacao();
// Downloads and verifies the installer; returns its full path. Failures: EAtualizacao, or a
// std::runtime_error for a local failure (folder or file not writable).
QString BaixarPublicacao(const TPublicada& APublicada,
                         const std::shared_ptr<IAndamento>& AAndamento);

// Registers a verified installer to be started at the end of the program.
void AtualizarAoSair(const QString& AArquivo);
QString InstaladorPendente();
// Starts the registered installer, if any: made executable, run with "/atualizar" in its own
// folder, not waited for.
void EntregarAtualizacao();

// How an installer is started; tests replace it so that nothing runs.
using TLancador = std::function<bool(const QString& AArquivo, const QStringList& AArgumentos,
                                     const QString& APasta)>;
// An empty function restores the real one.
void DefinirLancador(TLancador ALancador);
