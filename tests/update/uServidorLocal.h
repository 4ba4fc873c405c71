/*
 * One background thread accepts a connection, reads the request header, logs the path, sends the
 * answer set for it and closes. The test's thread sets answers and counts requests meanwhile, so
 * both maps of that traffic, answers and log, are guarded by one mutex. Construction ends with the
 * port known and the thread running; destruction stops the thread and waits for it.
 */
#pragma once

// A small HTTP/1.1 server on loopback for the update window's tests: answers set per path, a
// log of the paths asked, and bodies that can be sent slowly (in blocks with a pause between
// them) so a download can be caught in the middle. One connection at a time.

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

class TServidorLocal {
public:
    struct TResposta {
        // A path with no answer set gets this status, with "nada" as the body.
        int Status = 404;
        QByteArray Corpo;
        int PausaMs = 0; // between blocks of 16 KiB
    };

    TServidorLocal() {
        FEscuta = socket(AF_INET, SOCK_STREAM, 0);
        const int sim = 1;
        setsockopt(FEscuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        // The port stays zero, so the system picks a free one on bind; getsockname() then tells
        // which, for Base().
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FEscuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        listen(FEscuta, 8);
        socklen_t tamanho = sizeof endereco;
        getsockname(FEscuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        FPorta = ntohs(endereco.sin_port);
        // Started last, because the thread uses the listening socket at once.
        FLaco = std::thread([this] { Atender(); });
    }
    ~TServidorLocal() {
        // Set before the shutdown, which wakes a blocked accept(), so the loop ends and a slow
        // body stops at its next block.
        FParar = true;
        shutdown(FEscuta, SHUT_RDWR);
        close(FEscuta);
        FLaco.join();
    }
    TServidorLocal(const TServidorLocal&) = delete;
    TServidorLocal& operator=(const TServidorLocal&) = delete;

    void Responder(const QByteArray& ACaminho, TResposta AResposta) {
        const std::lock_guard trava(FTrava);
        FRespostas[ACaminho] = std::move(AResposta);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FPorta); }
    int Pedidos(const QByteArray& ACaminho) {
        const std::lock_guard trava(FTrava);
        return int(std::count(FPedidos.begin(), FPedidos.end(), ACaminho));
    }

private:
    void Atender() {
        while (!FParar) {
            const int conexao = accept(FEscuta, nullptr, nullptr);
            if (conexao < 0)
                return;
            QByteArray cabecalho;
            char bloco[4096];
            while (!cabecalho.contains("\r\n\r\n")) {
                const ssize_t lidos = recv(conexao, bloco, sizeof bloco, 0);
                if (lidos <= 0)
                    break;
                cabecalho.append(bloco, lidos);
            }
            // "GET /versao.json HTTP/1.1" splits at the blanks, and item 1 is "/versao.json". A
            // request cut short gives an empty path.
            const QByteArray caminho = cabecalho.split(' ').value(1);
            TResposta resposta;
            resposta.Corpo = "nada";
            {
                // The answer is copied under the lock and sent without it, so Responder() and
                // Pedidos() never wait for a slow body.
                const std::lock_guard trava(FTrava);
                FPedidos << caminho;
                if (auto r = FRespostas.find(caminho); r != FRespostas.end())
                    resposta = r->second;
            }
            const QByteArray inicio =
                "HTTP/1.1 " + QByteArray::number(resposta.Status) +
                " X\r\nContent-Length: " + QByteArray::number(resposta.Corpo.size()) +
                "\r\nConnection: close\r\n\r\n";
            Enviar(conexao, inicio);
            // A 4 MiB body with a 20 ms pause goes out in 256 blocks, over at least 5 seconds. An
            // empty body skips the loop, so a step of zero does no harm.
            const qsizetype passo = resposta.PausaMs > 0 ? 16384 : resposta.Corpo.size();
            for (qsizetype i = 0; i < resposta.Corpo.size() && !FParar; i += passo) {
                if (!Enviar(conexao, resposta.Corpo.mid(i, passo)))
                    break;
                if (resposta.PausaMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(resposta.PausaMs));
            }
            close(conexao);
        }
    }
    static bool Enviar(int AConexao, const QByteArray& ADados) {
        for (qsizetype enviado = 0; enviado < ADados.size();) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return instead of a signal that would end the test
            // program.
            const ssize_t n = send(AConexao, ADados.constData() + enviado,
                                   size_t(ADados.size() - enviado), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            enviado += n;
        }
        return true;
    }

    int FEscuta = -1;
    int FPorta = 0;
    std::atomic<bool> FParar{false};
    std::thread FLaco;
    std::mutex FTrava;
    std::map<QByteArray, TResposta> FRespostas;
    QList<QByteArray> FPedidos;
};
