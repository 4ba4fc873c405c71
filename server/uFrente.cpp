/*
 * Serves HTTP over TLS. Ligar opens the port, Servir blocks while one loop accepts and the others
 * run the connections, and Parar makes it return once the last connection has ended. A TSessao
 * reads a head and then a body, has Tratar run on a TFilaTrabalho thread or on its own loop,
 * writes the answer on its loop and then reads the next request or closes. TImpl holds what the
 * threads share, with the connection counts under TravaConexoes. Queues and handlers have to be
 * set before Servir, which starts the threads and copies the handlers.
 */
#include "server/uFrente.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <openssl/ssl.h>

#include <strings.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace zuvi {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// Refers to the same characters as AVista, so it is valid only as long as they are.
std::string_view Vista(beast::string_view AVista) {
    return {AVista.data(), AVista.size()};
}

// The sizes are compared first, so strncasecmp stays inside both views, which need no closing NUL.
bool MesmoNome(std::string_view A, std::string_view B) {
    return A.size() == B.size() && strncasecmp(A.data(), B.data(), A.size()) == 0;
}

// The value of a hex digit in either case, or -1 for another character: 'b' and 'B' give 11.
int Hexa(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control characters (other than tab) and folded header lines have no place in a request head.
bool CabecaAceita(std::string_view ABruto) {
    for (std::size_t i = 0; i < ABruto.size(); ++i) {
        // Unsigned, because where char is signed a byte such as 0xE9 would be negative and fall
        // under the 0x20 test below.
        unsigned char c = static_cast<unsigned char>(ABruto[i]);
        if (c == '\r' || c == '\n') {
            // A line feed followed by a space or tab continues the line above: a header "A: b"
            // whose next line starts with a space is refused here.
            if (c == '\n' && i + 1 < ABruto.size() &&
                (ABruto[i + 1] == ' ' || ABruto[i + 1] == '\t'))
                return false;
            continue;
        }
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return false;
    }
    return true;
}

// Requests waiting for or running on a queue's threads.
class TFilaTrabalho {
public:
    // ACapacidade limits the whole queue and APorEndereco a single address; both count running
    // tasks as well as waiting ones.
    TFilaTrabalho(int ALinhas, std::size_t ACapacidade, std::size_t APorEndereco)
        : FCapacidade(ACapacidade), FPorEndereco(APorEndereco), FLinhas(ALinhas) {}
    ~TFilaTrabalho() { Parar(); }

    // Starts the number of threads set at this moment. Tasks put in earlier simply wait in
    // FTarefas.
    void Iniciar() {
        for (int i = 0; i < FLinhas; ++i)
            FThreads.emplace_back([this] { Rodar(); });
    }
    // Drains before it joins: Rodar leaves only when the queue is empty, so tasks already accepted
    // still run. A second call finds FThreads empty and joins nothing. FParar stays true, so a
    // stopped queue cannot go back to waiting for work.
    void Parar() {
        {
            // Set under the lock, or a thread that has just tested FParar and is about to sleep
            // would miss the notification and the join would hang.
            std::lock_guard trava(FTrava);
            FParar = true;
        }
        FSinal.notify_all();
        for (auto& t : FThreads)
            t.join();
        FThreads.clear();
    }
    // False when the queue (or this address's share of it) is full.
    bool Por(const std::string& AEndereco, std::function<void()> ATarefa) {
        {
            std::lock_guard trava(FTrava);
            // Creates the entry at 0 for a new address; the refusal below erases it again, so that
            // refused addresses leave nothing behind.
            std::size_t& meus = FDoEndereco[AEndereco];
            // With FPorEndereco at 2, an address that has one task running and one waiting is
            // refused a third, even if the queue has room.
            if (FOcupadas >= FCapacidade || meus >= FPorEndereco) {
                if (meus == 0)
                    FDoEndereco.erase(AEndereco);
                return false;
            }
            ++meus;
            ++FOcupadas;
            FTarefas.emplace_back(AEndereco, std::move(ATarefa));
        }
        FSinal.notify_one();
        return true;
    }

    // Read by Iniciar alone: a change after that starts no thread.
    void Linhas(int ALinhas) { FLinhas = ALinhas; }

private:
    void Rodar() {
        while (true) {
            std::pair<std::string, std::function<void()>> tarefa;
            {
                std::unique_lock trava(FTrava);
                FSinal.wait(trava, [&] { return FParar || !FTarefas.empty(); });
                // The wait ends with an empty queue only when FParar is set, so this is the way
                // out for the thread.
                if (FTarefas.empty())
                    return;
                // Taken out under the lock and run without it, so that other threads can add and
                // take tasks meanwhile.
                tarefa = std::move(FTarefas.front());
                FTarefas.pop_front();
            }
            tarefa.second();
            // The place is given back only after the task has run. This lock is released before
            // tarefa is destroyed, because tarefa was declared first; destroying it may end a
            // session, whose destructor takes another mutex.
            std::lock_guard trava(FTrava);
            --FOcupadas;
            auto it = FDoEndereco.find(tarefa.first);
            if (it != FDoEndereco.end() && --it->second == 0)
                FDoEndereco.erase(it);
        }
    }

    std::mutex FTrava;
    std::condition_variable FSinal;
    std::deque<std::pair<std::string, std::function<void()>>> FTarefas;
    // Tasks waiting or running for each address. Entries that reach 0 are erased, so the map holds
    // active addresses only.
    std::map<std::string, std::size_t> FDoEndereco;
    std::size_t FOcupadas = 0;
    const std::size_t FCapacidade, FPorEndereco;
    int FLinhas;
    bool FParar = false;
    std::vector<std::thread> FThreads;
};

class TSessao;

} // namespace

// Sessions hold this by shared_ptr, so it stays alive for them even when TFrente lets go of it.
struct TFrente::TImpl : std::enable_shared_from_this<TFrente::TImpl> {
    TConfigFrente Config;
    // One event loop per network thread: a connection's steps all run on the thread that
    // waits for its socket. The first loop only accepts.
    struct TRede {
        net::io_context Io{1};
        // Escolher adds one and ~TSessao takes it off. Atomic, because the accepting thread reads
        // it while other threads change it.
        std::atomic<int> Sessoes{0};
        std::atomic<bool> Ocupada{false}; // running a route itself
    };
    // Declared before Io, Aceitador and Trabalho, which refer to its loops: it is built before
    // them and destroyed after them.
    std::vector<std::unique_ptr<TRede>> Redes;
    net::io_context& Io;
    ssl::context Tls{ssl::context::tls_server};
    tcp::acceptor Aceitador{Io};
    // One guard per loop, to keep run() from returning while the loop has nothing to wait for.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> Trabalho;

    explicit TImpl(int ARedes) : Redes(Criar(ARedes)), Io(Redes.front()->Io) {}
    // One loop more than asked for, as the first takes no sessions: 4 gives 5 loops, and 0 or less
    // gives 2.
    static std::vector<std::unique_ptr<TRede>> Criar(int ARedes) {
        std::vector<std::unique_ptr<TRede>> r;
        for (int i = 0; i < std::max(1, ARedes) + 1; ++i)
            r.push_back(std::make_unique<TRede>());
        return r;
    }
    // A loop of its own when one is free, else the least busy one not running a route.
    TRede& Escolher() {
        TRede* melhor = nullptr;
        // A session weighs 2 and a running route 1: a loop with one session (2) is chosen before
        // one whose session is in a route (3), and that before one with two sessions (4). On a tie
        // the lower index stays.
        auto peso = [](TRede* R) { return R->Sessoes.load() * 2 + (R->Ocupada.load() ? 1 : 0); };
        for (std::size_t i = 1; i < Redes.size(); ++i)
            if (!melhor || peso(Redes[i].get()) < peso(melhor))
                melhor = Redes[i].get();
        // Counted here and not when the session starts, so that the next accepted connection
        // already sees this one.
        ++melhor->Sessoes;
        return *melhor;
    }
    // Without its guard each run() returns as soon as its loop has no work left, and Servir can go
    // on to join the threads.
    void Liberar() {
        std::lock_guard t(TravaConexoes);
        Trabalho.clear();
    }
    // The index is the number that Fila returns. Entry 0 is the default queue, added by the
    // constructor of TFrente.
    std::vector<std::unique_ptr<TFilaTrabalho>> Filas;
    std::atomic<bool> Parando{false};

    // Guards PorEndereco, Conexoes and Sessoes. It is not recursive, so no session may be
    // destroyed while it is held: ~TSessao takes it in Sair.
    std::mutex TravaConexoes;
    std::map<std::string, std::size_t> PorEndereco;
    std::size_t Conexoes = 0;
    // Weak, so that the list keeps no session alive. owner_less orders by owner and not by
    // pointer, so an entry can still be found and erased after its session has expired.
    std::set<std::weak_ptr<TSessao>, std::owner_less<std::weak_ptr<TSessao>>> Sessoes;

    std::function<void(TPedido&, TResposta&)> Tratar;
    std::function<int(const TPedido&)> Fila;
    std::function<void(int, TResposta&)> Recusar;

    void Aceitar();
    bool Entrar(const std::string& AEndereco);
    void Sair(const std::string& AEndereco, const std::weak_ptr<TSessao>& ASessao);
};

namespace {

// One connection. Each pending operation holds a shared_ptr to the session in its handler, and the
// session ends when the last one is dropped. Its reading and writing run on the loop of FRede, so
// the fields need no lock; a queue thread only runs the route or reads a piece and posts the
// result back.
class TSessao : public std::enable_shared_from_this<TSessao> {
public:
    TSessao(std::shared_ptr<TFrente::TImpl> AFrente, TFrente::TImpl::TRede& ARede,
            tcp::socket&& ASocket, std::string ARemoto, std::string ALocal)
        : F(std::move(AFrente)), FRede(ARede), FFluxo(std::move(ASocket), F->Tls),
          FRemoto(std::move(ARemoto)), FLocal(std::move(ALocal)) {}
    ~TSessao() {
        --FRede.Sessoes;
        F->Sair(FRemoto, FEu);
    }

    void Iniciar() {
        // Not possible in the constructor, where no shared_ptr owns the object yet. The destructor
        // uses FEu as the key to leave Sessoes.
        FEu = weak_from_this();
        {
            std::lock_guard trava(F->TravaConexoes);
            F->Sessoes.insert(FEu);
        }
        // One deadline for the handshake and the whole first head: LerCabecalhos does not renew it
        // while FPrimeiro is set.
        Tcp().expires_after(F->Config.PrazoAbertura);
        FFluxo.async_handshake(ssl::stream_base::server,
                               [eu = shared_from_this()](beast::error_code ec) {
                                   if (ec)
                                       return eu->Fechar();
                                   eu->FPrimeiro = true;
                                   eu->LerCabecalhos();
                               });
    }

    // On the session's loop: ends a connection that is not serving a request.
    void EncerrarSeOcioso() {
        // A busy session finishes its answer first and then ends by itself, since Responder and
        // LerCabecalhos both look at Parando.
        if (!FOcupado)
            Fechar();
    }

    net::any_io_executor Executor() { return FFluxo.get_executor(); }

private:
    beast::tcp_stream& Tcp() { return beast::get_lowest_layer(FFluxo); }

    // Closing cancels the pending operations; as their handlers go, so do the last references to
    // the session. Errors are ignored because the other side may already be gone.
    void Fechar() {
        beast::error_code ec;
        Tcp().socket().shutdown(tcp::socket::shutdown_both, ec);
        Tcp().close();
    }

    // The unread bytes as one piece. Valid only until FBuffer is next changed, so it is called
    // again after a consume or a read.
    std::string_view Lido() const {
        auto b = FBuffer.data();
        return {static_cast<const char*>(b.data()), b.size()};
    }

    // The start of each turn of the connection, for the first request and again after each answer
    // that keeps it open.
    void LerCabecalhos() {
        FVisto = false;
        FOcupado = false;
        // Also catches a session that was still in its handshake, or busy, when the stop came.
        if (F->Parando)
            return Fechar();
        if (!FPrimeiro)
            Tcp().expires_after(F->Config.PrazoOcioso);
        // Looks in the buffer before reading: a client may have sent the next request together
        // with the last one.
        ProcurarFim();
    }

    // Repeats itself after each read until the blank line that ends the head is in the buffer or
    // the head is too large.
    void ProcurarFim() {
        std::string_view lido = Lido();
        std::size_t vazias = 0;
        // Empty lines before a request are skipped; left in, they would be taken for the start of
        // the head.
        while (lido.substr(vazias, 2) == "\r\n")
            vazias += 2;
        if (vazias) {
            FBuffer.consume(vazias);
            lido = Lido();
        }
        // Changes from the idle deadline to the shorter-lived task of reading a head, once per
        // request: renewing it at each read would let a client that sends byte by byte hold the
        // connection.
        if (!lido.empty() && !FVisto) {
            FVisto = true;
            if (!FPrimeiro)
                Tcp().expires_after(F->Config.PrazoCabecalhos);
        }
        auto fim = lido.find("\r\n\r\n");
        // The 4 bytes of the blank line count too. A head that ends beyond the limit falls through
        // to the 431 below, since the buffer is then larger than the limit as well.
        if (fim != std::string_view::npos && fim + 4 <= F->Config.MaxCabecalhos)
            return Cabeca(fim + 4);
        if (lido.size() >= F->Config.MaxCabecalhos)
            return Recusar(431);
        FFluxo.async_read_some(FBuffer.prepare(8192),
                               [eu = shared_from_this()](beast::error_code ec, std::size_t n) {
                                   if (ec)
                                       return eu->Fechar();
                                   eu->FBuffer.commit(n);
                                   eu->ProcurarFim();
                               });
    }

    // ATamanho includes the closing blank line. Checks the head, then goes to Despachar when there
    // is no body and to LerCorpo when there is one.
    void Cabeca(std::size_t ATamanho) {
        FPrimeiro = false;
        if (!CabecaAceita(Lido().substr(0, ATamanho)))
            return Recusar(400);
        FParser.emplace();
        // ProcurarFim passes at most MaxCabecalhos bytes, so this higher limit is not the one that
        // decides.
        FParser->header_limit(static_cast<std::uint32_t>(F->Config.MaxCabecalhos + 4));
        FParser->body_limit(F->Config.MaxCorpo);
        beast::error_code ec;
        std::size_t usados = FParser->put(net::buffer(Lido().data(), ATamanho), ec);
        // A Content-Length above MaxCorpo already fails here, before any of the body is read.
        if (ec == http::error::body_limit)
            return Recusar(413);
        if (ec || !FParser->is_header_done())
            return Recusar(400);
        // Only the head is taken out; what follows it in the buffer is the body or the next
        // request.
        FBuffer.consume(usados);
        const auto& cabeca = FParser->get();
        auto te = cabeca.find(http::field::transfer_encoding);
        // Only a plain "chunked" is accepted: "gzip, chunked" gets a 400.
        if (te != cabeca.end() && !MesmoNome(Vista(te->value()), "chunked"))
            return Recusar(400);
        if (FParser->is_done())
            return Despachar();
        auto expect = cabeca.find(http::field::expect);
        // This client holds the body back until it is told to go on, so the interim answer has to
        // be written before LerCorpo.
        if (expect != cabeca.end() && MesmoNome(Vista(expect->value()), "100-continue")) {
            // Static, because async_write does not copy the bytes and they must outlive this call.
            static const std::string continuar = "HTTP/1.1 100 Continue\r\n\r\n";
            Tcp().expires_after(F->Config.PrazoEscrita);
            return net::async_write(FFluxo, net::buffer(continuar),
                                    [eu = shared_from_this()](beast::error_code e, std::size_t) {
                                        if (e)
                                            return eu->Fechar();
                                        eu->LerCorpo();
                                    });
        }
        LerCorpo();
    }

    void LerCorpo() {
        // One deadline for the whole body, however many reads it takes.
        Tcp().expires_after(F->Config.PrazoCorpo);
        http::async_read(
            FFluxo, FBuffer, *FParser,
            [eu = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec == http::error::body_limit)
                    return eu->Recusar(413);
                // An error of the HTTP parser means a malformed body and gets an answer. The two
                // exceptions mean that the client stopped sending; they and network errors just
                // close.
                if (ec &&
                    ec.category() == http::make_error_code(http::error::bad_target).category() &&
                    ec != http::error::end_of_stream && ec != http::error::partial_message)
                    return eu->Recusar(400);
                if (ec)
                    return eu->Fechar();
                eu->Despachar();
            });
    }

    // Turns the parsed message into a TPedido, chooses the queue and has the request served there
    // or on this thread.
    void Despachar() {
        FOcupado = true;
        auto pedido = std::make_shared<TPedido>();
        http::request<http::string_body> req = FParser->release();
        FParser.reset();
        FManter = req.keep_alive();
        pedido->Metodo = std::string(req.method_string());
        std::string_view alvo(req.target().data(), req.target().size());
        auto interrogacao = alvo.find('?');
        // Without a '?' the position is npos and substr takes the whole target. A '+' stays as it
        // is in a path.
        pedido->Caminho = Decodificar(alvo.substr(0, interrogacao), false);
        if (interrogacao != std::string_view::npos) {
            std::string_view consulta = alvo.substr(interrogacao + 1);
            // Split first and decoded after, so that an encoded "%26" stays inside its value.
            // "x=1&y&&z=a+b" gives x with "1", y with an empty value and z with "a b"; the empty
            // part is skipped.
            while (!consulta.empty()) {
                auto e = consulta.find('&');
                std::string_view par = consulta.substr(0, e);
                auto igual = par.find('=');
                if (!par.empty())
                    pedido->Consulta.emplace_back(Decodificar(par.substr(0, igual), true),
                                                  igual == std::string_view::npos
                                                      ? std::string()
                                                      : Decodificar(par.substr(igual + 1), true));
                consulta =
                    e == std::string_view::npos ? std::string_view() : consulta.substr(e + 1);
            }
        }
        // Repeated headers stay separate entries, in the order received.
        for (const auto& campo : req)
            pedido->Cabecalhos.emplace_back(std::string(campo.name_string()),
                                            std::string(campo.value()));
        pedido->Corpo = std::move(req.body());
        pedido->Remoto = FRemoto;
        pedido->Local = FLocal;

        int fila = 0;
        try {
            // No Fila, a Fila that throws and a number outside Filas all lead to the default
            // queue.
            fila = F->Fila ? F->Fila(*pedido) : 0;
        } catch (const std::exception&) {
            fila = 0;
        }
        if (fila < 0 || static_cast<std::size_t>(fila) >= F->Filas.size())
            fila = 0;
        auto eu = shared_from_this();
        // Holds the session and the request by shared_ptr, since it may run on another thread
        // after Despachar has returned.
        auto servir = [eu, pedido] {
            auto resposta = std::make_shared<TResposta>();
            try {
                eu->F->Tratar(*pedido, *resposta);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zuvi-local: erro interno: %s\n", e.what());
                *resposta = TResposta();
                // Starts from a fresh TResposta, so that nothing of a half-filled answer goes out;
                // the exception's text goes to stderr only.
                eu->F->Recusar(500, *resposta);
            }
            return resposta;
        };
        // The one session counted is this one. Other queues are excluded because running here
        // would pass by their limits.
        if (fila == 0 && FRede.Sessoes.load() == 1) {
            // Alone on its loop: served right here, with no hand-over between threads and
            // nobody else's connection to hold up.
            FRede.Ocupada = true;
            // This loop does nothing else until the route returns; meanwhile Ocupada makes the
            // loop weigh more in Escolher.
            auto resposta = servir();
            FRede.Ocupada = false;
            return Responder(std::move(*resposta));
        }
        bool aceita = F->Filas[static_cast<std::size_t>(fila)]->Por(FRemoto, [eu, servir] {
            auto resposta = servir();
            // The stream may be used from its own loop only, so the answer is posted there instead
            // of being written by the worker.
            net::post(eu->Executor(), [eu, resposta] { eu->Responder(std::move(*resposta)); });
        });
        if (!aceita)
            Recusar(429, true);
    }

    // A refusal by the transport; unless AManter the rest of the input is thrown away for a
    // moment, so that the client reads the answer instead of a reset connection.
    void Recusar(int AStatus, bool AManter = false) {
        // Keeps EncerrarSeOcioso from cutting the refusal off while it is being written.
        FOcupado = true;
        FParser.reset();
        TResposta r;
        F->Recusar(AStatus, r);
        if (!AManter) {
            FManter = false;
            FEscoar = true;
        }
        Responder(std::move(r));
    }

    // Sends the end of our side and then reads on. The 5 seconds cover the whole drain, as
    // LerDescarte does not renew them.
    void Escoar() {
        beast::error_code ec;
        Tcp().socket().shutdown(tcp::socket::shutdown_send, ec);
        Tcp().expires_after(std::chrono::seconds(5));
        LerDescarte(std::make_shared<std::vector<char>>(65536), 0);
    }

    // Reads below TLS, as the bytes are thrown away undecoded. The total is tested before each
    // read, so it stops at the first one past 32 MiB.
    void LerDescarte(std::shared_ptr<std::vector<char>> ARetalho, std::size_t ALidos) {
        if (ALidos > 32 * 1024 * 1024)
            return Fechar();
        Tcp().async_read_some(net::buffer(*ARetalho), [eu = shared_from_this(), ARetalho, ALidos](
                                                          beast::error_code ec, std::size_t n) {
            if (ec)
                return eu->Fechar();
            eu->LerDescarte(ARetalho, ALidos + n);
        });
    }

    // The way out for whole answers, pieces and dropped connections; it has to run on the
    // session's loop.
    void Responder(TResposta AResposta) {
        if (AResposta.Fim == TResposta::Derrubar)
            return Derrubar();
        if (AResposta.Pedaco)
            return ResponderEmPedacos(std::move(AResposta));
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(11);
        res->result(static_cast<unsigned>(AResposta.Status));
        res->set(http::field::content_type, AResposta.Tipo);
        // insert adds a field without replacing one of the same name, so a name that may repeat,
        // such as Set-Cookie, can appear more than once.
        for (auto& [nome, valor] : AResposta.Cabecalhos)
            res->insert(nome, valor);
        res->body() = std::move(AResposta.Corpo);
        res->keep_alive(FManter && !F->Parando);
        // Sets the length from the body, so it has to come after the body is in place.
        res->prepare_payload();
        Tcp().expires_after(F->Config.PrazoEscrita);
        // The handler holds res because the write uses it without copying, and reads from it
        // whether the connection stays open.
        http::async_write(FFluxo, *res,
                          [eu = shared_from_this(), res](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return eu->Fechar();
                              if (res->keep_alive())
                                  return eu->LerCabecalhos();
                              if (eu->FEscoar)
                                  return eu->Escoar();
                              eu->Encerrar();
                          });
    }

    // State of one download, kept in a shared_ptr so that its address stays fixed: Serie refers to
    // Resposta, and the body to the bytes in Atual.
    struct TEmPedacos {
        http::response<http::buffer_body> Resposta;
        std::optional<http::response_serializer<http::buffer_body>> Serie;
        std::function<bool(std::size_t, std::string&)> Pedaco;
        std::size_t Enviados = 0, Total = 0;
        std::string Atual;
    };

    // Head first, then each piece read on a worker and written before the next is read: one
    // piece in memory per download.
    void ResponderEmPedacos(TResposta AResposta) {
        auto p = std::make_shared<TEmPedacos>();
        auto& res = p->Resposta;
        res.version(11);
        res.result(static_cast<unsigned>(AResposta.Status));
        res.set(http::field::content_type, AResposta.Tipo);
        for (auto& [nome, valor] : AResposta.Cabecalhos)
            res.insert(nome, valor);
        res.content_length(AResposta.Tamanho);
        res.keep_alive(FManter && !F->Parando);
        // No data but more to come: the serializer writes the head and then waits for the first
        // piece. With a size of 0 there is nothing more and the head is the whole answer.
        res.body().data = nullptr;
        res.body().more = AResposta.Tamanho > 0;
        p->Pedaco = std::move(AResposta.Pedaco);
        p->Total = AResposta.Tamanho;
        p->Serie.emplace(res);
        Tcp().expires_after(F->Config.PrazoEscrita);
        http::async_write_header(FFluxo, *p->Serie,
                                 [eu = shared_from_this(), p](beast::error_code ec, std::size_t) {
                                     if (ec)
                                         return eu->Fechar();
                                     eu->ProximoPedaco(p);
                                 });
    }

    void ProximoPedaco(std::shared_ptr<TEmPedacos> AEnvio) {
        // With a Total of 10 and pieces of 4, the reads start at 0, 4 and 8 and take 4, 4 and 2
        // bytes; at 10 the answer is complete.
        if (AEnvio->Enviados >= AEnvio->Total)
            return Terminado(AEnvio->Resposta.keep_alive());
        auto eu = shared_from_this();
        bool aceito = F->Filas.front()->Por(FRemoto, [eu, AEnvio] {
            std::size_t n = std::min(eu->F->Config.Pedaco, AEnvio->Total - AEnvio->Enviados);
            AEnvio->Atual.assign(n, '\0');
            bool ok = false;
            try {
                // The callback gets the offset and a string already of the wanted size to fill.
                ok = AEnvio->Pedaco(AEnvio->Enviados, AEnvio->Atual);
            } catch (const std::exception&) {
                ok = false;
            }
            net::post(eu->Executor(), [eu, AEnvio, ok] { eu->EscreverPedaco(AEnvio, ok); });
        });
        if (!aceito)
            Fechar();
    }

    void EscreverPedaco(std::shared_ptr<TEmPedacos> AEnvio, bool AOk) {
        // The head has promised the full length, so an error status can no longer be sent; closing
        // early is what shows the client that the download failed.
        if (!AOk)
            return Fechar();
        auto& corpo = AEnvio->Resposta.body();
        corpo.data = AEnvio->Atual.data();
        corpo.size = AEnvio->Atual.size();
        AEnvio->Enviados += AEnvio->Atual.size();
        // False on the last piece, which lets the serializer finish the message.
        corpo.more = AEnvio->Enviados < AEnvio->Total;
        Tcp().expires_after(F->Config.PrazoEscrita);
        http::async_write(FFluxo, *AEnvio->Serie,
                          [eu = shared_from_this(), AEnvio](beast::error_code ec, std::size_t) {
                              // need_buffer means that this piece was written and the next is
                              // expected, so it is not a failure.
                              if (ec == http::error::need_buffer)
                                  ec = {};
                              if (ec)
                                  return eu->Fechar();
                              eu->ProximoPedaco(AEnvio);
                          });
    }

    // Uses the decision sent in the head; if a stop has come since then, LerCabecalhos closes.
    void Terminado(bool AManter) {
        if (AManter)
            return LerCabecalhos();
        Encerrar();
    }

    // A head that promises a body which never comes: the client sees the answer start and
    // the connection end, and does not send the request again on its own.
    void Derrubar() {
        static const std::string cabeca = "HTTP/1.1 200 OK\r\nContent-Type: application/json; "
                                          "charset=utf-8\r\nContent-Length: 64\r\n\r\n";
        Tcp().expires_after(F->Config.PrazoEscrita);
        net::async_write(
            FFluxo, net::buffer(cabeca),
            [eu = shared_from_this()](beast::error_code, std::size_t) { eu->Fechar(); });
    }

    // Ends TLS in good order, waiting at most 2 seconds for the client, and then closes whatever
    // the outcome.
    void Encerrar() {
        Tcp().expires_after(std::chrono::seconds(2));
        FFluxo.async_shutdown([eu = shared_from_this()](beast::error_code) { eu->Fechar(); });
    }

    // First of the fields, because FFluxo is built from F->Tls and FRede lies inside F: they need
    // it for their whole lives.
    std::shared_ptr<TFrente::TImpl> F;
    TFrente::TImpl::TRede& FRede;
    beast::ssl_stream<beast::tcp_stream> FFluxo;
    beast::flat_buffer FBuffer;
    std::optional<http::request_parser<http::string_body>> FParser;
    std::string FRemoto, FLocal;
    std::weak_ptr<TSessao> FEu;
    bool FPrimeiro = true; // the opening deadline still runs
    bool FVisto = false;   // the current request's first byte arrived
    bool FOcupado = false; // a request is being served or answered
    bool FManter = false;
    bool FEscoar = false;
};

} // namespace

// Counts the connection if both limits allow it. Each true must be matched by one Sair, which
// ~TSessao calls.
bool TFrente::TImpl::Entrar(const std::string& AEndereco) {
    std::lock_guard trava(TravaConexoes);
    std::size_t& meus = PorEndereco[AEndereco];
    if (Conexoes >= Config.Conexoes || meus >= Config.ConexoesPorEndereco) {
        if (meus == 0)
            PorEndereco.erase(AEndereco);
        return false;
    }
    ++meus;
    ++Conexoes;
    return true;
}

// Takes back what Entrar counted. The last connection to leave after a stop lets the loops end;
// Liberar is posted because it takes the mutex held here.
void TFrente::TImpl::Sair(const std::string& AEndereco, const std::weak_ptr<TSessao>& ASessao) {
    std::lock_guard trava(TravaConexoes);
    auto it = PorEndereco.find(AEndereco);
    if (it != PorEndereco.end() && --it->second == 0)
        PorEndereco.erase(it);
    --Conexoes;
    Sessoes.erase(ASessao);
    if (Parando && Conexoes == 0)
        net::post(Io, [this] { Liberar(); });
}

// Accepts one connection and calls itself again, so there is a single accept pending at a time.
void TFrente::TImpl::Aceitar() {
    Aceitador.async_accept(Io, [this](beast::error_code ec, tcp::socket s) {
        // Parar sets Parando before it closes the acceptor, so the accept that this cancels ends
        // the chain here.
        if (Parando)
            return;
        if (ec) {
            // Out of descriptors, for one: try again shortly instead of spinning.
            auto espera = std::make_shared<net::steady_timer>(Io, std::chrono::milliseconds(50));
            // The handler holds the timer: destroyed at the end of this block, it would be
            // cancelled at once.
            espera->async_wait([this, espera](beast::error_code) {
                if (!Parando)
                    Aceitar();
            });
            return;
        }
        beast::error_code e;
        auto remoto = s.remote_endpoint(e);
        auto local = s.local_endpoint(e);
        std::string endereco = e ? std::string() : remoto.address().to_string();
        if (e || !Entrar(endereco)) {
            s.close(e);
        } else {
            s.set_option(tcp::no_delay(true), e);
            // Entrar counted the connection; the session gives it back when it ends.
            TRede& rede = Escolher();
            tcp::socket naRede(rede.Io);
            // The socket was accepted on the first loop; its descriptor is released and given to a
            // socket of the chosen loop, where its events will arrive.
            naRede.assign(remoto.protocol(), s.release(e), e);
            auto sessao = std::make_shared<TSessao>(shared_from_this(), rede, std::move(naRede),
                                                    endereco, local.address().to_string());
            // Started on its own loop, so that no step of the session runs on the accepting
            // thread.
            net::post(sessao->Executor(), [sessao] { sessao->Iniciar(); });
        }
        Aceitar();
    });
}

// One pass over the text: "%41" gives 'A' (4 * 16 + 1 = 65), and "%2541" gives "%41", not 'A'. A
// '%' without two hex digits after it stays as it is.
std::string Decodificar(std::string_view ATexto, bool APlus) {
    std::string r;
    r.reserve(ATexto.size());
    for (std::size_t i = 0; i < ATexto.size(); ++i) {
        char c = ATexto[i];
        int a, b;
        if (c == '%' && i + 2 < ATexto.size() + 0 && (a = Hexa(ATexto[i + 1])) >= 0 &&
            (b = Hexa(ATexto[i + 2])) >= 0) {
            r += static_cast<char>(a * 16 + b);
            i += 2;
        } else if (c == '+' && APlus) {
            r += ' ';
        } else {
            r += c;
        }
    }
    return r;
}

// The first match, in either case of letters. An absent header and an empty one both give "".
std::string TPedido::Cabecalho(std::string_view ANome) const {
    for (const auto& [nome, valor] : Cabecalhos)
        if (MesmoNome(nome, ANome))
            return valor;
    return {};
}

// Tells a parameter without a value, as in "?x", from an absent one; Parametro returns "" for
// both.
bool TPedido::TemParametro(std::string_view ANome) const {
    for (const auto& p : Consulta)
        if (p.first == ANome)
            return true;
    return false;
}

// The first of repeated names counts, and upper and lower case differ.
std::string TPedido::Parametro(std::string_view ANome) const {
    for (const auto& [nome, valor] : Consulta)
        if (nome == ANome)
            return valor;
    return {};
}

// Loads the certificate at once, so that an unreadable file fails here and not at the first
// connection.
TFrente::TFrente(TConfigFrente AConfig, const std::string& ACertificado, const std::string& AChave)
    : FImpl(std::make_shared<TImpl>(AConfig.LinhasEs)) {
    FImpl->Config = AConfig;
    auto& tls = FImpl->Tls;
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                    ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                    ssl::context::no_compression | ssl::context::single_dh_use);
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
    SSL_CTX_set_options(tls.native_handle(), SSL_OP_NO_RENEGOTIATION);
    try {
        tls.use_certificate_chain_file(ACertificado);
        tls.use_private_key_file(AChave, ssl::context::pem);
    } catch (const std::exception&) {
        throw std::runtime_error("o certificado " + ACertificado + " ou a chave " + AChave +
                                 " não puderam ser lidos");
    }
    // Has to be the first entry, because requests without a usable queue and the pieces of
    // downloads go to it. The largest size_t means no limit for the queue or for an address.
    FImpl->Filas.push_back(std::make_unique<TFilaTrabalho>(32, static_cast<std::size_t>(-1),
                                                           static_cast<std::size_t>(-1)));
}

// Joins the workers while FImpl still holds TImpl. Otherwise a task could drop the last reference
// on a worker, and the queue's destructor would have that thread join itself.
TFrente::~TFrente() {
    for (auto& f : FImpl->Filas)
        f->Parar();
}

// Returns the number that Fila must give to use this queue. Call it before Servir: a queue added
// later gets no threads.
int TFrente::NovaFila(int ALinhas, std::size_t ACapacidade, std::size_t APorEndereco) {
    FImpl->Filas.push_back(std::make_unique<TFilaTrabalho>(ALinhas, ACapacidade, APorEndereco));
    return static_cast<int>(FImpl->Filas.size() - 1);
}

void TFrente::LinhasDaFilaPadrao(int ALinhas) {
    FImpl->Filas.front()->Linhas(ALinhas);
}

// Uses the first address that the name resolves to. Port 0 lets the system choose, which is why
// the port actually bound is returned.
int TFrente::Ligar(const std::string& AEndereco, int APorta) {
    auto& impl = *FImpl;
    beast::error_code ec;
    tcp::resolver resolvedor(impl.Io);
    auto destinos = resolvedor.resolve(AEndereco, std::to_string(APorta),
                                       tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || destinos.empty())
        throw std::runtime_error("endereço desconhecido: " + AEndereco);
    tcp::endpoint destino = destinos.begin()->endpoint();
    impl.Aceitador.open(destino.protocol(), ec);
    // Each step runs only if the one before it succeeded, so ec keeps the first error for the test
    // below.
    if (!ec)
        impl.Aceitador.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        impl.Aceitador.bind(destino, ec);
    if (!ec)
        impl.Aceitador.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (APorta == 0)
            throw std::runtime_error("não foi possível abrir uma porta em " + AEndereco);
        throw std::runtime_error("a porta " + std::to_string(APorta) + " de " + AEndereco +
                                 " já está em uso ou não está disponível");
    }
    return impl.Aceitador.local_endpoint().port();
}

void TFrente::Servir() {
    auto& impl = *FImpl;
    // Copied once: a handler assigned to TFrente after this has no effect.
    impl.Tratar = Tratar;
    impl.Fila = Fila;
    impl.Recusar = Recusar;
    for (auto& f : impl.Filas)
        f->Iniciar();
    // The guards must be in place before any run(), or a loop without connections would return at
    // once.
    for (auto& r : impl.Redes)
        impl.Trabalho.push_back(net::make_work_guard(r->Io));
    impl.Aceitar();
    std::vector<std::thread> linhas;
    // The other loops get a thread each; the first runs on the calling thread.
    for (std::size_t i = 1; i < impl.Redes.size(); ++i)
        linhas.emplace_back([&, i] { impl.Redes[i]->Io.run(); });
    impl.Io.run();
    for (auto& l : linhas)
        l.join();
    // Only after the loops have ended, since until then a session could still put in tasks.
    for (auto& f : impl.Filas)
        f->Parar();
}

// Only posts the work to the accepting loop and returns; Servir ends later, when the open
// connections are done.
void TFrente::Parar() {
    auto impl = FImpl;
    net::post(impl->Io, [impl] {
        // A second call finds the flag already set and does nothing.
        if (impl->Parando.exchange(true))
            return;
        beast::error_code ec;
        impl->Aceitador.close(ec);
        // Declared outside the lock: if one of these turns out to be a session's last reference,
        // its destructor runs after the mutex is free.
        std::vector<std::shared_ptr<TSessao>> vivas;
        {
            std::lock_guard trava(impl->TravaConexoes);
            for (const auto& s : impl->Sessoes)
                if (auto p = s.lock())
                    vivas.push_back(p);
            // With no connection left, no Sair will come to release the loops, so it is done here.
            if (impl->Conexoes == 0)
                impl->Trabalho.clear();
        }
        // FOcupado belongs to each session's own loop, so the test is made there.
        for (auto& s : vivas)
            net::post(s->Executor(), [s] { s->EncerrarSeOcioso(); });
    });
}

} // namespace zuvi
