// Returns from main right after handing a slow logout to EncerrarSessao; the logout writes
// "encerrada" once done. The test that runs it expects that line: a process leaving main must
// not cut off a logout in flight (its transfer would run under the libraries' clean-up).
#include "app/uSessao.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

class TSessaoLenta : public TSessao {
public:
    TSessaoLenta() : TSessao(nullptr, TCredencial{}, QString()) {}
    void Encerrar() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::puts("encerrada");
        std::fflush(stdout);
    }
};

} // namespace

int main() {
    EncerrarSessao(std::make_shared<TSessaoLenta>());
    return 0;
}
