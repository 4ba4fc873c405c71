#pragma once

// The HTTPS front: the protocol's routes, and (only when asked, only on loopback) the control
// API that tests use instead of mocks of the protocol.

#include "server/uArmazem.h"
#include "server/uContas.h"
#include "server/uFrente.h"
#include "server/uFuncoes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace zuvi {

struct TConfigServidor {
    std::string Pasta; // the data folder (database, certificates)
    std::string Endereco = "127.0.0.1";
    int Porta = 8443;         // 0: any free port
    std::string ArquivoPorta; // where the bound port is written
    bool Testes = false;
    std::string UrlPublica; // origin of download addresses; empty: the listening address
    std::int64_t ValidadeAcesso = 3600;
    int Linhas = 32; // threads that run the routes (connections hold none)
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

    using TAcao = std::function<void(const TPedido&, TResposta&)>;
    struct TRota {
        std::string Metodo;
        std::string Exato; // a path without groups; else Padrao
        std::regex Padrao;
        TAcao Acao;
    };

    void Rota(const char* AMetodo, const char* APadrao, TAcao AAcao);
    void Rotas();
    void RotasDeTeste();
    // On a worker: the route of a request, or 404.
    void Despachar(TPedido& APedido, TResposta& AResposta);
    // Test mode: logs the request and plays a scripted fault; true when it answered.
    bool Antes(const TPedido& APedido, TResposta& AResposta);
    // The public download of a stored object (one byte range at most).
    void Baixar(const TPedido& APedido, TResposta& AResposta, const std::string& AChave);
    std::string Base(const TPedido& APedido) const;
    void Externas(const TLoteDoc& ALote);

    TConfigServidor FConfig;
    TArmazem& FArmazem;
    TContas FContas;
    TFuncoes FFuncoes;
    std::unique_ptr<TFrente> FHttp;
    std::vector<TRota> FRotas;
    int FFilaEntrada = 0;
    int FPorta = 0;
    std::string FEnderecoLigado;

    std::mutex FTravaTeste;
    std::vector<TFalha> FFalhas;
    std::vector<TExterna> FExternas;
    std::deque<TJson> FRegistro;
};

} // namespace zuvi
