#pragma once

// The document store on SQLite: documents with their stamps, ordered queries through index
// tables kept on write, atomic batches with preconditions, and storage objects.

#include "server/uBanco.h"
#include "server/uValor.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zuvi {

struct TEscritaDoc {
    enum TTipo { Substituir, Mesclar, Alterar, Excluir };
    TTipo Tipo;
    TCaminho Caminho;
    TJson Dados;              // an object; null for Excluir
    bool SoExistente = false; // a merge that may not create the document (403 when missing)
};

struct TVerificacao {
    TCaminho Caminho;
    std::optional<std::string> Carimbo; // nothing: the document must not exist
};

struct TLoteDoc {
    std::vector<TEscritaDoc> Escritas;
    std::vector<TVerificacao> Verificacoes;
};

struct TFiltro {
    std::string Campo;
    bool Contem = false; // "array-contains"; else "=="
    TJson Valor;
};

struct TLimite {
    bool Presente = false;
    TJson Valor;
    std::optional<std::string> Doc;
    bool Incluir = true;
};

struct TConsultaDoc {
    TCaminho Colecao;
    std::vector<TFiltro> Filtros;
    std::vector<std::string> Ordem; // without "__name__", which is always the last key
    TLimite Inicio, Fim;
    std::optional<std::int64_t> Limite;
    std::optional<std::vector<std::string>> Campos;
};

// Most writes and preconditions a batch may carry, and most paths of one read.
constexpr std::size_t MaxEscritas = 5000;
constexpr std::size_t MaxLeituras = 5000;
// Most filters, order fields and projected fields of one query (the program sends a few).
constexpr std::size_t MaxFiltros = 32;
constexpr std::size_t MaxOrdem = 8;
constexpr std::size_t MaxCampos = 256;
// Most indexes a collection gets on demand beside the program's own.
constexpr std::size_t MaxIndicesExtras = 16;
// Most bytes of one read's answer (the client gives up at 64 MiB).
constexpr std::size_t MaxResposta = 48u << 20;

// Request shapes to validated batches and queries (400 with a clear message otherwise).
TLoteDoc LerLote(const TJson& ACorpo);
TConsultaDoc LerConsulta(const TJson& ACorpo);
// Replaces the server-time markers at any depth by AAgora.
void ResolverMarcadores(TJson& AValor, const std::string& AAgora);

class TArmazem {
public:
    // Creates the schema in a new database file.
    static void Criar(const std::string& AArquivo);
    // Opens an existing database; throws EBanco for a missing, locked or foreign file.
    explicit TArmazem(const std::string& AArquivo);

    // A write transaction (one writer at a time in this process; others wait on SQLite).
    void Escrever(const std::function<void(TBanco&)>& AAcao);
    // A read transaction: one consistent snapshot.
    void Ler(const std::function<void(TBanco&)>& AAcao);

    // {"docs":[...]} for the paths, in order.
    std::string LerDocumentos(const std::vector<TCaminho>& ACaminhos);
    // AIndexar: whether a field outside the program's indexes may get one now (a caller who
    // may write the collection); without it such a query is refused (400).
    std::string Consultar(const TConsultaDoc& AConsulta, bool AIndexar);
    // Builds the program's indexes missing from collections written before they were known.
    void PrepararIndices();
    void Gravar(const TLoteDoc& ALote);

    // Inside a write transaction: checks the preconditions (409 "aborted"), then applies the
    // writes in order (404 for an update of a missing document).
    static void Aplicar(TBanco& ABanco, const TLoteDoc& ALote, std::int64_t AAgora);
    // One document's current state, inside a transaction.
    static std::optional<TJson> Documento(TBanco& ABanco, const std::string& ACaminho);

    // Storage objects: the permanent download key of the object (made on first store).
    static std::string GuardarObjeto(TBanco& ABanco, const TCaminho& ACaminho,
                                     const std::string& ATipo, const std::string& ABytes);
    std::optional<std::string> ChaveDoObjeto(const std::string& ACaminho);
    struct TObjeto {
        std::string Tipo;
        std::string Bytes;
    };
    std::optional<TObjeto> ObjetoPorChave(const std::string& AChave);
    // For downloads in pieces: the type, size, stamp and first bytes (at most 64) of an object,
    // and then its bytes [AInicio, AInicio + ATamanho) while it keeps that stamp and size
    // (nothing once it changed or is gone).
    struct TInfoObjeto {
        std::string Tipo, Carimbo, Comeco;
        std::size_t Tamanho = 0;
    };
    std::optional<TInfoObjeto> InfoDoObjeto(const std::string& AChave);
    std::optional<std::string> TrechoDoObjeto(const std::string& AChave, const TInfoObjeto& AInfo,
                                              std::size_t AInicio, std::size_t ATamanho);

    // Removes everything (the test control API's reset).
    void Esvaziar();

private:
    TConexoes FConexoes;
    std::mutex FEscrita;
};

// Random bytes from the OS as lowercase hexadecimal text.
std::string AleatorioHex(std::size_t ABytes);
// The BLAKE2b digest of ATexto, ABytes long (1 to 64), as lowercase hexadecimal text.
std::string ResumoHex(const std::string& ATexto, std::size_t ABytes);

} // namespace zuvi
