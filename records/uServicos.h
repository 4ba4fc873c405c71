#pragma once

// The services that know where member and entity data live in the store: members (search,
// load, open for editing, save), the entity, postal codes, a member's receipts and last appeal.
// Each is created once per session, holds the session and calls the backend synchronously, so
// it runs on worker threads; none keeps mutable state, every call reads the store again.

#include "app/uSessao.h"
#include "backend/uConsulta.h"
#include "backend/uJson.h"
#include "records/uFormularios.h"
#include "records/uModelos.h"
#include "records/uRegistro.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class IResultado;

// Common base: the session, picture references and the paged read of a whole collection.
class TServico {
public:
    explicit TServico(std::shared_ptr<ISessao> ASessao);
    virtual ~TServico() = default;

    const std::shared_ptr<ISessao>& Sessao() const { return FSessao; }

    // A fresh query (collection, filters, projection) each time it is called.
    using TNovaConsulta = std::function<std::shared_ptr<IConsulta>()>;
    // Once per document, in order.
    using TAoLer = std::function<void(const IResultado& AResultado, int AIndice)>;

    // Page size of LerTudo.
    static constexpr int PaginaLeitura = 1000;

protected:
    // The bytes of a stored picture reference: an https address (downloaded, at most 20 MiB),
    // a "data:image/…" URL, or bare Base64 of a JPEG, PNG or WebP. Empty for anything else and
    // on any failure; never raises.
    QByteArray LerImagem(const QString& ATexto) const;
    // Reads every document of the collection in pages of PaginaLeitura ordered by document id.
    // Raises EZuviErro "internal" when a full page does not move past the previous one.
    void LerTudo(const TNovaConsulta& ANovaConsulta, const TAoLer& AAoLer) const;

    std::shared_ptr<ISessao> FSessao;
};

class ISocioServico {
public:
    virtual ~ISocioServico() = default;
    // One page of the members matching the typed text (name, CPF digits or one word); AUltimo
    // is the last row of the previous page, an empty record for the first page.
    virtual TLoteSocios Buscar(const QString& ATexto, const TSocioResumo& AUltimo) = 0;
    // EZuviErro "not-found" "Sócio não encontrado." for an unknown id.
    virtual TSocio Carregar(const QString& AId, bool AComFoto) = 0;
    virtual std::shared_ptr<IRegistro> Novo() = 0;
    // Same error as Carregar.
    virtual std::shared_ptr<IRegistro> Abrir(const QString& AId) = 0;
    // EZuviErro "invalid-argument" "Informe o nome e o CPF para salvar." without both.
    virtual void Gravar(const IRegistro& ARegistro) = 0;
};

class IEntidadeServico {
public:
    virtual ~IEntidadeServico() = default;
    virtual TEntidade Carregar() = 0;
    // The settings document as a record with the id "settings/configuracoes"; never new.
    virtual std::shared_ptr<IRegistro> Abrir() = 0;
    virtual void Gravar(const IRegistro& ARegistro) = 0;
    // Stored at once by the backend, which points the settings at it.
    virtual void TrocarLogo(const QByteArray& AImagem) = 0;
};

class IEnderecoServico {
public:
    virtual ~IEnderecoServico() = default;
    // Errors of the backend pass through ("invalid-argument", "not-found", …).
    virtual TEndereco PorCep(const QString& ACep) = 0;
};

class IReciboServico {
public:
    virtual ~IReciboServico() = default;
    // Receipts of monthly contributions, newest first; reversed payments left out.
    virtual QList<TRecibo> DoSocio(const QString& ASocioId) = 0;
};

class IRecursoServico {
public:
    virtual ~IRecursoServico() = default;
    // The latest administrative appeal of closed-season insurance; empty when none.
    virtual TRecurso Ultimo(const QString& ASocioId) = 0;
};

class TSocioServico : public TServico, public ISocioServico {
public:
    // Rows of a search page.
    static constexpr int PaginaBusca = 50;

    explicit TSocioServico(std::shared_ptr<ISessao> ASessao);

    TLoteSocios Buscar(const QString& ATexto, const TSocioResumo& AUltimo) override;
    TSocio Carregar(const QString& AId, bool AComFoto) override;
    std::shared_ptr<IRegistro> Novo() override;
    std::shared_ptr<IRegistro> Abrir(const QString& AId) override;
    // Runs as a transaction on the member as stored now: the record's changes are applied to
    // it and the commit requires it unchanged, so a concurrent save is rerun, not overwritten.
    void Gravar(const IRegistro& ARegistro) override;

    const std::shared_ptr<const IFormulario>& Formulario() const { return FFormulario; }

private:
    std::shared_ptr<IConsulta> ConsultaBase() const;
    TLoteSocios PorPalavra(const QString& APalavra);
    TJson LerFicha(const QString& AId) const;

    std::shared_ptr<const IFormulario> FFormulario;
};

class TEntidadeServico : public TServico, public IEntidadeServico {
public:
    explicit TEntidadeServico(std::shared_ptr<ISessao> ASessao);

    TEntidade Carregar() override;
    std::shared_ptr<IRegistro> Abrir() override;
    // The changed keys and "updatedAt", merged.
    void Gravar(const IRegistro& ARegistro) override;
    void TrocarLogo(const QByteArray& AImagem) override;

    const std::shared_ptr<const IFormulario>& Formulario() const { return FFormulario; }

private:
    QByteArray Logo(const TJson& AConfiguracoes) const;

    std::shared_ptr<const IFormulario> FFormulario;
};

class TEnderecoServico : public TServico, public IEnderecoServico {
public:
    using TServico::TServico;
    TEndereco PorCep(const QString& ACep) override;
};

class TReciboServico : public TServico, public IReciboServico {
public:
    using TServico::TServico;
    QList<TRecibo> DoSocio(const QString& ASocioId) override;
};

class TRecursoServico : public TServico, public IRecursoServico {
public:
    using TServico::TServico;
    TRecurso Ultimo(const QString& ASocioId) override;
};
