#include "platform/uHttp.h"

#include <QBuffer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A one-connection-at-a-time HTTP/1.1 server on 127.0.0.1 that answers every request with the
// raw bytes its responder returns, then closes the connection.
class TServidorTeste {
public:
    using TResponder = std::function<QByteArray(const QByteArray& APedido)>;

    explicit TServidorTeste(TResponder AResponder) : FResponder(std::move(AResponder)) {
        FEscuta = ::socket(AF_INET, SOCK_STREAM, 0);
        const int sim = 1;
        ::setsockopt(FEscuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FEscuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        ::listen(FEscuta, 8);
        socklen_t tamanho = sizeof endereco;
        ::getsockname(FEscuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        FPorta = ntohs(endereco.sin_port);
        FLinha = std::thread([this] { Servir(); });
    }
    ~TServidorTeste() {
        FParar = true;
        ::shutdown(FEscuta, SHUT_RDWR);
        ::close(FEscuta);
        FLinha.join();
    }
    QString Url(const QString& ACaminho) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FPorta).arg(ACaminho);
    }
    QList<QByteArray> Pedidos() const {
        const std::lock_guard trava(FTrava);
        return FPedidos;
    }

private:
    void Servir() {
        while (!FParar) {
            const int conexao = ::accept(FEscuta, nullptr, nullptr);
            if (conexao < 0)
                return;
            const QByteArray pedido = LerPedido(conexao);
            {
                const std::lock_guard trava(FTrava);
                FPedidos.append(pedido);
            }
            const QByteArray resposta = FResponder(pedido);
            qsizetype enviado = 0;
            while (enviado < resposta.size()) {
                const auto n = ::send(conexao, resposta.constData() + enviado,
                                      static_cast<size_t>(resposta.size() - enviado), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                enviado += n;
            }
            ::shutdown(conexao, SHUT_WR);
            ::close(conexao);
        }
    }
    static QByteArray LerPedido(int AConexao) {
        QByteArray pedido;
        char bloco[4096];
        qsizetype fimCabecalho = -1;
        qsizetype esperado = -1;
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
            const auto n = ::recv(AConexao, bloco, sizeof bloco, 0);
            if (n <= 0)
                return pedido;
            pedido.append(bloco, n);
        }
    }

    TResponder FResponder;
    int FEscuta = -1;
    quint16 FPorta = 0;
    std::atomic<bool> FParar = false;
    std::thread FLinha;
    mutable std::mutex FTrava;
    QList<QByteArray> FPedidos;
};

QByteArray Resposta(const QByteArray& AStatus, const QByteArray& ACorpo,
                    const QByteArray& ACabecalhos = {}, bool AComTamanho = true) {
    QByteArray r = "HTTP/1.1 " + AStatus + "\r\nConnection: close\r\n" + ACabecalhos;
    if (AComTamanho)
        r += "Content-Length: " + QByteArray::number(ACorpo.size()) + "\r\n";
    return r + "\r\n" + ACorpo;
}

TConfiguracaoHttp Configuracao() {
    TConfiguracaoHttp c;
    c.AgenteUsuario = "TarvelimDesktop";
    return c;
}

EHttpRede::TMotivo MotivoDaFalha(THttp& AHttp, const TPedidoHttp& APedido) {
    try {
        AHttp.Enviar(APedido);
    } catch (const EHttpRede& e) {
        return e.Motivo();
    }
    return static_cast<EHttpRede::TMotivo>(-1);
}

} // namespace

Q_DECLARE_METATYPE(TMetodoHttp)

class TesteHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusECorpoSaoResposta_data() {
        QTest::addColumn<QByteArray>("linha");
        QTest::addColumn<int>("status");
        QTest::newRow("201") << QByteArray("201 Created") << 201;
        QTest::newRow("404") << QByteArray("404 Not Found") << 404;
        QTest::newRow("500") << QByteArray("500 Internal Server Error") << 500;
    }
    void statusECorpoSaoResposta() {
        QFETCH(QByteArray, linha);
        QFETCH(int, status);
        TServidorTeste servidor(
            [&](const QByteArray&) { return Resposta(linha, "ol\xC3\xA1!", "X-Teste: sim\r\n"); });
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/a"));
        const TRespostaHttp r = http.Enviar(pedido);
        QCOMPARE(r.Status, status);
        QCOMPARE(r.Corpo, QByteArray("ol\xC3\xA1!"));
        QCOMPARE(r.Cabecalho("x-teste"), QByteArray("sim"));
    }

    void pedidoEnviado_data() {
        QTest::addColumn<TMetodoHttp>("metodo");
        QTest::addColumn<QByteArray>("linha");
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("GET") << TMetodoHttp::Get << QByteArray("GET /c?x=1 HTTP/1.1")
                             << QByteArray();
        QTest::newRow("POST") << TMetodoHttp::Post << QByteArray("POST /c?x=1 HTTP/1.1")
                              << QByteArray(R"({"a":"b"})");
        QTest::newRow("PUT") << TMetodoHttp::Put << QByteArray("PUT /c?x=1 HTTP/1.1")
                             << QByteArray(2 * 1024 * 1024, 'z');
    }
    void pedidoEnviado() {
        QFETCH(TMetodoHttp, metodo);
        QFETCH(QByteArray, linha);
        QFETCH(QByteArray, corpo);
        TServidorTeste servidor([](const QByteArray&) { return Resposta("200 OK", "{}"); });
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Metodo = metodo;
        pedido.Endereco = servidor.Url(QStringLiteral("/c?x=1"));
        pedido.Cabecalhos = {{"Content-Type", "application/json; charset=utf-8"},
                             {"Authorization", "Bearer A1"}};
        pedido.Corpo = corpo;
        QCOMPARE(http.Enviar(pedido).Status, 200);
        QCOMPARE(servidor.Pedidos().size(), 1);
        const QByteArray recebido = servidor.Pedidos().first();
        const qsizetype fim = recebido.indexOf("\r\n\r\n");
        const QList<QByteArray> linhas = recebido.left(fim).split('\n');
        QCOMPARE(linhas.first().trimmed(), linha);
        const auto tem = [&](const QByteArray& ALinha) {
            return std::any_of(linhas.begin(), linhas.end(), [&](const QByteArray& L) {
                return L.trimmed().compare(ALinha, Qt::CaseInsensitive) == 0;
            });
        };
        QVERIFY(tem("User-Agent: TarvelimDesktop"));
        QVERIFY(tem("Authorization: Bearer A1"));
        QVERIFY(tem("Content-Type: application/json; charset=utf-8"));
        QVERIFY(!recebido.left(fim).toLower().contains("expect:"));
        QCOMPARE(recebido.mid(fim + 4), corpo);
    }

    void redirecionamentoNaoSeguido() {
        TServidorTeste servidor(
            [&](const QByteArray&) { return Resposta("302 Found", {}, "Location: /outro\r\n"); });
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/a"));
        const TRespostaHttp r = http.Enviar(pedido);
        QCOMPARE(r.Status, 302);
        QCOMPARE(r.Cabecalho("location"), QByteArray("/outro"));
        QCOMPARE(servidor.Pedidos().size(), 1);
    }

    void progressoPodeInterromper() {
        const QByteArray grande(4 * 1024 * 1024, 'x');
        TServidorTeste servidor([&](const QByteArray&) { return Resposta("200 OK", grande); });
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/grande"));
        qint64 total = 0;
        pedido.AoProgresso = [&](qint64 ARecebidos, qint64 ATotal) {
            if (ATotal > 0)
                total = ATotal;
            return ARecebidos == 0;
        };
        QCOMPARE(MotivoDaFalha(http, pedido), EHttpRede::TMotivo::Interrompido);
        QCOMPARE(total, qint64(grande.size()));

        // The handle stays usable after an abort.
        pedido.AoProgresso = {};
        QCOMPARE(http.Enviar(pedido).Corpo.size(), grande.size());
    }

    void corpoMaximo_data() {
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<bool>("comTamanho");
        QTest::addColumn<bool>("grande");
        QTest::newRow("anunciado acima") << 5000 << true << true;
        QTest::newRow("sem anúncio acima") << 5000 << false << true;
        QTest::newRow("no limite") << 1000 << true << false;
        QTest::newRow("no limite sem anúncio") << 1000 << false << false;
    }
    void corpoMaximo() {
        QFETCH(int, tamanho);
        QFETCH(bool, comTamanho);
        QFETCH(bool, grande);
        const QByteArray corpo(tamanho, 'y');
        TServidorTeste servidor(
            [&](const QByteArray&) { return Resposta("200 OK", corpo, {}, comTamanho); });
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/x"));
        pedido.MaximoCorpo = 1000;
        if (grande)
            QCOMPARE(MotivoDaFalha(http, pedido), EHttpRede::TMotivo::CorpoGrande);
        else
            QCOMPARE(http.Enviar(pedido).Corpo, corpo);
    }

    void corpoParaDispositivo() {
        const QByteArray corpo(300000, 'k');
        TServidorTeste servidor([&](const QByteArray&) { return Resposta("200 OK", corpo); });
        THttp http(Configuracao());
        QBuffer destino;
        destino.open(QIODevice::WriteOnly);
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/arquivo"));
        pedido.AoReceber = ReceberEm(destino);
        const TRespostaHttp r = http.Enviar(pedido);
        QCOMPARE(r.Status, 200);
        QVERIFY(r.Corpo.isEmpty());
        QCOMPARE(destino.data(), corpo);
    }

    void semServidorFalhaComoRede() {
        quint16 porta = 0;
        {
            TServidorTeste fechado([](const QByteArray&) { return QByteArray(); });
            porta = static_cast<quint16>(QUrl(fechado.Url({})).port());
        }
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = QStringLiteral("http://127.0.0.1:%1/").arg(porta);
        QCOMPARE(MotivoDaFalha(http, pedido), EHttpRede::TMotivo::Rede);
    }

    void outrosProtocolosRecusados() {
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = QStringLiteral("file:///etc/hostname");
        QCOMPARE(MotivoDaFalha(http, pedido), EHttpRede::TMotivo::Rede);
    }
};

QTEST_GUILESS_MAIN(TesteHttp)
#include "tHttp.moc"
