/*
 * Packs a data folder into one SQLite file and unpacks such a file into a new or empty folder.
 * FazerCopia reads the TLS files, copies the live database to a temporary file, adds the tables
 * copia_meta and copia_arquivos, and renames the result into place after reopening and checking
 * it. RestaurarCopia runs the same check, Verificar, before touching the target folder, then
 * writes the files, copies the database and drops the two extra tables. Failures travel as
 * exceptions, and while they unwind TDesfazer removes the paths registered so far.
 */
#include "server/uCopia.h"

#include "server/uArmazem.h"
#include "server/uBanco.h"
#include "server/uCertificados.h"
#include "server/uRelogio.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zuvi {

namespace {

namespace fs = std::filesystem;

// Format and version are written to copia_meta and compared exactly by Verificar, so changing
// either value makes existing backups unreadable.
const std::string KFormato = "zuvi-local-copia";
const std::string KVersaoCopia = "1";
const std::string KBanco = "zuvi.db";

[[noreturn]] void Falhar(const std::string& AMensagem) {
    throw std::runtime_error(AMensagem);
}

// Appends the system's text for errno as it stands at the call.
[[noreturn]] void FalharSistema(const std::string& AOQue, const std::string& ACaminho) {
    Falhar(AOQue + " " + ACaminho + ": " + std::strerror(errno));
}

// The files of a data folder that travel with the database, and whether each is a secret.
struct TArquivoDaPasta {
    // Bare file name, used both inside the data folder and as the key in copia_arquivos.
    std::string Nome;
    // True for the two private keys, which GravarNovo then creates with mode 0600 instead of 0644.
    bool Secreto;
};

// Takes the names from TArquivosTls and strips any directory part, so backup and restore agree
// with the TLS code on what the files are called. A name added here becomes mandatory: Verificar
// then refuses backups that lack it.
std::vector<TArquivoDaPasta> ArquivosDaPasta() {
    const TArquivosTls tls = TArquivosTls::Em("");
    const auto nome = [](const std::string& ACaminho) {
        return fs::path(ACaminho).filename().string();
    };
    return {{nome(tls.Ca), false},
            {nome(tls.CaChave), true},
            {nome(tls.Certificado), false},
            {nome(tls.Chave), true}};
}

struct TFechar {
    void operator()(sqlite3* ADb) const { sqlite3_close(ADb); }
};
using TConexao = std::unique_ptr<sqlite3, TFechar>;

// SQLite usually hands back a handle even when opening fails, so the handle gets its owner before
// rc is examined; otherwise the error path would leak it. SQLITE_OPEN_NOMUTEX means one connection
// must not be used by two threads at once. A locked database is retried for up to 10 seconds.
TConexao Abrir(const std::string& AArquivo, int AFlags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(AArquivo.c_str(), &db, AFlags | SQLITE_OPEN_NOMUTEX, nullptr);
    TConexao conexao(db);
    if (rc != SQLITE_OK)
        Falhar(AArquivo + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 10000);
    return conexao;
}

// Accepts several statements separated by semicolons. The error text belongs to SQLite, so it is
// copied and freed before the exception leaves.
void Executar(sqlite3* ADb, const std::string& ASql) {
    char* erro = nullptr;
    if (sqlite3_exec(ADb, ASql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        std::string mensagem = erro ? erro : sqlite3_errmsg(ADb);
        sqlite3_free(erro);
        Falhar(mensagem);
    }
}

// One statement on a plain connection, finalized on scope exit.
class TSql {
public:
    // When preparation fails the destructor does not run, but SQLite leaves the statement null, so
    // nothing is leaked.
    TSql(sqlite3* ADb, const std::string& ASql) : FDb(ADb) {
        if (sqlite3_prepare_v2(ADb, ASql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK)
            Falhar(sqlite3_errmsg(ADb));
    }
    ~TSql() { sqlite3_finalize(FStmt); }
    TSql(const TSql&) = delete;
    TSql& operator=(const TSql&) = delete;

    // Parameters count from 1, while Coluna and Inteiro count columns from 0. SQLITE_TRANSIENT
    // makes SQLite take its own copy, so the argument may be a temporary such as the result of
    // Sha256.
    TSql& Texto(int AIndice, const std::string& AValor) {
        Conferir(sqlite3_bind_text(FStmt, AIndice, AValor.data(), static_cast<int>(AValor.size()),
                                   SQLITE_TRANSIENT));
        return *this;
    }
    // An empty string is bound as a zero-length blob, not as NULL, so an empty file still
    // satisfies the NOT NULL column.
    TSql& Blob(int AIndice, const std::string& AValor) {
        Conferir(sqlite3_bind_blob(FStmt, AIndice, AValor.data(), static_cast<int>(AValor.size()),
                                   SQLITE_TRANSIENT));
        return *this;
    }
    // True means a row is ready to read; false means the statement finished, which is the normal
    // result of an INSERT. Errors throw.
    bool Passo() {
        int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Falhar(sqlite3_errmsg(FDb));
        return false;
    }
    // Reads by length, so zero bytes inside a blob survive. SQLite gives a null pointer for both
    // NULL and a zero-length blob, and both become an empty string.
    std::string Coluna(int AColuna) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(FStmt, AColuna));
        int n = sqlite3_column_bytes(FStmt, AColuna);
        return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }
    std::int64_t Inteiro(int AColuna) const { return sqlite3_column_int64(FStmt, AColuna); }

private:
    void Conferir(int ARc) {
        if (ARc != SQLITE_OK)
            Falhar(sqlite3_errmsg(FDb));
    }
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};

// The table name is pasted into the SQL, so pass fixed names and no outside input.
std::int64_t Contar(sqlite3* ADb, const std::string& ATabela) {
    TSql sql(ADb, "SELECT count(*) FROM " + ATabela);
    sql.Passo();
    return sql.Inteiro(0);
}

std::string Sha256(const std::string& ABytes) {
    // sodium_init returns 1 when the library is already initialized, so a negative result alone is
    // a failure.
    if (sodium_init() < 0)
        Falhar("libsodium não pôde ser iniciada");
    unsigned char resumo[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(resumo, reinterpret_cast<const unsigned char*>(ABytes.data()),
                       ABytes.size());
    // 32 digest bytes become 64 hexadecimal digits plus the terminating zero, 65 characters in
    // all.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, resumo, sizeof resumo);
    return hex;
}

std::string LerArquivo(const std::string& ACaminho) {
    std::ifstream entrada(ACaminho, std::ios::binary);
    if (!entrada)
        FalharSistema("não foi possível ler", ACaminho);
    std::ostringstream bytes;
    bytes << entrada.rdbuf();
    if (entrada.bad())
        FalharSistema("não foi possível ler", ACaminho);
    return bytes.str();
}

// Works on files and, with O_DIRECTORY, on folders; syncing the folder is what makes a rename
// inside it survive a power loss.
void Sincronizar(const std::string& ACaminho, int AFlags) {
    int fd = ::open(ACaminho.c_str(), AFlags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // close may overwrite errno, so the original cause is kept for the message.
        int erro = errno;
        if (fd >= 0)
            ::close(fd);
        errno = erro;
        FalharSistema("não foi possível gravar no disco", ACaminho);
    }
    ::close(fd);
}

// A bare name such as "copia.db" has no parent path and gives ".", which can be opened as a
// folder.
std::string PastaDe(const std::string& AArquivo) {
    fs::path pai = fs::path(AArquivo).parent_path();
    return pai.empty() ? std::string(".") : pai.string();
}

// A new file (never an existing one, never through a link), flushed to disk.
void GravarNovo(const std::string& ACaminho, const std::string& ABytes, bool ASecreto) {
    int fd = ::open(ACaminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    ASecreto ? 0600 : 0644);
    if (fd < 0)
        FalharSistema("não foi possível criar", ACaminho);
    // write may accept fewer bytes than asked, so the loop resumes at the first unwritten byte; an
    // interrupted call is simply repeated.
    std::size_t feito = 0;
    while (feito < ABytes.size()) {
        ssize_t n = ::write(fd, ABytes.data() + feito, ABytes.size() - feito);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            FalharSistema("não foi possível gravar", ACaminho);
        }
        feito += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        FalharSistema("não foi possível gravar", ACaminho);
    }
    ::close(fd);
}

// The whole database of AOrigem into ADestino, in one step: one read snapshot of the source.
void CopiarBanco(sqlite3* AOrigem, sqlite3* ADestino) {
    sqlite3_backup* copia = sqlite3_backup_init(ADestino, "main", AOrigem, "main");
    if (!copia)
        Falhar(sqlite3_errmsg(ADestino));
    int rc = SQLITE_OK;
    // Each step asks for all pages at once (-1). While a lock is in the way it sleeps 50 ms and
    // tries again, at most 200 times, or about 10 seconds of sleeping on top of the connections'
    // own busy timeouts.
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        rc = sqlite3_backup_step(copia, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    // Finishing releases the backup object whatever the outcome, so it comes before either result
    // is allowed to throw.
    int fim = sqlite3_backup_finish(copia);
    if (rc != SQLITE_DONE)
        Falhar(std::string("a cópia do banco falhou: ") + sqlite3_errstr(rc));
    if (fim != SQLITE_OK)
        Falhar(std::string("a cópia do banco falhou: ") + sqlite3_errmsg(ADestino));
}

struct TConteudo {
    TResumoCopia Resumo;
    std::map<std::string, std::string> Arquivos; // name -> bytes
};

// Accepts a value only when the whole text is a non-negative number: "12" gives 12, while "12x"
// stops at position 2 of 3 and fails, as do "-1", a missing key and an overflow. The catch is
// empty because those cases all end at the same error below.
std::int64_t Numero(const std::map<std::string, std::string>& AMeta, const std::string& AChave) {
    auto it = AMeta.find(AChave);
    try {
        std::size_t fim = 0;
        if (it != AMeta.end()) {
            long long n = std::stoll(it->second, &fim);
            if (fim == it->second.size() && n >= 0)
                return n;
        }
    } catch (const std::exception&) {
    }
    Falhar("a cópia não diz quantos " + AChave + " tem");
}

// Everything a backup must hold, checked: SQLite's integrity check, the format, the counts it
// records against the rows it has, and the digest of every file. Throws on the first fault.
// SQLite's integrity check; the first problem it reports, or nothing.
std::string ProblemaDeIntegridade(sqlite3* ADb) {
    TSql integridade(ADb, "PRAGMA integrity_check");
    std::string primeira;
    int linhas = 0;
    while (integridade.Passo())
        if (linhas++ == 0)
            primeira = integridade.Coluna(0);
    return linhas == 1 && primeira == "ok" ? std::string() : primeira;
}

// Goes from the general to the particular: a sound database, a known format, matching counts, then
// the files. ANome is used just for messages, which lets FazerCopia check its temporary file under
// the final name.
TConteudo Verificar(sqlite3* ACopia, const std::string& ANome) {
    const std::string prefixo = ANome + " não é uma cópia válida: ";
    std::string problema;
    // SQLite opens files lazily, so a file that is not a database at all usually fails here rather
    // than in Abrir.
    try {
        problema = ProblemaDeIntegridade(ACopia);
    } catch (const std::runtime_error& e) {
        Falhar(prefixo + e.what());
    }
    if (!problema.empty())
        Falhar(prefixo + "o banco está danificado (" + problema + ")");
    std::map<std::string, std::string> meta;
    try {
        TSql sql(ACopia, "SELECT chave, valor FROM copia_meta");
        while (sql.Passo())
            meta[sql.Coluna(0)] = sql.Coluna(1);
    } catch (const std::runtime_error&) {
        Falhar(prefixo + "faltam as informações da cópia");
    }
    // Looking up a missing key yields an empty text, so a backup without a format entry is refused
    // as unknown.
    if (meta["formato"] != KFormato)
        Falhar(prefixo + "formato desconhecido");
    if (meta["versao"] != KVersaoCopia)
        Falhar(prefixo + "versão " + meta["versao"] + " do formato não é conhecida");

    TConteudo conteudo;
    conteudo.Resumo.Documentos = Numero(meta, "documentos");
    conteudo.Resumo.Objetos = Numero(meta, "objetos");
    // If the backup records 120 documents and the table holds 119, it is refused.
    if (Contar(ACopia, "documentos") != conteudo.Resumo.Documentos)
        Falhar(prefixo + "o número de documentos não confere");
    if (Contar(ACopia, "objetos") != conteudo.Resumo.Objetos)
        Falhar(prefixo + "o número de objetos guardados não confere");

    // Maps each required name to whether it has been seen. Unknown names fail at once, and names
    // still false after the loop are reported as missing.
    std::map<std::string, bool> esperados;
    for (const auto& a : ArquivosDaPasta())
        esperados[a.Nome] = false;
    TSql arquivos(ACopia, "SELECT nome, bytes, sha256 FROM copia_arquivos");
    while (arquivos.Passo()) {
        std::string nome = arquivos.Coluna(0), bytes = arquivos.Coluna(1);
        auto it = esperados.find(nome);
        if (it == esperados.end())
            Falhar(prefixo + "arquivo inesperado: " + nome);
        // The digest is taken before the bytes are moved into the result.
        if (Sha256(bytes) != arquivos.Coluna(2))
            Falhar(prefixo + "o arquivo " + nome + " está danificado");
        it->second = true;
        conteudo.Arquivos[nome] = std::move(bytes);
    }
    for (const auto& [nome, visto] : esperados)
        if (!visto)
            Falhar(prefixo + "falta o arquivo " + nome);
    return conteudo;
}

// Removes the listed paths when the work did not finish.
class TDesfazer {
public:
    // Runs during unwinding too, so it uses the non-throwing remove; a path that was never created
    // is no error. Reverse order empties a folder before its own turn comes, since remove does not
    // delete a folder with contents.
    ~TDesfazer() {
        if (FFeito)
            return;
        std::error_code erro;
        for (auto it = FCaminhos.rbegin(); it != FCaminhos.rend(); ++it)
            fs::remove(*it, erro);
    }
    // Register a path before creating it, so that a half-written file is also removed.
    void Incluir(std::string ACaminho) { FCaminhos.push_back(std::move(ACaminho)); }
    void Concluir() { FFeito = true; }

private:
    std::vector<std::string> FCaminhos;
    bool FFeito = false;
};

// Covers the side files SQLite may leave next to the database as well as the database itself.
void IncluirComDiarios(TDesfazer& ADesfazer, const std::string& ABanco) {
    for (const char* sufixo : {"-journal", "-wal", "-shm", ""})
        ADesfazer.Incluir(ABanco + sufixo);
}

} // namespace

TResumoCopia FazerCopia(const std::string& APasta, const std::string& AArquivo) {
    const std::string banco = APasta + "/" + KBanco;
    if (!fs::exists(banco))
        Falhar("a pasta " + APasta + " não foi inicializada");
    if (fs::is_directory(AArquivo))
        Falhar(AArquivo + " é uma pasta; dê o nome do arquivo da cópia");

    // Read before the temporary file exists, so a missing certificate or key stops the backup with
    // nothing to undo.
    std::vector<std::pair<TArquivoDaPasta, std::string>> arquivos;
    for (const auto& a : ArquivosDaPasta())
        arquivos.emplace_back(a, LerArquivo(APasta + "/" + a.Nome));

    // Placed beside the target so that the final rename stays within one file system. mkstemp
    // replaces the six X characters in this string, which then holds the real name.
    std::string temporario = AArquivo + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporario.data()); // mode 0600: the backup holds the keys
    if (fd < 0)
        FalharSistema("não foi possível criar a cópia em", PastaDe(AArquivo));
    ::close(fd);
    // Declared outside the block with the connections, so on failure they are closed before the
    // files are removed.
    TDesfazer desfazer;
    IncluirComDiarios(desfazer, temporario);

    TResumoCopia instantaneo;
    {
        TBanco origem(banco, false);
        // The empty file made by mkstemp is a valid empty database, so no create flag is needed.
        TConexao copia = Abrir(temporario, SQLITE_OPEN_READWRITE);
        {
            // The counts and the copy come from the same read snapshot.
            TTransacaoBanco leitura(origem, false);
            // Counting and copying use the same connection inside the open transaction; a document
            // written meanwhile by another connection cannot make the two disagree.
            instantaneo.Documentos = Contar(origem.Bruto(), "documentos");
            instantaneo.Objetos = Contar(origem.Bruto(), "objetos");
            CopiarBanco(origem.Bruto(), copia.get());
            leitura.Confirmar();
        }
        // A single self-contained file, with no write-ahead log beside it.
        Executar(copia.get(), "PRAGMA journal_mode=DELETE");
        Executar(copia.get(), "PRAGMA synchronous=FULL");
        // Both tables and their rows are committed together.
        Executar(copia.get(), "BEGIN IMMEDIATE");
        Executar(copia.get(),
                 "CREATE TABLE copia_meta(chave TEXT PRIMARY KEY, valor TEXT NOT NULL);"
                 "CREATE TABLE copia_arquivos(nome TEXT PRIMARY KEY, "
                 "bytes BLOB NOT NULL, sha256 TEXT NOT NULL)");
        const std::vector<std::pair<std::string, std::string>> meta = {
            {"formato", KFormato},
            {"versao", KVersaoCopia},
            {"criada", TextoUtc(AgoraMs())},
            {"documentos", std::to_string(instantaneo.Documentos)},
            {"objetos", std::to_string(instantaneo.Objetos)}};
        for (const auto& [chave, valor] : meta) {
            TSql sql(copia.get(), "INSERT INTO copia_meta(chave, valor) VALUES(?, ?)");
            sql.Texto(1, chave).Texto(2, valor).Passo();
        }
        for (const auto& [arquivo, bytes] : arquivos) {
            TSql sql(copia.get(),
                     "INSERT INTO copia_arquivos(nome, bytes, sha256) VALUES(?, ?, ?)");
            sql.Texto(1, arquivo.Nome).Blob(2, bytes).Texto(3, Sha256(bytes)).Passo();
        }
        Executar(copia.get(), "COMMIT");
    }

    TConteudo conteudo;
    {
        // Reopens the file read-only, so the check covers what was stored and not the state of the
        // writing connection.
        TConexao leitura = Abrir(temporario, SQLITE_OPEN_READONLY);
        conteudo = Verificar(leitura.get(), AArquivo);
    }
    if (conteudo.Resumo.Documentos != instantaneo.Documentos ||
        conteudo.Resumo.Objetos != instantaneo.Objetos)
        Falhar("a cópia não confere com o banco de " + APasta);
    for (const auto& [arquivo, bytes] : arquivos)
        if (conteudo.Arquivos[arquivo.Nome] != bytes)
            Falhar("a cópia de " + arquivo.Nome + " não confere");

    // The contents reach the disk before the rename gives them the final name. The rename replaces
    // an earlier backup in one step, so a failure up to here leaves that one intact.
    Sincronizar(temporario, O_RDONLY);
    if (::rename(temporario.c_str(), AArquivo.c_str()) != 0)
        FalharSistema("não foi possível gravar", AArquivo);
    desfazer.Concluir();
    Sincronizar(PastaDe(AArquivo), O_RDONLY | O_DIRECTORY);
    return instantaneo;
}

TResumoCopia RestaurarCopia(const std::string& AArquivo, const std::string& APasta) {
    std::error_code erro;
    // symlink_status does not follow a link, so a dangling link counts as existing and is then
    // refused for not being a folder.
    const bool existia = fs::exists(fs::symlink_status(APasta, erro));
    if (existia) {
        if (!fs::is_directory(APasta, erro))
            Falhar(APasta + " não é uma pasta");
        if (!fs::is_empty(APasta, erro) || erro)
            Falhar("a pasta " + APasta +
                   " não está vazia: a restauração só é feita numa pasta nova ou vazia");
    }
    if (!fs::is_regular_file(AArquivo, erro))
        Falhar("não há cópia em " + AArquivo);

    TConexao copia = Abrir(AArquivo, SQLITE_OPEN_READONLY);
    // A damaged backup is refused here, while the target folder is still untouched.
    TConteudo conteudo = Verificar(copia.get(), AArquivo);

    TDesfazer desfazer;
    if (!existia) {
        fs::create_directories(APasta);
        // Registered first and therefore removed last, once its files are gone. A folder that
        // already existed is not registered and stays.
        desfazer.Incluir(APasta);
    }
    // Restricts the folder to its owner before the private keys are written into it.
    fs::permissions(APasta, fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& a : ArquivosDaPasta()) {
        desfazer.Incluir(APasta + "/" + a.Nome);
        GravarNovo(APasta + "/" + a.Nome, conteudo.Arquivos[a.Nome], a.Secreto);
    }

    // Written under another name, so no server takes the folder before it is whole.
    const std::string banco = APasta + "/" + KBanco;
    const std::string parcial = banco + ".restaurando";
    // Both names are needed: a failure before the rename leaves the partial file, and one in the
    // final check leaves the database under its real name, perhaps with side files from opening
    // it.
    IncluirComDiarios(desfazer, banco);
    IncluirComDiarios(desfazer, parcial);
    {
        TConexao destino = Abrir(parcial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        CopiarBanco(copia.get(), destino.get());
        // Without a write-ahead log the database is one file, so renaming that file moves
        // everything.
        Executar(destino.get(), "PRAGMA journal_mode=DELETE");
        Executar(destino.get(), "PRAGMA synchronous=FULL");
        // These tables exist only for the backup; their contents are already in conteudo and on
        // disk as files.
        Executar(destino.get(), "DROP TABLE copia_arquivos; DROP TABLE copia_meta");
    }
    copia.reset();
    Sincronizar(parcial, O_RDONLY);
    if (::rename(parcial.c_str(), banco.c_str()) != 0)
        FalharSistema("não foi possível gravar", banco);
    Sincronizar(APasta, O_RDONLY | O_DIRECTORY);

    // The restored folder must open as this server's own and hold what the backup says.
    TResumoCopia restaurado;
    try {
        // Opened the way the server does, after the rename. The object closes at the end of the
        // try block, before any undo removes the files.
        TArmazem armazem(banco);
        armazem.Ler([&](TBanco& ABanco) {
            const std::string problema = ProblemaDeIntegridade(ABanco.Bruto());
            if (!problema.empty())
                Falhar(banco + " está danificado (" + problema + ")");
            restaurado.Documentos = Contar(ABanco.Bruto(), "documentos");
            restaurado.Objetos = Contar(ABanco.Bruto(), "objetos");
        });
    } catch (const EBanco& e) {
        Falhar(banco + ": " + e.what());
    }
    // Compares with the counts Verificar confirmed in the backup. Until this passes, the restored
    // files remain subject to removal.
    if (restaurado.Documentos != conteudo.Resumo.Documentos ||
        restaurado.Objetos != conteudo.Resumo.Objetos)
        Falhar("a pasta restaurada não confere com a cópia");
    desfazer.Concluir();
    return restaurado;
}

} // namespace zuvi
