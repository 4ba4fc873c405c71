/*
 * Runs one listening socket on a background thread that takes connections in turn, reads a
 * request, logs it and lets a handler write the raw answer through a callback. TLS, when an
 * identity is given, only changes how bytes are read and written; the rest of the path is shared
 * with plain http. The path-based server is built on top of it: its handler looks the requested
 * path up in a table and sends the answer in one or several blocks. Logs and answers are shared
 * between the serving thread and the test's thread, so each class guards its own with a mutex.
 */
#include "tests/apoio/uServidorLocal.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

// One accepted connection. Ssl stays null for plain http, and that alone selects the transport in
// both methods. It has no destructor: Servir frees Ssl and closes Soquete.
struct TServidorLocal::TConexao {
    int Soquete = -1;
    SSL* Ssl = nullptr;

    qsizetype Ler(char* ADestino, int ATamanho) {
        if (Ssl)
            return SSL_read(Ssl, ADestino, ATamanho);
        return ::recv(Soquete, ADestino, size_t(ATamanho), 0);
    }
    bool Enviar(const QByteArray& ADados) {
        // A write may take only part of the data, so the loop resumes at the first unsent byte.
        // TLS pieces are capped at 65536 bytes because SSL_write takes an int length. Empty data
        // counts as sent.
        for (qsizetype enviado = 0; enviado < ADados.size();) {
            const qsizetype resto = ADados.size() - enviado;
            const qsizetype n =
                Ssl ? SSL_write(Ssl, ADados.constData() + enviado,
                                int(std::min<qsizetype>(resto, 65536)))
                    : ::send(Soquete, ADados.constData() + enviado, size_t(resto), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            enviado += n;
        }
        return true;
    }
};

namespace {

// The request head and as much body as Content-Length announces.
template <class TLer> QByteArray LerPedido(TLer&& ALer) {
    QByteArray pedido;
    char bloco[4096];
    qsizetype fimCabecalho = -1;
    qsizetype esperado = -1;
    // The client keeps its side open while it waits for the answer, so reading must stop at the
    // announced length, not at end of stream. For "POST /a HTTP/1.1" with "Content-Length: 5", the
    // head ends at 35, so esperado is 35 + 4 + 5 = 44 bytes.
    for (;;) {
        if (fimCabecalho < 0) {
            fimCabecalho = pedido.indexOf("\r\n\r\n");
            if (fimCabecalho >= 0) {
                esperado = fimCabecalho + 4;
                for (const QByteArray& linha : pedido.left(fimCabecalho).split('\n')) {
                    if (linha.toLower().startsWith("content-length:"))
                        esperado += linha.mid(15).trimmed().toLongLong();
                }
            }
        }
        if (esperado >= 0 && pedido.size() >= esperado)
            return pedido;
        const qsizetype n = ALer(bloco, int(sizeof bloco));
        // A client that closes early yields whatever arrived, possibly nothing; it is still logged
        // and handed to the handler.
        if (n <= 0)
            return pedido;
        pedido.append(bloco, n);
    }
}

} // namespace

TServidorLocal::TServidorLocal(TResponder AResponder, const TIdentidadeTls& ATls)
    : TServidorLocal(TAtender([responder = std::move(AResponder)](const QByteArray& APedido,
                                                                  const TEnviar& AEnviar) {
                         AEnviar(responder(APedido));
                     }),
                     ATls) {}

TServidorLocal::TServidorLocal(TAtender AAtender, const TIdentidadeTls& ATls)
    : FAtender(std::move(AAtender)), FSeguro(!ATls.Certificado.isEmpty()) {
    if (FSeguro) {
        SSL_CTX* contexto = SSL_CTX_new(TLS_server_method());
        FContexto = contexto;
        if (contexto == nullptr ||
            SSL_CTX_use_certificate_chain_file(contexto, ATls.Certificado.toLocal8Bit()) != 1 ||
            SSL_CTX_use_PrivateKey_file(contexto, ATls.Chave.toLocal8Bit(), SSL_FILETYPE_PEM) !=
                1 ||
            SSL_CTX_check_private_key(contexto) != 1) {
            // A constructor that throws gets no destructor call, so the context must be freed
            // here. SSL_CTX_free accepts null, which covers a failed SSL_CTX_new.
            SSL_CTX_free(contexto);
            throw std::runtime_error("identidade TLS do servidor de teste inválida");
        }
    }
    FEscuta = ::socket(AF_INET, SOCK_STREAM, 0);
    const int sim = 1;
    ::setsockopt(FEscuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    // The port stays 0, so the system picks a free one; getsockname below reads it back for Url.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FEscuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    ::listen(FEscuta, 8);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(FEscuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    FPorta = ntohs(endereco.sin_port);
    // Started last, because Servir uses the socket and context set up above. The socket already
    // listens, so a client may connect as soon as the constructor returns.
    FLinha = std::thread([this] { Servir(); });
}

TServidorLocal::~TServidorLocal() {
    // Set before the socket is shut down: an answer in progress sees its next write refused, and
    // the loop in Servir ends. The join then waits for the current handler, and only afterwards
    // may the context go.
    FParar = true;
    ::shutdown(FEscuta, SHUT_RDWR);
    ::close(FEscuta);
    FLinha.join();
    SSL_CTX_free(static_cast<SSL_CTX*>(FContexto));
}

QString TServidorLocal::Url(const QString& ACaminho) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(FSeguro ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(FPorta)
        .arg(ACaminho);
}

QList<QByteArray> TServidorLocal::Pedidos() const {
    const std::lock_guard trava(FTrava);
    return FPedidos;
}

void TServidorLocal::Servir() {
    // A client that hangs up mid-answer must fail the write, not end the test (TLS writes
    // cannot ask for MSG_NOSIGNAL).
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    while (!FParar) {
        TConexao conexao;
        conexao.Soquete = ::accept(FEscuta, nullptr, nullptr);
        if (conexao.Soquete < 0)
            return;
        if (FSeguro) {
            conexao.Ssl = SSL_new(static_cast<SSL_CTX*>(FContexto));
            SSL_set_fd(conexao.Ssl, conexao.Soquete);
            // A client that rejects the certificate fails here, so its connection never shows up
            // in Pedidos. SSL_shutdown is only valid after a completed handshake, hence its place
            // inside the branch.
            if (SSL_accept(conexao.Ssl) == 1) {
                Atender(conexao);
                SSL_shutdown(conexao.Ssl);
            }
            SSL_free(conexao.Ssl);
        } else {
            Atender(conexao);
        }
        ::shutdown(conexao.Soquete, SHUT_WR);
        ::close(conexao.Soquete);
    }
}

void TServidorLocal::Atender(TConexao& AConexao) {
    const QByteArray pedido =
        LerPedido([&](char* ADestino, int ATamanho) { return AConexao.Ler(ADestino, ATamanho); });
    {
        // Logged before the handler runs, so a client that has its answer will find its request in
        // Pedidos. The lock is released first, which lets a slow handler run without blocking that
        // call.
        const std::lock_guard trava(FTrava);
        FPedidos.append(pedido);
    }
    FAtender(pedido, [&](const QByteArray& ADados) { return !FParar && AConexao.Enviar(ADados); });
}

// --- TServidorDeCaminhos ---------------------------------------------------------------------

TServidorDeCaminhos::TServidorDeCaminhos(const TIdentidadeTls& ATls)
    : FServidor(TServidorLocal::TAtender(
                    [this](const QByteArray& APedido, const TServidorLocal::TEnviar& AEnviar) {
                        Atender(APedido, AEnviar);
                    }),
                ATls) {}

void TServidorDeCaminhos::Responder(const QByteArray& ACaminho, TResposta AResposta) {
    const std::lock_guard trava(FTrava);
    FRespostas[ACaminho] = std::move(AResposta);
}

int TServidorDeCaminhos::Pedidos(const QByteArray& ACaminho) const {
    const std::lock_guard trava(FTrava);
    return int(FCaminhos.count(ACaminho));
}

void TServidorDeCaminhos::Atender(const QByteArray& APedido,
                                  const TServidorLocal::TEnviar& AEnviar) {
    // The second word of the request line: "GET /a HTTP/1.1" gives "/a". An empty request gives an
    // empty path, which is logged too.
    const QByteArray caminho = APedido.split(' ').value(1);
    TResposta resposta;
    resposta.Corpo = "nada";
    {
        // The answer is copied out under the lock, so the slow sending below neither holds up
        // Responder nor changes when the path gets a new answer.
        const std::lock_guard trava(FTrava);
        FCaminhos << caminho;
        if (auto r = FRespostas.find(caminho); r != FRespostas.end())
            resposta = r->second;
    }
    if (!AEnviar("HTTP/1.1 " + QByteArray::number(resposta.Status) + " X\r\nContent-Length: " +
                 QByteArray::number(resposta.Corpo.size()) + "\r\nConnection: close\r\n\r\n"))
        return;
    // With a pause, a body of 40000 bytes goes out as 16384, 16384 and 7232. Without one it is a
    // single block; an empty body makes the step 0, but then the loop never starts.
    const qsizetype passo = resposta.PausaMs > 0 ? 16384 : resposta.Corpo.size();
    for (qsizetype i = 0; i < resposta.Corpo.size(); i += passo) {
        if (!AEnviar(resposta.Corpo.mid(i, passo)))
            return;
        if (resposta.PausaMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(resposta.PausaMs));
    }
}
