#include "server/uServidor.h"
#include "backend/uCodigosErro.h"

#include "server/uCertificados.h"
#include "server/uErros.h"
#include "server/uRelogio.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

namespace zuvi {

using httplib::Request;
using httplib::Response;
using TResposta = httplib::Server::HandlerResponse;

namespace {

constexpr std::size_t KMaxCorpo = 16 * 1024 * 1024;
constexpr std::size_t KMaxObjeto = 10 * 1024 * 1024;
const char* KJson = "application/json; charset=utf-8";

std::string CorpoErro(const std::string& ACodigo, const std::string& AMensagem) {
    return TJson{{"error", {{"code", ACodigo}, {"message", AMensagem}}}}.dump();
}

void Erro(Response& ARes, int AStatus, const std::string& ACodigo, const std::string& AMensagem) {
    ARes.status = AStatus;
    ARes.set_content(CorpoErro(ACodigo, AMensagem), KJson);
}

// Runs a route; every failure becomes the protocol's error body.
// Set by a scripted fault of the control API: the request is served, its answer never arrives.
const char* const KPerderResposta = "X-Zuvi-Teste-Perder-Resposta";

void Derrubar(Response& ARes) {
    // Headers promise a body that never comes: the connection just ends.
    ARes.status = 200;
    ARes.body.clear();
    ARes.set_content_provider(64, KJson,
                              [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

template <class F> void Tratar(Response& ARes, F AAcao) {
    try {
        std::string corpo = AAcao();
        ARes.status = 200;
        ARes.set_content(corpo, KJson);
    } catch (const EPedido& e) {
        Erro(ARes, e.Status(), e.Codigo(), e.what());
    } catch (const EBanco& e) {
        std::fprintf(stderr, "zuvi-local: erro do banco de dados: %s\n", e.what());
        Erro(ARes, 500, CodigoErro::Interno,
             "Erro no banco de dados do servidor. Tente novamente.");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuvi-local: erro interno: %s\n", e.what());
        Erro(ARes, 500, CodigoErro::Interno, "Erro interno do servidor.");
    }
    if (ARes.has_header(KPerderResposta))
        Derrubar(ARes);
}

const std::string& TextoDe(const TJson& ACorpo, const char* AChave) {
    auto it = ACorpo.find(AChave);
    if (it == ACorpo.end() || !it->is_string())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser um texto.");
    return it->get_ref<const std::string&>();
}

// The paths of a read, each checked once: a repeated path counts once toward the limit.
std::vector<TCaminho> CaminhosDaLeitura(const TIdentidade& AQuem, const TJson& ALista) {
    std::map<std::string, TCaminho> validos;
    std::vector<TCaminho> caminhos;
    caminhos.reserve(ALista.size());
    for (const auto& c : ALista) {
        if (!c.is_string())
            throw ErroArgumento("\"caminhos\" precisa ser uma lista de textos.");
        const std::string& texto = c.get_ref<const std::string&>();
        auto it = validos.find(texto);
        if (it == validos.end()) {
            if (validos.size() == MaxLeituras)
                throw ErroArgumento("A leitura passa de " + std::to_string(MaxLeituras) +
                                    " documentos.");
            TCaminho caminho = LerCaminhoDocumento(texto);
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
    static const std::regex forma(
        R"(^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*(\s*;[ -~]*)?$)");
    if (ATipo.size() < 200 && std::regex_match(ATipo, forma))
        return ATipo;
    return "application/octet-stream";
}

// Secrets never appear in the request log, only a fingerprint to compare requests by.
std::string Impressao(const std::string& ASegredo) {
    return "<oculto:" + ResumoHex(ASegredo, 8) + ">";
}

void Ocultar(TJson& AValor) {
    if (AValor.is_object()) {
        for (auto it = AValor.begin(); it != AValor.end(); ++it) {
            const std::string& k = it.key();
            if ((k == "password" || k == "senha" || k == "token" || k == "sessao" ||
                 k == "acesso") &&
                it->is_string())
                *it = Impressao(it->get<std::string>());
            else
                Ocultar(*it);
        }
    } else if (AValor.is_array()) {
        for (auto& v : AValor)
            Ocultar(v);
    }
}

TJson EntradaDoRegistro(const Request& AReq) {
    TJson cabecalhos = TJson::object();
    for (const auto& [nome, valor] : AReq.headers) {
        if (nome == "REMOTE_ADDR" || nome == "REMOTE_PORT" || nome == "LOCAL_ADDR" ||
            nome == "LOCAL_PORT")
            continue;
        if (strcasecmp(nome.c_str(), "Authorization") == 0 && valor.rfind("Bearer ", 0) == 0)
            cabecalhos[nome] = "Bearer " + Impressao(valor.substr(7));
        else
            cabecalhos[nome] = Utf8Valido(valor) ? valor : std::string("(não UTF-8)");
    }
    TJson consulta = TJson::object();
    for (const auto& [nome, valor] : AReq.params)
        consulta[nome] = Utf8Valido(valor) ? valor : std::string("(não UTF-8)");
    TJson corpo;
    try {
        corpo = TJson::parse(AReq.body);
        Ocultar(corpo);
    } catch (const std::exception&) {
        if (Utf8Valido(AReq.body) && AReq.body.size() < 65536)
            corpo = AReq.body;
        else
            corpo = "(" + std::to_string(AReq.body.size()) + " bytes)";
    }
    return {{"metodo", AReq.method},    {"caminho", AReq.path}, {"consulta", consulta},
            {"cabecalhos", cabecalhos}, {"corpo", corpo},       {"momento", TextoUtc(AgoraMs())}};
}

bool HostValido(const std::string& AHost) {
    if (AHost.empty() || AHost.size() > 255)
        return false;
    for (char c : AHost)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
              c == '[' || c == ']'))
            return false;
    return true;
}

} // namespace

bool Loopback(const std::string& AEndereco) {
    if (AEndereco == "localhost" || AEndereco == "::1")
        return true;
    unsigned char ip[16];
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
    if (FConfig.Testes && !Loopback(FConfig.Endereco))
        throw std::runtime_error("--testes só vale em um endereço de loopback");
    auto tls = TArquivosTls::Em(FConfig.Pasta);
    RenovarSeVencendo(tls);
    FHttp = std::make_unique<httplib::SSLServer>(tls.Certificado.c_str(), tls.Chave.c_str());
    if (!FHttp->is_valid())
        throw std::runtime_error("os certificados de " + FConfig.Pasta + " não puderam ser lidos");
    FContas.ValidadeAcesso(FConfig.ValidadeAcesso);
    int linhas = FConfig.Linhas;
    FHttp->new_task_queue = [linhas] { return new httplib::ThreadPool(linhas); };
    FHttp->set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which lets a second server share a port
    // that is in use instead of failing.
    FHttp->set_socket_options([](int ASocket) {
        int sim = 1;
        ::setsockopt(ASocket, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    });
    FHttp->set_payload_max_length(KMaxCorpo);
    FHttp->set_keep_alive_max_count(10000);
    FHttp->set_read_timeout(30, 0);
    FHttp->set_write_timeout(30, 0);
    FHttp->set_error_handler(
        httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
            if (!res.body.empty())
                return TResposta::Unhandled;
            switch (res.status) {
            case 404:
                Erro(res, 404, CodigoErro::NaoEncontrado, "Endereço desconhecido.");
                break;
            case 413:
                Erro(res, 413, CodigoErro::RecursoEsgotado, "O pedido passa de 16 MiB.");
                break;
            default:
                Erro(res, res.status,
                     res.status >= 500 ? CodigoErro::Interno : CodigoErro::ArgumentoInvalido,
                     "Pedido recusado pelo servidor.");
            }
            return TResposta::Handled;
        }));
    FHttp->set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        Erro(res, 500, CodigoErro::Interno, "Erro interno do servidor.");
    });
    Rotas();
    if (FConfig.Testes)
        RotasDeTeste();
}

TServidor::~TServidor() = default;

std::string TServidor::Base(const std::string& AHost) const {
    if (!FConfig.UrlPublica.empty())
        return FConfig.UrlPublica;
    if (HostValido(AHost))
        return "https://" + AHost;
    return "https://127.0.0.1:" + std::to_string(FPorta);
}

int TServidor::Ligar() {
    if (FConfig.Porta == 0) {
        FPorta = FHttp->bind_to_any_port(FConfig.Endereco);
        if (FPorta < 0)
            throw std::runtime_error("não foi possível abrir uma porta em " + FConfig.Endereco);
    } else {
        if (!FHttp->bind_to_port(FConfig.Endereco, FConfig.Porta))
            throw std::runtime_error("a porta " + std::to_string(FConfig.Porta) + " de " +
                                     FConfig.Endereco + " já está em uso ou não está disponível");
        FPorta = FConfig.Porta;
    }
    if (!FConfig.ArquivoPorta.empty()) {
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
    FHttp->listen_after_bind();
}

void TServidor::Parar() {
    FHttp->stop();
}

void TServidor::Externas(const TLoteDoc& ALote) {
    std::vector<TLoteDoc> aplicar;
    {
        std::lock_guard trava(FTravaTeste);
        for (auto it = FExternas.begin(); it != FExternas.end();) {
            bool toca = false;
            for (const auto& e : ALote.Escritas)
                toca = toca || e.Caminho.Texto == it->Caminho;
            for (const auto& v : ALote.Verificacoes)
                toca = toca || v.Caminho.Texto == it->Caminho;
            if (toca) {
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

void TServidor::Rotas() {
    auto& h = *FHttp;

    h.Post("/auth/token", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] { return FContas.Trocar(TextoDe(LerCorpo(req.body), "token")).dump(); });
    });
    h.Post("/auth/renovar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] { return FContas.Renovar(TextoDe(LerCorpo(req.body), "sessao")).dump(); });
    });
    h.Post("/auth/sair", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.body);
            if (auto it = corpo.find("sessao"); it != corpo.end() && it->is_string())
                FContas.Sair(it->get<std::string>());
            return std::string("{}");
        });
    });
    h.Post("/v1/fn/authenticateTenantInternalUser", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.body);
            const TJson& dados = ObjetoDe(corpo, "data");
            TJson r = FContas.Autenticar(TextoDe(dados, "accessCode"), TextoDe(dados, "username"),
                                         TextoDe(dados, "password"));
            return TJson{{"result", r}}.dump();
        });
    });
    h.Post(R"(/v1/fn/([A-Za-z0-9_]+))", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.get_header_value("Authorization"));
            TJson corpo = LerCorpo(req.body);
            TJson r = FFuncoes.Chamar(req.matches[1].str(), quem, ObjetoDe(corpo, "data"),
                                      Base(req.get_header_value("Host")));
            return TJson{{"result", r}}.dump();
        });
    });
    h.Post("/v1/store/get", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.get_header_value("Authorization"));
            TJson corpo = LerCorpo(req.body);
            auto it = corpo.find("caminhos");
            if (it == corpo.end() || !it->is_array())
                throw ErroArgumento("\"caminhos\" precisa ser uma lista de textos.");
            return FArmazem.LerDocumentos(CaminhosDaLeitura(quem, *it));
        });
    });
    h.Post("/v1/store/query", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.get_header_value("Authorization"));
            TConsultaDoc consulta = LerConsulta(LerCorpo(req.body));
            ExigirLeitura(quem, consulta.Colecao);
            return FArmazem.Consultar(consulta, PodeEscrever(quem, consulta.Colecao));
        });
    });
    h.Post("/v1/store/commit", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.get_header_value("Authorization"));
            TLoteDoc lote = LerLote(LerCorpo(req.body));
            for (auto& e : lote.Escritas)
                e.SoExistente =
                    ExigirEscrita(quem, e.Caminho, e.Tipo == TEscritaDoc::Mesclar, e.Dados);
            for (const auto& v : lote.Verificacoes)
                ExigirLeitura(quem, v.Caminho);
            if (FConfig.Testes)
                Externas(lote);
            FArmazem.Gravar(lote);
            return std::string("{}");
        });
    });
    h.Put("/v1/storage/objeto", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.get_header_value("Authorization"));
            if (!req.has_param("caminho"))
                throw ErroArgumento("Falta o caminho do arquivo.");
            TCaminho caminho = LerCaminho(req.get_param_value("caminho"));
            ExigirObjeto(quem, caminho, true);
            if (req.body.size() > KMaxObjeto)
                throw ErroGrande("O arquivo passa de 10 MiB.");
            std::string tipo = TipoSeguro(req.get_header_value("Content-Type"));
            FArmazem.Escrever(
                [&](TBanco& b) { TArmazem::GuardarObjeto(b, caminho, tipo, req.body); });
            return TJson{{"caminho", caminho.Texto}, {"tamanho", req.body.size()}}.dump();
        });
    });
    h.Post("/v1/storage/url", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TIdentidade quem = FContas.Identificar(req.get_header_value("Authorization"));
            TCaminho caminho = LerCaminho(TextoDe(LerCorpo(req.body), "caminho"));
            ExigirObjeto(quem, caminho, false);
            auto chave = FArmazem.ChaveDoObjeto(caminho.Texto);
            if (!chave)
                throw ErroNaoEncontrado("Arquivo não encontrado: " + caminho.Texto);
            return TJson{{"url", EnderecoDeObjeto(Base(req.get_header_value("Host")), *chave)}}
                .dump();
        });
    });
    h.Get(R"(/v1/storage/baixar/([0-9a-f]{64}))", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        try {
            auto objeto = FArmazem.ObjetoPorChave(req.matches[1].str());
            if (!objeto) {
                Erro(res, 404, CodigoErro::NaoEncontrado, "Arquivo não encontrado.");
                return;
            }
            res.status = 200;
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Cache-Control", "private, max-age=86400");
            res.set_content(std::move(objeto->Bytes), objeto->Tipo.c_str());
        } catch (const std::exception&) {
            Erro(res, 500, CodigoErro::Interno, "Erro interno do servidor.");
        }
    });
}

bool TServidor::Antes(const Request& APedido, Response& AResposta) {
    if (APedido.path.rfind("/teste/", 0) == 0) {
        if (Loopback(APedido.remote_addr))
            return false;
        Erro(AResposta, 403, CodigoErro::PermissaoNegada, "Missing or insufficient permissions.");
        return true;
    }
    std::optional<TFalha> falha;
    {
        std::lock_guard trava(FTravaTeste);
        FRegistro.push_back(EntradaDoRegistro(APedido));
        if (FRegistro.size() > 2000)
            FRegistro.pop_front();
        for (auto it = FFalhas.begin(); it != FFalhas.end(); ++it) {
            if (it->Caminho != APedido.path)
                continue;
            falha = *it;
            if (--it->Vezes <= 0)
                FFalhas.erase(it);
            break;
        }
    }
    if (!falha)
        return false;
    if (falha->Atraso > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(falha->Atraso));
    if (falha->Derrubar) {
        Derrubar(AResposta);
        return true;
    }
    if (falha->PerderResposta) {
        AResposta.set_header(KPerderResposta, "1");
        return false;
    }
    if (falha->Abortar) {
        auto e = ErroConflito();
        Erro(AResposta, e.Status(), e.Codigo(), e.what());
        return true;
    }
    if (falha->Bruto) {
        AResposta.status = falha->Status ? falha->Status : 200;
        AResposta.set_content(*falha->Bruto, "text/html; charset=utf-8");
        return true;
    }
    if (falha->Status) {
        AResposta.status = falha->Status;
        AResposta.set_content(falha->Corpo ? falha->Corpo->dump() : std::string(), KJson);
        return true;
    }
    return false;
}

void TServidor::RotasDeTeste() {
    auto& h = *FHttp;

    h.Post("/teste/reiniciar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            FArmazem.Esvaziar();
            FContas.EsquecerFalhas();
            FContas.ValidadeAcesso(FConfig.ValidadeAcesso);
            RestaurarRelogio();
            std::lock_guard trava(FTravaTeste);
            FFalhas.clear();
            FExternas.clear();
            FRegistro.clear();
            return std::string("{}");
        });
    });
    // The index fields of a tenant's collections: [{"colecao", "campo"}] in order.
    h.Post("/teste/indices", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            const std::string prefixo = "tenants/" + TextoDe(LerCorpo(req.body), "tenant") + "/";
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
    h.Post("/teste/tenant", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.body);
            std::string nome = corpo.value("nome", std::string("Entidade de Teste"));
            std::string codigo = corpo.value("codigo", "teste-" + AleatorioHex(4));
            TJson usuarios = corpo.value("usuarios", TJson::array());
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
                c.Hash = TContas::Hash(senha);
                contas.push_back(c);
                saida.push_back(
                    {{"id", c.Id}, {"login", c.Login}, {"senha", senha}, {"perfil", c.Perfil}});
            }
            std::string tenant;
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
    h.Post("/teste/documentos", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TLoteDoc lote = LerLote(LerCorpo(req.body));
            FArmazem.Gravar(lote);
            std::vector<TCaminho> caminhos;
            for (const auto& e : lote.Escritas)
                caminhos.push_back(e.Caminho);
            return FArmazem.LerDocumentos(caminhos);
        });
    });
    h.Post("/teste/relogio", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.body);
            if (auto a = corpo.find("agora"); a != corpo.end()) {
                std::int64_t ms;
                if (a->is_null())
                    RestaurarRelogio();
                else if (a->is_string() && LerUtc(a->get<std::string>(), ms))
                    AjustarRelogio(ms);
                else
                    throw ErroArgumento("\"agora\" precisa ser um momento UTC ou null.");
            }
            if (auto a = corpo.find("avancar"); a != corpo.end() && a->is_number())
                AjustarRelogio(AgoraMs() + static_cast<std::int64_t>(a->get<double>() * 1000));
            return TJson{{"agora", TextoUtc(AgoraMs())}}.dump();
        });
    });
    h.Post("/teste/validade", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.body);
            auto a = corpo.find("acesso");
            if (a == corpo.end() || !a->is_number_integer() || a->get<std::int64_t>() < 1)
                throw ErroArgumento("\"acesso\" precisa ser um número de segundos.");
            FContas.ValidadeAcesso(a->get<std::int64_t>());
            return std::string("{}");
        });
    });
    h.Post("/teste/expirar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            FContas.ExpirarAcessos();
            return std::string("{}");
        });
    });
    h.Post("/teste/falhas", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.body);
            TFalha f;
            f.Caminho = TextoDe(corpo, "caminho");
            f.Vezes = corpo.value("vezes", 1);
            f.Status = corpo.value("status", 0);
            if (auto c = corpo.find("corpo"); c != corpo.end())
                f.Corpo = *c;
            if (auto c = corpo.find("bruto"); c != corpo.end() && c->is_string())
                f.Bruto = c->get<std::string>();
            f.Atraso = std::min(corpo.value("atraso", 0), 60000);
            f.Derrubar = corpo.value("derrubar", false);
            f.Abortar = corpo.value("abortar", false);
            f.PerderResposta = corpo.value("perderResposta", false);
            if (f.Status && (f.Status < 100 || f.Status > 599))
                throw ErroArgumento("\"status\" fora do intervalo.");
            std::lock_guard trava(FTravaTeste);
            FFalhas.push_back(std::move(f));
            return std::string("{}");
        });
    });
    h.Post("/teste/falhas/limpar", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            std::lock_guard trava(FTravaTeste);
            FFalhas.clear();
            FExternas.clear();
            return std::string("{}");
        });
    });
    h.Post("/teste/escrita-externa", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            TJson corpo = LerCorpo(req.body);
            TExterna e{LerCaminhoDocumento(TextoDe(corpo, "caminho")).Texto, LerLote(corpo)};
            std::lock_guard trava(FTravaTeste);
            FExternas.push_back(std::move(e));
            return std::string("{}");
        });
    });
    h.Get("/teste/registro", [this](const Request& req, Response& res) {
        if (FConfig.Testes && Antes(req, res))
            return;
        Tratar(res, [&] {
            std::lock_guard trava(FTravaTeste);
            TJson lista = TJson::array();
            for (const auto& r : FRegistro)
                lista.push_back(r);
            return TJson{{"pedidos", lista}}.dump();
        });
    });
    h.Post("/teste/registro/limpar", [this](const Request& req, Response& res) {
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
