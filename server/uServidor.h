#pragma once

// The HTTPS front: the protocol's routes, and (only when asked, only on loopback) the control
// API that tests use instead of mocks of the protocol.

#include "server/uArmazem.h"
#include "server/uContas.h"
#include "server/uFuncoes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace zuvi {

struct TConfigServidor {
    std::string Pasta; // the data folder (database, certificates)
    std::string Endereco = "127.0.0.1";
    int Porta = 8443;         // 0: any free port
    std::string ArquivoPorta; // where the bound port is written
    bool Testes = false;
    std::string UrlPublica; // origin of download addresses; empty: the request's Host
    std::int64_t ValidadeAcesso = 3600;
    int Linhas = 64; // request threads (an idle kept-alive connection holds one)
};

bool Loopback(const std::string& AEndereco);

class TServidor {
public:
    TServidor(TConfigServidor AConfig, TArmazem& AArmazem,
              std::shared_ptr<const TDadosPublicos> ADados);
    ~TServidor();

    // Binds (throws std::runtime_error when the port is taken); returns the port.
    int Ligar();
    // Serves until Parar; in-flight requests finish first.
    void Servir();
    void Parar();

private:
    struct TFalha {
        std::string Caminho;
        int Vezes = 1;
        int Status = 0;
        std::optional<TJson> Corpo;
        std::optional<std::string> Bruto;
        int Atraso = 0;
        bool Derrubar = false;
        bool Abortar = false;
        bool PerderResposta = false; // served, then the connection drops instead of the answer
    };
    struct TExterna {
        std::string Caminho;
        TLoteDoc Lote;
    };

    void Rotas();
    void RotasDeTeste();
    // Test mode: logs the request and plays a scripted fault; true when it answered.
    bool Antes(const httplib::Request& AReq, httplib::Response& ARes);
    std::string Base(const std::string& AHost) const;
    void Externas(const TLoteDoc& ALote);

    TConfigServidor FConfig;
    TArmazem& FArmazem;
    TContas FContas;
    TFuncoes FFuncoes;
    std::unique_ptr<httplib::SSLServer> FHttp;
    int FPorta = 0;

    std::mutex FTravaTeste;
    std::vector<TFalha> FFalhas;
    std::vector<TExterna> FExternas;
    std::deque<TJson> FRegistro;
};

} // namespace zuvi
