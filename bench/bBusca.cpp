// The global search over 100,000 members on the local backend: from the last keystroke of a
// text to the drop-down showing the members found (the 300 ms pause the bar waits for after
// typing left out), and how long the keystroke itself holds the interface. Offscreen, loopback;
// prints figures.
//   bench_busca [membros]

#include "app/uContexto.h"
#include "app/uSessao.h"
#include "backend/uZuviApi.h"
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

struct TMedida {
    double Mediana, P95, Maximo;
};

TMedida Resumir(std::vector<double> AValores) {
    std::sort(AValores.begin(), AValores.end());
    return {AValores[AValores.size() / 2],
            AValores[std::min(AValores.size() - 1, AValores.size() * 95 / 100)], AValores.back()};
}

void Mostrar(const char* ANome, const TMedida& AMedida, std::size_t AVezes) {
    std::printf("%-44s mediana %7.2f ms   p95 %7.2f ms   máx %7.2f ms   (%zu vezes)\n", ANome,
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

    servidor.terminate();
    servidor.waitForFinished(30000);
    return 0;
}
