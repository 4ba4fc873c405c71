/*
 * Decides whether a caller may read or write a path, from the caller's tenant, profile and
 * permission keys. A collection's name is mapped to a catalogue area, the area yields a key such
 * as "mensalidades.ler", and the caller's own list must hold that key. The functions that demand
 * access throw ErroPermissao to refuse and simply return when they allow, so what follows them may
 * count on the permission. The tenant is compared before a tenant's collections are considered,
 * and a collection that no rule names is refused.
 */
#include "server/uAcesso.h"

#include "server/uErros.h"

#include <QString>

#include <algorithm>
#include <map>

namespace zuvi {

// Goes through QString so that accented letters are lowered as well, which a byte-by-byte
// conversion of UTF-8 would not do.
std::string Minusculas(std::string ATexto) {
    return QString::fromStdString(ATexto).toLower().toStdString();
}

// An exact, case-sensitive comparison: the caller's list is kept in lower case, so the key asked
// for must be too.
bool TIdentidade::Pode(const std::string& APermissao) const {
    return std::find(Permissoes.begin(), Permissoes.end(), APermissao) != Permissoes.end();
}

bool TIdentidade::Gestao() const {
    return DaGestao(Perfil);
}

const std::vector<TArea>& Catalogo() {
    // The order here is the order of the keys PermissoesPadrao returns. The list is static, so the
    // pointers AreaDe hands out stay valid.
    static const std::vector<TArea> areas = {
        {"representados", "editar"}, {"mensalidades", "editar"}, {"documentos", "gerar"},
        {"configuracoes", ""},       {"producoes", "editar"},    {"beneficios", "editar"},
        {"recursos", "editar"},      {"atendimentos", "editar"}, {"dashboard", ""},
        {"financeiro", ""},          {"usuarios", "editar"}};
    return areas;
}

bool DaGestao(const std::string& APerfil) {
    std::string p = Minusculas(APerfil);
    return p == "owner" || p == "admin" || p == "administrador" || p == "gestor";
}

// Exact spelling only, and narrower than DaGestao: "owner" and "admin" count as management but are
// not among these profiles.
bool PerfilConhecido(const std::string& APerfil) {
    return APerfil == "administrador" || APerfil == "gestor" || APerfil == "operador" ||
           APerfil == "consulta";
}

// Walks the catalogue, adding the read key of each area the profile sees and then its write key if
// it may change it. For "operador", "representados" gives both .ler and .editar, "mensalidades"
// gives only .ler and "usuarios" gives nothing. A name not recognised here ends up with the same
// keys as "consulta".
std::vector<std::string> PermissoesPadrao(const std::string& APerfil) {
    std::string p = Minusculas(APerfil);
    if (p == "owner" || p == "admin")
        p = "administrador";
    bool gestao = p == "administrador" || p == "gestor";
    std::vector<std::string> r;
    for (const TArea& a : Catalogo()) {
        const std::string& k = a.Chave;
        if (!gestao &&
            (k == "dashboard" || k == "financeiro" || k == "usuarios" || k == "configuracoes"))
            continue;
        r.push_back(a.Ver());
        if (a.Alterar().empty())
            continue;
        // The gestor writes wherever there is a write key except in the user area, which is left
        // to the administrador.
        bool escreve = p == "administrador" || (p == "gestor" && k != "usuarios") ||
                       (p == "operador" && (k == "representados" || k == "producoes" ||
                                            k == "documentos" || k == "atendimentos"));
        if (escreve)
            r.push_back(a.Alterar());
    }
    return r;
}

namespace {

// The collections below a tenant and the catalogue area whose keys guard them.
const std::map<std::string, std::string>& Areas() {
    static const std::map<std::string, std::string> m = {
        {"representados", "representados"},    {"search_index_representados", "representados"},
        {"mensalidades", "mensalidades"},      {"recebimentos", "mensalidades"},
        {"movimentos_caixa", "mensalidades"},  {"auditoria_financeira", "mensalidades"},
        {"contadores", "mensalidades"},        {"templates_grafica", "documentos"},
        {"documentos_emitidos", "documentos"}, {"producoes", "producoes"},
        {"beneficios", "beneficios"},          {"recursos", "recursos"},
        {"atendimentos", "atendimentos"},
    };
    return m;
}

// Null when the key names no area. The areas named in the map above are all in the catalogue.
const TArea* AreaDe(const std::string& AChave) {
    for (const TArea& a : Catalogo())
        if (a.Chave == AChave)
            return &a;
    return nullptr;
}

// Read-only for clients: written by other parts of the platform.
bool SoLeitura(const std::string& AColecao) {
    return AColecao == "internal_users" || AColecao == "documentos_emitidos";
}

// The size is tested first because the segments are indexed next. A caller with an empty tenant
// matches no path.
bool DoTenant(const TIdentidade& AQuem, const TCaminho& ACaminho) {
    return ACaminho.Segmentos.size() >= 2 && ACaminho.Segmentos[0] == "tenants" &&
           ACaminho.Segmentos[1] == AQuem.Tenant && !AQuem.Tenant.empty();
}

// The exception covers a merge into one document (tenants/{T}/{colecao}/{id}, four segments) of
// the two member collections. A single key outside the list refuses the whole write:
// {"debitoAtual", "nome"} fails because of "nome".
bool SoDebito(const TCaminho& ADocumento, bool AMesclar, const TJson& ADados) {
    if (!AMesclar || ADocumento.Segmentos.size() != 4 || !ADados.is_object())
        return false;
    const std::string& c = ADocumento.Segmentos[2];
    if (c != "representados" && c != "search_index_representados")
        return false;
    static const char* permitidas[] = {"debitoAtual", "debitoVencido", "statusFinanceiro",
                                       "statusMatricula", "updatedAt"};
    for (auto it = ADados.begin(); it != ADados.end(); ++it)
        if (std::none_of(std::begin(permitidas), std::end(permitidas),
                         [&](const char* p) { return it.key() == p; }))
            return false;
    return true;
}

} // namespace

void ExigirLeitura(const TIdentidade& AQuem, const TCaminho& ACaminho) {
    const auto& s = ACaminho.Segmentos;
    // This root collection lies outside the tenants, so it is let through before the tenant test.
    // The path must have at least one segment.
    if (s[0] == "grafica_oficiais")
        return;
    if (!DoTenant(AQuem, ACaminho))
        throw ErroPermissao();
    if (s.size() == 2)
        return; // the tenant document
    const std::string& colecao = s[2];
    if (colecao == "settings")
        return; // entity data: every screen that prints needs it
    if (colecao == "internal_users") {
        if (AQuem.Gestao() || AQuem.Pode("usuarios.ler"))
            return;
        throw ErroPermissao();
    }
    auto it = Areas().find(colecao);
    if (it == Areas().end())
        throw ErroPermissao();
    if (!AQuem.Pode(it->second + ".ler"))
        throw ErroPermissao();
}

namespace {

// Whether the caller may write below tenants/{T}/{colecao} by the area's own keys.
bool EscreveNaArea(const TIdentidade& AQuem, const TCaminho& ACaminho) {
    if (!DoTenant(AQuem, ACaminho) || ACaminho.Segmentos.size() < 3)
        return false;
    const std::string& colecao = ACaminho.Segmentos[2];
    if (SoLeitura(colecao))
        return false;
    // The entity area has no write key: its read permission is labelled "Alterar".
    if (colecao == "settings")
        return AQuem.Pode("configuracoes.ler");
    auto it = Areas().find(colecao);
    if (it == Areas().end())
        return false;
    const TArea* area = AreaDe(it->second);
    return area && !area->Alterar().empty() && AQuem.Pode(area->Alterar());
}

} // namespace

// The area's own key is tried first, so a caller who holds it gets false, with no restriction,
// even when the data would also fit the debit exception. True tells the caller to limit the write
// to an existing document.
bool ExigirEscrita(const TIdentidade& AQuem, const TCaminho& ADocumento, bool AMesclar,
                   const TJson& ADados) {
    if (!DoTenant(AQuem, ADocumento) || ADocumento.Segmentos.size() < 4)
        throw ErroPermissao();
    if (EscreveNaArea(AQuem, ADocumento))
        return false;
    // Whoever receives fees keeps the member's debit status current.
    if (AQuem.Pode("mensalidades.editar") && SoDebito(ADocumento, AMesclar, ADados))
        return true;
    throw ErroPermissao();
}

bool PodeEscrever(const TIdentidade& AQuem, const TCaminho& AColecao) {
    return EscreveNaArea(AQuem, AColecao);
}

void ExigirObjeto(const TIdentidade& AQuem, const TCaminho& ACaminho, bool AEscrever) {
    if (!DoTenant(AQuem, ACaminho) || ACaminho.Segmentos.size() < 3)
        throw ErroPermissao();
    const std::string& pasta = ACaminho.Segmentos[2];
    std::string chave;
    if (pasta == "grafica")
        chave = "documentos";
    else if (pasta == "settings")
        chave = "configuracoes";
    else if (auto it = Areas().find(pasta); it != Areas().end() && !SoLeitura(pasta))
        chave = it->second;
    else
        throw ErroPermissao();
    const TArea* area = AreaDe(chave);
    // Reading asks for the read key and writing for the write key. Where an area has no write key
    // the read key stands for both, so writing under "settings" takes "configuracoes.ler".
    std::string exigida = !AEscrever                ? area->Ver()
                          : area->Alterar().empty() ? area->Ver()
                                                    : area->Alterar();
    // Any caller of the tenant may read these objects, just as ExigirLeitura lets them read the
    // settings documents.
    if (!AEscrever && chave == "configuracoes")
        return;
    if (!AQuem.Pode(exigida))
        throw ErroPermissao();
}

} // namespace zuvi
