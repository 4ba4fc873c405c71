/*
 * Builds the services of one session around a shared session pointer and keeps the dialogs its
 * pages ask through. An error caught from a service can be passed to SessaoRecusada, which
 * recognises a refused session and tells the owner through AoRecusarSessao.
 */
#include "app/uContexto.h"

#include "backend/uZuviApi.h"
#include "designer/uGraficaServico.h"
#include "documents/uDocumentos.h"
#include "entity/uDefeso.h"
#include "fees/uMensalidades.h"
#include "lists/uRelacoes.h"
#include "records/uServicos.h"
#include "ui/uMensagem.h"

TContexto::TContexto(std::shared_ptr<ISessao> ASessao) : FSessao(std::move(ASessao)) {
    // One line per service, each after the services it is given.
    FSocios = std::make_shared<TSocioServico>(FSessao);
    FEntidade = std::make_shared<TEntidadeServico>(FSessao);
    FEnderecos = std::make_shared<TEnderecoServico>(FSessao);
    // Needs FEnderecos already built; placed above that line, it would be given a null pointer.
    FDefeso = std::make_shared<TDefesoServico>(FSessao, FEnderecos);
    FRecibos = std::make_shared<TReciboServico>(FSessao);
    FRecursos = std::make_shared<TRecursoServico>(FSessao);
    FMensalidades = std::make_shared<TMensalidadeServico>(FSessao);
    FEmRelacao = std::make_shared<TRelacaoServico>(FSessao);
    FRepositorio = std::make_shared<TRepositorioModelos>(TRepositorioModelos::PastaDoPrograma());
    FCatalogo = std::make_shared<TCatalogo>(FRepositorio);
    FEmissor = std::make_shared<TEmissor>(FRepositorio);
    FGrafica = std::make_shared<TGraficaServico>(FSessao, FEntidade);
    DefinirDialogos(nullptr);
}

// The services are reference-counted and hold what they were given, so their release order
// does not matter.
TContexto::~TContexto() = default;

void TContexto::DefinirDialogos(std::shared_ptr<IDialogos> ADialogos) {
    FDialogos = ADialogos ? std::move(ADialogos) : DialogosPadrao();
}

bool TContexto::SessaoRecusada(const EErro& AErro) const {
    const auto* zuvi = dynamic_cast<const EZuviErro*>(&AErro);
    // An error of another type, or an EZuviErro with another code, gives false and raises nothing.
    if (zuvi == nullptr || !zuvi->Eh(CodigoErro::NaoAutenticado))
        return false;
    // The handler is optional; the result is true without one as well.
    if (AoRecusarSessao)
        AoRecusarSessao(zuvi->Mensagem());
    return true;
}
