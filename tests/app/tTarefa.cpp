/*
 * Checks how TExecutor runs work on a thread pool and brings the outcome back through posted
 * events, including which outcomes it must drop. Work is held at a TPorta or left to run,
 * Entregar() waits for the pool and delivers, and the callbacks write to FEventos. Failures that
 * no callback takes care of go to the handler set in initTestCase(), which writes to FTratados.
 * Several lambdas borrow locals of the test by reference, so Entregar() has to run before those
 * locals go away.
 */
#include "app/uTarefa.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QStringList>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// A failure that carries more than the message, to see that its class reaches the callback.
class ECodigo : public EErro {
public:
    ECodigo(QString ACodigo, QString AMensagem)
        : EErro(std::move(AMensagem)), FCodigo(std::move(ACodigo)) {}
    const QString& Codigo() const { return FCodigo; }

private:
    QString FCodigo;
};

// A gate that the test opens; the work waits on it so the test decides the order of finishing.
struct TPorta {
    QSemaphore aberta;
    // Signals in the other direction: the work releases it after the gate, which is what lets
    // Abrir() return.
    QSemaphore passou;
    void Esperar() {
        aberta.acquire();
        passou.release();
    }
    // Returns once the work has passed the gate, not once it has ended; Entregar() waits for the
    // end. It blocks for good if no work ever reaches Esperar(), so each gate needs one work that
    // really runs.
    void Abrir() {
        aberta.release();
        passou.acquire();
    }
};

// What the work throws in falhaDoTrabalho(). The table stores it as int, and TLancar(lancar) turns
// it back.
enum class TLancar { EErroComCodigo, Padrao, Inteiro };

} // namespace

class TTesteTarefa : public QObject {
    Q_OBJECT

    QThreadPool FPool;
    // Results and failures share this one list, so a single comparison shows what arrived, in
    // which order, and that nothing else came.
    QStringList FEventos;
    // Messages that reached the handler instead of a failure callback.
    QStringList FTratados;

    // Lets every work end, then runs every delivery it posted.
    void Entregar() {
        FPool.waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    // Builds the usual failure callback. The "falha:" prefix keeps a failure apart from an "ok:"
    // result in FEventos.
    TExecutor::TAoFalhar Registrar() {
        return
            [this](const EErro& AErro) { FEventos << QStringLiteral("falha:") + AErro.Mensagem(); };
    }

private Q_SLOTS:
    void initTestCase() {
        // More than one thread is required: in soAUltimaChega() two works wait at their gates at
        // once. With a single thread the second would stay queued behind the first, and opening
        // porta2 first would never return.
        FPool.setMaxThreadCount(4);
        // Set once for the whole run. The lambda keeps a pointer to this object, which must
        // therefore outlive the handler's use.
        TExecutor::DefinirTratador([this](const EErro& AErro) { FTratados << AErro.Mensagem(); });
    }
    // Qt Test calls this before each data row too, so one row's entries never count in the next.
    void init() {
        FEventos.clear();
        FTratados.clear();
    }

    void soAUltimaChega_data() {
        QTest::addColumn<bool>("primeiraTerminaAntes");
        QTest::addColumn<bool>("primeiraFalha");
        QTest::newRow("primeira termina antes") << true << false;
        QTest::newRow("primeira termina depois") << false << false;
        QTest::newRow("falha antiga antes") << true << true;
        QTest::newRow("falha antiga depois") << false << true;
    }
    // The second request on the same executor replaces the first. Whether the old work passes its
    // gate before or after the new one, and whether it returns 1 or throws "antiga", FEventos must
    // hold just "ok:2".
    void soAUltimaChega() {
        QFETCH(bool, primeiraTerminaAntes);
        QFETCH(bool, primeiraFalha);
        TExecutor executor(Registrar(), &FPool);
        TPorta porta1, porta2;
        executor.Executar<int>(
            [&]() -> int {
                porta1.Esperar();
                if (primeiraFalha)
                    throw EErro(QStringLiteral("antiga"));
                return 1;
            },
            [this](int AValor) { FEventos << QStringLiteral("ok:%1").arg(AValor); });
        executor.Executar<int>(
            [&] {
                porta2.Esperar();
                return 2;
            },
            [this](int AValor) { FEventos << QStringLiteral("ok:%1").arg(AValor); });
        if (primeiraTerminaAntes) {
            porta1.Abrir();
            porta2.Abrir();
        } else {
            porta2.Abrir();
            porta1.Abrir();
        }
        Entregar();
        QCOMPARE(FEventos, QStringList{QStringLiteral("ok:2")});
    }

    void cancelarDescartaTudo_data() {
        QTest::addColumn<bool>("falha");
        QTest::newRow("resultado") << false;
        QTest::newRow("falha") << true;
    }
    void cancelarDescartaTudo() {
        QFETCH(bool, falha);
        TExecutor executor(Registrar(), &FPool);
        TPorta porta;
        // Atomic because the work sets it on a pool thread while the test reads it on its own.
        std::atomic<bool> terminou = false;
        executor.Executar(
            [&] {
                porta.Esperar();
                terminou = true;
                if (falha)
                    throw EErro(QStringLiteral("tarde"));
            },
            [this] { FEventos << QStringLiteral("ok"); });
        // Cancelled while the work is held at the gate or still queued. The work must run all the
        // same, or Abrir() would wait forever.
        executor.Cancelar();
        porta.Abrir();
        Entregar();
        // Proves that the work did run, so the empty lists below mean that its outcome was
        // dropped, not that there was none.
        QVERIFY(terminou);
        QVERIFY(FEventos.isEmpty());
        QVERIFY(FTratados.isEmpty());
    }

    void destruirComPedidoEmCurso() {
        auto executor = std::make_unique<TExecutor>(Registrar(), &FPool);
        TPorta porta;
        std::atomic<bool> terminou = false;
        executor->Executar<QString>(
            [&] {
                porta.Esperar();
                terminou = true;
                return QStringLiteral("tarde");
            },
            [this](QString AValor) { FEventos << AValor; });
        // Destroys the executor with its request unfinished. The destructor must not wait for the
        // work, since the gate opens only on the next line.
        executor.reset();
        porta.Abrir();
        Entregar();
        QVERIFY(terminou);
        QVERIFY(FEventos.isEmpty());
    }

    void conclusaoIniciaOutroPedido() {
        TExecutor executor(Registrar(), &FPool);
        executor.Executar([] { return 1; },
                          [&](int AValor) {
                              FEventos << QStringLiteral("ok:%1").arg(AValor);
                              executor.Executar([] { return 2; },
                                                [this](int AOutro) {
                                                    FEventos << QStringLiteral("ok:%1").arg(AOutro);
                                                });
                          });
        // The second request is made during this delivery, after the wait for the pool is over, so
        // its result needs another round of waiting and delivering.
        Entregar();
        Entregar();
        QCOMPARE(FEventos, (QStringList{QStringLiteral("ok:1"), QStringLiteral("ok:2")}));
    }

    // A unique_ptr can't be copied, so this compiles only if the value is moved all the way from
    // the work to the callback.
    void valorSoMovel() {
        TExecutor executor(Registrar(), &FPool);
        executor.Executar([] { return std::make_unique<int>(7); },
                          [this](std::unique_ptr<int> AValor) {
                              FEventos << QStringLiteral("ok:%1").arg(*AValor);
                          });
        Entregar();
        QCOMPARE(FEventos, QStringList{QStringLiteral("ok:7")});
    }

    void falhaDoTrabalho_data() {
        QTest::addColumn<int>("lancar");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("EErro derivado")
            << int(TLancar::EErroComCodigo) << QStringLiteral("falha:Entre para continuar.");
        QTest::newRow("std::exception")
            << int(TLancar::Padrao)
            << QStringLiteral("falha:Ocorreu um erro inesperado. disco cheio");
        QTest::newRow("outro objeto")
            << int(TLancar::Inteiro) << QStringLiteral("falha:Ocorreu um erro inesperado.");
    }
    void falhaDoTrabalho() {
        QFETCH(int, lancar);
        QFETCH(QString, esperado);
        QString codigo;
        TExecutor executor(
            [&](const EErro& AErro) {
                FEventos << QStringLiteral("falha:") + AErro.Mensagem();
                // The cast finds ECodigo only if the thrown object keeps its real class; a copy
                // made as plain EErro would lose the code and leave codigo empty.
                if (auto* comCodigo = dynamic_cast<const ECodigo*>(&AErro))
                    codigo = comCodigo->Codigo();
            },
            &FPool);
        // An EErro message arrives unchanged, a std::exception gets the general sentence plus its
        // what() text, and the int 42, which has no text, yields the general sentence alone.
        executor.Executar(
            [lancar]() -> int {
                switch (TLancar(lancar)) {
                case TLancar::EErroComCodigo:
                    throw ECodigo(QStringLiteral("unauthenticated"),
                                  QStringLiteral("Entre para continuar."));
                case TLancar::Padrao:
                    throw std::runtime_error("disco cheio");
                case TLancar::Inteiro:
                    throw 42;
                }
                return 0;
            },
            [this](int) { FEventos << QStringLiteral("ok"); });
        Entregar();
        QCOMPARE(FEventos, QStringList{esperado});
        QCOMPARE(codigo, TLancar(lancar) == TLancar::EErroComCodigo
                             ? QStringLiteral("unauthenticated")
                             : QString());
        QVERIFY(FTratados.isEmpty());
    }

    void excecaoDoCallbackVaiAoTratador_data() {
        QTest::addColumn<bool>("naConclusao");
        QTest::addColumn<bool>("comoEErro");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("conclusão, EErro") << true << true << QStringLiteral("quebrou");
        QTest::newRow("conclusão, outro")
            << true << false << QStringLiteral("Ocorreu um erro inesperado. quebrou");
        QTest::newRow("falha, EErro") << false << true << QStringLiteral("quebrou");
        QTest::newRow("falha, outro")
            << false << false << QStringLiteral("Ocorreu um erro inesperado. quebrou");
    }
    // One lambda breaks either callback: as the completion when the work succeeds, or inside the
    // failure callback when the work throws "trabalho". The handler must get the callback's own
    // exception, once, and not "trabalho".
    void excecaoDoCallbackVaiAoTratador() {
        QFETCH(bool, naConclusao);
        QFETCH(bool, comoEErro);
        QFETCH(QString, esperado);
        auto quebrar = [comoEErro] {
            if (comoEErro)
                throw EErro(QStringLiteral("quebrou"));
            throw std::logic_error("quebrou");
        };
        TExecutor executor([&](const EErro&) { quebrar(); }, &FPool);
        executor.Executar(
            [naConclusao] {
                if (!naConclusao)
                    throw EErro(QStringLiteral("trabalho"));
            },
            quebrar);
        Entregar();
        QCOMPARE(FTratados, QStringList{esperado});
    }

    void semCallbackDeFalhaVaiAoTratador() {
        TExecutor executor(nullptr, &FPool);
        executor.Executar([] { throw EErro(QStringLiteral("sem dono")); }, [] {});
        Entregar();
        QCOMPARE(FTratados, QStringList{QStringLiteral("sem dono")});
    }
};

// Creates a QCoreApplication without a GUI, which the delivery of posted events relies on.
QTEST_GUILESS_MAIN(TTesteTarefa)
#include "tTarefa.moc"
