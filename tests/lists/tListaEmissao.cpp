// The list printer: column widths from the texts, portrait or landscape, wide lists split into
// parts that repeat the first column, the header lines and the page numbers as printed, and the
// PDF written beside an old one.

#include "lists/uListaEmissao.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives every cell the same text followed by its row index, "Ana 0", "Ana 1" and so on, so ATexto
// alone steers the column widths. The fixed date is what the summary checks expect as 05/03/2025.
TTabela Tabela(int AColunas, int ALinhas, const QString& ATexto) {
    TTabela tabela;
    tabela.Titulo = QStringLiteral("Lista geral de sócios");
    tabela.Entidade = QStringLiteral("Colônia Z-19");
    tabela.Data = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
    for (int c = 0; c < AColunas; ++c)
        tabela.Colunas.append({QStringLiteral("Coluna %1").arg(c + 1), tcTexto});
    for (int i = 0; i < ALinhas; ++i) {
        QStringList linha;
        for (int c = 0; c < AColunas; ++c)
            linha << QStringLiteral("%1 %2").arg(ATexto).arg(i);
        tabela.Linhas.append(linha);
    }
    return tabela;
}

int Soma(const QList<int>& ALarguras) {
    int soma = 0;
    for (int l : ALarguras)
        soma += l;
    return soma;
}

// The texts of one page's object, in printing order.
QStringList Textos(const TPaginaPreparada& APagina, const QString& AObjeto) {
    // A wrapped cell yields one text item per printed line, so the list can be longer than the
    // number of rows.
    QStringList textos;
    for (const TItemPreparado* item : APagina.ItensDe(AObjeto))
        if (item->Tipo == TTipoItem::Texto)
            textos << item->Texto;
    return textos;
}

} // namespace

// Each slot prepares its own TEmissorLista, so the tests do not depend on their order. Qt Test
// runs partes once for each row of partes_data.
class TTesteListaEmissao : public QObject {
    Q_OBJECT

private slots:
    void partes_data();
    void partes();
    void colunaLarga();
    void tituloDeUmaPalavra();
    void paginas();
    void pdf();
    void tabelaVazia();
};

// The rows cover the three outcomes: portrait, landscape, and landscape in parts. As the first
// column repeats, twelve columns leave 11 to spread over 2 parts, and twenty leave 19 over 4.
void TTesteListaEmissao::partes_data() {
    QTest::addColumn<int>("colunas");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("partes");
    QTest::addColumn<bool>("paisagem");
    QTest::newRow("quatro curtas: retrato") << 4 << "Ana" << 1 << false;
    QTest::newRow("seis médias: paisagem") << 6 << "Maria das Dores da Silva" << 1 << true;
    QTest::newRow("doze largas: partes") << 12 << QString(40, QLatin1Char('m')) << 2 << true;
    QTest::newRow("vinte largas: partes") << 20 << QString(40, QLatin1Char('m')) << 4 << true;
}

void TTesteListaEmissao::partes() {
    QFETCH(int, colunas);
    QFETCH(QString, texto);
    QFETCH(int, partes);
    QFETCH(bool, paisagem);
    TEmissorLista emissor;
    // Preparar comes first, since the parts, minimums and pages queried below result from it.
    emissor.Preparar(Tabela(colunas, 5, texto));
    const QList<TEmissorLista::TParte> lista = emissor.Partes();
    QCOMPARE(lista.size(), partes);
    QList<int> todas;
    for (qsizetype k = 0; k < lista.size(); ++k) {
        const TEmissorLista::TParte& parte = lista[k];
        QCOMPARE(parte.Paisagem, paisagem);
        // Every part starts with the first column and fills the width exactly.
        QCOMPARE(parte.Colunas.first(), 0);
        QCOMPARE(Soma(parte.Larguras), TEmissorLista::LarguraUtil(paisagem));
        for (qsizetype i = 0; i < parte.Colunas.size(); ++i) {
            // Larguras runs parallel to Colunas: position i holds the width of the table column
            // Colunas[i], which in later parts is not column i.
            QVERIFY(parte.Larguras[i] >= emissor.Minimo(parte.Colunas[i]));
            // Skips the repeated first column from the second part on: parts {0,1,2} and {0,3,4}
            // give 0,1,2,3,4.
            if (k == 0 || i > 0)
                todas << parte.Colunas[i];
        }
        // If the minimums of a part did not fit in the landscape width, its columns could not all
        // receive theirs.
        if (partes > 1) {
            int minimos = 0;
            for (int c : parte.Colunas)
                minimos += emissor.Minimo(c);
            QVERIFY(minimos <= TEmissorLista::LarguraUtil(true));
        }
    }
    // Each column once, in order, beside the repeated first one.
    QList<int> esperadas;
    for (int c = 0; c < colunas; ++c)
        esperadas << c;
    QCOMPARE(todas, esperadas);

    const auto& paginas = emissor.Relatorio().PaginasPreparadas();
    // Five rows fit on one page, so there is one page per part. QCOMPARE leaves the test on
    // failure, which keeps the indexing below in range.
    QCOMPARE(int(paginas.size()), partes);
    for (int k = 0; k < partes; ++k) {
        const TPaginaPreparada& pagina = paginas[size_t(k)];
        QCOMPARE(pagina.Largura > pagina.Altura, paisagem);
        // The part is named in the summary when there is more than one.
        const QString resumo = pagina.TextoDe(QStringLiteral("Resumo"));
        QCOMPARE(resumo, partes == 1 ? QStringLiteral("5 sócios, em 05/03/2025")
                                     : QStringLiteral("5 sócios, em 05/03/2025. Parte %1 de %2 das colunas")
                                           .arg(k + 1)
                                           .arg(partes));
        QCOMPARE(pagina.TextoDe(QStringLiteral("Entidade")), QStringLiteral("Colônia Z-19"));
        QCOMPARE(pagina.TextoDe(QStringLiteral("Titulo")), QStringLiteral("Lista geral de sócios"));
        // Object 0 is the row number column, so table column 0 prints in T1 and C1, and printed
        // row numbers start at 1.
        QCOMPARE(pagina.TextoDe(QStringLiteral("T0")), QStringLiteral("Nº"));
        QCOMPARE(pagina.TextoDe(QStringLiteral("T1")), QStringLiteral("Coluna 1"));
        QCOMPARE(Textos(pagina, QStringLiteral("C0")).value(0), QStringLiteral("1"));
        // The first column in every part (wrapped when it is narrower than its text).
        QVERIFY(Textos(pagina, QStringLiteral("C1")).join(QString()).startsWith(texto.left(10)));
    }
}

void TTesteListaEmissao::colunaLarga() {
    TTabela tabela = Tabela(5, 3, QStringLiteral("curto"));
    const QString longo = QStringLiteral(
        "Povoado Ilha do Ferro, zona rural, depois da ponte velha, casa amarela de esquina");
    // Fills all five cells of the middle row; the rows above and below keep the short text.
    for (QString& celula : tabela.Linhas[1])
        celula = longo;
    TEmissorLista emissor;
    emissor.Preparar(tabela);
    // The long text would ask for more, so the ideal width stops at its ceiling.
    QCOMPARE(emissor.Ideais()[1], TEmissorLista::IdealMaximo);
    const TPaginaPreparada& pagina = emissor.Relatorio().PaginasPreparadas().front();
    // The long cell wraps within its column, and its row grows with it.
    const QStringList linhas = Textos(pagina, QStringLiteral("C2"));
    // Three rows give three text items when nothing wraps, so more than three proves that the long
    // cell was broken into lines.
    QVERIFY(linhas.size() > 3);
    // Joining the lines again must show the start of the text once, so wrapping repeated nothing.
    QCOMPARE(linhas.join(QLatin1Char(' ')).simplified().count(QStringLiteral("Povoado")), 1);
    const auto celulas = pagina.ItensDe(QStringLiteral("C2"));
    double direita = 0;
    for (const TItemPreparado* item : celulas)
        if (item->Tipo == TTipoItem::Texto)
            direita = std::max(direita, item->Area.right());
    const TEmissorLista::TParte parte = emissor.Partes().first();
    // The right edge of the table: a 10 mm margin, the row number column, then the widths of the
    // part, which do not include that number column. Half a unit is allowed for rounding.
    const double fimDaColuna = 10 * UnidadesPorMm + TEmissorLista::LarguraNumero + Soma(parte.Larguras);
    QVERIFY2(direita <= fimDaColuna + 0.5, qPrintable(QString::number(direita)));
}

void TTesteListaEmissao::tituloDeUmaPalavra() {
    TTabela tabela = Tabela(14, 5, QString(30, QLatin1Char('w')));
    // One long word offers no space to break at, so the column has to be wide enough for the whole
    // of it.
    tabela.Colunas[3].Titulo = QStringLiteral("Pneumoultramicroscopicossilicovulcanoconiótico");
    TEmissorLista emissor;
    emissor.Preparar(tabela);
    const int palavra = emissor.Palavras()[3];
    // Makes sure the word is wide enough to matter; below MinimoLargo the case would not be
    // exercised.
    QVERIFY(palavra > TEmissorLista::MinimoLargo);
    // The minimum is the larger of the word and 65% of the ideal width. With an ideal of 200 the
    // share is 130, so a word of 150 would decide.
    QCOMPARE(emissor.Minimo(3), std::max(palavra, int(std::lround(emissor.Ideais()[3] * 0.65))));
    // Column 3 can stand in any part and at another position there, so it is searched for by its
    // index.
    for (const TEmissorLista::TParte& parte : emissor.Partes())
        for (qsizetype i = 0; i < parte.Colunas.size(); ++i)
            if (parte.Colunas[i] == 3)
                QVERIFY(parte.Larguras[i] >= palavra);
}

void TTesteListaEmissao::paginas() {
    // Enough rows for three pages.
    TEmissorLista emissor;
    // Four short columns make a single portrait part, as in partes, so the three pages come from
    // the rows alone.
    emissor.Preparar(Tabela(4, 120, QStringLiteral("Ana")));
    const auto& paginas = emissor.Relatorio().PaginasPreparadas();
    QCOMPARE(int(paginas.size()), 3);
    for (int p = 0; p < 3; ++p)
        QCOMPARE(paginas[size_t(p)].TextoDe(QStringLiteral("Pagina")),
                 QStringLiteral("Página %1 de 3").arg(p + 1));
    // The header repeats on every page and the numbering goes on across them.
    QCOMPARE(paginas[2].TextoDe(QStringLiteral("T0")), QStringLiteral("Nº"));
    // Ending at 120, the row count, shows that the numbering did not restart at a page break.
    QCOMPARE(Textos(paginas[2], QStringLiteral("C0")).constLast(), QStringLiteral("120"));
    // If the page had no numbers, value(0) would give an empty text and toInt 0, failing the check
    // without reading out of range.
    QVERIFY(Textos(paginas[1], QStringLiteral("C0")).value(0).toInt() > 1);
}

// Needs the programs pdftotext and pdfinfo on the path.
void TTesteListaEmissao::pdf() {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.pdf"));
    {
        // The inner scope closes the old file before the export writes to the same path.
        QFile antigo(arquivo);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("a lista anterior");
    }
    TEmissorLista emissor;
    emissor.Preparar(Tabela(12, 40, QString(40, QLatin1Char('m'))));
    // A failed export leaves the old file as it was.
    QString mensagem;
    // The folder sem-pasta does not exist, so the export has to throw EListaGeral; mensagem stays
    // empty if nothing is thrown.
    try {
        emissor.Pdf(pasta.filePath(QStringLiteral("sem-pasta/lista.pdf")));
    } catch (const EListaGeral& e) {
        mensagem = e.Mensagem();
    }
    QCOMPARE(mensagem, MensagemGravacao);
    emissor.Pdf(arquivo);
    QFile escrito(arquivo);
    QVERIFY(escrito.open(QIODevice::ReadOnly));
    // These first bytes differ from the text written earlier, so the old list was replaced.
    QVERIFY(escrito.read(5) == "%PDF-");
    QProcess pdftotext;
    // The "-" sends the extracted text to standard output, where it is read back.
    pdftotext.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    // Also false when the program could not be started, so a missing tool fails the test.
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(texto.contains(QStringLiteral("Parte 1 de 2 das colunas")), qPrintable(texto.left(400)));
    QVERIFY(texto.contains(QStringLiteral("Parte 2 de 2 das colunas")));
    // The total depends on how the rows wrap, so the pattern accepts several counts, but not a
    // single page.
    QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Página 1 de [2-9]"))));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {arquivo});
    QVERIFY(pdfinfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // Title and author come from Titulo and Entidade of the table; \s+ absorbs the padding that
    // pdfinfo puts after the labels.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Lista geral de sócios"))),
             qPrintable(info));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Colônia Z-19"))));
}

void TTesteListaEmissao::tabelaVazia() {
    // A table without rows (never made by the list service) still prints its header.
    TEmissorLista emissor;
    emissor.Preparar(Tabela(3, 0, QString()));
    QCOMPARE(emissor.Relatorio().PaginasPreparadas().size(), size_t(1));
}

// Supplies main with the Qt application object that outlives all the tests. The moc include below
// is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TTesteListaEmissao)
#include "tListaEmissao.moc"
