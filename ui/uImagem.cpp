#include "ui/uImagem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString Ilegivel =
    QStringLiteral("Esta imagem não pôde ser lida. Use um arquivo JPG ou PNG.");
const QString PixelsDemais = QStringLiteral(
    "Esta imagem tem pixels demais para ser aberta. Use uma imagem de menor resolução.");

struct TDecodificada {
    QImage Imagem;
    bool PixelsDemais = false; // valid as far as its header goes, but too large to decode
};

// Bytes of a decoded picture of that size, rows padded to 4 bytes as QImage stores them.
qint64 BytesDe(const QSize& ATamanho, int ABits) {
    return (qint64(ATamanho.width()) * ABits + 31) / 32 * 4 * ATamanho.height();
}

// The largest size of AOriginal's shape whose decoded picture stays within ALimite bytes.
QSize QueCabe(const QSize& AOriginal, int ABits, qint64 ALimite) {
    const double fator = std::sqrt(double(ALimite) / double(BytesDe(AOriginal, ABits)));
    QSize tamanho(int(AOriginal.width() * fator), int(AOriginal.height() * fator));
    while (!tamanho.isEmpty() && BytesDe(tamanho, ABits) > ALimite)
        tamanho = QSize(tamanho.width() * 99 / 100, tamanho.height() * 99 / 100);
    return tamanho;
}

// The decoder the first bytes name, for the formats the program stores; empty for others.
QByteArray FormatoDaAssinatura(const QByteArray& AConteudo) {
    if (AConteudo.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (AConteudo.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    return {};
}

// A reader over the bytes, turning pictures upright; nothing when the buffer cannot open.
// Given AFormato it uses that decoder alone: finding one by the content loads every image
// plugin installed.
struct TLeitor {
    QBuffer Fluxo;
    QImageReader Leitor;
    TLeitor(const QByteArray& AConteudo, const QByteArray& AFormato) {
        Fluxo.setData(AConteudo);
        if (Fluxo.open(QIODevice::ReadOnly))
            Leitor.setDevice(&Fluxo);
        Leitor.setAutoTransform(true);
        if (!AFormato.isEmpty()) {
            Leitor.setFormat(AFormato);
            Leitor.setAutoDetectImageFormat(false);
        }
    }
};

// The picture at AEscala, or at its own size when AEscala is not valid.
QImage Ler(const QByteArray& AConteudo, const QByteArray& AFormato, const QSize& AEscala) {
    TLeitor leitor(AConteudo, AFormato);
    if (AEscala.isValid())
        leitor.Leitor.setScaledSize(AEscala);
    return leitor.Leitor.read();
}

// Qt refuses pictures whose decoded size passes its allocation limit; those are decoded at
// the largest size that fits, keeping their shape (halving it while a codec still needs more).
TDecodificada DecodificarCom(const QByteArray& AConteudo, const QByteArray& AFormato) {
    QSize tamanho;
    int bits = 0;
    {
        TLeitor cabecalho(AConteudo, AFormato);
        tamanho = cabecalho.Leitor.size();
        bits = QImage::toPixelFormat(cabecalho.Leitor.imageFormat()).bitsPerPixel();
    }
    const qint64 limite = qint64(QImageReader::allocationLimit()) * 1048576;
    const bool medida = limite > 0 && tamanho.isValid() && !tamanho.isEmpty();
    TDecodificada saida;
    // A plain read, unless the header already shows it cannot fit.
    if (!medida || BytesDe(tamanho, std::max(bits, 1)) <= limite) {
        saida.Imagem = Ler(AConteudo, AFormato, {});
        if (!saida.Imagem.isNull() || !medida)
            return saida;
    }
    // Scaled reads of some codecs go through 32-bit pixels whatever the file holds.
    bits = std::max(bits, 32);
    if (BytesDe(tamanho, bits) <= limite)
        return saida; // it fitted and still did not decode: not a picture
    for (QSize escala = QueCabe(tamanho, bits, limite); !escala.isEmpty();
         escala = QSize(escala.width() / 2, escala.height() / 2)) {
        saida.Imagem = Ler(AConteudo, AFormato, escala);
        if (!saida.Imagem.isNull())
            return saida;
    }
    saida.PixelsDemais = true;
    return saida;
}

// By the decoder the first bytes name; when that one cannot read them, by any decoder that can.
TDecodificada Decodificar(const QByteArray& AConteudo) {
    if (const QByteArray formato = FormatoDaAssinatura(AConteudo); !formato.isEmpty()) {
        TDecodificada saida = DecodificarCom(AConteudo, formato);
        if (!saida.Imagem.isNull() || saida.PixelsDemais)
            return saida;
    }
    return DecodificarCom(AConteudo, {});
}

} // namespace

TImagem::TImagem(const QByteArray& AConteudo) : FFluxo(AConteudo) {
    if (!FFluxo.isEmpty()) {
        TDecodificada decodificada = Decodificar(FFluxo);
        if (decodificada.PixelsDemais)
            throw EImagem(PixelsDemais);
        FDesenho = std::move(decodificada.Imagem);
    }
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
    const QImage imagem = Decodificar(AConteudo).Imagem;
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
