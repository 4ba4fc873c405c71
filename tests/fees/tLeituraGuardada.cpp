// The cached read shared by the fee summary and the relations: read once, renewed on demand
// or by age, a renewal during a read, a failing read, readers queued behind a running one.

#include "fees/uMensalidades.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TTesteLeituraGuardada : public QObject {
    Q_OBJECT

private slots:
    void leUmaVez_data() {
        QTest::addColumn<int>("passados");  // ms between the two calls
        QTest::addColumn<bool>("renovado"); // Renovar between them
        QTest::addColumn<int>("leituras");
        QTest::newRow("at once") << 0 << false << 1;
        QTest::newRow("five minutes exactly") << 300000 << false << 1;
        QTest::newRow("past five minutes") << 300001 << false << 2;
        QTest::newRow("renewed") << 10 << true << 2;
    }
    void leUmaVez() {
        QFETCH(int, passados);
        QFETCH(bool, renovado);
        QFETCH(int, leituras);
        std::uint64_t agora = 1000;
        TLeituraGuardada<int> leitura([&agora] { return agora; });
        int lidas = 0;
        auto ler = [&lidas] { return ++lidas * 10; };
        QCOMPARE(leitura.Obter(ler), 10);
        agora += static_cast<std::uint64_t>(passados);
        if (renovado)
            leitura.Renovar();
        QCOMPARE(leitura.Obter(ler), leituras * 10);
        QCOMPARE(lidas, leituras);
    }

    void leituraQueFalhaGuardaONada() {
        TLeituraGuardada<int> leitura;
        QCOMPARE(leitura.Obter([] { return 7; }), 7);
        leitura.Renovar();
        QVERIFY_THROWS_EXCEPTION(EErro, leitura.Obter([]() -> int { throw EErro("falhou"); }));
        // Still stale: the next call reads again.
        QCOMPARE(leitura.Obter([] { return 8; }), 8);
        QCOMPARE(leitura.Obter([] { return 9; }), 8);
    }

    // A renewal that arrives while a read runs makes the next call read again, because that
    // read stored the request it started for.
    void renovarDuranteALeitura() {
        TLeituraGuardada<int> leitura;
        std::mutex trava;
        std::condition_variable mudou;
        bool lendo = false, solta = false;
        std::thread primeira([&] {
            leitura.Obter([&] {
                std::unique_lock t(trava);
                lendo = true;
                mudou.notify_all();
                mudou.wait(t, [&] { return solta; });
                return 1;
            });
        });
        {
            std::unique_lock t(trava);
            mudou.wait(t, [&] { return lendo; });
        }
        leitura.Renovar(); // never waits for the running read
        {
            const std::lock_guard t(trava);
            solta = true;
            mudou.notify_all();
        }
        primeira.join();
        QCOMPARE(leitura.Obter([] { return 2; }), 2);
    }

    // Callers queue behind a running read and get its value instead of reading again.
    void leitoresEmFila() {
        TLeituraGuardada<int> leitura;
        std::atomic<int> lidas{0};
        std::mutex trava;
        std::condition_variable mudou;
        bool lendo = false, solta = false;
        auto ler = [&] {
            std::unique_lock t(trava);
            lendo = true;
            mudou.notify_all();
            mudou.wait(t, [&] { return solta; });
            return ++lidas;
        };
        std::vector<int> vistos(4, 0);
        std::vector<std::thread> linhas;
        linhas.emplace_back([&] { vistos[0] = leitura.Obter(ler); });
        {
            std::unique_lock t(trava);
            mudou.wait(t, [&] { return lendo; });
        }
        for (int i = 1; i < 4; ++i)
            linhas.emplace_back(
                [&, i] { vistos[static_cast<std::size_t>(i)] = leitura.Obter(ler); });
        {
            const std::lock_guard t(trava);
            solta = true;
            mudou.notify_all();
        }
        for (auto& l : linhas)
            l.join();
        QCOMPARE(lidas.load(), 1);
        QCOMPARE(vistos, std::vector<int>(4, 1));
    }
};

QTEST_GUILESS_MAIN(TTesteLeituraGuardada)
#include "tLeituraGuardada.moc"
