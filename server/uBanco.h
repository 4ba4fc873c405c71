#pragma once

// A thin layer over SQLite: connections with a cache of prepared statements, bound commands,
// transactions that roll back unless committed, and a pool of connections for the request
// threads.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zuvi {

class EBanco : public std::runtime_error {
public:
    EBanco(int ACodigo, const std::string& AMensagem)
        : std::runtime_error(AMensagem), FCodigo(ACodigo) {}
    int Codigo() const noexcept { return FCodigo; }

private:
    int FCodigo;
};

class TBanco {
public:
    // Opens (ACriar: creates) the database file; WAL, synchronous FULL, a busy wait of 10 s.
    TBanco(const std::string& AArquivo, bool ACriar);
    ~TBanco();
    TBanco(const TBanco&) = delete;
    TBanco& operator=(const TBanco&) = delete;

    void Executar(const std::string& ASql);
    sqlite3_stmt* Preparado(const std::string& ASql);
    sqlite3* Bruto() const { return FDb; }
    [[noreturn]] void Falhar(int ACodigo) const;

private:
    sqlite3* FDb = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> FCache;
};

// One use of a cached statement; reset when it goes out of scope.
class TComando {
public:
    TComando(TBanco& ABanco, const std::string& ASql);
    ~TComando();
    TComando(const TComando&) = delete;
    TComando& operator=(const TComando&) = delete;

    TComando& Texto(int AIndice, std::string_view AValor);
    TComando& Blob(int AIndice, std::string_view AValor);
    TComando& Inteiro(int AIndice, std::int64_t AValor);
    TComando& Nulo(int AIndice);
    // True while there is a row.
    bool Passo();
    // Runs a statement that returns no row.
    void Executar();
    // Ready for new parameters (the same statement run again).
    void Reiniciar();

    std::string Texto(int AColuna) const;
    // The column's text in place, valid until the next step or the end of the command.
    std::string_view Visto(int AColuna) const;
    std::string Blob(int AColuna) const;
    std::int64_t Inteiro(int AColuna) const;
    bool EhNulo(int AColuna) const;

private:
    TBanco& FBanco;
    sqlite3_stmt* FStmt;
};

// BEGIN IMMEDIATE (AEscrita) or a deferred read transaction; rolled back unless Confirmar ran.
class TTransacaoBanco {
public:
    TTransacaoBanco(TBanco& ABanco, bool AEscrita);
    ~TTransacaoBanco();
    TTransacaoBanco(const TTransacaoBanco&) = delete;
    TTransacaoBanco& operator=(const TTransacaoBanco&) = delete;
    void Confirmar();

private:
    TBanco& FBanco;
    bool FAberta = true;
};

// Connections for the request threads; a connection goes back to the pool when released.
class TConexoes {
public:
    explicit TConexoes(std::string AArquivo) : FArquivo(std::move(AArquivo)) {}

    class TUso {
    public:
        TUso(TConexoes& APool, std::unique_ptr<TBanco> ABanco)
            : FPool(&APool), FBanco(std::move(ABanco)) {}
        TUso(TUso&&) = default;
        ~TUso();
        TBanco& operator*() const { return *FBanco; }
        TBanco* operator->() const { return FBanco.get(); }

    private:
        TConexoes* FPool;
        std::unique_ptr<TBanco> FBanco;
    };

    TUso Obter();
    const std::string& Arquivo() const { return FArquivo; }

private:
    std::string FArquivo;
    std::mutex FTrava;
    std::vector<std::unique_ptr<TBanco>> FLivres;
};

} // namespace zuvi
