// The local backend under hostile load: slow and silent connections, huge or malformed request
// heads, many byte ranges, bursts of wrong logins, forged Host headers, stored pages and deeply
// nested bodies. Each case checks that the attack is refused or bounded and that a logged-in
// client is served meanwhile. Attackers connect from other loopback addresses (127.0.0.x) so
// the per-address limits do not touch the logged-in client.

#include "tests/server/apoio/uServidorTeste.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <memory>
#include <random>

namespace {

// Holds one parsed answer. A default-constructed value doubles as the failure result, so callers
// compare Status and need no separate error path. If a header name repeats, the last value wins.
struct TRespostaCrua {
    int Status = 0;                                // 0: no answer
    std::map<std::string, std::string> Cabecalhos; // names in lower case
    std::string Corpo;
};

// Built on the first call and shared by every TLS connection here; it lives until the process
// ends, so nothing may free it. Peer verification is off, so the handshake does not fail over the
// server's certificate.
SSL_CTX* ContextoCliente() {
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        return c;
    }();
    return ctx;
}

// A connection of the test's own, from a chosen loopback address, speaking raw HTTP/1.1.
class TConexao {
public:
    // Any failure leaves FAberta false instead of throwing, so a caller that needs the connection
    // must check Aberta(). With ATls false the socket still goes to the same port but no handshake
    // is started, which is how the silent clients are made.
    TConexao(int APorta, const std::string& AOrigem, bool ATls = true) {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The source port stays 0 from the zeroed struct, so the system picks a free one. Only the
        // address is fixed, and it must be bound before connect or the system would choose the
        // address as well.
        sockaddr_in origem{};
        origem.sin_family = AF_INET;
        inet_pton(AF_INET, AOrigem.c_str(), &origem.sin_addr);
        sockaddr_in destino{};
        destino.sin_family = AF_INET;
        destino.sin_port = htons(static_cast<uint16_t>(APorta));
        inet_pton(AF_INET, "127.0.0.1", &destino.sin_addr);
        // Without TCP_NODELAY, small writes could be held back and joined, and the byte-by-byte
        // heads of the slow clients would not leave as single bytes.
        int sim = 1;
        ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
        if (::bind(FFd, reinterpret_cast<sockaddr*>(&origem), sizeof origem) != 0 ||
            ::connect(FFd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0)
            return;
        // Set before the handshake so that SSL_connect is bounded too, not just later reads. A
        // server that stays quiet makes a read fail after 10 seconds rather than hang the test.
        Prazo(10000);
        if (!ATls) {
            FAberta = true;
            return;
        }
        FSsl = SSL_new(ContextoCliente());
        SSL_set_fd(FSsl, FFd);
        FAberta = SSL_connect(FSsl) == 1;
    }
    // SSL_free does not close a descriptor given through SSL_set_fd, so the socket is closed here,
    // after the TLS object that uses it. No TLS shutdown is sent; the peer just sees the
    // connection end.
    ~TConexao() {
        if (FSsl)
            SSL_free(FSsl);
        if (FFd >= 0)
            ::close(FFd);
    }
    // The object owns a descriptor and a TLS session, and a copy would release both twice. This is
    // why the tests keep groups of connections in vectors of unique_ptr.
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    bool Aberta() const { return FAberta; }

    // A write may take only part of the text, so the loop drops what was accepted and goes on
    // until nothing is left. False means the connection failed midway, with some bytes possibly
    // sent. MSG_NOSIGNAL covers only plain sockets; TLS writes rely on SIGPIPE being ignored in
    // initTestCase.
    bool Enviar(std::string_view ATexto) {
        while (!ATexto.empty()) {
            int n = FSsl
                        ? SSL_write(FSsl, ATexto.data(), static_cast<int>(ATexto.size()))
                        : static_cast<int>(::send(FFd, ATexto.data(), ATexto.size(), MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            ATexto.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // One answer (status, headers, a Content-Length body); Status 0 when none came.
    TRespostaCrua Ler() {
        TRespostaCrua r;
        std::size_t fim;
        // FLido may already hold the next answer from an earlier read, so the buffer is searched
        // before the socket is read. A timeout, an error and a closed connection all end here with
        // Status 0.
        while ((fim = FLido.find("\r\n\r\n")) == std::string::npos)
            if (!Receber())
                return r;
        std::string cabeca = FLido.substr(0, fim);
        FLido.erase(0, fim + 4);
        // The prefix is nine characters long, which is why the status is read from offset 9:
        // "HTTP/1.1 431 ..." gives 431.
        if (cabeca.rfind("HTTP/1.1 ", 0) != 0)
            return r;
        r.Status = std::atoi(cabeca.c_str() + 9);
        std::size_t pos = cabeca.find("\r\n");
        // pos stands on the line break before the current header, so the text starts at pos + 2.
        // The last header has no break after it because the blank line was cut off above; prox is
        // then npos and the rest of the head is taken.
        while (pos != std::string::npos) {
            std::size_t prox = cabeca.find("\r\n", pos + 2);
            std::string linha = cabeca.substr(pos + 2, prox == std::string::npos ? std::string::npos
                                                                                 : prox - pos - 2);
            // Only the first colon splits, so a value may contain colons. "Content-Range: bytes
            // 10-19/1048576" is stored as "content-range" with the value "bytes 10-19/1048576".
            auto dois = linha.find(':');
            if (dois != std::string::npos) {
                std::string nome =
                    QString::fromStdString(linha.substr(0, dois)).toLower().toStdString();
                r.Cabecalhos[nome] =
                    QString::fromStdString(linha.substr(dois + 1)).trimmed().toStdString();
            }
            pos = prox;
        }
        // An answer without Content-Length is taken to have an empty body. Chunked answers are not
        // decoded, and their bytes would stay in FLido and spoil the next Ler.
        std::size_t tamanho =
            std::stoull(r.Cabecalhos.count("content-length") ? r.Cabecalhos["content-length"]
                                                             : std::string("0"));
        // A body cut short discards the whole answer, so a status is reported only together with a
        // complete body.
        while (FLido.size() < tamanho)
            if (!Receber())
                return {};
        r.Corpo = FLido.substr(0, tamanho);
        // Just this body is removed; bytes beyond it belong to the next answer, which lets one
        // connection serve several Pedir calls.
        FLido.erase(0, tamanho);
        return r;
    }

    TRespostaCrua Pedir(std::string_view APedido) {
        if (!Enviar(APedido))
            return {};
        return Ler();
    }

    // True when the server has ended the connection (without waiting).
    bool Encerrada() {
        // A connection that never opened counts as ended, and once an end is seen FAberta stays
        // false, so later calls give the same result without touching the socket.
        if (!FAberta)
            return true;
        pollfd p{FFd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        // Anything read here is thrown away, so do not mix this with Ler on a connection whose
        // answer matters. If the server sends an answer and then closes, one call can consume the
        // answer and a later call sees the end, which is why callers poll repeatedly.
        char c[4096];
        int n = FSsl ? SSL_read(FSsl, c, sizeof c) : static_cast<int>(::recv(FFd, c, sizeof c, 0));
        if (n <= 0)
            FAberta = false;
        return !FAberta;
    }

private:
    void Prazo(int AMs) {
        // The milliseconds are split into seconds and microseconds: 10000 becomes 10 s and 0 µs,
        // 1500 would become 1 s and 500000 µs.
        timeval t{AMs / 1000, (AMs % 1000) * 1000};
        ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    bool Receber() {
        char b[16384];
        int n = FSsl ? SSL_read(FSsl, b, sizeof b) : static_cast<int>(::recv(FFd, b, sizeof b, 0));
        if (n <= 0)
            return false;
        FLido.append(b, static_cast<std::size_t>(n));
        return true;
    }

    int FFd = -1;
    SSL* FSsl = nullptr;
    bool FAberta = false;
    // Bytes received but not yet handed out by Ler; they carry over from one answer to the next.
    std::string FLido;
};

// Builds a well-formed request whose Content-Length always matches ACorpo, 0 included. AExtras is
// pasted in as it stands, so each header in it must end with its own CRLF, as in "Range:
// bytes=-4\r\n". Malformed requests have to be written by hand instead.
std::string Pedido(const std::string& AMetodo, const std::string& AAlvo,
                   const std::string& ACorpo = {}, const std::string& AExtras = {}) {
    return AMetodo + " " + AAlvo + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + AExtras +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(ACorpo.size()) +
           "\r\n\r\n" + ACorpo;
}

// Builds the login request as raw text so that it can be sent from a chosen address and many can
// be in flight at once.
std::string Entrada(const QString& ACodigo, const std::string& ALogin, const std::string& ASenha) {
    return Pedido(
        "POST", "/v1/fn/authenticateTenantInternalUser",
        TJson{{"data",
               {{"accessCode", ACodigo.toStdString()}, {"username", ALogin}, {"password", ASenha}}}}
            .dump());
}

// "127.0.0.<A>"
std::string Origem(int A) {
    return "127.0.0." + std::to_string(A);
}

// The literal contains NUL bytes, so its length of 16 must always be given. Building a string from
// the pointer alone would stop after the first 8 bytes.
const char* KPng = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR";

} // namespace

// All cases share one server and one tenant, and Qt Test runs the slots in the order they are
// declared. Effects on the server last into later cases: once entradasEmParalelo has run, "alvo"
// is locked out and address 90 is over its limit.
class TTesteResistencia : public QObject {
    Q_OBJECT

    TServidorTeste FServidor;
    TTenantTeste FTenant;
    // Access token of the "admin" user, taken once in initTestCase and used for every logged-in
    // request.
    std::string FAcesso;
    int FPorta = 0;

    std::string Caminho(const QString& ARelativo) {
        return FTenant.Caminho(ARelativo).toStdString();
    }

    // A logged-in read answers, and well within a generous deadline.
    void ConferirAtendido() {
        QElapsedTimer relogio;
        relogio.start();
        TRespostaTeste r = FServidor.Post(
            "/v1/store/get", {{"caminhos", {Caminho("representados/canario")}}}, FAcesso);
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Json["docs"][0]["dados"]["n"].get<int>(), 1);
        QVERIFY2(relogio.elapsed() < 8000, qPrintable(QString::number(relogio.elapsed())));
    }

    // Uploads an object and returns the path of its download URL, ready for a raw request. It
    // throws on a refused upload because QVERIFY and QCOMPARE return without a value and cannot be
    // used in a function that returns one.
    std::string Guardar(const std::string& ARelativo, const std::string& ABytes,
                        const std::string& ATipo) {
        std::string caminho = Caminho(QString::fromStdString(ARelativo));
        TRespostaTeste put =
            FServidor.Pedir("PUT", "/v1/storage/objeto?caminho=" + caminho, ABytes, FAcesso, ATipo);
        if (put.Status != 200)
            throw std::runtime_error("objeto recusado: " + put.Corpo);
        TRespostaTeste url = FServidor.Post("/v1/storage/url", {{"caminho", caminho}}, FAcesso);
        std::string u = url.Json["url"];
        // Drops the scheme, host and port by keeping everything from the first "/v1/", since
        // TConexao already knows where to connect.
        return u.substr(u.find("/v1/"));
    }

private slots:
    void initTestCase() {
        // Writing to a connection the server ended must fail the write, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        QVERIFY2(FServidor.Disponivel(), qPrintable(FServidor.Erro()));
        FPorta = FServidor.Endereco().section(':', -1).toInt();
        QVERIFY(FPorta > 0);
        // "alvo" exists so that its login can be locked out on purpose while "admin" stays usable
        // for the other checks.
        FTenant = FServidor.NovoTenant(
            {{"admin", "administrador"}, {"alvo", "operador"}},
            TJson::array({{{"caminho", "representados/canario"}, {"dados", {{"n", 1}}}}}));
        FAcesso =
            FServidor.Entrar(FTenant.Codigo, "admin", FTenant.Usuario("admin").Senha).at("acesso");
    }

    void conexoesLentasESilenciosas() {
        // 64 TLS connections that drip a request head, one byte a second, from 4 addresses;
        // 200 TCP connections that never start TLS, from 8 others.
        std::vector<std::unique_ptr<TConexao>> lentas, mudas;
        for (int i = 0; i < 64; ++i) {
            lentas.push_back(std::make_unique<TConexao>(FPorta, Origem(2 + i % 4)));
            QVERIFY(lentas.back()->Aberta());
        }
        for (int i = 0; i < 200; ++i) {
            mudas.push_back(std::make_unique<TConexao>(FPorta, Origem(10 + i % 8), false));
            QVERIFY(mudas.back()->Aberta());
        }
        // The text has no closing blank line, so the head stays incomplete however long the
        // dripping goes on. At one byte a second, the 15 seconds allowed send only about 15 of its
        // 55 bytes.
        const std::string cabeca = "POST /v1/store/get HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lento: ";
        QElapsedTimer relogio;
        relogio.start();
        bool atendido = false;
        std::size_t i = 0;
        auto todas = [](auto& AConexoes) {
            bool fim = true;
            for (auto& c : AConexoes)
                fim = c->Encerrada() && fim;
            return fim;
        };
        // Ends early once every connection is cut; otherwise the 15 seconds run out and the checks
        // below fail for those still open.
        while (relogio.elapsed() < 15000 && !(todas(lentas) && todas(mudas))) {
            for (auto& c : lentas)
                if (!c->Encerrada())
                    c->Enviar(std::string(1, cabeca[i % cabeca.size()]));
            ++i;
            // Checked once, after the first round of bytes, when the slow and silent connections
            // have only just been set up.
            if (!atendido) {
                ConferirAtendido();
                atendido = true;
            }
            QTest::qWait(1000);
        }
        // The deadline of a request head runs in all, not per byte: every one was cut.
        QVERIFY(todas(lentas));
        QVERIFY(todas(mudas));
        ConferirAtendido();

        // Connections from one address are capped; the ones beyond are ended at once.
        std::vector<std::unique_ptr<TConexao>> muitas;
        // Aberta() is not checked here, because the system can complete a TCP connect before the
        // server decides to drop the connection.
        for (int k = 0; k < 48; ++k)
            muitas.push_back(std::make_unique<TConexao>(FPorta, Origem(30), false));
        // Gives the server time to accept the connections and end the surplus before they are
        // counted.
        QTest::qWait(300);
        int abertas = 0;
        for (auto& c : muitas)
            abertas += c->Encerrada() ? 0 : 1;
        // Both bounds matter: 0 open would mean the address was shut out altogether, and 48 open
        // would mean no cap was applied.
        QVERIFY2(abertas > 0 && abertas < 48, qPrintable(QString::number(abertas)));
        ConferirAtendido();
    }

    void cabecalhosGrandes() {
        // A head that never ends: refused with 431 once it passes the limit.
        TConexao enorme(FPorta, Origem(40));
        QVERIFY(enorme.Aberta());
        std::string cabeca =
            "GET /v1/storage/baixar/" + std::string(64, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // Adds roughly 240 KB of headers and no blank line, so an answer can come only from the
        // size limit and not from a finished request.
        for (int k = 0; k < 2000; ++k)
            cabeca += "X-Enchimento-" + std::to_string(k) + ": " + std::string(100, 'x') + "\r\n";
        // The result is ignored because the server may stop reading and close before everything is
        // sent. What counts is the answer read next.
        enorme.Enviar(cabeca);
        QCOMPARE(enorme.Ler().Status, 431);
        ConferirAtendido();
        // Heads of a few KB are normal.
        TConexao normal(FPorta, Origem(40));
        TRespostaCrua r = normal.Pedir(Pedido("GET", "/v1/storage/baixar/" + std::string(64, 'a'),
                                              {}, "X-Grande: " + std::string(12000, 'y') + "\r\n"));
        // 404 shows that the 12000-byte header was accepted and the request reached the download
        // route, where no object has that name.
        QCOMPARE(r.Status, 404);
    }

    void trechos() {
        // The bytes repeat the alphabet, so a range served from a slightly wrong offset differs in
        // content and not just in length: offset 10 must start with 'k'.
        std::string bytes(1024 * 1024, '\0');
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<char>('a' + k % 26);
        const std::string rota =
            Guardar("grafica/imagens/grande.bin", bytes, "application/octet-stream");
        // Builds 200 overlapping ranges, from 0-0 and 10-5010 up to 1990-6990. Served separately
        // they would add up to 995200 bytes taken from the first 7 KB.
        std::string muitos = "bytes=0-0";
        for (int k = 1; k < 200; ++k)
            muitos += "," + std::to_string(k * 10) + "-" + std::to_string(k * 10 + 5000);
        // An empty Faixa means no Content-Range header is expected, since looking up an absent
        // name gives an empty string. Inicio and Tamanho give the slice of the object the body
        // must equal.
        struct {
            std::string Range;
            int Status;
            std::string Faixa;
            std::size_t Inicio, Tamanho;
        } casos[] = {
            {"", 200, "", 0, bytes.size()},
            {"bytes=10-19", 206, "bytes 10-19/1048576", 10, 10},
            {"bytes=1048570-", 206, "bytes 1048570-1048575/1048576", 1048570, 6},
            {"bytes=-4", 206, "bytes 1048572-1048575/1048576", 1048572, 4},
            // Several ranges are not multiplied: the object once, as a whole.
            {muitos, 200, "", 0, bytes.size()},
            {"bytes=2000000-", 416, "bytes */1048576", 0, 0},
        };
        // One connection carries all the cases, so an answer with more or fewer bytes than its
        // Content-Length would upset the case after it.
        TConexao c(FPorta, Origem(41));
        QVERIFY(c.Aberta());
        for (const auto& caso : casos) {
            TRespostaCrua r = c.Pedir(
                Pedido("GET", rota, {}, caso.Range.empty() ? "" : "Range: " + caso.Range + "\r\n"));
            QCOMPARE(r.Status, caso.Status);
            QCOMPARE(r.Cabecalhos["content-range"], caso.Faixa);
            QCOMPARE(r.Corpo.size(), caso.Tamanho);
            QVERIFY(r.Corpo == bytes.substr(caso.Inicio, caso.Tamanho));
        }
        // Twenty connections asking for 200 ranges at once, a logged-in client meanwhile.
        std::vector<std::unique_ptr<TConexao>> varias;
        for (int k = 0; k < 20; ++k) {
            varias.push_back(std::make_unique<TConexao>(FPorta, Origem(42 + k % 2)));
            // Nothing is read yet, so up to 20 answers of 1 MiB are pending while the logged-in
            // client is checked below.
            varias.back()->Enviar(Pedido("GET", rota, {}, "Range: " + muitos + "\r\n"));
        }
        ConferirAtendido();
        for (auto& v : varias)
            QCOMPARE(v->Ler().Corpo.size(), bytes.size());
    }

    void entradasEmParalelo() {
        // 100 wrong logins with random user names at once, from 4 addresses.
        std::mt19937 sorte(17);
        std::vector<std::unique_ptr<TConexao>> ataque;
        for (int k = 0; k < 100; ++k) {
            ataque.push_back(std::make_unique<TConexao>(FPorta, Origem(50 + k % 4)));
            QVERIFY(ataque.back()->Aberta());
        }
        // All connections are opened before the first login is sent, so that handshakes do not
        // spread the attempts out.
        for (auto& c : ataque)
            c->Enviar(Entrada(FTenant.Codigo, "u" + std::to_string(sorte()), "errada123456"));
        ConferirAtendido();
        std::map<int, int> status;
        for (auto& c : ataque)
            ++status[c->Ler().Status];
        // Every attempt must get one of the two answers. A connection with no answer is counted
        // under status 0 and makes the sum fall short of 100.
        QCOMPARE(status[401] + status[429], 100);
        QVERIFY(status[429] > 0);
        ConferirAtendido();

        // 60 wrong passwords for one login at once: only those within the limit are checked.
        std::vector<std::unique_ptr<TConexao>> alvo;
        for (int k = 0; k < 60; ++k)
            alvo.push_back(std::make_unique<TConexao>(FPorta, Origem(60 + k % 4)));
        for (auto& c : alvo)
            c->Enviar(Entrada(FTenant.Codigo, "alvo", "errada123456"));
        status.clear();
        for (auto& c : alvo)
            ++status[c->Ler().Status];
        QCOMPARE(status[401] + status[429], 60);
        // The 60 attempts come from four addresses, 15 from each, so a limit of 5 has to be
        // counted for the login across addresses and must hold while the attempts run in parallel.
        QVERIFY2(status[401] <= 5, qPrintable(QString::number(status[401])));
        // The login is now locked out, even with its right password.
        TConexao certa(FPorta, Origem(70));
        QCOMPARE(
            certa
                .Pedir(Entrada(FTenant.Codigo, "alvo", FTenant.Usuario("alvo").Senha.toStdString()))
                .Status,
            429);
        // Another user still logs in.
        FServidor.Entrar(FTenant.Codigo, "admin", FTenant.Usuario("admin").Senha);
        ConferirAtendido();

        // One address guessing names in bursts of 8: after its limit it is refused even for a
        // right password, while the same user logs in from elsewhere.
        status.clear();
        // Six rounds of 8 make 48 attempts. Each round's connections close when rajada goes out of
        // scope, so no more than 8 of them are open at a time and the cap on connections does not
        // interfere with the login limit.
        for (int rodada = 0; rodada < 6; ++rodada) {
            std::vector<std::unique_ptr<TConexao>> rajada;
            for (int k = 0; k < 8; ++k) {
                rajada.push_back(std::make_unique<TConexao>(FPorta, Origem(90)));
                rajada.back()->Enviar(
                    Entrada(FTenant.Codigo, "n" + std::to_string(sorte()), "errada123456"));
            }
            for (auto& c : rajada)
                ++status[c->Ler().Status];
        }
        QCOMPARE(status[401] + status[429], 48);
        // The 401 answers are the attempts whose password was actually checked; the rest must be
        // turned away with 429.
        QVERIFY2(status[401] <= 30, qPrintable(QString::number(status[401])));
        QVERIFY(status[429] > 0);
        TConexao daOrigem(FPorta, Origem(90));
        QCOMPARE(daOrigem
                     .Pedir(Entrada(FTenant.Codigo, "admin",
                                    FTenant.Usuario("admin").Senha.toStdString()))
                     .Status,
                 429);
        FServidor.Entrar(FTenant.Codigo, "admin", FTenant.Usuario("admin").Senha);
        ConferirAtendido();
    }

    // Qt Test runs analiseDosCabecalhos once for each row added here. Apart from the header that a
    // row is about, the requests are well formed, so a 400 can be traced to that header.
    void analiseDosCabecalhos_data() {
        QTest::addColumn<QByteArray>("pedido");
        const QByteArray inicio = "POST /v1/store/get HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // The body is exactly 15 bytes, which is the length used in the rows below and, as the
        // hexadecimal "f", the chunk size.
        const QByteArray corpo = "{\"caminhos\":[]}";
        QTest::newRow("two different lengths")
            << inicio + "Content-Length: 15\r\nContent-Length: 3\r\n\r\n" + corpo;
        // The two headers give different rules for where the body ends, so readers that prefer
        // different ones would disagree on where the next request starts. The next row swaps the
        // order, because a parser might let the first or the last header win.
        QTest::newRow("length and chunked")
            << inicio + "Content-Length: 15\r\nTransfer-Encoding: chunked\r\n\r\nf\r\n" + corpo +
                   "\r\n0\r\n\r\n";
        QTest::newRow("chunked and length")
            << inicio + "Transfer-Encoding: chunked\r\nContent-Length: 15\r\n\r\nf\r\n" + corpo +
                   "\r\n0\r\n\r\n";
        // A lenient number parser would read "+15" as 15; the header allows digits only.
        QTest::newRow("plus sign") << inicio + "Content-Length: +15\r\n\r\n" + corpo;
        QTest::newRow("minus sign") << inicio + "Content-Length: -15\r\n\r\n" + corpo;
        QTest::newRow("folded header")
            << inicio + "X-Dobra: a\r\n b\r\nContent-Length: 15\r\n\r\n" + corpo;
        // The length 13 is explicit because the text has a NUL inside; without it the array would
        // end after "a" and lose the line break too.
        QTest::newRow("NUL in a value")
            << inicio + QByteArray("X-Nulo: a\0b\r\n", 13) + "Content-Length: 15\r\n\r\n" + corpo;
        QTest::newRow("unknown transfer coding")
            << inicio + "Transfer-Encoding: gzip\r\n\r\n" + corpo;
    }
    void analiseDosCabecalhos() {
        QFETCH(QByteArray, pedido);
        // Each row gets its own connection, because after a request with unclear limits the
        // position of the next one cannot be relied on.
        TConexao c(FPorta, Origem(80));
        QVERIFY(c.Aberta());
        QCOMPARE(c.Pedir(pedido.toStdString()).Status, 400);
        ConferirAtendido();
    }

    void enderecoDeDownload() {
        std::string caminho = Caminho("grafica/imagens/host.png");
        QCOMPARE(FServidor
                     .Pedir("PUT", "/v1/storage/objeto?caminho=" + caminho, std::string(KPng, 16),
                            FAcesso, "image/png")
                     .Status,
                 200);
        // Returned URLs must start with the server's own address, whatever Host the request
        // carried; otherwise a link could send its user to another host.
        const std::string proprio = FServidor.Endereco().toStdString() + "/v1/storage/baixar/";
        TRespostaTeste url =
            FServidor.PedirCom("POST", "/v1/storage/url", TJson{{"caminho", caminho}}.dump(),
                               {{"Authorization", "Bearer " + FAcesso}, {"Host", "evil.example"}});
        QCOMPARE(url.Status, 200);
        QVERIFY2(url.Json["url"].get<std::string>().rfind(proprio, 0) == 0, url.Corpo.c_str());
        QByteArray b64 = QByteArray(KPng, 16).toBase64();
        // This second route also returns a URL, so it gets the same check, this time with a port
        // in the Host header.
        TRespostaTeste logo = FServidor.PedirCom(
            "POST", "/v1/fn/uploadEntityLogo",
            TJson{{"data", {{"imageBase64", b64.toStdString()}}}}.dump(),
            {{"Authorization", "Bearer " + FAcesso}, {"Host", "evil.example:443"}});
        QCOMPARE(logo.Status, 200);
        QVERIFY2(logo.Json["result"]["url"].get<std::string>().rfind(proprio, 0) == 0,
                 logo.Corpo.c_str());
    }

    void objetosGuardados() {
        const std::string png(KPng, 16), html = "<html><script>alert(1)</script></html>";
        // TipoEnviado is the type declared on upload and TipoServido the one expected back. The
        // cases separate declaration from content: HTML declared as image/png must come as an
        // attachment, while PNG bytes declared as text/html are shown inline as image/png. SVG is
        // an attachment even when declared correctly.
        struct {
            std::string Nome, Bytes, TipoEnviado, TipoServido;
            bool Anexo;
        } casos[] = {
            {"pagina.html", html, "text/html", "text/html", true},
            {"foto.png", png, "image/png", "image/png", false},
            {"disfarce.png", html, "image/png", "image/png", true},
            {"sem-tipo.png", png, "text/html", "image/png", false},
            {"desenho.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml",
             "image/svg+xml", true},
        };
        TConexao c(FPorta, Origem(81));
        for (const auto& caso : casos) {
            TRespostaCrua r = c.Pedir(Pedido(
                "GET", Guardar("grafica/imagens/" + caso.Nome, caso.Bytes, caso.TipoEnviado)));
            QCOMPARE(r.Status, 200);
            QCOMPARE(r.Corpo, caso.Bytes);
            QCOMPARE(r.Cabecalhos["x-content-type-options"], std::string("nosniff"));
            QCOMPARE(r.Cabecalhos["content-security-policy"], std::string("sandbox"));
            // Uses count because operator[] would insert an empty entry for an absent header, and
            // then absent and empty could not be told apart.
            QCOMPARE(r.Cabecalhos.count("content-disposition") == 1, caso.Anexo);
            if (caso.Anexo) {
                QCOMPARE(r.Cabecalhos["content-disposition"], std::string("attachment"));
                // For an attachment either the expected type or the generic binary one is
                // accepted. The prefix comparison also lets parameters follow, as in "text/html;
                // charset=utf-8".
                QVERIFY(r.Cabecalhos["content-type"].rfind(caso.TipoServido, 0) == 0 ||
                        r.Cabecalhos["content-type"] == "application/octet-stream");
            } else {
                QCOMPARE(r.Cabecalhos["content-type"], caso.TipoServido);
            }
        }
        ConferirAtendido();
    }

    void registroDeCorpoProfundo() {
        // Unauthenticated and nested far beyond the parser's limit: refused, logged, no crash.
        std::string fundo = std::string(200000, '[') + std::string(200000, ']');
        TConexao c(FPorta, Origem(82));
        int status = c.Pedir(Pedido("POST", "/v1/store/get", fundo)).Status;
        // Either status will do, since the server may check the login before or after it parses
        // the body.
        QVERIFY2(status == 400 || status == 401, qPrintable(QString::number(status)));
        std::string objetos;
        // Repeats the test with nested objects, 100000 levels and 600001 bytes, because a parser
        // may handle arrays and objects on different paths. It uses the same connection, so the
        // first refusal must have left that usable.
        for (int k = 0; k < 100000; ++k)
            objetos += "{\"a\":";
        objetos += "1" + std::string(100000, '}');
        status = c.Pedir(Pedido("POST", "/v1/store/commit", objetos)).Status;
        QVERIFY2(status == 400 || status == 401, qPrintable(QString::number(status)));
        // The log must still be readable after both bodies, with at least two entries in it.
        TJson registro = FServidor.Registro();
        QVERIFY(registro.size() >= 2);
        ConferirAtendido();
    }
};

// Runs without a graphical session. The .moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TTesteResistencia)
#include "tResistencia.moc"
