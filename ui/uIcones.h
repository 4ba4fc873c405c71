#pragma once

// The program's icons. Screens name an icon by its code point in the "Segoe MDL2 Assets" icon
// font; the embedded icon font (Material Icons) uses other code points in the same private-use
// area, so every icon is drawn through this one table.

#include <QString>

#include <span>

enum class TIcone : char16_t {
    Nenhum = 0,
    SetaBaixo = 0xE70D,     // chevron down / move column later
    SetaCima = 0xE70E,      // chevron up / move column earlier
    Editar = 0xE70F,        // edit
    Cancelar = 0xE711,      // cancel / clear / remove column
    Configuracoes = 0xE713, // settings
    Pessoas = 0xE716,       // people
    Buscar = 0xE721,        // search
    Atualizar = 0xE72C,     // refresh
    Cadeado = 0xE72E,       // lock
    Linha = 0xE738,         // line tool
    CaixaVazia = 0xE739,    // unchecked box / rectangle tool
    CaixaMarcada = 0xE73A,  // checked box
    Visto = 0xE73E,         // check mark
    SetaEsquerda = 0xE76B,  // chevron left
    SetaDireita = 0xE76C,   // chevron right
    Pessoa = 0xE77B,        // contact / person
    Erro = 0xE783,          // error
    Calendario = 0xE787,    // calendar
    Paleta = 0xE790,        // colour / designs
    Refazer = 0xE7A6,       // redo
    Desfazer = 0xE7A7,      // undo
    MostrarSenha = 0xE7B3,  // show password
    CampoRotulado = 0xE7FB, // field with caption tool
    Inicio = 0xE80F,        // home
    Banco = 0xE825,         // bank / entity
    Documento = 0xE8A5,     // document
    Pagamento = 0xE8C7,     // payment card
    Copiar = 0xE8C8,        // copy
    Fonte = 0xE8D2,         // font / text tool
    Etiqueta = 0xE8EC,      // tag / field tool
    NovaPessoa = 0xE8FA,    // add person
    Lista = 0xE8FD,         // bulleted list
    Foto = 0xE91B,          // photo / image tool
    CodigoQr = 0xED14,      // QR code
    EsconderSenha = 0xED1A, // hide password
    Sair = 0xF3B1,          // sign out
};

struct TMapaIcone {
    TIcone Icone;
    char32_t Glifo; // code point in the embedded icon font
};

// The whole table, in the order above.
std::span<const TMapaIcone> TabelaIcones();

// Code point of the icon in the embedded font; 0 for Nenhum or an icon not in the table.
char32_t GlifoDoIcone(TIcone AIcone);

// The text to draw with the icon font (FonteIcone in uTema.h); empty for Nenhum.
QString TextoIcone(TIcone AIcone);
