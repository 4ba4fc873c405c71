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
    // The same on a thread other than the one that prepared APagina: its glyph runs are drawn
    // with AFontes (a text whose face this thread does not find is shaped again).
    static void Pintar(QPainter& APintor, const TPaginaPreparada& APagina,
                       TFontesDaLinha& AFontes);

private:
    static void Pintar(QPainter& APintor, const TPaginaPreparada& APagina,
                       const QList<QRectF>& AMarcas, TFontesDaLinha* AFontes);
};
