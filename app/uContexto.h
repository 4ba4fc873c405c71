#pragma once

// The bundle of services of one logged-in session, owned by the main window and handed to every
// page. Services are reference-counted and hold the session. The constructor builds them in
// one place, in dependency order; a service is added as one line there, with its field and
// accessor beside the others.

#include "app/uSessao.h"
#include "platform/uDialogos.h"
#include "platform/uErro.h"

#include <QString>

#include <functional>
#include <memory>

class IDefesoServico;
class IEnderecoServico;
class IEntidadeServico;
class IGraficaServico;
class IMensalidadeServico;
class IReciboServico;
class IRecursoServico;
class IRelacaoServico;
class ISocioServico;
class TCatalogo;
class TEmissor;
class TRepositorioModelos;

class TContexto {
public:
    explicit TContexto(std::shared_ptr<ISessao> ASessao);
    ~TContexto();
    TContexto(const TContexto&) = delete;
    TContexto& operator=(const TContexto&) = delete;

    const std::shared_ptr<ISessao>& Sessao() const { return FSessao; }
    const std::shared_ptr<ISocioServico>& Socios() const { return FSocios; }
    const std::shared_ptr<IEntidadeServico>& Entidade() const { return FEntidade; }
    const std::shared_ptr<IEnderecoServico>& Enderecos() const { return FEnderecos; }
    const std::shared_ptr<IDefesoServico>& Defeso() const { return FDefeso; }
    const std::shared_ptr<IReciboServico>& Recibos() const { return FRecibos; }
    const std::shared_ptr<IRecursoServico>& Recursos() const { return FRecursos; }
    const std::shared_ptr<IMensalidadeServico>& Mensalidades() const { return FMensalidades; }
    const std::shared_ptr<IRelacaoServico>& EmRelacao() const { return FEmRelacao; }
    const std::shared_ptr<TRepositorioModelos>& Repositorio() const { return FRepositorio; }
    const std::shared_ptr<TCatalogo>& Catalogo() const { return FCatalogo; }
    const std::shared_ptr<TEmissor>& Emissor() const { return FEmissor; }
    const std::shared_ptr<IGraficaServico>& Grafica() const { return FGrafica; }

    // The dialogs the session's windows and pages ask the user through (interface thread
    // only: work closures never take them). They are looked up at each use, so a test or the
    // capture command may put its own set in place after the pages were built; none restores
    // the standard set.
    const std::shared_ptr<IDialogos>& Dialogos() const { return FDialogos; }
    void DefinirDialogos(std::shared_ptr<IDialogos> ADialogos);

    // Raised on the interface thread when the backend no longer accepts the session; the main
    // window then goes back to the login window with AMensagem.
    std::function<void(const QString& AMensagem)> AoRecusarSessao;

    // True when AErro says the session is no longer accepted ("unauthenticated"); AoRecusarSessao
    // has then been raised.
    bool SessaoRecusada(const EErro& AErro) const;

private:
    std::shared_ptr<ISessao> FSessao;
    std::shared_ptr<ISocioServico> FSocios;
    std::shared_ptr<IEntidadeServico> FEntidade;
    std::shared_ptr<IEnderecoServico> FEnderecos;
    std::shared_ptr<IDefesoServico> FDefeso;
    std::shared_ptr<IReciboServico> FRecibos;
    std::shared_ptr<IRecursoServico> FRecursos;
    std::shared_ptr<IMensalidadeServico> FMensalidades;
    std::shared_ptr<IRelacaoServico> FEmRelacao;
    std::shared_ptr<TRepositorioModelos> FRepositorio;
    std::shared_ptr<TCatalogo> FCatalogo;
    std::shared_ptr<TEmissor> FEmissor;
    std::shared_ptr<IGraficaServico> FGrafica;
    std::shared_ptr<IDialogos> FDialogos;
};
