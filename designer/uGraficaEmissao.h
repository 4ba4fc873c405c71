#pragma once

// Print output of designs: each printed sheet becomes a report page holding a 300 dpi picture
// of the sheet and, over it, the texts that can print as real text (selectable and sharp
// wherever nothing overdraws, clips or fades them). Interface thread only; the preview window
// that shows the prepared report belongs to the windows.

#include "designer/uGraficaDesenho.h"
#include "documents/uRepositorio.h" // EModelo
#include "report/uRelatorio.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// The print resolution of designs.
constexpr double PontosPorPolegada = 300;

// The size in pixels of a picture of AMm at 300 dpi, rounded; EModelo when the picture would
// be larger than an A3 sheet at that resolution.
QSize PixelsDaFolha(double ALarguraMm, double AAlturaMm);
// One face at 300 dpi with every text, as the PNG of a face is written; EModelo when its
// picture is too large or cannot be allocated.
QImage ImagemDaFace(TPintor& APintor, const TModeloGrafico& AModelo, TFace AFace);

class TEmissorGrafica {
public:
    TEmissorGrafica();

    // Clears what the previous call built, then one report page per sheet of the design,
    // named ATitulo, prepared. EModelo "Não foi possível montar o documento." with the
    // engine's errors when preparing fails, or with the reason when a sheet's picture cannot
    // be made; the busy cursor shows meanwhile and is restored in every case.
    void Preparar(const TModeloGrafico& AModelo, TPintor& APintor, const QString& ATitulo);

    TRelatorio& Relatorio() { return *FRelatorio; }

    // The elements of a face on the sheet that print as real text (drawing order).
    static std::vector<const TElemento*> TextosVivos(TPintor& APintor,
                                                     const TModeloGrafico& AModelo, TFace AFace);

private:
    void Pagina(const TModeloGrafico& AModelo, TPintor& APintor, const TFolha& AFolha, int ANumero);

    std::unique_ptr<TRelatorio> FRelatorio;
};
