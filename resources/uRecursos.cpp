#include "resources/uRecursos.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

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

// Registering a face reads all of it; its pages, read-only and backed by the program's file,
// are handed back afterwards and read again only where the face is drawn from.
void Dispensar(const char* ADados, qsizetype ATamanho) {
    const auto pagina = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr inicio = (quintptr(ADados) + pagina - 1) & ~(pagina - 1);
    const quintptr fim = (quintptr(ADados) + quintptr(ATamanho)) & ~(pagina - 1);
    if (fim > inicio)
        madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_DONTNEED);
}

// The faces of RegistrarFontesDaInterface, by file name.
bool DaInterface(const QString& AArquivo) {
    return AArquivo.startsWith(QLatin1String("Lato-")) ||
           AArquivo.startsWith(QLatin1String("MaterialIcons-"));
}

// A folder of the resource tree, with the names in it.
class TPastaDeRecursos : public QResource {
public:
    using QResource::children;
    using QResource::QResource;
};

// The families in the faces of AInterface (or the others) that loaded.
QStringList Carregar(bool AInterface) {
    IniciarRecursos();
    QStringList carregadas;
    // The resource tree's own names: a directory listing would read each file's header (and
    // with it the pages around it) and match the names through a regular expression.
    QStringList nomes = TPastaDeRecursos(RecursoFontes).children();
    nomes.sort();
    // Reading a face also brings in the pages around it, which belong to the faces beside it:
    // the span of all of them is handed back afterwards.
    const uchar* inicio = nullptr;
    const uchar* fim = nullptr;
    for (const QString& nome : std::as_const(nomes)) {
        const QResource recurso(RecursoFontes + QLatin1Char('/') + nome);
        const bool emLugar =
            recurso.compressionAlgorithm() == QResource::NoCompression && recurso.data() != nullptr;
        if (emLugar) {
            inicio = inicio == nullptr ? recurso.data() : std::min(inicio, recurso.data());
            fim = std::max(fim, recurso.data() + recurso.size());
        }
        if (!nome.endsWith(QLatin1String(".ttf")) || DaInterface(nome) != AInterface)
            continue;
        // Stored uncompressed, the font database reads it where the program's image maps it,
        // and only the pages in use are ever loaded.
        const QByteArray dados =
            emLugar ? QByteArray::fromRawData(reinterpret_cast<const char*>(recurso.data()),
                                              qsizetype(recurso.size()))
                    : recurso.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(dados);
        if (id >= 0)
            carregadas += QFontDatabase::applicationFontFamilies(id);
    }
    if (inicio != nullptr)
        Dispensar(reinterpret_cast<const char*>(inicio), fim - inicio);
    return carregadas;
}

// The families among AFamilias that are not in ACarregadas, and the semibold face when it is
// not there as its own weight (a synthesised bold would stand in for it).
QStringList Faltando(const QStringList& ACarregadas, std::initializer_list<QString> AFamilias) {
    QStringList faltando;
    for (const QString& familia : AFamilias) {
        if (!ACarregadas.contains(familia))
            faltando << familia;
    }
    if (!QFontDatabase::styles(FamiliaTexto).contains(QStringLiteral("Semibold")))
        faltando << FamiliaTexto + QStringLiteral(" Semibold");
    return faltando;
}

const QStringList& CarregadasDaInterface() {
    static const QStringList carregadas = Carregar(true);
    return carregadas;
}

QStringList RegistrarInterface() {
    const QStringList faltando = Faltando(CarregadasDaInterface(), {FamiliaTexto, FamiliaIcones});
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), FamiliaTexto);
    QFont::insertSubstitution(QStringLiteral("Segoe UI Semibold"), FamiliaTexto);
    QFont::insertSubstitution(QStringLiteral("Segoe MDL2 Assets"), FamiliaIcones);
    return faltando;
}

QStringList RegistrarDocumentos() {
    RegistrarFontesDaInterface();
    const QStringList faltando = Faltando(
        CarregadasDaInterface() + Carregar(false),
        {FamiliaTexto, FamiliaIcones, FamiliaSans, FamiliaSerifa, FamiliaMono, FamiliaRoboto});
    QFont::insertSubstitution(QStringLiteral("Arial"), FamiliaSans);
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), FamiliaSerifa);
    QFont::insertSubstitution(QStringLiteral("Courier New"), FamiliaMono);
    return faltando;
}

} // namespace

QStringList RegistrarFontesDaInterface() {
    static const QStringList faltando = RegistrarInterface();
    return faltando;
}

QStringList RegistrarFontes() {
    static const QStringList faltando = RegistrarDocumentos();
    return faltando;
}

QImage MarcaDesenhada() {
    IniciarRecursos();
    const QResource recurso(QStringLiteral(":/marca-%1.argb").arg(LadoDaMarcaDesenhada));
    constexpr qint64 bytes = qint64(LadoDaMarcaDesenhada) * LadoDaMarcaDesenhada * 4;
    if (recurso.size() != bytes || recurso.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return QImage(recurso.data(), LadoDaMarcaDesenhada, LadoDaMarcaDesenhada,
                  LadoDaMarcaDesenhada * 4, QImage::Format_ARGB32_Premultiplied);
}
