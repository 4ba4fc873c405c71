#pragma once

// Document paths and the sortable form of values.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zuvi {

using TJson = nlohmann::ordered_json;

// A validated slash-separated path. Documents have an even number of segments, collections
// an odd one.
struct TCaminho {
    std::vector<std::string> Segmentos;
    std::string Texto;

    bool Documento() const { return Segmentos.size() % 2 == 0; }
    // The document's id (its last segment).
    const std::string& Id() const { return Segmentos.back(); }
    // The collection a document belongs to ("" for a collection path itself).
    std::string Colecao() const;
    // The tenant id when the path lies below "tenants/{T}", else "".
    std::string Tenant() const;
    // The first collection below the tenant ("" for the tenant document and outside tenants).
    std::string Area() const;
};

// Refuses (400) empty, "." or ".." segments (also percent-encoded), backslashes, control
// characters and text that is not UTF-8.
TCaminho LerCaminho(std::string_view ATexto);
TCaminho LerCaminhoDocumento(std::string_view ATexto);
TCaminho LerCaminhoColecao(std::string_view ATexto);
bool Utf8Valido(std::string_view ATexto);

// Bytes whose order (memcmp, SQLite's BLOB order) is the store's value order:
// null < false < true < numbers < strings (by code point) < arrays < objects.
std::string ChaveOrdenavel(const TJson& AValor);

// Parses a request body: a JSON object nested at most 64 levels deep; 400 otherwise.
TJson LerCorpo(std::string_view ATexto);

} // namespace zuvi
