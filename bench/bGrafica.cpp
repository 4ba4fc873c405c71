// One printed sheet of the demonstration card (the entity's card with its background, for a
// member with a photo) at 300 dpi, A4 (2480 x 3508 pixels): drawn and written to PDF through
// the report engine; side by side, the least any sheet costs: a raster of that size filled,
// the finished sheet's picture drawn into it once, and written to PDF the same way (so both
// encode the same pixels). Prints both times (best of the runs) and their ratio; the goal is
// at most 3x.
//
//   bench_grafica [RUNS]

#include "bench/uCartaoDemo.h"
#include "designer/uGraficaEmissao.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

double Melhor(int AVezes, const std::function<void()>& APasso) {
    double melhor = 1e9;
    for (int i = 0; i < AVezes; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        APasso();
        melhor = std::min(melhor, relogio.nsecsElapsed() / 1e6);
    }
    return melhor;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    const int vezes = argumentos.size() > 1 ? std::max(1, argumentos[1].toInt()) : 5;

    const TCartaoDemo demonstracao = CartaoDemo();
    const auto& dados = demonstracao.Dados;
    const TModeloGrafico modelo(QStringLiteral("demo"), demonstracao.Modelo);
    TAcervo acervo;
    acervo.Incluir(*dados);
    for (const QString& endereco : modelo.Imagens())
        acervo.Incluir(endereco, demonstracao.Objeto(endereco));
    TPintor pintor(dados, &acervo);

    QTextStream saida(stdout);
    qint64 bytesCartao = 0;
    TEmissorGrafica emissor;
    const double cartaoMs = Melhor(vezes, [&] {
        emissor.Preparar(modelo, pintor, QStringLiteral("Carteirinha"));
        bytesCartao = emissor.Relatorio().Pdf().size();
    });

    const QImage arte = emissor.Relatorio()
                            .PaginasPreparadas()
                            .front()
                            .ItensDe(QStringLiteral("Arte"))
                            .front()
                            ->Imagem;
    qint64 bytesBase = 0;
    const double baseMs = Melhor(vezes, [&] {
        QImage quadro(arte.size(), QImage::Format_RGB32);
        quadro.fill(Qt::white);
        {
            QPainter pincel(&quadro);
            pincel.drawImage(0, 0, arte);
        }
        TRelatorio relatorio;
        TPaginaRelatorio& pagina = relatorio.NovaPagina();
        pagina.DefinirMargens(0);
        TBanda& banda =
            pagina.NovaBanda(TTipoBanda::Titulo, QStringLiteral("F"), 297 * UnidadesPorMm);
        TFigura& figura = banda.NovaFigura(QStringLiteral("Arte"),
                                           QRectF(0, 0, 210 * UnidadesPorMm, 297 * UnidadesPorMm));
        figura.ManterProporcao = false;
        figura.DefinirImagem(quadro);
        relatorio.Preparar();
        bytesBase = relatorio.Pdf().size();
    });

    saida << QStringLiteral("folha do cartão, 2480 x 3508, desenho + PDF: %1 ms (%2 KiB)")
                 .arg(cartaoMs, 0, 'f', 1)
                 .arg(bytesCartao / 1024)
          << Qt::endl;
    saida << QStringLiteral("quadro preenchido + uma imagem + PDF:      %1 ms (%2 KiB)")
                 .arg(baseMs, 0, 'f', 1)
                 .arg(bytesBase / 1024)
          << Qt::endl;
    const double razao = cartaoMs / baseMs;
    saida << QStringLiteral("razão: %1x (meta: até 3x) %2")
                 .arg(razao, 0, 'f', 2)
                 .arg(razao <= 3 ? QStringLiteral("ok") : QStringLiteral("ACIMA DA META"))
          << Qt::endl;
    return 0;
}
