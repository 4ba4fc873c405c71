// Prepares a 5,000-row member list (page header, one master band per row with stretching
// cells, page footer with the page total) and writes it as PDF; prints pages per second.
//
//   bench_relatorio_lista [ROWS] [OUTPUT.pdf]

#include "report/uRelatorio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    const int linhas = argumentos.size() > 1 ? argumentos[1].toInt() : 5000;
    const QString saida = argumentos.size() > 2
                              ? argumentos[2]
                              : QDir::temp().filePath(QStringLiteral("bench_relatorio_lista.pdf"));

    static const char* const nomes[] = {"MARIA DAS DORES SILVA",        "JOSÉ APARECIDO DE SOUZA",
                                        "ANA LÚCIA PEREIRA DOS SANTOS", "FRANCISCO DE ASSIS LIMA",
                                        "RAIMUNDA NONATA COSTA",        "ANTÔNIO CARLOS ARAÚJO"};
    static const char* const bairros[] = {"Centro", "Vila dos Pescadores",
                                          "Povoado Ilha do Ferro, zona rural"};
    auto lista = std::make_shared<TConjuntoDados>(QStringLiteral("Lista"));
    for (int i = 0; i < linhas; ++i) {
        const int n = lista->NovoRegistro();
        lista->Definir(n, QStringLiteral("n"), QString::number(i + 1));
        lista->Definir(n, QStringLiteral("c0"), QString::fromUtf8(nomes[i % 6]));
        lista->Definir(n, QStringLiteral("c1"),
                       QStringLiteral("%1.%2.%3-%4")
                           .arg(100 + i % 900)
                           .arg(200 + i % 700)
                           .arg(300 + i % 600)
                           .arg(i % 100, 2, 10, QLatin1Char('0')));
        lista->Definir(n, QStringLiteral("c2"), QString::fromUtf8(bairros[i % 3]));
        lista->Definir(n, QStringLiteral("c3"), QStringLiteral("(82) 9%1").arg(80000000 + i));
        lista->Definir(n, QStringLiteral("c4"),
                       i % 4 ? QStringLiteral("Em dia")
                             : QStringLiteral("Em débito desde 03/2025"));
    }

    TRelatorio relatorio;
    relatorio.Nome = QStringLiteral("Sócios");
    relatorio.DuploPasso = true;
    relatorio.AdicionarConjunto(lista);
    TPaginaRelatorio& pagina = relatorio.NovaPagina();
    pagina.DefinirOrientacao(TOrientacao::Paisagem);
    TBanda& cabecalho = pagina.NovaBanda(TTipoBanda::CabecalhoPagina, QStringLiteral("C"), 60);
    TMemo& titulo = cabecalho.NovoMemo(QStringLiteral("Titulo"), QRectF(0, 0, 1012, 24),
                                       QStringLiteral("Sócios"));
    titulo.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 14);
    titulo.Fonte.Negrito = true;
    TBanda& dados = pagina.NovaBanda(TTipoBanda::Dados, QStringLiteral("D"), 18);
    dados.Conjunto = QStringLiteral("Lista");
    dados.Esticar = true;
    const double larguras[] = {34, 260, 120, 220, 130, 248};
    QList<TColunaLista> colunas;
    for (int c = 0; c < 6; ++c)
        colunas.append({c == 0 ? QStringLiteral("Nº") : QStringLiteral("Coluna %1").arg(c),
                        c == 0 ? QStringLiteral("n") : QStringLiteral("c%1").arg(c - 1),
                        larguras[c]});
    DisporColunas(cabecalho, 30, 30, dados, colunas);
    TBanda& rodape = pagina.NovaBanda(TTipoBanda::RodapePagina, QStringLiteral("R"), 20);
    TMemo& numero = rodape.NovoMemo(QStringLiteral("P"), QRectF(0, 2, 1046, 18),
                                    QStringLiteral("Página [Page#] de [TotalPages#]"));
    numero.Alinhamento = TAlinhamento::Direita;

    QTextStream saidaPadrao(stdout);
    QElapsedTimer relogio;
    relogio.start();
    if (!relatorio.Preparar()) {
        saidaPadrao << relatorio.Erros().join(QLatin1Char('\n')) << Qt::endl;
        return 1;
    }
    const double preparo = relogio.nsecsElapsed() / 1e9;
    relogio.restart();
    try {
        relatorio.ExportarPdf(saida);
    } catch (const EErro& erro) {
        saidaPadrao << erro.Mensagem() << Qt::endl;
        return 1;
    }
    const double escrita = relogio.nsecsElapsed() / 1e9;
    const auto paginas = double(relatorio.PaginasPreparadas().size());
    saidaPadrao << QStringLiteral("linhas: %1, páginas: %2\n").arg(linhas).arg(paginas)
                << QStringLiteral("preparação (duas passadas): %1 s, %2 páginas/s\n")
                       .arg(preparo, 0, 'f', 3)
                       .arg(paginas / preparo, 0, 'f', 1)
                << QStringLiteral("PDF: %1 s, %2 páginas/s\n")
                       .arg(escrita, 0, 'f', 3)
                       .arg(paginas / escrita, 0, 'f', 1)
                << QStringLiteral("total: %1 páginas/s (%2)\n")
                       .arg(paginas / (preparo + escrita), 0, 'f', 1)
                       .arg(saida);
    return 0;
}
