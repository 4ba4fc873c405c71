#pragma once

// Query builder for "/v1/store/query". Keys of the query object appear in the order they are
// first added ("caminho" always first); a method that sets a key replaces it and moves it to the
// end. The builders validate nothing: the store refuses a malformed query.

#include "backend/uJson.h"

#include <QString>
#include <QStringList>

#include <memory>

class IConsulta {
public:
    virtual ~IConsulta() = default;
    // Appends {"campo","op","valor"} to "filtros"; the value always travels as a string.
    virtual IConsulta& Onde(const QString& ACampo, const QString& AOperador,
                            const QString& AValor) = 0;
    // Appends an ascending {"campo","desc": false} to "ordem".
    virtual IConsulta& OrdenarPor(const QString& ACampo) = 0;
    // Every value of the first order field that begins with ATexto.
    virtual IConsulta& ComecaPor(const QString& ATexto) = 0;
    // Paging cursor: strictly after (AValor, ADocumento); "doc" is left out when empty.
    virtual IConsulta& Depois(const QString& AValor, const QString& ADocumento = {}) = 0;
    virtual IConsulta& Limite(int AQuantidade) = 0;
    // Projection: appends each name, in order, to "campos".
    virtual IConsulta& Campos(const QStringList& ANomes) = 0;
    // A copy; serialising does not change the query, so it can be sent again.
    virtual TJson ParaJson() const = 0;
};

class TConsulta : public IConsulta {
public:
    // A new query over the collection at ACaminho.
    static std::shared_ptr<IConsulta> Em(const QString& ACaminho);

    explicit TConsulta(const QString& ACaminho);
    IConsulta& Onde(const QString& ACampo, const QString& AOperador,
                    const QString& AValor) override;
    IConsulta& OrdenarPor(const QString& ACampo) override;
    IConsulta& ComecaPor(const QString& ATexto) override;
    IConsulta& Depois(const QString& AValor, const QString& ADocumento = {}) override;
    IConsulta& Limite(int AQuantidade) override;
    IConsulta& Campos(const QStringList& ANomes) override;
    TJson ParaJson() const override;

private:
    TJson& Lista(const char* AChave);
    TJson FRaiz;
};
