/*
 * Writes a table as an .xlsx workbook: a ZIP archive of small XML parts plus one worksheet, built
 * with minizip on top of a QSaveFile. Gravar drives it all: it writes the fixed parts first, then
 * streams the sheet in blocks so that a long list is not held in memory as one XML text. Each data
 * cell goes through Celula, which decides between a real number, date or amount and plain text. A
 * failure at any stage is thrown as EListaGeral, and since the target is only replaced by the
 * final commit, a file already there survives it.
 */
#include "lists/uPlanilha.h"

#include <QDate>
#include <QSaveFile>

#include <zip.h>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

const char* const Declaracao = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const char* const EspacoPrincipal = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Appends digits straight to the output, without a temporary string. The longest value, a negative
// 64-bit number, takes 20 characters, so the buffer cannot overflow.
void Numero(QByteArray& ASaida, long long AValor) {
    char texto[24];
    const auto fim = std::to_chars(texto, texto + sizeof texto, AValor).ptr;
    ASaida.append(texto, fim - texto);
}

// The shortest text that reads back as the same double, point as decimal separator.
QByteArray Invariante(double AValor) {
    char texto[32];
    const auto fim = std::to_chars(texto, texto + sizeof texto, AValor).ptr;
    return QByteArray(texto, fim - texto);
}

// A finite double from the invariant text of NumeroInvariante.
std::optional<double> Duplo(const QString& AInvariante) {
    // Characters outside Latin-1 become "?" here, which then stops the parse.
    const QByteArray texto = AInvariante.toLatin1();
    double valor = 0;
    const auto [fim, erro] = std::from_chars(texto.cbegin(), texto.cend(), valor);
    // The whole text must be consumed, so "12x" is refused. from_chars also accepts "inf" and
    // "nan", which a cell value cannot hold, hence the finite check.
    if (erro != std::errc() || fim != texto.cend() || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

// --- The ZIP archive over a file saved atomically ------------------------------------------

voidpf ArquivoAbrir(voidpf AArquivo, const void*, int) {
    // Name and mode are ignored: the save file is already open and comes in as the opaque pointer,
    // and returning it makes it the stream that the other callbacks receive.
    return AArquivo;
}
uLong ArquivoLer(voidpf, voidpf AArquivo, void* ABuf, uLong ATamanho) {
    const qint64 lidos = static_cast<QSaveFile*>(AArquivo)->read(static_cast<char*>(ABuf), ATamanho);
    return lidos < 0 ? 0 : uLong(lidos);
}
uLong ArquivoEscrever(voidpf, voidpf AArquivo, const void* ABuf, uLong ATamanho) {
    const qint64 escritos =
        static_cast<QSaveFile*>(AArquivo)->write(static_cast<const char*>(ABuf), ATamanho);
    // A negative result cast to unsigned would look like a huge length. Zero reads as a short
    // write, which minizip reports as an error.
    return escritos < 0 ? 0 : uLong(escritos);
}
ZPOS64_T ArquivoPosicao(voidpf, voidpf AArquivo) {
    return ZPOS64_T(static_cast<QSaveFile*>(AArquivo)->pos());
}
// Needed even though the archive is written front to back: when an entry is closed, minizip goes
// back to its local header to fill in the checksum and sizes, then returns to the end.
long ArquivoProcurar(voidpf, voidpf AArquivo, ZPOS64_T ADeslocamento, int AOrigem) {
    auto* arquivo = static_cast<QSaveFile*>(AArquivo);
    qint64 alvo = qint64(ADeslocamento);
    if (AOrigem == ZLIB_FILEFUNC_SEEK_CUR)
        alvo += arquivo->pos();
    else if (AOrigem == ZLIB_FILEFUNC_SEEK_END)
        alvo += arquivo->size();
    return arquivo->seek(alvo) ? 0 : -1;
}
int ArquivoFechar(voidpf, voidpf) {
    return 0; // the save file is committed or discarded by its owner
}
int ArquivoFalhou(voidpf, voidpf AArquivo) {
    return static_cast<QSaveFile*>(AArquivo)->error() == QFileDevice::NoError ? 0 : 1;
}

// Owns the archive handle and turns minizip error codes into exceptions. One entry is open at a
// time: Abrir, any number of Escrever, FecharParte, and Fechar once after the last entry. The save
// file is only borrowed and must outlive this object.
class TZip {
public:
    explicit TZip(QSaveFile& AArquivo) {
        // The initializers follow the field order of the minizip struct. The last one is the
        // opaque pointer passed first to each callback.
        zlib_filefunc64_def funcoes{ArquivoAbrir,   ArquivoLer,    ArquivoEscrever, ArquivoPosicao,
                                    ArquivoProcurar, ArquivoFechar, ArquivoFalhou,
                                    &AArquivo};
        FZip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &funcoes);
        if (FZip == nullptr)
            throw EListaGeral(MensagemGravacao);
    }
    ~TZip() {
        // Reached with an open handle only when an exception cut the writing short. The result is
        // ignored because a destructor must not throw, and the save file is not committed in that
        // case.
        if (FZip != nullptr)
            zipClose(FZip, nullptr);
    }
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    void Abrir(const char* ANome) {
        const QDateTime agora = QDateTime::currentDateTime();
        zip_fileinfo info{};
        info.tmz_date.tm_sec = uInt(agora.time().second());
        info.tmz_date.tm_min = uInt(agora.time().minute());
        info.tmz_date.tm_hour = uInt(agora.time().hour());
        info.tmz_date.tm_mday = uInt(agora.date().day());
        // Months count from zero in this struct, so December is 11, while the year is given in
        // full.
        info.tmz_date.tm_mon = uInt(agora.date().month() - 1);
        info.tmz_date.tm_year = uInt(agora.date().year());
        Verificar(zipOpenNewFileInZip(FZip, ANome, &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION));
    }
    void Escrever(const QByteArray& ADados) {
        if (!ADados.isEmpty())
            Verificar(zipWriteInFileInZip(FZip, ADados.constData(), unsigned(ADados.size())));
    }
    void FecharParte() { Verificar(zipCloseFileInZip(FZip)); }
    void Parte(const char* ANome, const QByteArray& ADados) {
        Abrir(ANome);
        Escrever(ADados);
        FecharParte();
    }
    void Fechar() {
        const int resultado = zipClose(FZip, nullptr);
        // Cleared before the result is checked: zipClose frees the handle even when it fails, and
        // the destructor would otherwise close it a second time while the exception unwinds.
        FZip = nullptr;
        Verificar(resultado);
    }

private:
    static void Verificar(int AResultado) {
        if (AResultado != ZIP_OK)
            throw EListaGeral(MensagemGravacao);
    }
    zipFile FZip = nullptr;
};

} // namespace

TPlanilha::TPlanilha(TTabela ATabela) : FTabela(std::move(ATabela)) {}

// Column letters for a zero-based index: 0 gives A, 25 gives Z, 26 gives AA, 701 gives ZZ and 702
// gives AAA. The index must not be negative.
QString TPlanilha::Letras(int AColuna) {
    QString letras;
    int n = AColuna;
    while (true) {
        letras.prepend(QChar(u'A' + n % 26));
        if (n / 26 == 0)
            break;
        // The letters have no zero digit, so each carry is one less than in ordinary base 26. For
        // 26, the remainder gives A, then 26 / 26 - 1 = 0 gives the second A.
        n = n / 26 - 1;
    }
    return letras;
}

// Appends the text as UTF-8 that is valid both in XML content and in attributes. Unchanged runs
// are copied whole: for "a<b" the loop copies "a", appends the entity and leaves "b" for the final
// copy. Working on bytes is sound because every byte of a multi-byte UTF-8 character is 0x80 or
// above and cannot match the ASCII tests.
void TPlanilha::Escapar(QByteArray& ASaida, const QString& ATexto) {
    const QByteArray utf8 = ATexto.toUtf8();
    const char* p = utf8.constData();
    const char* const fim = p + utf8.size();
    const char* limpo = p; // start of the run still to copy
    auto copiar = [&](const char* AAte) { ASaida.append(limpo, AAte - limpo); };
    while (p < fim) {
        const auto c = static_cast<unsigned char>(*p);
        const char* troca = nullptr;
        qsizetype pular = 1;
        // XML 1.0 forbids these control characters even when escaped, so they are dropped by an
        // empty replacement, which differs from null (keep the byte). Carriage returns go too,
        // turning CR LF into a single LF.
        if (c < 0x20 && c != '\t' && c != '\n')
            troca = "";
        else if (c == '&')
            troca = "&amp;";
        else if (c == '<')
            troca = "&lt;";
        else if (c == '>')
            troca = "&gt;";
        else if (c == '"')
            troca = "&quot;";
        else if (c == 0xEF && fim - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
                 (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE) {
            // Their encodings are EF BF BE and EF BF BF, so masking the lowest bit matches both.
            // XML forbids them, and one would make the whole sheet unreadable.
            troca = ""; // U+FFFE, U+FFFF
            pular = 3;
        }
        if (troca != nullptr) {
            copiar(p);
            ASaida.append(troca);
            p += pular;
            limpo = p;
        } else {
            ++p;
        }
    }
    copiar(fim);
}

// Widths in characters, from the longest text of each column and kept between 10 and 45. A
// three-letter title asks for 7, a 14-character cell below it for 16, so the column gets 16. Rows
// shorter than the column list are tolerated.
QList<int> TPlanilha::Larguras() const {
    QList<int> larguras;
    for (qsizetype c = 0; c < FTabela.Colunas.size(); ++c) {
        qsizetype largura = FTabela.Colunas[c].Titulo.size() + 4;
        for (const QStringList& linha : FTabela.Linhas)
            if (c < linha.size())
                largura = std::max(largura, linha[c].size() + 2);
        larguras.append(int(std::clamp<qsizetype>(largura, 10, 45)));
    }
    return larguras;
}

// Gives a typed value only when the text converts completely. Otherwise the default cell is
// returned and EscreverPlanilha writes the original text, so an odd entry is shown as it was typed
// rather than lost.
TPlanilha::TCelula TPlanilha::Celula(TTipoCampo ATipo, const QString& ATexto) {
    TCelula celula;
    switch (ATipo) {
    case tcData: {
        // Spreadsheet dates are day counts from 30 December 1899: 1 March 1900 is 61 and 1 January
        // 2000 is 36526. Excel counts a 29 February 1900 that never existed, so serials before
        // March 1900 would show the wrong day; those dates stay text.
        static const QDate inicio(1900, 3, 1), zero(1899, 12, 30);
        const TDate data = LerData(ATexto);
        if (data.isValid() && data >= inicio)
            return {true, QByteArray::number(zero.daysTo(data)), esData};
        break;
    }
    case tcValor:
        // Money as the record fields read it (pt-BR or invariant separators, "R$").
        if (const auto valor = Currency::DeTexto(ATexto))
            return {true, valor->ParaTexto().toLatin1(), esValor};
        break;
    case tcNumero:
    case tcInteiro:
        if (const auto invariante = NumeroInvariante(ATexto))
            if (const auto valor = Duplo(*invariante))
                return {true, Invariante(*valor), esNumero};
        break;
    // Other types stay text even when they hold only digits, so "007" keeps its zeros.
    default:
        break;
    }
    return celula;
}

// Both relationship parts get their type from the extension, the other three by full name. The
// names must match the entries written by Gravar, with a leading slash added.
QByteArray TPlanilha::TiposDeConteudo() {
    QByteArray x = Declaracao;
    x += R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
         R"(</Types>)";
    return x;
}

QByteArray TPlanilha::RelacoesDoPacote() {
    QByteArray x = Declaracao;
    x += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)";
    return x;
}

// The sheet's r:id must exist in RelacoesDaPasta. The hidden filter name covers the same range as
// the autoFilter element of the sheet: with last column F and last row 104 it reads
// Lista!$A$4:$F$104.
QByteArray TPlanilha::Pasta() const {
    QByteArray x = Declaracao;
    x += QByteArray(R"(<workbook xmlns=")") + EspacoPrincipal +
         R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Lista" sheetId="1" r:id="rId1"/></sheets><definedNames>)";
    x += QStringLiteral(R"(<definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">)"
                        R"(Lista!$A$%1:$%2$%3</definedName>)")
             .arg(4)
             .arg(UltimaColuna())
             .arg(UltimaLinha())
             .toUtf8();
    // Repeats the heading row, row 4, at the top of each printed page.
    x += QStringLiteral(R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">)"
                        R"(Lista!$%1:$%2</definedName>)")
             .arg(4)
             .arg(4)
             .toUtf8();
    x += "</definedNames></workbook>";
    return x;
}

// Targets are relative to the xl folder, where the workbook part lives.
QByteArray TPlanilha::RelacoesDaPasta() {
    QByteArray x = Declaracao;
    x += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
         R"(</Relationships>)";
    return x;
}

QByteArray TPlanilha::Estilos() {
    // numFmtId, fontId, fillId, wrapText of each cell style, in TEstilo order.
    static const int xfs[7][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}, {0, 3, 2, 0},
                                  {14, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 1}};
    QByteArray x = Declaracao;
    x += QByteArray(R"(<styleSheet xmlns=")") + EspacoPrincipal + R"(">)";
    // Spreadsheet programs reserve the first two fills for "none" and "gray125", so the heading
    // colour has to be the third, index 2. The count attributes must follow any added entry.
    x += R"(<fonts count="4">)"
         R"(<font><sz val="11"/><name val="Calibri"/></font>)"
         R"(<font><b/><sz val="16"/><name val="Calibri"/></font>)"
         R"(<font><sz val="10"/><color rgb="FF5C728A"/><name val="Calibri"/></font>)"
         R"(<font><b/><sz val="11"/><color rgb="FFFFFFFF"/><name val="Calibri"/></font>)"
         R"(</fonts><fills count="3">)"
         R"(<fill><patternFill patternType="none"/></fill>)"
         R"(<fill><patternFill patternType="gray125"/></fill>)"
         R"(<fill><patternFill patternType="solid"><fgColor rgb="FF2F6FB2"/><bgColor indexed="64"/></patternFill></fill>)"
         R"(</fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
         R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
         R"(<cellXfs count="7">)";
    for (const auto& xf : xfs)
        x += QStringLiteral(R"(<xf numFmtId="%1" fontId="%2" fillId="%3" borderId="0" xfId="0" )"
                            R"(applyNumberFormat="1" applyFont="1" applyFill="1" applyAlignment="1">)"
                            R"(<alignment vertical="top" wrapText="%4"/></xf>)")
                 .arg(xf[0])
                 .arg(xf[1])
                 .arg(xf[2])
                 .arg(xf[3])
                 .toUtf8();
    x += "</cellXfs></styleSheet>";
    return x;
}

// Builds the sheet in one buffer and hands it over in pieces of at least ABloco bytes, except the
// last. AEntregar must use the bytes before it returns, because the buffer is then emptied and
// refilled. The elements follow the order the worksheet schema demands.
template <typename TEntregar>
void TPlanilha::EscreverPlanilha(TEntregar&& AEntregar, qsizetype ABloco) {
    QByteArray& x = FTexto;
    // Read only: the table is shared with the caller and must not be copied.
    const TTabela& tabela = FTabela;
    // One buffer for the whole sheet, emptied but kept after each piece.
    x.truncate(0);
    // The size is checked only after a complete row, so a piece overshoots ABloco; the extra 64
    // KiB usually spares a reallocation.
    x.reserve(ABloco + 64 * 1024);
    const QByteArray ultimaColuna = UltimaColuna().toLatin1();
    const int ultimaLinha = UltimaLinha();
    QList<QByteArray> letras;
    for (int c = 0; c < tabela.Colunas.size(); ++c)
        letras.append(Letras(c).toLatin1());

    // An empty text produces no cell at all. Inline strings keep the text in the sheet itself, so
    // no shared strings part is needed, and the space attribute preserves leading and trailing
    // blanks.
    auto texto = [&](int AColuna, int ALinha, TEstilo AEstilo, const QString& ATexto) {
        if (ATexto.isEmpty())
            return;
        x += "<c r=\"" + letras[AColuna];
        Numero(x, ALinha);
        x += "\" s=\"";
        Numero(x, AEstilo);
        x += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        Escapar(x, ATexto);
        x += "</t></is></c>";
    };
    // Without a t attribute the cell is numeric, so AValor must already be in invariant form, with
    // a point as decimal separator.
    auto numero = [&](int AColuna, int ALinha, TEstilo AEstilo, const QByteArray& AValor) {
        x += "<c r=\"" + letras[AColuna];
        Numero(x, ALinha);
        x += "\" s=\"";
        Numero(x, AEstilo);
        x += "\"><v>" + AValor + "</v></c>";
    };

    x += Declaracao;
    x += QByteArray("<worksheet xmlns=\"") + EspacoPrincipal + "\">";
    // Freezes the first four rows, so scrolling starts at A5. fitToPage puts the page setup at the
    // end into effect: one page wide and as many pages high as the rows need.
    x += R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)"
         R"(<sheetViews><sheetView workbookViewId="0"><pane ySplit="4" topLeftCell="A5" )"
         R"(activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft" activeCell="A5" )"
         R"(sqref="A5"/></sheetView></sheetViews><cols>)";
    const QList<int> larguras = Larguras();
    for (int c = 0; c < larguras.size(); ++c) {
        x += "<col min=\"";
        Numero(x, c + 1);
        x += "\" max=\"";
        Numero(x, c + 1);
        x += "\" width=\"";
        Numero(x, larguras[c]);
        x += "\" customWidth=\"1\"/>";
    }
    x += "</cols><sheetData><row r=\"1\">";
    texto(0, 1, esTitulo, tabela.Titulo);
    x += "</row><row r=\"2\">";
    texto(0, 2, esSubtitulo, tabela.Entidade + QStringLiteral(" - ") + tabela.Resumo());
    // Row 3 is skipped and stays blank between the subtitle and the headings.
    x += "</row><row r=\"4\">";
    for (int c = 0; c < tabela.Colunas.size(); ++c)
        texto(c, 4, esCabecalho, tabela.Colunas[c].Titulo);
    x += "</row>";
    for (int i = 0; i < tabela.Linhas.size(); ++i) {
        const QStringList& linha = tabela.Linhas[i];
        // Data starts right below the headings: index 0 is row 5. Moving it also means changing
        // the frozen pane, the filter ranges and the printed heading row.
        const int r = i + 5;
        x += "<row r=\"";
        Numero(x, r);
        x += "\">";
        for (int c = 0; c < tabela.Colunas.size() && c < linha.size(); ++c) {
            const TCelula celula = Celula(tabela.Colunas[c].Tipo, linha[c]);
            if (celula.Numero)
                numero(c, r, celula.Estilo, celula.Valor);
            else
                texto(c, r, esTexto, linha[c]);
        }
        x += "</row>";
        if (x.size() >= ABloco) {
            AEntregar(x);
            x.truncate(0);
        }
    }
    x += "</sheetData><autoFilter ref=\"A4:" + ultimaColuna;
    Numero(x, ultimaLinha);
    x += R"("/><pageMargins left="0.4" right="0.4" top="0.5" bottom="0.5" header="0.3" footer="0.3"/>)"
         R"(<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>)"
         R"(<ignoredErrors><ignoredError sqref="A1:)" +
         ultimaColuna;
    Numero(x, ultimaLinha);
    // Stops the warning marks on text cells made up of digits.
    x += R"(" numberStoredAsText="1"/></ignoredErrors></worksheet>)";
    AEntregar(x);
    // Releases the memory that the truncations had kept.
    x = QByteArray();
}

void TPlanilha::Gravar(const QString& AArquivo) {
    QSaveFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EListaGeral(MensagemGravacao);
    {
        TZip zip(arquivo);
        zip.Parte("[Content_Types].xml", TiposDeConteudo());
        zip.Parte("_rels/.rels", RelacoesDoPacote());
        zip.Parte("xl/workbook.xml", Pasta());
        zip.Parte("xl/_rels/workbook.xml.rels", RelacoesDaPasta());
        zip.Parte("xl/styles.xml", Estilos());
        zip.Abrir("xl/worksheets/sheet1.xml");
        // Pieces of about 256 KiB go straight into the compressor.
        EscreverPlanilha([&zip](const QByteArray& ABloco) { zip.Escrever(ABloco); }, 256 * 1024);
        zip.FecharParte();
        zip.Fechar();
    }
    // Covers write errors that surface late. Commit moves the temporary file over the target;
    // leaving by an exception before this point discards it.
    if (arquivo.error() != QFileDevice::NoError || !arquivo.commit())
        throw EListaGeral(MensagemGravacao);
}
