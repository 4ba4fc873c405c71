#pragma once

// Public lookups the backend answers from the data files it ships (postal codes, closed
// seasons). An administrator can replace the files with a full import.

#include "backend/uJson.h"
#include "platform/uErro.h"

#include <map>
#include <string>

// A refused lookup: codigo is the error code of the answer ("invalid-argument", "not-found").
class EDadosPublicos : public EErro {
public:
    EDadosPublicos(std::string ACodigo, const QString& AMensagem)
        : EErro(AMensagem), FCodigo(std::move(ACodigo)) {}
    const std::string& Codigo() const noexcept { return FCodigo; }

private:
    std::string FCodigo;
};

class TDadosPublicos {
public:
    // Reads APastaDados/ceps.json and APastaDados/defesos.json; throws EDadosPublicos
    // ("internal") when a file is missing or malformed.
    explicit TDadosPublicos(const std::string& APastaDados);

    // The "result" object of lookupTenantCep for 8 digits.
    TJson Cep(const std::string& ACepDigitos) const;
    // The "result" object of lookupDefesosByMunicipio for a 7-digit municipal code.
    TJson Defesos(const std::string& AMunicipioIbge) const;

private:
    std::map<std::string, TJson> FCeps;
    std::map<std::string, TJson> FDefesos;
};
