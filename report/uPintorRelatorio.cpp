/*
 * Paints prepared pages with a QPainter. The two public overloads feed one private routine, whose
 * AFontes is null when the stored glyph runs can be drawn as they are. That routine lays the
 * highlight boxes first and then the items in list order, so later items cover earlier ones. Text
 * is drawn from ready glyph runs where they can be used and is otherwise shaped again from its
 * string. The caller's painter state is saved at the start and put back at the end.
 */
#include "report/uPintorRelatorio.h"

#include <QPainter>
#include <QPainterPath>

void TPintorRelatorio::Pintar(QPainter& APintor, const TPaginaPreparada& APagina,
                              const QList<QRectF>& AMarcas) {
    Pintar(APintor, APagina, AMarcas, nullptr);
}

void TPintorRelatorio::Pintar(QPainter& APintor, const TPaginaPreparada& APagina,
                              TFontesDaLinha& AFontes) {
    Pintar(APintor, APagina, {}, &AFontes);
}

namespace {

// The item's runs on this thread's engines, or false when one of them has no match here.
bool Religados(const TItemPreparado& AItem, TFontesDaLinha& AFontes, QList<QGlyphRun>& AGlifos) {
    // Each run needs a slot to be written into. After an early false the list is only partly
    // filled, so the caller must not draw it.
    AGlifos.resize(AItem.Glifos.size());
    for (qsizetype i = 0; i < AItem.Glifos.size(); ++i)
        if (!AFontes.Religar(AItem.Glifos[i], AItem.Fonte, AGlifos[i]))
            return false;
    return true;
}

} // namespace

void TPintorRelatorio::Pintar(QPainter& APintor, const TPaginaPreparada& APagina,
                              const QList<QRectF>& AMarcas, TFontesDaLinha* AFontes) {
    // Lives outside the loop because glifos may point at it while an item is drawn; the next
    // item's Religados overwrites it.
    QList<QGlyphRun> religados;
    APintor.save();
    APintor.setRenderHint(QPainter::Antialiasing, true);
    APintor.setRenderHint(QPainter::TextAntialiasing, true);
    APintor.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Drawn before the items so that the text stays on top of the translucent yellow. Each box
    // grows by one unit per side: 50 x 12 becomes 52 x 14.
    for (const QRectF& marca : AMarcas)
        APintor.fillRect(marca.adjusted(-1, -1, 1, 1), QColor(255, 230, 0, 160));
    for (const TItemPreparado& item : APagina.Itens) {
        const QList<QGlyphRun>* glifos = &item.Glifos;
        if (AFontes && !item.Glifos.isEmpty())
            glifos = Religados(item, *AFontes, religados) ? &religados : nullptr;
        // True when the text has no stored runs or when one of them found no match on this thread;
        // a single miss has the whole text shaped again.
        const bool moldar = item.Tipo == TTipoItem::Texto && (!glifos || glifos->isEmpty());
        // Saving the painter's state costs a state block per item in a PDF; only clips and
        // the scaled exact-size text need one.
        const bool salvar = !item.Recorte.isNull() || moldar;
        // Items drawn without a save leave their pen, brush and font on the painter, so each case
        // below must set the ones it uses.
        if (salvar)
            APintor.save();
        // Intersecting keeps a clip the caller has already set in force.
        if (!item.Recorte.isNull())
            APintor.setClipRect(item.Recorte, Qt::IntersectClip);
        QPen caneta(Qt::NoPen);
        if (item.Cor.alpha() > 0) {
            caneta = QPen(item.Cor, item.Espessura, item.Estilo, Qt::FlatCap, Qt::MiterJoin);
            caneta.setCosmetic(false);
        }
        const QBrush pincel = item.Fundo.alpha() > 0 ? QBrush(item.Fundo) : QBrush(Qt::NoBrush);
        switch (item.Tipo) {
        case TTipoItem::Texto:
            APintor.setPen(item.Fonte.Cor);
            if (!moldar) {
                // Shaped once at layout, in the measuring font's design metrics.
                for (const QGlyphRun& trecho : *glifos)
                    APintor.drawGlyphRun(QPointF(item.Area.left(), item.Base), trecho);
            } else if (item.Fonte.Exata && item.Fonte.Altura > 0) {
                // A whole-pixel reference size scaled to the height keeps its fraction.
                constexpr int referencia = 200;
                QFont fonte = FontePintura(item.Fonte, APintor.device());
                // setPixelSize takes an integer, so a height of 13.5 is drawn as 200 pixels scaled
                // by 0.0675.
                fonte.setPixelSize(referencia);
                // Moves before scaling, so that the position stays in report units; the text then
                // starts at (0, 0).
                APintor.translate(item.Area.left(), item.Base);
                APintor.scale(item.Fonte.Altura / referencia, item.Fonte.Altura / referencia);
                APintor.setFont(fonte);
                APintor.drawText(QPointF(0, 0), item.Texto);
            } else {
                APintor.setFont(FontePintura(item.Fonte, APintor.device()));
                APintor.drawText(QPointF(item.Area.left(), item.Base), item.Texto);
            }
            break;
        case TTipoItem::Figura:
            APintor.drawImage(item.Area, item.Imagem);
            break;
        case TTipoItem::Linha:
            APintor.setPen(caneta);
            APintor.drawLine(item.Linha);
            break;
        case TTipoItem::Caixa:
            APintor.setPen(caneta);
            APintor.setBrush(pincel);
            if (item.Raio > 0)
                APintor.drawRoundedRect(item.Area, item.Raio, item.Raio);
            else if (caneta.style() == Qt::NoPen)
                APintor.fillRect(item.Area, pincel);
            else
                APintor.drawRect(item.Area);
            break;
        case TTipoItem::Elipse:
            APintor.setPen(caneta);
            APintor.setBrush(pincel);
            APintor.drawEllipse(item.Area);
            break;
        case TTipoItem::Poligono:
            APintor.setPen(caneta);
            APintor.setBrush(pincel);
            APintor.drawPolygon(item.Pontos);
            break;
        }
        if (salvar)
            APintor.restore();
    }
    APintor.restore();
}
