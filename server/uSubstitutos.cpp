// Stand-ins while the demonstration generator or the public data reader are not in the tree.

#include "server/uDadosPublicos.h"
#include "server/uDemo.h"

#ifndef TARVELIM_TEM_DEMO
TDemo GerarDemo(unsigned) {
    TDemo d;
    d.nome = "Entidade de Demonstração";
    d.codigo = "DEMO";
    d.loginGestao = "gestao";
    d.usuarios.push_back({"gestao", "Gestão", "administrador", {}, "demonstracao2025", true});
    return d;
}
#endif

#ifndef TARVELIM_TEM_DADOS_PUBLICOS
TDadosPublicos::TDadosPublicos(const std::string&) {}
TJson TDadosPublicos::Cep(const std::string&) const {
    throw EDadosPublicos("not-found", QStringLiteral("CEP não encontrado."));
}
TJson TDadosPublicos::Defesos(const std::string&) const {
    return {{"defesos", TJson::array()}};
}
#endif
