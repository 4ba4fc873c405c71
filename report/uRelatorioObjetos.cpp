/*
 * Decodes pictures for report figures within size and memory limits, and builds the bands, objects
 * and list columns of templates made in code. Carregar tries a picture at full size first and goes
 * back through the same reader at smaller scales only when the memory limit is the likely
 * obstacle. The band builders create an object, move it into the band's list and return a
 * reference to the stored object, so the caller can set the remaining properties on it.
 */
#include "report/uRelatorioObjetos.h"

#include "report/uRtf.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>
#include <utility>

namespace {

// Larger pictures are refused before they are decoded, so a hostile file cannot exhaust memory.
constexpr int MaximoLado = 12000;

// An invalid size, which is what a format gives when it cannot tell its size before decoding, is
// not refused here.
bool GrandeDemais(const QSize& ATamanho) {
    return ATamanho.isValid() && (ATamanho.width() > MaximoLado || ATamanho.height() > MaximoLado);
}

// Reads the picture with the decoder AFormato alone (any decoder when empty), at AEscala when
// valid, into nothing when a side passes MaximoLado; ATamanho gets the size the file reports.
QImage LerFiguraCom(const QByteArray& ABytes, const QByteArray& AFormato, const QSize& AEscala,
                    QSize& ATamanho) {
    // QBuffer wants a non-const array; QByteArray is implicitly shared, so this copies no picture
    // bytes.
    QByteArray copia = ABytes;
    QBuffer buffer(&copia);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader leitor(&buffer);
    leitor.setAutoTransform(true);
    if (!AFormato.isEmpty()) {
        leitor.setFormat(AFormato);
        leitor.setAutoDetectImageFormat(false);
    }
    // Asked before any scaling is set, so ATamanho is the full size even on a scaled read;
    // Carregar computes its factor from it.
    ATamanho = leitor.size();
    if (GrandeDemais(ATamanho))
        return {};
    if (AEscala.isValid())
        leitor.setScaledSize(AEscala);
    return leitor.read();
}

// By the decoder the first bytes name (PNG, JPEG): finding one by the content loads every image
// plugin installed. When that decoder cannot read them, by any decoder that can.
QImage LerFigura(const QByteArray& ABytes, const QSize& AEscala, QSize& ATamanho) {
    QByteArray formato;
    if (ABytes.startsWith("\x89PNG\r\n\x1a\n"))
        formato = QByteArrayLiteral("png");
    else if (ABytes.startsWith("\xff\xd8\xff"))
        formato = QByteArrayLiteral("jpeg");
    if (!formato.isEmpty()) {
        QImage imagem = LerFiguraCom(ABytes, formato, AEscala, ATamanho);
        // A picture past MaximoLado stops here, as a second try with another decoder is not worth
        // making for it.
        if (!imagem.isNull() || GrandeDemais(ATamanho))
            return imagem;
    }
    return LerFiguraCom(ABytes, {}, AEscala, ATamanho);
}

// The reference stays good while the band's vector grows, because only the pointers move, not the
// objects. It ends with the object.
template <typename T> T& Novo(TBanda& ABanda, const QString& ANome, const QRectF& AArea) {
    auto objeto = std::make_unique<T>();
    objeto->Nome = ANome;
    objeto->Area = AArea;
    T& ref = *objeto;
    ABanda.Objetos.push_back(std::move(objeto));
    return ref;
}

} // namespace

bool TFigura::Carregar(const QByteArray& ABytes) {
    if (ABytes.isEmpty())
        return false;
    QSize tamanho;
    QImage imagem = LerFigura(ABytes, {}, tamanho);
    // Within the side limit but past Qt's allocation limit (at 32-bit pixels): decoded at the
    // largest size of the same shape that fits, halved while a codec still needs more.
    const qint64 limite = qint64(QImageReader::allocationLimit()) * 1048576;
    // Widened to 64 bits before multiplying, as the reported sides may exceed MaximoLado. 12000 x
    // 12000 gives 576,000,000 bytes.
    const qint64 bytes = qint64(tamanho.width()) * tamanho.height() * 4;
    // A limit of 0 means Qt applies none, so there is nothing to shrink for.
    if (imagem.isNull() && limite > 0 && !tamanho.isEmpty() && bytes > limite &&
        tamanho.width() <= MaximoLado && tamanho.height() <= MaximoLado) {
        // Bytes fall with the square of the factor, hence the root; 0.99 leaves a margin. With a
        // limit of 256 MB, 12000 x 12000 gives 0.676 and a first try at 8110 x 8110.
        const double fator = std::sqrt(double(limite) / double(bytes)) * 0.99;
        // Halving ends the loop even if no scale can be read: a side that reaches 0 makes the size
        // empty.
        for (QSize escala(int(tamanho.width() * fator), int(tamanho.height() * fator));
             imagem.isNull() && !escala.isEmpty();
             escala = QSize(escala.width() / 2, escala.height() / 2))
            imagem = LerFigura(ABytes, escala, tamanho);
    }
    if (imagem.isNull())
        return false;
    FImagem = std::move(imagem);
    return true;
}

// LerRtf throws before the assignment, so unreadable RTF leaves the old paragraphs in place.
void TTextoRico::CarregarRtf(const QByteArray& ARtf) {
    Paragrafos = LerRtf(ARtf);
}

TMemo& TBanda::NovoMemo(const QString& ANome, const QRectF& AArea, const QString& ATexto) {
    TMemo& memo = Novo<TMemo>(*this, ANome, AArea);
    memo.Texto = ATexto;
    return memo;
}

TFigura& TBanda::NovaFigura(const QString& ANome, const QRectF& AArea) {
    return Novo<TFigura>(*this, ANome, AArea);
}

TLinhaRelatorio& TBanda::NovaLinha(const QString& ANome, const QRectF& AArea) {
    TLinhaRelatorio& linha = Novo<TLinhaRelatorio>(*this, ANome, AArea);
    linha.Moldura.Todos(true);
    return linha;
}

TForma& TBanda::NovaForma(const QString& ANome, const QRectF& AArea, TTipoForma AForma) {
    TForma& forma = Novo<TForma>(*this, ANome, AArea);
    forma.Forma = AForma;
    forma.Moldura.Todos(true);
    return forma;
}

TTextoRico& TBanda::NovoTextoRico(const QString& ANome, const QRectF& AArea) {
    return Novo<TTextoRico>(*this, ANome, AArea);
}

// Swaps the sides only when the sheet's shape disagrees with the new orientation: 210 x 297 turned
// to Paisagem becomes 297 x 210, but a sheet already set to 297 x 210 by DefinirPapel changes only
// its flag.
void TPaginaRelatorio::DefinirOrientacao(TOrientacao AOrientacao) {
    if (AOrientacao == FOrientacao)
        return;
    FOrientacao = AOrientacao;
    const bool deitada = LarguraMm > AlturaMm;
    if (deitada != (AOrientacao == TOrientacao::Paisagem))
        std::swap(LarguraMm, AlturaMm);
}

void TPaginaRelatorio::DefinirPapel(double ALarguraMm, double AAlturaMm) {
    LarguraMm = ALarguraMm;
    AlturaMm = AAlturaMm;
}

void TPaginaRelatorio::DefinirMargens(double AMm) {
    MargemEsquerda = MargemDireita = MargemTopo = MargemBase = AMm;
}

// Places the band 1 unit below the lowest existing one, so bands of one kind keep their creation
// order. Heights of 20 and 30 put the first three bands at 0, 21 and 52. A height changed later
// does not move the others.
TBanda& TPaginaRelatorio::NovaBanda(TTipoBanda ATipo, const QString& ANome, double AAltura) {
    auto banda = std::make_unique<TBanda>(ATipo);
    banda->Nome = ANome;
    banda->Altura = AAltura;
    double topo = 0;
    for (const auto& outra : Bandas)
        topo = std::max(topo, outra->Topo + outra->Altura + 1);
    banda->Topo = topo;
    TBanda& ref = *banda;
    Bandas.push_back(std::move(banda));
    return ref;
}

// Names are not kept unique: the first match wins, ignoring case. The page still owns the band
// returned, and null means no match.
TBanda* TPaginaRelatorio::Banda(const QString& ANome) const {
    for (const auto& banda : Bandas)
        if (banda->Nome.compare(ANome, Qt::CaseInsensitive) == 0)
            return banda.get();
    return nullptr;
}

void DisporColunas(TBanda& ACabecalho, double ATopo, double AAltura, TBanda& ADados,
                   const QList<TColunaLista>& AColunas) {
    // Left edge of the current column: widths 100, 50 and 80 start at 0, 100 and 150.
    double x = 0;
    for (qsizetype c = 0; c < AColunas.size(); ++c) {
        const TColunaLista& coluna = AColunas[c];
        TMemo& titulo = ACabecalho.NovoMemo(
            QStringLiteral("T%1").arg(c), QRectF(x, ATopo, coluna.Largura, AAltura), coluna.Titulo);
        titulo.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 8);
        titulo.Fonte.Negrito = true;
        titulo.Fundo = QColor(0xD7, 0xE3, 0xF0);
        titulo.AlinhamentoV = TAlinhamentoV::Centro;
        titulo.Expressoes = false;
        // The cell copies the band's height and data set as they are now, so both must be set on
        // ADados before the call.
        TMemo& celula = ADados.NovoMemo(QStringLiteral("C%1").arg(c),
                                        QRectF(x, 0, coluna.Largura, ADados.Altura));
        celula.Conjunto = ADados.Conjunto;
        celula.Campo = coluna.Campo;
        celula.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 8);
        celula.AlinhamentoV = TAlinhamentoV::Centro;
        celula.Esticar = TEsticar::Maxima;
        celula.Moldura.Base = true;
        celula.Moldura.Cor = QColor(0xB8, 0xC8, 0xD8);
        x += coluna.Largura;
    }
}
