#pragma once

// Text layout of the text and field elements of designs: placeholders filled, the text broken
// into words and lines, aligned, and emitted as positioned runs in millimetres on the page.
// The canvas, the previews and the print output all draw the same runs, and the runs are
// measured with the same fonts and settings that draw them (the program's embedded set), so a
// design looks the same on screen and on paper. Interface thread only.

#include "designer/uGrafica.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class IDadosGrafica;

// 1 pt in mm.
constexpr double MmPorPonto = 25.4 / 72.0;

struct TFonteTexto {
    QString Familia; // resolved to an embedded family
    double Pontos = 12;
    int Estilo = 0; // bits: 1 bold, 2 italic, 4 underline

    static constexpr int Negrito = 1;
    static constexpr int Italico = 2;
    static constexpr int Sublinhado = 4;
    bool operator==(const TFonteTexto&) const = default;
};

// One drawn run: top-left corner and measured size in mm, page coordinates.
struct TTrecho {
    QString Texto;
    double X = 0;
    double Y = 0;
    double Largura = 0;
    double Altura = 0;
    TFonteTexto Fonte;
    QString Cor; // as in the element's estilo.color
};

class TMedidor {
public:
    TMedidor();

    // The embedded family a design's family name is drawn with: the family itself, its known
    // substitute, or the one that stands for "Arial" when it is empty or unknown.
    static QString Instalada(const QString& AFamilia);
    // Fonts are measured and drawn at this em in pixels, scaled to their size: Qt sizes glyphs
    // in whole pixels, so a small or fractional size would otherwise measure and draw off.
    static constexpr int Referencia = 200;
    // AFonte's family and style at the reference size, hinting off.
    static QFont Fonte(const TFonteTexto& AFonte);

    // Advance width of the text in mm, trailing spaces included.
    double Largura(const QString& ATexto, const TFonteTexto& AFonte);
    // Line height (ascent + descent) in mm, from the regular style of the family.
    double Altura(const TFonteTexto& AFonte);
    // Ascent in mm of the font's own style: where the baseline sits below a run's top.
    double Ascendente(const TFonteTexto& AFonte);

    // Widths are cached per family, style and text; past this many entries the cache is
    // emptied at once.
    static constexpr int MaximoCache = 20000;
    int TamanhoCache() const { return int(FLarguras.size()); }

private:
    QFont FonteMedida(const QString& AFamilia, int AEstilo) const;

    QImage FTela; // the measuring surface
    QHash<QString, double> FLarguras;
    QHash<QString, double> FAlturas;
    QHash<QString, double> FAscendentes;
};

class TDiagramador {
public:
    struct TPedaco {
        QString Texto;
        TFonteTexto Fonte;
    };
    struct TPalavra {
        QList<TPedaco> Pedacos;
        double Largura = 0;
        double Espaco = 0;
        bool NovoParagrafo = false;
    };

    TDiagramador();

    // The runs of a text or field element laid out in AArea (mm, page coordinates).
    QList<TTrecho> Montar(const TElemento& AElemento, const IDadosGrafica& ADados,
                          const QRectF& AArea);
    // The single run of a field's floating caption.
    TTrecho MontarTitulo(const TElemento& AElemento, const QRectF& AArea);
    // The font of an element's estilo; AForcarNegrito makes it bold.
    static TFonteTexto FonteDoEstilo(const TAtributos& AEstilo, bool AForcarNegrito);

    // The words of pieces with letter spacing ALetra (mm), and the first word of each line in
    // the width ALargura with the first-line indent ARecuo (mm).
    QList<TPalavra> Palavras(const QList<TPedaco>& APedacos, double ALetra);
    static QList<int> Linhas(const QList<TPalavra>& APalavras, double ALargura, double ARecuo);

    TMedidor& Medidor() { return *FMedidor; }

private:
    double LarguraDoPedaco(const QString& ATexto, const TFonteTexto& AFonte, double ALetra);

    std::unique_ptr<TMedidor> FMedidor;
};
