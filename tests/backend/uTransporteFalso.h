#pragma once

// In-process stand-in for the HTTP transport: records every request and answers through a
// function the test sets, so the backend client can be exercised without a network.

#include "backend/uJson.h"
#include "platform/uHttp.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct TPedidoGravado {
    TMetodoHttp Metodo = TMetodoHttp::Get;
    QString Endereco;
    TCabecalhosHttp Cabecalhos;
    QByteArray Corpo;
    qint64 MaximoCorpo = -1;

    QByteArray Cabecalho(const QByteArray& ANome) const {
        for (const auto& [nome, valor] : Cabecalhos) {
            if (nome.compare(ANome, Qt::CaseInsensitive) == 0)
                return valor;
        }
        return {};
    }
    TJson Json() const { return JsonLerObjeto(Corpo); }
};

class TTransporteFalso : public ITransporteHttp {
public:
    // Answers a request; may throw EHttpRede to play a network failure.
    std::function<TRespostaHttp(const TPedidoGravado&)> AoPedir;

    TRespostaHttp Enviar(const TPedidoHttp& APedido) override {
        TPedidoGravado gravado{APedido.Metodo, APedido.Endereco, APedido.Cabecalhos, APedido.Corpo,
                               APedido.MaximoCorpo};
        std::function<TRespostaHttp(const TPedidoGravado&)> responder;
        {
            const std::lock_guard trava(FTrava);
            FPedidos.push_back(gravado);
            responder = AoPedir;
        }
        if (!responder)
            return {404, {}, {}};
        return responder(gravado);
    }

    std::vector<TPedidoGravado> Pedidos() const {
        const std::lock_guard trava(FTrava);
        return FPedidos;
    }
    // The paths after the base URL, in request order.
    QStringList Caminhos(const QString& ABase) const {
        QStringList caminhos;
        for (const auto& pedido : Pedidos())
            caminhos.append(pedido.Endereco.mid(ABase.size()));
        return caminhos;
    }
    void Limpar() {
        const std::lock_guard trava(FTrava);
        FPedidos.clear();
    }

private:
    mutable std::mutex FTrava;
    std::vector<TPedidoGravado> FPedidos;
};

inline TRespostaHttp RespostaJson(int AStatus, const QByteArray& ACorpo) {
    return {AStatus,
            ACorpo,
            {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}}};
}
