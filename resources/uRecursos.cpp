#include "resources/uRecursos.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

// Outside any namespace: Q_INIT_RESOURCE declares a global function.
static void IniciarRecursoTarvelim() {
    Q_INIT_RESOURCE(tarvelim);
}

void IniciarRecursos() {
    static const bool feito = [] {
        IniciarRecursoTarvelim();
        return true;
    }();
    (void)feito;
}

namespace {

QStringList Registrar() {
    IniciarRecursos();
    QStringList carregadas;
    const QDir pasta(RecursoFontes);
    for (const QString& nome : pasta.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(pasta.filePath(nome));
        if (id >= 0)
            carregadas += QFontDatabase::applicationFontFamilies(id);
    }

    QStringList faltando;
    for (const QString& familia :
         {FamiliaTexto, FamiliaIcones, FamiliaSans, FamiliaSerifa, FamiliaMono, FamiliaRoboto}) {
        if (!carregadas.contains(familia))
            faltando << familia;
    }
    // The semibold face must exist as its own weight, not as a synthesised bold.
    if (!QFontDatabase::styles(FamiliaTexto).contains(QStringLiteral("Semibold")))
        faltando << FamiliaTexto + QStringLiteral(" Semibold");

    QFont::insertSubstitution(QStringLiteral("Segoe UI"), FamiliaTexto);
    QFont::insertSubstitution(QStringLiteral("Segoe UI Semibold"), FamiliaTexto);
    QFont::insertSubstitution(QStringLiteral("Segoe MDL2 Assets"), FamiliaIcones);
    QFont::insertSubstitution(QStringLiteral("Arial"), FamiliaSans);
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), FamiliaSerifa);
    QFont::insertSubstitution(QStringLiteral("Courier New"), FamiliaMono);
    return faltando;
}

} // namespace

QStringList RegistrarFontes() {
    static const QStringList faltando = Registrar();
    return faltando;
}
