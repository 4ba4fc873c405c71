/*
 * Runs numbered parts of a job at once, part 0 on the calling thread and the others on a pool
 * shared by all calls, and returns when all have ended. The pool is created on first use under
 * GTrava and deleted by Encerrar when the application object goes.
 */
#include "report/uParalelo.h"

#include "report/uRelatorioFontes.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <latch>
#include <mutex>
#include <vector>

namespace {

std::mutex GTrava;
QThreadPool* GAuxiliares = nullptr;

// While the application still has its fonts: the threads release theirs as they end.
void Encerrar() {
    const std::lock_guard trava(GTrava);
    delete GAuxiliares;
    GAuxiliares = nullptr;
}

QThreadPool& Auxiliares() {
    const std::lock_guard trava(GTrava);
    if (!GAuxiliares) {
        GAuxiliares = new QThreadPool;
        qAddPostRoutine(Encerrar);
    }
    return *GAuxiliares;
}

} // namespace

int NucleosRelatorio() {
    return std::max(1, QThread::idealThreadCount());
}

void EmParalelo(int AQuantas, const std::function<void(int)>& ATarefa) {
    if (AQuantas <= 0)
        return;
    // One slot per part, so threads store failures without a lock; the lowest failed part's
    // exception is rethrown.
    std::vector<std::exception_ptr> falhas(static_cast<size_t>(AQuantas));
    auto executar = [&](int AParte) {
        try {
            ATarefa(AParte);
        } catch (...) {
            falhas[size_t(AParte)] = std::current_exception();
        }
    };
    std::latch feitas(AQuantas - 1);
    for (int p = 1; p < AQuantas; ++p)
        Auxiliares().start([&executar, &feitas, p] {
            executar(p);
            // A pooled thread ends its Qt font state before C++ thread-locals are destroyed.
            EsquecerFontesDaLinha();
            feitas.count_down();
        });
    executar(0);
    // The pooled tasks refer to locals of this call, so it must not return or rethrow earlier.
    feitas.wait();
    for (const std::exception_ptr& falha : falhas)
        if (falha)
            std::rethrow_exception(falha);
}
