// The member list over 100,000 members on the local backend: time from a name prefix given to
// the list until its first page is shown, and from scrolling to the end until the next page is
// shown. Offscreen, loopback; prints figures.
//   bench_lista_socios [membros]

#include "app/uContexto.h"
#include "app/uSessao.h"
#include "backend/uZuviApi.h"
#include "members/uListaSocios.h"
#include "tests/server/apoio/uServidorTeste.h"
#include "ui/uListaCartoes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct TMedida {
    double Mediana, P95, Maximo;
};

TMedida Resumir(std::vector<double> AValores) {
    std::sort(AValores.begin(), AValores.end());
    return {AValores[AValores.size() / 2],
            AValores[std::min(AValores.size() - 1, AValores.size() * 95 / 100)], AValores.back()};
}

void Mostrar(const char* ANome, const TMedida& AMedida, std::size_t AVezes) {
    std::printf("%-48s mediana %7.2f ms   p95 %7.2f ms   máx %7.2f ms   (%zu vezes)\n", ANome,
                AMedida.Mediana, AMedida.P95, AMedida.Maximo, AVezes);
}

std::string Nome(std::mt19937& AGerador) {
    static const char* nomes[] = {"maria",  "jose",   "ana",   "joao",     "antonio",   "francisca",
                                  "carlos", "paulo",  "lucia", "raimundo", "sebastiao", "rita",
                                  "pedro",  "marcos", "luzia", "benedito", "teresa",    "manoel"};
    static const char* sobrenomes[] = {"silva",     "santos",  "oliveira",   "souza",
                                       "lima",      "pereira", "costa",      "ferreira",
                                       "rodrigues", "almeida", "nascimento", "carvalho",
                                       "araujo",    "ribeiro", "barbosa",    "cardoso"};
    std::uniform_int_distribution<int> n(0, 17), s(0, 15);
    return std::string(nomes[n(AGerador)]) + " " + sobrenomes[s(AGerador)] + " " +
           sobrenomes[s(AGerador)];
}

TJson Partes(const std::string& ANome) {
    TJson partes = TJson::array();
    std::size_t inicio = 0;
    while (inicio < ANome.size()) {
        const std::size_t fim = std::min(ANome.find(' ', inicio), ANome.size());
        partes.push_back(ANome.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return partes;
}

// Runs the event loop until the list has applied a page, then paints it as the screen would.
double AteMostrar(TListaSocios& ALista, int& AMudou, const QElapsedTimer& ARelogio) {
    const int antes = AMudou;
    while (AMudou == antes)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ALista.Cartoes()->viewport()->repaint();
    return static_cast<double>(ARelogio.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int membros = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString programa = QStringLiteral(TARVELIM_BINARIOS "/server/zuvi-local");

    QTemporaryDir pasta;
    const QString dados = pasta.filePath("dados"), porta = pasta.filePath("porta");
    if (QProcess::execute(programa, {"init", "--dados", dados}) != 0)
        return 1;
    QProcess servidor;
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start(programa, {"serve", "--dados", dados, "--testes", "--porta", "0",
                              "--arquivo-porta", porta});
    for (int i = 0; i < 400 && !QFile::exists(porta); ++i)
        QThread::msleep(25);
    QFile f(porta);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QString url = "https://127.0.0.1:" + QString::fromUtf8(f.readAll()).trimmed();
    const QString ca = dados + "/ca.pem";

    TServidorTeste cliente(url, ca);
    const TTenantTeste t = cliente.NovoTenant();
    const std::string acesso =
        cliente.Entrar(t.Codigo, "admin", t.Usuario("admin").Senha)["acesso"];
    const std::string indice = t.Caminho("search_index_representados").toStdString();

    // The search entries as the member save writes the fields the list reads.
    std::mt19937 gerador(7);
    for (int feitos = 0; feitos < membros;) {
        TJson escritas = TJson::array();
        for (int k = 0; k < 500 && feitos < membros; ++k, ++feitos) {
            char id[24];
            std::snprintf(id, sizeof id, "s%07d", feitos);
            const std::string nome = Nome(gerador);
            const std::string cpf = std::to_string(10000000000LL + feitos * 7919LL);
            escritas.push_back({{"tipo", "set"},
                                {"caminho", indice + "/" + id},
                                {"dados",
                                 {{"nomeBusca", nome},
                                  {"nomeParts", Partes(nome)},
                                  {"cpfDigits", cpf},
                                  {"statusMatricula", "Ativo"},
                                  {"nome", nome},
                                  {"cpf", cpf},
                                  {"matricula", std::to_string(feitos + 1)}}}});
        }
        const TRespostaTeste r = cliente.Post("/v1/store/commit", {{"escritas", escritas}}, acesso);
        if (r.Status != 200) {
            std::fprintf(stderr, "carga: %d %s\n", r.Status, r.Corpo.substr(0, 300).c_str());
            return 1;
        }
    }

    const auto api = std::make_shared<TZuviApi>(url, ca);
    TContexto contexto(std::make_shared<TSessao>(api, t.Codigo, QStringLiteral("admin"),
                                                 t.Usuario("admin").Senha));
    TListaSocios lista(nullptr, contexto);
    lista.resize(400, 588);
    lista.show();
    int mudou = 0;
    lista.AoMudar = [&] { ++mudou; };
    QElapsedTimer relogio;

    std::printf("lista de sócios: %d sócios no zuvi-local, TLS em loopback, tela offscreen\n\n",
                membros);

    // Warm-up: the first query of each kind builds the backend's index.
    for (const char* texto : {"", "maria", "maria sil", "100.000.079"}) {
        relogio.start();
        lista.Filtrar({texto, texto, {}, false});
        AteMostrar(lista, mudou, relogio);
    }

    const struct {
        const char* Rotulo;
        const char* Texto;
    } buscas[] = {
        {"todos, em ordem de nome", ""},
        {"prefixo \"maria sil\"", "maria sil"},
        {"prefixo \"jose santos ol\"", "jose santos ol"},
        {"prefixo \"ana c\"", "ana c"},
        {"palavra \"benedito\" (duas consultas)", "benedito"},
        {"CPF \"100.000.079\"", "100.000.079"},
    };
    for (const auto& busca : buscas) {
        std::vector<double> tempos;
        for (int i = 0; i < 40; ++i) {
            relogio.start();
            lista.Filtrar({busca.Texto, busca.Texto, {}, false});
            tempos.push_back(AteMostrar(lista, mudou, relogio));
        }
        char rotulo[96];
        std::snprintf(rotulo, sizeof rotulo, "1ª página: %s", busca.Rotulo);
        Mostrar(rotulo, Resumir(tempos), tempos.size());
        std::printf("%-48s %zu linhas%s\n", "", static_cast<std::size_t>(lista.Itens().size()),
                    lista.TemMais() ? ", há mais" : "");
    }

    // Scrolling to the end again and again, all members in name order.
    lista.Filtrar({});
    relogio.start();
    AteMostrar(lista, mudou, relogio);
    std::vector<double> tempos;
    TListaCartoes* cartoes = lista.Cartoes();
    for (int pagina = 0; pagina < 200 && lista.TemMais(); ++pagina) {
        relogio.start();
        cartoes->SetTopo(std::max(0, cartoes->Quantidade() - cartoes->Visiveis()));
        if (!lista.Carregando()) {
            std::fprintf(stderr, "o fim da lista não pediu a página seguinte\n");
            return 1;
        }
        tempos.push_back(AteMostrar(lista, mudou, relogio));
    }
    Mostrar("próxima página ao rolar até o fim", Resumir(tempos), tempos.size());
    std::printf("%-48s %zu linhas carregadas\n", "",
                static_cast<std::size_t>(lista.Itens().size()));

    servidor.terminate();
    servidor.waitForFinished(30000);
    return 0;
}
