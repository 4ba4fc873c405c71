/*
 * Makes a private certificate authority and a server certificate signed by it, and writes both
 * with their keys as PEM files. Each certificate goes through the same steps: Emitir fills in the
 * fields and public key, Extensao adds the extensions, and Assinar signs the result, which must
 * come last because the signature covers everything before it. CriarCertificados builds the whole
 * set, while RenovarSeVencendo replaces only the server pair and keeps the authority, so clients
 * that trust it need no change. Failures are thrown as std::runtime_error.
 */
#include "server/uCertificados.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace zuvi {

namespace {

struct TLiberaChave {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct TLiberaCert {
    void operator()(X509* p) const { X509_free(p); }
};
struct TLiberaArquivo {
    void operator()(FILE* p) const { std::fclose(p); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberaChave>;
using TCert = std::unique_ptr<X509, TLiberaCert>;
using TArquivo = std::unique_ptr<FILE, TLiberaArquivo>;

[[noreturn]] void Falhar(const std::string& AOnde) {
    throw std::runtime_error("falha ao gerar o certificado (" + AOnde + ")");
}

// The old file is unlinked first because open applies the mode only to a file it creates; a key
// written over an existing file would keep that file's permissions. O_EXCL then fails if the name
// has reappeared in between.
TArquivo Abrir(const std::string& ACaminho, bool ASecreto) {
    ::unlink(ACaminho.c_str());
    int fd =
        ::open(ACaminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ASecreto ? 0600 : 0644);
    if (fd < 0)
        throw std::runtime_error("não foi possível criar " + ACaminho);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        throw std::runtime_error("não foi possível criar " + ACaminho);
    }
    return TArquivo(f);
}

// Write errors may show up only on flush, sync or close, so all three are checked before the file
// counts as written. Ownership is released first so that the deleter does not close the file a
// second time.
void Fechar(TArquivo& AArquivo, const std::string& ACaminho) {
    FILE* f = AArquivo.release();
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0 || std::fclose(f) != 0)
        throw std::runtime_error("não foi possível gravar " + ACaminho);
}

void GravarChave(EVP_PKEY* AChave, const std::string& ACaminho) {
    TArquivo f = Abrir(ACaminho, true);
    if (!PEM_write_PrivateKey(f.get(), AChave, nullptr, nullptr, 0, nullptr, nullptr))
        Falhar("chave");
    Fechar(f, ACaminho);
}

void GravarCert(X509* ACert, const std::string& ACaminho) {
    TArquivo f = Abrir(ACaminho, false);
    if (!PEM_write_X509(f.get(), ACert))
        Falhar("certificado");
    Fechar(f, ACaminho);
}

TChave LerChave(const std::string& ACaminho) {
    TArquivo f(std::fopen(ACaminho.c_str(), "r"));
    if (!f)
        throw std::runtime_error("não foi possível ler " + ACaminho);
    TChave k(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
    if (!k)
        throw std::runtime_error(ACaminho + " não é uma chave válida");
    return k;
}

TCert LerCert(const std::string& ACaminho) {
    TArquivo f(std::fopen(ACaminho.c_str(), "r"));
    if (!f)
        throw std::runtime_error("não foi possível ler " + ACaminho);
    TCert c(PEM_read_X509(f.get(), nullptr, nullptr, nullptr));
    if (!c)
        throw std::runtime_error(ACaminho + " não é um certificado válido");
    return c;
}

// The context supplies the keys behind values such as "hash" (the subject's public key) and
// "keyid" (the issuer's key identifier). The subject's key must therefore be set before this runs,
// and the issuer must already carry its own identifier.
void Extensao(X509* ACert, X509* AEmissor, int ANid, const std::string& AValor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, AEmissor, ACert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, ANid, AValor.c_str());
    if (!ext)
        Falhar("extensão " + AValor);
    int ok = X509_add_ext(ACert, ext, -1);
    // X509_add_ext stores a copy, so this one is freed whether or not the call worked.
    X509_EXTENSION_free(ext);
    if (!ok)
        Falhar("extensão " + AValor);
}

// Builds an unsigned certificate; a null AEmissor makes it its own issuer, as the authority is.
TCert Emitir(EVP_PKEY* AChave, const std::string& ANome, X509* AEmissor, long ADias) {
    TCert c(X509_new());
    if (!c)
        Falhar("memória");
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(c.get(), 2);
    // A random serial keeps certificates of the same authority distinct without a stored counter;
    // 127 bits stay within the 20 bytes the standard allows.
    BIGNUM* serie = BN_new();
    BN_rand(serie, 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serie, X509_get_serialNumber(c.get()));
    BN_free(serie);
    // Starting an hour in the past lets clients with a slightly slow clock accept a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(c.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c.get()), ADias * 24 * 3600);
    X509_set_pubkey(c.get(), AChave);
    X509_NAME* nome = X509_get_subject_name(c.get());
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("zuvi-local"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(ANome.c_str()), -1, -1, 0);
    // For a self-issued certificate this reads the subject name just filled in, so the name
    // entries must be added before it.
    X509* emissor = AEmissor ? AEmissor : c.get();
    X509_set_issuer_name(c.get(), X509_get_subject_name(emissor));
    return c;
}

void Assinar(X509* ACert, EVP_PKEY* AChave) {
    if (!X509_sign(ACert, AChave, EVP_sha256()))
        Falhar("assinatura");
}

std::string NomesAlternativos(const std::vector<std::string>& ANomes) {
    std::string r = "IP:127.0.0.1,IP:::1,DNS:localhost";
    for (const auto& n : ANomes) {
        if (n.empty())
            continue;
        // A comma would begin another entry in that text, so characters outside this small set are
        // refused.
        for (char c : n)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':'))
                throw std::runtime_error("nome de servidor inválido: " + n);
        // Sixteen bytes hold an IPv6 address, the larger of the two forms tried.
        unsigned char buf[16];
        bool ip =
            inet_pton(AF_INET, n.c_str(), buf) == 1 || inet_pton(AF_INET6, n.c_str(), buf) == 1;
        r += (ip ? ",IP:" : ",DNS:") + n;
    }
    return r;
}

// Makes a fresh key on every call, so a renewal changes the key along with the certificate. ANomes
// is already in OpenSSL's text form.
void EmitirServidor(const TArquivosTls& AArquivos, X509* ACa, EVP_PKEY* ACaChave,
                    const std::string& ANomes) {
    TChave chave(EVP_EC_gen("P-256"));
    if (!chave)
        Falhar("chave do servidor");
    TCert c = Emitir(chave.get(), "zuvi-local", ACa, 825);
    Extensao(c.get(), ACa, NID_basic_constraints, "critical,CA:FALSE");
    Extensao(c.get(), ACa, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    Extensao(c.get(), ACa, NID_ext_key_usage, "serverAuth");
    Extensao(c.get(), ACa, NID_subject_key_identifier, "hash");
    Extensao(c.get(), ACa, NID_authority_key_identifier, "keyid:always");
    Extensao(c.get(), ACa, NID_subject_alt_name, ANomes);
    Assinar(c.get(), ACaChave);
    GravarChave(chave.get(), AArquivos.Chave);
    GravarCert(c.get(), AArquivos.Certificado);
}

} // namespace

TArquivosTls TArquivosTls::Em(const std::string& APasta) {
    return {APasta + "/ca.pem", APasta + "/ca-chave.pem", APasta + "/servidor.pem",
            APasta + "/servidor-chave.pem"};
}

void CriarCertificados(const TArquivosTls& AArquivos, const std::vector<std::string>& ANomes) {
    // Names are checked before anything is written, so an invalid one leaves existing files
    // untouched.
    std::string nomes = NomesAlternativos(ANomes);
    TChave chave(EVP_EC_gen("P-256"));
    if (!chave)
        Falhar("chave da autoridade");
    TCert ca = Emitir(chave.get(), "zuvi-local CA", nullptr, 3650);
    // pathlen:0 lets this authority sign server certificates but no further authorities beneath
    // it.
    Extensao(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    Extensao(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    Extensao(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Assinar(ca.get(), chave.get());
    GravarChave(chave.get(), AArquivos.CaChave);
    GravarCert(ca.get(), AArquivos.Ca);
    EmitirServidor(AArquivos, ca.get(), chave.get(), nomes);
}

void RenovarSeVencendo(const TArquivosTls& AArquivos) {
    TCert atual = LerCert(AArquivos.Certificado);
    // The result is dropped on purpose: reading the key makes a missing or invalid file throw even
    // when no renewal is due.
    LerChave(AArquivos.Chave);
    time_t limite = time(nullptr) + 30 * 24 * 3600;
    // A positive result means the expiry lies beyond the limit, 2,592,000 seconds from now. A date
    // that cannot be read gives 0 and so also leads to a new certificate.
    if (X509_cmp_time(X509_get0_notAfter(atual.get()), &limite) > 0)
        return;
    TCert ca = LerCert(AArquivos.Ca);
    TChave caChave = LerChave(AArquivos.CaChave);
    // Keep the names the old certificate had.
    std::string nomes;
    // The pointer is null when the certificate has no alternative names; the loop then does
    // nothing and the default names are used below.
    auto* san = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(atual.get(), NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; san && i < sk_GENERAL_NAME_num(san); ++i) {
        GENERAL_NAME* g = sk_GENERAL_NAME_value(san, i);
        if (g->type == GEN_DNS) {
            nomes += (nomes.empty() ? "DNS:" : ",DNS:") +
                     std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(g->d.dNSName)),
                                 static_cast<std::size_t>(ASN1_STRING_length(g->d.dNSName)));
        } else if (g->type == GEN_IPADD) {
            char texto[64] = {};
            // The address is stored as raw bytes, 4 for IPv4 and 16 for IPv6, so its length picks
            // the family.
            int n = ASN1_STRING_length(g->d.iPAddress);
            const unsigned char* p = ASN1_STRING_get0_data(g->d.iPAddress);
            inet_ntop(n == 4 ? AF_INET : AF_INET6, p, texto, sizeof texto);
            nomes += (nomes.empty() ? "IP:" : ",IP:") + std::string(texto);
        }
    }
    GENERAL_NAMES_free(san);
    if (nomes.empty())
        nomes = NomesAlternativos({});
    EmitirServidor(AArquivos, ca.get(), caChave.get(), nomes);
}

} // namespace zuvi
