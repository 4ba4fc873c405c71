#pragma once

// Offscreen pictures of widgets, for looking at screens without a display.

#include <QString>

class QWidget;

// Lays the widget out, paints it with its children and writes the picture to a PNG file.
// Raises EErro when the file cannot be written.
void CapturarWidget(QWidget* AWidget, const QString& AArquivoPng);
