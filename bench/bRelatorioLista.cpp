// Prepares a member list (page header, one master band per row with stretching cells, page
// footer with the page total) and writes it as PDF, several times; prints the best and median
// times beside a reference measured in the same run: the same rows as a rich-text table printed
// to PDF by Qt's text document. Also prints the memory the report holds per page at two list
// sizes, so growth with the rows shows.
//
//   bench_relatorio_lista [ROWS] [OUTPUT.pdf] [RUNS]

#include "report/uRelatorio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <vector>

namespace {

// Lengths differ from name to name and from district to district, so the cells of neighbouring
// rows do not all need the same room.
const char* const Nomes[] = {"MARIA DAS DORES SILVA",        "JOSÉ APARECIDO DE SOUZA",
                             "ANA LÚCIA PEREIRA DOS SANTOS", "FRANCISCO DE ASSIS LIMA",
                             "RAIMUNDA NONATA COSTA",        "ANTÔNIO CARLOS ARAÚJO"};
const char* const Bairros[] = {"Centro", "Vila dos Pescadores",
                               "Povoado Ilha do Ferro, zona rural"};

// Depends on the index alone, so the report and the reference get identical rows. Index 905 gives
// the number "906", the digits "105.405.605-05" and, since 905 is not a multiple of 4, "Em dia".
QStringList Linha(int AI) {
    return {QString::number(AI + 1), QString::fromUtf8(Nomes[AI % 6]),
            QStringLiteral("%1.%2.%3-%4")
                .arg(100 + AI % 900)
                .arg(200 + AI % 700)
                .arg(300 + AI % 600)
                .arg(AI % 100, 2, 10, QLatin1Char('0')),
            QString::fromUtf8(Bairros[AI % 3]), QStringLiteral("(82) 9%1").arg(80000000 + AI),
            AI % 4 ? QStringLiteral("Em dia") : QStringLiteral("Em débito desde 03/2025")};
}

// Heap in use, in MB (the allocator's figure: resident memory hides what is freed and reused).
double Residente() {
    // Large blocks are mapped outside the ordinary heap and counted in hblkhd, so both fields are
    // added; uordblks alone would miss them.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

struct TRodada {
    // Milliseconds, kept apart so that layout and PDF writing can be reported separately.
    double Preparo = 0, Escrita = 0;
    int Paginas = 0;
    double Memoria = 0; // MB held by the prepared report
};

// Fills the data set and describes the layout first, then times two steps: Preparar, which lays
// out the pages, and ExportarPdf, which writes them. Building the data is outside both times.
TRodada Relatorio(int ALinhas, const QString& ASaida) {
    auto lista = std::make_shared<TConjuntoDados>(QStringLiteral("Lista"));
    for (int i = 0; i < ALinhas; ++i) {
        const int n = lista->NovoRegistro();
        const QStringList valores = Linha(i);
        // Value 0 goes to field "n" and values 1 to 5 to "c0" to "c4". The column list further
        // down binds to these same names, so the two must change together.
        lista->Definir(n, QStringLiteral("n"), valores[0]);
        for (int c = 1; c < 6; ++c)
            lista->Definir(n, QStringLiteral("c%1").arg(c - 1), valores[c]);
    }

    TRelatorio relatorio;
    relatorio.Nome = QStringLiteral("Sócios");
    // The footer prints the total number of pages, which is not known until the list has been laid
    // out once; the preparation time therefore covers two passes.
    relatorio.DuploPasso = true;
    relatorio.AdicionarConjunto(lista);
    TPaginaRelatorio& pagina = relatorio.NovaPagina();
    pagina.DefinirOrientacao(TOrientacao::Paisagem);
    // The title takes the top 24 of the header's 60 units, which leaves the lower part for the
    // column headings.
    TBanda& cabecalho = pagina.NovaBanda(TTipoBanda::CabecalhoPagina, QStringLiteral("C"), 60);
    TMemo& titulo = cabecalho.NovoMemo(QStringLiteral("Titulo"), QRectF(0, 0, 1012, 24),
                                       QStringLiteral("Sócios"));
    titulo.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 14);
    titulo.Fonte.Negrito = true;
    TBanda& dados = pagina.NovaBanda(TTipoBanda::Dados, QStringLiteral("D"), 18);
    // Ties the band to the data set by name; it must match the name given to the set at the top of
    // this method.
    dados.Conjunto = QStringLiteral("Lista");
    // Lets a row grow beyond its 18 units when a cell's text needs more height, so the measurement
    // includes that work.
    dados.Esticar = true;
    // The widths add up to 1012, the width of the title, so the columns span the same line.
    const double larguras[] = {34, 260, 120, 220, 130, 248};
    QList<TColunaLista> colunas;
    // Headings count from 1 and fields from 0: c = 3 gives the heading "Coluna 3", field "c2" and
    // width 220, which shows the district.
    for (int c = 0; c < 6; ++c)
        colunas.append({c == 0 ? QStringLiteral("Nº") : QStringLiteral("Coluna %1").arg(c),
                        c == 0 ? QStringLiteral("n") : QStringLiteral("c%1").arg(c - 1),
                        larguras[c]});
    // Takes both bands, so it has to come after the header and the data band exist.
    DisporColunas(cabecalho, 30, 30, dados, colunas);
    TBanda& rodape = pagina.NovaBanda(TTipoBanda::RodapePagina, QStringLiteral("R"), 20);
    TMemo& numero = rodape.NovoMemo(QStringLiteral("P"), QRectF(0, 2, 1046, 18),
                                    QStringLiteral("Página [Page#] de [TotalPages#]"));
    numero.Alinhamento = TAlinhamento::Direita;

    TRodada rodada;
    // Read after the data set and the layout are in place, so the later difference counts what
    // Preparar leaves allocated and not the rows themselves.
    const double antes = Residente();
    QElapsedTimer relogio;
    relogio.start();
    // A refusal becomes an exception carrying the report's messages, one per line; main prints
    // them and ends with 1 instead of showing times of a half-made report.
    if (!relatorio.Preparar())
        throw EErro(relatorio.Erros().join(QLatin1Char('\n')));
    rodada.Preparo = relogio.nsecsElapsed() / 1e6;
    // Taken after the preparation time is stored and before the export, so neither this reading
    // nor the PDF writer's memory disturbs the figures.
    rodada.Memoria = Residente() - antes;
    // Starts again from zero; otherwise the writing time would include the preparation.
    relogio.restart();
    relatorio.ExportarPdf(ASaida);
    rodada.Escrita = relogio.nsecsElapsed() / 1e6;
    rodada.Paginas = int(relatorio.PaginasPreparadas().size());
    return rodada;
}

// The reference: the same rows as an HTML table laid out and printed by QTextDocument.
double Referencia(int ALinhas, const QString& ASaida) {
    // The clock covers composing the HTML, parsing it, laying it out and printing it.
    QElapsedTimer relogio;
    relogio.start();
    // Qt repeats the rows of a table's thead on each page the table reaches, which matches the
    // report's page header.
    QString html = QStringLiteral("<h3>Sócios</h3><table border=\"1\" cellspacing=\"0\">"
                                  "<thead><tr><th>Nº</th><th>Coluna 1</th><th>Coluna 2</th>"
                                  "<th>Coluna 3</th><th>Coluna 4</th><th>Coluna 5</th></tr>"
                                  "</thead>");
    for (int i = 0; i < ALinhas; ++i) {
        html += QStringLiteral("<tr>");
        // The texts are escaped so that a character such as & or < in a value would stay text and
        // not be read as markup.
        for (const QString& valor : Linha(i))
            html += QStringLiteral("<td>") + valor.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QPdfWriter escritor(ASaida);
    // Landscape, like the report's page, so the two lists have a similar shape.
    escritor.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QTextDocument documento;
    documento.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 9));
    documento.setHtml(html);
    // Printing breaks the document into pages of the writer's size, so much of the layout cost
    // falls in this call.
    documento.print(&escritor);
    return relogio.nsecsElapsed() / 1e6;
}

// Takes a copy, so sorting leaves the caller's series in run order. The series must not be empty.
// With an even count it returns the upper of the two middle values: 1, 2, 3, 4 gives 3.
double Mediana(std::vector<double> AValores) {
    std::sort(AValores.begin(), AValores.end());
    return AValores[AValores.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Must happen before the application object is created, because that is when Qt picks its
    // platform plugin. Offscreen needs no display; a value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    const int linhas = argumentos.size() > 1 ? argumentos[1].toInt() : 5000;
    const QString saida = argumentos.size() > 2
                              ? argumentos[2]
                              : QDir::temp().filePath(QStringLiteral("bench_relatorio_lista.pdf"));
    // At least one run, even for 0 or for text that is not a number, so the medians and minimums
    // below have a value to work on.
    const int rodadas = argumentos.size() > 3 ? std::max(1, argumentos[3].toInt()) : 5;
    const QString saidaReferencia = QDir::temp().filePath(QStringLiteral("bench_relatorio_ref.pdf"));

    QTextStream out(stdout);
    try {
        Relatorio(200, saida); // fonts and caches warm
        Referencia(200, saidaReferencia);
        std::vector<double> preparo, escrita, total, referencia;
        TRodada ultima;
        // Report and reference alternate within each round, so a slow spell of the machine tends
        // to touch both series and not just one.
        for (int r = 0; r < rodadas; ++r) {
            ultima = Relatorio(linhas, saida);
            preparo.push_back(ultima.Preparo);
            escrita.push_back(ultima.Escrita);
            // Summed per run, so the median of the total need not equal the sum of the two medians
            // printed above it.
            total.push_back(ultima.Preparo + ultima.Escrita);
            referencia.push_back(Referencia(linhas, saidaReferencia));
        }
        // The best time is the run least disturbed by other work; the ratio printed at the end
        // uses medians instead.
        const double melhor = *std::min_element(total.begin(), total.end());
        const double melhorRef = *std::min_element(referencia.begin(), referencia.end());
        out << QStringLiteral("linhas: %1, páginas: %2, rodadas: %3\n")
                   .arg(linhas)
                   .arg(ultima.Paginas)
                   .arg(rodadas)
            << QStringLiteral("preparação (duas passadas): mediana %1 ms\n")
                   .arg(Mediana(preparo), 0, 'f', 1)
            << QStringLiteral("PDF: mediana %1 ms\n").arg(Mediana(escrita), 0, 'f', 1)
            << QStringLiteral("total: melhor %1 ms, mediana %2 ms, %3 páginas/s (%4)\n")
                   .arg(melhor, 0, 'f', 1)
                   .arg(Mediana(total), 0, 'f', 1)
                   .arg(ultima.Paginas / (Mediana(total) / 1000), 0, 'f', 1)
                   .arg(saida)
            << QStringLiteral("referência (QTextDocument para PDF): melhor %1 ms, mediana %2 ms\n")
                   .arg(melhorRef, 0, 'f', 1)
                   .arg(Mediana(referencia), 0, 'f', 1)
            << QStringLiteral("razão referência / programa (medianas): %1x mais rápido\n")
                   .arg(Mediana(referencia) / Mediana(total), 0, 'f', 1);
        // Memory per page at a fifth of the rows and at all of them: flat means the report
        // holds its pages and little else.
        const TRodada pequena = Relatorio(std::max(1, linhas / 5), saida);
        // Running the full size last also leaves the complete list, not the short one, in the
        // output PDF.
        const TRodada grande = Relatorio(linhas, saida);
        // Megabytes times 1024 over pages: 3.0 MB in 150 pages prints 20 KB per page. The floor of
        // one page avoids a division by zero.
        out << QStringLiteral("memória do relatório preparado: %1 MB em %2 páginas (%3 KB/página); "
                              "%4 MB em %5 páginas (%6 KB/página)\n")
                   .arg(pequena.Memoria, 0, 'f', 1)
                   .arg(pequena.Paginas)
                   .arg(pequena.Memoria * 1024 / std::max(1, pequena.Paginas), 0, 'f', 0)
                   .arg(grande.Memoria, 0, 'f', 1)
                   .arg(grande.Paginas)
                   .arg(grande.Memoria * 1024 / std::max(1, grande.Paginas), 0, 'f', 0);
    } catch (const EErro& erro) {
        // Goes to the same stream as the figures, so results already printed stay above the
        // message.
        out << erro.Mensagem() << Qt::endl;
        return 1;
    }
    return 0;
}
