/*
 * Turns the icon codes that screens use into characters of the embedded icon font, through one
 * constant table. TextoIcone finds the glyph with a linear search in GlifoDoIcone and wraps it in
 * a string; a code without a row gives 0 there and so an empty string.
 */
#include "ui/uIcones.h"

#include <array>

namespace {

// The count must follow the rows: an extra row does not compile, while a missing one leaves a
// zeroed entry that pairs Nenhum with glyph 0.
constexpr std::array<TMapaIcone, 36> Tabela{{
    {TIcone::SetaBaixo, 0xE5CF},    {TIcone::SetaCima, 0xE5CE},      {TIcone::Editar, 0xE3C9},
    {TIcone::Cancelar, 0xE5CD},     {TIcone::Configuracoes, 0xE8B8}, {TIcone::Pessoas, 0xE7EF},
    {TIcone::Buscar, 0xE8B6},       {TIcone::Atualizar, 0xE5D5},     {TIcone::Cadeado, 0xE897},
    {TIcone::Linha, 0xF108},        {TIcone::CaixaVazia, 0xE835},    {TIcone::CaixaMarcada, 0xE834},
    {TIcone::Visto, 0xE5CA},        {TIcone::SetaEsquerda, 0xE5CB},  {TIcone::SetaDireita, 0xE5CC},
    {TIcone::Pessoa, 0xE7FD},       {TIcone::Erro, 0xE001},          {TIcone::Calendario, 0xE935},
    {TIcone::Paleta, 0xE40A},       {TIcone::Refazer, 0xE15A},       {TIcone::Desfazer, 0xE166},
    {TIcone::MostrarSenha, 0xE8F4}, {TIcone::CampoRotulado, 0xE069}, {TIcone::Inicio, 0xE88A},
    {TIcone::Banco, 0xE84F},        {TIcone::Documento, 0xE873},     {TIcone::Pagamento, 0xE8A1},
    {TIcone::Copiar, 0xE14D},       {TIcone::Fonte, 0xE262},         {TIcone::Etiqueta, 0xE892},
    {TIcone::NovaPessoa, 0xE7FE},   {TIcone::Lista, 0xE241},         {TIcone::Foto, 0xE3F4},
    {TIcone::CodigoQr, 0xEF6B},     {TIcone::EsconderSenha, 0xE8F5}, {TIcone::Sair, 0xE9BA},
}};

} // namespace

std::span<const TMapaIcone> TabelaIcones() {
    return Tabela;
}

char32_t GlifoDoIcone(TIcone AIcone) {
    for (const TMapaIcone& item : Tabela) {
        if (item.Icone == AIcone)
            return item.Glifo;
    }
    return 0;
}

QString TextoIcone(TIcone AIcone) {
    const char32_t glifo = GlifoDoIcone(AIcone);
    if (glifo == 0)
        return {};
    // The length is given because glifo is a single value with no terminator after it.
    return QString::fromUcs4(&glifo, 1);
}
