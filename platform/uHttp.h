#pragma once

// Blocking HTTP(S) transport. Every call runs on the calling thread and returns when the whole
// answer arrived (or failed). Any HTTP status is an answer (TRespostaHttp); failures below HTTP
// (no route, DNS, TLS, time-out, connection reset, an abort asked by a callback, a body past its
// limit) raise EHttpRede. Redirects are never followed: a 3xx is handed back as it is.

#include "platform/uErro.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QIODevice;

class EHttpRede : public EErro {
public:
    enum class TMotivo {
        Rede,          // no route, DNS, TLS, refused or reset connection
        TempoEsgotado, // connect or response time-out
        Interrompido,  // a progress or receive callback asked to stop
        CorpoGrande,   // the body passed TPedidoHttp::MaximoCorpo
    };
    EHttpRede(TMotivo AMotivo, QString ADetalhe);
    TMotivo Motivo() const noexcept { return FMotivo; }
    // The transport's own text (for diagnostics; the message is the Portuguese one).
    const QString& Detalhe() const noexcept { return FDetalhe; }

private:
    TMotivo FMotivo;
    QString FDetalhe;
};

enum class TMetodoHttp { Get, Post, Put };

using TCabecalhosHttp = QList<QPair<QByteArray, QByteArray>>;

struct TPedidoHttp {
    TMetodoHttp Metodo = TMetodoHttp::Get;
    QString Endereco; // the full URL
    TCabecalhosHttp Cabecalhos;
    QByteArray Corpo; // sent for POST and PUT
    // Called while the answer arrives with the bytes received so far and the announced total
    // (-1 when unknown). Returning false aborts the transfer (EHttpRede Interrompido).
    std::function<bool(qint64 ARecebidos, qint64 ATotal)> AoProgresso;
    // When set, the body is handed here piece by piece instead of being collected in
    // TRespostaHttp::Corpo. Returning false aborts the transfer (EHttpRede Interrompido).
    std::function<bool(const char* ADados, qint64 ATamanho)> AoReceber;
    // More body bytes than this abort the transfer (EHttpRede CorpoGrande); -1: no limit.
    qint64 MaximoCorpo = -1;
};

struct TRespostaHttp {
    int Status = 0;
    QByteArray Corpo;           // empty when the request streamed it to AoReceber
    TCabecalhosHttp Cabecalhos; // of the final answer, names as the server sent them
    // The first value of a header, matched without regard to letter case.
    QByteArray Cabecalho(const QByteArray& ANome) const;
};

class ITransporteHttp {
public:
    virtual ~ITransporteHttp() = default;
    // Thread-safe: concurrent calls on one object are served one after the other.
    virtual TRespostaHttp Enviar(const TPedidoHttp& APedido) = 0;
};

struct TConfiguracaoHttp {
    QByteArray AgenteUsuario; // empty: no User-Agent header
    // A PEM file of certificates trusted in addition to the system store (empty: none).
    QString ArquivoCa;
    int ConexaoMs = 10000;
    // Longest wait without receiving anything once connected.
    int RespostaMs = 30000;
};

using TFabricaHttp = std::function<std::shared_ptr<ITransporteHttp>(const TConfiguracaoHttp&)>;

// The libcurl transport: one connection handle per object, reused (keep-alive) for every
// request; requests through one object are serialised by its mutex. Only http and https.
class THttp : public ITransporteHttp {
public:
    explicit THttp(TConfiguracaoHttp AConfiguracao = {});
    ~THttp() override;
    THttp(const THttp&) = delete;
    THttp& operator=(const THttp&) = delete;

    TRespostaHttp Enviar(const TPedidoHttp& APedido) override;

    static std::shared_ptr<ITransporteHttp> Criar(const TConfiguracaoHttp& AConfiguracao);

private:
    struct TDados;
    TConfiguracaoHttp FConfiguracao;
    std::mutex FTrava;
    std::unique_ptr<TDados> FDados;
};

// An AoReceber that writes the body to ADestino (which must stay open during the request);
// a failed write aborts the transfer.
std::function<bool(const char*, qint64)> ReceberEm(QIODevice& ADestino);
