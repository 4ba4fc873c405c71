#pragma once

// Offscreen pictures of widgets, for looking at screens without a display.

#include <QString>

#include <functional>

class QWidget;

// Lays the widget out, paints it with its children and writes the picture to a PNG file.
// Raises EErro when the file cannot be written.
void CapturarWidget(QWidget* AWidget, const QString& AArquivoPng);

// Lets the interface run until ACondicao holds or AMs milliseconds pass; true when it holds.
bool EsperarCaptura(const std::function<bool()>& ACondicao, int AMs = 20000);
