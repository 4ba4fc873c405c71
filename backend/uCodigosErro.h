#pragma once

// The short codes of a refused request, as the backend sends them and the client compares
// them. Plain characters, so the local backend (std::string) and the client (QString) use the
// same names.

namespace CodigoErro {

inline constexpr char SemConexao[] = "sem_conexao"; // the client's own: no answer at all
inline constexpr char NaoAutenticado[] = "unauthenticated";
inline constexpr char PermissaoNegada[] = "permission-denied";
inline constexpr char Interno[] = "internal";
inline constexpr char NaoEncontrado[] = "not-found";
inline constexpr char JaExiste[] = "already-exists";
inline constexpr char ArgumentoInvalido[] = "invalid-argument";
inline constexpr char PrecondicaoFalhou[] = "failed-precondition";
inline constexpr char Abortado[] = "aborted"; // a precondition or a conflict: run the step again
inline constexpr char RecursoEsgotado[] = "resource-exhausted";

} // namespace CodigoErro
