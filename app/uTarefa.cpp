/*
 * Carries work to a pool thread and its outcome back to the interface thread. A request becomes a
 * step that runs on the worker and returns the closure to deliver; Agendar numbers it, runs it and
 * posts that closure, or the exception caught, to the application object. On arrival the number is
 * compared with the runner's shared counter, and a stale outcome is dropped, failures included.
 * What the callbacks throw goes to one handler shared by the process.
 */
#include "app/uTarefa.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <cstdio>

namespace {

class TVez final : public TExecutor::IVez {
public:
    int Atual() const override { return FNumero; }
    int Avancar() override { return ++FNumero; }

private:
    int FNumero = 0;
};

void EscreverNoErroPadrao(const EErro& AErro) {
    std::fprintf(stderr, "Tarvelim: %s\n", AErro.what());
}

TExecutor::TTratador& Tratador() {
    static TExecutor::TTratador tratador = EscreverNoErroPadrao;
    return tratador;
}

// Calls AFazer with the exception in AErro as an EErro, mapping any other thrown object.
void ComoEErro(const std::exception_ptr& AErro, const std::function<void(const EErro&)>& AFazer) {
    // Rethrowing recovers the type behind the pointer; EErro is matched first so that its own
    // message arrives without the generic sentence.
    try {
        std::rethrow_exception(AErro);
    } catch (const EErro& erro) {
        AFazer(erro);
    } catch (const std::exception& erro) {
        AFazer(TExecutor::Inesperado(QString::fromUtf8(erro.what())));
    } catch (...) {
        AFazer(TExecutor::Inesperado(QString()));
    }
}

} // namespace

TExecutor::TExecutor(TAoFalhar AAoFalhar, QThreadPool* APool)
    : FVez(std::make_shared<TVez>()), FAoFalhar(std::move(AAoFalhar)),
      FPool(APool ? APool : QThreadPool::globalInstance()) {}

TExecutor::~TExecutor() {
    // The counter is shared with the requests in flight, so they still find it, already advanced,
    // after the runner is gone.
    Cancelar();
}

void TExecutor::Executar(std::function<void()> ATrabalho, std::function<void()> AAoConcluir) {
    Agendar([ATrabalho = std::move(ATrabalho),
             AAoConcluir = std::move(AAoConcluir)]() -> std::function<void()> {
        // With no work given, the completion is still delivered.
        if (ATrabalho)
            ATrabalho();
        return AAoConcluir;
    });
}

void TExecutor::Cancelar() {
    FVez->Avancar();
}

void TExecutor::DefinirTratador(TTratador ATratador) {
    // A null handler restores the default, so Tratar always has something to call.
    Tratador() = ATratador ? std::move(ATratador) : EscreverNoErroPadrao;
}

void TExecutor::Tratar(std::exception_ptr AErro) {
    if (!AErro)
        return;
    try {
        ComoEErro(AErro, Tratador());
    } catch (...) {
        // The handler itself failed: the last resort is the terminal.
        try {
            // Reports what the handler threw, not the exception it had been given.
            ComoEErro(std::current_exception(), EscreverNoErroPadrao);
        } catch (...) {
        }
    }
}

EErro TExecutor::Inesperado(const QString& ADetalhe) {
    QString texto = QStringLiteral("Ocorreu um erro inesperado.");
    const QString detalhe = ADetalhe.trimmed();
    // " disco cheio " gives "Ocorreu um erro inesperado. disco cheio"; a blank detail leaves the
    // sentence alone.
    if (!detalhe.isEmpty())
        texto += QLatin1Char(' ') + detalhe;
    return EErro(texto);
}

void TExecutor::Agendar(TPasso APasso) {
    // Two requests in a row take 1 and 2; when the first arrives Atual() is 2, so it is dropped.
    // Cancelar then makes it 3 and the second is dropped too.
    const int numero = FVez->Avancar();
    // Copied out of the members because the runner may be destroyed while the work runs; the
    // closures must not capture this.
    std::shared_ptr<IVez> vez = FVez;
    TAoFalhar aoFalhar = FAoFalhar;
    // The delivery is posted to the application object, which outlives every runner: posting to
    // an object of the owner could race with its destruction on the interface thread.
    FPool->start([APasso = std::move(APasso), vez = std::move(vez), numero,
                  aoFalhar = std::move(aoFalhar)]() {
        std::function<void()> concluir;
        std::exception_ptr erro;
        try {
            concluir = APasso();
        } catch (...) {
            erro = std::current_exception();
        }
        QCoreApplication* aplicacao = QCoreApplication::instance();
        // Without an application there is no event loop to deliver on, so the outcome is
        // discarded.
        if (!aplicacao)
            return;
        QMetaObject::invokeMethod(
            aplicacao,
            [vez, numero, concluir = std::move(concluir), erro = std::move(erro), aoFalhar]() {
                // Checked on the thread that also advances the counter, so no new request or
                // cancellation can slip in between this test and the callback.
                if (vez->Atual() != numero)
                    return;
                try {
                    if (!erro) {
                        if (concluir)
                            concluir();
                    } else if (aoFalhar) {
                        ComoEErro(erro, aoFalhar);
                    } else {
                        Tratar(erro);
                    }
                } catch (...) {
                    Tratar(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    });
}
