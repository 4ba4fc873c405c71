/*
 * Loads a generated tenant into the store: accounts are prepared and hashed first, then a single
 * write creates the tenant, its accounts, its objects and its documents. Objects go in before
 * documents because storing one yields the download address that replaces its marker in the
 * document texts. If the access code is already taken, the write stops before changing anything
 * and reports the existing tenant's id.
 */
#include "server/uDemoCarga.h"

#include "server/uContas.h"
#include "server/uErros.h"
#include "server/uFuncoes.h"
#include "server/uRelogio.h"

#include <map>

namespace zuvi {

namespace {

// Walks arrays and objects recursively and edits strings in place; object keys are not touched. A
// path missing from AEnderecos becomes empty text, and a marker without its closing braces stays
// as it is.
void TrocarEnderecos(TJson& AValor, const std::map<std::string, std::string>& AEnderecos) {
    if (AValor.is_string()) {
        std::string& s = AValor.get_ref<std::string&>();
        std::size_t pos = 0;
        while ((pos = s.find("{{URL:", pos)) != std::string::npos) {
            std::size_t fim = s.find("}}", pos);
            if (fim == std::string::npos)
                break;
            // The 6 is the length of the opening marker: in "a {{URL:x/y}} b", pos is 2 and fim is
            // 11, so the path is the 3 characters from 8.
            std::string caminho = s.substr(pos + 6, fim - pos - 6);
            auto it = AEnderecos.find(caminho);
            std::string url = it == AEnderecos.end() ? std::string() : it->second;
            s.replace(pos, fim + 2 - pos, url);
            // Continues after the inserted address, so its own text is never scanned for markers.
            pos += url.size();
        }
    } else if (AValor.is_structured()) {
        for (auto& v : AValor)
            TrocarEnderecos(v, AEnderecos);
    }
}

std::string Relativo(const std::string& ATenant, const std::string& ACaminho) {
    return ACaminho.empty() ? "tenants/" + ATenant : "tenants/" + ATenant + "/" + ACaminho;
}

} // namespace

TResultadoDemo CarregarDemo(TArmazem& AArmazem, const TDemo& ADemo, const std::string& ABase) {
    TResultadoDemo r;
    r.Codigo = ADemo.Codigo;
    r.Login = ADemo.LoginGestao;

    // The slow hashes first, outside the write transaction.
    std::vector<TConta> contas;
    for (const auto& u : ADemo.Usuarios) {
        TConta c;
        c.Id = AleatorioHex(10);
        c.Login = u.Login;
        c.Nome = u.Nome;
        c.Perfil = Minusculas(u.Perfil);
        // An empty list leaves the field at TConta's default.
        if (!u.Permissoes.empty())
            c.Permissoes = u.Permissoes;
        c.Ativo = u.Ativo;
        c.Hash = TContas::Hash(u.Senha);
        contas.push_back(std::move(c));
        if (Minusculas(u.Login) == Minusculas(ADemo.LoginGestao))
            r.Senha = u.Senha;
    }

    AArmazem.Escrever([&](TBanco& b) {
        if (auto t = TContas::TenantPorCodigo(b, ADemo.Codigo)) {
            // Nothing is written on this path, yet r.Senha still carries the password from ADemo;
            // Criado stays false to tell the caller.
            r.TenantId = t->Id;
            return;
        }
        std::int64_t agora = AgoraMs();
        r.TenantId = TContas::CriarTenant(b, ADemo.Nome, ADemo.Codigo, agora, ADemo.TenantId);
        r.Criado = true;
        for (auto& c : contas) {
            // The tenant id is known only now, after CriarTenant, so the prepared accounts receive
            // it here.
            c.Tenant = r.TenantId;
            TContas::Gravar(b, c, agora);
        }
        std::map<std::string, std::string> enderecos;
        for (const auto& o : ADemo.Objetos) {
            TCaminho caminho = LerCaminho(Relativo(r.TenantId, o.Caminho));
            // Keyed by the path relative to the tenant, the same form the markers use.
            enderecos[o.Caminho] =
                EnderecoDeObjeto(ABase, TArmazem::GuardarObjeto(b, caminho, o.Tipo, o.Bytes));
        }
        TLoteDoc lote;
        for (const auto& d : ADemo.Documentos) {
            TJson dados = d.Dados;
            TrocarEnderecos(dados, enderecos);
            lote.Escritas.push_back(
                {d.Caminho.empty() ? TEscritaDoc::Mesclar : TEscritaDoc::Substituir,
                 LerCaminhoDocumento(Relativo(r.TenantId, d.Caminho)), std::move(dados)});
        }
        for (const auto& d : ADemo.Oficiais) {
            // Accepts ids with or without the collection: "abc" and "grafica_oficiais/abc" lead to
            // the same document.
            std::string caminho = d.Caminho.rfind("grafica_oficiais/", 0) == 0
                                      ? d.Caminho
                                      : "grafica_oficiais/" + d.Caminho;
            TJson dados = d.Dados;
            TrocarEnderecos(dados, enderecos);
            lote.Escritas.push_back(
                {TEscritaDoc::Substituir, LerCaminhoDocumento(caminho), std::move(dados)});
        }
        // The batch limit guards requests; the demo writes more in one go.
        TArmazem::Aplicar(b, lote, agora);
    });
    return r;
}

} // namespace zuvi
