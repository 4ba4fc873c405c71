/*
 * Holds a report's template and data sets, lays them out into pages and paints those pages to a
 * PDF or a paged device. The template is loaded or built first and the data sets added, then
 * Preparar() fills FPreparadas, from which Pdf() and Imprimir() paint. Changes to the template or
 * the data sets reach the output only through another Preparar(). A PDF of many pages is painted
 * in ranges on several threads, joined in order and finally given its author by an appended
 * update. Failures while exporting or printing are thrown, whereas those of preparation are
 * collected in FErros.
 */
#include "report/uRelatorio.h"

#include "report/uJuntarPdf.h"
#include "report/uParalelo.h"
#include "report/uPintorRelatorio.h"
#include "report/uRelatorioLeitor.h"
#include "report/uRelatorioMontagem.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <vector>

namespace {

// Dots per inch of the PDF's coordinate grid; one report unit (1/96 inch) covers 12.5 of them.
constexpr int ResolucaoPdf = 1200;

// The size is given with the shorter side first and the orientation turns it. A sheet 297 mm wide
// and 210 mm high becomes 210 x 297 in landscape; passing the sides unsorted together with
// Landscape would turn it twice.
QPageLayout LayoutDe(const TPaginaPreparada& APagina) {
    const double menor = std::min(APagina.LarguraMm, APagina.AlturaMm);
    const double maior = std::max(APagina.LarguraMm, APagina.AlturaMm);
    const QPageSize tamanho(QSizeF(menor, maior), QPageSize::Millimeter, QString(),
                            QPageSize::FuzzyOrientationMatch);
    QPageLayout layout(tamanho,
                       APagina.LarguraMm > APagina.AlturaMm ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // The sheet's own corner is the origin: nothing is moved or shrunk into the printer's
    // printable area (what falls outside it is clipped by the printer).
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// The hexadecimal form needs no escaping of parentheses or backslashes. "é" (U+00E9) gives
// <FEFF00E9>. Characters outside the basic plane are already surrogate pairs in a QString, so
// their two halves are written one after the other.
QByteArray TextoPdf(const QString& ATexto) {
    // UTF-16BE with its byte order mark, as a hexadecimal string.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : ATexto) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// QPdfWriter has no author field: an incremental update appends a new document information
// dictionary, which readers take in place of the first one.
QByteArray ComAutor(const QByteArray& APdf, const QString& ATitulo, const QString& AAutor) {
    // The last trailer and startxref are the ones in force, hence the search from the end. If
    // either is absent, the PDF is returned unchanged, without the author.
    const qsizetype trailer = APdf.lastIndexOf("trailer");
    const qsizetype inicioXref = APdf.lastIndexOf("startxref");
    if (trailer < 0 || inicioXref < 0)
        return APdf;
    const QByteArray dicionario = APdf.mid(trailer, inicioXref - trailer);
    // Reads the whole number after a key of the trailer: "/Size 42" gives 42, and "/Root 41 0 R"
    // gives 41, the object number alone. Gives -1 when the key or its digits are missing.
    auto numeroApos = [&](const QByteArray& AChave) -> long long {
        const qsizetype i = dicionario.indexOf(AChave);
        if (i < 0)
            return -1;
        qsizetype j = i + AChave.size();
        while (j < dicionario.size() && dicionario[j] == ' ')
            ++j;
        qsizetype k = j;
        while (k < dicionario.size() && std::isdigit(static_cast<unsigned char>(dicionario[k])))
            ++k;
        bool ok = false;
        const long long valor = dicionario.mid(j, k - j).toLongLong(&ok);
        return ok ? valor : -1;
    };
    const long long tamanho = numeroApos("/Size");
    const long long raiz = numeroApos("/Root");
    // Skips the nine letters of "startxref", then the line break, to reach the offset of the
    // current cross-reference table, which the new trailer names in /Prev.
    qsizetype j = inicioXref + 9;
    while (j < APdf.size() && !std::isdigit(static_cast<unsigned char>(APdf[j])))
        ++j;
    qsizetype k = j;
    while (k < APdf.size() && std::isdigit(static_cast<unsigned char>(APdf[k])))
        ++k;
    bool ok = false;
    const long long xrefAnterior = APdf.mid(j, k - j).toLongLong(&ok);
    // Without all three numbers no valid update can be written, so the PDF goes back as it came.
    if (tamanho <= 0 || raiz <= 0 || !ok)
        return APdf;

    QByteArray saida = APdf;
    if (!saida.endsWith('\n'))
        saida += '\n';
    // The cross-reference entry needs the object's byte offset, so this is taken after the line
    // break is ensured and before the object is written.
    const qsizetype posicao = saida.size();
    // /Size is one more than the highest object number, so it is the first free number: with /Size
    // 42 the new object is 42 and the new /Size is 43. The new dictionary stands in for the whole
    // old one, so the title and creator are written again beside the author.
    saida += QByteArray::number(tamanho) + " 0 obj\n<<\n/Title " + TextoPdf(ATitulo) +
             "\n/Author " + TextoPdf(AAutor) + "\n/Creator " +
             TextoPdf(QStringLiteral("Tarvelim")) + "\n/Producer " +
             TextoPdf(QStringLiteral("Tarvelim")) + "\n>>\nendobj\n";
    const qsizetype xref = saida.size();
    // A section with a single entry. Each entry must be exactly 20 bytes, which is why the offset
    // is padded to ten digits and a space precedes the line break: 123456 becomes 0000123456.
    saida += "xref\n" + QByteArray::number(tamanho) + " 1\n" +
             QByteArray::number(posicao).rightJustified(10, '0') + " 00000 n \n";
    saida += "trailer\n<<\n/Size " + QByteArray::number(tamanho + 1) + "\n/Root " +
             QByteArray::number(raiz) + " 0 R\n/Info " + QByteArray::number(tamanho) +
             " 0 R\n/Prev " + QByteArray::number(xrefAnterior) + "\n>>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    return saida;
}

// Pages per thread below which another writer costs more than it saves (each part embeds its
// own font subsets).
constexpr size_t PaginasPorParte = 6;

// One part for each six full pages, at least one and at most one per core. On 4 cores, 11 pages
// give 1 part, 12 give 2 and 30 give 4, not 5.
int PartesPdf(size_t APaginas) {
    const size_t nucleos = size_t(NucleosRelatorio());
    return int(std::clamp<size_t>(APaginas / PaginasPorParte, 1, nucleos));
}

// The pages as one PDF. Off the thread that prepared them, AFontes draws their glyphs.
QByteArray PdfDasPaginas(const TPaginaPreparada* APaginas, size_t AQuantas, const QString& ATitulo,
                         TFontesDaLinha* AFontes) {
    // Declared outside the block so that the painter, writer and buffer are gone before the bytes
    // are checked and returned.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&buffer);
        escritor.setResolution(ResolucaoPdf);
        escritor.setTitle(ATitulo);
        escritor.setCreator(QStringLiteral("Tarvelim"));
        // The layout is set before begin() because that opens the first page. APaginas[0] is read
        // without a check, so AQuantas must be at least 1.
        escritor.setPageLayout(LayoutDe(APaginas[0]));
        QPainter pintor;
        if (!pintor.begin(&escritor))
            throw ERelatorio(QStringLiteral("Não foi possível gerar o PDF."));
        const double escala = escritor.resolution() / 96.0;
        for (size_t i = 0; i < AQuantas; ++i) {
            if (i > 0) {
                // A layout applies to pages started after it, so it must be set before newPage();
                // pages of different sizes can then share one PDF.
                escritor.setPageLayout(LayoutDe(APaginas[i]));
                if (!escritor.newPage())
                    throw ERelatorio(QStringLiteral("Não foi possível gerar o PDF."));
            }
            // Undone after each page; otherwise the scale would multiply, and the second page
            // would be drawn at 12.5 x 12.5.
            pintor.save();
            pintor.scale(escala, escala);
            if (AFontes)
                TPintorRelatorio::Pintar(pintor, APaginas[i], *AFontes);
            else
                TPintorRelatorio::Pintar(pintor, APaginas[i]);
            pintor.restore();
        }
        // Ending the painter finishes the document, so its result is checked before the bytes are
        // used.
        if (!pintor.end())
            throw ERelatorio(QStringLiteral("Não foi possível gerar o PDF."));
    }
    // Catches output that was cut short without the writer reporting it: a whole PDF has both its
    // header and its end mark.
    if (!bytes.startsWith("%PDF") || !bytes.contains("%%EOF"))
        throw ERelatorio(QStringLiteral("Não foi possível gerar o PDF."));
    return bytes;
}

} // namespace

TRelatorio::TRelatorio() = default;
TRelatorio::~TRelatorio() = default;

// Autor, Data and Hora keep their values, as the data sets do.
void TRelatorio::Limpar() {
    FPaginas.clear();
    FScripts.clear();
    FErros.clear();
    FPreparadas.clear();
    Nome.clear();
    Impressora = QStringLiteral("Default");
    DuploPasso = false;
}

void TRelatorio::CarregarModelo(const QByteArray& AXml) {
    // Clearing comes first, so a template that cannot be read leaves an empty report and not the
    // previous one. It also resets Impressora to "Default", which remains when the template names
    // no printer.
    Limpar();
    TModeloRelatorio modelo = LerModeloRelatorio(AXml);
    FPaginas = std::move(modelo.Paginas);
    FScripts = modelo.Scripts;
    Nome = modelo.Nome;
    if (!modelo.Impressora.isEmpty())
        Impressora = modelo.Impressora;
    DuploPasso = modelo.DuploPasso;
}

// The page is owned through a pointer, so the returned reference stays valid while more pages are
// added, until Limpar() or CarregarModelo(). The number is taken after the insertion: the first
// page is "Page1".
TPaginaRelatorio& TRelatorio::NovaPagina() {
    FPaginas.push_back(std::make_unique<TPaginaRelatorio>());
    TPaginaRelatorio& pagina = *FPaginas.back();
    pagina.Nome = QStringLiteral("Page%1").arg(FPaginas.size());
    return pagina;
}

void TRelatorio::AdicionarConjunto(std::shared_ptr<IConjuntoDados> AConjunto) {
    if (!AConjunto)
        return;
    // A set with the same name, ignoring case, is replaced in its place, so names stay unique and
    // the order is unchanged. A null set is ignored.
    for (auto& conjunto : FConjuntos)
        if (conjunto->Nome().compare(AConjunto->Nome(), Qt::CaseInsensitive) == 0) {
            conjunto = std::move(AConjunto);
            return;
        }
    FConjuntos.push_back(std::move(AConjunto));
}

void TRelatorio::LimparConjuntos() {
    FConjuntos.clear();
}

// The pointers are borrowed from the template and die with it. They come in page, band and object
// order, so Objeto() returns the first match when a name is repeated.
std::vector<TObjetoRelatorio*> TRelatorio::Objetos() const {
    std::vector<TObjetoRelatorio*> objetos;
    for (const auto& pagina : FPaginas)
        for (const auto& banda : pagina->Bandas)
            for (const auto& objeto : banda->Objetos)
                objetos.push_back(objeto.get());
    return objetos;
}

TObjetoRelatorio* TRelatorio::Objeto(const QString& ANome) const {
    for (TObjetoRelatorio* objeto : Objetos())
        if (objeto->Nome.compare(ANome, Qt::CaseInsensitive) == 0)
            return objeto;
    return nullptr;
}

TMemo* TRelatorio::Memo(const QString& ANome) const {
    TObjetoRelatorio* objeto = Objeto(ANome);
    // The static_cast relies on Tipo() naming the real class; an object of another kind with that
    // name gives null.
    return objeto && objeto->Tipo() == TTipoObjeto::Memo ? static_cast<TMemo*>(objeto) : nullptr;
}

TFigura* TRelatorio::Figura(const QString& ANome) const {
    TObjetoRelatorio* objeto = Objeto(ANome);
    return objeto && objeto->Tipo() == TTipoObjeto::Figura ? static_cast<TFigura*>(objeto)
                                                           : nullptr;
}

bool TRelatorio::Preparar() {
    FErros.clear();
    FPreparadas.clear();
    // A template with scripts is refused before any layout, and the entries of FScripts become the
    // reported errors.
    if (!FScripts.isEmpty()) {
        FErros = FScripts;
        return false;
    }
    if (FPaginas.empty()) {
        FErros << QStringLiteral("O relatório não tem páginas.");
        return false;
    }
    TEntradaMontagem entrada;
    // The layout borrows the pages and data sets by pointer, so neither list may change until
    // MontarRelatorio returns.
    entrada.Paginas = &FPaginas;
    entrada.Conjuntos = &FConjuntos;
    // Date and time are settled once here, so the whole layout works from a single pair of values.
    entrada.Data = Data.isValid() ? Data : QDate::currentDate();
    entrada.Hora = Hora.isValid() ? Hora : QTime::currentTime();
    entrada.DuploPasso = DuploPasso;
    TResultadoMontagem resultado = MontarRelatorio(entrada);
    FErros = resultado.Erros;
    FPreparadas = std::move(resultado.Paginas);
    // Success depends on FErros alone; pages returned together with errors are stored all the
    // same.
    return FErros.isEmpty();
}

QByteArray TRelatorio::Pdf() const {
    if (FPreparadas.empty())
        throw ERelatorio(QStringLiteral("Não há páginas preparadas para exportar."));
    const int partes = PartesPdf(FPreparadas.size());
    // A single part needs neither another thread nor joining. It runs on the thread that prepared
    // the pages, so no fonts are passed.
    if (partes == 1)
        return ComAutor(PdfDasPaginas(FPreparadas.data(), FPreparadas.size(), Nome, nullptr),
                        Nome, Autor);
    // Consecutive page ranges painted at once, each with its own writer, this thread taking
    // the first; then joined in order.
    std::vector<QByteArray> pedacos(static_cast<size_t>(partes));
    // Each part writes only its own slot of pedacos and just reads FPreparadas, so no lock is
    // needed. The locals captured by reference stay alive because EmParalelo returns only when all
    // parts have ended.
    EmParalelo(partes, [&](int AParte) {
        // Multiplying before dividing makes each end equal the next start, leaving no gap or
        // overlap: 30 pages in 4 parts start at 0, 7, 15 and 22 and end at 30.
        const size_t inicio = FPreparadas.size() * size_t(AParte) / size_t(partes);
        const size_t fim = FPreparadas.size() * size_t(AParte + 1) / size_t(partes);
        if (AParte == 0) {
            pedacos[0] = PdfDasPaginas(FPreparadas.data(), fim, Nome, nullptr);
        } else {
            // Made inside the task, so that each part off this thread has its own fonts.
            TFontesDaLinha fontes;
            pedacos[size_t(AParte)] =
                PdfDasPaginas(FPreparadas.data() + inicio, fim - inicio, Nome, &fontes);
        }
    });
    // The author goes in after the join because the update must come last in the file and refer to
    // the joined document's objects.
    return ComAutor(JuntarPdf(pedacos), Nome, Autor);
}

void TRelatorio::ExportarPdf(const QString& AArquivo) const {
    // The PDF is complete in memory before the target is opened, so a painting failure leaves an
    // existing file untouched.
    const QByteArray pdf = Pdf();
    QSaveFile arquivo(AArquivo);
    const QString nome = QFileInfo(AArquivo).fileName();
    if (!arquivo.open(QIODevice::WriteOnly))
        throw ERelatorio(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                             .arg(nome, arquivo.errorString()));
    // After a short write commit() is not called, and QSaveFile then discards the temporary file,
    // keeping the old target.
    if (arquivo.write(pdf) != pdf.size() || !arquivo.commit())
        throw ERelatorio(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                             .arg(nome, arquivo.errorString()));
}

void TRelatorio::Imprimir(QPagedPaintDevice& ADispositivo) const {
    if (FPreparadas.empty())
        throw ERelatorio(QStringLiteral("Não há páginas preparadas para imprimir."));
    // As in the PDF, the layout precedes begin() for the first page and newPage() for the others.
    ADispositivo.setPageLayout(LayoutDe(FPreparadas.front()));
    QPainter pintor;
    if (!pintor.begin(&ADispositivo))
        throw ERelatorio(QStringLiteral("Não foi possível iniciar a impressão."));
    for (size_t i = 0; i < FPreparadas.size(); ++i) {
        const TPaginaPreparada& pagina = FPreparadas[i];
        if (i > 0) {
            ADispositivo.setPageLayout(LayoutDe(pagina));
            if (!ADispositivo.newPage())
                throw ERelatorio(QStringLiteral("A impressão foi interrompida."));
        }
        // True size: report units are 1/96 inch on the paper, whatever the device's page.
        pintor.save();
        // Each axis uses its own resolution, since a device may differ between them: at 600 dpi
        // the factor is 6.25, so 96 units cover 600 dots, one inch.
        pintor.scale(ADispositivo.logicalDpiX() / 96.0, ADispositivo.logicalDpiY() / 96.0);
        TPintorRelatorio::Pintar(pintor, pagina);
        pintor.restore();
    }
    if (!pintor.end())
        throw ERelatorio(QStringLiteral("A impressão foi interrompida."));
}

QByteArray LerArquivoLimitado(const QString& ACaminho, qint64 AMaximo) {
    QFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ERelatorio(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                             .arg(ACaminho, arquivo.errorString()));
    // Checked before reading, so an oversized file is never loaded into memory; one of exactly
    // AMaximo bytes is accepted.
    if (arquivo.size() > AMaximo)
        throw ERelatorio(QStringLiteral("O arquivo \"%1\" é grande demais.").arg(ACaminho));
    return arquivo.readAll();
}
