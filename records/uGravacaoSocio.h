#pragma once

// Saving a member writes two documents in one batch: the member document ("representados")
// with the user's changes and the derived search fields, and its search entry
// ("search_index_representados"), a compact copy fully recomputed from the member as it will be
// stored. Both writes are merges, so fields the batch does not name keep their stored values.

#include "backend/uJson.h"
#include "backend/uLote.h"
#include "records/uRegistro.h"

#include <QString>

#include <memory>

class TGravacaoSocio {
public:
    // The member as the record loaded it: the stored document is the record's Original.
    TGravacaoSocio(QString ATenantId, const IRegistro& ARegistro);
    // The member as stored now (AAtual; an empty object when there is no document): the
    // record's changes are applied to it, so what another client changed meanwhile and the user
    // never touched is kept.
    TGravacaoSocio(QString ATenantId, const IRegistro& ARegistro, const TJson& AAtual);

    // A new batch with the two merges: the member document, then the search entry.
    std::shared_ptr<ILote> Lote(const QString& ACaminhoFicha, const QString& ACaminhoIndice) const;
    // The same two merges queued into an existing batch.
    void Escrever(ILote& ALote, const QString& ACaminhoFicha, const QString& ACaminhoIndice) const;

    // The stored document with the changes applied, status defaulted.
    const TJson& Resultado() const { return FResultado; }
    // What the member document receives.
    TJson Ficha() const;
    // The search entry, keys in their fixed order.
    TJson Indice() const;

    // Names recorded in "pendenciaOrgaos" for the watched fields, in order.
    static const QList<std::pair<QString, QString>>& CamposVigiados();

private:
    void Derivados(TJson& ADestino) const;
    bool ExisteGravado() const;

    QString FTenantId;
    const IRegistro& FRegistro;
    TJson FAtual;
    TJson FResultado;
};
