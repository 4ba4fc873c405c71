#pragma once

// Write batch for "/v1/store/commit": writes in the order they were added, plus version
// preconditions. The store applies the whole batch or nothing.

#include "backend/uJson.h"

#include <QString>

#include <memory>

class ILote {
public:
    virtual ~ILote() = default;
    // {"tipo":"set","caminho","dados"}: the document becomes exactly ADados.
    virtual ILote& Substituir(const QString& ACaminho, TJson ADados) = 0;
    // {"tipo":"set","caminho","merge":true,"dados"}: ADados' fields are merged in.
    virtual ILote& Mesclar(const QString& ACaminho, TJson ADados) = 0;
    // {"tipo":"update","caminho","dados"}: changes fields of an existing document.
    virtual ILote& Alterar(const QString& ACaminho, TJson ADados) = 0;
    // {"tipo":"delete","caminho"}.
    virtual ILote& Excluir(const QString& ACaminho) = 0;
    // The commit holds only if ACaminho still carries the stamp AVersao; an empty AVersao
    // (sent as null) demands that the document does not exist.
    virtual ILote& Exigir(const QString& ACaminho, const QString& AVersao) = 0;
    // {"escritas": [...], "verificacoes": [...] only when there is one}.
    virtual TJson ParaJson() const = 0;
    // No write queued (preconditions alone do not count).
    virtual bool Vazio() const = 0;
};

class TLote : public ILote {
public:
    static std::shared_ptr<ILote> Criar();
    // Field values: the store writes its own time / removes the field.
    static TJson Agora();
    static TJson SemCampo();
    // 32 lowercase hexadecimal digits of a random (version 4) UUID.
    static QString NovoId();

    TLote();
    ILote& Substituir(const QString& ACaminho, TJson ADados) override;
    ILote& Mesclar(const QString& ACaminho, TJson ADados) override;
    ILote& Alterar(const QString& ACaminho, TJson ADados) override;
    ILote& Excluir(const QString& ACaminho) override;
    ILote& Exigir(const QString& ACaminho, const QString& AVersao) override;
    TJson ParaJson() const override;
    bool Vazio() const override;

private:
    TJson FEscritas;
    TJson FVerificacoes;
};
