#pragma once

// What the program embeds: the fonts, the product mark and the built-in report templates.

#include <QImage>
#include <QString>
#include <QStringList>

// Families of the embedded fonts (the program's own names for them).
inline const QString FamiliaTexto = QStringLiteral("Lato");
// The icon font (Material Icons) under a family of its own, so the system's copies never stand
// in for it.
inline const QString FamiliaIcones = QStringLiteral("Tarvelim Icons");
inline const QString FamiliaSans = QStringLiteral("Liberation Sans");
inline const QString FamiliaSerifa = QStringLiteral("Liberation Serif");
inline const QString FamiliaMono = QStringLiteral("Liberation Mono");
// The default family of card and form designs.
inline const QString FamiliaRoboto = QStringLiteral("Roboto");

// Resource path of the product mark (PNG, transparent, drawn for a dark blue background).
inline const QString RecursoMarca = QStringLiteral(":/marca.png");
// The side of the mark in the login window at 96 ppi.
inline constexpr int LadoDaMarcaDesenhada = 170;
// Resource folder of the built-in report templates (":/frx/padrao/...").
inline const QString RecursoModelos = QStringLiteral(":/frx/padrao");
// Resource folder of the embedded font files.
inline const QString RecursoFontes = QStringLiteral(":/fontes");

// Makes the embedded resources available (the library is static, so its resource must be
// initialised by hand). Safe to call more than once; RegistrarFontes calls it.
void IniciarRecursos();

// Registers the fonts the windows are drawn with (Lato and the icon font) and the substitutes
// for "Segoe UI" and "Segoe MDL2 Assets": what the program needs at start. Needs a
// QGuiApplication. Returns the families that did not load (empty when all did); calling it
// again does nothing and returns the same answer.
QStringList RegistrarFontesDaInterface();

// Registers every embedded font (RegistrarFontesDaInterface, then the document families) with
// the application's font database and the substitutes for the names that older documents and
// designs store ("Segoe UI", "Arial", ...). The fonts are read in place from the program's
// image, not copied. Needs a QGuiApplication. Returns the families that did not load (empty
// when all did); calling it again does nothing and returns the same answer.
QStringList RegistrarFontes();

// The mark already reduced (smoothly, from RecursoMarca) to LadoDaMarcaDesenhada, premultiplied;
// read in place from the program's image. Null if the resource is not what it should be.
QImage MarcaDesenhada();
