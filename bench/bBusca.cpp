// The global search over 100,000 members on the local backend: from the last keystroke of a
// text to the drop-down showing the members found (the 300 ms pause the bar waits for after
// typing left out), and how long the keystroke itself holds the interface. Offscreen, loopback;
// prints figures.
//   bench_busca [membros]

#include "app/uContexto.h"
#include "app/uSessao.h"
#include "backend/uZuviApi.h"
#include "bench/uBancada.h"
#include "members/uBusca.h"
#include "members/uListaSocios.h"
#include "tests/server/apoio/uServidorTeste.h"
#include "ui/uListaCartoes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// The keystroke as the edit receives it.
void Teclar(QLineEdit* AEdicao, QChar ALetra) {
    QKeyEvent aperto(QEvent::KeyPress, 0, Qt::NoModifier, QString(ALetra));
    QCoreApplication::sendEvent(AEdicao, &aperto);
    QKeyEvent soltura(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ALetra));
    QCoreApplication::sendEvent(AEdicao, &soltura);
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
    // The main window's foot: the bar under a page area, the drop-down opening above it.
    QWidget janela;
    janela.resize(1280, 760);
    auto* barra = new TBarraBusca(&janela);
    barra->setGeometry(0, 704, 1280, 56);
    TBusca busca(barra, contexto, [] { return nullptr; }, {});
    janela.show();
    TListaSocios* suspensa = busca.Suspensa();
    QLineEdit* edicao = barra->Edicao();

    std::printf("busca global: %d sócios no zuvi-local, TLS em loopback, tela offscreen\n"
                "(a espera de %d ms depois da última tecla fica de fora)\n\n",
                membros, TBusca::Espera);

    // Types ATexto but its last letter, then measures that letter: the keystroke alone, and
    // from the keystroke to the drop-down painted with what was found.
    QElapsedTimer relogio;
    auto medir = [&](const QString& ATexto, double& ATecla) {
        busca.Limpar();
        edicao->setText(ATexto.chopped(1));
        relogio.start();
        Teclar(edicao, ATexto.back());
        ATecla = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
        busca.AplicarAgora();
        while (suspensa->Carregando())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        suspensa->Cartoes()->viewport()->repaint();
        return static_cast<double>(relogio.nsecsElapsed()) / 1e6;
    };

    // Warm-up: the first query of each kind builds the backend's index.
    double tecla = 0;
    for (const char* texto : {"maria", "maria sil", "100.000.079", "mensalidade maria"})
        medir(QString::fromUtf8(texto), tecla);

    const struct {
        const char* Rotulo;
        const char* Texto;
    } buscas[] = {
        {"prefixo \"maria sil\"", "maria sil"},
        {"prefixo \"jose santos ol\"", "jose santos ol"},
        {"palavra \"benedito\" (duas consultas)", "benedito"},
        {"CPF \"100.000.079\"", "100.000.079"},
        {"ação e nome \"novo luzia\"", "novo luzia"},
        {"ação \"mensalidade\"", "mensalidade"},
    };
    std::vector<double> teclas;
    for (const auto& b : buscas) {
        std::vector<double> tempos;
        for (int i = 0; i < 40; ++i) {
            tempos.push_back(medir(QString::fromUtf8(b.Texto), tecla));
            teclas.push_back(tecla);
        }
        char rotulo[96];
        std::snprintf(rotulo, sizeof rotulo, "tecla → lista: %s", b.Rotulo);
        Mostrar(rotulo, Resumir(tempos), tempos.size());
        std::printf("%-44s %zu ações, %zu sócios%s\n", "",
                    static_cast<std::size_t>(suspensa->Acoes().size()),
                    static_cast<std::size_t>(suspensa->Itens().size()),
                    suspensa->TemMais() ? ", há mais" : "");
    }
    Mostrar("a tecla em si (o que segura a digitação)", Resumir(teclas), teclas.size());

    return 0;
}
