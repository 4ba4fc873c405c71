// A member search through the backend client while a 5 MiB picture uploads on another thread,
// against the same search alone, on a private zuvi-local over loopback TLS; prints figures.
//   bench_busca_envio [membros] [vezes]

#include "app/uSessao.h"
#include "backend/uZuviApi.h"
#include "bench/uBancada.h"
#include "records/uServicos.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

// Goes through nanoseconds to keep the fraction that whole milliseconds would lose: 2,500,000 ns
// gives 2.5.
double Ms(const QElapsedTimer& ARelogio) {
    return static_cast<double>(ARelogio.nsecsElapsed()) / 1e6;
}

// Envios counts the uploads that finished, which depends on how long the searches took and not on
// AVezes.
struct TFiguras {
    TMedida Sozinha, ComEnvio, Envio;
    std::size_t Envios = 0;
};

// AVezes searches of ATexto alone, then AVezes more while uploads of AFoto follow one another;
// a random pause between searches spreads them over the phases of an upload.
TFiguras Medir(const std::shared_ptr<ISessao>& ASessao, TSocioServico& AServico,
               const QString& ATexto, const QByteArray& AFoto, int AVezes) {
    // The fixed seed repeats the same pauses on each call. The second round continues the
    // sequence, so its pauses differ from the first round's. A pause lasts at most 3 ms and falls
    // outside the measured time.
    std::mt19937 gerador(11);
    std::uniform_int_distribution<int> pausa(0, 3000);
    // Times one whole Buscar call. An empty result only prints a warning, and its time still
    // enters the figures.
    auto buscar = [&] {
        QElapsedTimer relogio;
        relogio.start();
        const TLoteSocios lote = AServico.Buscar(ATexto, {});
        if (lote.Itens.isEmpty())
            std::fprintf(stderr, "busca sem resultado\n");
        return Ms(relogio);
    };
    TFiguras f;
    std::vector<double> tempos;
    for (int i = 0; i < AVezes; ++i) {
        tempos.push_back(buscar());
        std::this_thread::sleep_for(std::chrono::microseconds(pausa(gerador)));
    }
    f.Sozinha = Resumir(tempos);

    // The two flags are the only data both threads touch while the uploads run. The plain vector
    // envios belongs to the upload thread until the join.
    std::atomic<bool> parar = false;
    std::atomic<int> enviando = 0;
    std::vector<double> envios;
    std::thread envio([&] {
        const QString caminho = ASessao->Caminho(QStringLiteral("grafica/imagens/bancada.jpg"));
        while (!parar) {
            QElapsedTimer relogio;
            relogio.start();
            // Set before the call, so the waiting thread is released as the first upload begins
            // and not once it has ended.
            enviando = 1;
            ASessao->Api()->Enviar(caminho, AFoto, QStringLiteral("image/jpeg"));
            envios.push_back(Ms(relogio));
        }
    });
    // Without this wait the first searches could run before the upload thread has started and be
    // counted as made during an upload.
    while (enviando == 0)
        std::this_thread::yield();
    tempos.clear();
    for (int i = 0; i < AVezes; ++i) {
        tempos.push_back(buscar());
        std::this_thread::sleep_for(std::chrono::microseconds(pausa(gerador)));
    }
    // The flag is read only between uploads, so the join waits for the one in flight, whose time
    // is still recorded. The join must come before envios is read below.
    parar = true;
    envio.join();
    f.ComEnvio = Resumir(tempos);
    f.Envio = Resumir(envios);
    f.Envios = envios.size();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int membros = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int vezes = argc > 2 ? std::atoi(argv[2]) : 200;
    // Declared before the clients, so it is destroyed after them.
    TServidorBancada servidor;
    if (!servidor.Pronto())
        return 1;

    TServidorTeste cliente(servidor.Url, servidor.Ca);
    const auto carregado = TenantComBuscas(cliente, membros);
    if (!carregado)
        return 1;
    const TTenantTeste& t = carregado->Tenant;

    // Incompressible, as a photograph is.
    QByteArray foto(5 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same picture in every run.
    std::mt19937 gerador(3);
    for (char& c : foto)
        c = static_cast<char>(gerador());
    // The two bytes that open a JPEG, matching the image/jpeg type sent with the upload; the rest
    // stays random.
    foto[0] = static_cast<char>(0xFF);
    foto[1] = static_cast<char>(0xD8);

    std::printf("busca de sócios com envio de foto de 5 MiB: %d sócios no zuvi-local, TLS em "
                "loopback, %d buscas de cada\n\n",
                membros, vezes);

    // One connection (every request waits behind the one in flight) against the program's.
    for (const int conexoes : {1, TZuviApi::Conexoes}) {
        std::printf("--- cliente com %d conexão(ões)\n", conexoes);
        // Each connection count gets its own client and login, so no connection carries over from
        // the previous round. The empty factory and clock select the defaults.
        const auto api = std::make_shared<TZuviApi>(servidor.Url, servidor.Ca, TFabricaHttp(),
                                                    TRelogio(), conexoes);
        const auto sessao = std::make_shared<TSessao>(api, t.Codigo, QStringLiteral("admin"),
                                                      t.Usuario("admin").Senha);
        TSocioServico servico(sessao);
        // Warm-up: the first query of each kind builds the backend's index.
        for (const char* texto : {"maria sil", "benedito"})
            for (int i = 0; i < 5; ++i)
                servico.Buscar(QString::fromUtf8(texto), {});

        const struct {
            const char* Rotulo;
            const char* Texto;
        } buscas[] = {
            {"prefixo \"maria sil\"", "maria sil"},
            {"palavra \"benedito\" (2 consultas)", "benedito"},
        };
        for (const auto& b : buscas) {
            const TFiguras f = Medir(sessao, servico, QString::fromUtf8(b.Texto), foto, vezes);
            char rotulo[96];
            std::snprintf(rotulo, sizeof rotulo, "%s, sozinha", b.Rotulo);
            Mostrar(rotulo, f.Sozinha, vezes);
            std::snprintf(rotulo, sizeof rotulo, "%s, durante o envio", b.Rotulo);
            Mostrar(rotulo, f.ComEnvio, vezes);
            // The sample count here is the number of uploads, not vezes.
            Mostrar("  envio de 5 MiB (ao mesmo tempo)", f.Envio, f.Envios);
            // Medians of 4 ms alone and 6 ms during uploads print 1.50x. The target is only
            // printed: a higher ratio does not change the exit code.
            std::printf("  razão durante o envio / sozinha: mediana %.2fx   p95 %.2fx   (meta <= "
                        "1,5x)\n\n",
                        f.ComEnvio.Mediana / f.Sozinha.Mediana, f.ComEnvio.P95 / f.Sozinha.P95);
        }
    }
    return 0;
}
