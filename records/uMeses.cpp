/*
 * Reads month documents into typed months and decides what is owed, overdue or payable. TMes::Ler
 * does the conversion, and the questions build on each other: Atrasado and PodeReceber both rest
 * on Deve. The summary reads each document through the same path. Dates and references are
 * compared as text, which matches calendar order only while they keep the zero-padded year-first
 * form.
 */
#include "records/uMeses.h"

#include <QDate>

#include <array>

namespace {

struct TStatus {
    TSituacaoMes Situacao;
    const char* Texto;
};
// Serves both directions of the conversion. The states without a text of their own are left out,
// so the lookups fall through to their defaults.
const std::array<TStatus, 6> Status = {{{smAberta, "aberta"},
                                        {smParcial, "parcial"},
                                        {smVencida, "vencida"},
                                        {smPaga, "paga"},
                                        {smIsenta, "isenta"},
                                        {smCancelada, "cancelada"}}};

} // namespace

TSituacaoMes SituacaoDoStatus(const QString& AStatus) {
    for (const TStatus& s : Status)
        if (AStatus.compare(QLatin1String(s.Texto), Qt::CaseInsensitive) == 0)
            return s.Situacao;
    return smOutra;
}

QString StatusDaSituacao(TSituacaoMes ASituacao) {
    for (const TStatus& s : Status)
        if (s.Situacao == ASituacao)
            return QLatin1String(s.Texto);
    return {};
}

Currency ValorDoDocumento(const TJson& ADados, const QString& AChave) {
    // One corrupt document must not make a whole ledger unreadable.
    try {
        return Currency::DeDouble(JsonNumero(ADados, AChave));
    } catch (const EMoeda&) {
        return {};
    }
}

TJson ValorJson(Currency AValor) {
    // With four decimals, 12.00 has the raw value 120000 and leaves no remainder, so it is written
    // as 12; 12.50 leaves 5000 and is written as 12.5.
    if (AValor.Bruto() % Currency::Escala == 0)
        return TJson(AValor.Reais());
    return TJson(AValor.ParaDouble());
}

QString HojeTexto() {
    return DataParaGravar(QDate::currentDate());
}

TMes TMes::Livre(const QString& AReferencia) {
    TMes mes;
    mes.Referencia = AReferencia;
    return mes;
}

TMes TMes::Ler(const TJson& ADados) {
    TMes mes;
    mes.Referencia = JsonTexto(ADados, QStringLiteral("referencia"));
    mes.Situacao = SituacaoDoStatus(JsonTexto(ADados, QStringLiteral("status")));
    mes.Vencimento = JsonTexto(ADados, QStringLiteral("vencimento"));
    mes.Valor = ValorDoDocumento(ADados, QStringLiteral("valor"));
    mes.Saldo = ValorDoDocumento(ADados, QStringLiteral("saldo"));
    mes.Recebimento = JsonTexto(ADados, QStringLiteral("ultimoRecebimentoId"));
    return mes;
}

bool TMes::Deve() const {
    return (Situacao == smAberta || Situacao == smParcial || Situacao == smVencida) &&
           Saldo.Positivo();
}

// A due date equal to AHoje is not overdue yet. The empty check matters because empty text sorts
// before every date.
bool TMes::Atrasado(const QString& AHoje) const {
    return Deve() && (Situacao == smVencida || (!Vencimento.isEmpty() && Vencimento < AHoje));
}

bool TMes::PodeReceber() const {
    return Situacao == smLivre || Deve();
}

// Meaningful after PodeReceber; a month without a document has no balance to read.
Currency TMes::AReceber(Currency AValorDoMes) const {
    return Situacao == smLivre ? AValorDoMes : Saldo;
}

TMes TMeses::Mes(const QString& AReferencia) const {
    for (const TMes& mes : Itens)
        if (mes.Referencia == AReferencia)
            return mes;
    return TMes::Livre(AReferencia);
}

Currency TMeses::UltimoValor() const {
    const TMes* ultimo = nullptr;
    // "2024-01" sorts after "2023-12" as text. Items without a positive amount are skipped, and on
    // equal references the first one stays.
    for (const TMes& mes : Itens)
        if (mes.Valor.Positivo() && (!ultimo || mes.Referencia > ultimo->Referencia))
            ultimo = &mes;
    return ultimo ? ultimo->Valor : Currency();
}

void TResumoFinanceiro::Somar(const TJson& ADados, const QString& AHoje) {
    const TMes mes = TMes::Ler(ADados);
    // Leaves before any sum, so even an amount paid on such a month is not counted.
    if (mes.Situacao == smIsenta || mes.Situacao == smCancelada)
        return;
    Recebido += ValorDoDocumento(ADados, QStringLiteral("valorPago"));
    EmAberto += mes.Saldo;
    if (mes.Saldo.Positivo()) {
        ++Abertas;
        if (mes.Situacao == smVencida || (!mes.Vencimento.isEmpty() && mes.Vencimento < AHoje))
            ++Vencidas;
    }
}
