#include "server/uDemoCarga.h"

#include "server/uContas.h"
#include "server/uErros.h"
#include "server/uFuncoes.h"
#include "server/uRelogio.h"

#include <map>

namespace zuvi {

namespace {

void TrocarEnderecos(TJson& AValor, const std::map<std::string, std::string>& AEnderecos) {
    if (AValor.is_string()) {
        std::string& s = AValor.get_ref<std::string&>();
        std::size_t pos = 0;
        while ((pos = s.find("{{URL:", pos)) != std::string::npos) {
            std::size_t fim = s.find("}}", pos);
            if (fim == std::string::npos)
                break;
            std::string caminho = s.substr(pos + 6, fim - pos - 6);
            auto it = AEnderecos.find(caminho);
            std::string url = it == AEnderecos.end() ? std::string() : it->second;
            s.replace(pos, fim + 2 - pos, url);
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
    r.Codigo = ADemo.codigo;
    r.Login = ADemo.loginGestao;

    // The slow hashes first, outside the write transaction.
    std::vector<TConta> contas;
    for (const auto& u : ADemo.usuarios) {
        TConta c;
        c.Id = AleatorioHex(10);
        c.Login = u.login;
        c.Nome = u.nome;
        c.Perfil = Minusculas(u.perfil);
        if (!u.permissoes.empty())
            c.Permissoes = u.permissoes;
        c.Ativo = u.ativo;
        c.Hash = TContas::Hash(u.senha);
        contas.push_back(std::move(c));
        if (Minusculas(u.login) == Minusculas(ADemo.loginGestao))
            r.Senha = u.senha;
    }

    AArmazem.Escrever([&](TBanco& b) {
        if (auto t = TContas::TenantPorCodigo(b, ADemo.codigo)) {
            r.TenantId = t->Id;
            return;
        }
        std::int64_t agora = AgoraMs();
        r.TenantId = TContas::CriarTenant(b, ADemo.nome, ADemo.codigo, agora, ADemo.tenantId);
        r.Criado = true;
        for (auto& c : contas) {
            c.Tenant = r.TenantId;
            TContas::Gravar(b, c, agora);
        }
        std::map<std::string, std::string> enderecos;
        for (const auto& o : ADemo.objetos) {
            TCaminho caminho = LerCaminho(Relativo(r.TenantId, o.caminho));
            enderecos[o.caminho] =
                EnderecoDeObjeto(ABase, TArmazem::GuardarObjeto(b, caminho, o.tipo, o.bytes));
        }
        TLoteDoc lote;
        for (const auto& d : ADemo.documentos) {
            TJson dados = d.dados;
            TrocarEnderecos(dados, enderecos);
            lote.Escritas.push_back(
                {d.caminho.empty() ? TEscritaDoc::Mesclar : TEscritaDoc::Substituir,
                 LerCaminhoDocumento(Relativo(r.TenantId, d.caminho)), std::move(dados)});
        }
        for (const auto& d : ADemo.oficiais) {
            std::string caminho = d.caminho.rfind("grafica_oficiais/", 0) == 0
                                      ? d.caminho
                                      : "grafica_oficiais/" + d.caminho;
            TJson dados = d.dados;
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
