/*
 * Gives the report tests a repeatable input: a template read from the test data folder, small data
 * sets built in memory, and a report with a set date and time. A test calls CarregarFixture for
 * the usual setup, and builds a Lista itself when it needs a chosen number of rows.
 */
#pragma once

// Fixtures of the report tests: template files and the data sets they read.

#include "report/uRelatorio.h"

#include <QFile>
#include <QtTest>

// TARVELIM_DADOS_TESTE must be a string literal, since it is joined to "/report/" at compile time.
// A file that cannot be opened ends the whole test program, so callers need no check of their own.
inline QByteArray LerFixture(const QString& ANome) {
    QFile arquivo(QStringLiteral(TARVELIM_DADOS_TESTE "/report/") + ANome);
    if (!arquivo.open(QIODevice::ReadOnly))
        qFatal("fixture ausente: %s", qPrintable(ANome));
    return arquivo.readAll();
}

inline std::shared_ptr<TConjuntoDados> Socios() {
    auto socios = std::make_shared<TConjuntoDados>(QStringLiteral("frxDBdsSocios"));
    const int n = socios->NovoRegistro();
    socios->Definir(n, QStringLiteral("Nome"), QStringLiteral("MARIA DAS DORES"));
    socios->Definir(n, QStringLiteral("CPF"), QStringLiteral("123.456.789-09"));
    socios->Definir(n, QStringLiteral("Cidade"), QStringLiteral("Penedo"));
    return socios;
}

inline std::shared_ptr<TConjuntoDados> Parametros() {
    auto parametros = std::make_shared<TConjuntoDados>(QStringLiteral("frxDBParametros"));
    const int n = parametros->NovoRegistro();
    parametros->Definir(n, QStringLiteral("NOMEFANTASIA"),
                        QStringLiteral("Colônia de Pescadores Z-19"));
    parametros->Definir(n, QStringLiteral("VIGENCIA"),
                        QStringLiteral("1 de novembro de 2026 a 31 de outubro de 2027"));
    return parametros;
}

// "Lista" with the field c0 = "linha 1", "linha 2", ... and n = the row number.
inline std::shared_ptr<TConjuntoDados> Lista(int ALinhas) {
    auto lista = std::make_shared<TConjuntoDados>(QStringLiteral("Lista"));
    // Both fields are defined before the loop, so a list of zero rows still has its fields.
    lista->DefinirCampo(QStringLiteral("n"));
    lista->DefinirCampo(QStringLiteral("c0"));
    for (int i = 0; i < ALinhas; ++i) {
        const int n = lista->NovoRegistro();
        lista->Definir(n, QStringLiteral("n"), QString::number(i + 1));
        lista->Definir(n, QStringLiteral("c0"), QStringLiteral("linha %1").arg(i + 1));
    }
    return lista;
}

// Loads a fixture into ARelatorio with the member and entity data sets, fixed date.
inline void CarregarFixture(TRelatorio& ARelatorio, const QString& ANome) {
    ARelatorio.CarregarModelo(LerFixture(ANome));
    ARelatorio.AdicionarConjunto(Socios());
    ARelatorio.AdicionarConjunto(Parametros());
    // Constants instead of the current date and time, so that what a report prints from them is
    // the same on each run.
    ARelatorio.Data = QDate(2026, 3, 5);
    ARelatorio.Hora = QTime(14, 30, 0);
}
