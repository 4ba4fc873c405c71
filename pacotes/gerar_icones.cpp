// The program's icon in the hicolor sizes: the product mark over a disc of the login band's
// blue (the mark itself is light and meant for that band, so on a light panel it needs it).
//   tarvelim_icones MARCA.png PASTA   writes PASTA/hicolor/NxN/apps/tarvelim.png

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: tarvelim_icones MARCA.png PASTA\n");
        return 2;
    }
    const QImage marca(QString::fromLocal8Bit(argv[1]));
    if (marca.isNull() || marca.width() != marca.height()) {
        std::fprintf(stderr, "tarvelim_icones: %s não é uma imagem quadrada\n", argv[1]);
        return 1;
    }
    // The mark's ring ends at 242/512 of its side from the centre.
    const int lado = marca.width();
    QImage base(lado, lado, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::transparent);
    {
        QPainter p(&base);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x00, 0x33, 0x99));
        const qreal raio = lado * 242.0 / 512.0;
        p.drawEllipse(QPointF(lado / 2.0, lado / 2.0), raio, raio);
        p.drawImage(0, 0, marca);
    }
    const QString pasta = QString::fromLocal8Bit(argv[2]);
    for (int tamanho : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString destino = QStringLiteral("%1/hicolor/%2x%2/apps").arg(pasta).arg(tamanho);
        if (!QDir().mkpath(destino) ||
            !base.scaled(tamanho, tamanho, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .save(destino + QStringLiteral("/tarvelim.png"), "PNG")) {
            std::fprintf(stderr, "tarvelim_icones: não foi possível gravar em %s\n",
                         qPrintable(destino));
            return 1;
        }
    }
    return 0;
}
