#pragma once

// The HTTPS transport: asynchronous accept, TLS handshake and request reading with deadlines of
// their own, so that slow or idle connections hold no thread; complete requests are handed to
// bounded worker queues that run the routes.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuvi {

using TPares = std::vector<std::pair<std::string, std::string>>;

struct TPedido {
    std::string Metodo;
    std::string Caminho; // the path, percent-decoded, without the query
    TPares Consulta;     // decoded query parameters in request order
    TPares Cabecalhos;   // as sent
    std::string Corpo;
    std::string Remoto;              // the client's address
    std::string Local;               // the server's address this connection came to
    std::vector<std::string> Partes; // the route's captured groups

    // "" when absent; names ignore case.
    std::string Cabecalho(std::string_view ANome) const;
    bool TemParametro(std::string_view ANome) const;
    std::string Parametro(std::string_view ANome) const;
};

struct TResposta {
    enum TFim {
        Responder,
        Derrubar, // the connection ends in the middle of an answer
    };
    int Status = 200;
    std::string Tipo = "application/json; charset=utf-8";
    std::string Corpo;
    TPares Cabecalhos;
    TFim Fim = Responder;
    // A body of Tamanho bytes sent in pieces instead of Corpo: Pedaco fills APedaco with the
    // bytes from AInicio (its size is set), on a worker; false ends the connection.
    std::function<bool(std::size_t AInicio, std::string& APedaco)> Pedaco;
    std::size_t Tamanho = 0;

    void Cabecalho(std::string ANome, std::string AValor) {
        Cabecalhos.emplace_back(std::move(ANome), std::move(AValor));
    }
};

struct TConfigFrente {
    int LinhasEs = 16; // network threads, each with its own event loop
    std::size_t Conexoes = 512;
    std::size_t ConexoesPorEndereco = 32;
    // The TLS handshake and the first request's headers, together.
    std::chrono::milliseconds PrazoAbertura{5000};
    // A later request's headers, from their first byte.
    std::chrono::milliseconds PrazoCabecalhos{5000};
    // A kept-alive connection waiting for its next request.
    std::chrono::milliseconds PrazoOcioso{30000};
    std::chrono::milliseconds PrazoCorpo{30000};
    std::chrono::milliseconds PrazoEscrita{60000};
    std::size_t MaxCabecalhos = 32 * 1024; // request line and headers
    std::size_t MaxCorpo = 16 * 1024 * 1024;
    std::size_t Pedaco = 256 * 1024; // piece of a body sent in pieces
};

class TFrente {
public:
    // Throws std::runtime_error when the certificate or key cannot be read.
    TFrente(TConfigFrente AConfig, const std::string& ACertificado, const std::string& AChave);
    ~TFrente();
    TFrente(const TFrente&) = delete;
    TFrente& operator=(const TFrente&) = delete;

    // A worker queue: ALinhas threads, at most ACapacidade requests waiting or running, of which
    // at most APorEndereco from one client address. Queue 0 (the default) exists from the start.
    int NovaFila(int ALinhas, std::size_t ACapacidade, std::size_t APorEndereco);
    void LinhasDaFilaPadrao(int ALinhas);

    // Run on a worker: the route (the request is its own to change).
    std::function<void(TPedido&, TResposta&)> Tratar;
    // Run on the network side: which queue serves a request.
    std::function<int(const TPedido&)> Fila;
    // The answer to a request refused by the transport (400, 404, 413, 429, 431, 500).
    std::function<void(int AStatus, TResposta&)> Recusar;

    // Binds and listens (throws std::runtime_error); returns the port.
    int Ligar(const std::string& AEndereco, int APorta);
    // Serves until Parar; requests being served finish first.
    void Servir();
    void Parar();

    struct TImpl;

private:
    std::shared_ptr<TImpl> FImpl;
};

// Percent-decoding; APlus also turns '+' into a space (query strings).
std::string Decodificar(std::string_view ATexto, bool APlus);

} // namespace zuvi
