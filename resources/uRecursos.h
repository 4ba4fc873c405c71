#pragma once

// What the program embeds: the fonts, the product mark and the built-in report templates.

#include <QString>
#include <QStringList>

// Families of the embedded fonts (the program's own names for them).
inline const QString FamiliaTexto = QStringLiteral("Lato");
inline const QString FamiliaIcones = QStringLiteral("Material Icons");
inline const QString FamiliaSans = QStringLiteral("Liberation Sans");
inline const QString FamiliaSerifa = QStringLiteral("Liberation Serif");
inline const QString FamiliaMono = QStringLiteral("Liberation Mono");
// The default family of card and form designs.
inline const QString FamiliaRoboto = QStringLiteral("Roboto");

// Resource path of the product mark (PNG, transparent, drawn for a dark blue background).
inline const QString RecursoMarca = QStringLiteral(":/marca.png");
// Resource folder of the built-in report templates (":/frx/padrao/...").
inline const QString RecursoModelos = QStringLiteral(":/frx/padrao");
// Resource folder of the embedded font files.
inline const QString RecursoFontes = QStringLiteral(":/fontes");

// Makes the embedded resources available (the library is static, so its resource must be
// initialised by hand). Safe to call more than once; RegistrarFontes calls it.
void IniciarRecursos();

// Registers every embedded font with the application's font database and the substitutes
// for the names that older documents and designs store ("Segoe UI", "Arial", ...).
// Needs a QGuiApplication. Returns the families that did not load (empty when all did);
// calling it again does nothing and returns the same answer.
QStringList RegistrarFontes();
