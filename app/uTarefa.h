#pragma once

// Background work for windows, pages and lists. Each owner keeps one TExecutor: the work runs on
// a pool thread, its result or failure comes back on the interface thread, and only the latest
// request of the runner is delivered (an older one still runs to its end, but is dropped).
//
// Closures given as work must capture services and plain values, never widgets: they run on a
// worker thread. The callbacks run on the interface thread and may touch the owner's widgets;
// the owner destroys its runner before those widgets, so a late delivery is dropped untouched.

#include "platform/uErro.h"

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThreadPool;

class TExecutor {
public:
    using TAoFalhar = std::function<void(const EErro&)>;
    using TTratador = std::function<void(const EErro&)>;

    // The runner's turn counter; shared with every request in flight, so it outlives the runner.
    // Used only on the interface thread.
    class IVez {
    public:
        virtual ~IVez() = default;
        virtual int Atual() const = 0;
        virtual int Avancar() = 0;
    };

    // AAoFalhar receives every failure of the current request: an EErro (or a class derived from
    // it) as thrown; any other exception as an EErro "Ocorreu um erro inesperado." followed by
    // what it said. APool: the pool the work runs on (the global one when null).
    explicit TExecutor(TAoFalhar AAoFalhar, QThreadPool* APool = nullptr);
    ~TExecutor();
    TExecutor(const TExecutor&) = delete;
    TExecutor& operator=(const TExecutor&) = delete;

    // Starts a request; every older request of this runner becomes stale.
    template <typename T>
    void Executar(std::function<T()> ATrabalho, std::function<void(T)> AAoConcluir);
    void Executar(std::function<void()> ATrabalho, std::function<void()> AAoConcluir);
    // The same for plain lambdas; the result type is the work's return type.
    template <typename FTrabalho, typename FConcluir>
    requires std::invocable<FTrabalho&>
    void Executar(FTrabalho ATrabalho, FConcluir AAoConcluir);

    // Every request in flight becomes stale; none of its callbacks will run.
    void Cancelar();

    // Receives what a completion or failure callback throws (nothing may cross Qt's event loop).
    // The default writes the message to stderr. Set once at start, on the interface thread.
    static void DefinirTratador(TTratador ATratador);
    // Hands an exception in flight to that handler, mapped as for AAoFalhar.
    static void Tratar(std::exception_ptr AErro);
    // The EErro a failure callback receives for a thrown object that is not an EErro.
    static EErro Inesperado(const QString& ADetalhe);

private:
    // Runs on the worker: does the work and returns what the interface thread must call.
    using TPasso = std::function<std::function<void()>()>;
    void Agendar(TPasso APasso);

    std::shared_ptr<IVez> FVez;
    TAoFalhar FAoFalhar;
    QThreadPool* FPool;
};

template <typename T>
void TExecutor::Executar(std::function<T()> ATrabalho, std::function<void(T)> AAoConcluir) {
    if constexpr (std::is_void_v<T>) {
        Executar(std::function<void()>(std::move(ATrabalho)),
                 std::function<void()>(std::move(AAoConcluir)));
    } else {
        Agendar([ATrabalho = std::move(ATrabalho),
                 AAoConcluir = std::move(AAoConcluir)]() -> std::function<void()> {
            // shared_ptr: the value may be move-only, the delivery closure must be copyable.
            auto valor = std::make_shared<T>(ATrabalho());
            return [AAoConcluir, valor]() {
                if (AAoConcluir)
                    AAoConcluir(std::move(*valor));
            };
        });
    }
}

template <typename FTrabalho, typename FConcluir>
requires std::invocable<FTrabalho&>
void TExecutor::Executar(FTrabalho ATrabalho, FConcluir AAoConcluir) {
    using T = std::invoke_result_t<FTrabalho&>;
    if constexpr (std::is_void_v<T>)
        Executar(std::function<void()>(std::move(ATrabalho)),
                 std::function<void()>(std::move(AAoConcluir)));
    else
        Executar<T>(std::function<T()>(std::move(ATrabalho)),
                    std::function<void(T)>(std::move(AAoConcluir)));
}
