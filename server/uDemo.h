#pragma once

// Demonstration tenant for the local backend: members, fees, receipts, users and designs that
// look like an office that has been using the system for a while.

#include "backend/uJson.h"

#include <string>
#include <vector>

// A document to write; caminho is relative to tenants/{T}, "" is the tenant document itself.
// Strings "{{URL:<caminho>}}" inside dados stand for the download address of a stored object.
struct TDocumentoDemo {
    std::string caminho;
    TJson dados;
};

struct TUsuarioDemo {
    std::string login, nome, perfil;
    std::vector<std::string> permissoes;
    std::string senha;
    bool ativo;
};

// A storage object; caminho is relative to tenants/{T}.
struct TObjetoDemo {
    std::string caminho;
    std::string tipo;
    std::string bytes;
};

struct TDemo {
    std::string nome, codigo;
    // The id the documents carry in "tenantId" and "entidadeId": create the tenant under it.
    std::string tenantId;
    std::vector<TDocumentoDemo> documentos;
    std::vector<TUsuarioDemo> usuarios;
    std::vector<TObjetoDemo> objetos;
    // grafica_oficiais/{id}, outside the tenant tree.
    std::vector<TDocumentoDemo> oficiais;
    std::string loginGestao;
};

struct TDataDemo {
    int ano, mes, dia;
};

// Same seed and day, same data, except the passwords, which are always drawn from the OS.
// Birthdays, due months and payment dates follow the day given (by default the local today).
TDemo GerarDemo(unsigned ASemente);
TDemo GerarDemo(unsigned ASemente, TDataDemo AHoje);
