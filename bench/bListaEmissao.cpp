// Prints a member list of ROWS members with the lists page's default columns (name, registration,
// CPF, RG, birth date, mobile) through the list printer, measuring, preparing and writing the PDF,
// and prints the rows per second.
//
//   bench_lista_emissao [ROWS] [OUTPUT.pdf]

#include "lists/uListaEmissao.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

// Builds the whole table in memory before the clock starts, then runs TEmissorLista in two timed
// steps, Preparar on the table and Pdf on the output path, so that the figures leave out the
// making of the test data. The page and part counts are read from the emitter after both. An EErro
// from either step is printed and ends the program with code 1.
int main(int argc, char** argv) {
    // Set before QGuiApplication is constructed, since Qt chooses its platform plugin there; a
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    const int linhas = argumentos.size() > 1 ? argumentos[1].toInt() : 5000;
    const QString saida = argumentos.size() > 2
                              ? argumentos[2]
                              : QDir::temp().filePath(QStringLiteral("bench_lista_emissao.pdf"));
    static const char* const nomes[] = {"MARIA DAS DORES SILVA",        "JOSÉ APARECIDO DE SOUZA",
                                        "ANA LÚCIA PEREIRA DOS SANTOS", "FRANCISCO DE ASSIS LIMA",
                                        "RAIMUNDA NONATA COSTA",        "ANTÔNIO CARLOS ARAÚJO"};
    TTabela tabela;
    tabela.Titulo = QStringLiteral("Lista geral de sócios");
    tabela.Entidade = QStringLiteral("Colônia de Pescadores Z-19");
    tabela.Data = QDateTime::currentDateTime();
    tabela.Colunas = {{QStringLiteral("Nome completo"), tcTexto},
                      {QStringLiteral("Matrícula"), tcTexto},
                      {QStringLiteral("CPF"), tcTexto},
                      {QStringLiteral("RG"), tcTexto},
                      {QStringLiteral("Data de nascimento"), tcData},
                      {QStringLiteral("Celular"), tcTexto}};
    // The values derive from the row number alone, so runs of the same size print the same rows.
    // Row 7 is JOSÉ APARECIDO DE SOUZA 7, 0008, 107.207.307-07, 1000049, 08/08/1957 and (82)
    // 98007-1007. The remainders keep the CPF and mobile groups at a fixed width, and days stop at
    // 28 so that each date exists in its month.
    for (int i = 0; i < linhas; ++i)
        tabela.Linhas.append(
            {QString::fromUtf8(nomes[i % 6]) + QStringLiteral(" %1").arg(i),
             QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
             QStringLiteral("%1.%2.%3-%4")
                 .arg(100 + i % 900)
                 .arg(200 + i % 700)
                 .arg(300 + i % 600)
                 .arg(i % 100, 2, 10, QLatin1Char('0')),
             QString::number(1000000 + i * 7),
             QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28).toString(QStringLiteral("dd/MM/yyyy")),
             QStringLiteral("(82) 9%1-%2").arg(8000 + i % 2000).arg(1000 + i % 9000)});

    QTextStream saidaPadrao(stdout);
    TEmissorLista emissor;
    QElapsedTimer relogio;
    relogio.start();
    try {
        emissor.Preparar(tabela);
        const double preparo = relogio.nsecsElapsed() / 1e9;
        // Restarted so that the PDF time excludes the preparation.
        relogio.restart();
        emissor.Pdf(saida);
        const double escrita = relogio.nsecsElapsed() / 1e9;
        const auto paginas = emissor.Relatorio().PaginasPreparadas().size();
        // The rate divides by both times together: 5000 rows with 0.5 s and 1.5 s give 2500 rows
        // per second.
        saidaPadrao << QStringLiteral("linhas: %1, páginas: %2, partes: %3\n")
                           .arg(linhas)
                           .arg(paginas)
                           .arg(emissor.Partes().size())
                    << QStringLiteral("medida e preparação: %1 s; PDF: %2 s\n")
                           .arg(preparo, 0, 'f', 3)
                           .arg(escrita, 0, 'f', 3)
                    << QStringLiteral("total: %1 linhas/s (%2)\n")
                           .arg(linhas / (preparo + escrita), 0, 'f', 0)
                           .arg(saida);
    } catch (const EErro& erro) {
        saidaPadrao << erro.Mensagem() << Qt::endl;
        return 1;
    }
    return 0;
}
