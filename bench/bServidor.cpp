// zuvi-local figures on this machine: commit latency and throughput, a read of 100 documents,
// a prefix search and a 1000-row page over 100,000 members. Loopback only; prints figures.
//   bench_servidor [membros]

#include "bench/uBancada.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

using TRelogio = std::chrono::steady_clock;

// Converts to a fractional count, so times under a millisecond do not collapse to zero.
double Ms(TRelogio::duration ADuracao) {
    return std::chrono::duration<double, std::milli>(ADuracao).count();
}

// Milliseconds. The shared header has a type of the same name that holds a maximum; this one,
// local to the file, holds the minimum instead.
struct TMedida {
    double Mediana, P95, Minimo;
};

// Times each call on its own and sorts the times, so the figures are read by position. AVezes must
// be at least 1. Whatever the action does, including its check of the answer, is part of the time.
TMedida Medir(int AVezes, const std::function<void()>& AAcao) {
    std::vector<double> t;
    for (int i = 0; i < AVezes; ++i) {
        auto inicio = TRelogio::now();
        AAcao();
        t.push_back(Ms(TRelogio::now() - inicio));
    }
    std::sort(t.begin(), t.end());
    // For 300 runs these are positions 150, 285 and 0 of the sorted times. The bound keeps the
    // index inside the list, and a single run gives the same value three times.
    return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)], t.front()};
}

// The shared header's function of the same name takes a third argument, so calls with two
// arguments reach this one.
void Mostrar(const char* ANome, const TMedida& AMedida) {
    std::printf("%-52s mediana %8.2f ms   p95 %8.2f ms   mín %8.2f ms\n", ANome, AMedida.Mediana,
                AMedida.P95, AMedida.Minimo);
}

// Ends the program with the status and the first 300 bytes of the answer, so a refused request
// cannot pass for a fast one in the figures.
void Exigir(const TRespostaTeste& AResposta, const char* AOnde) {
    if (AResposta.Status != 200) {
        std::fprintf(stderr, "%s: %d %s\n", AOnde, AResposta.Status,
                     AResposta.Corpo.substr(0, 300).c_str());
        std::exit(1);
    }
}

std::string Nome(std::mt19937& AGerador) {
    static const char* nomes[] = {"maria",  "jose",   "ana",   "joao",     "antonio",   "francisca",
                                  "carlos", "paulo",  "lucia", "raimundo", "sebastiao", "rita",
                                  "pedro",  "marcos", "luzia", "benedito", "teresa",    "manoel"};
    static const char* sobrenomes[] = {"silva",     "santos",  "oliveira",   "souza",
                                       "lima",      "pereira", "costa",      "ferreira",
                                       "rodrigues", "almeida", "nascimento", "carvalho",
                                       "araujo",    "ribeiro", "barbosa",    "cardoso"};
    // Both ends are included, so the limits are the array sizes minus one (18 names, 16 surnames)
    // and must follow any change to the lists.
    std::uniform_int_distribution<int> n(0, 17), s(0, 15);
    // Gives at most 18 x 16 x 16 = 4608 different names, so with 100,000 members some 22 share
    // each one. Searches and pages by name therefore meet many ties.
    return std::string(nomes[n(AGerador)]) + " " + sobrenomes[s(AGerador)] + " " +
           sobrenomes[s(AGerador)];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int membros = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Starts the backend on a temporary folder and stops it when destroyed. It is declared before
    // the client, so it outlives it.
    TServidorBancada servidor;
    // Without an address there is no server to measure: preparing the data folder or waiting for
    // the port file did not succeed.
    if (!servidor.Pronto())
        return 1;
    const QString url = servidor.Url, ca = servidor.Ca;

    TServidorTeste cliente(url, ca);
    TTenantTeste t = cliente.NovoTenant();
    // One login serves the whole program; the token is read by the client threads further down and
    // is not changed after this.
    const std::string acesso =
        cliente.Entrar(t.Codigo, "admin", t.Usuario("admin").Senha)["acesso"];
    const std::string indice = t.Caminho("search_index_representados").toStdString();

    std::printf("zuvi-local: %u núcleos, %d sócios, TLS em loopback\n\n",
                std::thread::hardware_concurrency(), membros);

    // Load the members in batches of 500.
    std::mt19937 gerador(7);
    // Kept in creation order, which is also the sorted order of the ids; the reads by id below
    // pick from it by position.
    std::vector<std::string> ids;
    // The load time includes drawing the names and building the JSON, not just the commits.
    auto inicio = TRelogio::now();
    // The counter advances in the inner loop, so the last batch takes what is left: 1200 members
    // go as 500, 500 and 200.
    for (int feitos = 0; feitos < membros;) {
        TJson escritas = TJson::array();
        for (int k = 0; k < 500 && feitos < membros; ++k, ++feitos) {
            char id[24];
            // Padding to seven digits makes text order equal to number order: "s0000042" comes
            // before "s0000100". Paging by id depends on that.
            std::snprintf(id, sizeof id, "s%07d", feitos);
            ids.push_back(id);
            // The same text goes into nome and nomeBusca, so the field that is searched matches
            // the one that is shown.
            std::string nome = Nome(gerador);
            escritas.push_back({{"tipo", "set"},
                                {"caminho", indice + "/" + id},
                                {"dados",
                                 {{"nome", nome},
                                  {"nomeBusca", nome},
                                  {"cpfDigits", std::to_string(10000000000LL + feitos * 7919LL)},
                                  {"statusMatricula", "Ativo"},
                                  {"updatedAt", {{"§op", "serverTimestamp"}}}}}});
        }
        Exigir(cliente.Post("/v1/store/commit", {{"escritas", escritas}}, acesso), "carga");
    }
    double carga = Ms(TRelogio::now() - inicio);
    // Documents over seconds: 100,000 in 20,000 ms print 5000 per second.
    std::printf("%-52s %8.0f documentos/s (%.1f s)\n", "carga em lotes de 500",
                membros / (carga / 1000), carga / 1000);

    // One write per commit, one client.
    int n = 0;
    Mostrar("commit de 1 documento (latência)", Medir(300, [&] {
                // Braces evaluate from left to right, so the path uses n before the increment and
                // the data after it: the first write goes to "lat0" with n = 1. The remainder
                // cycles over 50 documents, so most of the 300 commits rewrite an existing one.
                TJson e = {{"tipo", "set"},
                           {"caminho", t.Caminho("representados/lat").toStdString() +
                                           std::to_string(n++ % 50)},
                           {"dados", {{"n", n}, {"updatedAt", {{"§op", "serverTimestamp"}}}}}};
                Exigir(cliente.Post("/v1/store/commit", {{"escritas", TJson::array({e})}}, acesso),
                       "commit");
            }));

    // Throughput: several clients at once, each on its own connection.
    for (int clientes : {1, 4, 8}) {
        // Fixed per client, so the total work grows with the clients: 200, 800 and 1600 commits.
        const int porCliente = 200;
        std::vector<std::thread> linhas;
        // Started before the threads, so creating them and their clients counts in the throughput.
        auto t0 = TRelogio::now();
        // Each thread copies c, because the loop changes it while threads are starting. The rest
        // is held by reference, which holds up because the threads are joined before those
        // variables go away.
        for (int c = 0; c < clientes; ++c)
            linhas.emplace_back([&, c] {
                // One client object per thread, so the threads share no connection and do not wait
                // for each other on this side.
                TServidorTeste proprio(url, ca);
                for (int i = 0; i < porCliente; ++i) {
                    // The client number is part of the path, so clients in the same round do not
                    // write the same document. Client 3 at i = 45 writes "v3_5", and each one
                    // cycles over 20 documents.
                    TJson e = {{"tipo", "set"},
                               {"caminho", t.Caminho("representados/v").toStdString() +
                                               std::to_string(c) + "_" + std::to_string(i % 20)},
                               {"dados", {{"i", i}}}};
                    Exigir(
                        proprio.Post("/v1/store/commit", {{"escritas", TJson::array({e})}}, acesso),
                        "vazão");
                }
            });
        // Waits for the slowest client; the clock is read after that, so the figure covers the
        // complete set of commits.
        for (auto& l : linhas)
            l.join();
        double total = Ms(TRelogio::now() - t0);
        char rotulo[64];
        std::snprintf(rotulo, sizeof rotulo, "vazão de commits, %d cliente(s)", clientes);
        std::printf("%-52s %8.0f commits/s\n", rotulo, clientes * porCliente / (total / 1000));
    }

    // A read of 100 documents in one request.
    TJson caminhos = TJson::array();
    // Spreads the 100 reads evenly over the members instead of taking neighbours: with 100,000 of
    // them, i = 37 reads position 37,000. With fewer than 100 members, positions repeat.
    for (int i = 0; i < 100; ++i)
        caminhos.push_back(indice + "/" + ids[static_cast<std::size_t>(i) * ids.size() / 100]);
    Mostrar("get de 100 documentos", Medir(100, [&] {
                Exigir(cliente.Post("/v1/store/get", {{"caminhos", caminhos}}, acesso), "get");
            }));

    // Prefix searches as the member search sends them (the first one builds the index).
    auto prefixo = [&](const std::string& ATexto, int ALimite, const TJson& ACursor) {
        // A prefix search is written as a range: from the prefix itself to the prefix followed by
        // bytes above those of the letters and spaces in the names. Compared by bytes, "maria
        // silva souza" lies between the two ends for "maria sil".
        TJson q = {{"caminho", indice},
                   {"ordem", {{{"campo", "nomeBusca"}, {"desc", false}}}},
                   {"inicio", {{"valores", {ATexto}}, {"incluir", true}}},
                   {"fim", {{"valores", {ATexto + "\xEF\xA3\xBF"}}, {"incluir", true}}},
                   {"limite", ALimite},
                   {"campos", {"nome", "nomeBusca", "cpfDigits", "statusMatricula"}}};
        // A cursor replaces the start of the range while the end stays, so a following page would
        // still stop at the prefix. The empty braces passed below make a null value, which keeps
        // the prefix as the start.
        if (!ACursor.is_null())
            q["inicio"] = ACursor;
        TRespostaTeste r = cliente.Post("/v1/store/query", q, acesso);
        Exigir(r, "consulta");
        return r.Json["docs"].size();
    };
    // A single run, because only one search can be the first; median, p95 and minimum therefore
    // show the same number.
    Mostrar("primeira busca por prefixo (índice feito na carga)",
            Medir(1, [&] { prefixo("mar", 51, {}); }));
    Mostrar("busca por prefixo \"maria sil\", 51 linhas",
            Medir(100, [&] { prefixo("maria sil", 51, {}); }));
    // The prefix reaches into the third word and fits one name of the lists, "jose santos
    // oliveira". With 100,000 members about 22 are expected, so the limit of 51 is not what ends
    // this search.
    Mostrar("busca por prefixo \"jose santos ol\", 51 linhas",
            Medir(100, [&] { prefixo("jose santos ol", 51, {}); }));
    // Carries a name and a document id, since a name alone cannot tell apart members who share it.
    // Nobody is called just "lucia", so in name order the rows after this point start with the
    // full names beginning with it.
    TJson cursor = {{"valores", {"lucia"}}, {"doc", "s0050000"}, {"incluir", false}};
    std::size_t linhasPagina = 0;
    Mostrar("página de 1000 linhas por nome, no meio", Medir(30, [&] {
                TJson q = {{"caminho", indice},
                           {"ordem", {{{"campo", "nomeBusca"}, {"desc", false}}}},
                           {"inicio", cursor},
                           {"limite", 1000}};
                TRespostaTeste r = cliente.Post("/v1/store/query", q, acesso);
                Exigir(r, "página");
                // Keeps the count of the last run; printed at the end, it shows whether the timed
                // page really had its 1000 rows.
                linhasPagina = r.Json["docs"].size();
            }));
    // Starts after the middle id, which is itself excluded: with 100,000 members that is
    // "s0050000", so the first row is "s0050001". It asks for two fields, whereas the page by name
    // asks for whole documents.
    Mostrar("página de 1000 linhas por id (leitura completa)", Medir(30, [&] {
                TJson q = {{"caminho", indice},
                           {"ordem", {{{"campo", "__name__"}, {"desc", false}}}},
                           {"inicio", {{"valores", {ids[ids.size() / 2]}}, {"incluir", false}}},
                           {"limite", 1000},
                           {"campos", {"nome", "nomeBusca"}}};
                Exigir(cliente.Post("/v1/store/query", q, acesso), "página por id");
            }));
    std::printf("\n(linhas na página por nome: %zu)\n", linhasPagina);

    return 0;
}
