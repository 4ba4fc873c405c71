#include "app/uContexto.h"

#include "backend/uZuviApi.h"
#include "documents/uDocumentos.h"
#include "entity/uDefeso.h"
#include "records/uServicos.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct TEncerramentos {
    std::mutex trava;
    std::condition_variable mudou;
    int pendentes = 0;
};

TEncerramentos& Encerramentos() {
    // The program leaves with _Exit while a logout still runs (Executar), so this is never
    // destroyed under a running thread.
    static TEncerramentos encerramentos;
    return encerramentos;
}

} // namespace

TContexto::TContexto(std::shared_ptr<ISessao> ASessao)
    : FSessao(std::move(ASessao)), FSocios(std::make_shared<TSocioServico>(FSessao)),
      FEntidade(std::make_shared<TEntidadeServico>(FSessao)),
      FEnderecos(std::make_shared<TEnderecoServico>(FSessao)),
      FDefeso(std::make_shared<TDefesoServico>(FSessao, FEnderecos)),
      FRecibos(std::make_shared<TReciboServico>(FSessao)),
      FRecursos(std::make_shared<TRecursoServico>(FSessao)),
      FRepositorio(std::make_shared<TRepositorioModelos>(TRepositorioModelos::PastaDoPrograma())),
      FCatalogo(std::make_shared<TCatalogo>(FRepositorio)),
      FEmissor(std::make_shared<TEmissor>(FRepositorio)) {}

TContexto::~TContexto() = default;

bool TContexto::SessaoRecusada(const EErro& AErro) const {
    const auto* zuvi = dynamic_cast<const EZuviErro*>(&AErro);
    if (zuvi == nullptr || zuvi->Codigo() != QLatin1String("unauthenticated"))
        return false;
    if (AoRecusarSessao)
        AoRecusarSessao(zuvi->Mensagem());
    return true;
}

void EncerrarSessao(std::shared_ptr<ISessao> ASessao) {
    if (!ASessao)
        return;
    TEncerramentos& e = Encerramentos();
    {
        const std::lock_guard trava(e.trava);
        ++e.pendentes;
    }
    std::thread([sessao = std::move(ASessao)]() mutable {
        try {
            sessao->Encerrar();
        } catch (...) {
            // Logging out is best effort; the server drops the tokens when they expire.
        }
        sessao.reset();
        TEncerramentos& e = Encerramentos();
        const std::lock_guard trava(e.trava);
        --e.pendentes;
        e.mudou.notify_all();
    }).detach();
}

bool EsperarEncerramentos(int AMs) {
    TEncerramentos& e = Encerramentos();
    std::unique_lock trava(e.trava);
    return e.mudou.wait_for(trava, std::chrono::milliseconds(AMs),
                            [&e] { return e.pendentes == 0; });
}
