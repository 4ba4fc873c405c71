/*
 * Pairs each kind of refusal with its fixed HTTP status and a code from CodigoErro. The Erro
 * functions only build an EPedido and return it by value, so the caller has to throw the result.
 * Whoever catches it reads Status, Codigo and what().
 */
#pragma once

// A refused request: the HTTP status, the short code the client passes on and a Portuguese
// message shown to the user as it is.

#include "backend/uCodigosErro.h"

#include <stdexcept>
#include <string>

namespace zuvi {

// The message lives in the runtime_error base and is read with what(); the class adds only the
// status and the code.
class EPedido : public std::runtime_error {
public:
    EPedido(int AStatus, std::string ACodigo, const std::string& AMensagem)
        : std::runtime_error(AMensagem), FStatus(AStatus), FCodigo(std::move(ACodigo)) {}
    int Status() const noexcept { return FStatus; }
    // Refers into the exception object: copy it to keep it after the catch block ends.
    const std::string& Codigo() const noexcept { return FCodigo; }

private:
    int FStatus;
    std::string FCodigo;
};

inline EPedido ErroArgumento(const std::string& AMensagem) {
    return EPedido(400, CodigoErro::ArgumentoInvalido, AMensagem);
}
inline EPedido ErroPrecondicao(const std::string& AMensagem) {
    return EPedido(400, CodigoErro::PrecondicaoFalhou, AMensagem);
}
inline EPedido
ErroAutenticacao(const std::string& AMensagem = "Sua sessão expirou. Entre novamente.") {
    return EPedido(401, CodigoErro::NaoAutenticado, AMensagem);
}
// The client rewrites this exact text into its own message.
inline EPedido ErroPermissao() {
    return EPedido(403, CodigoErro::PermissaoNegada, "Missing or insufficient permissions.");
}
inline EPedido ErroNaoEncontrado(const std::string& AMensagem) {
    return EPedido(404, CodigoErro::NaoEncontrado, AMensagem);
}
// Shares status 409 with ErroExistente; only the code tells them apart.
inline EPedido ErroConflito() {
    return EPedido(409, CodigoErro::Abortado,
                   "Os dados foram alterados por outra pessoa ao mesmo tempo. Tente novamente.");
}
inline EPedido ErroExistente(const std::string& AMensagem) {
    return EPedido(409, CodigoErro::JaExiste, AMensagem);
}
// Same code as ErroExcesso, so here it is the status, 413 or 429, that makes the difference.
inline EPedido ErroGrande(const std::string& AMensagem) {
    return EPedido(413, CodigoErro::RecursoEsgotado, AMensagem);
}
inline EPedido ErroExcesso(const std::string& AMensagem) {
    return EPedido(429, CodigoErro::RecursoEsgotado, AMensagem);
}
inline EPedido ErroInterno(const std::string& AMensagem = "Erro interno do servidor.") {
    return EPedido(500, CodigoErro::Interno, AMensagem);
}

} // namespace zuvi
