/*
 * Turns SQLite's C handles and result codes into objects that clean up after themselves and report
 * failures as EBanco. A caller borrows a connection from TConexoes, opens a TTransacaoBanco on it
 * and runs TComando objects, which bind and step statements kept in the connection's cache.
 * Commands and transactions hold references to the connection, so they must end before the TUso
 * that lent it. The pool must in turn outlive its TUso objects.
 */
#include "server/uBanco.h"

namespace zuvi {

TBanco::TBanco(const std::string& AArquivo, bool ACriar) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so one thread at a time may use
    // it; the pool lends each connection to a single holder.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (ACriar ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(AArquivo.c_str(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string mensagem = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc);
        // A failed open can still leave a handle to close, and the message is copied first because
        // it belongs to that handle.
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EBanco(rc, mensagem);
    }
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_timeout(FDb, 10000);
    try {
        Executar("PRAGMA journal_mode=WAL");
        // An answered commit must survive a crash.
        Executar("PRAGMA synchronous=FULL");
        // A negative size counts KiB instead of pages, so this is about 8 MB for each connection.
        Executar("PRAGMA cache_size=-8000");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

TBanco::~TBanco() {
    // sqlite3_close refuses a connection that still has unfinalized statements, so the cache goes
    // first.
    for (auto& [sql, stmt] : FCache)
        sqlite3_finalize(stmt);
    sqlite3_close(FDb);
}

void TBanco::Falhar(int ACodigo) const {
    throw EBanco(ACodigo, sqlite3_errmsg(FDb));
}

void TBanco::Executar(const std::string& ASql) {
    char* erro = nullptr;
    int rc = sqlite3_exec(FDb, ASql.c_str(), nullptr, nullptr, &erro);
    if (rc != SQLITE_OK) {
        std::string mensagem = erro ? erro : sqlite3_errstr(rc);
        sqlite3_free(erro);
        throw EBanco(rc, mensagem);
    }
}

sqlite3_stmt* TBanco::Preparado(const std::string& ASql) {
    auto it = FCache.find(ASql);
    if (it != FCache.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(FDb, ASql.c_str(), static_cast<int>(ASql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        Falhar(rc);
    // Generated queries vary; keep the cache from growing without bound.
    if (FCache.size() > 500) {
        for (auto& [sql, antigo] : FCache)
            sqlite3_finalize(antigo);
        FCache.clear();
    }
    FCache.emplace(ASql, stmt);
    return stmt;
}

TComando::TComando(TBanco& ABanco, const std::string& ASql)
    : FBanco(ABanco), FStmt(ABanco.Preparado(ASql)) {}

TComando::~TComando() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

// Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
// SQLite copy the bytes, so the view may die before the step.
TComando& TComando::Texto(int AIndice, std::string_view AValor) {
    int rc = sqlite3_bind_text(FStmt, AIndice, AValor.data(), static_cast<int>(AValor.size()),
                               SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        FBanco.Falhar(rc);
    return *this;
}

TComando& TComando::Blob(int AIndice, std::string_view AValor) {
    int rc = sqlite3_bind_blob(FStmt, AIndice, AValor.data(), static_cast<int>(AValor.size()),
                               SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        FBanco.Falhar(rc);
    return *this;
}

TComando& TComando::Inteiro(int AIndice, std::int64_t AValor) {
    int rc = sqlite3_bind_int64(FStmt, AIndice, AValor);
    if (rc != SQLITE_OK)
        FBanco.Falhar(rc);
    return *this;
}

TComando& TComando::Nulo(int AIndice) {
    int rc = sqlite3_bind_null(FStmt, AIndice);
    if (rc != SQLITE_OK)
        FBanco.Falhar(rc);
    return *this;
}

bool TComando::Passo() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    FBanco.Falhar(rc);
}

void TComando::Executar() {
    while (Passo()) {
    }
}

void TComando::Reiniciar() {
    // A reset alone keeps the old bindings; clearing them makes a parameter that is not bound
    // again NULL.
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

// The text is fetched before its length because the fetch may convert the value and change its
// size. NULL reads as an empty string; EhNulo tells the two apart.
std::string TComando::Texto(int AColuna) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AColuna));
    int n = sqlite3_column_bytes(FStmt, AColuna);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::string_view TComando::Visto(int AColuna) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AColuna));
    int n = sqlite3_column_bytes(FStmt, AColuna);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

std::string TComando::Blob(int AColuna) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(FStmt, AColuna));
    int n = sqlite3_column_bytes(FStmt, AColuna);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::int64_t TComando::Inteiro(int AColuna) const {
    return sqlite3_column_int64(FStmt, AColuna);
}

bool TComando::EhNulo(int AColuna) const {
    return sqlite3_column_type(FStmt, AColuna) == SQLITE_NULL;
}

TTransacaoBanco::TTransacaoBanco(TBanco& ABanco, bool AEscrita) : FBanco(ABanco) {
    // IMMEDIATE takes the write lock at the start, so contention is met here, under the busy
    // timeout, and not halfway through the work.
    FBanco.Executar(AEscrita ? "BEGIN IMMEDIATE" : "BEGIN");
}

TTransacaoBanco::~TTransacaoBanco() {
    if (FAberta)
        sqlite3_exec(FBanco.Bruto(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TTransacaoBanco::Confirmar() {
    FBanco.Executar("COMMIT");
    // Cleared only after COMMIT succeeds, so a failed commit is still rolled back by the
    // destructor.
    FAberta = false;
}

TConexoes::TUso::~TUso() {
    // A moved-from TUso no longer owns a connection.
    if (!FBanco)
        return;
    // A statement left mid-way would hold a read snapshot open.
    if (!sqlite3_get_autocommit(FBanco->Bruto()))
        sqlite3_exec(FBanco->Bruto(), "ROLLBACK", nullptr, nullptr, nullptr);
    std::lock_guard trava(FPool->FTrava);
    // With 32 connections already idle, this one is closed by its unique_ptr instead.
    if (FPool->FLivres.size() < 32)
        FPool->FLivres.push_back(std::move(FBanco));
}

TConexoes::TUso TConexoes::Obter() {
    {
        std::lock_guard trava(FTrava);
        if (!FLivres.empty()) {
            auto banco = std::move(FLivres.back());
            FLivres.pop_back();
            return TUso(*this, std::move(banco));
        }
    }
    // Opening a file is slow, so it happens after the lock is released.
    return TUso(*this, std::make_unique<TBanco>(FArquivo, false));
}

} // namespace zuvi
