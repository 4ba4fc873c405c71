#include "platform/uCurl.h"

// The definitions below would otherwise be taken for the type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <openssl/opensslv.h>

#include <cstdarg>

#include <dlfcn.h>

namespace {

#define TARVELIM_TEXTO(X) #X
#define TARVELIM_NUMERO(X) TARVELIM_TEXTO(X)

// The library's name has stayed the same since 2006.
constexpr const char* BibliotecaCurl = "libcurl.so.4";
constexpr const char* BibliotecaSsl = "libssl.so." TARVELIM_NUMERO(OPENSSL_VERSION_MAJOR);

template <typename T> bool Achar(void* ABiblioteca, const char* ANome, T& AFuncao) {
    AFuncao = reinterpret_cast<T>(dlsym(ABiblioteca, ANome));
    return AFuncao != nullptr;
}

struct TCurl {
    decltype(&curl_global_init) GlobalInit = nullptr;
    decltype(&curl_easy_init) EasyInit = nullptr;
    decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&curl_easy_reset) EasyReset = nullptr;
    decltype(&curl_easy_setopt) EasySetopt = nullptr;
    decltype(&curl_easy_perform) EasyPerform = nullptr;
    decltype(&curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&curl_slist_append) SlistAppend = nullptr;
    decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
    bool Aberta = false;
};

// Opened once, on the first call; never closed (libcurl keeps global state).
const TCurl& Curl() {
    static const TCurl curl = [] {
        TCurl c;
        void* biblioteca = dlopen(BibliotecaCurl, RTLD_NOW | RTLD_LOCAL);
        if (biblioteca == nullptr)
            return c;
        c.Aberta = Achar(biblioteca, "curl_global_init", c.GlobalInit) &&
                   Achar(biblioteca, "curl_easy_init", c.EasyInit) &&
                   Achar(biblioteca, "curl_easy_cleanup", c.EasyCleanup) &&
                   Achar(biblioteca, "curl_easy_reset", c.EasyReset) &&
                   Achar(biblioteca, "curl_easy_setopt", c.EasySetopt) &&
                   Achar(biblioteca, "curl_easy_perform", c.EasyPerform) &&
                   Achar(biblioteca, "curl_easy_getinfo", c.EasyGetinfo) &&
                   Achar(biblioteca, "curl_easy_strerror", c.EasyStrerror) &&
                   Achar(biblioteca, "curl_slist_append", c.SlistAppend) &&
                   Achar(biblioteca, "curl_slist_free_all", c.SlistFreeAll);
        return c;
    }();
    return curl;
}

} // namespace

const TTlsDaCurl* TlsDaCurl() {
    static const TTlsDaCurl* tls = []() -> const TTlsDaCurl* {
        static TTlsDaCurl funcoes{};
        // Only when libcurl already brought it: the callback runs inside its transfers.
        void* biblioteca = dlopen(BibliotecaSsl, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (biblioteca == nullptr || !Achar(biblioteca, "SSL_CTX_get_cert_store", funcoes.Loja) ||
            !Achar(biblioteca, "X509_STORE_load_file", funcoes.CarregarArquivo))
            return nullptr;
        return &funcoes;
    }();
    return tls;
}

extern "C" {

// libcurl brings GnuTLS in through a library of its own, for a protocol never asked for here, and
// GnuTLS would set itself up as it loads (its system settings, the PKCS#11 modules and their
// memory) unless the program answers this hook of its; whoever uses it initialises it first.
// The program exports the symbol (app/CMakeLists.txt).
__attribute__((visibility("default"), used)) int _gnutls_global_init_skip() {
    return 1;
}

CURLcode curl_global_init(long AFlags) {
    return Curl().Aberta ? Curl().GlobalInit(AFlags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    return Curl().Aberta ? Curl().EasyInit() : nullptr;
}

void curl_easy_cleanup(CURL* ACurl) {
    if (Curl().Aberta)
        Curl().EasyCleanup(ACurl);
}

void curl_easy_reset(CURL* ACurl) {
    if (Curl().Aberta)
        Curl().EasyReset(ACurl);
}

// The value is read by the option's type, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* ACurl, CURLoption AOpcao, ...) {
    if (!Curl().Aberta)
        return CURLE_FAILED_INIT;
    va_list valores;
    va_start(valores, AOpcao);
    CURLcode codigo;
    if (AOpcao < CURLOPTTYPE_OBJECTPOINT) {
        codigo = Curl().EasySetopt(ACurl, AOpcao, va_arg(valores, long));
    } else if (AOpcao < CURLOPTTYPE_OFF_T || AOpcao >= CURLOPTTYPE_BLOB) {
        // Data, string, list, callback and blob pointers alike.
        codigo = Curl().EasySetopt(ACurl, AOpcao, va_arg(valores, void*));
    } else {
        codigo = Curl().EasySetopt(ACurl, AOpcao, va_arg(valores, curl_off_t));
    }
    va_end(valores);
    return codigo;
}

CURLcode curl_easy_perform(CURL* ACurl) {
    return Curl().Aberta ? Curl().EasyPerform(ACurl) : CURLE_FAILED_INIT;
}

// Every kind of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* ACurl, CURLINFO AInformacao, ...) {
    if (!Curl().Aberta)
        return CURLE_FAILED_INIT;
    va_list valores;
    va_start(valores, AInformacao);
    const CURLcode codigo = Curl().EasyGetinfo(ACurl, AInformacao, va_arg(valores, void*));
    va_end(valores);
    return codigo;
}

const char* curl_easy_strerror(CURLcode ACodigo) {
    return Curl().Aberta ? Curl().EasyStrerror(ACodigo) : "libcurl não pôde ser carregada";
}

curl_slist* curl_slist_append(curl_slist* ALista, const char* ATexto) {
    return Curl().Aberta ? Curl().SlistAppend(ALista, ATexto) : nullptr;
}

void curl_slist_free_all(curl_slist* ALista) {
    if (Curl().Aberta)
        Curl().SlistFreeAll(ALista);
}

} // extern "C"
