#pragma once

// A session with some modules taken away, as a change of permissions would leave it; everything
// else is the session it wraps.

#include "app/uSessao.h"

#include <memory>
#include <set>

class TSessaoAjustavel final : public ISessao {
public:
    explicit TSessaoAjustavel(std::shared_ptr<ISessao> ASessao, std::set<TModulo> ANegados = {})
        : Negados(std::move(ANegados)), F(std::move(ASessao)) {}
    std::set<TModulo> Negados;

    std::shared_ptr<IZuviApi> Api() const override { return F->Api(); }
    QString TenantId() const override { return F->TenantId(); }
    QString Caminho(const QString& ARelativo) const override { return F->Caminho(ARelativo); }
    QString Usuario() const override { return F->Usuario(); }
    QString UsuarioId() const override { return F->UsuarioId(); }
    QString Perfil() const override { return F->Perfil(); }
    QStringList Permissoes() const override { return F->Permissoes(); }
    QString NomeEntidade() const override { return F->NomeEntidade(); }
    bool Libera(TModulo AModulo) const override {
        return !Negados.contains(AModulo) && F->Libera(AModulo);
    }
    void Encerrar() override {}

private:
    std::shared_ptr<ISessao> F;
};
