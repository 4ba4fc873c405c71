// Dragging an element of the demonstration card (the entity's card with its background, for a
// member with a photo) on the canvas at 100% zoom, offscreen, in a canvas the size the designer
// window gives it at 1400 x 860: each frame is one mouse move handled by the board and the
// whole board painted into a picture. Beside it, in the same run, the least a frame could cost
// without a cache: the same face painted once with the renderer into a picture of the face's
// size on the board. Prints median and p95 of both, and the ratio; the goal is under 8 ms per
// frame.
//
//   bench_grafica_arrasto [FRAMES]

#include "bench/uBancada.h"
#include "bench/uCartaoDemo.h"
#include "designer/uGraficaDesenho.h"
#include "designer/uGraficaEdicao.h"
#include "designer/uTelaGrafica.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void Mouse(QWidget* AAlvo, QEvent::Type ATipo, const QPoint& APonto) {
    const Qt::MouseButton botao = ATipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons botoes =
        ATipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent evento(ATipo, QPointF(APonto), QPointF(APonto), botao, botoes, Qt::NoModifier);
    QApplication::sendEvent(AAlvo, &evento);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    const int quadros = argumentos.size() > 1 ? std::max(10, argumentos[1].toInt()) : 300;

    const TCartaoDemo demonstracao = CartaoDemo();
    const auto& dados = demonstracao.Dados;
    TEdicao edicao(std::make_unique<TModeloGrafico>(QStringLiteral("demo"), demonstracao.Modelo));
    TAcervo acervo;
    acervo.Incluir(*dados);
    for (const QString& endereco : edicao.Modelo().Imagens())
        acervo.Incluir(endereco, demonstracao.Objeto(endereco));
    TPintor pintor(dados, &acervo);

    // The canvas area of the designer window at its usual 1400 x 860 client size.
    TTelaGrafica tela(nullptr, edicao, pintor);
    tela.resize(1400 - Escala(206) - Escala(330), 860 - Escala(84) - 1);
    tela.Atualizar();
    TPrancha* prancha = tela.Prancha();

    // The largest element that is not a frame around the whole face.
    const TModeloGrafico& modelo = edicao.Modelo();
    TElemento* alvo = nullptr;
    for (TElemento* e : modelo.EmOrdem(TFace::fcFrente))
        if (e->Largura() < 0.9 &&
            (alvo == nullptr || e->Largura() * e->Altura() > alvo->Largura() * alvo->Altura()))
            alvo = e;
    if (alvo == nullptr) {
        std::printf("o cartão de demonstração não tem elementos\n");
        return 1;
    }
    const QPoint inicio = prancha->Caixa(*alvo).center();

    QImage quadro(prancha->size(), QImage::Format_ARGB32_Premultiplied);
    auto pintar = [&] {
        QPainter pincel(&quadro);
        prancha->Desenhar(pincel);
    };
    pintar(); // the first picture outside the series, as a canvas that is already showing

    Mouse(prancha, QEvent::MouseButtonPress, inicio);
    std::vector<double> arrasto;
    for (int i = 1; i <= quadros; ++i) {
        // Back and forth over 40 pixels, so the element stays on the face.
        const int passo = i % 80 < 40 ? i % 40 : 40 - i % 40;
        QElapsedTimer relogio;
        relogio.start();
        Mouse(prancha, QEvent::MouseMove, inicio + QPoint(4 + passo, 4 + passo / 2));
        pintar();
        arrasto.push_back(relogio.nsecsElapsed() / 1e6);
    }
    Mouse(prancha, QEvent::MouseButtonRelease, inicio);

    const QRect folha = prancha->Folha();
    QImage face(folha.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> referencia;
    for (int i = 0; i < quadros; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        face.fill(Qt::transparent);
        QPainter pincel(&face);
        TPintor::Preparar(pincel);
        pincel.scale(folha.width() / modelo.LarguraMm(), folha.height() / modelo.AlturaMm());
        pintor.Face(pincel, modelo, TFace::fcFrente,
                    QRectF(0, 0, modelo.LarguraMm(), modelo.AlturaMm()));
        pincel.end();
        referencia.push_back(relogio.nsecsElapsed() / 1e6);
    }

    std::printf("cartão %d x %d pixels na prancha de %d x %d, elemento \"%s\"\n", folha.width(),
                folha.height(), prancha->width(), prancha->height(), qPrintable(alvo->Id()));
    const TMedida medida = Resumir(arrasto);
    const TMedida base = Resumir(referencia);
    Mostrar("arrasto: um movimento + a prancha pintada", medida, arrasto.size());
    Mostrar("referência: a face pintada uma vez", base, referencia.size());
    const double razao = medida.Mediana / base.Mediana;
    std::printf("razão das medianas: %.2fx\n", razao);
    std::printf("meta: abaixo de 8 ms por quadro: mediana %s, p95 %s\n",
                medida.Mediana < 8 ? "ok" : "ACIMA DA META",
                medida.P95 < 8 ? "ok" : "ACIMA DA META");
    return 0;
}
