/*
 * Builds a query as one JSON object that each method extends in place, returning the same builder
 * so that calls can be chained. Filters, order and projected fields accumulate in arrays over
 * repeated calls, while the start, the end and the limit are single values where the last call
 * wins. ParaJson hands out what has been built so far.
 */
#include "backend/uConsulta.h"

namespace {

// Sorts after every character the indexed texts hold, so [texto, texto + U+F8FF] is a prefix range.
const QChar FimDoPrefixo(0xF8FF);

} // namespace

std::shared_ptr<IConsulta> TConsulta::Em(const QString& ACaminho) {
    return std::make_shared<TConsulta>(ACaminho);
}

TConsulta::TConsulta(const QString& ACaminho) : FRaiz(TJson::object()) {
    FRaiz["caminho"] = JsonChave(ACaminho);
}

TJson& TConsulta::Lista(const char* AChave) {
    // The array is created on first use, so a query without filters has no "filtros" key; anything
    // there that is not an array is replaced.
    auto it = FRaiz.find(AChave);
    if (it == FRaiz.end() || !it->is_array()) {
        JsonTrocar(FRaiz, QString::fromLatin1(AChave), TJson::array());
        it = FRaiz.find(AChave);
    }
    return *it;
}

IConsulta& TConsulta::Onde(const QString& ACampo, const QString& AOperador, const QString& AValor) {
    TJson filtro = TJson::object();
    filtro["campo"] = JsonChave(ACampo);
    filtro["op"] = JsonChave(AOperador);
    filtro["valor"] = JsonChave(AValor);
    Lista("filtros").push_back(std::move(filtro));
    return *this;
}

IConsulta& TConsulta::OrdenarPor(const QString& ACampo) {
    TJson ordem = TJson::object();
    ordem["campo"] = JsonChave(ACampo);
    ordem["desc"] = false;
    Lista("ordem").push_back(std::move(ordem));
    return *this;
}

IConsulta& TConsulta::ComecaPor(const QString& ATexto) {
    TJson inicio = TJson::object();
    inicio["valores"] = TJson::array({JsonChave(ATexto)});
    inicio["incluir"] = true;
    TJson fim = TJson::object();
    // "Mar" gives the range "Mar" to "Mar" + U+F8FF with both ends included: "Mar" and "Maria"
    // fall inside, "Mas" after it.
    fim["valores"] = TJson::array({JsonChave(ATexto + FimDoPrefixo)});
    fim["incluir"] = true;
    JsonTrocar(FRaiz, QStringLiteral("inicio"), std::move(inicio));
    JsonTrocar(FRaiz, QStringLiteral("fim"), std::move(fim));
    return *this;
}

IConsulta& TConsulta::Depois(const QString& AValor, const QString& ADocumento) {
    TJson inicio = TJson::object();
    inicio["valores"] = TJson::array({JsonChave(AValor)});
    if (!ADocumento.isEmpty())
        inicio["doc"] = JsonChave(ADocumento);
    inicio["incluir"] = false;
    // Replaces the start set by ComecaPor but keeps its end, so paging stays within the prefix.
    // Call it after ComecaPor; the other way round the cursor is lost.
    JsonTrocar(FRaiz, QStringLiteral("inicio"), std::move(inicio));
    return *this;
}

IConsulta& TConsulta::Limite(int AQuantidade) {
    JsonTrocar(FRaiz, QStringLiteral("limite"), AQuantidade);
    return *this;
}

IConsulta& TConsulta::Campos(const QStringList& ANomes) {
    // An empty ANomes still creates "campos" as an empty array.
    TJson& campos = Lista("campos");
    for (const QString& nome : ANomes)
        campos.push_back(JsonChave(nome));
    return *this;
}

TJson TConsulta::ParaJson() const {
    return FRaiz;
}
