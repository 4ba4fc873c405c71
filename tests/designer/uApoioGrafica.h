#pragma once

// Fixtures of the designer tests: the design documents of tests/data/designer, JSON compared
// without regard to key order, and small pictures made on the spot.

#include "backend/uJson.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtTest>

inline QString ArquivoDeTeste(const QString& ANome) {
    return QStringLiteral(TARVELIM_DADOS_TESTE "/designer/") + ANome;
}

inline QString LerFixture(const QString& ANome) {
    QFile arquivo(ArquivoDeTeste(ANome));
    if (!arquivo.open(QIODevice::ReadOnly))
        qFatal("fixture missing: %s", qPrintable(ANome));
    return QString::fromUtf8(arquivo.readAll());
}

inline TJson LerJson(const QString& ATexto) {
    return JsonLerObjeto(ATexto.toUtf8());
}

// Key order carries no meaning in a design document.
inline nlohmann::json SemOrdem(const TJson& AValor) {
    return nlohmann::json::parse(AValor.dump());
}

// Columns of solid colours, left to right, each ALargura pixels wide, as PNG bytes.
inline QByteArray Colunas(const QList<QColor>& ACores, int AAltura = 1, int ALargura = 1) {
    QImage imagem(int(ACores.size()) * ALargura, AAltura, QImage::Format_RGB32);
    for (int x = 0; x < imagem.width(); ++x)
        for (int y = 0; y < AAltura; ++y)
            imagem.setPixelColor(x, y, ACores[x / ALargura]);
    QByteArray bytes;
    QBuffer fluxo(&bytes);
    fluxo.open(QIODevice::WriteOnly);
    imagem.save(&fluxo, "PNG");
    return bytes;
}
