#pragma once

// The template side of a report: pages, bands and the objects on them, whether loaded from a
// template or built in code. Geometry is in report units (1/96 inch); an object's position is
// relative to its band.

#include "report/uRelatorioFontes.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

// 1 mm in report units.
constexpr double UnidadesPorMm = 96.0 / 25.4;

struct TMoldura {
    bool Esquerda = false;
    bool Direita = false;
    bool Topo = false;
    bool Base = false;
    double Largura = 1;
    QColor Cor = Qt::black;
    Qt::PenStyle Estilo = Qt::SolidLine;

    bool Algum() const { return Esquerda || Direita || Topo || Base; }
    void Todos(bool ALigado) { Esquerda = Direita = Topo = Base = ALigado; }
};

enum class TTipoObjeto { Memo, Figura, Linha, Forma, TextoRico };
enum class TEsticar { Nao, Altura, Maxima }; // none, the content's height, the band's height
enum class TAlinhamentoV { Topo, Centro, Base };

class TObjetoRelatorio {
public:
    explicit TObjetoRelatorio(TTipoObjeto ATipo) : FTipo(ATipo) {}
    virtual ~TObjetoRelatorio() = default;
    TTipoObjeto Tipo() const { return FTipo; }

    QString Nome;
    QRectF Area; // relative to the band
    bool Visivel = true;
    TMoldura Moldura;
    QColor Fundo = Qt::transparent;

private:
    TTipoObjeto FTipo;
};

class TMemo : public TObjetoRelatorio {
public:
    TMemo() : TObjetoRelatorio(TTipoObjeto::Memo) {}
    QString Texto;
    TFonteRelatorio Fonte;
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
    TAlinhamentoV AlinhamentoV = TAlinhamentoV::Topo;
    bool Quebrar = true;
    bool Expressoes = true;
    QString Abre = QStringLiteral("["); // expression delimiters
    QString Fecha = QStringLiteral("]");
    double FolgaX = 2;
    double FolgaY = 1;
    double Entrelinha = 2;
    TEsticar Esticar = TEsticar::Nao;
    // Bound to a data field: the text is the field's value, never evaluated.
    QString Conjunto;
    QString Campo;
};

class TFigura : public TObjetoRelatorio {
public:
    TFigura() : TObjetoRelatorio(TTipoObjeto::Figura) {}
    bool Esticada = true;
    bool ManterProporcao = true;
    bool Centralizar = false;
    QString Conjunto;
    QString Campo;

    bool Vazia() const { return FImagem.isNull(); }
    void Limpar() { FImagem = QImage(); }
    // Decodes picture bytes (PNG, JPEG, BMP, GIF, ...), at a reduced size when the full one
    // passes the decoder's memory limit; false (and unchanged) when they are not a picture or
    // are too large.
    bool Carregar(const QByteArray& ABytes);
    const QImage& Imagem() const { return FImagem; }
    void DefinirImagem(const QImage& AImagem) { FImagem = AImagem; }

private:
    QImage FImagem;
};

// A line from the top left to the bottom right of Area (horizontal when the height is 0,
// vertical when the width is 0). Moldura gives its colour, width and style.
class TLinhaRelatorio : public TObjetoRelatorio {
public:
    TLinhaRelatorio() : TObjetoRelatorio(TTipoObjeto::Linha) {}
    bool Diagonal = false;
    bool Invertida = false; // bottom left to top right
};

enum class TTipoForma {
    Retangulo,
    RetanguloArredondado,
    Elipse,
    Triangulo,
    Losango,
    Diagonal1,
    Diagonal2
};

class TForma : public TObjetoRelatorio {
public:
    TForma() : TObjetoRelatorio(TTipoObjeto::Forma) {}
    TTipoForma Forma = TTipoForma::Retangulo;
    double Raio = 8;
};

class TTextoRico : public TObjetoRelatorio {
public:
    TTextoRico() : TObjetoRelatorio(TTipoObjeto::TextoRico) {}
    QList<TParagrafoTexto> Paragrafos;
    bool Expressoes = true;
    double FolgaX = 2;
    double FolgaY = 1;
    TEsticar Esticar = TEsticar::Nao;
    // Replaces the paragraphs with those of an RTF document; throws ERelatorio when it is
    // not readable.
    void CarregarRtf(const QByteArray& ARtf);
};

enum class TTipoBanda { Titulo, CabecalhoPagina, Dados, Filha, Sumario, RodapePagina };

class TBanda {
public:
    explicit TBanda(TTipoBanda ATipo) : Tipo(ATipo) {}
    TTipoBanda Tipo;
    QString Nome;
    double Topo = 0; // position in the designer; orders bands of one kind
    double Altura = 0;
    bool Esticar = false;         // grows with its stretching objects
    QString Conjunto;             // master data: the data set it repeats over
    int Linhas = 1;               // master data without a data set: how many times it prints
    QString Filha;                // the child band printed right after this one
    bool NovaPagina = false;      // starts on a new page
    bool NaPrimeiraPagina = true; // page header/footer
    bool NaUltimaPagina = true;
    std::vector<std::unique_ptr<TObjetoRelatorio>> Objetos;

    TMemo& NovoMemo(const QString& ANome, const QRectF& AArea, const QString& ATexto = {});
    TFigura& NovaFigura(const QString& ANome, const QRectF& AArea);
    TLinhaRelatorio& NovaLinha(const QString& ANome, const QRectF& AArea);
    TForma& NovaForma(const QString& ANome, const QRectF& AArea, TTipoForma AForma);
    TTextoRico& NovoTextoRico(const QString& ANome, const QRectF& AArea);
};

// One column of a list built in code: its heading, the field it shows and its width.
struct TColunaLista {
    QString Titulo;
    QString Campo;
    double Largura = 0;
};

// Lays AColunas out from the left edge: a heading each in ACabecalho ("T0", "T1", ...; 8 pt
// bold on pale blue, centred vertically, at ATopo and AAltura high) and a cell each in ADados
// ("C0", ...) showing its field of the band's data set, growing with the row's tallest cell
// and ruled below.
void DisporColunas(TBanda& ACabecalho, double ATopo, double AAltura, TBanda& ADados,
                   const QList<TColunaLista>& AColunas);

enum class TOrientacao { Retrato, Paisagem };

class TPaginaRelatorio {
public:
    QString Nome;
    double LarguraMm = 210;
    double AlturaMm = 297;
    double MargemEsquerda = 10; // mm
    double MargemDireita = 10;
    double MargemTopo = 10;
    double MargemBase = 10;
    // On the first page the report title comes before the page header.
    bool TituloAntesDoCabecalho = true;
    std::vector<std::unique_ptr<TBanda>> Bandas;

    TOrientacao Orientacao() const { return FOrientacao; }
    // Changing the orientation swaps width and height, as turning the sheet does.
    void DefinirOrientacao(TOrientacao AOrientacao);
    // Sets the paper in mm and keeps the orientation flag as it is.
    void DefinirPapel(double ALarguraMm, double AAlturaMm);
    void DefinirMargens(double AMm);
    void DefinirOrientacaoLida(TOrientacao AOrientacao) { FOrientacao = AOrientacao; }
    TBanda& NovaBanda(TTipoBanda ATipo, const QString& ANome, double AAltura);
    TBanda* Banda(const QString& ANome) const;

private:
    TOrientacao FOrientacao = TOrientacao::Retrato;
};
