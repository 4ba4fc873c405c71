#pragma once

// The entity's internal users: the permission catalogue shared with the companion app (areas
// with their read and write keys, the profiles and their default permissions), the user record
// with its editing rules, what the logged-in user may hand out, and the service that lists
// users and creates, changes, blocks and unblocks them through the backend's functions (the
// store does not let clients write user accounts).

#include "app/uSessao.h"
#include "backend/uJson.h"
#include "records/uServicos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One area of the catalogue.
struct TAreaPermissao {
    QString Titulo;
    QString Chave;
    QString Acao;   // empty: the area has no write key
    QString Rotulo; // caption of the write key

    // Chave + ".ler".
    QString Ver() const;
    // Chave + "." + Acao; empty without an action.
    QString Alterar() const;
    // "Alterar" for the entity data (whose read key is what lets a user change it), else "Ver".
    QString RotuloVer() const;
};

// The 11 areas, in order.
const QList<TAreaPermissao>& CatalogoPermissoes();
// The display names of the profiles, in order: "Administrador", "Gestor", "Operador",
// "Consulta"; a profile is stored as its display name in lower case.
const QStringList& NomesDosPerfis();
// One of the four profiles, in any letter case.
bool PerfilConhecido(const QString& APerfil);
// Of full management: "owner", "admin" or "administrador" (any letter case). These manage
// every account; a "gestor" only those below it.
bool PerfilPleno(const QString& APerfil);
// The default permissions of a profile, in catalogue order, read key before write key.
// "owner" and "admin" get the administrador's, as the backend gives them.
QStringList PermissoesPadrao(const QString& APerfil);

class TUsuario {
public:
    QString Id; // empty for a user not yet created
    QString Nome;
    QString Login;
    // One of the four in lower case, or a profile the program does not know, kept as stored.
    QString Perfil;
    QStringList Permissoes;
    bool Ativo = true;

    // All texts empty, active, "operador" with its defaults.
    static TUsuario Novo();
    // From a user document of "internal_users".
    static TUsuario Ler(const QString& AId, const TJson& ADados);

    // Holds APermissao (any letter case).
    bool Pode(const QString& APermissao) const;
    // Toggles the read (AAlterar false) or the write key of an area; a write key always comes
    // with its area's read key, and the read key does not go without taking the write key along.
    void Alternar(const TAreaPermissao& AArea, bool AAlterar);
    // The profile in lower case, with its defaults (individual choices are dropped).
    void TrocarPerfil(const QString& APerfil);
    // Same name, login, profile (exact text) and state, and the same permissions in any order.
    bool Igual(const TUsuario& AOutro) const;
    // The display name of one of the four profiles; empty for any other.
    QString NomeDoPerfil() const;
    // The display name, or the profile as stored when the program does not know it.
    QString PerfilExibido() const;
    // The profile differs (ignoring case) from the one read; always true for a new user.
    bool PerfilMudou() const;

private:
    QString FPerfilLido;
};

// What the logged-in user may hand out. Administrators and the owner give everything but
// can change the owner's account only when it is their own; anyone else gives only profiles
// that are not of management and permissions it holds itself, and changes only accounts that
// have no more than that (its own account too, keeping its profile).
class TAlcance {
public:
    // Full reach, no account of its own.
    TAlcance() = default;
    TAlcance(QString APerfil, QStringList APermissoes, QString AUsuarioId);
    static TAlcance DaSessao(const ISessao& ASessao);

    bool Pleno() const { return FPleno; }
    // The display names of the profiles it may give, in catalogue order.
    QStringList PerfisOferecidos() const;
    bool PodeDarPerfil(const QString& APerfil) const;
    bool PodeDar(const QString& APermissao) const;
    // May change this account.
    bool Alcanca(const TUsuario& AUsuario) const;
    // Drops the permissions it may not give (a read key taking its write key along).
    void Limitar(TUsuario& AUsuario) const;

private:
    QString FPerfil;
    QStringList FPermissoes;
    QString FUsuarioId;
    bool FPleno = true;
};

class IUsuarioServico {
public:
    virtual ~IUsuarioServico() = default;
    // Every user of the entity, by name.
    virtual QList<TUsuario> Listar() = 0;
    // Creates (no Id) or changes the user; ASenha goes only when not empty. The user's id.
    virtual QString Gravar(const TUsuario& AUsuario, const QString& ASenha) = 0;
    // Blocks (false) or unblocks the user.
    virtual void Ativar(const TUsuario& AUsuario, bool AAtivo) = 0;
    // The access code users type at login, in upper case; empty without a tenant document.
    virtual QString CodigoDaEntidade() = 0;
};

class TUsuarioServico : public TServico, public IUsuarioServico {
public:
    using TServico::TServico;

    QList<TUsuario> Listar() override;
    // Refuses ("invalid-argument") a name under 3 characters, a login under 3 characters or
    // with a blank, a new user without a password, a password with a blank at either end (the
    // login trims what is typed, so it could never be typed in) and a user without any
    // permission; refuses ("failed-precondition") blocking oneself or taking oneself out of
    // management. "perfil" is sent only for a new user or when it changed.
    QString Gravar(const TUsuario& AUsuario, const QString& ASenha) override;
    void Ativar(const TUsuario& AUsuario, bool AAtivo) override;
    QString CodigoDaEntidade() override;

private:
    void ProtegerASiMesmo(const TUsuario& AUsuario) const;
};
