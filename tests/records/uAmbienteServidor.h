#pragma once

// A tenant of its own on the running local backend, logged in through the real client: the
// session the services under test use.

#include "app/uSessao.h"
#include "backend/uZuviApi.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QtTest>

#include <memory>

struct TAmbienteServidor {
    TServidorTeste Servidor;
    TTenantTeste Tenant;
    std::shared_ptr<TZuviApi> Api;
    std::shared_ptr<ISessao> Sessao;

    // ADocumentos: [{"caminho": path below the tenant, "dados": {...}}]; "" is the tenant
    // document.
    explicit TAmbienteServidor(const TJson& ADocumentos = TJson::array(),
                               const QString& ANome = {}) {
        if (!Servidor.Disponivel())
            qFatal("local backend not available: %s", qPrintable(Servidor.Erro()));
        Tenant = Servidor.NovoTenant({}, ADocumentos, ANome);
        Api = std::make_shared<TZuviApi>(Servidor.Endereco(), Servidor.ArquivoCa());
        const TUsuarioTeste& admin = Tenant.Usuarios.constFirst();
        Sessao = std::make_shared<TSessao>(Api, Tenant.Codigo, admin.Login, admin.Senha);
    }

    // The stored document, or null when it does not exist.
    TJson Ler(const QString& ARelativo) const {
        const std::optional<TJson> d = Api->Ler(Tenant.Caminho(ARelativo));
        return d ? *d : TJson();
    }
    // Writes as another client would (no access rules): a merge of ADados.
    void Mesclar(const QString& ARelativo, const TJson& ADados) {
        Servidor.Gravar(TJson::array({{{"tipo", "set"},
                                       {"caminho", Tenant.Caminho(ARelativo).toStdString()},
                                       {"merge", true},
                                       {"dados", ADados}}}));
    }
};

inline TJson Documento(const QString& ACaminho, TJson ADados) {
    return TJson{{"caminho", ACaminho.toStdString()}, {"dados", std::move(ADados)}};
}
