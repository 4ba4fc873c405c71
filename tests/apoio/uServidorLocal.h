#pragma once

// Small HTTP/1.1 servers on 127.0.0.1 for the tests of HTTP clients, over plain http or https.
// One connection at a time; every answer ends its connection.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// The identity an https server presents (PEM files). Empty: plain http.
struct TIdentidadeTls {
    QString Certificado;
    QString Chave;
};

// Hands every request (head and body as received) to its handler, which writes the raw answer.
class TServidorLocal {
public:
    // Writes part of the answer; false once the client is gone or the server is stopping.
    using TEnviar = std::function<bool(const QByteArray& ADados)>;
    using TAtender = std::function<void(const QByteArray& APedido, const TEnviar& AEnviar)>;
    // The whole raw answer to a request.
    using TResponder = std::function<QByteArray(const QByteArray& APedido)>;

    explicit TServidorLocal(TAtender AAtender, const TIdentidadeTls& ATls = {});
    explicit TServidorLocal(TResponder AResponder, const TIdentidadeTls& ATls = {});
    ~TServidorLocal();
    TServidorLocal(const TServidorLocal&) = delete;
    TServidorLocal& operator=(const TServidorLocal&) = delete;

    // "http://127.0.0.1:<port>" (or https) followed by ACaminho.
    QString Url(const QString& ACaminho) const;
    QList<QByteArray> Pedidos() const;

private:
    struct TConexao;
    void Servir();
    void Atender(TConexao& AConexao);

    TAtender FAtender;
    bool FSeguro = false;
    void* FContexto = nullptr; // SSL_CTX, kept out of this header
    int FEscuta = -1;
    quint16 FPorta = 0;
    std::atomic<bool> FParar{false};
    mutable std::mutex FTrava;
    QList<QByteArray> FPedidos;
    std::thread FLinha;
};

// Answers set per path (anything else: 404 "nada"), with a log of the paths asked and bodies
// that can be sent slowly, in blocks with a pause between them, so that a download can be
// caught in the middle.
class TServidorDeCaminhos {
public:
    struct TResposta {
        int Status = 404;
        QByteArray Corpo;
        int PausaMs = 0; // between blocks of 16 KiB
    };

    explicit TServidorDeCaminhos(const TIdentidadeTls& ATls = {});

    void Responder(const QByteArray& ACaminho, TResposta AResposta);
    // The server's root, ending with "/".
    QString Base() const { return FServidor.Url(QStringLiteral("/")); }
    int Pedidos(const QByteArray& ACaminho) const;

private:
    void Atender(const QByteArray& APedido, const TServidorLocal::TEnviar& AEnviar);

    mutable std::mutex FTrava;
    std::map<QByteArray, TResposta> FRespostas;
    QList<QByteArray> FCaminhos;
    TServidorLocal FServidor; // last: stops before the answers go
};
