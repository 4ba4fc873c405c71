#pragma once

// Reader of the plain RTF subset that rich text objects carry: paragraphs, bold, italic,
// underline, strike-out, font, size and colour, alignment, indents and spacing, and accented
// characters (\'hh in the Windows-1252 code page, \uN). Pictures, objects and tables are
// dropped. The input is outside data: nesting and sizes are bounded.

#include "report/uRelatorioFontes.h"

#include <QByteArray>
#include <QList>

// Throws ERelatorio when the text is not RTF or passes the bounds.
QList<TParagrafoTexto> LerRtf(const QByteArray& ARtf);
