#pragma once

// Tenants, internal users with their credentials, and the login, access and session tokens.
// Credentials live outside the document tree; each user also has a document in
// "internal_users" (without the password) that clients list.

#include "server/uAcesso.h"
#include "server/uArmazem.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zuvi {

struct TConta {
    std::string Id, Tenant, Login, Nome, Perfil;
    std::optional<std::vector<std::string>> Permissoes; // nothing: the profile's defaults
    bool Ativo = true;
    std::string Hash; // Argon2id, libsodium's text form

    std::vector<std::string> PermissoesEfetivas() const;
};

struct TTenantInfo {
    std::string Id, Codigo, Nome;
};

class TContas {
public:
    explicit TContas(TArmazem& AArmazem) : FArmazem(AArmazem) {}

    // Tenants. The access code is unique ignoring case ("already-exists").
    // AId: the tenant id to use (a new random one when empty).
    static std::string CriarTenant(TBanco& ABanco, const std::string& ANome,
                                   const std::string& ACodigo, std::int64_t AAgora,
                                   const std::string& AId = {});
    static std::optional<TTenantInfo> TenantPorCodigo(TBanco& ABanco, const std::string& ACodigo);

    // Passwords. At most HashesAoMesmoTempo hashes run at once (each takes 64 MiB).
    static constexpr int HashesAoMesmoTempo = 4;
    static std::string Hash(const std::string& ASenha);
    static bool Confere(const std::string& AHash, const std::string& ASenha);
    // 10 characters or more, with letters and digits.
    static bool SenhaAceita(const std::string& ASenha);
    static std::string GerarSenha();

    // Users. Gravar writes the credential row and the user's document in one go; the login
    // must be unique in the tenant ("already-exists", "Este login já está em uso.").
    static void Gravar(TBanco& ABanco, const TConta& AConta, std::int64_t AAgora);
    static std::optional<TConta> PorId(TBanco& ABanco, const std::string& AId);
    static std::optional<TConta> PorLogin(TBanco& ABanco, const std::string& ATenant,
                                          const std::string& ALogin);
    // Compares logins in the current look-alike form (databases written before it).
    static void AtualizarChaves(TBanco& ABanco);
    // Ends every session and access token of the user but those of AExcetoSessao (the stored
    // form of a session; empty: none is kept).
    static void Revogar(TBanco& ABanco, const std::string& AUsuario,
                        const std::string& AExcetoSessao = {});

    // The login function: the result object with the one-time login token. Failures are
    // counted per login and per client address (AEndereco); checks in progress count too, so
    // that simultaneous attempts cannot pass the limit.
    TJson Autenticar(const std::string& ACodigo, const std::string& ALogin,
                     const std::string& ASenha, const std::string& AEndereco = {});
    // /auth/token, /auth/renovar, /auth/sair.
    TJson Trocar(const std::string& AFichaEntrada);
    TJson Renovar(const std::string& ASessao);
    void Sair(const std::string& ASessao);
    // The caller of a request from its Authorization header; 401 when it is not valid now.
    TIdentidade Identificar(const std::string& AAutorizacao);

    // Test controls.
    void ValidadeAcesso(std::int64_t ASegundos) { FValidade = ASegundos; }
    void ExpirarAcessos();
    void EsquecerFalhas();

private:
    std::string Emitir(TBanco& ABanco, const std::string& ATipo, const std::string& AUsuario,
                       const std::string& ATenant, const std::string& ASessao,
                       std::int64_t AExpira);
    TJson Acesso(TBanco& ABanco, const TConta& AConta, const std::string& ASessaoHash);

    struct TFalhas {
        int Quantas = 0;
        int EmCurso = 0; // checks running now
        std::int64_t Ultima = 0;
        std::int64_t Ate = 0;
    };
    // Takes a place for one check under AChave, or throws 429.
    void Reservar(const std::string& AChave, int ALimite);
    // Gives the place back, counting a failure or (AAceita) clearing the failures.
    void Liberar(const std::string& AChave, int ALimite, bool AFalhou, bool ALimpar);

    TArmazem& FArmazem;
    std::atomic<std::int64_t> FValidade{3600};
    std::mutex FTravaFalhas;
    std::map<std::string, TFalhas> FFalhas;
};

} // namespace zuvi
