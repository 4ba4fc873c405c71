/*
 * Loads a tenant's ledger into maps keyed by document id and compares the collections with one
 * another. ConferirLivro reads five collections through LerColecao, indexes the audit entries,
 * then goes through payments, cash entries, receipt numbers and months, matching each against what
 * was indexed or summed before. What it finds is gathered as text in a TBalanco, so one run
 * reports several faults together. Fotografar uses the same reader to turn the collections of
 * ColecoesDoLivro into one comparable text. The collections are read by separate queries, so the
 * ledger should be at rest while a check or a picture is taken.
 */
#pragma once

// Reading a tenant's whole ledger back and checking that it balances: every receipt number
// once, each payment with its cash entry and audit entry, each reversal with its exit and audit
// entry, each month holding what its payments hold, and the cash equal to payments minus
// reversals plus fees. Shared by the fee tests and the fee benchmark.

#include "backend/uConsulta.h"
#include "backend/uJson.h"
#include "backend/uZuviApi.h"
#include "records/uMeses.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// Holds its own copy of the fields, so it outlives the result page it was read from.
struct TDocumentoLido {
    TJson Dados;
    QString Versao;
};

// Every document of a collection, by id, read in pages ordered by id.
inline std::map<QString, TDocumentoLido> LerColecao(IZuviApi& AApi, const QString& ACaminho) {
    std::map<QString, TDocumentoLido> docs;
    QString ultimo;
    for (;;) {
        std::shared_ptr<IConsulta> q = TConsulta::Em(ACaminho);
        q->OrdenarPor(QStringLiteral("__name__"));
        // Must equal the number compared with Quantidade() below: with a smaller limit the first
        // page would already look like the last one.
        q->Limite(1000);
        // The first page has no cursor; later pages start after the last id already read.
        if (!ultimo.isEmpty())
            q->Depois(ultimo);
        const std::shared_ptr<IResultado> r = AApi.Consultar(*q);
        // A document without data is kept with a default TJson, so its id still counts in the
        // checks.
        for (int i = 0; i < r->Quantidade(); ++i)
            docs[r->Id(i)] = {r->Dados(i) ? *r->Dados(i) : TJson(), r->Versao(i)};
        // A short page ends the reading. 2500 documents come as 1000, 1000 and 500; exactly 2000
        // need a third, empty page to show the end.
        if (r->Quantidade() < 1000)
            return docs;
        ultimo = r->Id(r->Quantidade() - 1);
    }
}

// Also lists the members and their search index, which ConferirLivro does not read, so a picture
// notices writes to them too.
inline const QStringList& ColecoesDoLivro() {
    static const QStringList colecoes = {
        QStringLiteral("representados"),    QStringLiteral("search_index_representados"),
        QStringLiteral("mensalidades"),     QStringLiteral("recebimentos"),
        QStringLiteral("movimentos_caixa"), QStringLiteral("auditoria_financeira"),
        QStringLiteral("contadores")};
    return colecoes;
}

// Every document of the ledger's collections with its version stamp, as one text: two equal
// pictures mean nothing was written in between.
inline QString Fotografar(IZuviApi& AApi, const QString& ARaiz) {
    // The fixed collection order and the sorted map make the text repeatable. The version stamp
    // reveals a rewrite that left the fields equal but changed the stamp.
    QString foto;
    for (const QString& c : ColecoesDoLivro())
        for (const auto& [id, doc] : LerColecao(AApi, ARaiz + QLatin1Char('/') + c))
            foto += c + QLatin1Char('/') + id + QLatin1Char(' ') + doc.Versao + QLatin1Char(' ') +
                    QString::fromUtf8(JsonEscrever(doc.Dados)) + QLatin1Char('\n');
    return foto;
}

// An empty Problemas means that every check passed. Recebido and Pagamentos include payments
// reversed later; Estornado and Estornos count those again, to be subtracted.
struct TBalanco {
    QStringList Problemas;
    qint64 UltimoRecibo = 0;
    int Pagamentos = 0, Estornos = 0, Taxas = 0;
    Currency Recebido, Estornado, EmTaxas, Caixa;
};

// Example: payments of 50 and 30, the 30 reversed, and a fee of 10 give Recebido 80, Estornado 30
// and EmTaxas 10. The cash entries +50, +30, -30 and +10 add up to 60, which is 80 - 30 + 10.
inline TBalanco ConferirLivro(IZuviApi& AApi, const QString& ARaiz) {
    TBalanco b;
    auto ler = [&](const char* AColecao) {
        return LerColecao(AApi, ARaiz + QLatin1Char('/') + QLatin1String(AColecao));
    };
    const auto meses = ler("mensalidades");
    const auto pagamentos = ler("recebimentos");
    const auto caixa = ler("movimentos_caixa");
    const auto auditoria = ler("auditoria_financeira");
    const auto contadores = ler("contadores");
    // Keeps the first 50 messages; the checks and sums go on after that.
    auto problema = [&b](const QString& ATexto) {
        if (b.Problemas.size() < 50)
            b.Problemas << ATexto;
    };
    auto valor = [](const TJson& ADados, const char* AChave) {
        return ValorDoDocumento(ADados, QString::fromLatin1(AChave));
    };
    auto texto = [](const TJson& ADados, const char* AChave) { return JsonTexto(ADados, AChave); };

    // Without the counter document UltimoRecibo stays 0, and then any receipt number found is
    // reported as out of range.
    if (const auto it = contadores.find(QStringLiteral("recibos")); it != contadores.end())
        b.UltimoRecibo =
            static_cast<qint64>(JsonNumero(it->second.Dados, QStringLiteral("ultimo")));

    // Audit entries by what they record.
    QMap<QString, QStringList> audRecebimento, audEstorno, audTaxa;
    // Ids are gathered in lists and not as single values, so a duplicate audit entry shows as a
    // size of 2 where 1 is expected.
    for (const auto& [id, d] : auditoria) {
        const QString tipo = texto(d.Dados, "tipo");
        if (tipo == QLatin1String("recebimento_mensalidade"))
            audRecebimento[texto(d.Dados, "recebimentoId")] << id;
        else if (tipo == QLatin1String("estorno_mensalidade"))
            audEstorno[texto(d.Dados, "recebimentoId")] << id;
        else if (tipo == QLatin1String("movimento_caixa_criado"))
            audTaxa[texto(d.Dados, "movimentoId")] << id;
        else
            problema(QStringLiteral("auditoria %1 de tipo desconhecido %2").arg(id, tipo));
    }

    // Receipt numbers: one member per month receipt, one cash entry per fee receipt.
    QMap<qint64, QSet<QString>> donos;
    // Converting the number back to text rejects other spellings of it: "007" parses as 7 but does
    // not equal "7". A rejected number gets no owner in donos.
    auto numero = [&](const QString& ANumero, const QString& ADono, const QString& AOnde) {
        bool ok = false;
        const qint64 n = ANumero.toLongLong(&ok);
        if (!ok || n < 1 || n > b.UltimoRecibo || QString::number(n) != ANumero)
            problema(QStringLiteral("%1: recibo \"%2\" fora de 1..%3")
                         .arg(AOnde, ANumero)
                         .arg(b.UltimoRecibo));
        else
            donos[n].insert(ADono);
    };

    // Sums by month id the payments that were not reversed, for comparison with valorPago further
    // down.
    QMap<QString, Currency> pagoPorMes;
    for (const auto& [id, d] : pagamentos) {
        const Currency a = valor(d.Dados, "valorRecebido");
        const bool estornado = JsonLogico(d.Dados, QStringLiteral("estornado"));
        ++b.Pagamentos;
        b.Recebido += a;
        // The payments of one receipt share member, date and form.
        numero(texto(d.Dados, "reciboNumero"),
               QStringLiteral("meses:") + texto(d.Dados, "representadoId") + QLatin1Char('|') +
                   texto(d.Dados, "dataPagamento") + QLatin1Char('|') +
                   texto(d.Dados, "formaPagamento"),
               QStringLiteral("pagamento ") + id);
        // The cash entry's id derives from the payment's: payment abc has its entry in
        // mensalidade_abc and its reversal in estorno_abc.
        const auto entrada = caixa.find(QStringLiteral("mensalidade_") + id);
        if (entrada == caixa.end() ||
            texto(entrada->second.Dados, "tipo") != QLatin1String("entrada") ||
            valor(entrada->second.Dados, "valor") != a)
            problema(QStringLiteral("pagamento %1 sem a entrada de caixa certa").arg(id));
        if (audRecebimento.value(id).size() != 1)
            problema(QStringLiteral("pagamento %1 com %2 auditorias de recebimento")
                         .arg(id)
                         .arg(audRecebimento.value(id).size()));
        // Looked up for every payment: a reversed one must have this exit, any other must not.
        const auto saida = caixa.find(QStringLiteral("estorno_") + id);
        if (estornado) {
            ++b.Estornos;
            b.Estornado += a;
            if (saida == caixa.end() ||
                texto(saida->second.Dados, "tipo") != QLatin1String("saida") ||
                valor(saida->second.Dados, "valor") != a)
                problema(QStringLiteral("estorno de %1 sem a saída de caixa certa").arg(id));
            if (audEstorno.value(id).size() != 1)
                problema(QStringLiteral("estorno de %1 com %2 auditorias")
                             .arg(id)
                             .arg(audEstorno.value(id).size()));
        } else {
            if (saida != caixa.end() || audEstorno.contains(id))
                problema(QStringLiteral("pagamento %1 com estorno sem estar estornado").arg(id));
            pagoPorMes[texto(d.Dados, "mensalidadeId")] += a;
        }
    }

    for (const auto& [id, d] : caixa) {
        const Currency v = valor(d.Dados, "valor");
        const QString tipo = texto(d.Dados, "tipo");
        // Values are stored unsigned by direction, so tipo gives the sign; whatever is not "saida"
        // is added.
        b.Caixa += tipo == QLatin1String("saida") ? -v : v;
        const QString origem = texto(d.Dados, "origem");
        if (origem == QLatin1String("manual")) {
            ++b.Taxas;
            b.EmTaxas += v;
            numero(texto(d.Dados, "reciboNumero"), QStringLiteral("taxa:") + id,
                   QStringLiteral("taxa ") + id);
            // Comparing with a list of one id demands a single audit entry, and one whose own id
            // equals that of the cash entry.
            if (audTaxa.value(id) != QStringList{id})
                problema(QStringLiteral("taxa %1 sem a sua auditoria").arg(id));
        } else if (origem == QLatin1String("mensalidade")) {
            // The opposite direction of the payment loop: finds entries whose payment is absent,
            // or whose id and recebimentoId disagree.
            if (pagamentos.count(texto(d.Dados, "recebimentoId")) == 0 ||
                id != QStringLiteral("mensalidade_") + texto(d.Dados, "recebimentoId"))
                problema(QStringLiteral("entrada %1 sem pagamento").arg(id));
        } else if (origem == QLatin1String("estorno_mensalidade")) {
            if (pagamentos.count(texto(d.Dados, "recebimentoId")) == 0 ||
                id != QStringLiteral("estorno_") + texto(d.Dados, "recebimentoId"))
                problema(QStringLiteral("saída %1 sem pagamento").arg(id));
        } else {
            problema(QStringLiteral("movimento %1 de origem desconhecida %2").arg(id, origem));
        }
    }
    for (const QString& id : audRecebimento.keys())
        if (pagamentos.count(id) == 0)
            problema(QStringLiteral("auditoria de recebimento sem pagamento %1").arg(id));
    for (const QString& id : audTaxa.keys())
        if (caixa.count(id) == 0)
            problema(QStringLiteral("auditoria de taxa sem movimento %1").arg(id));

    // A receipt for three months leaves three payments with the same owner key, so the set holds
    // one. Zero owners is a gap in the numbering; two means that different receipts share a
    // number.
    for (qint64 n = 1; n <= b.UltimoRecibo; ++n)
        if (donos.value(n).size() != 1)
            problema(QStringLiteral("recibo %1 usado %2 vezes").arg(n).arg(donos.value(n).size()));

    // Each month holds what its payments that stand hold.
    for (const auto& [id, d] : meses) {
        const Currency pago = valor(d.Dados, "valorPago");
        // A month without standing payments has no key in pagoPorMes and is compared with a
        // default Currency.
        if (pago != pagoPorMes.value(id))
            problema(QStringLiteral("mês %1 com valorPago %2 e pagamentos de %3")
                         .arg(id, pago.ParaTexto(), pagoPorMes.value(id).ParaTexto()));
        const QString ultimo = texto(d.Dados, "ultimoRecebimentoId");
        // A month with money paid must point to a payment that exists, still stands and belongs to
        // that same month.
        if (pago.Positivo()) {
            const auto p = pagamentos.find(ultimo);
            if (p == pagamentos.end() || JsonLogico(p->second.Dados, QStringLiteral("estornado")) ||
                texto(p->second.Dados, "mensalidadeId") != id)
                problema(QStringLiteral("mês %1 aponta para o pagamento %2").arg(id, ultimo));
        }
    }
    // The loop over meses cannot see a month id that appears in payments alone, so those keys are
    // checked here.
    for (auto it = pagoPorMes.cbegin(); it != pagoPorMes.cend(); ++it)
        if (it.value().Positivo() && meses.count(it.key()) == 0)
            problema(QStringLiteral("pagamentos de um mês que não existe: %1").arg(it.key()));

    if (b.Caixa != b.Recebido - b.Estornado + b.EmTaxas)
        problema(QStringLiteral("caixa %1, pagamentos %2, estornos %3, taxas %4")
                     .arg(b.Caixa.ParaTexto(), b.Recebido.ParaTexto(), b.Estornado.ParaTexto(),
                          b.EmTaxas.ParaTexto()));
    return b;
}
