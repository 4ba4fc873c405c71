// Four clients receive months and fees and reverse their own receipts at the same time, on the
// same members: the receipt numbers they get are distinct and contiguous, and the ledger they
// leave balances.

#include "backend/uLote.h"
#include "fees/uMensalidades.h"
#include "tests/fees/uLivroCaixa.h"
#include "tests/fees/uPedidos.h"
#include "tests/records/uAmbienteServidor.h"

#include <QtTest>

#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

// Starts one thread per client against a single test server and checks the combined result. Each
// thread runs Cliente, which draws random reversals, fees and month payments and returns its
// receipts, refusals and failures in a TObtido. The threads share only the server and the stored
// members; results are read after all have been joined. A refused precondition is an expected
// outcome of the race, any other error fails the test.
constexpr int KClientes = 4;
constexpr int KOperacoes = 15;
// Few members for many operations, so that clients often meet on the same months.
constexpr int KSocios = 4;

struct TObtido {
    QStringList Recibos;
    int Recusas = 0;
    QStringList Falhas;
};

// One client: its own connection and login, random operations on the shared members.
TObtido Cliente(const TAmbienteServidor& A, unsigned ASemente) {
    TObtido r;
    try {
        auto api = std::make_shared<TZuviApi>(A.Servidor.Endereco(), A.Servidor.ArquivoCa());
        const TUsuarioTeste& admin = A.Tenant.Usuarios.constFirst();
        auto sessao = std::make_shared<TSessao>(api, A.Tenant.Codigo, admin.Login, admin.Senha);
        TMensalidadeServico servico(sessao);
        std::mt19937 g(ASemente);
        // What Estornar needs to reverse a payment. Only months received by this client are kept,
        // so no client reverses another's.
        struct TProprio {
            QString Socio, Referencia, Recebimento;
        };
        std::vector<TProprio> proprios;
        for (int i = 0; i < KOperacoes; ++i) {
            // Below 25 reverses, 25 to 39 takes a fee, the rest receives months. With nothing to
            // reverse, a draw of 10 falls through to the fee. The last round reverses whatever the
            // draw, if there is something left.
            const int tipo = std::uniform_int_distribution<int>(0, 99)(g);
            const QString socio =
                QStringLiteral("s%1").arg(std::uniform_int_distribution<int>(1, KSocios)(g));
            try {
                if ((tipo < 25 || i == KOperacoes - 1) && !proprios.empty()) {
                    // Copied before pop_back destroys the element, and removed before the call, so
                    // a refused reversal is not tried again.
                    const TProprio p = proprios.back();
                    proprios.pop_back();
                    servico.Estornar(p.Socio, p.Referencia, p.Recebimento,
                                     QStringLiteral("Lançado no sócio errado."));
                } else if (tipo < 40) {
                    TTaxa t;
                    t.Id = TLote::NovoId();
                    t.Nome = QStringLiteral("Segunda via");
                    t.Valor = Currency::DeReais(10);
                    t.Data = QDate::currentDate();
                    t.Forma = QStringLiteral("PIX");
                    r.Recibos << servico.ReceberTaxa(socio, t);
                } else {
                    // One or two months, priced as the page would from what it shows.
                    const TMeses meses = servico.DoSocio(socio);
                    TPedidoMeses pedido;
                    pedido.SocioId = socio;
                    pedido.ValorDoMes = Currency::DeReais(35);
                    pedido.Data = QDate::currentDate();
                    pedido.Forma = QStringLiteral("Dinheiro");
                    // Starting at 11 at the latest, with two months at most, never goes past
                    // December.
                    const int inicio = std::uniform_int_distribution<int>(1, 11)(g);
                    const int quantos = std::uniform_int_distribution<int>(1, 2)(g);
                    for (int m = inicio; m < inicio + quantos; ++m) {
                        const TMes mes = meses.Mes(Referencia(2025, m));
                        if (!mes.PodeReceber())
                            continue;
                        pedido.Meses << mes.Referencia;
                        pedido.Total += mes.AReceber(pedido.ValorDoMes);
                    }
                    if (pedido.Meses.isEmpty())
                        continue;
                    r.Recibos << servico.Receber(pedido);
                    // Read again because the payment's identifier exists only after Receber. One
                    // month per receipt is kept.
                    const TMes pago = servico.DoSocio(socio).Mes(pedido.Meses.first());
                    proprios.push_back({socio, pago.Referencia, pago.Recebimento});
                }
            } catch (const EZuviErro& e) {
                // Another client got there first: the rules refuse, nothing was written.
                if (e.Eh(CodigoErro::PrecondicaoFalhou))
                    ++r.Recusas;
                else
                    r.Falhas << e.Codigo() + QStringLiteral(": ") + e.Mensagem();
            }
        }
    } catch (const std::exception& e) {
        // An exception that left the thread's function would end the whole program, so it becomes
        // a failure text.
        r.Falhas << QString::fromUtf8(e.what());
    }
    return r;
}

} // namespace

class TTesteConcorrencia : public QObject {
    Q_OBJECT

private slots:
    void quatroClientes() {
        TJson docs = TJson::array();
        // Creates s1 to s4, the same ids that Cliente draws.
        for (int s = 1; s <= KSocios; ++s) {
            const std::string id = "s" + std::to_string(s);
            docs.push_back(Documento(QString::fromStdString("representados/" + id),
                                     SocioDoc("Maria da Silva", "123.456.789-01")));
            // Some months charged already, some overdue with another balance.
            for (int m = 1; m <= 12; m += 3)
                docs.push_back(
                    Documento(QString::fromStdString("mensalidades/" +
                                                     Referencia(2025, m).toStdString() + "_" + id),
                              MesCobrado(Referencia(2025, m).toUtf8().constData(), id.c_str(),
                                         "vencida", 40, 40)));
        }
        TAmbienteServidor a(docs);

        // Sized before the threads start: each writes its own element and the vector never
        // reallocates, so no lock is needed.
        std::vector<TObtido> resultados(KClientes);
        std::vector<std::thread> linhas;
        for (int c = 0; c < KClientes; ++c)
            linhas.emplace_back([&, c] {
                resultados[static_cast<std::size_t>(c)] =
                    Cliente(a, 1000u + static_cast<unsigned>(c));
            });
        for (auto& l : linhas)
            l.join();

        // A set would hide duplicates. Here 1, 2, 2 fails, as the third value is compared with 3.
        std::multiset<qint64> numeros;
        int recusas = 0;
        for (const TObtido& r : resultados) {
            QVERIFY2(r.Falhas.isEmpty(), qPrintable(r.Falhas.join('\n')));
            recusas += r.Recusas;
            for (const QString& n : r.Recibos)
                numeros.insert(n.toLongLong());
        }
        QVERIFY(numeros.size() > KClientes);
        // Distinct and contiguous from 1.
        qint64 esperado = 1;
        for (qint64 n : numeros)
            QCOMPARE(n, esperado++);

        const TBalanco b = ConferirLivro(*a.Api, a.Tenant.Caminho());
        QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
        // Neither refusals nor reversals may use up a receipt number.
        QCOMPARE(b.UltimoRecibo, qint64(numeros.size()));
        // For example, 75 received, 40 reversed and 10 in fees leave 45.
        QCOMPARE(b.Caixa, b.Recebido - b.Estornado + b.EmTaxas);
        // Guards against a run that passes without having reversed anything.
        QVERIFY(b.Estornos > 0);
        qInfo("%zu recibos, %d estornos, %d recusas", numeros.size(), b.Estornos, recusas);
    }
};

QTEST_GUILESS_MAIN(TTesteConcorrencia)
#include "tConcorrencia.moc"
