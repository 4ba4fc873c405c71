#pragma once

// The logged-in session: who the user is, the entity's name, the rule that puts a document path
// below the tenant, and which modules the user may open. Immutable once created; read from the
// interface thread and from workers without locking.

#include "backend/uZuviApi.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <set>

enum class TModulo {
    mdSocios,
    mdEditarSocios,
    mdDocumentos,
    mdMensalidades,
    mdReceber,
    mdModelos,
    mdGrafica,
    mdEntidade,
    mdUsuarios,
};

// The permission key that opens a module; empty for mdUsuarios, which a management profile opens.
QString PermissaoDoModulo(TModulo AModulo);

class ISessao {
public:
    virtual ~ISessao() = default;
    // The backend as this session sees it: bound to the login that made the session, so after a
    // later login or logout every authenticated call fails with "unauthenticated".
    virtual std::shared_ptr<IZuviApi> Api() const = 0;
    virtual QString TenantId() const = 0;
    // "tenants/" + tenant id, then "/" + ARelativo when ARelativo is not empty; no normalising.
    virtual QString Caminho(const QString& ARelativo) const = 0;
    virtual QString Usuario() const = 0;
    virtual QString UsuarioId() const = 0;
    virtual QString Perfil() const = 0;
    virtual QStringList Permissoes() const = 0;
    virtual QString NomeEntidade() const = 0;
    virtual bool Libera(TModulo AModulo) const = 0;
    // Ends the session at the backend. Does nothing when a later login already replaced it.
    virtual void Encerrar() = 0;
};

// The same session with some modules taken away (and, when given, another profile shown): how a
// user with fewer rights sees a page, for the captures and for tests.
class TSessaoRestrita : public ISessao {
public:
    explicit TSessaoRestrita(std::shared_ptr<ISessao> ASessao, std::set<TModulo> ANegados = {},
                             QString APerfil = {})
        : Negados(std::move(ANegados)), FSessao(std::move(ASessao)), FPerfil(std::move(APerfil)) {}
    // Read on every Libera; change it only while nothing runs on the session.
    std::set<TModulo> Negados;

    std::shared_ptr<IZuviApi> Api() const override { return FSessao->Api(); }
    QString TenantId() const override { return FSessao->TenantId(); }
    QString Caminho(const QString& ARelativo) const override { return FSessao->Caminho(ARelativo); }
    QString Usuario() const override { return FSessao->Usuario(); }
    QString UsuarioId() const override { return FSessao->UsuarioId(); }
    QString Perfil() const override { return FPerfil.isEmpty() ? FSessao->Perfil() : FPerfil; }
    QStringList Permissoes() const override { return FSessao->Permissoes(); }
    QString NomeEntidade() const override { return FSessao->NomeEntidade(); }
    bool Libera(TModulo AModulo) const override {
        return !Negados.contains(AModulo) && FSessao->Libera(AModulo);
    }
    // The wrapped session is ended by whoever owns it.
    void Encerrar() override {}

private:
    std::shared_ptr<ISessao> FSessao;
    QString FPerfil;
};

class TSessao : public ISessao {
public:
    // Logs in and reads the tenant document; blocking, so run it in a background task. Every
    // failure is the backend's exception, unchanged; when the read fails, the login is first
    // ended at the backend, waiting a bounded time for it. The password is not kept.
    TSessao(const std::shared_ptr<IZuviApi>& AApi, const QString& ACodigo, const QString& AUsuario,
            const QString& ASenha);
    // A session over a login made elsewhere (tests, tools). AApi is used as given.
    TSessao(std::shared_ptr<IZuviApi> AApi, TCredencial ACredencial, QString ANomeEntidade);

    // "owner", "admin", "administrador" or "gestor", in any letter case.
    static bool DaGestao(const QString& APerfil);

    std::shared_ptr<IZuviApi> Api() const override { return FApi; }
    QString TenantId() const override { return FCredencial.TenantId; }
    QString Caminho(const QString& ARelativo) const override;
    QString Usuario() const override { return FCredencial.Nome; }
    QString UsuarioId() const override { return FCredencial.UsuarioId; }
    QString Perfil() const override { return FCredencial.Perfil; }
    QStringList Permissoes() const override { return FCredencial.Permissoes; }
    QString NomeEntidade() const override { return FNomeEntidade; }
    bool Libera(TModulo AModulo) const override;
    void Encerrar() override;

private:
    std::shared_ptr<IZuviApi> FApi;
    TCredencial FCredencial;
    QString FNomeEntidade;
};

// Ends a session at the backend on a thread of its own, so the interface never waits on the
// network for it; the session is kept alive until the call returns.
void EncerrarSessao(std::shared_ptr<ISessao> ASessao);
// Waits at most AMs milliseconds for the sessions still being ended; true when none is left.
bool EsperarEncerramentos(int AMs);
