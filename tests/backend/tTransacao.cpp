/*
 * Exercises TTransacao::Executar against an in-memory IZuviApi, so each case decides which commits
 * fail and then checks how often the step ran. TApiFalsa answers reads from a map of path to stamp
 * and records the JSON of each batch before it may throw a queued code. The cases compare the runs
 * of the step, the recorded commits and the EZuviErro that escapes, if any. Commits never change
 * the map, so the stamps stay as the test set them through all attempts.
 */
#include "backend/uConsulta.h"
#include "backend/uLote.h"
#include "backend/uTransacao.h"
#include "backend/uZuviApi.h"

#include <QtTest>

#include <deque>

namespace {

// A store of a few documents; commits fail with the queued codes first.
class TApiFalsa : public IZuviApi {
public:
    QHash<QString, QString> versoes; // path -> stamp; absent: missing document
    std::deque<QString> falhasDoCommit;
    // Counts calls of LerTodos, not documents. It is also served as field "n" of each existing
    // document, so a step can tell which read its data came from.
    int leituras = 0;
    // Holds refused batches too, because Gravar records before it throws.
    std::vector<TJson> commits;

    TCredencial Entrar(const QString&, const QString&, const QString&) override { return {}; }
    void Sair() override {}
    std::shared_ptr<IResultado> LerTodos(const QStringList& ACaminhos) override {
        ++leituras;
        TJson docs = TJson::array();
        for (const QString& caminho : ACaminhos) {
            TJson doc = TJson::object();
            doc["caminho"] = JsonChave(caminho);
            if (versoes.contains(caminho)) {
                doc["dados"] = TJson::object({{"n", leituras}});
                doc["atualizado"] = JsonChave(versoes.value(caminho));
            } else {
                // A missing document still takes its place in docs, with both fields null, so the
                // answer has one entry per requested path in the order asked.
                doc["dados"] = nullptr;
                doc["atualizado"] = nullptr;
            }
            docs.push_back(std::move(doc));
        }
        TJson raiz = TJson::object();
        raiz["docs"] = std::move(docs);
        return std::make_shared<TResultado>(std::move(raiz));
    }
    std::optional<TJson> Ler(const QString&) override { return std::nullopt; }
    std::shared_ptr<IResultado> Consultar(const IConsulta&) override {
        return std::make_shared<TResultado>(TJson::object());
    }
    void Gravar(const ILote& ALote) override {
        // Recording first makes size() the number of the current commit: with two queued codes the
        // messages are "Falha 1." and "Falha 2.", and the third commit is accepted.
        commits.push_back(ALote.ParaJson());
        if (!falhasDoCommit.empty()) {
            const QString codigo = falhasDoCommit.front();
            falhasDoCommit.pop_front();
            throw EZuviErro(codigo, QStringLiteral("Falha %1.").arg(commits.size()));
        }
    }
    TJson Chamar(const QString&, TJson) override { return TJson::object(); }
    QString Enviar(const QString&, const QByteArray&, const QString&) override { return {}; }
    QByteArray Baixar(const QString&) override { return {}; }
    std::shared_ptr<IZuviApi> Vinculada() override { return {}; }
};

const QString Contador = QStringLiteral("tenants/t1/contadores/recibos");

} // namespace

class TTesteTransacao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "falhas" holds the codes for successive commits, and "erro" is the escaping error as
    // "code|message", empty when Executar returns normally.
    void repeticao_data() {
        QTest::addColumn<QStringList>("falhas");
        QTest::addColumn<int>("execucoes");
        QTest::addColumn<QString>("erro");
        const QString a = QStringLiteral("aborted");
        QTest::newRow("primeira aceita") << QStringList() << 1 << "";
        // The limit is five attempts: after four conflicts the fifth run can still succeed, while
        // a fifth conflict escapes with its own message, "Falha 5.".
        QTest::newRow("quatro conflitos e sucesso") << QStringList({a, a, a, a}) << 5 << "";
        QTest::newRow("cinco conflitos") << QStringList({a, a, a, a, a}) << 5 << "aborted|Falha 5.";
        QTest::newRow("sem permissão não repete")
            << QStringList({QStringLiteral("permission-denied")}) << 1
            << "permission-denied|Falha 1.";
        // Only the exact lower-case code counts as a conflict; any other spelling ends the
        // transaction after one run.
        QTest::newRow("código com outra caixa não repete")
            << QStringList({QStringLiteral("ABORTED")}) << 1 << "ABORTED|Falha 1.";
        QTest::newRow("conflito depois outro erro")
            << QStringList({a, QStringLiteral("sem_conexao")}) << 2 << "sem_conexao|Falha 2.";
    }
    void repeticao() {
        QFETCH(QStringList, falhas);
        QFETCH(int, execucoes);
        QFETCH(QString, erro);
        auto api = std::make_shared<TApiFalsa>();
        api->versoes[Contador] = QStringLiteral("v1");
        api->falhasDoCommit.assign(falhas.begin(), falhas.end());
        int vezes = 0;
        QString obtido;
        try {
            TTransacao::Executar(api, [&](TTransacao& T) {
                ++vezes;
                T.Ler({Contador});
                // Each attempt must see its own fresh read.
                QCOMPARE(JsonNumero(*T.Dados(Contador), QStringLiteral("n")), double(vezes));
                // Writing the attempt number lets the final comparison spot leftovers: after five
                // runs the last batch must hold one write with "proximo" 5, not five writes.
                T.Lote().Mesclar(Contador, TJson::object({{"proximo", vezes}}));
            });
        } catch (const EZuviErro& e) {
            obtido = e.Codigo() + QLatin1Char('|') + e.Mensagem();
        }
        QCOMPARE(obtido, erro);
        QCOMPARE(vezes, execucoes);
        QCOMPARE(int(api->commits.size()), execucoes);
        // Every commit carries only its own attempt's write and precondition.
        QCOMPARE(JsonEscrever(api->commits.back()),
                 QByteArray(R"({"escritas":[{"tipo":"set","caminho":")") + Contador.toUtf8() +
                     QByteArray(R"(","merge":true,"dados":{"proximo":)") +
                     QByteArray::number(execucoes) +
                     QByteArray(R"(}}],"verificacoes":[{"caminho":")") + Contador.toUtf8() +
                     QByteArray(R"(","atualizado":"v1"}]})"));
    }

    // An error other than "aborted" thrown by the step leaves Executar at once, before any batch
    // is sent.
    void passoQueRecusaRodaUmaVez() {
        auto api = std::make_shared<TApiFalsa>();
        int vezes = 0;
        QVERIFY_THROWS_EXCEPTION(EZuviErro, TTransacao::Executar(api, [&](TTransacao& T) {
                                     ++vezes;
                                     T.Ler({Contador});
                                     throw EZuviErro(QStringLiteral("failed-precondition"),
                                                     QStringLiteral("Mês já pago."));
                                 }));
        QCOMPARE(vezes, 1);
        QVERIFY(api->commits.empty());
    }

    // An "aborted" raised by the step itself is retried like one raised by the commit: runs 1 and
    // 2 throw, run 3 returns.
    void conflitoDentroDoPassoRepete() {
        auto api = std::make_shared<TApiFalsa>();
        int vezes = 0;
        TTransacao::Executar(api, [&](TTransacao&) {
            if (++vezes < 3)
                throw EZuviErro(QStringLiteral("aborted"), QStringLiteral("Conflito."));
        });
        QCOMPARE(vezes, 3);
    }

    // A batch with no writes is not sent at all, even though a document was read and has a stamp
    // to check.
    void soLeituraNaoGrava() {
        auto api = std::make_shared<TApiFalsa>();
        api->versoes[Contador] = QStringLiteral("v1");
        TTransacao::Executar(api, [](TTransacao& T) { T.Ler({Contador}); });
        QCOMPARE(api->leituras, 1);
        QVERIFY(api->commits.empty());
    }

    void mesmoCaminhoLidoUmaVez() {
        auto api = std::make_shared<TApiFalsa>();
        api->versoes[Contador] = QStringLiteral("v1");
        const QString novo = QStringLiteral("tenants/t1/recebimentos/r1");
        TTransacao::Executar(api, [&](TTransacao& T) {
            // The first call repeats a path within one list and the second repeats it across
            // calls; the checks compared at the end must still name each path once.
            T.Ler({Contador, Contador});
            T.Ler({Contador, novo});
            // Dados separates three cases: a pointer for an existing document, nullptr for one
            // that was read but is missing, and out_of_range for a path never read.
            QVERIFY(T.Dados(Contador) != nullptr);
            QVERIFY(T.Dados(novo) == nullptr);
            QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                     T.Dados(QStringLiteral("tenants/t1/outro/x")));
            T.Lote().Substituir(novo, TJson::object());
        });
        // The missing document is checked as well, with a null stamp, and the checks follow the
        // order of first reading.
        QCOMPARE(api->leituras, 2);
        QCOMPARE(JsonEscrever(api->commits.front()["verificacoes"]),
                 QByteArray(R"([{"caminho":")") + Contador.toUtf8() +
                     QByteArray(R"(","atualizado":"v1"},{"caminho":")") + novo.toUtf8() +
                     QByteArray(R"(","atualizado":null}])"));
    }

    void respostaCurtaFalha() {
        // Answers a request for one path with zero documents; the transaction must fail with
        // "internal" rather than treat the path as missing.
        class TApiCurta : public TApiFalsa {
            std::shared_ptr<IResultado> LerTodos(const QStringList&) override {
                return std::make_shared<TResultado>(TJson::object({{"docs", TJson::array()}}));
            }
        };
        auto api = std::make_shared<TApiCurta>();
        QString codigo;
        try {
            TTransacao::Executar(api, [](TTransacao& T) { T.Ler({Contador}); });
        } catch (const EZuviErro& e) {
            codigo = e.Codigo();
        }
        QCOMPARE(codigo, QStringLiteral("internal"));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TTesteTransacao)
#include "tTransacao.moc"
