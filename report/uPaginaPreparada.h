#pragma once

// The prepared result: pages of positioned texts, pictures, lines and boxes, in report units
// (1/96 inch) from the top left of the sheet. The renderer paints exactly this; tests assert
// on it.

#include "report/uRelatorioFontes.h"

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

enum class TTipoItem { Texto, Figura, Linha, Caixa, Elipse, Poligono };

struct TItemPreparado {
    TTipoItem Tipo = TTipoItem::Texto;
    QString Objeto; // name of the template object it came from
    QRectF Area;    // the box; for a text, its fragment (top = baseline - ascent)
    QRectF Recorte; // painting is clipped to it when not null
    // Texto
    QString Texto;
    TFonteRelatorio Fonte;
    double Base = 0; // baseline y
    // Shaped glyphs from Area.left() on the baseline, when known. Their fonts belong to the
    // thread that prepared the report: paint on that thread (the interface thread), or on
    // another through TFontesDaLinha.
    QList<QGlyphRun> Glifos;
    // Figura
    QImage Imagem;
    // Linha (Area unused), outline of boxes, ellipses and polygons
    QLineF Linha;
    QPolygonF Pontos;
    QColor Cor = Qt::transparent; // stroke; transparent = none
    double Espessura = 1;
    Qt::PenStyle Estilo = Qt::SolidLine;
    QColor Fundo = Qt::transparent;
    double Raio = 0; // rounded boxes

    void Deslocar(double ADx, double ADy);
};

class TPaginaPreparada {
public:
    double Largura = 0; // report units
    double Altura = 0;
    double LarguraMm = 210;
    double AlturaMm = 297;
    int Numero = 0; // 1-based across the whole report
    std::vector<TItemPreparado> Itens;

    // The texts in painting order.
    QStringList Textos() const;
    // The text of one object as printed: its fragments in order, "\n" between lines.
    QString TextoDe(const QString& AObjeto) const;
    // The first text fragment that contains ATexto, or null.
    const TItemPreparado* Procurar(const QString& ATexto) const;
    // Every item of a template object.
    std::vector<const TItemPreparado*> ItensDe(const QString& AObjeto) const;
};
