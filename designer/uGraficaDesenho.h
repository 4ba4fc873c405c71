#pragma once

// Drawing of designs filled with field data: one face into a rectangle, or a whole printed
// sheet, on any QPainter whose transform makes one world unit one millimetre (the print output
// scales to 300 dpi, the canvas by its zoom). Also how the faces of a design are placed on
// printed sheets, and the collection of decoded images a design needs. Interface thread only.

#include "designer/uGrafica.h"
#include "designer/uGraficaTexto.h"
#include "ui/uImagem.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <map>
#include <memory>
#include <set>
#include <vector>

class IDadosGrafica;
class QPainter;
class QPainterPath;

// Decoded images by address; an address may hold nothing (bytes that did not decode).
class TAcervo {
public:
    // Decodes with TImagem::Tentar and stores under the address, replacing what was there.
    void Incluir(const QString& AEndereco, const QByteArray& AConteudo);
    void Incluir(const QList<QPair<QString, QByteArray>>& AImagens);
    // The photo under "foto" and the logo under "logo".
    void Incluir(const IDadosGrafica& ADados);
    // The image, or nullptr.
    const TImagem* Obter(const QString& AEndereco) const;
    // The addresses, in order, without an entry yet (an entry holding nothing counts).
    QStringList Faltam(const QStringList& AEnderecos) const;

private:
    std::map<QString, std::unique_ptr<TImagem>> FItens;
};

struct TFaceNaFolha {
    TFace Face = TFace::fcFrente;
    QRectF Area; // on the sheet, mm; the face is drawn at its own size scaled into it
};

struct TFolha {
    double Largura = 210; // mm
    double Altura = 297;
    std::vector<TFaceNaFolha> Faces;
    bool MarcasDeCorte = false;

    // The printed sheets of a design. ID cards: A4 with crop marks, the back beside the front
    // when both fit across the sheet, else below it when that fits, else on a sheet of its
    // own; a face larger than A4 gets a sheet of its own size. Forms and documents: one sheet
    // per face; a landscape A4 or A5 page goes on the top half of a portrait A4 sheet, scaled
    // as a whole; any other page on a sheet of its own size.
    static std::vector<TFolha> De(const TModeloGrafico& AModelo);
};

class TPintor {
public:
    // Elements whose text is not drawn (their boxes, fills and borders are).
    using TSemTexto = std::set<const TElemento*>;

    TPintor(std::shared_ptr<IDadosGrafica> ADados, const TAcervo* AAcervo);

    const std::shared_ptr<IDadosGrafica>& Dados() const { return FDados; }
    void DefinirDados(std::shared_ptr<IDadosGrafica> ADados) { FDados = std::move(ADados); }
    TDiagramador& Diagramador() { return FDiagramador; }

    // Anti-aliased drawing and text, smooth image scaling.
    static void Preparar(QPainter& APincel);
    // The element's rectangle in the face rectangle APagina.
    static QRectF Area(const TElemento& AElemento, const QRectF& APagina);
    // A colour "#RRGGBB" or "#RGB" (the "#" may be left out) with alpha from the opacity
    // (clamped to 0..1, at least 1 of 255); 0 for anything else: nothing is painted.
    static QRgb Cor(const QString& AHex, double AOpacidade);
    static bool Visivel(const QString& ACor) { return Cor(ACor, 1) != 0; }
    // The colour of a style key: its value when it is a colour, else the key's default.
    static QRgb CorDoEstilo(const TAtributos& AEstilo, const QString& AChave, double AOpacidade);
    // The colour of a run: its text, else the default text colour.
    static QRgb CorDoTexto(const QString& ACor, double AOpacidade);

    void Face(QPainter& APincel, const TModeloGrafico& AModelo, TFace AFace, const QRectF& AArea,
              const TSemTexto* ASemTexto = nullptr);
    // Clears to white, draws every face into its area, then the crop marks, which never cover
    // another face.
    void Folha(QPainter& APincel, const TModeloGrafico& AModelo, const TFolha& AFolha,
               const TSemTexto* ASemTexto = nullptr);
    // The text runs of an element as drawn (page coordinates of APagina).
    QList<TTrecho> Trechos(const TElemento& AElemento, const QRectF& APagina);

    // The transform from the face's own page (0, 0, width, height in mm) to its area on the
    // sheet.
    static QTransform NaFolha(const TModeloGrafico& AModelo, const TFaceNaFolha& AFace);
    // The data a QR code carries: "MAT:" + registration + "|CPF:" + the CPF's digits.
    QString DadosDoQr() const;

private:
    void Fundo(QPainter& APincel, const TModeloGrafico& AModelo, TFace AFace, const QRectF& AArea);
    void Elemento(QPainter& APincel, const TElemento& AElemento, const QRectF& APagina,
                  bool ATexto);
    void Imagem(QPainter& APincel, const TImagem* AImagem, const QRectF& ARet,
                const QString& AAjuste, QRgb APlaceholder, double AOpacidade);
    void Qr(QPainter& APincel, const QRectF& ARet, double AOpacidade);
    void Borda(QPainter& APincel, const QRectF& ARet, const double ARaios[4], QRgb ACor,
               double ALargura);
    void Moldura(QPainter& APincel, const TElemento& AElemento, const QRectF& ARet,
                 double AOpacidade);
    void Texto(QPainter& APincel, const TElemento& AElemento, const QRectF& ARet,
               double AOpacidade);
    QList<TTrecho> TrechosEm(const TElemento& AElemento, const QRectF& ARet);
    void Marcas(QPainter& APincel, const QRectF& AFace);

    std::shared_ptr<IDadosGrafica> FDados;
    const TAcervo* FAcervo;
    TDiagramador FDiagramador;
};

// The rounded rectangle of ARet with corner radii in mm (top-left, top-right, bottom-right,
// bottom-left), each at most half the smaller side; below 0.01 mm a corner is sharp.
QPainterPath RetanguloArredondado(const QRectF& ARet, const double ARaios[4]);
// The four corner radii of an element's estilo, in mm.
void RaiosDoEstilo(const TAtributos& AEstilo, double ARaios[4]);
// Draws one run with the painter's transform, at the device's own resolution.
void DesenharTrecho(QPainter& APincel, TMedidor& AMedidor, const TTrecho& ATrecho, QRgb ACor);
