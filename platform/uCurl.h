#pragma once

// libcurl is opened on its first use, not when the program starts: it brings some thirty
// libraries of its own (TLS, Kerberos, LDAP, SSH, ...) that a window which has not talked to a
// server yet has no use for. uCurl.cpp defines the libcurl entry points the transport calls
// (uHttp.cpp), each forwarding to the library opened then; without it they fail the way
// libcurl reports failures (no handle, CURLE_FAILED_INIT). The program links none of them.

#include <openssl/ssl.h>
#include <openssl/x509.h>

// The OpenSSL calls of the TLS callback, from the libraries libcurl brought (so they only
// exist inside a transfer); null when those are not there.
struct TTlsDaCurl {
    X509_STORE* (*Loja)(const SSL_CTX* ACtx);
    int (*CarregarArquivo)(X509_STORE* ALoja, const char* AArquivo);
};
const TTlsDaCurl* TlsDaCurl();
