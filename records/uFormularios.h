#pragma once

// The two field catalogues edited in the program: the member document and the entity settings
// document. Keys, labels, options and masks are shared with the other clients of the store and
// are used exactly as written.

#include "records/uRegistro.h"

#include <QString>
#include <QStringList>

// Ten or eleven digits.
inline const QString MascaraFone = QStringLiteral("(00) 0000-0000|(00) 00000-0000");
inline const QString MascaraCpf = QStringLiteral("000.000.000-00");
inline const QString MascaraCep = QStringLiteral("00000-000");
inline const QString MascaraCnpj = QStringLiteral("00.000.000/0000-00");

QStringList OpcoesEstadoCivil();
QStringList OpcoesPrograma();
QStringList OpcoesUf();

// Image key "fotoPerfil".
class TFormularioSocio final : public TFormulario {
public:
    TFormularioSocio();
    QString Imagem() const override { return QStringLiteral("fotoPerfil"); }

protected:
    void Montar() override;
};

// Image key "LOGO_URL".
class TFormularioEntidade final : public TFormulario {
public:
    TFormularioEntidade();
    QString Imagem() const override { return QStringLiteral("LOGO_URL"); }

protected:
    void Montar() override;
};
