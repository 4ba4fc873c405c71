// The fee service under several clients at once, against a running backend with the
// demonstration data: receipts of one to three months, reversals of a client's own receipts,
// other fees and one resubmitted fee per client; then one receipt of twelve months against a
// bare get plus commit; then the relation cache of 100,000 members on a private zuvi-local.
// Prints figures; exits non-zero when an operation failed other than by a rule's refusal, or
// when the ledger left in the store does not balance.
//
//   echo SENHA | bench_mensalidades --servidor URL --ca FILE --codigo C --usuario U
//                                   [--clientes N] [--operacoes M] [--membros K]

#include "backend/uLote.h"
#include "backend/uTransacao.h"
#include "bench/uBancada.h"
#include "fees/uLancamentos.h"
#include "fees/uMensalidades.h"
#include "lists/uRelacoes.h"
#include "tests/fees/uLivroCaixa.h"
#include "tests/server/apoio/uServidorTeste.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using TCronometro = std::chrono::steady_clock;

double Ms(TCronometro::duration ADuracao) {
    return std::chrono::duration<double, std::milli>(ADuracao).count();
}

// The outcomes of one kind of operation. Tempos holds the successful ones only; a refusal by a
// rule adds to Recusas and leaves no text, while a failure adds to Falhas and puts a text in
// Erros.
struct TFigura {
    std::vector<double> Tempos;
    int Recusas = 0;
    int Falhas = 0;
    QStringList Erros;
};

// Takes its samples by value, so sorting leaves the caller's list in measured order. The index is
// the truncated product: ten samples give index 5, the sixth smallest, for 0.5 and index 9, the
// largest, for 0.95. No samples give 0, and the bound to the last index covers an AQ of 1.
double Quantil(std::vector<double> ATempos, double AQ) {
    if (ATempos.empty())
        return 0;
    std::sort(ATempos.begin(), ATempos.end());
    return ATempos[std::min(ATempos.size() - 1, static_cast<std::size_t>(ATempos.size() * AQ))];
}

struct TOpcoes {
    QString Servidor, Ca, Codigo, Usuario, Senha;
    int Clientes = 8, Operacoes = 50, Membros = 100000;
};

std::shared_ptr<ISessao> Entrar(const TOpcoes& O) {
    auto api = std::make_shared<TZuviApi>(O.Servidor, O.Ca);
    return std::make_shared<TSessao>(api, O.Codigo, O.Usuario, O.Senha);
}

// The months a fee page offers for one receipt: the owed ones first, then the free months
// after the last one with a document; the month value is the member's latest.
TPedidoMeses Pedido(const QString& ASocio, const TMeses& AMeses, int AQuantos) {
    TPedidoMeses p;
    p.SocioId = ASocio;
    p.ValorDoMes = AMeses.UltimoValor().Positivo() ? AMeses.UltimoValor() : Currency::DeReais(20);
    p.Data = QDate::currentDate();
    p.Forma = FormasDePagamento().at(1);
    QStringList refs;
    QString ultima;
    // ultima becomes the highest reference among all the member's months, owed or not. References
    // are compared and sorted as text, so this relies on their text order being month order.
    for (const TMes& m : AMeses.Itens) {
        if (m.Deve())
            refs << m.Referencia;
        if (m.Referencia > ultima)
            ultima = m.Referencia;
    }
    std::sort(refs.begin(), refs.end());
    QString proxima = ultima.isEmpty()
                          ? Referencia(QDate::currentDate().year(), QDate::currentDate().month())
                          : ProximaReferencia(ultima);
    // Adds free months only if too few are owed. With March and April owed and May the last month
    // on record, a request for three gives March, April and June; a request for one gives March
    // alone. With no months on record, counting starts at the current month.
    while (refs.size() < AQuantos) {
        refs << proxima;
        proxima = ProximaReferencia(proxima);
    }
    for (int i = 0; i < AQuantos; ++i) {
        p.Meses << refs[i];
        p.Total += AMeses.Mes(refs[i]).AReceber(p.ValorDoMes);
    }
    return p;
}

// A receipt this client made and has not yet tried to reverse. Referencia is the receipt's first
// month, the one through which Recebimento was looked up.
struct TPropria {
    QString Socio, Referencia, Recebimento;
};

// One client: its own connection and login.
void Cliente(const TOpcoes& O, const QStringList& ASocios, unsigned ASemente,
             std::map<QString, TFigura>& AFiguras, std::mutex& ATrava) {
    // Figures are gathered here without a lock and merged once at the end, so that clients do not
    // wait for each other between operations.
    std::map<QString, TFigura> minhas;
    // Runs one action and files its outcome under ANome. The errors it catches go no further, so a
    // caller that must know whether the action worked looks at a variable the action sets, such as
    // primeiro or recebido. Refused and failed attempts leave no time, which keeps the quantiles
    // to finished work.
    auto medir = [&](const char* ANome, const std::function<void()>& AAcao) {
        TFigura& f = minhas[QString::fromLatin1(ANome)];
        const auto inicio = TCronometro::now();
        try {
            AAcao();
            f.Tempos.push_back(Ms(TCronometro::now() - inicio));
        } catch (const EZuviErro& e) {
            // Clients pick from the same members, so two may go for the same month. A failed
            // precondition is therefore a refusal and does not affect the exit code.
            if (e.Eh(CodigoErro::PrecondicaoFalhou)) {
                ++f.Recusas;
            } else {
                ++f.Falhas;
                f.Erros << e.Codigo() + QStringLiteral(": ") + e.Mensagem();
            }
        } catch (const std::exception& e) {
            ++f.Falhas;
            f.Erros << QString::fromUtf8(e.what());
        }
    };
    try {
        std::shared_ptr<ISessao> sessao = Entrar(O);
        TMensalidadeServico servico(sessao);
        std::mt19937 g(ASemente);
        std::vector<TPropria> proprias;
        bool reenviada = false;
        for (int i = 0; i < O.Operacoes; ++i) {
            const int tipo = std::uniform_int_distribution<int>(0, 99)(g);
            const QString socio =
                ASocios[std::uniform_int_distribution<qsizetype>(0, ASocios.size() - 1)(g)];
            // tipo splits the draws: 0 to 14 reverse one of this client's own receipts, 15 to 29
            // pay another fee and 30 to 99 receive months. While there is nothing to reverse, 0 to
            // 14 fall through to the fee.
            if (tipo < 15 && !proprias.empty()) {
                const std::size_t k =
                    std::uniform_int_distribution<std::size_t>(0, proprias.size() - 1)(g);
                const TPropria p = proprias[k];
                // Taken out before the attempt, so a reversal that is refused or fails is not
                // tried again.
                proprias.erase(proprias.begin() + static_cast<std::ptrdiff_t>(k));
                medir("estornar", [&] {
                    servico.Estornar(p.Socio, p.Referencia, p.Recebimento,
                                     QStringLiteral("Lançado no sócio errado."));
                });
            } else if (tipo < 30 || (!reenviada && i == O.Operacoes - 1)) {
                // The last operation also comes here, unless it became a reversal, when no fee has
                // been resubmitted yet. The id stays in t, so the resubmission below carries the
                // same one.
                TTaxa t;
                t.Id = TLote::NovoId();
                t.Nome = QStringLiteral("Segunda via da carteirinha");
                t.Valor = Currency::DeReais(10);
                t.Data = QDate::currentDate();
                t.Forma = FormasDePagamento().at(0);
                QString primeiro;
                medir("receber taxa", [&] { primeiro = servico.ReceberTaxa(socio, t); });
                // primeiro is still empty when the first attempt was refused or failed; a later
                // fee can then take its place. The flag is set before the resend, so a client
                // resends once at most.
                if (!reenviada && !primeiro.isEmpty()) {
                    reenviada = true;
                    medir("reenviar a mesma taxa", [&] {
                        const QString segundo = servico.ReceberTaxa(socio, t);
                        // The same fee sent twice must give one receipt: a different one is
                        // counted as a failure.
                        if (segundo != primeiro)
                            throw EErro(QStringLiteral("a taxa reenviada deu o recibo %1, não %2")
                                            .arg(segundo, primeiro));
                    });
                }
            } else {
                // Read outside medir, so the time covers Receber alone. An error here is not filed
                // under an operation: it ends this client's loop and lands under entrar.
                const TMeses meses = servico.DoSocio(socio);
                const TPedidoMeses pedido =
                    Pedido(socio, meses, std::uniform_int_distribution<int>(1, 3)(g));
                bool recebido = false;
                medir("receber meses", [&] {
                    servico.Receber(pedido);
                    recebido = true;
                });
                if (recebido) {
                    // The member is read again, untimed, to find the receipt that the first paid
                    // month now carries, which a later Estornar needs.
                    const TMes pago = servico.DoSocio(socio).Mes(pedido.Meses.first());
                    proprias.push_back({socio, pago.Referencia, pago.Recebimento});
                }
            }
        }
    } catch (const std::exception& e) {
        // Covers the login and whatever is thrown outside medir. What was measured before the
        // error is still merged below.
        minhas["entrar"].Falhas++;
        minhas["entrar"].Erros << QString::fromUtf8(e.what());
    }
    const std::lock_guard trava(ATrava);
    for (auto& [nome, f] : minhas) {
        TFigura& t = AFiguras[nome];
        t.Tempos.insert(t.Tempos.end(), f.Tempos.begin(), f.Tempos.end());
        t.Recusas += f.Recusas;
        t.Falhas += f.Falhas;
        t.Erros << f.Erros;
    }
}

void Mostrar(const QString& ANome, const TFigura& F) {
    std::printf("%-26s %4zu feitas  mediana %7.1f ms  p95 %7.1f ms  recusadas %3d  falhas %3d\n",
                ANome.toUtf8().constData(), F.Tempos.size(), Quantil(F.Tempos, 0.5),
                Quantil(F.Tempos, 0.95), F.Recusas, F.Falhas);
    for (const QString& e : F.Erros.mid(0, 5))
        std::printf("    %s\n", e.toUtf8().constData());
}

std::size_t Alocado() {
    const struct mallinfo2 m = mallinfo2();
    // Blocks in use within the heap plus those mapped on their own: glibc counts large mapped
    // allocations apart in hblkhd, so uordblks alone would miss them.
    return m.uordblks + m.hblkhd;
}

// 100,000 members as bench_servidor loads them, on a private zuvi-local: what the relation
// cache holds per member, and what listing and counting cost.
int CacheDeRelacoes(int AMembros) {
    TServidorBancada servidor;
    if (!servidor.Pronto())
        return 1;
    const QString url = servidor.Url, ca = servidor.Ca;
    int resultado = 0;
    {
        TServidorTeste controle(url, ca);
        TTenantTeste t = controle.NovoTenant();
        const std::string acesso =
            controle.Entrar(t.Codigo, "admin", t.Usuario("admin").Senha)["acesso"];
        const std::string fichas = t.Caminho("representados").toStdString();
        static const char* nomes[] = {"maria",   "jose",      "ana",       "joao",
                                      "antonio", "francisca", "carlos",    "paulo",
                                      "lucia",   "raimundo",  "sebastiao", "rita"};
        static const char* sobrenomes[] = {"silva", "santos",  "oliveira", "souza",
                                           "lima",  "pereira", "costa",    "ferreira"};
        std::mt19937 g(7);
        std::uniform_int_distribution<int> n(0, 11), s(0, 7);
        // feitos advances in the inner loop, which cuts the work into commits of at most 500
        // writes: 1200 members go as 500, 500 and 200.
        for (int feitos = 0; feitos < AMembros;) {
            TJson escritas = TJson::array();
            for (int k = 0; k < 500 && feitos < AMembros; ++k, ++feitos) {
                char id[24];
                std::snprintf(id, sizeof id, "s%07d", feitos);
                const std::string nome =
                    std::string(nomes[n(g)]) + " " + sobrenomes[s(g)] + " " + sobrenomes[s(g)];
                // The CPF digits differ from member to member: member 0 has 10000000000 and member
                // 1 has 10000007919. The sum is done in long long, as it does not fit in 32 bits.
                escritas.push_back(
                    {{"tipo", "set"},
                     {"caminho", fichas + "/" + id},
                     {"dados",
                      {{"nome", nome},
                       {"nomeBusca", nome},
                       {"cpfDigits", std::to_string(10000000000LL + feitos * 7919LL)},
                       {"statusMatricula", "Ativo"},
                       {"updatedAt", {{"§op", "serverTimestamp"}}}}}});
            }
            if (controle.Post("/v1/store/commit", {{"escritas", escritas}}, acesso).Status != 200)
                return 1;
        }
        auto api = std::make_shared<TZuviApi>(url, ca);
        auto sessao = std::make_shared<TSessao>(api, t.Codigo, QStringLiteral("admin"),
                                                t.Usuario("admin").Senha);
        TRelacaoServico relacoes(sessao);
        QList<const TRelacao*> todas = relacoes.Relacoes().Liberadas(*sessao);
        // The null entry comes last, so contagens.last() below is its count, which is taken as the
        // number of members.
        todas << nullptr;
        malloc_trim(0);
        // The level before the first count, taken once the service and the list of relations
        // exist, so that porMembro measures what the count leaves behind.
        const std::size_t antes = Alocado();
        auto t0 = TCronometro::now();
        const QList<int> contagens = relacoes.Contar(todas, QDate::currentDate());
        const double leitura = Ms(TCronometro::now() - t0);
        malloc_trim(0);
        // 30,000,000 bytes kept for 100,000 members are 300 each. The lower bound of 1 avoids a
        // division by zero when no member is counted.
        const double porMembro =
            static_cast<double>(Alocado() - antes) / std::max(1, contagens.last());
        t0 = TCronometro::now();
        relacoes.Contar(todas, QDate::currentDate());
        const double contar = Ms(TCronometro::now() - t0);
        t0 = TCronometro::now();
        const QList<TSocioResumo> lista =
            relacoes.Listar(*relacoes.Relacoes().Achar(QStringLiteral("Adimplentes")),
                            QDate::currentDate(), QStringLiteral("maria"));
        const double listar = Ms(TCronometro::now() - t0);
        std::printf("\ncache de relações, %d sócios\n", contagens.last());
        std::printf("%-44s %8.0f ms\n", "primeira contagem (lê todos os sócios)", leitura);
        std::printf("%-44s %8.0f ms\n", "contar 11 relações no cache", contar);
        std::printf("%-44s %8.0f ms (%lld linhas)\n", "listar adimplentes com \"maria\"", listar,
                    static_cast<long long>(lista.size()));
        std::printf("%-44s %8.0f bytes por sócio (meta: menos de 400)\n", "memória do cache",
                    porMembro);
        // This limit decides the exit code, unlike the receipt's target of three round trips,
        // which is only printed. Exactly 400 already fails.
        if (porMembro >= 400)
            resultado = 1;
    }
    return resultado;
}

} // namespace

// Joins the client threads first, then times the twelve-month receipts alone in its own session,
// and checks the ledger after both, so that the check covers what both wrote. The cache test comes
// last, on its own server. Usage errors return 2; an EErro while loading the members or in the
// twelve-month part returns 1 at once and skips the stages after it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TOpcoes O;
    const QStringList args = app.arguments();
    // Options come in pairs of name and value. A count that is not a number becomes 0: for
    // --clientes and --operacoes this gives the usage text, for --membros it leaves out the cache
    // test.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& a = args[i];
        const QString& v = args[i + 1];
        if (a == QLatin1String("--servidor"))
            O.Servidor = v;
        else if (a == QLatin1String("--ca"))
            O.Ca = v;
        else if (a == QLatin1String("--codigo"))
            O.Codigo = v;
        else if (a == QLatin1String("--usuario"))
            O.Usuario = v;
        else if (a == QLatin1String("--clientes"))
            O.Clientes = v.toInt();
        else if (a == QLatin1String("--operacoes"))
            O.Operacoes = v.toInt();
        else if (a == QLatin1String("--membros"))
            O.Membros = v.toInt();
        else {
            std::fprintf(stderr, "bench_mensalidades: argumento desconhecido %s\n", qPrintable(a));
            return 2;
        }
    }
    if (O.Servidor.isEmpty() || O.Codigo.isEmpty() || O.Usuario.isEmpty() || O.Clientes < 1 ||
        O.Operacoes < 1) {
        std::fprintf(stderr, "uso: echo SENHA | bench_mensalidades --servidor URL --ca ARQUIVO "
                             "--codigo C --usuario U [--clientes N] [--operacoes M] "
                             "[--membros K]\n");
        return 2;
    }
    // Read from standard input, so that the password does not stand in the process's argument
    // list; surrounding white space is dropped.
    O.Senha = QTextStream(stdin).readLine().trimmed();

    std::shared_ptr<ISessao> principal;
    QStringList socios;
    try {
        principal = Entrar(O);
        const auto fichas =
            LerColecao(*principal->Api(), principal->Caminho(QStringLiteral("representados")));
        for (const auto& [id, d] : fichas)
            if (!SoDigitos(JsonPrimeiroTexto(d.Dados, {"cpfDigits", "cpf"})).isEmpty())
                socios << id;
    } catch (const EErro& e) {
        std::fprintf(stderr, "bench_mensalidades: %s\n", e.what());
        return 1;
    }
    // The rest needs at least one member: the clients draw an index up to the size minus one, and
    // the twelve-month part takes the first.
    if (socios.isEmpty()) {
        std::fprintf(stderr, "bench_mensalidades: nenhum sócio com CPF\n");
        return 1;
    }
    std::printf("%d clientes x %d operações, %lld sócios de demonstração\n\n", O.Clientes,
                O.Operacoes, static_cast<long long>(socios.size()));

    std::map<QString, TFigura> figuras;
    std::mutex trava;
    std::vector<std::thread> linhas;
    const auto inicio = TCronometro::now();
    // The threads only read O and socios, and write to figuras under trava. All are captured by
    // reference, which holds because the joins come before they leave scope; c is copied, as the
    // loop goes on changing it.
    for (int c = 0; c < O.Clientes; ++c)
        linhas.emplace_back(
            [&, c] { Cliente(O, socios, 4242u + static_cast<unsigned>(c), figuras, trava); });
    for (auto& l : linhas)
        l.join();
    const double total = Ms(TCronometro::now() - inicio);
    int falhas = 0;
    for (const auto& [nome, f] : figuras) {
        Mostrar(nome, f);
        falhas += f.Falhas;
    }
    std::printf("%-26s %.1f s\n", "tempo total", total / 1000);

    // Twelve months in one receipt (debit update included) against a bare get plus commit,
    // measured in turns so that both see the same disk and load.
    TMensalidadeServico servico(principal);
    const QString socio = socios.first();
    const QString contador = principal->Caminho(TLancamento::CaminhoContador);
    // A scratch document of its own: the bare commit writes here and only reads the receipt
    // counter, so this measurement leaves the numbering alone.
    const QString rascunho = principal->Caminho(QStringLiteral("contadores/bench_mensalidades"));
    std::vector<double> ida, doze, estorno, soRecibo, debito;
    auto pedido = [&](int AAno) {
        TPedidoMeses p;
        p.SocioId = socio;
        p.ValorDoMes = Currency::DeReais(20);
        p.Total = Currency::DeReais(240);
        p.Data = QDate::currentDate();
        p.Forma = FormasDePagamento().at(0);
        for (int m = 1; m <= 12; ++m)
            p.Meses << Referencia(AAno, m);
        return p;
    };
    // Finds the receipt through the first month of the request. That read is part of the time when
    // the call is measured.
    auto estornar = [&](const TPedidoMeses& APedido) {
        const TMes pago = servico.DoSocio(socio).Mes(APedido.Meses.first());
        servico.Estornar(socio, pago.Referencia, pago.Recebimento,
                         QStringLiteral("Teste de desempenho."));
    };
    try {
        // Years no receipt has reached yet.
        int ano = QDate::currentDate().year() + 10;
        // Moves the start past the latest year on record if that lies further ahead. Each pass
        // uses two years, so with ano at 2040 the first takes 2040 and 2041 and the last, with i
        // at 19, takes 2078 and 2079.
        for (const TMes& m : servico.DoSocio(socio).Itens)
            ano = std::max(ano, AnoDaReferencia(m.Referencia) + 1);
        for (int i = 0; i < 20; ++i) {
            auto t0 = TCronometro::now();
            TTransacao::Executar(principal->Api(), [&](TTransacao& T) {
                T.Ler({contador, rascunho});
                T.Lote().Substituir(rascunho, TJson{{"n", i}, {"updatedAt", TLote::Agora()}});
            });
            ida.push_back(Ms(TCronometro::now() - t0));

            const TPedidoMeses p = pedido(ano + 2 * i);
            t0 = TCronometro::now();
            servico.Receber(p);
            doze.push_back(Ms(TCronometro::now() - t0));
            t0 = TCronometro::now();
            estornar(p);
            estorno.push_back(Ms(TCronometro::now() - t0));

            // The parts: the receipt's own transaction, then the debit update.
            const TPedidoMeses q = pedido(ano + 2 * i + 1);
            t0 = TCronometro::now();
            TTransacao::Executar(principal->Api(), [&](TTransacao& T) {
                TRecebimento r(principal, T, q);
                r.Executar();
            });
            soRecibo.push_back(Ms(TCronometro::now() - t0));
            t0 = TCronometro::now();
            TTransacao::Executar(principal->Api(), [&](TTransacao& T) {
                // The member is read inside the timed transaction, after the receipt's own has
                // ended, so the debit works from months that include the new receipt.
                TDebito d(principal, T, socio, servico.DoSocio(socio), true);
                d.Executar();
            });
            debito.push_back(Ms(TCronometro::now() - t0));
            // Reversed untimed, so that neither receipt of the pass is left standing.
            estornar(q);
        }
    } catch (const EErro& e) {
        std::fprintf(stderr, "bench_mensalidades: 12 meses: %s\n", e.what());
        return 1;
    }
    const double base = Quantil(ida, 0.5);
    // Prints a median and its ratio to the bare round trip: with a base of 12 ms, 30 ms shows as
    // 2.50 x.
    auto linha = [base](const char* ANome, const std::vector<double>& ATempos) {
        std::printf("%-36s mediana %7.1f ms  = %.2f x a ida e volta\n", ANome,
                    Quantil(ATempos, 0.5), Quantil(ATempos, 0.5) / base);
    };
    std::printf("\n%-36s mediana %7.1f ms\n", "get + commit (ida e volta)", base);
    linha("receber 12 meses (meta: até 3x)", doze);
    linha("  a transação do recibo", soRecibo);
    linha("  a atualização do débito", debito);
    linha("estornar 12 meses", estorno);

    // What the run leaves in the store must balance.
    const TBalanco b = ConferirLivro(*principal->Api(), principal->Caminho(QString()));
    std::printf("\nlivro: %lld recibos, %d pagamentos (%d estornados), %d taxas; caixa %s = "
                "pagamentos %s - estornos %s + taxas %s\n",
                static_cast<long long>(b.UltimoRecibo), b.Pagamentos, b.Estornos, b.Taxas,
                qPrintable(FormatarValor(b.Caixa)), qPrintable(FormatarValor(b.Recebido)),
                qPrintable(FormatarValor(b.Estornado)), qPrintable(FormatarValor(b.EmTaxas)));
    for (const QString& p : b.Problemas)
        std::printf("    %s\n", p.toUtf8().constData());
    std::printf("%s\n", b.Problemas.isEmpty() ? "livro confere" : "LIVRO NÃO CONFERE");

    const int cache = O.Membros > 0 ? CacheDeRelacoes(O.Membros) : 0;
    // Refusals do not count. A failed operation, a ledger with problems or a failed cache test is
    // each enough for exit code 1.
    return falhas > 0 || !b.Problemas.isEmpty() || cache != 0 ? 1 : 0;
}
