#pragma once

// The running local backend as client tests see it: its address and CA file (from the CTest
// fixture), fresh tenants with users made through its control API, and the control API's
// other levers (token lifetime, clock, scripted faults, outside writes, request log).

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using TJson = nlohmann::ordered_json;

namespace httplib {
class Client;
}

struct TUsuarioTeste {
    QString Id, Login, Senha, Perfil;
};

struct TTenantTeste {
    QString TenantId, Codigo, Nome;
    QList<TUsuarioTeste> Usuarios;

    // The user with that login; throws std::out_of_range when there is none.
    const TUsuarioTeste& Usuario(const QString& ALogin) const;
    // "tenants/{T}" followed by "/" + ARelativo when it is not empty.
    QString Caminho(const QString& ARelativo = {}) const;
};

// A user to create; an empty Senha is generated, empty Permissoes means the profile's.
struct TUsuarioPedido {
    QString Login;
    QString Perfil = QStringLiteral("administrador");
    QStringList Permissoes;
    QString Nome;
    QString Senha;
    bool Ativo = true;
};

struct TRespostaTeste {
    int Status = 0; // 0: no answer (connection failed)
    std::string Corpo;
    TJson Json; // the parsed body, or null
};

class EServidorTeste : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TServidorTeste {
public:
    // Reads TARVELIM_SERVIDOR_ARQUIVO (a file with the base URL) and TARVELIM_SERVIDOR_CA.
    TServidorTeste();
    // An explicit server (tests that start their own).
    TServidorTeste(QString AEndereco, QString AArquivoCa);
    ~TServidorTeste();

    // False when the fixture did not run; Erro says why.
    bool Disponivel() const { return !FEndereco.isEmpty(); }
    const QString& Erro() const { return FErro; }
    const QString& Endereco() const { return FEndereco; }
    const QString& ArquivoCa() const { return FCa; }

    // A new tenant of its own (other tests' data stays apart). Without users: one "admin"
    // with the profile administrador. ADocumentos: [{"caminho": relative path, "dados": {}}]
    // ("" is the tenant document, merged).
    TTenantTeste NovoTenant(const QList<TUsuarioPedido>& AUsuarios = {},
                            const TJson& ADocumentos = TJson::array(), const QString& ANome = {});
    // Wipes every tenant and resets clock, lifetime, faults and the log.
    void Reiniciar();
    // Writes as the server itself (no access rules): commit write objects with full paths.
    // Returns the read entries of the written paths.
    TJson Gravar(const TJson& AEscritas);

    // The index fields of the tenant's collections: [{"colecao", "campo"}], sorted.
    TJson Indices(const QString& ATenantId);

    // Lifetime of new access tokens ("expiraEm"), and expiring every current one now.
    void ValidadeAcesso(int ASegundos);
    void ExpirarAcessos();
    // The server clock ("2025-03-05T13:45:10.123Z"), moved forward, or back to real time.
    void Relogio(const QString& AUtc);
    void Avancar(double ASegundos);
    void RestaurarRelogio();

    // A fault for the next AFalha["vezes"] (default 1) requests of AFalha["caminho"]:
    // {"status", "corpo"} a status with a JSON body; {"bruto"} a raw body; {"atraso": ms};
    // {"derrubar": true} a dropped connection; {"abortar": true} "aborted";
    // {"perderResposta": true} the request is served but its answer is lost (a dropped
    // connection after a commit was applied).
    void Falha(const TJson& AFalha);
    void LimparFalhas();
    // Applies AEscritas (commit write objects) before the next commit that touches ACaminho,
    // as a second client would.
    void EscritaExterna(const QString& ACaminho, const TJson& AEscritas);
    // [{"metodo","caminho","consulta","cabecalhos","corpo","momento"}]; secrets are shown as
    // fingerprints "<oculto:…>".
    TJson Registro();
    void LimparRegistro();

    // A raw request (the test's own client), with the bearer token when given.
    TRespostaTeste Pedir(const std::string& AMetodo, const std::string& ACaminho,
                         const std::string& ACorpo, const std::string& AAcesso = {},
                         const std::string& ATipo = "application/json; charset=utf-8");
    // With headers of the test's choosing (for malformed credentials).
    TRespostaTeste PedirCom(const std::string& AMetodo, const std::string& ACaminho,
                            const std::string& ACorpo,
                            const std::vector<std::pair<std::string, std::string>>& ACabecalhos,
                            const std::string& ATipo = "application/json; charset=utf-8");
    TRespostaTeste Post(const std::string& ACaminho, const TJson& ACorpo,
                        const std::string& AAcesso = {});
    // Logs in through the protocol: {"result" of the login function, "acesso", "sessao",
    // "expiraEm"}; throws EServidorTeste on any refusal.
    TJson Entrar(const QString& ACodigo, const QString& ALogin, const QString& ASenha);

private:
    TJson Controle(const std::string& ACaminho, const TJson& ACorpo);
    httplib::Client& Http();

    QString FEndereco, FCa, FErro;
    std::unique_ptr<httplib::Client> FHttp;
};
