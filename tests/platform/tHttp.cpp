/*
 * Runs THttp against a small local server and checks both what is sent and what comes back. A
 * typical test gives TServidorLocal a handler that returns the raw text of a response, points a
 * TPedidoHttp at the server's address and sends it. The server keeps the raw requests in
 * Pedidos(), so a test can count and inspect them. Statuses such as 404 and 500 come back as
 * ordinary responses, while a failed, interrupted or oversized transfer arrives as EHttpRede with
 * a reason.
 */
#include "platform/uHttp.h"
#include "tests/apoio/uServidorLocal.h"

#include <QBuffer>
#include <QtTest>

namespace {

// ACabecalhos is inserted as it stands, so each header in it must end with its own CRLF, as
// "X-Teste: sim\r\n" does, or it would run into the next line. Without Content-Length the client
// learns where the body ends only when the connection closes.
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

// Turns a failed send into a value QCOMPARE can check. Other exception types pass through. If
// Enviar returns normally, the result is -1 cast to the enum, so an unexpected success still gives
// the caller something to compare.
EHttpRede::TMotivo MotivoDaFalha(THttp& AHttp, const TPedidoHttp& APedido) {
    try {
        AHttp.Enviar(APedido);
    } catch (const EHttpRede& e) {
        return e.Motivo();
    }
    return static_cast<EHttpRede::TMotivo>(-1);
}

} // namespace

// Registers the enum with Qt's metatype system, through which the data table passes its values.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TMetodoHttp)

class TTesteHttp : public QObject {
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
        TServidorLocal servidor(
            [&](const QByteArray&) { return Resposta(linha, "ol\xC3\xA1!", "X-Teste: sim\r\n"); });
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/a"));
        const TRespostaHttp r = http.Enviar(pedido);
        QCOMPARE(r.Status, status);
        // The body must come back byte for byte: the two bytes C3 A1 stay as sent and are not
        // converted to text.
        QCOMPARE(r.Corpo, QByteArray("ol\xC3\xA1!"));
        // The server sent "X-Teste"; asking for "x-teste" shows that header lookup ignores case.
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
        // A 2 MiB body is large enough for an HTTP client to consider asking first with "Expect:
        // 100-continue"; the test requires that this header is not sent.
        QTest::newRow("PUT") << TMetodoHttp::Put << QByteArray("PUT /c?x=1 HTTP/1.1")
                             << QByteArray(2 * 1024 * 1024, 'z');
    }
    void pedidoEnviado() {
        QFETCH(TMetodoHttp, metodo);
        QFETCH(QByteArray, linha);
        QFETCH(QByteArray, corpo);
        TServidorLocal servidor([](const QByteArray&) { return Resposta("200 OK", "{}"); });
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
        // Splitting on the line feed leaves a carriage return at the end of each line, which is
        // why the comparisons below use trimmed().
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
        // The body starts 4 bytes after fim, past the CRLF CRLF that ends the headers. For GET
        // nothing may follow.
        QCOMPARE(recebido.mid(fim + 4), corpo);
    }

    void redirecionamentoNaoSeguido() {
        // The target is relative, so a followed redirect would reach this same server and show up
        // as a second request in Pedidos().
        TServidorLocal servidor(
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
        // Declared before the server because the handler captures it by reference and must not
        // outlive it.
        const QByteArray grande(4 * 1024 * 1024, 'x');
        TServidorLocal servidor([&](const QByteArray&) { return Resposta("200 OK", grande); });
        THttp http(Configuracao());
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/grande"));
        qint64 total = 0;
        pedido.AoProgresso = [&](qint64 ARecebidos, qint64 ATotal) {
            // The total is stored only when positive, so calls made before the length is known
            // don't overwrite it. Returning false interrupts the transfer, here as soon as the
            // first bytes have arrived.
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
        // Without Content-Length the excess can't be known in advance, so the limit has to be
        // applied to the bytes as they arrive. The rows with 1000 bytes show that a body of
        // exactly MaximoCorpo is accepted.
        QTest::newRow("sem anúncio acima") << 5000 << false << true;
        QTest::newRow("no limite") << 1000 << true << false;
        QTest::newRow("no limite sem anúncio") << 1000 << false << false;
    }
    void corpoMaximo() {
        QFETCH(int, tamanho);
        QFETCH(bool, comTamanho);
        QFETCH(bool, grande);
        const QByteArray corpo(tamanho, 'y');
        TServidorLocal servidor(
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
        TServidorLocal servidor([&](const QByteArray&) { return Resposta("200 OK", corpo); });
        THttp http(Configuracao());
        QBuffer destino;
        destino.open(QIODevice::WriteOnly);
        TPedidoHttp pedido;
        pedido.Endereco = servidor.Url(QStringLiteral("/arquivo"));
        // With a receiver set, the bytes go to destino and Corpo stays empty. destino must already
        // be open for writing.
        pedido.AoReceber = ReceberEm(destino);
        const TRespostaHttp r = http.Enviar(pedido);
        QCOMPARE(r.Status, 200);
        QVERIFY(r.Corpo.isEmpty());
        QCOMPARE(destino.data(), corpo);
    }

    void semServidorFalhaComoRede() {
        quint16 porta = 0;
        {
            // This server exists only to obtain a port number. It is gone at the end of the block,
            // so the request that follows finds nobody listening there.
            TServidorLocal fechado([](const QByteArray&) { return QByteArray(); });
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
        // This file is common on Linux, so a client that accepted file: addresses could return its
        // content instead of failing with Rede.
        pedido.Endereco = QStringLiteral("file:///etc/hostname");
        QCOMPARE(MotivoDaFalha(http, pedido), EHttpRede::TMotivo::Rede);
    }
};

QTEST_GUILESS_MAIN(TTesteHttp)
#include "tHttp.moc"
