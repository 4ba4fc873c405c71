/*
 * Answers the HTTPS API: sessions and logins, server functions, the document store, stored files
 * and, in test mode, routes that control the server. The constructor prepares the certificate,
 * connects the front end to Despachar and fills the route table; Ligar must then run before
 * Servir, since it sets the port and address that Base puts in links. A request goes to the first
 * matching route, which in test mode passes through Antes and, in nearly every case, does its work
 * inside Tratar, where exceptions become error bodies. FTravaTeste guards the request log, the
 * scripted failures and the external writes.
 */
#include "server/uServidor.h"
#include "backend/uCodigosErro.h"

#include "server/uCertificados.h"
#include "server/uErros.h"
#include "server/uFrente.h"
#include "server/uRelogio.h"

#include <arpa/inet.h>
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <thread>

namespace zuvi {

using Request = TPedido;
using Response = TResposta;

namespace {

// The limit the front end puts on a request body. The 413 message in the constructor states the
// same size and has to change with it.
constexpr std::size_t KMaxCorpo = 16 * 1024 * 1024;
// Smaller than the limit for a whole request, so an upload between the two sizes reaches its route
// and gets that route's own message.
constexpr std::size_t KMaxObjeto = 10 * 1024 * 1024;
const char* KJson = "application/json; charset=utf-8";

// The error shape shared by all routes: {"error":{"code":"...","message":"..."}}.
std::string CorpoErro(const std::string& ACodigo, const std::string& AMensagem) {
    return TJson{{"error", {{"code", ACodigo}, {"message", AMensagem}}}}.dump();
}

// Replaces status, type and body only; headers already set and the way the connection ends stay as
// they were.
void Erro(Response& ARes, int AStatus, const std::string& ACodigo, const std::string& AMensagem) {
    ARes.Status = AStatus;
    ARes.Tipo = KJson;
    ARes.Corpo = CorpoErro(ACodigo, AMensagem);
}

// Runs a route; every failure becomes the protocol's error body. A lost answer scripted by
// the control API stays lost.
template <class F> void Tratar(Response& ARes, F AAcao) {
    const auto fim = ARes.Fim;
    try {
        // The action finishes before the answer is touched, so a failure halfway leaves nothing of
        // a success behind.
        std::string corpo = AAcao();
        ARes.Status = 200;
        ARes.Tipo = KJson;
        ARes.Corpo = std::move(corpo);
    } catch (const EPedido& e) {
        // These errors are meant for the client and carry their own status, code and text. The two
        // kinds below write their detail to standard error and send only a general message.
        Erro(ARes, e.Status(), e.Codigo(), e.what());
    } catch (const EBanco& e) {
        std::fprintf(stderr, "zuvi-local: erro do banco de dados: %s\n", e.what());
        Erro(ARes, 500, CodigoErro::Interno,
             "Erro no banco de dados do servidor. Tente novamente.");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuvi-local: erro interno: %s\n", e.what());
        Erro(ARes, 500, CodigoErro::Interno, "Erro interno do servidor.");
    }
    ARes.Fim = fim;
}

// Returns a reference into ACorpo, so the body must live as long as the text is used. A missing
// key and a value of another type get the same error.
const std::string& TextoDe(const TJson& ACorpo, const char* AChave) {
    auto it = ACorpo.find(AChave);
    if (it == ACorpo.end() || !it->is_string())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser um texto.");
    return it->get_ref<const std::string&>();
}

// The paths of a read, each checked once: a repeated path counts once toward the limit.
std::vector<TCaminho> CaminhosDaLeitura(const TIdentidade& AQuem, const TJson& ALista) {
    // The answer keeps the order and the repetitions of the list, while the map holds each
    // distinct path once: "a", "b", "a" gives three paths but two permission checks.
    std::map<std::string, TCaminho> validos;
    std::vector<TCaminho> caminhos;
    caminhos.reserve(ALista.size());
    for (const auto& c : ALista) {
        if (!c.is_string())
            throw ErroArgumento("\"caminhos\" precisa ser uma lista de textos.");
        const std::string& texto = c.get_ref<const std::string&>();
        auto it = validos.find(texto);
        if (it == validos.end()) {
            // Tested before a new path is added, so exactly MaxLeituras distinct paths pass and
            // the next one is refused.
            if (validos.size() == MaxLeituras)
                throw ErroArgumento("A leitura passa de " + std::to_string(MaxLeituras) +
                                    " documentos.");
            TCaminho caminho = LerCaminhoDocumento(texto);
            // The permission is checked while the list is built, so one forbidden path refuses the
            // whole read before any document is fetched.
            ExigirLeitura(AQuem, caminho);
            it = validos.emplace(texto, std::move(caminho)).first;
        }
        caminhos.push_back(it->second);
    }
    return caminhos;
}

const TJson& ObjetoDe(const TJson& ACorpo, const char* AChave) {
    static const TJson vazio = TJson::object();
    auto it = ACorpo.find(AChave);
    if (it == ACorpo.end() || it->is_null())
        return vazio;
    if (!it->is_object())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser um objeto.");
    return *it;
}

// A content type as "type/subtype[; parameters]" or the neutral one.
std::string TipoSeguro(const std::string& ATipo) {
    // Parameters are limited to printable ASCII, so a line break cannot get into the Content-Type
    // header through them.
    static const std::regex forma(
        R"(^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*(\s*;[ -~]*)?$)");
    // The length is tested first, so a long text does not reach the regular expression.
    if (ATipo.size() < 200 && std::regex_match(ATipo, forma))
        return ATipo;
    return "application/octet-stream";
}

// Secrets never appear in the request log, only a fingerprint to compare requests by.
std::string Impressao(const std::string& ASegredo) {
    return "<oculto:" + ResumoHex(ASegredo, 8) + ">";
}

// The log keeps at most the nesting the request parser accepts.
constexpr int KMaxNiveis = 64;

// Replaces secrets in place at any depth: in {"data":{"password":"x"}} the walk goes into "data"
// and swaps only the password. A listed name whose value is not a string is walked like any other
// member.
void Ocultar(TJson& AValor, int ANivel = 0) {
    if (ANivel > KMaxNiveis) {
        AValor = "(níveis demais)";
        return;
    }
    if (AValor.is_object()) {
        for (auto it = AValor.begin(); it != AValor.end(); ++it) {
            const std::string& k = it.key();
            if ((k == "password" || k == "senha" || k == "token" || k == "sessao" ||
                 k == "acesso") &&
                it->is_string())
                *it = Impressao(it->get<std::string>());
            else
                Ocultar(*it, ANivel + 1);
        }
    } else if (AValor.is_array()) {
        for (auto& v : AValor)
            Ocultar(v, ANivel + 1);
    }
}

// Builds the log entry of a request with its secrets replaced. Text that is not UTF-8 is swapped
// for a note, because writing the log out as JSON would throw on it.
TJson EntradaDoRegistro(const Request& AReq) {
    TJson cabecalhos = TJson::object();
    for (const auto& [nome, valor] : AReq.Cabecalhos) {
        // Header names ignore case. The 7 characters cut off are "Bearer ", so the fingerprint
        // covers the token alone.
        if (strcasecmp(nome.c_str(), "Authorization") == 0 && valor.rfind("Bearer ", 0) == 0)
            cabecalhos[nome] = "Bearer " + Impressao(valor.substr(7));
        else
            cabecalhos[nome] = Utf8Valido(valor) ? valor : std::string("(não UTF-8)");
    }
    TJson consulta = TJson::object();
    for (const auto& [nome, valor] : AReq.Consulta)
        if (Utf8Valido(nome))
            consulta[nome] = Utf8Valido(valor) ? valor : std::string("(não UTF-8)");
    TJson corpo;
    try {
        // The callback throws as soon as the nesting goes past the limit, which stops the parser
        // early; the handler below then treats the body like one that does not parse.
        corpo = TJson::parse(AReq.Corpo, [](int AProfundidade, TJson::parse_event_t, TJson&) {
            if (AProfundidade > KMaxNiveis)
                throw std::length_error("níveis demais");
            return true;
        });
        Ocultar(corpo);
    } catch (const std::exception&) {
        // A body that is not JSON is kept as text when it is valid UTF-8 and shorter than 64 KiB,
        // otherwise only its size is noted. The empty body of a GET ends up here as an empty text.
        if (Utf8Valido(AReq.Corpo) && AReq.Corpo.size() < 65536)
            corpo = AReq.Corpo;
        else
            corpo = "(" + std::to_string(AReq.Corpo.size()) + " bytes)";
    }
    // The moment comes from the server's clock, so it follows a time set through /teste/relogio.
    return {{"metodo", AReq.Metodo}, {"caminho", AReq.Caminho},
            {"consulta", consulta},  {"cabecalhos", cabecalhos},
            {"corpo", corpo},        {"momento", TextoUtc(AgoraMs())}};
}

// One "bytes=" range of an object of ATamanho bytes: [AInicio, AFim]. Nothing for no range,
// several ranges or a malformed one (the whole object is sent); false when it cannot be met.
struct TTrecho {
    std::size_t Inicio, Fim;
};

// For an object of 1000 bytes, "bytes=900-" and "bytes=900-5000" give [900, 999], "bytes=-200"
// gives [800, 999], and "bytes=1000-" answers false. The caller turns false into status 416.
bool LerTrecho(const std::string& ACabecalho, std::size_t ATamanho,
               std::optional<TTrecho>& ATrecho) {
    ATrecho.reset();
    // At most 18 digits are accepted, so stoull cannot overflow 64 bits; a longer number counts as
    // malformed.
    static const std::regex forma(R"(^\s*bytes\s*=\s*([0-9]{0,18})\s*-\s*([0-9]{0,18})\s*$)");
    std::smatch m;
    if (!std::regex_match(ACabecalho, m, forma) || (m[1].length() == 0 && m[2].length() == 0))
        return true;
    if (m[1].length() == 0) {
        std::size_t ultimos = std::stoull(m[2].str());
        // The last zero bytes, or any suffix of an empty object, cannot be sent.
        if (ultimos == 0 || ATamanho == 0)
            return false;
        // Asking for more than there is means the whole object, and the subtraction below cannot
        // wrap around.
        ultimos = std::min(ultimos, ATamanho);
        ATrecho = TTrecho{ATamanho - ultimos, ATamanho - 1};
        return true;
    }
    std::size_t inicio = std::stoull(m[1].str());
    // With an empty object ATamanho - 1 wraps around, but fim is not used then: every start is at
    // or past size 0, so the test below answers false first.
    std::size_t fim = m[2].length() ? std::stoull(m[2].str()) : ATamanho - 1;
    // A reversed range such as "bytes=5-2" is malformed rather than impossible to meet, so it is
    // tested before the size and the whole object is sent.
    if (m[2].length() && fim < inicio)
        return true;
    if (inicio >= ATamanho)
        return false;
    ATrecho = TTrecho{inicio, std::min(fim, ATamanho - 1)};
    return true;
}

} // namespace

// True for addresses that reach only this machine. Names other than "localhost" are not resolved
// and count as not loopback.
bool Loopback(const std::string& AEndereco) {
    if (AEndereco == "localhost" || AEndereco == "::1")
        return true;
    unsigned char ip[16];
    // inet_pton stores the address with its first octet in front, so this accepts all of 127.x.x.x
    // and not just 127.0.0.1.
    if (inet_pton(AF_INET, AEndereco.c_str(), ip) == 1)
        return ip[0] == 127;
    if (AEndereco.rfind("::ffff:", 0) == 0)
        return Loopback(AEndereco.substr(7));
    return false;
}

TServidor::TServidor(TConfigServidor AConfig, TArmazem& AArmazem,
                     std::shared_ptr<const TDadosPublicos> ADados)
    : FConfig(std::move(AConfig)), FArmazem(AArmazem), FContas(AArmazem),
      FFuncoes(AArmazem, FContas, std::move(ADados)) {
    // The test routes can empty the store and set the clock, so they are refused on any address
    // that other machines could reach.
    if (FConfig.Testes && !Loopback(FConfig.Endereco))
        throw std::runtime_error("--testes só vale em um endereço de loopback");
    auto tls = TArquivosTls::Em(FConfig.Pasta);
    // Must come before the front end is created, which is given the certificate and key files.
    RenovarSeVencendo(tls);
    TConfigFrente frente;
    frente.MaxCorpo = KMaxCorpo;
    FHttp = std::make_unique<TFrente>(frente, tls.Certificado, tls.Chave);
    FContas.ValidadeAcesso(FConfig.ValidadeAcesso);
    FHttp->LinhasDaFilaPadrao(FConfig.Linhas);
    // Logins wait for the slow hash on threads of their own, so a burst of them leaves the
    // other routes alone; beyond the queue they are refused at once.
    FFilaEntrada = FHttp->NovaFila(TContas::HashesAoMesmoTempo, 32, 8);
    // The path has to stay equal to the login route registered in Rotas, or logins would fall back
    // to queue 0, the default one.
    FHttp->Fila = [this](const TPedido& APedido) {
        return APedido.Caminho == "/v1/fn/authenticateTenantInternalUser" ? FFilaEntrada : 0;
    };
    FHttp->Tratar = [this](TPedido& APedido, TResposta& AResposta) {
        Despachar(APedido, AResposta);
    };
    // Answers for requests the front end turns away itself, so that clients find the same error
    // body there as from a route.
    FHttp->Recusar = [](int AStatus, TResposta& AResposta) {
        switch (AStatus) {
        case 404:
            Erro(AResposta, 404, CodigoErro::NaoEncontrado, "Endereço desconhecido.");
            break;
        case 413:
            Erro(AResposta, 413, CodigoErro::RecursoEsgotado, "O pedido passa de 16 MiB.");
            break;
        case 429:
            Erro(AResposta, 429, CodigoErro::RecursoEsgotado,
                 "O servidor está ocupado. Tente de novo em instantes.");
            break;
        case 431:
            Erro(AResposta, 431, CodigoErro::ArgumentoInvalido,
                 "Os cabeçalhos do pedido são grandes demais.");
            break;
        case 500:
            Erro(AResposta, 500, CodigoErro::Interno, "Erro interno do servidor.");
            break;
        default:
            // Any other status is sorted by its class: 503 becomes an internal error, 405 an
            // invalid argument.
            Erro(AResposta, AStatus,
                 AStatus >= 500 ? CodigoErro::Interno : CodigoErro::ArgumentoInvalido,
                 "Pedido recusado pelo servidor.");
        }
    };
    // Routes are tried in the order they are registered, so the test routes come after the regular
    // ones.
    Rotas();
    if (FConfig.Testes)
        RotasDeTeste();
}

TServidor::~TServidor() = default;

void TServidor::Rota(const char* AMetodo, const char* APadrao, TAcao AAcao) {
    // A parenthesis marks the pattern as a regular expression; without one the path is compared as
    // plain text. An empty Exato later tells Despachar to use the expression.
    const bool exato = std::string_view(APadrao).find('(') == std::string_view::npos;
    FRotas.push_back({AMetodo, exato ? APadrao : "", exato ? std::regex() : std::regex(APadrao),
                      std::move(AAcao)});
}

void TServidor::Despachar(TPedido& APedido, TResposta& AResposta) {
    // The first match wins, so a fixed path must be registered before a pattern that covers it.
    // The login route depends on this: the general /v1/fn/ route would ask for an identity the
    // caller does not have yet.
    for (const auto& r : FRotas) {
        if (r.Metodo != APedido.Metodo)
            continue;
        if (!r.Exato.empty()) {
            if (r.Exato != APedido.Caminho)
                continue;
        } else {
            std::smatch m;
            if (!std::regex_match(APedido.Caminho, m, r.Padrao))
                continue;
            // Group 0 is the whole path, so the parts start at 1: the function name of /v1/fn/x
            // becomes Partes[0].
            for (std::size_t i = 1; i < m.size(); ++i)
                APedido.Partes.push_back(m[i].str());
        }
        r.Acao(APedido, AResposta);
        return;
    }
    Erro(AResposta, 404, CodigoErro::NaoEncontrado, "Endereço desconhecido.");
}

// The start of the links given to clients. The configured public address wins; otherwise it is
// built from the address and port that Ligar recorded.
std::string TServidor::Base(const TPedido& APedido) const {
    if (!FConfig.UrlPublica.empty())
        return FConfig.UrlPublica;
    // The address this server listens on; a wildcard one becomes the address the connection
    // reached. Never the request's Host header.
    std::string endereco = FEnderecoLigado;
    if (endereco.empty() || endereco == "0.0.0.0" || endereco == "::")
        endereco = APedido.Local;
    // An IPv4 address in IPv6 form is cut back to plain IPv4. The dot tells it from an IPv6
    // address that is written in hexadecimal groups.
    if (endereco.rfind("::ffff:", 0) == 0 && endereco.find('.') != std::string::npos)
        endereco = endereco.substr(7);
    // IPv6 addresses need brackets in a URL, or their colons would run into the port: "::1"
    // becomes "[::1]".
    if (endereco.find(':') != std::string::npos)
        endereco = "[" + endereco + "]";
    return "https://" + endereco + ":" + std::to_string(FPorta);
}

int TServidor::Ligar() {
    FPorta = FHttp->Ligar(FConfig.Endereco, FConfig.Porta);
    FEnderecoLigado = FConfig.Endereco == "localhost" ? "127.0.0.1" : FConfig.Endereco;
    if (!FConfig.ArquivoPorta.empty()) {
        // The port is written to a temporary file that is then renamed over the final one, so a
        // program waiting for the port file does not read it half written. The inner block closes
        // the file before the rename.
        std::string temp = FConfig.ArquivoPorta + ".tmp";
        {
            std::ofstream f(temp, std::ios::trunc);
            f << FPorta << "\n";
            if (!f)
                throw std::runtime_error("não foi possível gravar " + FConfig.ArquivoPorta);
        }
        if (std::rename(temp.c_str(), FConfig.ArquivoPorta.c_str()) != 0)
            throw std::runtime_error("não foi possível gravar " + FConfig.ArquivoPorta);
    }
    return FPorta;
}

void TServidor::Servir() {
    FHttp->Servir();
}

void TServidor::Parar() {
    FHttp->Parar();
}

// Plays the part of another client in tests: writes registered for a document are stored just
// before a commit that writes or verifies it, so the commit meets a document that has just
// changed.
void TServidor::Externas(const TLoteDoc& ALote) {
    std::vector<TLoteDoc> aplicar;
    {
        // The lock covers only the list. The batches are moved out and stored after it is
        // released, so other requests do not wait on the store.
        std::lock_guard trava(FTravaTeste);
        for (auto it = FExternas.begin(); it != FExternas.end();) {
            bool toca = false;
            for (const auto& e : ALote.Escritas)
                toca = toca || e.Caminho.Texto == it->Caminho;
            for (const auto& v : ALote.Verificacoes)
                toca = toca || v.Caminho.Texto == it->Caminho;
            if (toca) {
                // Taken off the list as it is used, so each external write happens once.
                aplicar.push_back(std::move(it->Lote));
                it = FExternas.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& l : aplicar)
        FArmazem.Gravar(l);
}

// The handlers share one shape. Antes runs first in test mode, and when it answers true the reply
// is already settled. Then Tratar runs the work; routes that need a user call Identificar before
// reading the body, so an unidentified caller is refused whatever the body holds.
void TServidor::Rotas() {
    Rota("POST", "/auth/token", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        // TextoDe returns a reference into the temporary body, which lives until the end of this
        // full expression. Storing the reference in a variable first would leave it dangling.
        Tratar(res, [&] { return FContas.Trocar(TextoDe(LerCorpo(req.Corpo), "token")).dump(); });
    });
    Rota("POST", "/auth/renovar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] { return FContas.Renovar(TextoDe(LerCorpo(req.Corpo), "sessao")).dump(); });
    });
    Rota("POST", "/auth/sair", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.Corpo);
            // Signing out without a usable "sessao" still answers {}, so a client that has already
            // lost its session gets no error.
            if (auto it = corpo.find("sessao"); it != corpo.end() && it->is_string())
                FContas.Sair(it->get<std::string>());
            return std::string("{}");
        });
    });
    Rota("POST", "/v1/fn/authenticateTenantInternalUser",
         [this](const Request& req, Response& res) {
             if (FConfig.Testes && Antes(req, res))
                 return;
             Tratar(res, [&] {
                 TJson corpo = LerCorpo(req.Corpo);
                 // dados refers to a part of corpo, which is why the body is kept in a variable of
                 // its own.
                 const TJson& dados = ObjetoDe(corpo, "data");
                 // The caller has no identity yet, so the remote address goes along with the
                 // credentials.
                 TJson r =
                     FContas.Autenticar(TextoDe(dados, "accessCode"), TextoDe(dados, "username"),
                                        TextoDe(dados, "password"), req.Remoto);
                 return TJson{{"result", r}}.dump();
             });
         });
    Rota("POST", R"(/v1/fn/([A-Za-z0-9_]+))", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.Cabecalho("Authorization"));
            TJson corpo = LerCorpo(req.Corpo);
            // Functions receive the base address because they cannot see the request it is worked
            // out from.
            TJson r = FFuncoes.Chamar(req.Partes.at(0), quem, ObjetoDe(corpo, "data"), Base(req));
            return TJson{{"result", r}}.dump();
        });
    });
    Rota("POST", "/v1/store/get", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.Cabecalho("Authorization"));
            TJson corpo = LerCorpo(req.Corpo);
            auto it = corpo.find("caminhos");
            if (it == corpo.end() || !it->is_array())
                throw ErroArgumento("\"caminhos\" precisa ser uma lista de textos.");
            return FArmazem.LerDocumentos(CaminhosDaLeitura(quem, *it));
        });
    });
    Rota("POST", "/v1/store/query", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.Cabecalho("Authorization"));
            TConsultaDoc consulta = LerConsulta(LerCorpo(req.Corpo));
            // The permission is checked on the collection that was parsed, the same value the
            // query then uses.
            ExigirLeitura(quem, consulta.Colecao);
            return FArmazem.Consultar(consulta, PodeEscrever(quem, consulta.Colecao));
        });
    });
    Rota("POST", "/v1/store/commit", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.Cabecalho("Authorization"));
            TLoteDoc lote = LerLote(LerCorpo(req.Corpo));
            // The permissions of the whole batch are settled before anything is stored, so one
            // forbidden write refuses all of it. ExigirEscrita also says whether the write may
            // only touch an existing document, and that travels with the write to Gravar.
            for (auto& e : lote.Escritas)
                e.SoExistente =
                    ExigirEscrita(quem, e.Caminho, e.Tipo == TEscritaDoc::Mesclar, e.Dados);
            for (const auto& v : lote.Verificacoes)
                ExigirLeitura(quem, v.Caminho);
            // Placed after the permission checks and right before the commit, so a refused batch
            // does not use up an external write.
            if (FConfig.Testes)
                Externas(lote);
            FArmazem.Gravar(lote);
            return std::string("{}");
        });
    });
    Rota("PUT", "/v1/storage/objeto", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.Cabecalho("Authorization"));
            if (!req.TemParametro("caminho"))
                throw ErroArgumento("Falta o caminho do arquivo.");
            TCaminho caminho = LerCaminho(req.Parametro("caminho"));
            // The last argument tells writing from reading: true here, false in /v1/storage/url.
            ExigirObjeto(quem, caminho, true);
            if (req.Corpo.size() > KMaxObjeto)
                throw ErroGrande("O arquivo passa de 10 MiB.");
            // The type sent by the client is reduced to a well-formed one before it is stored;
            // Baixar applies the same filter again when it sends the object.
            std::string tipo = TipoSeguro(req.Cabecalho("Content-Type"));
            FArmazem.Escrever(
                [&](TBanco& b) { TArmazem::GuardarObjeto(b, caminho, tipo, req.Corpo); });
            return TJson{{"caminho", caminho.Texto}, {"tamanho", req.Corpo.size()}}.dump();
        });
    });
    Rota("POST", "/v1/storage/url", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.Cabecalho("Authorization"));
            TCaminho caminho = LerCaminho(TextoDe(LerCorpo(req.Corpo), "caminho"));
            ExigirObjeto(quem, caminho, false);
            // Links are made from the object's key and not from its path, and an object without a
            // key answers 404.
            auto chave = FArmazem.ChaveDoObjeto(caminho.Texto);
            if (!chave)
                throw ErroNaoEncontrado("Arquivo não encontrado: " + caminho.Texto);
            return TJson{{"url", EnderecoDeObjeto(Base(req), *chave)}}.dump();
        });
    });
    // There is no Identificar here: the 64-digit key in the link stands for the permission, which
    // was checked when /v1/storage/url gave the link out.
    Rota("GET", R"(/v1/storage/baixar/([0-9a-f]{64}))", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        // Tratar does not fit, because it would replace the body with a JSON text and the status
        // with 200, while Baixar chooses its own type, status and pieces.
        try {
            Baixar(req, res, req.Partes.at(0));
        } catch (const std::exception&) {
            // Starts from an empty answer, so headers Baixar had already set, such as the one for
            // downloads, do not go out with the error.
            res = Response();
            Erro(res, 500, CodigoErro::Interno, "Erro interno do servidor.");
        }
    });
}

void TServidor::Baixar(const TPedido& APedido, TResposta& AResposta, const std::string& AChave) {
    auto info = FArmazem.InfoDoObjeto(AChave);
    if (!info) {
        Erro(AResposta, 404, CodigoErro::NaoEncontrado, "Arquivo não encontrado.");
        return;
    }
    // Only images open from this origin; anything else (a page, a script, a document) is a
    // download that the browser may not run.
    std::string imagem = TipoDeImagem(info->Comeco);
    AResposta.Cabecalho("X-Content-Type-Options", "nosniff");
    AResposta.Cabecalho("Content-Security-Policy", "sandbox");
    AResposta.Cabecalho("Cache-Control", "private, max-age=86400");
    AResposta.Cabecalho("Accept-Ranges", "bytes");
    if (imagem.empty()) {
        AResposta.Tipo = TipoSeguro(info->Tipo);
        AResposta.Cabecalho("Content-Disposition", "attachment");
    } else {
        AResposta.Tipo = imagem;
    }
    std::optional<TTrecho> trecho;
    const std::size_t tamanho = info->Tamanho;
    if (!LerTrecho(APedido.Cabecalho("Range"), tamanho, trecho)) {
        AResposta.Status = 416;
        AResposta.Cabecalho("Content-Range", "bytes */" + std::to_string(tamanho));
        AResposta.Corpo.clear();
        return;
    }
    std::size_t inicio = 0, quantos = tamanho;
    AResposta.Status = 200;
    if (trecho) {
        AResposta.Status = 206;
        inicio = trecho->Inicio;
        // Both ends are included, hence the + 1: [800, 999] starts at 800, has 200 bytes and is
        // announced as "bytes 800-999/1000".
        quantos = trecho->Fim - trecho->Inicio + 1;
        AResposta.Cabecalho("Content-Range", "bytes " + std::to_string(trecho->Inicio) + "-" +
                                                 std::to_string(trecho->Fim) + "/" +
                                                 std::to_string(tamanho));
    }
    // Read from the store piece by piece as the client takes them; the object must not
    // change meanwhile (the connection ends if it does).
    AResposta.Tamanho = quantos;
    // Runs after Baixar has returned, so it holds copies of the key, the object's data and the
    // start. ADe counts from the beginning of the range: in a range that starts at 800, offset 0
    // reads byte 800. On entry the size of APedaco says how many bytes are wanted; false means the
    // piece could not be read.
    AResposta.Pedaco = [this, AChave, info = *info, inicio](std::size_t ADe, std::string& APedaco) {
        auto pedaco = FArmazem.TrechoDoObjeto(AChave, info, inicio + ADe, APedaco.size());
        if (!pedaco)
            return false;
        APedaco = std::move(*pedaco);
        return true;
    };
}

// The test mode step ahead of every route. True means AResposta is final and the route must not
// run; false lets it run, perhaps after a delay or with its answer marked to be lost.
bool TServidor::Antes(const Request& APedido, Response& AResposta) {
    // Control routes are neither logged nor subject to scripted failures, so a test can always
    // clear them. They answer loopback clients only.
    if (APedido.Caminho.rfind("/teste/", 0) == 0) {
        if (Loopback(APedido.Remoto))
            return false;
        Erro(AResposta, 403, CodigoErro::PermissaoNegada, "Missing or insufficient permissions.");
        return true;
    }
    std::optional<TFalha> falha;
    {
        std::lock_guard trava(FTravaTeste);
        FRegistro.push_back(EntradaDoRegistro(APedido));
        // Keeps the latest 2000 requests and drops the oldest.
        if (FRegistro.size() > 2000)
            FRegistro.pop_front();
        for (auto it = FFalhas.begin(); it != FFalhas.end(); ++it) {
            if (it->Caminho != APedido.Caminho)
                continue;
            // Copied before the count goes down, because the entry may be erased here and is used
            // after the lock is released. With Vezes 2, two requests to the path meet the failure
            // and the third finds it gone.
            falha = *it;
            if (--it->Vezes <= 0)
                FFalhas.erase(it);
            break;
        }
    }
    if (!falha)
        return false;
    // Slept outside the lock, so a delayed request does not hold up the others. A failure with
    // nothing but a delay goes on to the normal route.
    if (falha->Atraso > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(falha->Atraso));
    if (falha->Derrubar) {
        AResposta.Fim = TResposta::Derrubar;
        return true;
    }
    if (falha->PerderResposta) {
        // The route runs; its answer is then dropped with the connection.
        AResposta.Fim = TResposta::Derrubar;
        return false;
    }
    if (falha->Abortar) {
        // The same error a real conflict raises, so a client's retry can be tested without a
        // second writer.
        auto e = ErroConflito();
        Erro(AResposta, e.Status(), e.Codigo(), e.what());
        return true;
    }
    // Comes before the plain status because the two combine: raw text goes out with the scripted
    // status, or with 200 when none was given.
    if (falha->Bruto) {
        AResposta.Status = falha->Status ? falha->Status : 200;
        AResposta.Tipo = "text/html; charset=utf-8";
        AResposta.Corpo = *falha->Bruto;
        return true;
    }
    if (falha->Status) {
        AResposta.Status = falha->Status;
        AResposta.Tipo = KJson;
        // Without a scripted body the answer is empty, which is different from a body of null.
        AResposta.Corpo = falha->Corpo ? falha->Corpo->dump() : std::string();
        return true;
    }
    return false;
}

void TServidor::RotasDeTeste() {
    Rota("POST", "/teste/reiniciar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            FArmazem.Esvaziar();
            FContas.EsquecerFalhas();
            // Undoes a lifetime set through /teste/validade by going back to the configured one.
            FContas.ValidadeAcesso(FConfig.ValidadeAcesso);
            RestaurarRelogio();
            // The lock is taken only now because emptying the store does not need it; it lasts
            // until the lambda returns.
            std::lock_guard trava(FTravaTeste);
            FFalhas.clear();
            FExternas.clear();
            FRegistro.clear();
            return std::string("{}");
        });
    });
    // The index fields of a tenant's collections: [{"colecao", "campo"}] in order.
    Rota("POST", "/teste/indices", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            // The closing slash keeps a tenant "a" from also matching "ab". The query compares a
            // prefix with substr, so '%' and '_' in the id have no special meaning, as they would
            // in LIKE.
            const std::string prefixo = "tenants/" + TextoDe(LerCorpo(req.Corpo), "tenant") + "/";
            TJson indices = TJson::array();
            FArmazem.Ler([&](TBanco& b) {
                TComando c(b, "SELECT colecao, campo FROM indices WHERE substr(colecao, 1, ?) = ? "
                              "ORDER BY colecao, campo");
                c.Inteiro(1, static_cast<std::int64_t>(prefixo.size())).Texto(2, prefixo);
                while (c.Passo())
                    indices.push_back({{"colecao", c.Texto(0)}, {"campo", c.Texto(1)}});
            });
            return TJson{{"indices", indices}}.dump();
        });
    });
    Rota("POST", "/teste/tenant", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.Corpo);
            std::string nome = corpo.value("nome", std::string("Entidade de Teste"));
            // The random default lets many tests create tenants without choosing codes that
            // collide.
            std::string codigo = corpo.value("codigo", "teste-" + AleatorioHex(4));
            TJson usuarios = corpo.value("usuarios", TJson::array());
            // A missing, malformed or empty list gives a single administrator, so the new tenant
            // can be used at once.
            if (!usuarios.is_array() || usuarios.empty())
                usuarios = TJson::array({{{"login", "admin"}, {"perfil", "administrador"}}});
            std::vector<TConta> contas;
            TJson saida = TJson::array();
            for (const auto& u : usuarios) {
                if (!u.is_object())
                    throw ErroArgumento("Cada usuário precisa ser um objeto.");
                TConta c;
                c.Id = AleatorioHex(10);
                c.Login = TextoDe(u, "login");
                c.Nome = u.value("nome", c.Login);
                c.Perfil = Minusculas(u.value("perfil", std::string("administrador")));
                if (auto p = u.find("permissoes"); p != u.end() && p->is_array())
                    c.Permissoes = p->get<std::vector<std::string>>();
                c.Ativo = u.value("ativo", true);
                std::string senha = u.value("senha", TContas::GerarSenha());
                // The slow hashes are made before the write begins, as in the command that creates
                // a user.
                c.Hash = TContas::Hash(senha);
                contas.push_back(c);
                // Passwords go back in the clear, since a test needs them to log in and only the
                // hash is kept.
                saida.push_back(
                    {{"id", c.Id}, {"login", c.Login}, {"senha", senha}, {"perfil", c.Perfil}});
            }
            std::string tenant;
            // Tenant, accounts and documents go in one Escrever call and share one instant. The
            // accounts get their tenant here because its id does not exist earlier.
            FArmazem.Escrever([&](TBanco& b) {
                std::int64_t agora = AgoraMs();
                tenant = TContas::CriarTenant(b, nome, codigo, agora);
                for (auto& c : contas) {
                    c.Tenant = tenant;
                    TContas::Gravar(b, c, agora);
                }
                TLoteDoc lote;
                for (const auto& d : corpo.value("documentos", TJson::array())) {
                    std::string rel = TextoDe(d, "caminho");
                    std::string cam =
                        rel.empty() ? "tenants/" + tenant : "tenants/" + tenant + "/" + rel;
                    const TJson& dados = ObjetoDe(d, "dados");
                    // An empty path names the tenant's own document, which is merged so that
                    // fields already there remain; any other document is replaced whole.
                    lote.Escritas.push_back(
                        {rel.empty() ? TEscritaDoc::Mesclar : TEscritaDoc::Substituir,
                         LerCaminhoDocumento(cam), dados});
                }
                TArmazem::Aplicar(b, lote, agora);
            });
            return TJson{
                {"tenantId", tenant}, {"codigo", codigo}, {"nome", nome}, {"usuarios", saida}}
                .dump();
        });
    });
    Rota("POST", "/teste/documentos", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TLoteDoc lote = LerLote(LerCorpo(req.Corpo));
            // Stores without asking for an identity or permissions, then answers with the
            // documents as they read afterwards.
            FArmazem.Gravar(lote);
            std::vector<TCaminho> caminhos;
            for (const auto& e : lote.Escritas)
                caminhos.push_back(e.Caminho);
            return FArmazem.LerDocumentos(caminhos);
        });
    });
    Rota("POST", "/teste/relogio", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.Corpo);
            // "agora" is applied before "avancar", so a request with both sets the clock and then
            // moves it on. A null goes back to real time.
            if (auto a = corpo.find("agora"); a != corpo.end()) {
                std::int64_t ms;
                if (a->is_null())
                    RestaurarRelogio();
                else if (a->is_string() && LerUtc(a->get<std::string>(), ms))
                    AjustarRelogio(ms);
                else
                    throw ErroArgumento("\"agora\" precisa ser um momento UTC ou null.");
            }
            // Seconds, possibly fractional or negative: 1.5 moves the clock 1500 ms forward. It
            // adds to the current shift, so repeated requests build up.
            if (auto a = corpo.find("avancar"); a != corpo.end() && a->is_number())
                AjustarRelogio(AgoraMs() + static_cast<std::int64_t>(a->get<double>() * 1000));
            return TJson{{"agora", TextoUtc(AgoraMs())}}.dump();
        });
    });
    Rota("POST", "/teste/validade", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.Corpo);
            auto a = corpo.find("acesso");
            if (a == corpo.end() || !a->is_number_integer() || a->get<std::int64_t>() < 1)
                throw ErroArgumento("\"acesso\" precisa ser um número de segundos.");
            // Holds until it is changed again or /teste/reiniciar restores the configured
            // lifetime.
            FContas.ValidadeAcesso(a->get<std::int64_t>());
            return std::string("{}");
        });
    });
    Rota("POST", "/teste/expirar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            FContas.ExpirarAcessos();
            return std::string("{}");
        });
    });
    Rota("POST", "/teste/falhas", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.Corpo);
            TFalha f;
            f.Caminho = TextoDe(corpo, "caminho");
            f.Vezes = corpo.value("vezes", 1);
            f.Status = corpo.value("status", 0);
            if (auto c = corpo.find("corpo"); c != corpo.end())
                f.Corpo = *c;
            if (auto c = corpo.find("bruto"); c != corpo.end() && c->is_string())
                f.Bruto = c->get<std::string>();
            // Capped at one minute, since the delay keeps a request thread asleep.
            f.Atraso = std::min(corpo.value("atraso", 0), 60000);
            f.Derrubar = corpo.value("derrubar", false);
            f.Abortar = corpo.value("abortar", false);
            f.PerderResposta = corpo.value("perderResposta", false);
            // Zero means no status was scripted and passes; anything else must be a valid HTTP
            // status.
            if (f.Status && (f.Status < 100 || f.Status > 599))
                throw ErroArgumento("\"status\" fora do intervalo.");
            // Locked only after the body has been read and checked. Failures for the same path are
            // used in the order they were added.
            std::lock_guard trava(FTravaTeste);
            FFalhas.push_back(std::move(f));
            return std::string("{}");
        });
    });
    Rota("POST", "/teste/falhas/limpar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            std::lock_guard trava(FTravaTeste);
            FFalhas.clear();
            // Clears the pending external writes too, since they are also scripted interference
            // that a later test should not inherit.
            FExternas.clear();
            return std::string("{}");
        });
    });
    Rota("POST", "/teste/escrita-externa", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.Corpo);
            // The same body gives the watched path and the batch to store. The path is kept as
            // LerCaminhoDocumento returns it, so it compares equal to the parsed paths of a commit
            // in Externas.
            TExterna e{LerCaminhoDocumento(TextoDe(corpo, "caminho")).Texto, LerLote(corpo)};
            std::lock_guard trava(FTravaTeste);
            FExternas.push_back(std::move(e));
            return std::string("{}");
        });
    });
    Rota("GET", "/teste/registro", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            // Held until the text is made, so requests arriving meanwhile cannot change the list
            // while it is being copied.
            std::lock_guard trava(FTravaTeste);
            TJson lista = TJson::array();
            for (const auto& r : FRegistro)
                lista.push_back(r);
            return TJson{{"pedidos", lista}}.dump();
        });
    });
    Rota("POST", "/teste/registro/limpar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            std::lock_guard trava(FTravaTeste);
            FRegistro.clear();
            return std::string("{}");
        });
    });
}

} // namespace zuvi
