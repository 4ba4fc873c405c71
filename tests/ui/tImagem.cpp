/*
 * Builds small pictures in memory and checks how they are decoded, turned upright, cropped to
 * portraits, converted to PNG, read from disk and drawn. The helpers encode or patch the bytes,
 * and each test passes them to TImagem or TQuadroImagem and compares sizes and sampled pixels. Bad
 * input is sent through three ways in: the constructor throws EImagem with an exact message,
 * Tentar gives null and ParaPng gives empty bytes. The decoder memory limit is global to
 * QImageReader, so the test that lowers it restores it through a scope object.
 */
#include "ui/uComponentes.h"
#include "ui/uImagem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

QByteArray Codificar(const QImage& AImagem, const char* AFormato) {
    QByteArray bytes;
    QBuffer fluxo(&bytes);
    fluxo.open(QIODevice::WriteOnly);
    AImagem.save(&fluxo, AFormato, 95);
    return bytes;
}

// A 40 × 20 JPEG, red on the left half and blue on the right, with an EXIF orientation tag
// (none when AOrientacao is 0).
QByteArray FotoComOrientacao(int AOrientacao) {
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    // The painter is a temporary, so it finishes at the end of this statement, before the image is
    // encoded.
    QPainter(&imagem).fillRect(0, 0, 20, 20, Qt::red);
    QByteArray jpeg = Codificar(imagem, "JPEG");
    if (AOrientacao == 0)
        return jpeg;
    // APP1 "Exif": a little-endian TIFF header and one IFD with the tag 0x0112 (SHORT).
    QByteArray exif("Exif\0\0", 6);
    // The lengths are passed explicitly because these literals contain zero bytes, where a plain C
    // string would stop. The last four bytes are the offset of the IFD, 8, counted from "II", so
    // the IFD must follow this header directly.
    exif += QByteArray("II\x2A\x00\x08\x00\x00\x00", 8);
    exif += QByteArray("\x01\x00", 2);
    exif += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
    // The SHORT value sits in the first bytes of a four-byte field. In little-endian order the low
    // byte comes first, and the three zeros below fill the rest.
    exif += char(AOrientacao);
    exif += QByteArray("\x00\x00\x00", 3);
    exif += QByteArray("\x00\x00\x00\x00", 4);
    // A JPEG segment length counts its own two bytes but not the marker. Here exif has 32 bytes,
    // so the length is 34, written high byte first as 0x00 0x22.
    const int tamanho = int(exif.size()) + 2;
    QByteArray segmento("\xFF\xE1", 2);
    segmento += char(tamanho >> 8);
    segmento += char(tamanho & 0xFF);
    segmento += exif;
    // Offset 2 is just after the two-byte start-of-image marker, which must stay first in the
    // file.
    jpeg.insert(2, segmento);
    return jpeg;
}

// The colour checks use ranges because JPEG is lossy and shifts values slightly. White fails this
// one through its high blue.
bool Vermelho(const QColor& ACor) {
    return ACor.red() > 200 && ACor.blue() < 80;
}
bool Azul(const QColor& ACor) {
    return ACor.blue() > 200 && ACor.red() < 80;
}
bool Verde(const QColor& ACor) {
    return ACor.green() > 180 && ACor.red() < 80 && ACor.blue() < 80;
}

// White with a red top-left quarter: compresses to a small file of many pixels (a 6000 × 6000
// PNG is about 117 KB).
QByteArray Grande(const QSize& ATamanho, const char* AFormato) {
    QImage imagem(ATamanho, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter(&imagem).fillRect(0, 0, ATamanho.width() / 2, ATamanho.height() / 2, Qt::red);
    return Codificar(imagem, AFormato);
}

// A JPEG whose frame header says 65000 × 65000: even the codec's smallest scale passes the
// decoder's memory limit.
QByteArray JpegDePixelsDemais() {
    QImage pequena(16, 16, QImage::Format_RGB32);
    pequena.fill(Qt::gray);
    QByteArray jpeg = Codificar(pequena, "JPEG");
    // FF C0 marks a baseline frame. The check below matters because a result of -1 would turn the
    // offsets into 4 and 6 and overwrite unrelated header bytes.
    const qsizetype quadro = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (quadro < 0)
        qFatal("JPEG sem quadro de base");
    // Marker, length (2), precision (1), then height and width, big-endian.
    for (const qsizetype i : {quadro + 5, quadro + 7}) {
        // 65000 is 0xFDE8, so 0xFD goes first. The loop visits the height at quadro + 5, then the
        // width at quadro + 7.
        jpeg[i] = char(0xFD);
        jpeg[i + 1] = char(0xE8);
    }
    return jpeg;
}

// Sets Qt's decoder memory limit (megabytes) for one scope.
class TLimiteDeMemoria {
public:
    // Zero or less keeps the current limit. The old value is saved in either case, so the
    // destructor can write it back unconditionally, even when a failed check returns early from
    // the test.
    explicit TLimiteDeMemoria(int AMb) : FAnterior(QImageReader::allocationLimit()) {
        if (AMb > 0)
            QImageReader::setAllocationLimit(AMb);
    }
    ~TLimiteDeMemoria() { QImageReader::setAllocationLimit(FAnterior); }

private:
    int FAnterior;
};

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that suffix. Column names must match the QFETCH variables exactly.
class TTesteImagem : public QObject {
    Q_OBJECT

private slots:
    void orientacao_data() {
        QTest::addColumn<int>("orientacao");
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QPoint>("vermelho");
        QTest::addColumn<QPoint>("azul");
        // The sample points lie 5 pixels from the ends, well away from the colour edge at 20,
        // where JPEG blurs red into blue.
        QTest::newRow("sem etiqueta") << 0 << QSize(40, 20) << QPoint(5, 10) << QPoint(35, 10);
        QTest::newRow("1 normal") << 1 << QSize(40, 20) << QPoint(5, 10) << QPoint(35, 10);
        QTest::newRow("3 meia volta") << 3 << QSize(40, 20) << QPoint(35, 10) << QPoint(5, 10);
        // A clockwise quarter turn carries the left half to the top, so red is found at (10, 5)
        // and 40 × 20 becomes 20 × 40.
        QTest::newRow("6 horario") << 6 << QSize(20, 40) << QPoint(10, 5) << QPoint(10, 35);
        QTest::newRow("8 anti-horario") << 8 << QSize(20, 40) << QPoint(10, 35) << QPoint(10, 5);
        QTest::newRow("2 espelhada") << 2 << QSize(40, 20) << QPoint(35, 10) << QPoint(5, 10);
    }
    void orientacao() {
        QFETCH(int, orientacao);
        QFETCH(QSize, tamanho);
        QFETCH(QPoint, vermelho);
        QFETCH(QPoint, azul);
        const TImagem imagem(FotoComOrientacao(orientacao));
        QCOMPARE(imagem.Desenho().size(), tamanho);
        QCOMPARE(imagem.Largura(), tamanho.width());
        QCOMPARE(imagem.Altura(), tamanho.height());
        QVERIFY(Vermelho(imagem.Desenho().pixelColor(vermelho)));
        QVERIFY(Azul(imagem.Desenho().pixelColor(azul)));
    }

    // The source is red except the rectangle the portrait must take, which is green.
    void retrato_data() {
        QTest::addColumn<QSize>("origem");
        QTest::addColumn<QRect>("recorte");
        QTest::addColumn<QSize>("saida");
        // The crop is the largest centred 3:4 area: 3000 × 3/4 = 2250 wide, starting at (4000 -
        // 2250) / 2 = 875. The result is then reduced to 600 × 800.
        QTest::newRow("foto deitada")
            << QSize(4000, 3000) << QRect(875, 0, 2250, 3000) << QSize(600, 800);
        // Here the width decides: 300 × 4/3 = 400 high, starting at (600 - 400) / 2 = 100. The
        // output stays at 300 × 400, since small crops are not enlarged to 600 × 800.
        QTest::newRow("alta e estreita")
            << QSize(300, 600) << QRect(0, 100, 300, 400) << QSize(300, 400);
        QTest::newRow("ja 3:4 e grande")
            << QSize(900, 1200) << QRect(0, 0, 900, 1200) << QSize(600, 800);
    }
    void retrato() {
        QFETCH(QSize, origem);
        QFETCH(QRect, recorte);
        QFETCH(QSize, saida);
        QImage fonte(origem, QImage::Format_RGB32);
        fonte.fill(Qt::red);
        QPainter(&fonte).fillRect(recorte, QColor(0, 200, 0));
        const TImagem imagem(Codificar(fonte, "PNG"));
        const QByteArray jpeg = imagem.Retrato();
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        const QImage retrato = QImage::fromData(jpeg, "JPEG");
        QCOMPARE(retrato.size(), saida);
        const int w = retrato.width() - 1;
        const int h = retrato.height() - 1;
        // w and h are already the last valid indexes, so w - 1 is one pixel inside the edge.
        // Sampling near the corners catches a shifted crop, which would let red in.
        for (const QPoint& ponto : {QPoint(1, 1), QPoint(w - 1, 1), QPoint(1, h - 1),
                                    QPoint(w - 1, h - 1), QPoint(w / 2, h / 2)})
            QVERIFY2(Verde(retrato.pixelColor(ponto)),
                     qPrintable(retrato.pixelColor(ponto).name()));
    }

    // The source is smaller than 3 × 4, the smallest whole-pixel size with the 3:4 shape, and the
    // portrait must still come out at that size rather than empty.
    void retratoDeImagemMinuscula() {
        QImage fonte(2, 2, QImage::Format_RGB32);
        fonte.fill(Qt::black);
        const QImage retrato = QImage::fromData(TImagem(Codificar(fonte, "PNG")).Retrato());
        QCOMPARE(retrato.size(), QSize(3, 4));
    }

    void ilegivel_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("lixo") << QByteArray("isto nao e uma imagem");
        // Twenty bytes keep the PNG signature but stop inside the first chunk, so the format is
        // recognisable while the header is incomplete.
        QTest::newRow("png cortado")
            << Codificar(QImage(8, 8, QImage::Format_RGB32), "PNG").left(20);
    }
    void ilegivel() {
        QFETCH(QByteArray, bytes);
        try {
            TImagem imagem(bytes);
            QFAIL("decodificou bytes invalidos");
        } catch (const EImagem& erro) {
            QCOMPARE(erro.Mensagem(),
                     QStringLiteral("Esta imagem não pôde ser lida. Use um arquivo JPG ou PNG."));
        }
        QVERIFY(TImagem::Tentar(bytes) == nullptr);
        QVERIFY(TImagem::ParaPng(bytes).isEmpty());
    }

    // Pictures past the decoder's memory limit come at the largest size within it, same shape.
    void imagemGrande_data() {
        QTest::addColumn<QByteArray>("formato");
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<int>("limite"); // megabytes; 0: Qt's own
        // At 4 bytes a pixel this needs 144,000,000 bytes, against 134,217,728 for a limit of 128
        // MB.
        QTest::newRow("PNG 6000 × 6000, limite do Qt") << QByteArray("PNG") << QSize(6000, 6000)
                                                       << 0;
        QTest::newRow("PNG largo") << QByteArray("PNG") << QSize(2400, 600) << 2;
        QTest::newRow("JPEG que o codec só reduz em passos")
            << QByteArray("JPEG") << QSize(2000, 2000) << 8;
    }
    void imagemGrande() {
        QFETCH(QByteArray, formato);
        QFETCH(QSize, tamanho);
        QFETCH(int, limite);
        const QByteArray bytes = Grande(tamanho, formato.constData());
        // Must come before maximo is read, and lives to the end of the test because Tentar and
        // ParaPng decode the bytes again under the same limit.
        const TLimiteDeMemoria memoria(limite);
        const qint64 maximo = qint64(QImageReader::allocationLimit()) * 1048576;
        // Guards the test itself: a row that fitted within the limit would prove nothing about
        // reduction.
        QVERIFY(qint64(tamanho.width()) * tamanho.height() * 4 > maximo);

        const TImagem imagem(bytes);
        const int w = imagem.Largura();
        const int h = imagem.Altura();
        QVERIFY2(qint64(w) * h * 4 <= maximo, qPrintable(QStringLiteral("%1 × %2").arg(w).arg(h)));
        // Sets a floor on quality, so that a needlessly tiny result fails: the 2000-pixel JPEG
        // must keep at least 500 pixels of width.
        QVERIFY(w >= tamanho.width() / 4);
        QVERIFY(qAbs(double(w) / h - double(tamanho.width()) / tamanho.height()) < 0.01);
        // These fractions hit the centres of the red quarter and of the opposite white one at
        // whatever size the decoder chose.
        QVERIFY(Vermelho(imagem.Desenho().pixelColor(w / 4, h / 4)));
        QCOMPARE(imagem.Desenho().pixelColor(w * 3 / 4, h * 3 / 4), QColor(Qt::white));

        QVERIFY(TImagem::Tentar(bytes) != nullptr);
        const QImage png = QImage::fromData(TImagem::ParaPng(bytes), "PNG");
        QCOMPARE(png.size(), QSize(w, h));
        QVERIFY(!imagem.Retrato().isEmpty());
    }

    void imagemDePixelsDemais() {
        const QByteArray bytes = JpegDePixelsDemais();
        try {
            TImagem imagem(bytes);
            QFAIL("decodificou uma imagem acima do limite");
        } catch (const EImagem& erro) {
            // The message differs from the one for unreadable bytes, so a valid picture that is
            // too large must be told apart from a damaged one.
            QCOMPARE(erro.Mensagem(), QStringLiteral("Esta imagem tem pixels demais para ser "
                                                     "aberta. Use uma imagem de menor resolução."));
        }
        QVERIFY(TImagem::Tentar(bytes) == nullptr);
        QVERIFY(TImagem::ParaPng(bytes).isEmpty());
    }

    void tentarLegivel() {
        const auto imagem = TImagem::Tentar(FotoComOrientacao(6));
        QVERIFY(imagem != nullptr);
        QCOMPARE(imagem->Desenho().size(), QSize(20, 40));
    }

    void paraPngMantemAOrientacao() {
        const QByteArray png = TImagem::ParaPng(FotoComOrientacao(6));
        QVERIFY(png.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(20, 40));
    }

    void formatoDosCodecsDoSistema() {
        // The writer is asked because the test encodes its own WEBP sample.
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("sem codec webp neste sistema");
        QImage fonte(16, 12, QImage::Format_RGB32);
        fonte.fill(Qt::red);
        const auto imagem = TImagem::Tentar(Codificar(fonte, "WEBP"));
        QVERIFY(imagem != nullptr);
        QCOMPARE(imagem->Desenho().size(), QSize(16, 12));
    }

    void doArquivo_data() {
        QTest::addColumn<qint64>("tamanho");
        QTest::addColumn<int>("limite");
        QTest::addColumn<bool>("aceito");
        // The limit is inclusive and counted in units of 1048576 bytes: 5242880 bytes pass for 5,
        // and one more is refused.
        QTest::newRow("no limite") << qint64(5) * 1048576 << 5 << true;
        QTest::newRow("um byte a mais") << qint64(5) * 1048576 + 1 << 5 << false;
        QTest::newRow("pequeno") << qint64(10) << 1 << true;
        QTest::newRow("limite de dois") << qint64(2) * 1048576 + 1 << 2 << false;
    }
    void doArquivo() {
        QFETCH(qint64, tamanho);
        QFETCH(int, limite);
        QFETCH(bool, aceito);
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("foto.jpg"));
        {
            // The inner scope closes the file before DoArquivo opens it. Only its length is set,
            // so accepted rows also show that DoArquivo returns the bytes without decoding them.
            QFile arquivo(caminho);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            QVERIFY(arquivo.resize(tamanho));
        }
        try {
            const QByteArray bytes = TImagem::DoArquivo(caminho, limite);
            QVERIFY(aceito);
            QCOMPARE(bytes.size(), tamanho);
        } catch (const EImagem& erro) {
            QVERIFY(!aceito);
            QCOMPARE(erro.Mensagem(),
                     QStringLiteral("A imagem é muito grande. Use um arquivo de até %1 MB.")
                         .arg(limite));
        }
    }

    void doArquivoInexistente() {
        QTemporaryDir pasta;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TImagem::DoArquivo(pasta.filePath(QStringLiteral("nada.png")), 5));
    }

    void quadroDeImagem() {
        TQuadroImagem quadro;
        quadro.resize(120, 160);
        quadro.Exibir(FotoComOrientacao(1));
        QVERIFY(quadro.Imagem() != nullptr);
        // The picture fits the frame less 4 on each side: 112 wide, so 56 high, centred.
        const QImage vista = DesenharEmImagem(quadro);
        // With the picture 112 × 56, red covers x from 4 to 60, blue from 60 to 116, and y runs
        // from 52 to 108. The point (60, 30) below is therefore background.
        QVERIFY(Vermelho(vista.pixelColor(20, 80)));
        QVERIFY(Azul(vista.pixelColor(100, 80)));
        QCOMPARE(vista.pixelColor(60, 30), CorBranca);

        // A picture is already showing, so the null result proves that unreadable bytes clear it
        // instead of leaving the old one in place.
        quadro.Exibir(QByteArray("lixo"));
        QVERIFY(quadro.Imagem() == nullptr);
        quadro.Exibir({});
        QVERIFY(quadro.Imagem() == nullptr);
    }
};

// The moc include has to follow, because a Q_OBJECT class declared in a .cpp file gets its
// meta-object code from there.
QTEST_MAIN(TTesteImagem)
#include "tImagem.moc"
