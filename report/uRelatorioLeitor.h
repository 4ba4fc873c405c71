#pragma once

// Loader of report templates (.fr3 XML): the report and its options, report pages, bands and
// the objects on them. A template is outside data: a DOCTYPE is refused, sizes and counts are
// bounded, malformed XML is an error with line and column, an unknown object is an error that
// names it, and script text is never run (a template that depends on it is reported when the
// report is prepared).

#include "report/uRelatorioObjetos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TModeloRelatorio {
    QString Nome;       // ReportOptions.Name
    QString Impressora; // PrintOptions.Printer
    bool DuploPasso = false;
    // Why the template needs its script (one line each); preparation reports them as errors.
    QStringList Scripts;
    std::vector<std::unique_ptr<TPaginaRelatorio>> Paginas;
};

// Throws ERelatorio with a Portuguese message.
TModeloRelatorio LerModeloRelatorio(const QByteArray& AXml);

// Parses a template colour (a Windows colour number or a "cl..." name); transparent for
// clNone.
QColor CorDoModelo(const QString& ATexto, const QColor& APadrao);
