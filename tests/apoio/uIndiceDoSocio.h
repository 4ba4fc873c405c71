#pragma once

#include <QStringList>

// The keys of a member's search entry in the order the member save writes them, for an entry
// without a photo ("fotoPerfil" comes last when there is one). The demonstration data follows
// the same order.
inline const QStringList ChavesDoIndiceDoSocio = {
    QStringLiteral("representadoId"),
    QStringLiteral("nomeBusca"),
    QStringLiteral("nomeParts"),
    QStringLiteral("cpfDigits"),
    QStringLiteral("rgpBusca"),
    QStringLiteral("statusMatricula"),
    QStringLiteral("tenantId"),
    QStringLiteral("updatedAt"),
    QStringLiteral("nomePrimeiro"),
    QStringLiteral("cpfPrefix3"),
    QStringLiteral("nome"),
    QStringLiteral("cpf"),
    QStringLiteral("rgp"),
    QStringLiteral("matricula"),
    QStringLiteral("statusRgp"),
    QStringLiteral("condicaoTrabalho"),
    QStringLiteral("nomePai"),
    QStringLiteral("nomePaiBusca"),
    QStringLiteral("nomeMae"),
    QStringLiteral("nomeMaeBusca"),
    QStringLiteral("conjuge"),
    QStringLiteral("conjugeBusca"),
    QStringLiteral("apelido"),
    QStringLiteral("apelidoBusca"),
    QStringLiteral("municipio"),
    QStringLiteral("municipioBusca"),
    QStringLiteral("cidade"),
    QStringLiteral("bairro"),
    QStringLiteral("bairroBusca"),
    QStringLiteral("profissao"),
    QStringLiteral("profissaoBusca"),
    QStringLiteral("celular"),
    QStringLiteral("celularDigits"),
    QStringLiteral("email"),
};
