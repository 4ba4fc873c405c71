#pragma once

// Writes a generated demonstration tenant into the store in one transaction.

#include "server/uArmazem.h"
#include "server/uDemo.h"

#include <string>

namespace zuvi {

struct TResultadoDemo {
    bool Criado = false; // false: a tenant with the demo's access code already existed
    std::string Codigo, Login, Senha, TenantId;
};

// ABase: the https origin placed in download addresses ("{{URL:<caminho>}}" in documents).
TResultadoDemo CarregarDemo(TArmazem& AArmazem, const TDemo& ADemo, const std::string& ABase);

} // namespace zuvi
