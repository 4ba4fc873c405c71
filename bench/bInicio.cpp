// Start-up and memory of the program against a bare Qt window (bench_janela_nua), in the same
// run: the time from starting the process to its first window painted (the login window), and
// the resident memory (VmRSS) once the main window is shown after logging in to a private
// zuvi-local with the demonstration data, against the bare window at the main window's size.
// Offscreen always; on the display as well when DISPLAY is set (e.g. under xvfb-run -a).
//   bench_inicio [vezes] [programa]    (programa: another build of tarvelim, to compare)
// With TARVELIM_MAPAS=N set, the N mappings whose resident size differs most between the program
// and the bare window are listed too (from /proc/PID/smaps of the last memory run), with the
// threads of each.

#include "bench/uBancada.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Runs the program and a bare window as child processes and compares their start-up time and
// resident memory. Each child is a TFilho that reports its windows as "janela WxH" lines on its
// standard output, and the time such a line arrives, less the time of the spawn, is the start-up
// time. The size read from the program's line becomes the arguments of the bare window, so the
// program must run first in each pair. Memory, mappings and thread counts come from /proc while
// the child is still alive, that is, before its TFilho leaves scope.
extern char** environ;

namespace {

// Milliseconds on the monotonic clock, which setting the system time does not move; only
// differences between two calls mean anything.
double Agora() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A child with its standard input and output on pipes; killed with the object.
class TFilho {
public:
    // Starts the program with both pipes in place, then writes AEntrada and closes that pipe. A
    // failure does not throw: FPid stays at -1, and EsperarJanela then returns a negative time.
    TFilho(const std::vector<std::string>& AArgumentos, const std::vector<std::string>& AAmbiente,
           const std::string& AEntrada) {
        int entrada[2], saida[2];
        // Close-on-exec keeps the pipe ends from leaking into the child; the copies made by
        // adddup2 below lose the flag and survive as its descriptors 0 and 1.
        if (pipe2(entrada, O_CLOEXEC) != 0 || pipe2(saida, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, entrada[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&acoes, saida[1], STDOUT_FILENO);
        // These arrays only borrow the strings' memory, which the caller's vectors keep alive
        // through the spawn. Both must end in a null pointer.
        std::vector<char*> argv, envp;
        for (const std::string& a : AArgumentos)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : AAmbiente)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // Taken before the spawn, so creating the process counts as start-up time.
        Inicio = Agora();
        if (posix_spawn(&FPid, argv[0], &acoes, nullptr, argv.data(), envp.data()) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&acoes);
        close(entrada[0]);
        // With the parent's copy of the write end closed, read reports end of file once the child
        // is gone, instead of waiting until the time limit.
        close(saida[1]);
        FSaida = saida[0];
        if (!AEntrada.empty() && write(entrada[1], AEntrada.data(), AEntrada.size()) < 0)
            std::perror("write");
        // Closing gives the child end of file after AEntrada, or at once when it is empty.
        close(entrada[1]);
    }
    ~TFilho() {
        // The guard matters: kill with -1 would signal every process the user may signal. waitpid
        // then reaps the child, so it has ended before the next one is started.
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        if (FSaida >= 0)
            close(FSaida);
    }
    TFilho(const TFilho&) = delete;
    TFilho& operator=(const TFilho&) = delete;

    // The moment the next "janela ..." line arrived (the line in ALinha); negative after
    // AEspera ms without one or when the child ended.
    double EsperarJanela(int AEspera, std::string& ALinha) {
        // One limit for the whole call: lines of other kinds use up the wait without renewing it.
        const double limite = Agora() + AEspera;
        for (;;) {
            // Lines already buffered are served before reading again. If one read brings two
            // "janela" lines, the second call returns at once with the same FChegada.
            const std::size_t fim = FPendente.find('\n');
            if (fim != std::string::npos) {
                ALinha = FPendente.substr(0, fim);
                FPendente.erase(0, fim + 1);
                if (ALinha.rfind("janela ", 0) == 0)
                    return FChegada;
                continue;
            }
            // Truncated to whole milliseconds, so less than 1 ms left counts as time over.
            const int resta = int(limite - Agora());
            pollfd p{FSaida, POLLIN, 0};
            if (FPid <= 0 || resta <= 0 || poll(&p, 1, resta) <= 0)
                return -1;
            char bloco[512];
            const ssize_t lidos = read(FSaida, bloco, sizeof bloco);
            // Stamped right after the read, before any parsing, so the handling of the text stays
            // out of the measured time.
            FChegada = Agora();
            if (lidos <= 0)
                return -1;
            FPendente.append(bloco, std::size_t(lidos));
        }
    }

    // VmRSS in KiB, 0 when unknown.
    long Residente() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(FPid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& linha : status.readAll().split('\n'))
            if (linha.startsWith("VmRSS:"))
                return linha.mid(6).trimmed().split(' ').front().toLong();
        return 0;
    }

    // VmRSS once it has stopped changing: 1 s after the window, then until ten samples 100 ms
    // apart stay within 256 KiB (at most 10 s).
    long ResidenteAssentado() const {
        usleep(1000000);
        std::vector<long> amostras;
        for (int i = 0; i < 100; ++i) {
            amostras.push_back(Residente());
            if (amostras.size() >= 10) {
                // Looks at the last ten samples only. A spread of 50000 to 50200 KiB is 200 and
                // stops the loop; 50000 to 50300 goes on. The earliest stop is after nine pauses,
                // about 1.9 s into the call; if it never settles, the last sample is returned.
                const auto [menor, maior] =
                    std::minmax_element(amostras.end() - 10, amostras.end());
                if (*maior - *menor <= 256)
                    break;
            }
            usleep(100000);
        }
        return amostras.back();
    }

    // Resident KiB per mapped file; anonymous mappings by kind ("[anon]" for the unnamed ones,
    // "[anon 8196 kB]" for those of the size of a thread's stack with its guard page).
    std::map<std::string, long> Mapas() const {
        std::map<std::string, long> mapas;
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(FPid));
        if (!smaps.open(QIODevice::ReadOnly))
            return mapas;
        // Matches only the line that opens a mapping, such as "7f00-7f10 r-xp 0 08:01 42
        // /lib/x.so", capturing start, end and name. Detail lines like "Rss: 12 kB" do not begin
        // with a hexadecimal range and fall to the other branch.
        static const QRegularExpression cabecalho(
            QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) \\S+ \\S+ \\S+ \\S+\\s*(.*)$"));
        std::string nome;
        for (const QByteArray& linha : smaps.readAll().split('\n')) {
            const auto achado = cabecalho.match(QString::fromUtf8(linha));
            if (achado.hasMatch()) {
                nome = achado.captured(3).toStdString();
                // The addresses are hexadecimal bytes: a range of 0x800000 bytes gives 8192 KiB,
                // and one 4 KiB page more gives 8196. Both sizes share one name when the mapping
                // has none.
                const qulonglong kib = (achado.captured(2).toULongLong(nullptr, 16) -
                                        achado.captured(1).toULongLong(nullptr, 16)) /
                                       1024;
                if (nome.empty())
                    nome = kib == 8192 || kib == 8196 ? "[anon 8 MiB]" : "[anon]";
            } else if (linha.startsWith("Rss:")) {
                // nome is still that of the last header seen. Adding, not assigning, joins the
                // several mappings of one file.
                mapas[nome] += linha.mid(4).trimmed().split(' ').front().toLong();
            }
        }
        return mapas;
    }

    int Threads() const {
        // Linux keeps one directory per thread under task.
        return int(QDir(QStringLiteral("/proc/%1/task").arg(FPid)).entryList(QDir::NoDotAndDotDot | QDir::Dirs).size());
    }

    double Inicio = 0;

private:
    pid_t FPid = -1;
    int FSaida = -1;
    // Text received but not yet returned, kept between calls; it may end in the middle of a line.
    std::string FPendente;
    double FChegada = 0;
};

// The current environment with AProprias taking precedence. Inherited variables of the same name
// are dropped first, so no name appears twice with different values.
std::vector<std::string> Ambiente(const std::vector<std::string>& AProprias) {
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e) {
        const std::string variavel = *e;
        bool substituida = false;
        // Compares up to and including the "=", so "TARVELIM_CA=" does not match a variable called
        // TARVELIM_CAX. Each entry of AProprias must therefore contain "=".
        for (const std::string& p : AProprias)
            substituida |= variavel.compare(0, p.find('=') + 1, p, 0, p.find('=') + 1) == 0;
        if (!substituida)
            ambiente.push_back(variavel);
    }
    ambiente.insert(ambiente.end(), AProprias.begin(), AProprias.end());
    return ambiente;
}

// Zero for an empty series, which Linha in turn prints as a ratio of 0 when it is the reference.
double Mediana(std::vector<double> AValores) {
    return AValores.empty() ? 0 : Resumir(std::move(AValores)).Mediana;
}

void Linha(const char* ANome, double APrograma, double AReferencia, const char* AUnidade) {
    std::printf("%-44s programa %7.1f %s   janela nua %7.1f %s   razão %.2fx\n", ANome, APrograma,
                AUnidade, AReferencia, AUnidade, AReferencia > 0 ? APrograma / AReferencia : 0.0);
}

void ListarMapas(const std::map<std::string, long>& APrograma,
                 const std::map<std::string, long>& ANua, int AThreadsPrograma, int AThreadsNua,
                 int AQuantos) {
    // Joined by name; a mapping present on one side only keeps 0 on the other, so its whole size
    // counts as difference.
    std::map<std::string, std::pair<long, long>> juntos;
    for (const auto& [nome, kib] : APrograma)
        juntos[nome].first = kib;
    for (const auto& [nome, kib] : ANua)
        juntos[nome].second = kib;
    std::vector<std::pair<std::string, std::pair<long, long>>> ordem(juntos.begin(), juntos.end());
    // Ordered by absolute difference, so mappings larger in the bare window also rise to the top.
    std::sort(ordem.begin(), ordem.end(), [](const auto& A, const auto& B) {
        return std::abs(A.second.first - A.second.second) >
               std::abs(B.second.first - B.second.second);
    });
    std::printf("  threads: programa %d, janela nua %d\n", AThreadsPrograma, AThreadsNua);
    std::printf("  %8s %8s %8s  mapeamento (KiB residentes)\n", "programa", "nua", "diferença");
    long soma = 0;
    // Sums all mappings, not just the AQuantos printed.
    for (const auto& [nome, par] : ordem)
        soma += par.first - par.second;
    for (int i = 0; i < AQuantos && i < int(ordem.size()); ++i)
        std::printf("  %8ld %8ld %+8ld  %s\n", ordem[i].second.first, ordem[i].second.second,
                    ordem[i].second.first - ordem[i].second.second, ordem[i].first.c_str());
    std::printf("  diferença total %+ld KiB\n", soma);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    // Text that is not a number reads as 0 and becomes one run.
    const int vezes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    TServidorBancada servidor(true);
    if (!servidor.Pronto()) {
        std::fprintf(stderr, "bench_inicio: o zuvi-local não iniciou\n");
        return 1;
    }
    // Private settings with the demonstration's code and user, as after a first login.
    QTemporaryDir casa;
    const QString configuracao = casa.filePath(QStringLiteral("config"));
    QDir().mkpath(configuracao + QStringLiteral("/Tarvelim"));
    QFile ini(configuracao + QStringLiteral("/Tarvelim/desktop.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write(QStringLiteral("[entrada]\ncodigo=%1\nusuario=%2\n")
                  .arg(servidor.Demo.Codigo, servidor.Demo.Usuario)
                  .toUtf8());
    // Closed here so the contents are on file before any child reads them.
    ini.close();

    // posix_spawn does not search PATH, so the argument must be a path, absolute or relative to
    // the current directory.
    const std::string programa = argc > 2 ? argv[2] : TARVELIM_BINARIOS "/app/tarvelim";
    const std::string nua = TARVELIM_BINARIOS "/bench/bench_janela_nua";
    const std::string senha = servidor.Demo.Senha.toStdString() + "\n";
    std::vector<std::string> proprias = {
        "TARVELIM_SERVIDOR=" + servidor.Url.toStdString(),
        "TARVELIM_CA=" + servidor.Ca.toStdString(),
        "XDG_CONFIG_HOME=" + configuracao.toStdString(),
        "XDG_CACHE_HOME=" + casa.filePath(QStringLiteral("cache")).toStdString(),
        "XDG_DATA_HOME=" + casa.filePath(QStringLiteral("dados")).toStdString(),
        "XDG_RUNTIME_DIR=" + casa.path().toStdString()};

    std::vector<std::string> plataformas = {"offscreen"};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        plataformas.push_back("xcb");
    std::printf("início e memória: %s contra uma janela Qt nua, %d vezes (mediana)\n\n",
                programa.c_str(), vezes);
    for (const std::string& plataforma : plataformas) {
        std::vector<std::string> base = proprias;
        base.push_back("QT_QPA_PLATFORM=" + plataforma);
        std::vector<std::string> sinal = base, entrar = base;
        sinal.push_back("TARVELIM_BANCADA=1");
        entrar.push_back("TARVELIM_BANCADA=entrar");
        const auto ambienteSinal = Ambiente(sinal), ambienteEntrar = Ambiente(entrar);

        // Start-up: alternating, so both see the same machine.
        std::vector<double> inicioPrograma, inicioNua;
        std::string linha, tamanhoEntrada = "860 560";
        for (int i = 0; i < vezes; ++i) {
            {
                // The inner block ends the program before the bare window starts, so the two never
                // run at once.
                TFilho filho({programa}, ambienteSinal, {});
                const double chegada = filho.EsperarJanela(30000, linha);
                if (chegada < 0) {
                    std::fprintf(stderr, "bench_inicio: a janela de entrada não apareceu\n");
                    return 1;
                }
                inicioPrograma.push_back(chegada - filho.Inicio);
                // Skips the 7 characters of "janela ": "janela 860x560" becomes "860x560", then
                // "860 560", and is split at the space for the bare window's arguments.
                tamanhoEntrada = linha.substr(7);
                std::replace(tamanhoEntrada.begin(), tamanhoEntrada.end(), 'x', ' ');
            }
            {
                const std::size_t espaco = tamanhoEntrada.find(' ');
                TFilho filho(
                    {nua, tamanhoEntrada.substr(0, espaco), tamanhoEntrada.substr(espaco + 1)},
                    ambienteSinal, {});
                const double chegada = filho.EsperarJanela(30000, linha);
                if (chegada < 0)
                    return 1;
                inicioNua.push_back(chegada - filho.Inicio);
            }
        }

        // Memory: logged in, the main window shown and settled.
        std::vector<double> memoriaPrograma, memoriaNua;
        std::map<std::string, long> mapasPrograma, mapasNua;
        int threadsPrograma = 0, threadsNua = 0;
        // At most three runs, since each one waits for memory to settle: 15 becomes 3, and 2 stays
        // 2.
        const int vezesMemoria = std::max(1, std::min(vezes, 3));
        for (int i = 0; i < vezesMemoria; ++i) {
            std::string tamanho;
            {
                TFilho filho({programa}, ambienteEntrar, senha);
                // Two waits in order: the first line is the login window, the second the main one.
                // linha is left with the second, whose size is used below.
                if (filho.EsperarJanela(30000, linha) < 0 ||
                    filho.EsperarJanela(60000, linha) < 0) {
                    std::fprintf(stderr, "bench_inicio: a janela principal não apareceu\n");
                    return 1;
                }
                tamanho = linha.substr(7);
                memoriaPrograma.push_back(double(filho.ResidenteAssentado()) / 1024);
                // Overwritten in each run, so the listing shows the last one, while the memory
                // figures are medians of all runs.
                mapasPrograma = filho.Mapas();
                threadsPrograma = filho.Threads();
            }
            const std::size_t x = tamanho.find('x');
            TFilho filho({nua, tamanho.substr(0, x), tamanho.substr(x + 1)}, ambienteSinal, {});
            if (filho.EsperarJanela(30000, linha) < 0)
                return 1;
            memoriaNua.push_back(double(filho.ResidenteAssentado()) / 1024);
            mapasNua = filho.Mapas();
            threadsNua = filho.Threads();
        }

        std::printf("plataforma %s\n", plataforma.c_str());
        Linha("início até a janela de entrada pintada", Mediana(inicioPrograma), Mediana(inicioNua),
              "ms");
        Linha("memória com a janela principal (VmRSS)", Mediana(memoriaPrograma),
              Mediana(memoriaNua), "MB");
        // Zero when the variable is unset or not a number, which leaves the listing out.
        if (const int mapas = qEnvironmentVariableIntValue("TARVELIM_MAPAS"); mapas > 0)
            ListarMapas(mapasPrograma, mapasNua, threadsPrograma, threadsNua, mapas);
        std::printf("\n");
    }
    return 0;
}
