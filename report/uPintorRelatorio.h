#pragma once

// The one renderer of prepared pages, used by the preview, the printer and the PDF export.

#include "report/uPaginaPreparada.h"

#include <QList>
#include <QRectF>

class QPainter;

class TPintorRelatorio {
public:
    // Paints APagina with the painter's current transform mapping one logical unit to one
    // report unit (the caller scales, once, to its device). AMarcas are boxes (in report units)
    // painted as find highlights.
    static void Pintar(QPainter& APintor, const TPaginaPreparada& APagina,
                       const QList<QRectF>& AMarcas = {});
};
