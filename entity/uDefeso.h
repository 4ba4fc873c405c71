#pragma once

// The closed-season ("defeso") ordinances that govern the entity's municipality, from the
// backend's copy of the fisheries ministry's list. The municipality comes from the entity's
// postal code, or the tenant's default municipality when there is no postal code.

#include "backend/uJson.h"
#include "records/uServicos.h"

#include <QList>
#include <QString>

#include <memory>

// One ordinance and one of its periods.
struct TPortaria {
    QString Ato;
    QString Especies;
    QString Bacia;
    QString Ambiente;
    QString Inicio;
    QString Fim;

    // Inicio + " a " + Fim.
    QString Periodo() const;
};

struct TDefesoDaCidade {
    QString Cidade; // municipality " - " state, or only the one of them that is known
    QList<TPortaria> Portarias;
};

// The ordinances of one element of the backend's answer: one per period when it lists periods
// (elements that are not objects skipped), else one when it has both a start and an end, else
// none.
QList<TPortaria> PortariasDe(const TJson& AObjeto);

class IDefesoServico {
public:
    virtual ~IDefesoServico() = default;
    // Raises EZuviErro "invalid-argument" when no municipality can be found, "not-found" when
    // the list has no ordinance for it; errors of the lookups pass through.
    virtual TDefesoDaCidade DaCidade(const QString& ACep) = 0;
};

class TDefesoServico : public TServico, public IDefesoServico {
public:
    TDefesoServico(std::shared_ptr<ISessao> ASessao, std::shared_ptr<IEnderecoServico> AEnderecos);

    TDefesoDaCidade DaCidade(const QString& ACep) override;

private:
    // Digits of the tenant's "municipio_ibge_padrao"; empty without a tenant document.
    QString IbgePadrao() const;

    std::shared_ptr<IEnderecoServico> FEnderecos;
};
