// Draws the product mark (a sprout over two waves, for the farmers and the fishermen of the
// association) into a PNG. Run at build time; the picture is meant for a dark blue band.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int Lado = 512;

QPainterPath Onda(double AAltura, double AAmplitude, double AFase) {
    QPainterPath caminho;
    constexpr double comprimento = 150.0;
    for (int x = 0; x <= Lado; x += 4) {
        const double y =
            AAltura + AAmplitude * std::sin((x / comprimento + AFase) * 2 * std::numbers::pi);
        if (x == 0)
            caminho.moveTo(x, y);
        else
            caminho.lineTo(x, y);
    }
    return caminho;
}

// A leaf from its base to its tip, as wide as ALargura at the middle.
QPainterPath Folha(QPointF ABase, QPointF APonta, double ALargura) {
    const QPointF meio = (ABase + APonta) / 2;
    const QPointF eixo = APonta - ABase;
    const double tamanho = std::hypot(eixo.x(), eixo.y());
    const QPointF normal(-eixo.y() / tamanho * ALargura, eixo.x() / tamanho * ALargura);
    QPainterPath caminho(ABase);
    caminho.quadTo(meio + normal, APonta);
    caminho.quadTo(meio - normal, ABase);
    caminho.closeSubpath();
    return caminho;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "uso: tarvelim_marca saida.png [LADO saida-LADO.argb]\n");
        return 2;
    }
    QImage imagem(Lado, Lado, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor branco(0xFF, 0xFF, 0xFF);
    const QColor verde(0xA8, 0xE6, 0xB6);
    const QColor verdeEscuro(0x5F, 0xB8, 0x7A);
    const QColor azulClaro(0x8F, 0xC8, 0xFF);
    const QPointF centro(Lado / 2.0, Lado / 2.0);
    constexpr double raio = 236;

    // Disc with a soft fill, so the mark reads as one shape on the band.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 30));
    p.drawEllipse(centro, raio, raio);

    QPainterPath disco;
    disco.addEllipse(centro, raio - 6, raio - 6);
    p.save();
    p.setClipPath(disco);
    // Water: a translucent body under the lower wave.
    QPainterPath agua = Onda(372, 14, 0.35);
    agua.lineTo(Lado, Lado);
    agua.lineTo(0, Lado);
    agua.closeSubpath();
    p.setBrush(QColor(0x8F, 0xC8, 0xFF, 70));
    p.drawPath(agua);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(branco, 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(Onda(318, 16, 0.1));
    p.setPen(QPen(azulClaro, 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(Onda(372, 14, 0.35));
    p.restore();

    // Sprout: a stem with two leaves rising out of the water.
    QPainterPath caule(QPointF(256, 300));
    caule.cubicTo(QPointF(252, 250), QPointF(262, 200), QPointF(258, 128));
    p.setPen(QPen(verde, 16, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(caule);
    p.setPen(Qt::NoPen);
    p.setBrush(verde);
    const QPainterPath esquerda = Folha(QPointF(254, 244), QPointF(140, 168), 42);
    const QPainterPath direita = Folha(QPointF(259, 190), QPointF(378, 104), 46);
    p.drawPath(esquerda);
    p.drawPath(direita);
    // Veins, a shade darker, so the leaves do not read as flat blobs.
    p.setPen(QPen(verdeEscuro, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(246, 238), QPointF(162, 182));
    p.drawLine(QPointF(266, 186), QPointF(354, 122));

    // Outer ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(branco, 12));
    p.drawEllipse(centro, raio, raio);
    p.end();

    if (!imagem.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "não foi possível gravar %s\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        // Reduced from the PNG just written, the way a window reduces the large mark when it
        // draws it, and kept as the raw pixels of the result: the window draws them as they
        // are, with neither a decoder nor a reduction, and gets the same pixels.
        const int lado = std::atoi(argv[2]);
        const QImage reduzida =
            QImage(QString::fromLocal8Bit(argv[1]))
                .scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile saida(QString::fromLocal8Bit(argv[3]));
        const auto bytes = qint64(reduzida.sizeInBytes());
        if (lado <= 0 || reduzida.bytesPerLine() != lado * 4 || !saida.open(QIODevice::WriteOnly) ||
            saida.write(reinterpret_cast<const char*>(reduzida.constBits()), bytes) != bytes) {
            std::fprintf(stderr, "não foi possível gravar %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
