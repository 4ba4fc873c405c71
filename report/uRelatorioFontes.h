#pragma once

// The one text measurement of the report engine. Every length is in report units (1/96 inch).
// Layout measures with these routines and stores the positioned fragments in the prepared
// pages; painting only draws those fragments, so what fits on screen fits on paper.

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPaintDevice;

// Registers the program's embedded fonts (RegistrarFontes), which include the measuring ones
// (Liberation Sans/Serif/Mono, Lato), and the family substitutes used by templates ("Arial",
// "Times New Roman", "Segoe UI", ...). Safe to call more than once; needs a QGuiApplication.
// Returns the measuring families that failed to load (empty when all loaded). Layout calls it
// on first use.
QStringList RegistrarFontesRelatorio();

// The embedded family a template's family name is measured with: the known substitutes, the
// embedded family itself, or Liberation Sans for anything else.
QString FamiliaRelatorio(const QString& AFamilia);

struct TFonteRelatorio {
    QString Familia = QStringLiteral("Arial");
    double Altura = 13; // character height (em size) in report units: 10 pt = 13.333...
    bool Negrito = false;
    bool Italico = false;
    bool Sublinhado = false;
    bool Riscado = false;
    QColor Cor = Qt::black;
    // Painted at exactly Altura, fractions included (Qt sizes glyphs in whole pixels of the
    // device, so 5 pt at 96 dpi would otherwise paint as 7 pixels). Layout still measures at
    // the rounded size: for single-line texts placed by the caller.
    bool Exata = false;

    static TFonteRelatorio DePontos(const QString& AFamilia, double APontos);
    double Pontos() const { return Altura * 72.0 / 96.0; }
    bool operator==(const TFonteRelatorio&) const = default;
};

// The QFont that measures AFonte at 96 dpi (hinting off).
QFont FonteMedida(const TFonteRelatorio& AFonte);
// The QFont that paints AFonte on ADispositivo when the painter's transform maps one logical
// unit to one report unit; the size is resolved against the device's resolution.
QFont FontePintura(const TFonteRelatorio& AFonte, const QPaintDevice* ADispositivo);

// A face at a size, by name: the same on every thread.
struct TFaceGlifos {
    QString Familia;
    QString Estilo;
    double Pixels = 0;
    int Peso = 0;
    QFont::Style Inclinacao = QFont::StyleNormal;
    QFont::HintingPreference Dicas = QFont::PreferDefaultHinting;

    static TFaceGlifos De(const QRawFont& AFonte);
    bool operator==(const TFaceGlifos&) const = default;
};

// Shaped glyphs as plain data, holding nothing of the thread that shaped them.
struct TGlifosSoltos {
    TFaceGlifos Face;
    QList<quint32> Indices;
    QList<QPointF> Posicoes;
    QGlyphRun::GlyphRunFlags Marcas;
};
QList<TGlifosSoltos> SoltarGlifos(const QList<QGlyphRun>& AGlifos);

// Glyphs shaped on another thread drawn with this thread's engines of the same faces at the
// same sizes: a font engine must not be used by two threads at once. One per thread.
class TFontesDaLinha {
public:
    // AOrigem (shaped with AFonte or a fallback face of it) on this thread's engine into
    // ADestino; false when this thread does not find the same face.
    bool Religar(const QGlyphRun& AOrigem, const TFonteRelatorio& AFonte, QGlyphRun& ADestino);
    bool Prender(const TGlifosSoltos& AGlifos, const TFonteRelatorio& AFonte,
                 QGlyphRun& ADestino);

private:
    const QRawFont& Local(const TFaceGlifos& AFace, const TFonteRelatorio& AFonte);
    struct TPar {
        QRawFont Origem;
        QRawFont Local; // invalid when not found
    };
    struct TFaceLocal {
        TFaceGlifos Face;
        QRawFont Local;
    };
    std::vector<TPar> FPares;
    std::vector<TFaceLocal> FFaces;
};

// Drops the measuring fonts this thread keeps (a pooled thread does so after each task).
void EsquecerFontesDaLinha();

// Width a memo needs (inside its gaps) to hold the text on one line.
double LarguraTexto(const QString& ATexto, const TFonteRelatorio& AFonte);
// Ascent + descent of one line of the font.
double AlturaLinha(const TFonteRelatorio& AFonte);

enum class TAlinhamento { Esquerda, Direita, Centro, Justificado };

struct TTrechoTexto {
    QString Texto;
    TFonteRelatorio Fonte;
};

struct TParagrafoTexto {
    QList<TTrechoTexto> Trechos;
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
    double RecuoEsquerdo = 0;
    double RecuoDireito = 0;
    double RecuoPrimeira = 0; // added to RecuoEsquerdo on the first line
    double EspacoAntes = 0;
    double EspacoDepois = 0;

    QString TextoSimples() const;
};

// A positioned piece of one line, in one font; Base is the start of its baseline.
struct TFragmentoTexto {
    QPointF Base;
    QString Texto;
    TFonteRelatorio Fonte;
    double Largura = 0;
    double Ascendente = 0;
    double Descendente = 0;
    // The shaped glyphs, positions relative to Base: painting draws them instead of shaping
    // the text again. Empty when the text must be shaped at painting time.
    QList<QGlyphRun> Glifos;
};

struct TTextoDisposto {
    QList<TFragmentoTexto> Fragmentos; // relative to the top left of the text box
    double Altura = 0;                 // height of all lines
    double Largura = 0;                // widest line
    int Linhas = 0;
};

// Lays out paragraphs in ALargura. With AQuebrar false every paragraph is one line.
// AEntrelinha is added between lines. Justified lines are split into words so that the
// stretched spaces survive painting; every other line gives one fragment per font run.
TTextoDisposto DisporTexto(const QList<TParagrafoTexto>& AParagrafos, double ALargura,
                           bool AQuebrar, double AEntrelinha);

// Size of a plain text laid out as a memo would: wrapped at words in ALargura, or on one line
// per paragraph when ALargura is 0.
QSizeF MedirTexto(const QString& ATexto, const TFonteRelatorio& AFonte, double ALargura = 0);

// Plain text (lines split at CR LF, CR or LF) as paragraphs of one font and alignment.
QList<TParagrafoTexto> ParagrafosSimples(const QString& ATexto, const TFonteRelatorio& AFonte,
                                         TAlinhamento AAlinhamento);
