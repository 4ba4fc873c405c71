/*
 * Drives a running backend over HTTP on behalf of the tests. The control methods build a JSON body
 * and hand it to Controle, which posts it under /teste/ and throws on any status but 200; Post,
 * Pedir and PedirCom instead return the answer whatever its status, so that a test can examine a
 * refusal. They all end in PedirCom, which uses the one client that Http creates on first use and
 * keeps for later requests.
 */
#include "tests/server/apoio/uServidorTeste.h"

#include <httplib.h>

#include <QFile>

#include <csignal>

namespace {
// Writing to a server that just died must fail the request, not end the test.
const bool GSemSigpipe = [] {
    // Runs during static initialization and holds for the whole process. The default action of
    // SIGPIPE would end the program; when it is ignored, the write returns an error that the
    // client can report.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();
} // namespace

// Does not throw when the setup is missing: it leaves FEndereco empty and the reason in FErro, so
// a test can ask Disponivel first. Http turns the same state into an exception.
TServidorTeste::TServidorTeste() {
    QString arquivo = qEnvironmentVariable("TARVELIM_SERVIDOR_ARQUIVO");
    FCa = qEnvironmentVariable("TARVELIM_SERVIDOR_CA");
    if (arquivo.isEmpty() || FCa.isEmpty()) {
        FErro = QStringLiteral("TARVELIM_SERVIDOR_ARQUIVO ou TARVELIM_SERVIDOR_CA não definidos");
        return;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        FErro = QStringLiteral("sem o arquivo ") + arquivo + QStringLiteral(" (o servidor subiu?)");
        return;
    }
    // The address is used as it stands to build the client, so a line end after it in the file has
    // to go.
    FEndereco = QString::fromUtf8(f.readAll()).trimmed();
}

TServidorTeste::TServidorTeste(QString AEndereco, QString AArquivoCa)
    : FEndereco(std::move(AEndereco)), FCa(std::move(AArquivoCa)) {}

// Defined here, where httplib.h is included, because the unique_ptr needs the complete Client type
// to delete it and the header merely declares the class.
TServidorTeste::~TServidorTeste() = default;

// Logins match without regard to case. The reference points into Usuarios, so it lasts no longer
// than this tenant and its unchanged list.
const TUsuarioTeste& TTenantTeste::Usuario(const QString& ALogin) const {
    for (const auto& u : Usuarios)
        if (u.Login.compare(ALogin, Qt::CaseInsensitive) == 0)
            return u;
    throw std::out_of_range("usuário de teste desconhecido: " + ALogin.toStdString());
}

QString TTenantTeste::Caminho(const QString& ARelativo) const {
    QString r = QStringLiteral("tenants/") + TenantId;
    if (!ARelativo.isEmpty())
        r += QLatin1Char('/') + ARelativo;
    return r;
}

httplib::Client& TServidorTeste::Http() {
    if (!Disponivel())
        throw EServidorTeste("servidor de teste indisponível: " + FErro.toStdString());
    // Created late so that an object without a server can still exist and report its error. The
    // server certificate is checked against the CA file of the fixture, connecting may take 10
    // seconds and each read 60, and the connection is kept open between requests.
    if (!FHttp) {
        FHttp = std::make_unique<httplib::Client>(FEndereco.toStdString());
        FHttp->set_ca_cert_path(FCa.toStdString().c_str());
        FHttp->enable_server_certificate_verification(true);
        FHttp->set_tcp_nodelay(true);
        FHttp->set_connection_timeout(10, 0);
        FHttp->set_read_timeout(60, 0);
        FHttp->set_keep_alive(true);
    }
    return *FHttp;
}

TRespostaTeste TServidorTeste::Pedir(const std::string& AMetodo, const std::string& ACaminho,
                                     const std::string& ACorpo, const std::string& AAcesso,
                                     const std::string& ATipo) {
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    if (!AAcesso.empty())
        cabecalhos.emplace_back("Authorization", "Bearer " + AAcesso);
    return PedirCom(AMetodo, ACaminho, ACorpo, cabecalhos, ATipo);
}

TRespostaTeste TServidorTeste::PedirCom(
    const std::string& AMetodo, const std::string& ACaminho, const std::string& ACorpo,
    const std::vector<std::pair<std::string, std::string>>& ACabecalhos, const std::string& ATipo) {
    // httplib keeps headers in a multimap, so a name given twice in ACabecalhos is sent twice.
    httplib::Headers cabecalhos(ACabecalhos.begin(), ACabecalhos.end());
    auto& h = Http();
    // GET drops ACorpo and ATipo. A method name other than GET or PUT goes out as POST.
    httplib::Result r = AMetodo == "GET" ? h.Get(ACaminho.c_str(), cabecalhos)
                        : AMetodo == "PUT"
                            ? h.Put(ACaminho.c_str(), cabecalhos, ACorpo, ATipo.c_str())
                            : h.Post(ACaminho.c_str(), cabecalhos, ACorpo, ATipo.c_str());
    TRespostaTeste resposta;
    // No answer at all: the result keeps its defaults, Status 0, an empty body and a null Json.
    if (!r)
        return resposta;
    resposta.Status = r->status;
    resposta.Corpo = r->body;
    // With exceptions turned off, parse marks a body that is not JSON as discarded. It becomes
    // null here, while the raw text stays available in Corpo.
    resposta.Json = TJson::parse(r->body, nullptr, false);
    if (resposta.Json.is_discarded())
        resposta.Json = nullptr;
    return resposta;
}

TRespostaTeste TServidorTeste::Post(const std::string& ACaminho, const TJson& ACorpo,
                                    const std::string& AAcesso) {
    return Pedir("POST", ACaminho, ACorpo.dump(), AAcesso);
}

TJson TServidorTeste::Controle(const std::string& ACaminho, const TJson& ACorpo) {
    TRespostaTeste r = Post("/teste/" + ACaminho, ACorpo);
    // A failed connection lands here too, as status 0, so a test cannot go on with a control step
    // that was not carried out.
    if (r.Status != 200)
        throw EServidorTeste("API de testes /teste/" + ACaminho + ": " + std::to_string(r.Status) +
                             " " + r.Corpo);
    return r.Json;
}

TTenantTeste TServidorTeste::NovoTenant(const QList<TUsuarioPedido>& AUsuarios,
                                        const TJson& ADocumentos, const QString& ANome) {
    TJson usuarios = TJson::array();
    for (const auto& u : AUsuarios) {
        TJson j = {{"login", u.Login.toStdString()},
                   {"perfil", u.Perfil.toStdString()},
                   {"ativo", u.Ativo}};
        // Optional values are left out of the request when empty rather than sent as empty strings
        // or lists, which would ask for something else.
        if (!u.Nome.isEmpty())
            j["nome"] = u.Nome.toStdString();
        if (!u.Senha.isEmpty())
            j["senha"] = u.Senha.toStdString();
        if (!u.Permissoes.isEmpty()) {
            TJson p = TJson::array();
            for (const auto& k : u.Permissoes)
                p.push_back(k.toStdString());
            j["permissoes"] = p;
        }
        usuarios.push_back(j);
    }
    TJson pedido = {{"usuarios", usuarios}, {"documentos", ADocumentos}};
    if (!ANome.isEmpty())
        pedido["nome"] = ANome.toStdString();
    TJson r = Controle("tenant", pedido);
    TTenantTeste t;
    // The tenant is filled from the answer, not from the request, since the code, the ids and any
    // password left empty are known from there. A missing field makes at throw.
    t.TenantId = QString::fromStdString(r.at("tenantId").get<std::string>());
    t.Codigo = QString::fromStdString(r.at("codigo").get<std::string>());
    t.Nome = QString::fromStdString(r.at("nome").get<std::string>());
    for (const auto& u : r.at("usuarios"))
        t.Usuarios.push_back({QString::fromStdString(u.at("id").get<std::string>()),
                              QString::fromStdString(u.at("login").get<std::string>()),
                              QString::fromStdString(u.at("senha").get<std::string>()),
                              QString::fromStdString(u.at("perfil").get<std::string>())});
    return t;
}

TJson TServidorTeste::Indices(const QString& ATenantId) {
    return Controle("indices", {{"tenant", ATenantId.toStdString()}}).at("indices");
}

void TServidorTeste::Reiniciar() {
    Controle("reiniciar", TJson::object());
}

TJson TServidorTeste::Gravar(const TJson& AEscritas) {
    return Controle("documentos", {{"escritas", AEscritas}}).at("docs");
}

void TServidorTeste::ValidadeAcesso(int ASegundos) {
    Controle("validade", {{"acesso", ASegundos}});
}

void TServidorTeste::ExpirarAcessos() {
    Controle("expirar", TJson::object());
}

void TServidorTeste::Relogio(const QString& AUtc) {
    Controle("relogio", {{"agora", AUtc.toStdString()}});
}

void TServidorTeste::Avancar(double ASegundos) {
    Controle("relogio", {{"avancar", ASegundos}});
}

void TServidorTeste::RestaurarRelogio() {
    // A null "agora" ends the clock setting made by Relogio or Avancar.
    Controle("relogio", {{"agora", nullptr}});
}

void TServidorTeste::Falha(const TJson& AFalha) {
    Controle("falhas", AFalha);
}

void TServidorTeste::LimparFalhas() {
    Controle("falhas/limpar", TJson::object());
}

void TServidorTeste::EscritaExterna(const QString& ACaminho, const TJson& AEscritas) {
    Controle("escrita-externa", {{"caminho", ACaminho.toStdString()}, {"escritas", AEscritas}});
}

TJson TServidorTeste::Registro() {
    // This route is read with GET, so it cannot go through Controle, which posts, and repeats the
    // status check.
    TRespostaTeste r = Pedir("GET", "/teste/registro", {});
    if (r.Status != 200)
        throw EServidorTeste("API de testes /teste/registro: " + r.Corpo);
    return r.Json.at("pedidos");
}

void TServidorTeste::LimparRegistro() {
    Controle("registro/limpar", TJson::object());
}

TJson TServidorTeste::Entrar(const QString& ACodigo, const QString& ALogin, const QString& ASenha) {
    // Logging in takes two requests: the login function returns a one-time answer under "result",
    // and its "token" is then exchanged at /auth/token.
    TRespostaTeste r =
        Post("/v1/fn/authenticateTenantInternalUser", {{"data",
                                                        {{"accessCode", ACodigo.toStdString()},
                                                         {"username", ALogin.toStdString()},
                                                         {"password", ASenha.toStdString()}}}});
    if (r.Status != 200)
        throw EServidorTeste("entrada recusada: " + r.Corpo);
    TJson resultado = r.Json.at("result");
    TRespostaTeste t = Post("/auth/token", {{"token", resultado.at("token")}});
    if (t.Status != 200)
        throw EServidorTeste("troca recusada: " + t.Corpo);
    TJson saida = t.Json;
    // The login answer is added to the token answer, so the caller finds both in one object.
    saida["result"] = resultado;
    return saida;
}
