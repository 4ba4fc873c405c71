// The member search through the member service against a private zuvi-local over TLS, beside
// what it cannot go below: the indexed SQLite query the store needs, run directly on a copy of
// the same database, plus one keep-alive TLS round trip to the same server. Loopback; prints
// figures.
//   bench_busca_socios [membros] [vezes]

#include "app/uSessao.h"
#include "backend/uZuviApi.h"
#include "bench/uBancada.h"
#include "platform/uHttp.h"
#include "records/uServicos.h"
#include "server/uValor.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sched.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using TRelogio = std::chrono::steady_clock;

double Ms(TRelogio::duration ADuracao) {
    return std::chrono::duration<double, std::milli>(ADuracao).count();
}

double Cronometrar(const std::function<void()>& AAcao) {
    const auto inicio = TRelogio::now();
    AAcao();
    return Ms(TRelogio::now() - inicio);
}

[[noreturn]] void Sair(const std::string& AMensagem) {
    std::fprintf(stderr, "%s\n", AMensagem.c_str());
    std::exit(1);
}

// A snapshot of the live database (the server keeps running) in a file of our own.
void Copiar(const std::string& AOrigem, const std::string& ADestino) {
    sqlite3* origem = nullptr;
    sqlite3* destino = nullptr;
    if (sqlite3_open_v2(AOrigem.c_str(), &origem, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open(ADestino.c_str(), &destino) != SQLITE_OK)
        Sair("cópia: não abriu o banco");
    sqlite3_backup* copia = sqlite3_backup_init(destino, "main", origem, "main");
    if (copia == nullptr || sqlite3_backup_step(copia, -1) != SQLITE_DONE)
        Sair(std::string("cópia: ") + sqlite3_errmsg(destino));
    sqlite3_backup_finish(copia);
    sqlite3_close(origem);
    sqlite3_close(destino);
}

// The query the store needs for a page of a prefix search, straight on its own tables: the
// order index walked from the prefix and each document's row joined (ALinhas), or the same
// with the projected fields extracted by SQLite's JSON functions (for comparison).
class TConsultaDireta {
public:
    TConsultaDireta(const std::string& AArquivo, const std::string& AColecao)
        : FColecao(AColecao) {
        if (sqlite3_open_v2(AArquivo.c_str(), &FDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            Sair("consulta direta: não abriu a cópia");
        const std::string de =
            " FROM valores o CROSS JOIN documentos d ON d.colecao = o.colecao AND d.id = o.id "
            "WHERE o.colecao = ?1 AND o.campo = '=nomeBusca' AND o.valor >= ?2 AND o.valor <= "
            "?3 ORDER BY o.valor, o.id LIMIT ?4";
        Preparar(FLinhas, "SELECT d.caminho, d.dados, d.carimbo" + de);
        std::string campos = "SELECT d.caminho, d.carimbo";
        for (const char* c : {"nome", "nomeBusca", "cpf", "cpfDigits", "matricula",
                              "statusMatricula", "rgp", "cidade"})
            campos += std::string(", json_extract(d.dados, '$.") + c + "')";
        Preparar(FExtraida, campos + de);
    }
    ~TConsultaDireta() {
        sqlite3_finalize(FLinhas);
        sqlite3_finalize(FExtraida);
        sqlite3_close(FDb);
    }
    TConsultaDireta(const TConsultaDireta&) = delete;
    TConsultaDireta& operator=(const TConsultaDireta&) = delete;

    // The rows read, each column copied out as an answer would need it.
    std::size_t Prefixo(const std::string& ATexto, int ALimite, bool ALinhas) {
        sqlite3_stmt* stmt = ALinhas ? FLinhas : FExtraida;
        const std::string de = zuvi::ChaveOrdenavel(TJson(ATexto));
        const std::string ate = zuvi::ChaveOrdenavel(TJson(ATexto + "\xEF\xA3\xBF"));
        sqlite3_bind_text(stmt, 1, FColecao.data(), static_cast<int>(FColecao.size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 2, de.data(), static_cast<int>(de.size()), SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 3, ate.data(), static_cast<int>(ate.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 4, ALimite);
        std::size_t linhas = 0;
        std::vector<std::string> colunas;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            colunas.clear();
            for (int c = 0; c < n; ++c) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                colunas.emplace_back(p ? p : "");
            }
            ++linhas;
        }
        sqlite3_reset(stmt);
        return linhas;
    }

private:
    void Preparar(sqlite3_stmt*& AStmt, const std::string& ASql) {
        if (sqlite3_prepare_v2(FDb, ASql.c_str(), -1, &AStmt, nullptr) != SQLITE_OK)
            Sair("consulta direta: " + std::string(sqlite3_errmsg(FDb)));
    }

    std::string FColecao;
    sqlite3* FDb = nullptr;
    sqlite3_stmt* FLinhas = nullptr;
    sqlite3_stmt* FExtraida = nullptr;
};

void Razao(const char* ANome, const TMedida& AMedida, const TMedida& AReferencia, double AMeta) {
    std::printf("%-48s mediana %5.2fx   p95 %5.2fx   (meta <= %.1fx)\n", ANome,
                AMedida.Mediana / AReferencia.Mediana, AMedida.P95 / AReferencia.P95, AMeta);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int membros = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int vezes = argc > 2 ? std::atoi(argv[2]) : 400;
    TServidorBancada servidor;
    if (!servidor.Pronto())
        return 1;

    TServidorTeste cliente(servidor.Url, servidor.Ca);
    const auto carregado = TenantComBuscas(cliente, membros);
    if (!carregado)
        return 1;
    const TTenantTeste& t = carregado->Tenant;
    const std::string& acesso = carregado->Acesso;
    const std::string colecao = t.Caminho("search_index_representados").toStdString();

    // The program's path: the member service on a logged-in session.
    const auto api = std::make_shared<TZuviApi>(servidor.Url, servidor.Ca);
    const auto sessao = std::make_shared<TSessao>(api, t.Codigo, QStringLiteral("admin"),
                                                  t.Usuario("admin").Senha);
    TSocioServico socios(sessao);

    // The reference: one keep-alive TLS round trip (a 1-document read on a transport of its
    // own)...
    TConfiguracaoHttp configuracao;
    configuracao.ArquivoCa = servidor.Ca;
    THttp http(configuracao);
    TPedidoHttp leitura;
    leitura.Metodo = TMetodoHttp::Post;
    leitura.Endereco = servidor.Url + "/v1/store/get";
    leitura.Cabecalhos = {{"Content-Type", "application/json; charset=utf-8"},
                          {"Authorization", QByteArray("Bearer ") + acesso.c_str()}};
    leitura.Corpo = QByteArray::fromStdString(
        TJson{{"caminhos", {colecao + "/s0000001"}}}.dump());

    const QString prefixo = QStringLiteral("maria sil");
    const QString palavra = QStringLiteral("benedito");
    std::size_t linhasPrefixo = 0, linhasPalavra = 0, linhasDiretas = 0;
    bool temMais = false;
    auto buscar = [&](const QString& ATexto, std::size_t& ALinhas) {
        const TLoteSocios lote = socios.Buscar(ATexto, {});
        ALinhas = static_cast<std::size_t>(lote.Itens.size());
        temMais = temMais || lote.TemMais;
    };
    auto ida = [&] {
        if (http.Enviar(leitura).Status != 200)
            Sair("ida e volta: resposta inesperada");
    };

    // Warm-up: the first query of each kind builds the backend's index.
    for (int i = 0; i < 20; ++i) {
        buscar(prefixo, linhasPrefixo);
        buscar(palavra, linhasPalavra);
        ida();
    }
    // ... and the direct query on the same data, indexes included, copied.
    QTemporaryDir pasta;
    const std::string copia = pasta.filePath("copia.db").toStdString();
    Copiar((servidor.Dados + "/zuvi.db").toStdString(), copia);
    TConsultaDireta direta(copia, colecao);
    for (int i = 0; i < 20; ++i) {
        linhasDiretas = direta.Prefixo("maria sil", TSocioServico::PaginaBusca + 1, true);
        direta.Prefixo("maria sil", TSocioServico::PaginaBusca + 1, false);
    }

    // Interleaved, so a drift of the machine touches every series alike.
    std::vector<double> tPrefixo, tPalavra, tSql, tExtraida, tIda, tReferencia;
    for (int i = 0; i < vezes; ++i) {
        tPrefixo.push_back(Cronometrar([&] { buscar(prefixo, linhasPrefixo); }));
        tPalavra.push_back(Cronometrar([&] { buscar(palavra, linhasPalavra); }));
        tSql.push_back(Cronometrar(
            [&] { direta.Prefixo("maria sil", TSocioServico::PaginaBusca + 1, true); }));
        tExtraida.push_back(Cronometrar(
            [&] { direta.Prefixo("maria sil", TSocioServico::PaginaBusca + 1, false); }));
        tIda.push_back(Cronometrar(ida));
        tReferencia.push_back(tSql.back() + tIda.back());
    }

    cpu_set_t nucleos;
    CPU_ZERO(&nucleos);
    sched_getaffinity(0, sizeof nucleos, &nucleos);
    std::printf("busca de sócios: %d sócios no zuvi-local, %d núcleos, TLS em loopback\n\n",
                membros, CPU_COUNT(&nucleos));
    const TMedida prefixoM = Resumir(tPrefixo), palavraM = Resumir(tPalavra),
                  sqlM = Resumir(tSql), idaM = Resumir(tIda),
                  referenciaM = Resumir(tReferencia);
    const std::size_t n = static_cast<std::size_t>(vezes);
    Mostrar("(a) prefixo \"maria sil\", TSocioServico", prefixoM, n);
    Mostrar("(b) palavra \"benedito\" (duas consultas)", palavraM, n);
    Mostrar("(c) consulta SQLite direta na cópia", sqlM, n);
    Mostrar("    (a mesma com json_extract dos 8 campos)", Resumir(tExtraida), n);
    Mostrar("    ida e volta TLS (get de 1 documento)", idaM, n);
    Mostrar("    referência: consulta + ida e volta", referenciaM, n);
    std::printf("(linhas: prefixo %zu%s, palavra %zu, consulta direta %zu)\n\n", linhasPrefixo,
                temMais ? " e há mais" : "", linhasPalavra, linhasDiretas);
    Razao("(a) / referência", prefixoM, referenciaM, 2.0);
    Razao("(b) / referência", palavraM, referenciaM, 2.5);
    return 0;
}
