// The spreadsheet writer: the package as stored (entries, their order and compression, every
// part's XML), each kind of cell, column letters and widths, the workbook as a real reader
// sees it, and writes that fail without touching the file already there.

#include "lists/uPlanilha.h"
#include "tests/lists/uLeitorXlsx.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <unistd.h>

namespace {

// The title, entity and date are fixed, so the heading cells can be compared as exact text. Tests
// change only columns and rows.
TTabela Tabela(QList<TColuna> AColunas, QList<QStringList> ALinhas) {
    TTabela tabela;
    tabela.Titulo = QStringLiteral("Lista geral de sócios");
    tabela.Entidade = QStringLiteral("Colônia Z-19");
    tabela.Data = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    tabela.Colunas = std::move(AColunas);
    tabela.Linhas = std::move(ALinhas);
    return tabela;
}

// A missing part comes back as an empty string, so the checks on its content fail with a message
// and nothing is read out of range.
QString Parte(const QList<TEntradaZip>& AEntradas, const char* ANome) {
    for (const TEntradaZip& e : AEntradas)
        if (e.Nome == QLatin1String(ANome))
            return QString::fromUtf8(e.Dados);
    return {};
}

// The <c> element of a cell in the sheet XML; empty when there is none.
QString Celula(const QString& AFolha, const QString& ARef) {
    // Matches a self-closed element or the shortest text up to the closing tag. The reference is
    // matched with its quotes, so asking for A1 does not find A14.
    const QRegularExpression c(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ARef));
    return c.match(AFolha).captured(0);
}

// The day number a spreadsheet stores. Counting from 30 December 1899 agrees with spreadsheets
// from 1 March 1900, which is 61, because they count a 29 February 1900 that did not exist. 5
// March 2025 gives 45721.
long long Serial(const QDate& AData) {
    return QDate(1899, 12, 30).daysTo(AData);
}

// A folder the program cannot write into, whoever runs the test (the immutable flag holds even
// for the superuser); empty when neither way works here.
class TPastaTravada {
public:
    // Takes away the write permission, adds the immutable flag for the superuser, then tests the
    // result by trying to create a file. Callers must ask Travada before relying on the lock.
    explicit TPastaTravada(const QString& APasta) : FPasta(APasta) {
        QFile::setPermissions(FPasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (geteuid() == 0)
            FImutavel = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), FPasta}) == 0;
        QFile teste(QDir(FPasta).filePath(QStringLiteral("teste")));
        FTravada = !teste.open(QIODevice::WriteOnly);
        // Clears away the probe file in case the folder did accept it.
        teste.remove();
    }
    ~TPastaTravada() {
        // The flag must go before the permissions, which cannot be changed while the folder is
        // immutable. Without this the temporary folder could not be deleted.
        if (FImutavel)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), FPasta});
        QFile::setPermissions(FPasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    bool Travada() const { return FTravada; }

private:
    QString FPasta;
    // True only when this object set the flag, so the destructor does not run chattr for nothing.
    bool FImutavel = false;
    bool FTravada = false;
};

// Writes larger than ABytes fail while it lives (as on a full disk).
class TLimiteArquivo {
public:
    // The limit holds for the whole process, so the object should live only around the write under
    // test.
    explicit TLimiteArquivo(rlim_t ABytes) {
        getrlimit(RLIMIT_FSIZE, &FAntes);
        // Passing the limit raises SIGXFSZ, which by default ends the program. With the signal
        // ignored, the write returns an error that the writer can handle.
        FSinal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard one is copied unchanged, so a normal user may
        // raise the soft limit again afterwards.
        rlimit novo = FAntes;
        novo.rlim_cur = ABytes;
        setrlimit(RLIMIT_FSIZE, &novo);
    }
    // The limit is restored before the signal handler, so there is no moment with the low limit in
    // force and the signal able to end the program.
    ~TLimiteArquivo() {
        setrlimit(RLIMIT_FSIZE, &FAntes);
        std::signal(SIGXFSZ, FSinal);
    }

private:
    rlimit FAntes{};
    void (*FSinal)(int);
};

// Hidden files are included, so that a temporary file whose name starts with a dot is also
// noticed.
QStringList Arquivos(const QString& APasta) {
    return QDir(APasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TTestePlanilha : public QObject {
    Q_OBJECT

private slots:
    void letras_data();
    void letras();
    void celulas_data();
    void celulas();
    void escape();
    void larguras();
    void pacote();
    void leitorReal();
    void falhaDeixaOArquivoAnterior_data();
    void falhaDeixaOArquivoAnterior();
};

// Columns count from 0. The 26 single letters take 0 to 25 and the 676 pairs take 26 to 701, so
// 702 is the first with three letters. XFD is the last column a sheet can have.
void TTestePlanilha::letras_data() {
    QTest::addColumn<int>("coluna");
    QTest::addColumn<QString>("letras");
    QTest::newRow("A") << 0 << "A";
    QTest::newRow("Z") << 25 << "Z";
    QTest::newRow("AA") << 26 << "AA";
    QTest::newRow("AB") << 27 << "AB";
    QTest::newRow("AZ") << 51 << "AZ";
    QTest::newRow("BA") << 52 << "BA";
    QTest::newRow("ZZ") << 701 << "ZZ";
    QTest::newRow("AAA") << 702 << "AAA";
    QTest::newRow("XFD") << 16383 << "XFD";
}

void TTestePlanilha::letras() {
    QFETCH(int, coluna);
    QFETCH(QString, letras);
    QCOMPARE(TPlanilha::Letras(coluna), letras);
}

// The style numbers are positions in the cellXfs list checked in pacote: 0 for a plain number, 4
// for a date, 5 for an amount and 6 for text. A value that cannot be read as its type is written
// as text in style 6.
void TTestePlanilha::celulas_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("numero");
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<int>("estilo");
    const auto data = [](int a, int m, int d) { return QByteArray::number(Serial(QDate(a, m, d))); };
    QTest::newRow("data") << int(tcData) << "05/03/2025" << true << data(2025, 3, 5) << 4;
    QTest::newRow("data gravada") << int(tcData) << "2025-03-05" << true << data(2025, 3, 5) << 4;
    QTest::newRow("1 de março de 1900") << int(tcData) << "01/03/1900" << true << QByteArray("61") << 4;
    // Counted from the same base, this day would be 60, which spreadsheets show as 29 February
    // 1900. Dates before March 1900 therefore stay text.
    QTest::newRow("28 de fevereiro de 1900") << int(tcData) << "28/02/1900" << false << QByteArray() << 6;
    QTest::newRow("15 de janeiro de 1900") << int(tcData) << "15/01/1900" << false << QByteArray() << 6;
    QTest::newRow("data ilegível") << int(tcData) << "31/02/2020" << false << QByteArray() << 6;
    QTest::newRow("valor pt-BR") << int(tcValor) << "1.234,56" << true << QByteArray("1234.56") << 5;
    // A single dot is read by the digits after it. Two digits make it a decimal point, so "150.00"
    // is 150; three make it a thousands mark, so "1.500" in the next row is 1500.
    QTest::newRow("valor gravado com ponto") << int(tcValor) << "150.00" << true << QByteArray("150") << 5;
    QTest::newRow("valor com milhar") << int(tcValor) << "1.500" << true << QByteArray("1500") << 5;
    QTest::newRow("valor com R$") << int(tcValor) << "R$ 1.234,50" << true << QByteArray("1234.5") << 5;
    QTest::newRow("valor negativo") << int(tcValor) << "-12,30" << true << QByteArray("-12.3") << 5;
    QTest::newRow("valor ilegível") << int(tcValor) << "doze reais" << false << QByteArray() << 6;
    QTest::newRow("número decimal") << int(tcNumero) << "1234,5" << true << QByteArray("1234.5") << 0;
    QTest::newRow("número com ponto") << int(tcNumero) << "10.50" << true << QByteArray("10.5") << 0;
    // As a number the leading zeros are lost, so a code that needs them must not have this field
    // type.
    QTest::newRow("zeros à esquerda") << int(tcNumero) << "0010" << true << QByteArray("10") << 0;
    QTest::newRow("inteiro") << int(tcInteiro) << "42" << true << QByteArray("42") << 0;
    // Common number parsers accept "inf" and "nan", and "1e999" overflows. A sheet cell can hold
    // only finite numbers, so these stay as typed.
    QTest::newRow("inf") << int(tcNumero) << "inf" << false << QByteArray() << 6;
    QTest::newRow("nan") << int(tcNumero) << "nan" << false << QByteArray() << 6;
    QTest::newRow("1e999") << int(tcNumero) << "1e999" << false << QByteArray() << 6;
    // Even a field of whole numbers can exceed the range of a double, which ends near 1.8e308. The
    // text keeps all 400 digits.
    QTest::newRow("400 dígitos") << int(tcInteiro) << QString(400, QLatin1Char('9')) << false
                                 << QByteArray() << 6;
    QTest::newRow("dois separadores") << int(tcNumero) << "1,2,3" << false << QByteArray() << 6;
    // The type of the field decides, not its look: a text that reads like a number, or an option
    // that reads like a date, is not converted.
    QTest::newRow("texto") << int(tcTexto) << "150" << false << QByteArray() << 6;
    QTest::newRow("opção") << int(tcOpcao) << "05/03/2025" << false << QByteArray() << 6;
}

void TTestePlanilha::celulas() {
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(bool, numero);
    QFETCH(QByteArray, valor);
    QFETCH(int, estilo);
    // The type travels through the data table as an int and is turned back into the enumeration
    // here.
    const TPlanilha::TCelula celula = TPlanilha::Celula(TTipoCampo(tipo), texto);
    QCOMPARE(celula.Numero, numero);
    // Valor is compared only for numbers; the empty value in the text rows just fills the column.
    if (numero)
        QCOMPARE(celula.Valor, valor);
    QCOMPARE(int(celula.Estilo), estilo);
}

void TTestePlanilha::escape() {
    QByteArray saida;
    // The input mixes four cases. Markup characters are replaced by entities, the apostrophe, tab
    // and line feed pass unchanged, and the carriage return and the characters XML 1.0 forbids are
    // dropped. The last character takes two UTF-16 units and must come out whole.
    const QString texto = QStringLiteral("a&b<c>d\"e'f\tg\nh\ri") + QChar(0x0001) + QChar(0x000B) +
                          QChar(0x001F) + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("ção€") +
                          QString::fromUcs4(U"\U0001F41F");
    TPlanilha::Escapar(saida, texto);
    QCOMPARE(QString::fromUtf8(saida),
             QStringLiteral("a&amp;b&lt;c&gt;d&quot;e'f\tg\nhição€") + QString::fromUcs4(U"\U0001F41F"));
}

void TTestePlanilha::larguras() {
    // Worked through: "Nome" gives 8 and the 20 letters give 22, so 22. The title of 42 gives 46,
    // cut to 45. "UF" gives 6 and "AL" 4, raised to 10. The long text gives 82, cut to 45.
    TTabela tabela = Tabela({{QStringLiteral("Nome"), tcTexto},
                             {QString(42, QLatin1Char('T')), tcTexto},
                             {QStringLiteral("UF"), tcTexto},
                             {QStringLiteral("Observações"), tcLongo}},
                            {{QStringLiteral("Ana"), {}, QStringLiteral("AL"), QString(80, QLatin1Char('x'))},
                             {QString(20, QLatin1Char('n')), {}, {}, QStringLiteral("ção")}});
    // Title + 4, cell + 2, then clamped to 10..45; counted in UTF-16 units of the plain text.
    QCOMPARE(TPlanilha(tabela).Larguras(), (QList<int>{22, 45, 10, 45}));
    // The plain text has 16 characters, hence 18. Counting after escaping would give 28, so widths
    // must be measured before the XML is made.
    tabela.Linhas = {{QStringLiteral("a&b<c>") + QString(10, QLatin1Char('x')), {}, {}, {}}};
    QCOMPARE(TPlanilha(tabela).Larguras().first(), 18);
}

void TTestePlanilha::pacote() {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.xlsx"));
    TTabela tabela = Tabela({{QStringLiteral("Nome"), tcTexto},
                             {QStringLiteral("Nascimento"), tcData},
                             {QStringLiteral("Débito"), tcValor}},
                            {});
    // Ten members fill rows 5 to 14, since the headings are in row 4. The fourth one, in row 8,
    // has no amount, which gives the empty cell checked at the end.
    for (int i = 0; i < 10; ++i)
        tabela.Linhas.append({QStringLiteral("Sócio %1").arg(i), QStringLiteral("05/03/2025"),
                              i == 3 ? QString() : QStringLiteral("1.234,56")});
    TPlanilha(tabela).Gravar(arquivo);

    const QList<TEntradaZip> entradas = LerZip(arquivo);
    QStringList nomes;
    for (const TEntradaZip& e : entradas) {
        nomes << e.Nome;
        // Method 8 is deflate in the zip format.
        QCOMPARE(e.Metodo, 8);
        QVERIFY2(e.Dados.startsWith(
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
                 qPrintable(e.Nome));
        QVERIFY2(!e.Dados.contains('\n') && !e.Dados.startsWith("\xEF\xBB\xBF"), qPrintable(e.Nome));
    }
    // The order is part of the check, with the content types first. Cell text is written inside
    // the sheet, so there is no shared strings part among the six.
    QCOMPARE(nomes, (QStringList{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                 "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                 "xl/worksheets/sheet1.xml"}));

    const QString tipos = Parte(entradas, "[Content_Types].xml");
    QVERIFY(tipos.contains(
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"));
    for (const char* parte : {"PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"",
                              "PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"",
                              "PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\""})
        QVERIFY2(tipos.contains(QLatin1String(parte)), parte);
    QVERIFY(Parte(entradas, "_rels/.rels")
                .contains("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"));
    const QString pasta1 = Parte(entradas, "xl/workbook.xml");
    // The rId1 here must match the worksheet relationship checked below, which is how a reader
    // finds sheet1.xml.
    QVERIFY(pasta1.contains("<sheet name=\"Lista\" sheetId=\"1\" r:id=\"rId1\"/>"));
    // The range covers the headings in row 4 and the ten members, across three columns. It must
    // agree with the autoFilter of the sheet itself.
    QVERIFY(pasta1.contains(
        "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Lista!$A$4:$C$14</definedName>"));
    QVERIFY(pasta1.contains(
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Lista!$4:$4</definedName>"));
    const QString rels = Parte(entradas, "xl/_rels/workbook.xml.rels");
    QVERIFY(rels.contains("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\""));
    QVERIFY(rels.contains("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\""));

    const QString estilos = Parte(entradas, "xl/styles.xml");
    // Only built-in number formats are used, so no custom ones may be declared.
    QVERIFY(!estilos.contains(QLatin1String("numFmts")));
    // Cells refer to fonts and fills by position, so the order matters as much as the content.
    // Spreadsheets reserve the first two fills, which is why the blue of the headings is number 2.
    for (const char* trecho :
         {"<fonts count=\"4\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"16\"/><name val=\"Calibri\"/></font><font><sz val=\"10\"/><color rgb=\"FF5C728A\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/><color rgb=\"FFFFFFFF\"/><name val=\"Calibri\"/></font></fonts>",
          "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF2F6FB2\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>",
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>",
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>",
          "<cellXfs count=\"7\">"})
        QVERIFY2(estilos.contains(QLatin1String(trecho)), trecho);
    const QRegularExpression xf(QStringLiteral(
        "<xf numFmtId=\"(\\d+)\" fontId=\"(\\d+)\" fillId=\"(\\d+)\" borderId=\"0\" xfId=\"0\" "
        "applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" applyAlignment=\"1\">"
        "<alignment vertical=\"top\" wrapText=\"(\\d)\"/></xf>"));
    QStringList xfs;
    for (auto i = xf.globalMatch(estilos); i.hasNext();) {
        const auto m = i.next();
        xfs << QStringLiteral("%1 %2 %3 %4").arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    }
    // Each entry reads number format, font, fill and wrapping, and its position is the s value of
    // a cell: plain, title, subtitle, heading, date, amount and wrapped text. Inserting a style in
    // the middle would shift those after it.
    QCOMPARE(xfs, (QStringList{"0 0 0 0", "0 1 0 0", "0 2 0 0", "0 3 2 0", "14 0 0 0", "4 0 0 0",
                               "0 0 0 1"}));

    const QString folha = Parte(entradas, "xl/worksheets/sheet1.xml");
    // The format fixes the order of these elements, and strict readers reject a sheet that breaks
    // it. The widths follow the rule in larguras: "Nascimento" has 10 letters, plus 4 makes 14,
    // while the other two end at the minimum of 10.
    const QStringList ordem = {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>",
                               "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"4\" topLeftCell=\"A5\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"A5\" sqref=\"A5\"/></sheetView></sheetViews>",
                               "<cols><col min=\"1\" max=\"1\" width=\"10\" customWidth=\"1\"/><col min=\"2\" max=\"2\" width=\"14\" customWidth=\"1\"/><col min=\"3\" max=\"3\" width=\"10\" customWidth=\"1\"/></cols>",
                               "<sheetData><row r=\"1\">",
                               "<autoFilter ref=\"A4:C14\"/>",
                               "<pageMargins left=\"0.4\" right=\"0.4\" top=\"0.5\" bottom=\"0.5\" header=\"0.3\" footer=\"0.3\"/>",
                               "<pageSetup paperSize=\"9\" orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"0\"/>",
                               "<ignoredErrors><ignoredError sqref=\"A1:C14\" numberStoredAsText=\"1\"/></ignoredErrors></worksheet>"};
    qsizetype onde = 0;
    for (const QString& trecho : ordem) {
        // Each search starts where the previous piece ended, so a piece in the wrong place is not
        // found. The -1 then fails the comparison, as the position is at least 0.
        const qsizetype achado = folha.indexOf(trecho, onde);
        QVERIFY2(achado >= onde, qPrintable(trecho));
        onde = achado + trecho.size();
    }
    // Row 3 is the blank line between the heading and the table, and it is left out of the XML.
    QVERIFY(!folha.contains(QLatin1String("<row r=\"3\"")));
    QCOMPARE(Celula(folha, QStringLiteral("A1")),
             QStringLiteral("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Lista geral de sócios</t></is></c>"));
    // The count comes from the rows of the table and the date from its Data field.
    QCOMPARE(Celula(folha, QStringLiteral("A2")),
             QStringLiteral("<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Colônia Z-19 - 10 sócios, em 05/03/2025</t></is></c>"));
    QCOMPARE(Celula(folha, QStringLiteral("C4")),
             QStringLiteral("<c r=\"C4\" s=\"3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Débito</t></is></c>"));
    QCOMPARE(Celula(folha, QStringLiteral("B5")),
             QStringLiteral("<c r=\"B5\" s=\"4\"><v>%1</v></c>").arg(Serial(QDate(2025, 3, 5))));
    QCOMPARE(Celula(folha, QStringLiteral("C5")), QStringLiteral("<c r=\"C5\" s=\"5\"><v>1234.56</v></c>"));
    QCOMPARE(Celula(folha, QStringLiteral("A14")),
             QStringLiteral("<c r=\"A14\" s=\"6\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Sócio 9</t></is></c>"));
    // An empty cell leaves no element.
    QVERIFY(Celula(folha, QStringLiteral("C8")).isEmpty());
    // The row itself is still written, with its other cells; only the empty cell is left out.
    QVERIFY(folha.contains(QLatin1String("<row r=\"8\"><c r=\"A8\"")));
}

void TTestePlanilha::leitorReal() {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.xlsx"));
    QList<TColuna> colunas = {{QStringLiteral("Nome"), tcTexto},
                              {QStringLiteral("Nascimento"), tcData},
                              {QStringLiteral("Débito"), tcValor},
                              {QStringLiteral("Idade"), tcNumero},
                              {QStringLiteral("Observações"), tcLongo}};
    // With 703 columns the last index is 702, which is AAA, so the sheet crosses from two letters
    // to three.
    for (int c = colunas.size(); c < 703; ++c)
        colunas.append({QStringLiteral("Campo %1").arg(c), tcTexto});
    // The first row gathers the awkward values: markup characters and quotes, an amount with a
    // dot, a number that is not finite, and a text with a Windows line break and a control
    // character.
    QStringList primeira = {QStringLiteral("Ana & <Bia> \"Cia\""), QStringLiteral("05/03/2025"),
                            QStringLiteral("150.00"), QStringLiteral("inf"),
                            QStringLiteral("linha 1\r\nlinha 2") + QChar(0x0007)};
    QStringList segunda = {QStringLiteral("José"), QStringLiteral("15/01/1900"),
                           QStringLiteral("1.234,50"), QStringLiteral("12,5"), QString()};
    // Both rows get a value for each of the 703 columns. Only the last two of the first row are
    // filled, so the reader must place them by their reference and not by counting cells.
    for (int c = 5; c < 703; ++c) {
        primeira << (c == 701 || c == 702 ? QStringLiteral("fim %1").arg(c) : QString());
        segunda << QString();
    }
    TPlanilha(Tabela(colunas, {primeira, segunda})).Gravar(arquivo);

    QString erro;
    const TJson lido = LerComOpenpyxl(arquivo, erro);
    QVERIFY2(lido.is_object(), qPrintable(erro));
    QCOMPARE(lido["folhas"], TJson::array({"Lista"}));
    QCOMPARE(lido["congelado"], "A5");
    QCOMPARE(lido["filtro"], "A4:AAA6");
    QCOMPARE(lido["titulos"], "$4:$4");
    QCOMPARE(lido["paisagem"], true);
    const TJson& c = lido["celulas"];
    // Gives null for a cell the reader did not report, so a missing cell fails its comparison and
    // does not throw.
    auto valor = [&](const char* ARef) { return c.value(ARef, TJson::object()).value("valor", TJson()); };
    QCOMPARE(valor("A1"), "Lista geral de sócios");
    QCOMPARE(c["A1"]["negrito"], true);
    QCOMPARE(c["A1"]["tamanho"], 16.0);
    QCOMPARE(c["A2"]["cor"], "FF5C728A");
    QCOMPARE(c["B4"]["fundo"], "FF2F6FB2");
    QCOMPARE(c["B4"]["cor"], "FFFFFFFF");
    QCOMPARE(valor("A5"), "Ana & <Bia> \"Cia\"");
    // Text cells wrap, as style 6 asks.
    QCOMPARE(c["A5"]["quebra"], true);
    // Dates are dates from March 1900 on; earlier ones stay as written.
    QCOMPARE(valor("B5"), "2025-03-05");
    QCOMPARE(c["B5"]["formato"], "mm-dd-yy");
    QCOMPARE(valor("B6"), "15/01/1900");
    QCOMPARE(c["B6"]["tipo"], "s");
    // Money is a number with two decimals; a number field that is no finite number stays text.
    QCOMPARE(valor("C5"), 150);
    QCOMPARE(c["C5"]["formato"], "#,##0.00");
    QCOMPARE(valor("C6"), 1234.5);
    QCOMPARE(valor("D5"), "inf");
    QCOMPARE(valor("D6"), 12.5);
    QCOMPARE(c["D6"]["tipo"], "n");
    // The carriage return and the control character are gone, and the line feed remains as the
    // break inside the cell.
    QCOMPARE(valor("E5"), "linha 1\nlinha 2");
    QVERIFY(!c.contains("E6"));
    QCOMPARE(valor("ZZ5"), "fim 701");
    QCOMPARE(valor("AAA5"), "fim 702");
    QCOMPARE(valor("AAA4"), "Campo 702");
    // The name in A5 has 17 characters, plus 2 makes 19. For AAA the title "Campo 702" wins with 9
    // plus 4, against 7 plus 2 for the value.
    QCOMPARE(lido["larguras"]["A"], 19.0);
    QCOMPARE(lido["larguras"]["AAA"], 13.0);
}

void TTestePlanilha::falhaDeixaOArquivoAnterior_data() {
    // The two rows fail at different moments: in a locked folder no new file can be created, while
    // with the size limit the write starts and breaks off partway.
    QTest::addColumn<bool>("pastaTravada");
    QTest::newRow("pasta só de leitura") << true;
    QTest::newRow("disco cheio no meio") << false;
}

void TTestePlanilha::falhaDeixaOArquivoAnterior() {
    QFETCH(bool, pastaTravada);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.xlsx"));
    {
        QFile antigo(arquivo);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("a lista anterior");
    }
    TTabela tabela = Tabela({{QStringLiteral("Nome"), tcTexto}}, {});
    // Each row ends in a different text, so that it compresses poorly and the package grows past
    // the limit set below. Row 1, for example, is "Sócio 1 63z", as 7919 is 63z in base 36.
    for (int i = 0; i < 5000; ++i)
        tabela.Linhas.append({QStringLiteral("Sócio %1 ").arg(i) + QString::number(i * 7919, 36)});
    QString mensagem;
    {
        // Only one of the two is created. Both end with this block, so the folder and the limit
        // are back to normal before the checks, some of which return early.
        std::unique_ptr<TPastaTravada> travada;
        std::unique_ptr<TLimiteArquivo> limite;
        if (pastaTravada) {
            travada = std::make_unique<TPastaTravada>(pasta.path());
            // The skip leaves the function, and the destructor still gives the folder its
            // permissions back.
            if (!travada->Travada())
                QSKIP("no way to make a folder read-only here");
        } else {
            limite = std::make_unique<TLimiteArquivo>(8192);
        }
        try {
            TPlanilha(tabela).Gravar(arquivo);
        } catch (const EListaGeral& e) {
            // If the write throws nothing the message stays empty, and the comparison after the
            // block fails.
            mensagem = e.Mensagem();
        }
    }
    QCOMPARE(mensagem, MensagemGravacao);
    QFile antigo(arquivo);
    QVERIFY(antigo.open(QIODevice::ReadOnly));
    QCOMPARE(antigo.readAll(), QByteArray("a lista anterior"));
    // Nothing half-written is left beside it.
    QCOMPARE(Arquivos(pasta.path()), QStringList{QStringLiteral("lista.xlsx")});
    // And the same write succeeds once the folder takes it.
    TPlanilha(tabela).Gravar(arquivo);
    // Six entries, as in pacote: the old text has been replaced by a complete package.
    QCOMPARE(LerZip(arquivo).size(), 6);
}

// The writer needs no widgets, so the test runs without a graphical application or a display.
QTEST_GUILESS_MAIN(TTestePlanilha)
#include "tPlanilha.moc"
