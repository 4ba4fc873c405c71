/*
 * Builds each per-user path as text from an XDG variable or a fallback under the home directory,
 * reading the environment on every call and creating no folder.
 */
#include "platform/uCaminhos.h"

#include <QDir>

namespace {

// A relative value is ignored, as the base-directory rules ask.
QString PastaBase(const char* AVariavel, const QString& APadrao) {
    const QString valor = qEnvironmentVariable(AVariavel);
    // Cleaning turns "/cfg/" into "/cfg", which then becomes "/cfg/Tarvelim" without a doubled
    // slash.
    if (!valor.isEmpty() && QDir::isAbsolutePath(valor))
        return QDir::cleanPath(valor);
    // Unset, empty and relative values all end here.
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + APadrao);
}

QString Tarvelim(const QString& ABase) {
    return ABase + QStringLiteral("/Tarvelim");
}

} // namespace

QString PastaDeConfiguracao() {
    return Tarvelim(PastaBase("XDG_CONFIG_HOME", QStringLiteral(".config")));
}

QString ArquivoDeConfiguracao() {
    return PastaDeConfiguracao() + QStringLiteral("/desktop.ini");
}

QString PastaDeCache() {
    return Tarvelim(PastaBase("XDG_CACHE_HOME", QStringLiteral(".cache")));
}

QString PastaDeDados() {
    return Tarvelim(PastaBase("XDG_DATA_HOME", QStringLiteral(".local/share")));
}

QString PastaDeModelosDoUsuario() {
    // With XDG_DATA_HOME=/d this gives /d/Tarvelim/frx.
    return PastaDeDados() + QStringLiteral("/frx");
}
