#pragma once

// Layout of a report into prepared pages: the report title first, the page header on every
// page, one master data band per record growing to its tallest stretched object (objects
// below a grown one pushed down), a band that does not fit moved to the next page (one taller
// than a page split across pages), the page footer at the bottom, page numbers across the
// whole report.

#include "report/uPaginaPreparada.h"
#include "report/uRelatorioDados.h"
#include "report/uRelatorioObjetos.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <memory>
#include <vector>

struct TEntradaMontagem {
    const std::vector<std::unique_ptr<TPaginaRelatorio>>* Paginas = nullptr;
    const std::vector<std::shared_ptr<IConjuntoDados>>* Conjuntos = nullptr;
    QDate Data;
    QTime Hora;
    bool DuploPasso = false;
};

struct TResultadoMontagem {
    std::vector<TPaginaPreparada> Paginas;
    QStringList Erros;
};

// More prepared pages or items than this is an error (a runaway template or data set), so
// a hostile template cannot exhaust memory.
constexpr int MaximoPaginasPreparadas = 20000;
constexpr qsizetype MaximoItensPreparados = 1000000;

TResultadoMontagem MontarRelatorio(const TEntradaMontagem& AEntrada);
