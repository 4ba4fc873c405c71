#pragma once

// Expressions between delimiters in report texts: data fields (ds."Field", also as <ds."Field">
// inside larger expressions), string and number literals joined with +, and the variables
// Page#, TotalPages#, Line#, Date and Time. Text is scanned once: a substituted value is never
// evaluated again. Anything else is an error, never run.

#include "report/uRelatorioFontes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

struct TContextoExpressao {
    // The text of a field; on failure fills AErro (a Portuguese reason) and returns "".
    std::function<QString(const QString& AConjunto, const QString& ACampo, QString& AErro)> Campo;
    int Pagina = 1;
    int TotalPaginas = 1;
    int Linha = 1;
    QDate Data;
    QTime Hora;
};

// Replaces every expression of ATexto by its value. Each failing expression adds one reason to
// AErros and prints as nothing.
QString AvaliarTexto(const QString& ATexto, const QString& AAbre, const QString& AFecha,
                     const TContextoExpressao& AContexto, QStringList& AErros);

// The same over formatted runs: a value takes the font of the run where its expression starts.
QList<TTrechoTexto> AvaliarTrechos(const QList<TTrechoTexto>& ATrechos, const QString& AAbre,
                                   const QString& AFecha, const TContextoExpressao& AContexto,
                                   QStringList& AErros);

// True when ATexto holds an expression that names the variable (Page#, TotalPages#, ...).
bool UsaVariavel(const QString& ATexto, const QString& AVariavel);
