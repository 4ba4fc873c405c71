#pragma once

// Demonstration tenant for the local backend: members, fees, receipts, users and designs that
// look like an office that has been using the system for a while.

#include "backend/uJson.h"

#include <string>
#include <vector>

// A document to write; Caminho is relative to tenants/{T}, "" is the tenant document itself.
// Strings "{{URL:<caminho>}}" inside Dados stand for the download address of a stored object.
struct TDocumentoDemo {
    std::string Caminho;
    TJson Dados;
};

struct TUsuarioDemo {
    std::string Login, Nome, Perfil;
    std::vector<std::string> Permissoes;
    std::string Senha;
    bool Ativo;
};

// A storage object; Caminho is relative to tenants/{T}.
struct TObjetoDemo {
    std::string Caminho;
    std::string Tipo;
    std::string Bytes;
};

struct TDemo {
    std::string Nome, Codigo;
    // The id the documents carry in "tenantId" and "entidadeId": create the tenant under it.
    std::string TenantId;
    std::vector<TDocumentoDemo> Documentos;
    std::vector<TUsuarioDemo> Usuarios;
    std::vector<TObjetoDemo> Objetos;
    // grafica_oficiais/{id}, outside the tenant tree.
    std::vector<TDocumentoDemo> Oficiais;
    std::string LoginGestao;
};

struct TDataDemo {
    int Ano, Mes, Dia;
};

// Same seed and day, same data, except the passwords, which are always drawn from the OS.
// Birthdays, due months and payment dates follow the day given (by default the local today).
TDemo GerarDemo(unsigned ASemente);
TDemo GerarDemo(unsigned ASemente, TDataDemo AHoje);
