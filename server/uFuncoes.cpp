/*
 * Runs the server functions that a client calls by name: Chamar picks the method, passes it the
 * caller's identity and JSON data, and returns a JSON result or throws. The user and logo methods
 * share one order: check the caller, read and validate the fields, do the slow work, then write
 * inside a single FArmazem.Escrever. The tenant written to comes from the caller's identity; a
 * tenantId in the data can only agree with it or be refused. The lookups read FDados, which may be
 * null.
 */
#include "server/uFuncoes.h"
#include "backend/uCodigosErro.h"

#include "server/uErros.h"
#include "server/uLogin.h"
#include "server/uRelogio.h"

#include <QString>

#include <sodium.h>

namespace zuvi {

namespace {

// Just the message: TContas::SenhaAceita decides, so a change of the rule there needs this text
// changed too.
const char* KSenha = "A senha tem 10 caracteres ou mais, com letras e números.";
const char* KSiMesmo = "Este é o seu usuário. Para bloqueá-lo ou tirar dele a gestão, peça a outro "
                       "administrador ou gestor.";

// Goes through QString so that Unicode spaces, such as a no-break space, are trimmed as well as
// ASCII ones.
std::string Aparado(const std::string& ATexto) {
    return QString::fromStdString(ATexto).trimmed().toStdString();
}

// A missing key and a JSON null both give nullopt, which callers read as "not given"; a value of
// another type is an error, not a default. An empty string is a value and is returned as such.
std::optional<std::string> TextoOpcional(const TJson& ADados, const char* AChave) {
    auto it = ADados.find(AChave);
    if (it == ADados.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser um texto.");
    return it->get<std::string>();
}

// Demands presence, not content: "" passes, so callers must check the text themselves.
std::string TextoExigido(const TJson& ADados, const char* AChave) {
    auto t = TextoOpcional(ADados, AChave);
    if (!t)
        throw ErroArgumento(std::string("Falta \"") + AChave + "\".");
    return *t;
}

std::optional<bool> LogicoOpcional(const TJson& ADados, const char* AChave) {
    auto it = ADados.find(AChave);
    if (it == ADados.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw ErroArgumento(std::string("\"") + AChave + "\" precisa ser verdadeiro ou falso.");
    return it->get<bool>();
}

// Nullopt (missing or null) and an empty list are different results: AlterarUsuario leaves the
// stored permissions alone for the first and replaces them with none for the second.
std::optional<std::vector<std::string>> Permissoes(const TJson& ADados) {
    auto it = ADados.find("permissoes");
    if (it == ADados.end() || it->is_null())
        return std::nullopt;
    if (!it->is_array())
        throw ErroArgumento("\"permissoes\" precisa ser uma lista de textos.");
    std::vector<std::string> r;
    for (const auto& p : *it) {
        if (!p.is_string())
            throw ErroArgumento("\"permissoes\" precisa ser uma lista de textos.");
        // Normalized before the duplicate check, so ["A.ler", " a.ler ", ""] gives just "a.ler".
        // The order of first appearance is kept.
        std::string k = Minusculas(Aparado(p.get<std::string>()));
        if (!k.empty() && std::find(r.begin(), r.end(), k) == r.end())
            r.push_back(k);
    }
    return r;
}

// The first gate of both user methods: it decides whether the caller may manage users at all. How
// far that reaches for a given account is left to ExigirSemElevar.
void ExigirGestor(const TIdentidade& AQuem, const TJson& ADados) {
    if (!AQuem.Gestao() && !AQuem.Pode("usuarios.editar"))
        throw ErroPermissao();
    auto tenant = TextoOpcional(ADados, "tenantId");
    if (tenant && *tenant != AQuem.Tenant)
        throw ErroPermissao();
}

// Administrators and the owner manage every account. Anyone else who manages users (a gestor,
// or a holder of "usuarios.editar") may not hand out more than it holds: no management
// profile, no permission it lacks, and no change to an account that has more than it. Its own
// account it may change within the same limits while keeping its profile (a new password, a
// new name); the self-protection rule then applies as for everyone.
void ExigirSemElevar(const TIdentidade& AQuem, const TConta& AConta) {
    const std::string quem = Minusculas(AQuem.Perfil);
    if (quem == "owner" || quem == "admin" || quem == "administrador")
        return;
    // The profile must match too, so that a caller who edits its own account into another
    // management profile loses this exemption and is refused by the next line.
    const bool proprio = AConta.Id == AQuem.Usuario && Minusculas(AConta.Perfil) == quem;
    bool cabe = proprio || !DaGestao(AConta.Perfil);
    // Uses the effective permissions rather than the explicit list, so whatever the profile brings
    // is compared as well. One permission the caller lacks is enough to refuse.
    for (const std::string& p : AConta.PermissoesEfetivas())
        cabe = cabe && AQuem.Pode(p);
    if (!cabe)
        throw EPedido(403, CodigoErro::PermissaoNegada,
                      "Seu usuário não pode dar a outro usuário mais acesso do que tem.");
}

// Expects a trimmed name. Counting on a QString avoids counting UTF-8 bytes: "Zé" is 3 bytes but
// has size 2 here, so it is refused.
void ValidarNome(const std::string& ANome) {
    if (QString::fromStdString(ANome).size() < 3)
        throw ErroArgumento("Informe o nome completo do usuário.");
}

} // namespace

// AChave is appended as it is, so it must already be fit for a URL path.
std::string EnderecoDeObjeto(const std::string& ABase, const std::string& AChave) {
    return ABase + "/v1/storage/baixar/" + AChave;
}

bool DecodificarBase64(const std::string& ATexto, std::string& ABytes) {
    std::string texto = ATexto;
    // For a "data:" URL, what precedes the first comma is dropped unread; the image type is later
    // judged from the bytes, not from what the URL declares.
    if (texto.rfind("data:", 0) == 0) {
        auto virgula = texto.find(',');
        if (virgula == std::string::npos)
            return false;
        texto = texto.substr(virgula + 1);
    }
    // Decoded data is never longer than its Base64 text, so the text's size is room enough; the
    // real length n is set at the end.
    ABytes.assign(texto.size(), '\0');
    std::size_t n = 0;
    const char* fim = nullptr;
    // Line breaks, spaces and tabs are skipped. Because fim is passed, libsodium reports where it
    // stopped instead of failing on leftover characters, so the comparison with the end of the
    // text is what rejects trailing garbage.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(ABytes.data()), ABytes.size(),
                          texto.data(), texto.size(), " \r\n\t", &n, &fim,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        fim != texto.data() + texto.size())
        return false;
    ABytes.resize(n);
    return true;
}

std::string TipoDeImagem(const std::string& ABytes) {
    // The size test comes first because substr throws when its start lies past the end; short or
    // empty input therefore just fails to match.
    auto comeca = [&](std::string_view AMagico, std::size_t AEm = 0) {
        return ABytes.size() >= AEm + AMagico.size() &&
               std::string_view(ABytes).substr(AEm, AMagico.size()) == AMagico;
    };
    if (comeca("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (comeca("\xFF\xD8\xFF"))
        return "image/jpeg";
    // RIFF is a container for other formats too; bytes 4 to 7 hold its length, and the format name
    // follows at offset 8.
    if (comeca("RIFF") && comeca("WEBP", 8))
        return "image/webp";
    if (comeca("GIF87a") || comeca("GIF89a"))
        return "image/gif";
    if (comeca("BM"))
        return "image/bmp";
    return {};
}

TJson TFuncoes::Chamar(const std::string& ANome, const TIdentidade& AQuem, const TJson& ADados,
                       const std::string& ABase) {
    if (ANome == "createTenantInternalUser")
        return CriarUsuario(AQuem, ADados);
    if (ANome == "updateTenantInternalUser")
        return AlterarUsuario(AQuem, ADados);
    if (ANome == "uploadEntityLogo")
        return TrocarLogo(AQuem, ADados, ABase);
    if (ANome == "lookupTenantCep" || ANome == "lookupDefesosByMunicipio") {
        if (!FDados)
            throw ErroInterno("Os dados públicos não foram carregados no servidor.");
        // Only EDadosPublicos is translated here, keeping its code and message and choosing the
        // HTTP status; other exceptions, such as a missing "cep", pass through unchanged.
        try {
            if (ANome == "lookupTenantCep")
                return FDados->Cep(TextoExigido(ADados, "cep"));
            return FDados->Defesos(TextoExigido(ADados, "codigoIbge"));
        } catch (const EDadosPublicos& e) {
            int status = e.Codigo() == CodigoErro::NaoEncontrado       ? 404
                         : e.Codigo() == CodigoErro::ArgumentoInvalido ? 400
                                                                       : 500;
            throw EPedido(status, e.Codigo(), e.Mensagem().toStdString());
        }
    }
    throw ErroNaoEncontrado("Função desconhecida: " + ANome);
}

// Everything is validated before the slow hash, and the hash is made before Escrever, so a refused
// request costs no hashing and the write lock is not held during it.
TJson TFuncoes::CriarUsuario(const TIdentidade& AQuem, const TJson& ADados) {
    ExigirGestor(AQuem, ADados);
    TConta conta;
    conta.Id = AleatorioHex(10);
    conta.Tenant = AQuem.Tenant;
    conta.Nome = Aparado(TextoExigido(ADados, "nome"));
    conta.Login = LoginValidado(TextoExigido(ADados, "username"));
    conta.Perfil = Minusculas(Aparado(TextoOpcional(ADados, "perfil").value_or("operador")));
    conta.Permissoes = Permissoes(ADados);
    conta.Ativo = LogicoOpcional(ADados, "ativo").value_or(true);
    ValidarNome(conta.Nome);
    if (!PerfilConhecido(conta.Perfil))
        throw ErroArgumento("Perfil desconhecido: " + conta.Perfil);
    auto senha = TextoOpcional(ADados, "password");
    if (!senha || senha->empty())
        throw ErroArgumento("Informe a senha do usuário novo.");
    if (!TContas::SenhaAceita(*senha))
        throw ErroArgumento(KSenha);
    // Needs the profile and permissions already filled in, since it judges the account as it would
    // be stored.
    ExigirSemElevar(AQuem, conta);
    conta.Hash = TContas::Hash(*senha);
    FArmazem.Escrever([&](TBanco& b) { TContas::Gravar(b, conta, AgoraMs()); });
    return {{"userId", conta.Id}};
}

// Fields not given keep their stored values. Those that can be checked alone are checked before
// the lock; the rules that depend on the stored account run inside Escrever, on the record read
// there, and all of them come before Gravar.
TJson TFuncoes::AlterarUsuario(const TIdentidade& AQuem, const TJson& ADados) {
    ExigirGestor(AQuem, ADados);
    const std::string id = TextoExigido(ADados, "userId");
    auto nome = TextoOpcional(ADados, "nome");
    auto login = TextoOpcional(ADados, "username");
    auto perfil = TextoOpcional(ADados, "perfil");
    auto permissoes = Permissoes(ADados);
    auto ativo = LogicoOpcional(ADados, "ativo");
    auto senha = TextoOpcional(ADados, "password");
    if (nome)
        ValidarNome(Aparado(*nome));
    if (login)
        login = LoginValidado(*login);
    // An empty password means "keep the present one", unlike in CriarUsuario, where it is an
    // error. The empty hash carries that meaning into the write below.
    if (senha && !senha->empty() && !TContas::SenhaAceita(*senha))
        throw ErroArgumento(KSenha);
    // The slow hash runs outside the write lock.
    std::string hash = senha && !senha->empty() ? TContas::Hash(*senha) : std::string();

    FArmazem.Escrever([&](TBanco& b) {
        auto atual = TContas::PorId(b, id);
        // An id of another tenant gets the same answer as an unknown one, so the reply does not
        // reveal that it exists.
        if (!atual || atual->Tenant != AQuem.Tenant)
            throw ErroNaoEncontrado("Usuário não encontrado.");
        TConta conta = *atual;
        // Needed besides ExigirSemElevar, which lets an administrator through for any account.
        if (Minusculas(atual->Perfil) == "owner" && atual->Id != AQuem.Usuario)
            throw EPedido(403, CodigoErro::PermissaoNegada,
                          "O responsável pela entidade só pode ser alterado por ele mesmo.");
        // Checked twice: here on the stored account, so that a caller cannot touch one with more
        // access than its own, even to reduce it; and below on the changed copy, so that it cannot
        // grant more than it holds.
        ExigirSemElevar(AQuem, *atual);
        if (nome)
            conta.Nome = Aparado(*nome);
        if (login)
            conta.Login = *login;
        if (perfil) {
            std::string p = Minusculas(Aparado(*perfil));
            if (p != Minusculas(atual->Perfil)) {
                if (!PerfilConhecido(p))
                    throw ErroArgumento("Perfil desconhecido: " + p);
                conta.Perfil = p;
                // Explicit permissions belonged to the old profile and must not follow into the
                // new one. The list in the request is applied afterwards, so it survives the
                // reset; sending the same profile again resets nothing.
                conta.Permissoes.reset();
            }
        }
        if (permissoes)
            conta.Permissoes = permissoes;
        if (ativo)
            conta.Ativo = *ativo;
        if (!hash.empty())
            conta.Hash = hash;
        ExigirSemElevar(AQuem, conta);
        // A caller's own account must end up active and with a management profile, whoever the
        // caller is.
        if (conta.Id == AQuem.Usuario && (!conta.Ativo || !DaGestao(conta.Perfil)))
            throw ErroPrecondicao(KSiMesmo);
        // Gravar and Revogar share one Escrever. A caller cannot block itself, as checked above,
        // so its own session is spared only on a password change.
        TContas::Gravar(b, conta, AgoraMs());
        // A new password, like a block, ends every session opened with the old one; users who
        // change their own keep the session they did it from.
        if ((atual->Ativo && !conta.Ativo) || !hash.empty())
            TContas::Revogar(b, conta.Id, conta.Id == AQuem.Usuario ? AQuem.Sessao : std::string());
    });
    return {{"userId", id}};
}

TJson TFuncoes::TrocarLogo(const TIdentidade& AQuem, const TJson& ADados,
                           const std::string& ABase) {
    if (!AQuem.Pode("configuracoes.ler"))
        throw ErroPermissao();
    auto tenant = TextoOpcional(ADados, "tenantId");
    if (tenant && *tenant != AQuem.Tenant)
        throw ErroPermissao();
    std::string bytes;
    if (!DecodificarBase64(TextoExigido(ADados, "imageBase64"), bytes) || bytes.empty())
        throw ErroArgumento("A imagem não está em Base64.");
    // The limit is on decoded bytes, and exactly 10 MiB passes. As Base64 that is about 13.3 MiB
    // of text, which fits the transport's default MaxCorpo of 16 MiB.
    if (bytes.size() > 10 * 1024 * 1024)
        throw ErroGrande("A imagem passa de 10 MiB.");
    std::string tipo = TipoDeImagem(bytes);
    if (tipo.empty())
        throw ErroArgumento("A imagem precisa ser PNG, JPEG, WebP, GIF ou BMP.");
    // Drops the 6 characters of "image/", so "image/webp" gives "webp"; every type TipoDeImagem
    // returns has that prefix.
    std::string extensao = tipo.substr(6);
    // The random part keeps apart logos whose time text starts with the same ten characters.
    TCaminho caminho =
        LerCaminho("tenants/" + AQuem.Tenant + "/settings/logo/" +
                   TextoUtc(AgoraMs()).substr(0, 10) + "_" + AleatorioHex(8) + "." + extensao);
    std::string url;
    // The object and the LOGO_URL that points to it are written in the same Escrever. The address
    // is built from the key GuardarObjeto returns, so the object has to be stored first.
    FArmazem.Escrever([&](TBanco& b) {
        url = EnderecoDeObjeto(ABase, TArmazem::GuardarObjeto(b, caminho, tipo, bytes));
        TLoteDoc lote;
        lote.Escritas.push_back(
            {TEscritaDoc::Mesclar,
             LerCaminhoDocumento("tenants/" + AQuem.Tenant + "/settings/configuracoes"),
             {{"LOGO_URL", url}, {"updatedAt", TextoUtc(AgoraMs())}}});
        TArmazem::Aplicar(b, lote, AgoraMs());
    });
    return {{"url", url}};
}

} // namespace zuvi
