// The member list over 100,000 members on the local backend: time from a name prefix given to
// the list until its first page is shown, and from scrolling to the end until the next page is
// shown. Offscreen, loopback; prints figures.
//   bench_lista_socios [membros]

#include "app/uContexto.h"
#include "app/uSessao.h"
#include "backend/uZuviApi.h"
#include "bench/uBancada.h"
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
    TServidorBancada servidor;
    if (!servidor.Pronto())
        return 1;
    const QString url = servidor.Url, ca = servidor.Ca;

    TServidorTeste cliente(url, ca);
    const auto carregado = TenantComBuscas(cliente, membros);
    if (!carregado)
        return 1;
    const TTenantTeste& t = carregado->Tenant;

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

    return 0;
}
