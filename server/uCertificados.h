#pragma once

// The local certificate authority and the server certificate it signs, made with OpenSSL.
// Clients trust ca.pem; the keys are written with mode 0600.

#include <string>
#include <vector>

namespace zuvi {

struct TArquivosTls {
    std::string Ca, CaChave, Certificado, Chave;
    static TArquivosTls Em(const std::string& APasta);
};

// Creates the authority and a server certificate for 127.0.0.1, ::1, localhost and ANomes
// (IP addresses or host names). Throws std::runtime_error.
void CriarCertificados(const TArquivosTls& AArquivos, const std::vector<std::string>& ANomes);
// Issues a new server certificate when the current one expires within 30 days.
void RenovarSeVencendo(const TArquivosTls& AArquivos);

} // namespace zuvi
