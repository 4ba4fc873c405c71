#pragma once

// The bundle of services of one logged-in session, owned by the main window and handed to every
// page. Services are reference-counted and hold the session; a service is added here as one
// member, one accessor and one line in the constructor.

#include "app/uSessao.h"
#include "platform/uErro.h"

#include <QString>

#include <functional>
#include <memory>

class IDefesoServico;
class IEnderecoServico;
class IEntidadeServico;
class IReciboServico;
class IRecursoServico;
class ISocioServico;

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
};
