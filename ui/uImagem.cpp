#include "ui/uImagem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace {

const QString Ilegivel =
    QStringLiteral("Esta imagem não pôde ser lida. Use um arquivo JPG ou PNG.");

QImage Decodificar(const QByteArray& AConteudo) {
    QBuffer fluxo;
    fluxo.setData(AConteudo);
    if (!fluxo.open(QIODevice::ReadOnly))
        return {};
    QImageReader leitor(&fluxo);
    leitor.setAutoTransform(true);
    return leitor.read();
}

} // namespace

TImagem::TImagem(const QByteArray& AConteudo) : FFluxo(AConteudo) {
    if (!FFluxo.isEmpty())
        FDesenho = Decodificar(FFluxo);
    if (FDesenho.isNull() || FDesenho.width() <= 0 || FDesenho.height() <= 0)
        throw EImagem(Ilegivel);
}

std::unique_ptr<TImagem> TImagem::Tentar(const QByteArray& AConteudo) {
    if (AConteudo.isEmpty())
        return nullptr;
    try {
        return std::make_unique<TImagem>(AConteudo);
    } catch (const EImagem&) {
    }
    const QByteArray png = ParaPng(AConteudo);
    if (png.isEmpty())
        return nullptr;
    try {
        return std::make_unique<TImagem>(png);
    } catch (const EImagem&) {
        return nullptr;
    }
}

QByteArray TImagem::ParaPng(const QByteArray& AConteudo) {
    if (AConteudo.isEmpty())
        return {};
    const QImage imagem = Decodificar(AConteudo);
    if (imagem.isNull())
        return {};
    QByteArray saida;
    QBuffer fluxo(&saida);
    if (!fluxo.open(QIODevice::WriteOnly) || !imagem.save(&fluxo, "PNG"))
        return {};
    return saida;
}

QByteArray TImagem::DoArquivo(const QString& AArquivo, int AMaximoMb) {
    QFile arquivo(AArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            (AArquivo + QStringLiteral(": ") + arquivo.errorString()).toLocal8Bit().toStdString());
    if (arquivo.size() > qint64(AMaximoMb) * 1048576)
        throw EImagem(
            QStringLiteral("A imagem é muito grande. Use um arquivo de até %1 MB.").arg(AMaximoMb));
    QByteArray conteudo = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        throw std::runtime_error(
            (AArquivo + QStringLiteral(": ") + arquivo.errorString()).toLocal8Bit().toStdString());
    return conteudo;
}

QByteArray TImagem::Retrato() const {
    const int largura = FDesenho.width();
    const int altura = FDesenho.height();
    const int sw = std::max(std::min(largura, altura * 3 / 4), 3);
    const int sh = sw * 4 / 3;
    const int saidaLargura = std::min(sw, 600);
    const int saidaAltura = saidaLargura * 4 / 3;

    // The smooth filter averages the whole source area, which a painter transform would not.
    const QImage recorte =
        FDesenho.convertToFormat(QImage::Format_ARGB32)
            .copy((largura - sw) / 2, (altura - sh) / 2, sw, sh)
            .scaled(saidaLargura, saidaAltura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage retrato(saidaLargura, saidaAltura, QImage::Format_RGB888);
    retrato.fill(Qt::white);
    {
        QPainter canvas(&retrato);
        canvas.drawImage(0, 0, recorte);
    }
    QByteArray saida;
    QBuffer fluxo(&saida);
    fluxo.open(QIODevice::WriteOnly);
    QImageWriter escritor(&fluxo, "JPEG");
    escritor.setQuality(85);
    if (!escritor.write(retrato))
        throw EImagem(Ilegivel);
    return saida;
}
