#pragma once

// The server functions called through "/v1/fn/<name>": user management, the entity logo and
// the public lookups.

#include "server/uContas.h"
#include "server/uDadosPublicos.h"

#include <memory>
#include <string>

namespace zuvi {

class TFuncoes {
public:
    TFuncoes(TArmazem& AArmazem, TContas& AContas, std::shared_ptr<const TDadosPublicos> ADados)
        : FArmazem(AArmazem), FContas(AContas), FDados(std::move(ADados)) {}

    // The "result" object of a function; ABase is the https origin for download addresses.
    // An unknown function is "not-found".
    TJson Chamar(const std::string& ANome, const TIdentidade& AQuem, const TJson& ADados,
                 const std::string& ABase);

    TJson CriarUsuario(const TIdentidade& AQuem, const TJson& ADados);
    TJson AlterarUsuario(const TIdentidade& AQuem, const TJson& ADados);
    TJson TrocarLogo(const TIdentidade& AQuem, const TJson& ADados, const std::string& ABase);

private:
    TArmazem& FArmazem;
    TContas& FContas;
    std::shared_ptr<const TDadosPublicos> FDados;
};

// The download address of a stored object.
std::string EnderecoDeObjeto(const std::string& ABase, const std::string& AChave);
// Decoded Base64 (also a "data:" URL); nothing when it does not decode.
bool DecodificarBase64(const std::string& ATexto, std::string& ABytes);
// "image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp", or "" for other bytes.
std::string TipoDeImagem(const std::string& ABytes);

} // namespace zuvi
