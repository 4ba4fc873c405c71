#pragma once

// Public lookups the backend answers from the data files it ships (postal codes, closed
// seasons). An administrator can replace the files with a full import.

#include "backend/uJson.h"
#include "platform/uErro.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // Reads APastaDados/ceps.csv (header row naming the columns cep, logradouro, complemento,
    // bairro, localidade, uf, ibge) and APastaDados/defesos.json ({"defesos": [...]}, each
    // element with its "codigoIbge"); throws EDadosPublicos ("internal") when a file is missing
    // or malformed, naming the file and line.
    explicit TDadosPublicos(const std::string& APastaDados);

    // The "result" object of lookupTenantCep: {"cep", "logradouro", "complemento", "bairro",
    // "localidade", "uf", "ibge"}; "invalid-argument" unless 8 digits, "not-found" when unknown.
    TJson Cep(const std::string& ACepDigitos) const;
    // The "result" object of lookupDefesosByMunicipio: {"defesos": [...]}, empty for a town
    // without ordinances; "invalid-argument" unless 7 digits.
    TJson Defesos(const std::string& AMunicipioIbge) const;

    std::size_t QuantosCeps() const { return FIndice.size(); }

private:
    void LerCeps(const std::string& AArquivo);
    void LerDefesos(const std::string& AArquivo);

    // A full import holds about a million postal codes: one text arena and a sorted index
    // keep that to a fraction of what a JSON object per code would take.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> FIndice; // code, offset in FTextos
    std::string FTextos;
    std::map<std::string, TJson> FDefesos;
};
