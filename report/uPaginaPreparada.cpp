/*
 * Shifts prepared items and answers questions about a page by scanning Itens in stored order.
 * Object names and searched text are compared without regard to case. The item pointers handed out
 * point into Itens, so they hold only until that vector is changed.
 */
#include "report/uPaginaPreparada.h"

#include <cmath>

// Moves every coordinate whatever the item's type. Glifos needs no change, being placed from
// Area.left() and Base.
void TItemPreparado::Deslocar(double ADx, double ADy) {
    Area.translate(ADx, ADy);
    if (!Recorte.isNull())
        Recorte.translate(ADx, ADy);
    Base += ADy;
    Linha.translate(ADx, ADy);
    Pontos.translate(ADx, ADy);
}

QStringList TPaginaPreparada::Textos() const {
    QStringList textos;
    for (const TItemPreparado& item : Itens)
        if (item.Tipo == TTipoItem::Texto)
            textos << item.Texto;
    return textos;
}

QString TPaginaPreparada::TextoDe(const QString& AObjeto) const {
    QString texto;
    const TItemPreparado* anterior = nullptr;
    for (const TItemPreparado& item : Itens) {
        if (item.Tipo != TTipoItem::Texto || item.Objeto.compare(AObjeto, Qt::CaseInsensitive) != 0)
            continue;
        if (anterior) {
            // Baselines 100 and 115 give a line break; on one baseline, a gap of 4 gives a space
            // and a gap of 0.2 joins the fragments directly.
            if (std::abs(item.Base - anterior->Base) > 0.5)
                texto += QLatin1Char('\n');
            else if (item.Area.left() - anterior->Area.right() > 0.5)
                texto += QLatin1Char(' '); // words of a justified line
        }
        texto += item.Texto;
        anterior = &item;
    }
    return texto;
}

const TItemPreparado* TPaginaPreparada::Procurar(const QString& ATexto) const {
    for (const TItemPreparado& item : Itens)
        if (item.Tipo == TTipoItem::Texto && item.Texto.contains(ATexto, Qt::CaseInsensitive))
            return &item;
    return nullptr;
}

std::vector<const TItemPreparado*> TPaginaPreparada::ItensDe(const QString& AObjeto) const {
    std::vector<const TItemPreparado*> itens;
    for (const TItemPreparado& item : Itens)
        if (item.Objeto.compare(AObjeto, Qt::CaseInsensitive) == 0)
            itens.push_back(&item);
    return itens;
}
