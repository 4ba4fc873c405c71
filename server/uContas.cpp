/*
 * Keeps entities, user accounts and login tokens, and decides who a request comes from. Autenticar
 * checks a password and gives a short-lived "entrada" token; Trocar turns that into a "sessao"
 * token and a first "acesso" token; Renovar issues further "acesso" tokens from the session, and
 * Identificar resolves one on a request. Tokens are stored in fichas as digests, and access tokens
 * also carry their session's digest, which ties them together for logout and revocation. Accounts
 * live in usuarios and are mirrored to a document by the same Gravar call. Failed logins are
 * counted in memory, in FFalhas, under FTravaFalhas.
 */
#include "server/uContas.h"
#include "backend/uCodigosErro.h"

#include "server/uErros.h"
#include "server/uLogin.h"
#include "server/uRelogio.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <semaphore>
#include <sodium.h>
#include <tuple>

namespace zuvi {

namespace {

// Both lifetimes are in milliseconds: two minutes to exchange a login, and 30 days for a session.
// The LL matters, as 2,592,000,000 does not fit a 32-bit int.
constexpr std::int64_t KValidadeEntrada = 120 * 1000;
constexpr std::int64_t KValidadeSessao = 30LL * 24 * 3600 * 1000;
// One message covers an unknown entity, an unknown login and a wrong password, so the reply does
// not reveal which part failed.
const char* KRecusa = "Código da entidade, usuário ou senha incorretos.";
// Failed logins within the window before a login, or a client address, is made to wait.
constexpr std::int64_t KJanelaFalhas = 15 * 60 * 1000;
constexpr int KFalhasPorLogin = 5;
// Higher than the limit for one login because several people may share an address.
constexpr int KFalhasPorEndereco = 30;

// Each hash takes 64 MiB; a burst of logins must not take the machine's memory.
std::counting_semaphore<64> GHashes(TContas::HashesAoMesmoTempo);

// The 32-byte digest becomes 64 hexadecimal characters. A token is looked up by hashing it again,
// as the table cannot give it back.
std::string HashFicha(const std::string& AFicha) {
    return ResumoHex(AFicha, 32);
}

std::string TextoDePermissoes(const std::optional<std::vector<std::string>>& APermissoes) {
    if (!APermissoes)
        return {};
    return TJson(*APermissoes).dump();
}

// Reads columns by position, so the order must match KColunas. A NULL permissoes leaves the
// optional empty, which differs from a stored "[]", though PermissoesEfetivas treats both as the
// profile's defaults.
TConta LerConta(TComando& AComando) {
    TConta c;
    c.Id = AComando.Texto(0);
    c.Tenant = AComando.Texto(1);
    c.Login = AComando.Texto(2);
    c.Nome = AComando.Texto(3);
    c.Perfil = AComando.Texto(4);
    if (!AComando.EhNulo(5))
        c.Permissoes = TJson::parse(AComando.Texto(5)).get<std::vector<std::string>>();
    c.Ativo = AComando.Inteiro(6) != 0;
    c.Hash = AComando.Texto(7);
    return c;
}

const char* KColunas =
    "SELECT id, tenant, login, nome, perfil, permissoes, ativo, senha FROM usuarios";

} // namespace

std::vector<std::string> TConta::PermissoesEfetivas() const {
    // An empty list reads as the profile's defaults, as the client reads it.
    return Permissoes && !Permissoes->empty() ? *Permissoes : PermissoesPadrao(Perfil);
}

// Must run in a write transaction, because the uniqueness checks hold only if no other writer can
// insert before this one does. The row serves lookups by code, and the document written at the end
// shows the same entity to clients.
std::string TContas::CriarTenant(TBanco& ABanco, const std::string& ANome,
                                 const std::string& ACodigo, std::int64_t AAgora,
                                 const std::string& AId) {
    if (TenantPorCodigo(ABanco, ACodigo))
        throw ErroExistente("Já existe uma entidade com este código de acesso.");
    std::string id = AId.empty() ? AleatorioHex(10) : AId;
    // The id becomes one segment of the document path; an id that splits into more would place the
    // entity's documents at another level.
    if (LerCaminho("tenants/" + id).Segmentos.size() != 2)
        throw ErroArgumento("Id de entidade inválido: " + id);
    {
        TComando c(ABanco, "SELECT 1 FROM tenants WHERE id = ?");
        c.Texto(1, id);
        if (c.Passo())
            throw ErroExistente("Já existe uma entidade com este id.");
    }
    TComando(ABanco, "INSERT INTO tenants(id, codigo, codigo_busca, nome) VALUES(?, ?, ?, ?)")
        .Texto(1, id)
        .Texto(2, ACodigo)
        .Texto(3, Minusculas(ACodigo))
        .Texto(4, ANome)
        .Executar();
    TLoteDoc lote;
    TJson doc = {{"name", ANome},
                 {"nome", ANome},
                 {"accessCode", ACodigo},
                 {"codigoAcesso", ACodigo},
                 {"createdAt", TextoUtc(AAgora)}};
    lote.Escritas.push_back(
        {TEscritaDoc::Substituir, LerCaminhoDocumento("tenants/" + id), std::move(doc)});
    TArmazem::Aplicar(ABanco, lote, AAgora);
    return id;
}

// The search column holds the lowercased code, so "ABC" and "abc" find the same entity while the
// spelling it was created with is what comes back.
std::optional<TTenantInfo> TContas::TenantPorCodigo(TBanco& ABanco, const std::string& ACodigo) {
    TComando c(ABanco, "SELECT id, codigo, nome FROM tenants WHERE codigo_busca = ?");
    c.Texto(1, Minusculas(ACodigo));
    if (!c.Passo())
        return std::nullopt;
    return TTenantInfo{c.Texto(0), c.Texto(1), c.Texto(2)};
}

// The resulting text includes the salt and cost settings, so Confere needs nothing but this string
// and the password.
std::string TContas::Hash(const std::string& ASenha) {
    char hash[crypto_pwhash_STRBYTES];
    GHashes.acquire();
    int rc =
        crypto_pwhash_str(hash, ASenha.data(), ASenha.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The slot is returned before the result is examined; throwing first would lose it for good.
    GHashes.release();
    if (rc != 0)
        throw ErroInterno("Sem memória para proteger a senha.");
    return hash;
}

bool TContas::Confere(const std::string& AHash, const std::string& ASenha) {
    GHashes.acquire();
    bool ok = crypto_pwhash_str_verify(AHash.c_str(), ASenha.data(), ASenha.size()) == 0;
    GHashes.release();
    return ok;
}

// Length is counted in code points, so a character that takes two UTF-16 units counts once towards
// the ten.
bool TContas::SenhaAceita(const std::string& ASenha) {
    QString s = QString::fromStdString(ASenha);
    bool letra = false, digito = false;
    for (QChar c : s) {
        letra = letra || c.isLetter();
        digito = digito || c.isDigit();
    }
    return s.toUcs4().size() >= 10 && letra && digito;
}

std::string TContas::GerarSenha() {
    // Characters that are easily confused, such as 0 and O or 1 and l, are left out because people
    // may copy the password by hand.
    static const char letras[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char digitos[] = "23456789";
    AleatorioHex(1); // initialises libsodium
    while (true) {
        std::string s;
        for (int i = 0; i < 14; ++i) {
            bool digito = randombytes_uniform(4) == 0;
            // The -1 excludes the string's terminating zero. About one character in four is a
            // digit.
            s += digito ? digitos[randombytes_uniform(sizeof digitos - 1)]
                        : letras[randombytes_uniform(sizeof letras - 1)];
        }
        // Fourteen characters always meet the length rule, so a retry happens only when no digit
        // or no letter came up.
        if (SenhaAceita(s))
            return s;
    }
}

// Creates or updates an account and mirrors it to its document, without the password hash. It must
// run in a write transaction, so that the login check, the row and the document agree.
void TContas::Gravar(TBanco& ABanco, const TConta& AConta, std::int64_t AAgora) {
    {
        TComando c(ABanco, "SELECT id FROM usuarios WHERE tenant = ? AND login_busca = ?");
        c.Texto(1, AConta.Tenant).Texto(2, ChaveDeLogin(AConta.Login));
        // Finding the account itself is fine: that is an update that keeps its login.
        if (c.Passo() && c.Texto(0) != AConta.Id)
            throw ErroExistente("Este login já está em uso.");
    }
    // Asked before the insert, since afterwards the row would exist in either case. It decides
    // whether the document gets a createdAt; the merge leaves an earlier one in place.
    bool novo = !PorId(ABanco, AConta.Id).has_value();
    TComando c(ABanco,
               "INSERT INTO usuarios(id, tenant, login, login_busca, nome, perfil, permissoes, "
               "ativo, senha) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
               "login = excluded.login, login_busca = excluded.login_busca, nome = excluded.nome, "
               "perfil = excluded.perfil, permissoes = excluded.permissoes, "
               "ativo = excluded.ativo, senha = excluded.senha");
    c.Texto(1, AConta.Id)
        .Texto(2, AConta.Tenant)
        .Texto(3, AConta.Login)
        .Texto(4, ChaveDeLogin(AConta.Login))
        .Texto(5, AConta.Nome)
        .Texto(6, AConta.Perfil)
        .Inteiro(8, AConta.Ativo ? 1 : 0)
        .Texto(9, AConta.Hash);
    // NULL records that no list was set, so the account keeps following its profile's defaults.
    // The document instead receives the effective list, already resolved.
    if (AConta.Permissoes)
        c.Texto(7, TextoDePermissoes(AConta.Permissoes));
    else
        c.Nulo(7);
    c.Executar();

    TJson doc = {{"nome", AConta.Nome},     {"username", AConta.Login},
                 {"perfil", AConta.Perfil}, {"permissoes", AConta.PermissoesEfetivas()},
                 {"ativo", AConta.Ativo},   {"tenantId", AConta.Tenant}};
    if (novo)
        doc["createdAt"] = TextoUtc(AAgora);
    doc["updatedAt"] = TextoUtc(AAgora);
    TLoteDoc lote;
    lote.Escritas.push_back(
        {TEscritaDoc::Mesclar,
         LerCaminhoDocumento("tenants/" + AConta.Tenant + "/internal_users/" + AConta.Id),
         std::move(doc)});
    TArmazem::Aplicar(ABanco, lote, AAgora);
}

std::optional<TConta> TContas::PorId(TBanco& ABanco, const std::string& AId) {
    TComando c(ABanco, std::string(KColunas) + " WHERE id = ?");
    c.Texto(1, AId);
    if (!c.Passo())
        return std::nullopt;
    return LerConta(c);
}

// Matches on the key that ChaveDeLogin derives, so the column and the search must use the same
// rule; AtualizarChaves brings old rows in line when that rule changes.
std::optional<TConta> TContas::PorLogin(TBanco& ABanco, const std::string& ATenant,
                                        const std::string& ALogin) {
    TComando c(ABanco, std::string(KColunas) + " WHERE tenant = ? AND login_busca = ?");
    c.Texto(1, ATenant).Texto(2, ChaveDeLogin(ALogin));
    if (!c.Passo())
        return std::nullopt;
    return LerConta(c);
}

void TContas::AtualizarChaves(TBanco& ABanco) {
    // Changes are collected first so that the table is not updated while the scan is still reading
    // it.
    std::vector<std::tuple<std::string, std::string, std::string>> mudar;
    {
        TComando c(ABanco, "SELECT id, tenant, login, login_busca FROM usuarios");
        while (c.Passo())
            if (ChaveDeLogin(c.Texto(2)) != c.Texto(3))
                mudar.emplace_back(c.Texto(0), c.Texto(1), ChaveDeLogin(c.Texto(2)));
    }
    for (const auto& [id, tenant, chave] : mudar) {
        // The row cannot match itself, as its stored key differs from the new one. The query also
        // sees updates made earlier in this loop, so of two rows heading for the same key only the
        // first gets it.
        TComando outro(ABanco, "SELECT 1 FROM usuarios WHERE tenant = ? AND login_busca = ?");
        outro.Texto(1, tenant).Texto(2, chave);
        if (outro.Passo()) {
            // Two logins that already look alike: the older one keeps the name.
            std::fprintf(stderr,
                         "zuvi-local: o login do usuário %s se parece com outro da "
                         "entidade e só entra com a forma exata.\n",
                         id.c_str());
            continue;
        }
        TComando(ABanco, "UPDATE usuarios SET login_busca = ? WHERE id = ?")
            .Texto(1, chave)
            .Texto(2, id)
            .Executar();
    }
}

// Deletes a user's tokens of every type, except one session and the access tokens tied to it.
// AExcetoSessao is the session's digest, as TIdentidade carries it. IS is needed because sessao
// may be NULL: with = the condition would become NULL and the row would survive.
void TContas::Revogar(TBanco& ABanco, const std::string& AUsuario,
                      const std::string& AExcetoSessao) {
    TComando(ABanco, "DELETE FROM fichas WHERE usuario = ? AND NOT (hash IS ? OR sessao IS ?)")
        .Texto(1, AUsuario)
        .Texto(2, AExcetoSessao)
        .Texto(3, AExcetoSessao)
        .Executar();
}

// The plain token exists only in the return value; the row gets its digest. ASessao is itself a
// digest, and is stored as NULL for tokens that belong to no session.
std::string TContas::Emitir(TBanco& ABanco, const std::string& ATipo, const std::string& AUsuario,
                            const std::string& ATenant, const std::string& ASessao,
                            std::int64_t AExpira) {
    std::string ficha = AleatorioHex(32);
    TComando c(ABanco, "INSERT INTO fichas(hash, tipo, usuario, tenant, sessao, expira) "
                       "VALUES(?, ?, ?, ?, ?, ?)");
    c.Texto(1, HashFicha(ficha)).Texto(2, ATipo).Texto(3, AUsuario).Texto(4, ATenant);
    if (ASessao.empty())
        c.Nulo(5);
    else
        c.Texto(5, ASessao);
    c.Inteiro(6, AExpira).Executar();
    return ficha;
}

// Takes a place for one password check before it runs, so parallel attempts cannot all pass before
// the first failure is counted. Each successful call needs one Liberar with the same key and
// limit.
void TContas::Reservar(const std::string& AChave, int ALimite) {
    std::lock_guard trava(FTravaFalhas);
    std::int64_t agora = AgoraMs();
    // Past 10,000 entries, those idle for longer than the window are dropped to bound the memory;
    // entries with a check running must stay for their Liberar.
    if (FFalhas.size() > 10000)
        for (auto it = FFalhas.begin(); it != FFalhas.end();)
            it = it->second.EmCurso == 0 && agora - it->second.Ultima > KJanelaFalhas
                     ? FFalhas.erase(it)
                     : std::next(it);
    TFalhas& f = FFalhas[AChave];
    if (f.EmCurso == 0 && agora - f.Ultima > KJanelaFalhas)
        f.Quantas = 0;
    // Below the limit, as many checks as failures are left; once locked out and the wait
    // is over, one at a time.
    const int livres = f.Quantas < ALimite ? ALimite - f.Quantas : 1;
    // With a limit of 5 and 3 failures, two checks may run at once and a third is refused. At 5
    // failures or more, a single check may run once Ate has passed.
    if (f.Ate > agora || f.EmCurso >= livres)
        throw ErroExcesso("Muitas tentativas de entrada. Aguarde alguns minutos e tente "
                          "de novo.");
    ++f.EmCurso;
}

// Gives the place back and records the outcome. With neither flag set, the check leaves the count
// as it was.
void TContas::Liberar(const std::string& AChave, int ALimite, bool AFalhou, bool ALimpar) {
    std::lock_guard trava(FTravaFalhas);
    auto it = FFalhas.find(AChave);
    // EsquecerFalhas may have emptied the map while the check ran.
    if (it == FFalhas.end())
        return;
    TFalhas& f = it->second;
    --f.EmCurso;
    std::int64_t agora = AgoraMs();
    if (AFalhou) {
        f.Ultima = agora;
        if (++f.Quantas >= ALimite) {
            // The wait doubles with each failure from the limit on: with a limit of 5, the fifth
            // costs 30 s, the sixth 60 s and the ninth 480 s. The tenth would give 960 s and is
            // capped at the 15-minute window. Limiting the shift to 5 keeps it from overflowing.
            std::int64_t espera =
                std::min<std::int64_t>(30000LL << std::min(f.Quantas - ALimite, 5), KJanelaFalhas);
            f.Ate = agora + espera;
        }
    } else if (ALimpar) {
        f.Quantas = 0;
        f.Ate = 0;
    }
    if (f.EmCurso == 0 && f.Quantas == 0)
        FFalhas.erase(it);
}

void TContas::EsquecerFalhas() {
    std::lock_guard trava(FTravaFalhas);
    FFalhas.clear();
}

// Checks a login and returns a token for Trocar with the account's details. The slow hash runs
// between the two transactions, so it holds neither a snapshot nor the write lock.
TJson TContas::Autenticar(const std::string& ACodigo, const std::string& ALogin,
                          const std::string& ASenha, const std::string& AEndereco) {
    // The line break keeps the parts apart: code "ab" with login "c" must not share a count with
    // code "a" and login "bc".
    const std::string chave = Minusculas(ACodigo) + '\n' + ChaveDeLogin(ALogin);
    const std::string daOrigem = "endereco\n" + AEndereco;
    Reservar(chave, KFalhasPorLogin);
    try {
        Reservar(daOrigem, KFalhasPorEndereco);
    } catch (...) {
        // The address was refused, so the place already taken for the login is returned without
        // counting a failure.
        Liberar(chave, KFalhasPorLogin, false, false);
        throw;
    }
    // Both places go back whatever happens; a failure counts for both, a success clears the
    // login's count only (one good password must not reopen an address that guesses).
    bool falhou = false, confere = false;
    // Holds references, so the destructor sees the values the flags have on leaving. If the
    // database throws before the password is checked, both are still false and nothing is counted.
    struct TDevolver {
        TContas& Contas;
        const std::string &Chave, &Origem;
        const bool &Falhou, &Confere;
        ~TDevolver() {
            Contas.Liberar(Chave, KFalhasPorLogin, Falhou, Confere);
            Contas.Liberar(Origem, KFalhasPorEndereco, Falhou, false);
        }
    } devolver{*this, chave, daOrigem, falhou, confere};
    std::optional<TConta> conta;
    FArmazem.Ler([&](TBanco& b) {
        if (auto t = TenantPorCodigo(b, ACodigo))
            conta = PorLogin(b, t->Id, ALogin);
    });
    // Same work for an unknown user, so the answer time tells nothing.
    static const std::string ficticio = Hash(AleatorioHex(16));
    confere = Confere(conta ? conta->Hash : ficticio, ASenha) && conta;
    falhou = !confere;
    if (!confere)
        throw ErroAutenticacao(KRecusa);
    // Tested after the password, so only someone who knows it learns that the account is blocked.
    if (!conta->Ativo)
        throw EPedido(403, CodigoErro::PermissaoNegada,
                      "Este usuário está bloqueado. Fale com um administrador da entidade.");
    std::string ficha;
    FArmazem.Escrever([&](TBanco& b) {
        std::int64_t agora = AgoraMs();
        // Expired tokens are swept at each successful login, which keeps the table small without a
        // separate job.
        TComando(b, "DELETE FROM fichas WHERE expira < ?").Inteiro(1, agora).Executar();
        ficha = Emitir(b, "entrada", conta->Id, conta->Tenant, {}, agora + KValidadeEntrada);
    });
    return {{"token", ficha},
            {"tenantId", conta->Tenant},
            {"internalUserId", conta->Id},
            {"nome", conta->Nome},
            {"username", conta->Login},
            {"perfil", conta->Perfil},
            {"permissoes", conta->PermissoesEfetivas()}};
}

TJson TContas::Acesso(TBanco& ABanco, const TConta& AConta, const std::string& ASessaoHash) {
    std::int64_t validade = FValidade.load();
    // The lifetime is held in seconds and sent so to the client, while the stored expiry is in
    // milliseconds.
    std::string acesso = Emitir(ABanco, "acesso", AConta.Id, AConta.Tenant, ASessaoHash,
                                AgoraMs() + validade * 1000);
    return {{"acesso", acesso}, {"expiraEm", validade}};
}

namespace {

struct TFicha {
    std::string Usuario, Sessao;
};

// The type is part of the match, so a session token cannot pass as an access token. A token is
// already expired at the exact moment in expira.
std::optional<TFicha> Buscar(TBanco& ABanco, const std::string& AHash, const char* ATipo) {
    TComando c(ABanco, "SELECT usuario, sessao FROM fichas WHERE hash = ? AND tipo = ? AND "
                       "expira > ?");
    c.Texto(1, AHash).Texto(2, ATipo).Inteiro(3, AgoraMs());
    if (!c.Passo())
        return std::nullopt;
    return TFicha{c.Texto(0), c.Texto(1)};
}

} // namespace

// Lookup and deletion share one write transaction, so two requests with the same token cannot both
// obtain a session.
TJson TContas::Trocar(const std::string& AFichaEntrada) {
    TJson r;
    FArmazem.Escrever([&](TBanco& b) {
        std::string hash = HashFicha(AFichaEntrada);
        auto ficha = Buscar(b, hash, "entrada");
        if (!ficha)
            throw ErroAutenticacao("A entrada expirou. Entre novamente.");
        TComando(b, "DELETE FROM fichas WHERE hash = ?").Texto(1, hash).Executar();
        auto conta = PorId(b, ficha->Usuario);
        // The account is read again because it may have been blocked or removed since the login.
        if (!conta || !conta->Ativo)
            throw ErroAutenticacao("A entrada expirou. Entre novamente.");
        std::string sessao =
            Emitir(b, "sessao", conta->Id, conta->Tenant, {}, AgoraMs() + KValidadeSessao);
        r = Acesso(b, *conta, HashFicha(sessao));
        r["sessao"] = sessao;
    });
    return r;
}

// The session keeps its original expiry, so renewing does not stretch the 30 days. Access tokens
// issued earlier also stay valid until their own time runs out.
TJson TContas::Renovar(const std::string& ASessao) {
    TJson r;
    FArmazem.Escrever([&](TBanco& b) {
        std::string hash = HashFicha(ASessao);
        auto ficha = Buscar(b, hash, "sessao");
        std::optional<TConta> conta;
        if (ficha)
            conta = PorId(b, ficha->Usuario);
        if (!conta || !conta->Ativo)
            throw ErroAutenticacao();
        r = Acesso(b, *conta, hash);
    });
    return r;
}

void TContas::Sair(const std::string& ASessao) {
    FArmazem.Escrever([&](TBanco& b) {
        std::string hash = HashFicha(ASessao);
        // Removes the access tokens tied to the session, so they stop working at once; the
        // session's own row has a NULL sessao and needs the second delete.
        TComando(b, "DELETE FROM fichas WHERE sessao = ?").Texto(1, hash).Executar();
        TComando(b, "DELETE FROM fichas WHERE hash = ? AND tipo = 'sessao'")
            .Texto(1, hash)
            .Executar();
    });
}

// Resolves an Authorization header to an identity. The account is loaded on every call, so a block
// or a change of permissions applies from the next request, without a new login.
TIdentidade TContas::Identificar(const std::string& AAutorizacao) {
    static const std::string prefixo = "Bearer ";
    if (AAutorizacao.size() <= prefixo.size() ||
        AAutorizacao.compare(0, prefixo.size(), prefixo) != 0)
        throw ErroAutenticacao("Entre para continuar.");
    std::string ficha = AAutorizacao.substr(prefixo.size());
    std::optional<TConta> conta;
    std::string sessao;
    FArmazem.Ler([&](TBanco& b) {
        auto f = Buscar(b, HashFicha(ficha), "acesso");
        if (f) {
            conta = PorId(b, f->Usuario);
            sessao = f->Sessao;
        }
    });
    if (!conta || !conta->Ativo)
        throw ErroAutenticacao();
    // The last field is the session's digest, not its token, in the form Revogar takes for the
    // session to keep.
    return TIdentidade{
        conta->Tenant, conta->Id, conta->Login, conta->Perfil, conta->PermissoesEfetivas(), sessao};
}

void TContas::ExpirarAcessos() {
    FArmazem.Escrever([](TBanco& b) {
        // Zero lies before any current time, so Buscar rejects these tokens from now on; sessions
        // are untouched and can still renew.
        TComando(b, "UPDATE fichas SET expira = 0 WHERE tipo = 'acesso'").Executar();
    });
}

} // namespace zuvi
