#pragma once

// What the benchmarks share: a private local backend, the search entries of many members as the
// member save writes them, and the median / p95 / maximum of a series of times.

#include "backend/uJson.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// zuvi-local on a fresh data folder ("serve --testes" on a free loopback port); stopped with the
// object. With ADemo the folder gets the demonstration tenant first, its login in Demo.
class TServidorBancada {
public:
    struct TLogin {
        QString Codigo, Usuario, Senha;
    };

    explicit TServidorBancada(bool ADemo = false) {
        const QString programa = QStringLiteral(TARVELIM_BINARIOS "/server/zuvi-local");
        const QString dados = FPasta.filePath("dados"), porta = FPasta.filePath("porta");
        if (QProcess::execute(programa, {"init", "--dados", dados}) != 0)
            return;
        // The demonstration's image addresses carry the port, so it is chosen before.
        const QString numero = ADemo ? QString::number(PortaLivre()) : QStringLiteral("0");
        if (ADemo && !CriarDemo(programa, dados, numero))
            return;
        FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcesso.start(programa, {"serve", "--dados", dados, "--testes", "--porta", numero,
                                   "--arquivo-porta", porta});
        for (int i = 0; i < 400 && !QFile::exists(porta); ++i)
            QThread::msleep(25);
        QFile arquivo(porta);
        if (!arquivo.open(QIODevice::ReadOnly))
            return;
        Url = "https://127.0.0.1:" + QString::fromUtf8(arquivo.readAll()).trimmed();
        Ca = dados + "/ca.pem";
        Dados = dados;
    }
    ~TServidorBancada() {
        FProcesso.terminate();
        FProcesso.waitForFinished(30000);
    }
    TServidorBancada(const TServidorBancada&) = delete;
    TServidorBancada& operator=(const TServidorBancada&) = delete;

    bool Pronto() const { return !Url.isEmpty(); }

    QString Url, Ca;
    QString Dados; // the data folder (zuvi.db inside)
    TLogin Demo;

private:
    static int PortaLivre() {
        const int soquete = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        int porta = 0;
        if (soquete >= 0 &&
            bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
            getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
            porta = ntohs(endereco.sin_port);
        if (soquete >= 0)
            close(soquete);
        return porta;
    }

    // "acesso: C usuario: U senha: S" on the demo command's output.
    bool CriarDemo(const QString& APrograma, const QString& ADados, const QString& APorta) {
        QProcess demo;
        demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        demo.start(APrograma,
                   {"demo", "--dados", ADados, "--url-publica", "https://127.0.0.1:" + APorta});
        if (!demo.waitForFinished(120000) || demo.exitCode() != 0)
            return false;
        const QStringList partes =
            QString::fromUtf8(demo.readAllStandardOutput()).simplified().split(' ');
        for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
            if (partes[i] == QLatin1String("acesso:"))
                Demo.Codigo = partes[i + 1];
            else if (partes[i] == QLatin1String("usuario:"))
                Demo.Usuario = partes[i + 1];
            else if (partes[i] == QLatin1String("senha:"))
                Demo.Senha = partes[i + 1];
        }
        return !Demo.Senha.isEmpty();
    }

    QTemporaryDir FPasta;
    QProcess FProcesso;
};

struct TMedida {
    double Mediana, P95, Maximo;
};

inline TMedida Resumir(std::vector<double> AValores) {
    std::sort(AValores.begin(), AValores.end());
    return {AValores[AValores.size() / 2],
            AValores[std::min(AValores.size() - 1, AValores.size() * 95 / 100)], AValores.back()};
}

inline void Mostrar(const char* ANome, const TMedida& AMedida, std::size_t AVezes) {
    std::printf("%-48s mediana %7.2f ms   p95 %7.2f ms   máx %7.2f ms   (%zu vezes)\n", ANome,
                AMedida.Mediana, AMedida.P95, AMedida.Maximo, AVezes);
}

// A folded name ("maria silva souza") drawn from common first names and surnames.
inline std::string NomeSorteado(std::mt19937& AGerador) {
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

inline TJson PartesDoNome(const std::string& ANome) {
    TJson partes = TJson::array();
    std::size_t inicio = 0;
    while (inicio < ANome.size()) {
        const std::size_t fim = std::min(ANome.find(' ', inicio), ANome.size());
        partes.push_back(ANome.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return partes;
}

// AMembros search entries with the fields the member list reads, 500 per commit; false (with a
// line on stderr) when the backend refuses one.
inline bool CarregarBuscas(TServidorTeste& AServidor, const TTenantTeste& ATenant,
                           const std::string& AAcesso, int AMembros) {
    const std::string indice = ATenant.Caminho("search_index_representados").toStdString();
    std::mt19937 gerador(7);
    for (int feitos = 0; feitos < AMembros;) {
        TJson escritas = TJson::array();
        for (int k = 0; k < 500 && feitos < AMembros; ++k, ++feitos) {
            char id[24];
            std::snprintf(id, sizeof id, "s%07d", feitos);
            const std::string nome = NomeSorteado(gerador);
            const std::string cpf = std::to_string(10000000000LL + feitos * 7919LL);
            escritas.push_back({{"tipo", "set"},
                                {"caminho", indice + "/" + id},
                                {"dados",
                                 {{"nomeBusca", nome},
                                  {"nomeParts", PartesDoNome(nome)},
                                  {"cpfDigits", cpf},
                                  {"statusMatricula", "Ativo"},
                                  {"nome", nome},
                                  {"cpf", cpf},
                                  {"matricula", std::to_string(feitos + 1)}}}});
        }
        const TRespostaTeste r =
            AServidor.Post("/v1/store/commit", {{"escritas", escritas}}, AAcesso);
        if (r.Status != 200) {
            std::fprintf(stderr, "carga: %d %s\n", r.Status, r.Corpo.substr(0, 300).c_str());
            return false;
        }
    }
    return true;
}

// A new tenant with AMembros search entries committed by its admin, and the admin's access
// token; empty when the backend refuses (a line on stderr says why).
struct TTenantComBuscas {
    TTenantTeste Tenant;
    std::string Acesso;
};

inline std::optional<TTenantComBuscas> TenantComBuscas(TServidorTeste& AServidor, int AMembros) {
    TTenantComBuscas carregado{AServidor.NovoTenant(), {}};
    carregado.Acesso = AServidor.Entrar(carregado.Tenant.Codigo, "admin",
                                        carregado.Tenant.Usuario("admin").Senha)["acesso"];
    if (!CarregarBuscas(AServidor, carregado.Tenant, carregado.Acesso, AMembros))
        return std::nullopt;
    return carregado;
}
