// Writes a member list of ROWS x 20 columns (texts, dates, money, numbers) as a spreadsheet and
// prints the time and the memory the writing took beyond the table itself. Each writer runs in a
// child process of its own, so that peak memory is its own; where the program was built with
// the constant-memory writer of libxlsxwriter, that writer writes the same table for comparison.
//
//   bench_planilha [ROWS] [OUTPUT-FOLDER]

#include "lists/uPlanilha.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#ifdef TARVELIM_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

// Builds the same rows on each call, since each text comes from the row and column numbers alone;
// only Data differs, taking the current time. That lets each child rebuild the table for itself
// instead of receiving it, and the runs stay comparable.
TTabela Tabela(int ALinhas) {
    // The accents, the ampersand and the angle brackets are there to be carried: a writer has to
    // encode and escape them in the spreadsheet's XML, so that work is part of the measured time.
    static const char* const nomes[] = {"MARIA DAS DORES SILVA", "JOSÉ APARECIDO DE SOUZA",
                                        "ANA LÚCIA PEREIRA DOS SANTOS", "FRANCISCO DE ASSIS LIMA",
                                        "RAIMUNDA NONATA COSTA & FILHOS", "ANTÔNIO CARLOS <ARAÚJO>"};
    static const char* const cidades[] = {"Piaçabuçu", "Penedo", "Igreja Nova", "Feliz Deserto"};
    TTabela tabela;
    tabela.Titulo = QStringLiteral("Lista geral de sócios");
    tabela.Entidade = QStringLiteral("Colônia de Pescadores Z-19");
    tabela.Data = QDateTime::currentDateTime();
    for (int c = 0; c < 20; ++c) {
        // Columns 0 to 7 are texts, 8 to 11 dates, 12 to 15 money and 16 to 19 plain numbers. The
        // row loop below reads the type back from the column, so changing the split here is
        // enough.
        const TTipoCampo tipo = c < 8 ? tcTexto : c < 12 ? tcData : c < 16 ? tcValor : tcNumero;
        tabela.Colunas.append({QStringLiteral("Coluna %1").arg(c + 1), tipo});
    }
    tabela.Linhas.reserve(ALinhas);
    for (int i = 0; i < ALinhas; ++i) {
        QStringList linha;
        linha.reserve(20);
        for (int c = 0; c < 20; ++c) {
            switch (tabela.Colunas[c].Tipo) {
            case tcTexto:
                // Even columns append the row number to a name, so their texts change from row to
                // row; odd columns repeat four towns. Row 0 gives "MARIA DAS DORES SILVA0" in
                // column 0 and "Penedo" in column 1.
                linha << (c % 2 ? QString::fromUtf8(cidades[(i + c) % 4])
                                : QString::fromUtf8(nomes[(i + c) % 6]) + QString::number(i));
                break;
            case tcData:
                // The day stays within 1 to 28, so the date is valid in any month. Row 5, column 8
                // gives year 1953, month 6 and day 1 + 43 % 28 = 16: "16/06/1953".
                linha << QDate(1940 + (i + c) % 80, 1 + i % 12, 1 + (i * 7 + c) % 28)
                             .toString(QStringLiteral("dd/MM/yyyy"));
                break;
            case tcValor:
                // Decimal comma and two digits of cents, as the lists hold money. Row 7, column 12
                // gives 10 + 103 = 113 and cents padded to 07: "113,07".
                linha << QStringLiteral("%1,%2").arg(10 + (i * 13 + c) % 5000).arg(i % 100, 2, 10,
                                                                                   QLatin1Char('0'));
                break;
            default:
                linha << QString::number((i * 31 + c) % 100000);
                break;
            }
        }
        tabela.Linhas.append(linha);
    }
    return tabela;
}

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long long Memoria(const char* AChave) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The key's length plus one skips the colon, and trimming drops the padding before the figure:
    // "VmRSS:   10240 kB" gives 10240. A key that is not found ends in -1, as does a file that
    // does not open.
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(AChave))
            return linha.mid(qstrlen(AChave) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts counting the peak from the current use.
void ZerarPico() {
    // Without this reset VmHWM would still hold any higher peak reached while the table was being
    // built. The write reaches the kernel at the latest when the file object is destroyed on
    // return, before the caller starts its clock.
    QFile limpar(QStringLiteral("/proc/self/clear_refs"));
    if (limpar.open(QIODevice::WriteOnly))
        limpar.write("5");
}

void Nosso(const TTabela& ATabela, const QString& AArquivo) {
    TPlanilha(ATabela).Gravar(AArquivo);
}

#ifdef TARVELIM_XLSXWRITER
void Xlsxwriter(const TTabela& ATabela, const QString& AArquivo) {
    lxw_workbook_options opcoes{};
    // In this mode the library keeps just the current row in memory and flushes it when a later
    // row begins, so cells must be written in ascending row order: title, subtitle, headings, then
    // data.
    opcoes.constant_memory = LXW_TRUE;
    lxw_workbook* pasta = workbook_new_opt(AArquivo.toUtf8().constData(), &opcoes);
    lxw_worksheet* folha = workbook_add_worksheet(pasta, "Lista");
    // Formats belong to the workbook, which frees them when it closes; they are created once here
    // and shared by the cells.
    lxw_format* titulo = workbook_add_format(pasta);
    format_set_bold(titulo);
    format_set_font_size(titulo, 16);
    lxw_format* cabecalho = workbook_add_format(pasta);
    format_set_bold(cabecalho);
    format_set_font_color(cabecalho, 0xFFFFFF);
    format_set_bg_color(cabecalho, 0x2F6FB2);
    lxw_format* data = workbook_add_format(pasta);
    // An index picks one of the spreadsheet's built-in number formats, so no format text has to be
    // supplied.
    format_set_num_format_index(data, 14);
    lxw_format* valor = workbook_add_format(pasta);
    format_set_num_format_index(valor, 4);
    lxw_format* texto = workbook_add_format(pasta);
    format_set_text_wrap(texto);
    const TPlanilha planilha(ATabela);
    // The widths come from the program's own writer, so both files are laid out with the same
    // columns and that calculation is part of both jobs' input.
    const QList<int> larguras = planilha.Larguras();
    for (int c = 0; c < larguras.size(); ++c)
        worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), larguras[c], nullptr);
    // Rows 0 to 3 (title, subtitle, a blank row and the headings) stay in view while the data,
    // from row 4 on, scrolls.
    worksheet_freeze_panes(folha, 4, 0);
    worksheet_write_string(folha, 0, 0, ATabela.Titulo.toUtf8().constData(), titulo);
    worksheet_write_string(folha, 1, 0, (ATabela.Entidade + " - " + ATabela.Resumo()).toUtf8().constData(),
                           nullptr);
    for (int c = 0; c < ATabela.Colunas.size(); ++c)
        worksheet_write_string(folha, 3, lxw_col_t(c), ATabela.Colunas[c].Titulo.toUtf8().constData(),
                               cabecalho);
    for (int i = 0; i < ATabela.Linhas.size(); ++i)
        for (int c = 0; c < ATabela.Colunas.size(); ++c) {
            const QString& t = ATabela.Linhas[i][c];
            // The program's own rule decides whether a text becomes a number and with which style,
            // so both writers agree cell by cell. Empty texts that are not numbers get no cell.
            const TPlanilha::TCelula celula = TPlanilha::Celula(ATabela.Colunas[c].Tipo, t);
            if (celula.Numero)
                worksheet_write_number(folha, lxw_row_t(i + 4), lxw_col_t(c), celula.Valor.toDouble(),
                                       celula.Estilo == TPlanilha::esData    ? data
                                       : celula.Estilo == TPlanilha::esValor ? valor
                                                                             : nullptr);
            else if (!t.isEmpty())
                worksheet_write_string(folha, lxw_row_t(i + 4), lxw_col_t(c), t.toUtf8().constData(),
                                       texto);
        }
    // The range starts at the heading row, and data row i sits at i + 4, so the last one is at the
    // row count plus 3: ten rows end at 13.
    worksheet_autofilter(folha, 3, 0, lxw_row_t(ATabela.Linhas.size() + 3),
                         lxw_col_t(ATabela.Colunas.size() - 1));
    // The file is assembled and the workbook's memory released here, so this call must stay inside
    // the timed section.
    workbook_close(pasta);
}
#endif

// The child: builds the table, writes it with one writer, prints "seconds kilobytes-beyond".
int Filho(const QString& AEscritor, int ALinhas, const QString& AArquivo) {
    // The table is built before the baseline is read and stays alive to the end, so its own memory
    // cancels out of the difference printed below.
    const TTabela tabela = Tabela(ALinhas);
    // The baseline has to come before the reset and the clock; read later, it would already
    // contain part of the writer's memory.
    const long long antes = Memoria("VmRSS");
    ZerarPico();
    QElapsedTimer relogio;
    relogio.start();
    if (AEscritor == QLatin1String("nosso"))
        Nosso(tabela, AArquivo);
#ifdef TARVELIM_XLSXWRITER
    else
        Xlsxwriter(tabela, AArquivo);
#endif
    // The time is taken before /proc is read again, so that reading is not charged to the writer.
    const double segundos = relogio.nsecsElapsed() / 1e9;
    // The parent splits this line by position: seconds, peak minus baseline, baseline. A baseline
    // of 50000 and a peak of 62000 print 12000 and then 50000.
    QTextStream(stdout) << segundos << ' ' << (Memoria("VmHWM") - antes) << ' ' << antes << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    QStringList argumentos = QCoreApplication::arguments();
    // The same program plays both parts. Exactly five arguments with this mark (program, mark,
    // writer, rows, file) make it the child; anything else is the parent.
    if (argumentos.size() == 5 && argumentos[1] == QLatin1String("--filho"))
        return Filho(argumentos[2], argumentos[3].toInt(), argumentos[4]);
    // Text that is not a number converts to 0, which measures a table without rows.
    const int linhas = argumentos.size() > 1 ? argumentos[1].toInt() : 10000;
    const QDir pasta(argumentos.size() > 2 ? argumentos[2] : QDir::tempPath());
    QStringList escritores = {QStringLiteral("nosso")};
#ifdef TARVELIM_XLSXWRITER
    escritores << QStringLiteral("xlsxwriter");
#endif
    QTextStream saida(stdout);
    saida << QStringLiteral("%1 linhas x 20 colunas (textos, datas, valores, números)\n").arg(linhas);
    for (const QString& escritor : escritores) {
        // The three runs of a writer share one path, so the size printed at the end is that of the
        // last file written.
        const QString arquivo = pasta.filePath(QStringLiteral("bench_planilha_%1.xlsx").arg(escritor));
        // The best of three runs, each in a fresh process.
        double melhor = 1e9;
        // Both figures are taken from the run with the best time, not as minimums of their own.
        long long memoria = 0, tabela = 0;
        for (int vez = 0; vez < 3; ++vez) {
            QProcess filho;
            filho.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--filho"), escritor, QString::number(linhas), arquivo});
            // There is no time limit, so large tables can finish. A child that does not start also
            // lands here, and one failure ends the whole comparison.
            if (!filho.waitForFinished(-1) || filho.exitCode() != 0) {
                saida << escritor << ": falhou\n";
                return 1;
            }
            const QStringList partes = QString::fromUtf8(filho.readAllStandardOutput()).split(' ');
            const double segundos = partes.value(0).toDouble();
            if (segundos < melhor) {
                melhor = segundos;
                memoria = partes.value(1).toLongLong();
                tabela = partes.value(2).trimmed().toLongLong();
            }
        }
        // Rows per second use the best time: 10000 rows in 0.250 s print 40000.
        saida << QStringLiteral("%1: %2 s, %3 linhas/s, memória além da tabela %4 KiB (processo com "
                                "a tabela: %5 KiB), arquivo %6 KiB\n")
                     .arg(escritor, -10)
                     .arg(melhor, 0, 'f', 3)
                     .arg(linhas / melhor, 0, 'f', 0)
                     .arg(memoria)
                     .arg(tabela)
                     .arg(QFileInfo(arquivo).size() / 1024);
    }
    return 0;
}
