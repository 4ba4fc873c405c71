#pragma once

// Who may read and write what: tenant isolation, the read-only areas and the permission keys
// of the client's catalogue, enforced per collection.

#include "server/uValor.h"

#include <string>
#include <vector>

namespace zuvi {

// The caller of an authenticated request, as the credential store holds it now.
struct TIdentidade {
    std::string Tenant;
    std::string Usuario;
    std::string Login;
    std::string Perfil;
    std::vector<std::string> Permissoes; // trimmed, lower case
    std::string Sessao;                  // the stored form of the caller's session

    bool Pode(const std::string& APermissao) const;
    bool Gestao() const;
};

struct TArea {
    std::string Chave;
    std::string Acao; // "" when the area has no write key
    std::string Ver() const { return Chave + ".ler"; }
    std::string Alterar() const { return Acao.empty() ? std::string() : Chave + "." + Acao; }
};

const std::vector<TArea>& Catalogo();
// "owner", "admin", "administrador", "gestor" (any letter case).
bool DaGestao(const std::string& APerfil);
// The profiles a user may be given through the user functions.
bool PerfilConhecido(const std::string& APerfil);
// The default permissions of a profile; owner and admin get the administrador's.
std::vector<std::string> PermissoesPadrao(const std::string& APerfil);
std::string Minusculas(std::string ATexto);

// Each throws the permission refusal (403) when the caller may not.
void ExigirLeitura(const TIdentidade& AQuem, const TCaminho& ACaminho);
// True when only the debit exception allows the write: it may then touch an existing
// document only (the store refuses it on a missing one).
bool ExigirEscrita(const TIdentidade& AQuem, const TCaminho& ADocumento, bool AMesclar,
                   const TJson& ADados);
// Whether the caller may write documents of the collection (any write key of its area).
bool PodeEscrever(const TIdentidade& AQuem, const TCaminho& AColecao);
// Storage objects below tenants/{T}/...
void ExigirObjeto(const TIdentidade& AQuem, const TCaminho& ACaminho, bool AEscrever);

} // namespace zuvi
