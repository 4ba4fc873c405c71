#pragma once

// The program's one image class: decodes picture bytes with their EXIF orientation, converts
// what it can, makes the 3:4 portrait stored as a member photo, and reads picture files with a
// size limit. Headless (Qt Gui only); create and draw on the interface thread.

#include "platform/uErro.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

// An image that cannot be used; the message is shown to the user as it is.
class EImagem : public EErro {
public:
    using EErro::EErro;
};

class TImagem {
public:
    // Decodes the bytes and turns the picture upright from its EXIF orientation. A picture too
    // large for the decoder's memory limit is decoded at the largest size within it, same shape.
    // Raises EImagem "Esta imagem não pôde ser lida. Use um arquivo JPG ou PNG." for bytes that
    // do not decode or a picture without width or height, and EImagem "Esta imagem tem pixels
    // demais para ser aberta. Use uma imagem de menor resolução." when not even a reduced size
    // decodes.
    explicit TImagem(const QByteArray& AConteudo);

    // The image, or nothing for empty or undecodable bytes; never raises for bad bytes.
    static std::unique_ptr<TImagem> Tentar(const QByteArray& AConteudo);
    // The bytes re-encoded as PNG (upright, reduced as above), or empty bytes on any failure.
    static QByteArray ParaPng(const QByteArray& AConteudo);
    // The bytes of a picture file; raises EImagem "A imagem é muito grande. Use um arquivo de
    // até %d MB." when the file is larger than AMaximoMb MiB. A file that cannot be opened
    // raises a plain std::runtime_error with the system's message.
    static QByteArray DoArquivo(const QString& AArquivo, int AMaximoMb);

    // A 3:4 portrait JPEG (quality 85, at most 600 × 800) of the centre of the picture.
    QByteArray Retrato() const;

    const QImage& Desenho() const { return FDesenho; }
    const QByteArray& Conteudo() const { return FFluxo; }
    int Largura() const { return FDesenho.width(); }
    int Altura() const { return FDesenho.height(); }

private:
    QByteArray FFluxo;
    QImage FDesenho;
};
