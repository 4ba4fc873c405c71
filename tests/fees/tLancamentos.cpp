// The ledger operations against the local backend: what a receipt and its reversal write,
// reopening versus deleting a month, the receipt counter, stored references, and the refusals,
// each of which must leave the store exactly as it was.

#include "backend/uLote.h"
#include "fees/uLancamentos.h"
#include "fees/uMensalidades.h"
#include "tests/fees/uLivroCaixa.h"
#include "tests/fees/uPedidos.h"
#include "tests/records/uAmbienteServidor.h"

#include <QRegularExpression>
#include <QtTest>

#include <map>

// Drives TMensalidadeServico through receipts, fees and reversals, then reads back the stored
// documents and compares them with values worked out by hand. Table tests keep their rows in a
// slot ending in _data and their checks in the slot of the same name; TJson is registered as a
// metatype so that whole requests and documents can be columns. The refusals share one store
// across their rows, which holds up because a refused operation may write nothing, while the other
// tests build a store of their own. The longer scenarios end with ConferirLivro, which must report
// no problems and the expected cash total.
Q_DECLARE_METATYPE(TJson)

namespace {

// Gives the keys in the order the object iterates them. The lists compared against it are not
// alphabetical, so a test using it fails on an added or missing field and also on a field written
// in another position.
QStringList Chaves(const TJson& AObjeto) {
    QStringList chaves;
    for (const auto& [chave, valor] : AObjeto.items())
        chaves << QString::fromStdString(chave);
    return chaves;
}

// Accepts text shaped like 2025-05-01T10:00:00.000Z, with exactly three decimals and a closing Z.
// The shape is all that is checked, since the moment of writing cannot be known in advance.
bool Carimbo(const TJson& AValor) {
    static const QRegularExpression forma(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
    return AValor.is_string() && forma.match(QString::fromStdString(AValor)).hasMatch();
}

// Tells an id generated during the operation, 32 lowercase hex digits, from the short ones the
// tests store themselves, such as p1 or t1.
bool IdNovo(const QString& AId) {
    static const QRegularExpression forma(QStringLiteral("^[0-9a-f]{32}$"));
    return forma.match(AId).hasMatch();
}

// Builds the shape that the audit entries keep under "antes" and "depois". The numbers are doubles
// here, yet 40.0 still equals a stored integer 40, because the JSON comparison goes by numeric
// value.
TJson Estado(const char* AStatus, double APago, double ASaldo) {
    return {{"status", AStatus}, {"valorPago", APago}, {"saldo", ASaldo}};
}

// Uses the same DataParaGravar conversion as stored dates, so the result can be compared directly
// with dataPagamento and the cash entry's data.
QString Hoje() {
    return DataParaGravar(QDate::currentDate());
}

// The documents of a collection that belong to a member, by id.
std::map<QString, TJson> DoSocio(TAmbienteServidor& A, const char* AColecao, const char* ASocio) {
    // The whole collection is read and filtered here in memory. The map sorts by id, and generated
    // ids follow no month order, so callers must look at each document's referencia instead of
    // relying on its position.
    std::map<QString, TJson> docs;
    for (auto& [id, d] : LerColecao(*A.Api, A.Tenant.Caminho(QLatin1String(AColecao))))
        if (TextoDe(d.Dados, "representadoId") == QLatin1String(ASocio))
            docs[id] = d.Dados;
    return docs;
}

// Members and ledger documents for the refusal table; nothing of it is ever changed.
TJson DadosDasRecusas() {
    TJson docs = TJson::array();
    auto doc = [&](const std::string& ACaminho, TJson ADados) {
        docs.push_back(Documento(QString::fromStdString(ACaminho), std::move(ADados)));
    };
    doc("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01"));
    doc("representados/semcpf", SocioDoc("Sem Documento", ""));
    // The next three months are closed by their status. "Isenta" keeps its capital letter on
    // purpose, because the refusal message must quote the status exactly as stored.
    doc("mensalidades/2024-10_s1", MesCobrado("2024-10", "s1", "cancelada", 35, 0));
    doc("mensalidades/2024-11_s1", MesCobrado("2024-11", "s1", "Isenta", 35, 0));
    doc("mensalidades/2024-12_s1", MesCobrado("2024-12", "s1", "paga", 35, 0));
    // The value and balance of 40 differ from the 35 that the requests carry as valorDoMes, so the
    // total rows can tell whether the stored balance or the requested value was added up.
    doc("mensalidades/2025-01_s1", MesCobrado("2025-01", "s1", "vencida", 40, 40));
    // The status says open but the balance is 0, so there is nothing to receive and the month must
    // be refused in spite of its status.
    doc("mensalidades/2025-02_s1",
        MesCobrado("2025-02", "s1", "aberta", 35, 0, {{"valorPago", 0}}));
    // Paid months for the reversal refusals: (reference, payment, receipt, its references).
    auto pago = [&](const char* ARef, const char* APagamento, const char* ARecibo, TJson ARefs) {
        doc(std::string("mensalidades/") + ARef + "_s1",
            MesCobrado(ARef, "s1", "paga", 35, 0,
                       {{"ultimoRecebimentoId", APagamento},
                        {"reciboNumero", ARecibo},
                        {"reciboReferencias", std::move(ARefs)}}));
    };
    // Receipt 7 claims 2025-04 and 2025-05, but the next line puts 2025-05 on receipt 8 with
    // payment p5. Reversing 2025-04 must therefore stop, or it would undo a month that another
    // receipt paid.
    pago("2025-04", "p4", "7", {"2025-04", "2025-05"});
    pago("2025-05", "p5", "8", {"2025-05"});
    // The second reference would lead out of the months to the receipt counter if it were pasted
    // into a document path. The next two months cover a reference that is a number and a payment
    // id containing a slash.
    pago("2025-06", "p6", "9", {"2025-06", "../../contadores/recibos"});
    pago("2025-07", "p7", "10", {"2025-07", 5});
    pago("2025-08", "a/b", "11", {"2025-08"});
    // No payment document is stored for p9, so the month looks consistent and the reversal fails
    // when it gets to the payment.
    pago("2025-09", "p9", "12", {"2025-09"});
    pago("2025-10", "p10", "13", {"2025-10"});
    pago("2025-11", "p11", "14", {"2025-11"});
    pago("2025-12", "p12", "15", {"2025-12"});
    pago("2026-01", "p13", "16", {"2026-01"});
    // The receipt of 2026-02 lists just 2026-03, so the month being reversed is not on its own
    // receipt.
    pago("2026-02", "p14", "17", {"2026-03"});
    // These two months agree on receipt and references but also name the same payment, p15. In the
    // receipts written by the service each month has its own payment.
    pago("2026-03", "p15", "18", {"2026-03", "2026-04"});
    pago("2026-04", "p15", "18", {"2026-03", "2026-04"});
    // The receipt also lists 2026-06, for which no document exists.
    pago("2026-05", "p16", "19", {"2026-05", "2026-06"});
    auto pagamento = [&](const char* AId, TJson ADados) {
        ADados["representadoId"] = "s1";
        doc(std::string("recebimentos/") + AId, std::move(ADados));
    };
    // These payments are in order, so the rows that use them have to be refused because of the
    // receipt's months and not because of the payment. p14 and a/b have no payment document, yet
    // the message expected for them is also the one about the months.
    for (const char* id : {"p4", "p5", "p6", "p7", "p15", "p16"})
        pagamento(id, {{"valorRecebido", 35}});
    // The next four payments are each wrong in one way: already reversed, worth 0, without a
    // valorRecebido, and 50 against a month of 35.
    pagamento("p10", {{"valorRecebido", 35}, {"estornado", true}});
    pagamento("p11", {{"valorRecebido", 0}});
    pagamento("p12", {{"formaPagamento", "PIX"}});
    pagamento("p13", {{"valorRecebido", 50}});
    // A fee received earlier under the id taxa1. The "used id" rows send this id again with one
    // field changed, so these values must stay equal to those of "primeira" in recusas_data.
    doc("movimentos_caixa/taxa1", {{"tipo", "entrada"},
                                   {"categoria", "Taxa de inscrição"},
                                   {"data", "2026-01-15"},
                                   {"valor", 30},
                                   {"formaPagamento", "PIX"},
                                   {"origem", "manual"},
                                   {"reciboNumero", "3"},
                                   {"representadoId", "s1"}});
    return docs;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows of the
// slot with the same name. A new table test needs both declarations here, spelled alike.
class TTesteLancamentos : public QObject {
    Q_OBJECT

private slots:
    void recusas_data();
    void recusas();
    void tresMesesEEstorno();
    void reabrirOuExcluir_data();
    void reabrirOuExcluir();
    void contador_data();
    void contador();
    void taxaReenviada();
    void mesesForaDeOrdemEPedidosRepetidos();
    void totalTolerado();
};

// --- Refusals -----------------------------------------------------------------------------------

void TTesteLancamentos::recusas_data() {
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<TJson>("pedido");
    QTest::addColumn<TJson>("contador"); // the counter document set before, null: {"ultimo": 20}
    QTest::addColumn<QString>("mensagem");

    const QString umaSessenta = QStringLiteral("Selecione de 1 a 60 meses.");
    const QString data = QStringLiteral("A data do pagamento não pode ser depois de hoje.");
    const QString mudaram = QStringLiteral("Os meses deste recibo mudaram. Confira de novo.");
    const QString mudou = QStringLiteral("Este pagamento mudou. Confira de novo o mês.");
    const QString sumiu = QStringLiteral("Pagamento não encontrado ou já estornado.");
    const QString valor =
        QStringLiteral("Este pagamento não pode ser estornado: o valor dele não confere.");
    const QString contador =
        QStringLiteral("O contador de recibos está inválido. Nenhum recibo foi emitido.");
    const QString taxa = QStringLiteral("Informe a taxa e o valor.");
    // A null JSON value. recusas takes it to mean the ordinary counter, so rows that are not about
    // the counter cannot fail because of it.
    const TJson nada;
    // Starts from a valid request for s1 at 35 a month and then lays the row's own fields over it,
    // so a row states just what differs. The total is passed separately and must match the months
    // unless the total is what the row tests.
    auto meses = [](TJson ARefs, double ATotal, TJson AOutros = TJson::object()) {
        TJson p = {
            {"socio", "s1"}, {"meses", std::move(ARefs)}, {"valorDoMes", 35}, {"total", ATotal}};
        for (const auto& [k, v] : AOutros.items())
            p[k] = v;
        return p;
    };
    // The reason has a default, so only the row about a missing reason has to spell it out.
    auto estorno = [](const char* ARef, const char* ARecebimento, const char* AMotivo = "Erro.") {
        return TJson{{"socio", "s1"},
                     {"referencia", ARef},
                     {"recebimento", ARecebimento},
                     {"motivo", AMotivo}};
    };
    // The default id t-nova is not in the store, so these requests count as new fees unless a row
    // replaces the id.
    auto taxaDe = [](TJson AOutros) {
        TJson p = {{"socio", "s1"}, {"id", "t-nova"}, {"nome", "Segunda via"}, {"valor", 10}};
        for (const auto& [k, v] : AOutros.items())
            p[k] = v;
        return p;
    };
    TJson sessenta = TJson::array();
    // Runs from 2030-01 (i = 0) to 2035-01 (i = 60, 2030 + 60 / 12 and month 60 % 12 + 1). The 61
    // months are all different, which matters because repeated months are merged and could bring
    // the request back within the limit.
    for (int i = 0; i < 61; ++i)
        sessenta.push_back(Referencia(2030 + i / 12, i % 12 + 1).toStdString());

    // Months
    QTest::newRow("no month") << "meses" << meses(TJson::array(), 0) << nada << umaSessenta;
    QTest::newRow("61 months") << "meses" << meses(sessenta, 61 * 35) << nada << umaSessenta;
    // Months of 2030 have no document in this store, so they are free to be paid and the row can
    // fail only for the reason it names.
    QTest::newRow("no date") << "meses" << meses({"2030-01"}, 35, {{"data", ""}}) << nada << data;
    QTest::newRow("tomorrow") << "meses" << meses({"2030-01"}, 35, {{"data", "amanha"}}) << nada
                              << data;
    QTest::newRow("member missing") << "meses" << meses({"2030-01"}, 35, {{"socio", "ninguem"}})
                                    << nada << "Sócio não encontrado.";
    // An id with a slash could point at another document once it is part of a path, so it gets the
    // same answer as a member who does not exist.
    QTest::newRow("member id with a slash")
        << "meses" << meses({"2030-01"}, 35, {{"socio", "s1/../s1"}}) << nada
        << "Sócio não encontrado.";
    QTest::newRow("no cpf")
        << "meses" << meses({"2030-01"}, 35, {{"socio", "semcpf"}}) << nada
        << "O sócio não tem CPF no cadastro. Complete o cadastro antes de receber.";
    QTest::newRow("paid") << "meses" << meses({"2024-12"}, 35) << nada
                          << "A mensalidade de dezembro de 2024 já está paga.";
    // The first month could be paid and the second could not. One such month refuses the whole
    // request, and the message names that month rather than the first in the list.
    QTest::newRow("exempted, status as stored")
        << "meses" << meses({"2030-01", "2024-11"}, 70) << nada
        << "A mensalidade de novembro de 2024 já está Isenta.";
    QTest::newRow("cancelled") << "meses" << meses({"2024-10"}, 35) << nada
                               << "A mensalidade de outubro de 2024 já está cancelada.";
    QTest::newRow("open with nothing owed") << "meses" << meses({"2025-02"}, 35) << nada
                                            << "A mensalidade de fevereiro de 2025 já está aberta.";
    // The month has no document, so its price would come from valorDoMes. With 0 there the total
    // of 0 agrees, and the refusal has to come from the missing value itself.
    QTest::newRow("free month without a value")
        << "meses" << meses({"2030-01"}, 0, {{"valorDoMes", 0}}) << nada
        << "Informe o valor da mensalidade.";
    // The month owes its stored 40, so 39.99 is off by exactly one cent, which is already too
    // much. totalTolerado covers the differences below a cent.
    QTest::newRow("total one cent short") << "meses" << meses({"2025-01"}, 39.99) << nada
                                          << "O total mudou para R$ 40,00. Confira os meses.";
    // 2025-01 owes 40 and the free month costs 35, which makes 75. A client that multiplied 35 by
    // two months would send 70 and must be told the right total.
    QTest::newRow("total with the requested value instead of the balance")
        << "meses" << meses({"2025-01", "2030-01"}, 70) << nada
        << "O total mudou para R$ 75,00. Confira os meses.";
    QTest::newRow("not a month") << "meses" << meses({"2030-13"}, 35) << nada
                                 << "O mês 2030-13 não é válido.";
    // The counter
    for (const auto& [nome, doc] : std::vector<std::pair<const char*, TJson>>{
             {"counter text", {{"ultimo", "abc"}}},
             {"counter numeric text", {{"ultimo", "12"}}},
             {"counter negative", {{"ultimo", -1}}},
             {"counter fraction", {{"ultimo", 1.5}}},
             {"counter 2^53", {{"ultimo", 9007199254740992.0}}},
             {"counter true", {{"ultimo", true}}},
             {"counter null", {{"ultimo", nullptr}}},
             {"counter without ultimo", {{"outro", 1}}}}) {
        QTest::newRow(nome) << "meses" << meses({"2030-01"}, 35) << doc << contador;
        // The joined name is a temporary that lives until the end of the statement; newRow keeps
        // its own copy of the text.
        QTest::newRow((std::string(nome) + ", fee").c_str())
            << "taxa" << taxaDe(TJson::object()) << doc << contador;
    }
    // Reversals
    QTest::newRow("no reason") << "estorno" << estorno("2025-04", "p4", "   ") << nada
                               << "Informe o motivo do estorno.";
    QTest::newRow("month missing") << "estorno" << estorno("2030-01", "p4") << nada << mudou;
    // p5 is a real payment, but 2025-04 names p4 as its last one. The request must carry the
    // payment that the month holds now, so a screen showing older data cannot reverse something
    // else.
    QTest::newRow("other payment") << "estorno" << estorno("2025-04", "p5") << nada << mudou;
    // 2025-01 is still owed and has no payment. An empty id must not pass as equal to a payment
    // the month does not have.
    QTest::newRow("no payment id") << "estorno" << estorno("2025-01", "") << nada << mudou;
    QTest::newRow("picked reference not a month")
        << "estorno" << estorno("../2025-04", "p4") << nada << mudou;
    QTest::newRow("a month on another receipt")
        << "estorno" << estorno("2025-04", "p4") << nada << mudaram;
    QTest::newRow("a reference reaching another path")
        << "estorno" << estorno("2025-06", "p6") << nada << mudaram;
    QTest::newRow("a reference that is not text")
        << "estorno" << estorno("2025-07", "p7") << nada << mudaram;
    QTest::newRow("a payment id with a slash")
        << "estorno" << estorno("2025-08", "a/b") << nada << mudaram;
    QTest::newRow("receipt without the picked month")
        << "estorno" << estorno("2026-02", "p14") << nada << mudaram;
    QTest::newRow("one payment on two months")
        << "estorno" << estorno("2026-03", "p15") << nada << mudaram;
    QTest::newRow("a month of the receipt missing")
        << "estorno" << estorno("2026-05", "p16") << nada << mudaram;
    QTest::newRow("payment missing") << "estorno" << estorno("2025-09", "p9") << nada << sumiu;
    QTest::newRow("payment reversed") << "estorno" << estorno("2025-10", "p10") << nada << sumiu;
    QTest::newRow("payment of zero") << "estorno" << estorno("2025-11", "p11") << nada << valor;
    QTest::newRow("payment without value")
        << "estorno" << estorno("2025-12", "p12") << nada << valor;
    // The payment says 50 while the month is worth 35. Taking it back would pull more out of the
    // month than went in, so it is refused and not cut down to fit.
    QTest::newRow("payment above what the month holds")
        << "estorno" << estorno("2026-01", "p13") << nada << valor;
    // Other fees
    QTest::newRow("fee without name") << "taxa" << taxaDe({{"nome", "  "}}) << nada << taxa;
    QTest::newRow("fee of zero") << "taxa" << taxaDe({{"valor", 0}}) << nada << taxa;
    QTest::newRow("fee negative") << "taxa" << taxaDe({{"valor", -5}}) << nada << taxa;
    // The comparison ignores surrounding spaces and capitals, and the singular is caught as well.
    // Received as a plain fee, the money would enter the cash without any month being marked as
    // paid.
    QTest::newRow("fee named MENSALIDADES")
        << "taxa" << taxaDe({{"nome", " MENSALIDADES "}}) << nada
        << "Receba a mensalidade pela aba Mensalidades, escolhendo o mês.";
    QTest::newRow("fee named mensalidade")
        << "taxa" << taxaDe({{"nome", "mensalidade"}}) << nada
        << "Receba a mensalidade pela aba Mensalidades, escolhendo o mês.";
    QTest::newRow("fee tomorrow") << "taxa" << taxaDe({{"data", "amanha"}}) << nada << data;
    QTest::newRow("fee member missing")
        << "taxa" << taxaDe({{"socio", "ninguem"}}) << nada << "Sócio não encontrado.";
    // The id becomes the id of the cash entry and is what recognises a repeated request, so a fee
    // cannot be received without one.
    QTest::newRow("fee without id")
        << "taxa" << taxaDe({{"id", ""}}) << nada
        << "Este recebimento não tem identificação. Abra a taxa de novo.";
    // The same data as taxa1 in the store: nome stands against categoria there, and forma against
    // formaPagamento. Sent unchanged it would count as a repeat, so each row below changes a
    // single field to show that this field is compared.
    const TJson primeira = {{"id", "taxa1"},
                            {"nome", "Taxa de inscrição"},
                            {"valor", 30},
                            {"data", "2026-01-15"},
                            {"forma", "PIX"}};
    auto outra = [&](TJson AOutros) {
        TJson p = taxaDe(primeira);
        for (const auto& [k, v] : AOutros.items())
            p[k] = v;
        return p;
    };
    const QString outrosDados =
        QStringLiteral("Este recebimento já foi registrado com outros dados. Confira a taxa.");
    QTest::newRow("used id, other name")
        << "taxa" << outra({{"nome", "Segunda via"}}) << nada << outrosDados;
    QTest::newRow("used id, other amount")
        << "taxa" << outra({{"valor", 30.01}}) << nada << outrosDados;
    QTest::newRow("used id, other date")
        << "taxa" << outra({{"data", "2026-01-16"}}) << nada << outrosDados;
    QTest::newRow("used id, other form")
        << "taxa" << outra({{"forma", "Dinheiro"}}) << nada << outrosDados;
    // The other member exists, so the request is not refused for a missing member. That member has
    // no CPF, yet the answer expected is still that the id was used with other data.
    QTest::newRow("used id, other member")
        << "taxa" << outra({{"socio", "semcpf"}}) << nada << outrosDados;
}

void TTesteLancamentos::recusas() {
    QFETCH(QString, operacao);
    QFETCH(TJson, pedido);
    QFETCH(TJson, contador);
    QFETCH(QString, mensagem);
    // Created once and kept for all rows, which saves building a store for each. This works only
    // while every row leaves the store unchanged apart from the counter, which is set again on
    // each run.
    static TAmbienteServidor ambiente(DadosDasRecusas());
    // The counter goes straight to the server, without the service, because the service would not
    // write a malformed one. It must be set before the snapshot below, or the setup itself would
    // show up as a change.
    ambiente.Servidor.Gravar(TJson::array(
        {{{"tipo", "set"},
          {"caminho", ambiente.Tenant.Caminho(TLancamento::CaminhoContador).toStdString()},
          {"dados", contador.is_null() ? TJson{{"ultimo", 20}} : contador}}}));
    TMensalidadeServico servico(ambiente.Sessao);
    const QString antes = Fotografar(*ambiente.Api, ambiente.Tenant.Caminho());
    QString codigo, obtida;
    // If the operation is accepted, nothing is caught and obtida stays empty, so the message
    // comparison below fails. No separate check for a missing exception is needed.
    try {
        Executar(servico, operacao, pedido);
    } catch (const EZuviErro& e) {
        codigo = e.Codigo();
        obtida = e.Mensagem();
    }
    QCOMPARE(obtida, mensagem);
    QCOMPARE(codigo, QString::fromLatin1(CodigoErro::PrecondicaoFalhou));
    // The refusal must come before any write. A counter moved forward or an audit entry left
    // behind would already make the two snapshots differ.
    QCOMPARE(Fotografar(*ambiente.Api, ambiente.Tenant.Caminho()), antes);
}

// --- A receipt of three months and its reversal --------------------------------------------------

void TTesteLancamentos::tresMesesEEstorno() {
    // The registration status is stored both on the member and in the search index. Both start as
    // "Inadimplente" so that the receipt has something to change in each.
    TJson indice = {{"nome", "Maria da Silva"}, {"statusMatricula", "Inadimplente"}};
    TAmbienteServidor a(TJson::array(
        {Documento("representados/s1",
                   SocioDoc("Maria da Silva", "123.456.789-01", "Inadimplente")),
         Documento("search_index_representados/s1", indice),
         Documento("mensalidades/2025-01_s1", MesCobrado("2025-01", "s1", "vencida", 40, 40))}));
    TMensalidadeServico servico(a.Sessao);
    const QString hoje = Hoje();

    // Out of order; the month with a document owes 40 although the month value is 35.
    const QString recibo =
        servico.Receber(PedidoMeses({{"socio", "s1"},
                                     {"meses", {"2025-03", "2025-01", "2025-02"}},
                                     {"valorDoMes", 35},
                                     {"total", 110},
                                     {"forma", "PIX"},
                                     {"observacao", "No balcão"}}));
    QCOMPARE(recibo, QStringLiteral("1"));
    const TJson contador = a.Ler(TLancamento::CaminhoContador);
    QCOMPARE(Chaves(contador), QStringList({"ultimo", "updatedAt"}));
    QCOMPARE(contador["ultimo"], TJson(1));

    // In calendar order, although the request began with March. The same list is expected on each
    // payment and on the months.
    const TJson refs = {"2025-01", "2025-02", "2025-03"};
    std::map<QString, TJson> pagamentos = DoSocio(a, "recebimentos", "s1");
    QCOMPARE(pagamentos.size(), std::size_t(3));
    // The ids are generated, so the payment of each month is collected here for the checks on the
    // months and for the reversal.
    std::map<QString, QString> pagamentoDoMes;
    for (const auto& [id, p] : pagamentos) {
        QVERIFY(IdNovo(id));
        const QString ref = TextoDe(p, "referencia");
        pagamentoDoMes[ref] = id;
        const double v = ref == QLatin1String("2025-01") ? 40 : 35;
        // The keys are compared before any value is read. Reading a missing key from a const JSON
        // object is undefined, and a failed QCOMPARE leaves the function before that could happen.
        QCOMPARE(Chaves(p),
                 QStringList({"mensalidadeId", "representadoNome", "cpf", "referencia",
                              "valorRecebido", "formaPagamento", "dataPagamento", "observacao",
                              "tipo", "reciboNumero", "reciboReferencias", "reciboTotal", "id",
                              "tenantId", "representadoId", "createdAt"}));
        TJson esperado = {{"mensalidadeId", (ref + "_s1").toStdString()},
                          {"representadoNome", "Maria da Silva"},
                          {"cpf", "123.456.789-01"},
                          {"referencia", ref.toStdString()},
                          {"valorRecebido", v},
                          {"formaPagamento", "PIX"},
                          {"dataPagamento", hoje.toStdString()},
                          {"observacao", "No balcão"},
                          {"tipo", "pagamento_mensalidade"},
                          {"reciboNumero", "1"},
                          {"reciboReferencias", refs},
                          {"reciboTotal", 110},
                          {"id", id.toStdString()},
                          {"tenantId", a.Tenant.TenantId.toStdString()},
                          {"representadoId", "s1"},
                          {"createdAt", p["createdAt"]}};
        QCOMPARE(p, esperado);
        QVERIFY(Carimbo(p["createdAt"]));

        // The id of the cash entry is the payment id with a prefix, so the entry of a payment can
        // be found without a search. The reversal does the same with its own prefix.
        const TJson caixa = a.Ler(QStringLiteral("movimentos_caixa/mensalidade_") + id);
        QCOMPARE(caixa["descricao"],
                 TJson(("Mensalidade " + ref + " \u00B7 Maria da Silva").toStdString()));
        QCOMPARE(Chaves(caixa),
                 QStringList({"tipo", "descricao", "categoria", "data", "valor", "formaPagamento",
                              "origem", "mensalidadeId", "recebimentoId", "cpf", "updatedAt", "id",
                              "tenantId", "representadoId", "createdAt"}));
        QCOMPARE(caixa["tipo"], TJson("entrada"));
        QCOMPARE(caixa["categoria"], TJson("Mensalidades"));
        QCOMPARE(caixa["origem"], TJson("mensalidade"));
        QCOMPARE(caixa["valor"], TJson(v));
        QCOMPARE(caixa["recebimentoId"], TJson(id.toStdString()));
        QCOMPARE(caixa["data"], TJson(hoje.toStdString()));
    }

    // Months: the charged one updated in place, the two others created by the receipt.
    const TJson janeiro = a.Ler(QStringLiteral("mensalidades/2025-01_s1"));
    QCOMPARE(janeiro["status"], TJson("paga"));
    QCOMPARE(janeiro["valorPago"], TJson(40));
    QCOMPARE(janeiro["saldo"], TJson(0));
    // The origin survives the payment. It later decides whether a reversal reopens the month or
    // deletes it, so a receipt must not overwrite it on a month that already existed.
    QCOMPARE(janeiro["origem"], TJson("cobranca_mensal"));
    QCOMPARE(janeiro["reciboReferencias"], refs);
    QCOMPARE(janeiro["ultimoRecebimentoId"], TJson(pagamentoDoMes["2025-01"].toStdString()));
    const TJson marco = a.Ler(QStringLiteral("mensalidades/2025-03_s1"));
    // A month created by a receipt has to be a complete month document, including the search and
    // date fields, since no earlier charge has filled them in.
    QCOMPARE(Chaves(marco), QStringList({"status",
                                         "valorPago",
                                         "saldo",
                                         "formaPagamento",
                                         "dataPagamento",
                                         "ultimoRecebimentoId",
                                         "updatedAt",
                                         "reciboNumero",
                                         "reciboReferencias",
                                         "reciboTotal",
                                         "representadoNome",
                                         "representadoNomeBusca",
                                         "cpf",
                                         "cpfDigits",
                                         "referencia",
                                         "ano",
                                         "mes",
                                         "valor",
                                         "vencimento",
                                         "observacao",
                                         "origem",
                                         "id",
                                         "tenantId",
                                         "representadoId",
                                         "createdAt"}));
    QCOMPARE(marco["representadoNomeBusca"], TJson("maria da silva"));
    QCOMPARE(marco["cpfDigits"], TJson("12345678901"));
    QCOMPARE(marco["ano"], TJson(2025));
    QCOMPARE(marco["mes"], TJson(3));
    QCOMPARE(marco["valor"], TJson(35));
    QCOMPARE(marco["vencimento"], TJson("2025-03-10"));
    // This origin marks the month as existing only because of the receipt, which is why the
    // reversal below removes it.
    QCOMPARE(marco["origem"], TJson("recebimento_meses"));
    QCOMPARE(marco["id"], TJson("2025-03_s1"));

    // Audit: who, before and after.
    std::map<QString, TJson> auditoria = DoSocio(a, "auditoria_financeira", "s1");
    QCOMPARE(auditoria.size(), std::size_t(3));
    for (const auto& [id, e] : auditoria) {
        QVERIFY(IdNovo(id));
        QCOMPARE(Chaves(e),
                 QStringList({"tipo", "mensalidadeId", "recebimentoId", "referencia",
                              "reciboNumero", "antes", "depois", "valorRecebido", "id", "tenantId",
                              "representadoId", "createdAt", "usuarioId", "usuarioNome"}));
        QCOMPARE(e["usuarioId"], TJson(a.Sessao->UsuarioId().toStdString()));
        QCOMPARE(e["usuarioNome"], TJson(a.Sessao->Usuario().toStdString()));
        // Without this check the comparison of usuarioId above would also succeed if both sides
        // were empty.
        QVERIFY(!a.Sessao->UsuarioId().isEmpty());
        const bool jan = e["referencia"] == "2025-01";
        // A month without a document is recorded as "livre" with zeros, so the entry still has a
        // state to show from before the payment.
        QCOMPARE(e["antes"], jan ? Estado("vencida", 0, 40) : Estado("livre", 0, 0));
        QCOMPARE(e["depois"], Estado("paga", jan ? 40 : 35, 0));
    }

    // The member is up to date again, so the registration is active.
    const TJson socio = a.Ler(QStringLiteral("representados/s1"));
    QCOMPARE(socio["statusMatricula"], TJson("Ativo"));
    QCOMPARE(socio["debitoAtual"], TJson(0));
    QCOMPARE(socio["statusFinanceiro"], TJson("regular"));
    QCOMPARE(a.Ler(QStringLiteral("search_index_representados/s1"))["statusMatricula"],
             TJson("Ativo"));

    // Reversing any one month reverses the whole receipt.
    servico.Estornar(QStringLiteral("s1"), QStringLiteral("2025-02"), pagamentoDoMes["2025-02"],
                     QStringLiteral("  Valor em duplicidade. "));
    QVERIFY(a.Ler(QStringLiteral("mensalidades/2025-02_s1")).is_null());
    QVERIFY(a.Ler(QStringLiteral("mensalidades/2025-03_s1")).is_null());
    const TJson reaberto = a.Ler(QStringLiteral("mensalidades/2025-01_s1"));
    QCOMPARE(reaberto["status"], TJson("vencida"));
    QCOMPARE(reaberto["valorPago"], TJson(0));
    QCOMPARE(reaberto["saldo"], TJson(40));
    // These text fields are emptied but stay in the document, whereas the receipt's references and
    // total are removed altogether. Code reading a reopened month must expect both forms.
    for (const char* k : {"ultimoRecebimentoId", "reciboNumero", "formaPagamento", "dataPagamento"})
        QCOMPARE(reaberto[k], TJson(""));
    QVERIFY(!reaberto.contains("reciboReferencias") && !reaberto.contains("reciboTotal"));
    QCOMPARE(reaberto["origem"], TJson("cobranca_mensal"));

    for (const auto& [ref, id] : pagamentoDoMes) {
        const TJson p = a.Ler(QStringLiteral("recebimentos/") + id);
        QCOMPARE(p["estornado"], TJson(true));
        QCOMPARE(p["estornoMotivo"], TJson("Valor em duplicidade."));
        QVERIFY(Carimbo(p["estornadoEm"]));
        // The reversal adds an entry going out, of the same amount, and leaves the first one
        // untouched. The cash history stays complete and the two cancel each other.
        const TJson saida = a.Ler(QStringLiteral("movimentos_caixa/estorno_") + id);
        QCOMPARE(saida["tipo"], TJson("saida"));
        QCOMPARE(saida["categoria"], TJson("Estorno de mensalidades"));
        QCOMPARE(saida["descricao"],
                 TJson(("Estorno da mensalidade " + ref + " \u00B7 Maria da Silva").toStdString()));
        QCOMPARE(saida["data"], TJson(hoje.toStdString()));
        QCOMPARE(saida["valor"], TJson(ref == QLatin1String("2025-01") ? 40 : 35));
        QCOMPARE(saida["origem"], TJson("estorno_mensalidade"));
        QCOMPARE(saida["formaPagamento"], TJson("PIX"));
        // The payment's own entry stays.
        QVERIFY(!a.Ler(QStringLiteral("movimentos_caixa/mensalidade_") + id).is_null());
    }
    int estornos = 0;
    // The entries written by the receipt are still in the collection, so they are skipped by type.
    // The counter makes sure the loop saw three reversals; without it the checks inside could pass
    // by never running.
    for (const auto& [id, e] : DoSocio(a, "auditoria_financeira", "s1")) {
        if (e["tipo"] != "estorno_mensalidade")
            continue;
        ++estornos;
        const bool jan = e["referencia"] == "2025-01";
        QCOMPARE(e["reciboNumero"], TJson("1"));
        QCOMPARE(e["antes"], Estado("paga", jan ? 40 : 35, 0));
        QCOMPARE(e["depois"], jan ? Estado("vencida", 0, 40) : Estado("livre", 0, 0));
        QCOMPARE(e["valorEstornado"], TJson(jan ? 40 : 35));
        QCOMPARE(e["motivo"], TJson("Valor em duplicidade."));
        QCOMPARE(e["usuarioNome"], TJson(a.Sessao->Usuario().toStdString()));
    }
    QCOMPARE(estornos, 3);

    // A reversal updates the debit but never the registration status.
    const TJson depois = a.Ler(QStringLiteral("representados/s1"));
    QCOMPARE(depois["statusMatricula"], TJson("Ativo"));
    QCOMPARE(depois["debitoVencido"], TJson(40));
    QCOMPARE(depois["statusFinanceiro"], TJson("inadimplente"));

    // Three entries of 40, 35 and 35 came in and the same three went out, so the cash must be back
    // at zero.
    const TBalanco b = ConferirLivro(*a.Api, a.Tenant.Caminho());
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    QCOMPARE(b.Caixa, Currency());
}

// --- Reopening or deleting a month ---------------------------------------------------------------

void TTesteLancamentos::reabrirOuExcluir_data() {
    // A month and its payments as stored; the last payment ("p2", or "p1" alone) is reversed.
    QTest::addColumn<TJson>("mes");
    QTest::addColumn<TJson>("pagamentos");
    QTest::addColumn<TJson>("esperado"); // fields of the month afterwards; null: deleted

    // Builds a month that is already paid. The receipt covers this month alone, so a reversal
    // touches nothing else and the rows differ just in what is left of the month.
    auto mes = [](const char* AOrigem, double AValor, double APago, const char* AVencimento,
                  const char* AUltimo) {
        return TJson{{"status", "paga"},
                     {"valorPago", APago},
                     {"saldo", 0},
                     {"valor", AValor},
                     {"vencimento", AVencimento},
                     {"origem", AOrigem},
                     {"ultimoRecebimentoId", AUltimo},
                     {"reciboNumero", "9"},
                     {"reciboReferencias", {"2025-05"}},
                     {"reciboTotal", AValor},
                     {"referencia", "2025-05"},
                     {"representadoNome", "Maria da Silva"},
                     {"cpf", "123.456.789-01"},
                     {"representadoId", "s1"}};
    };
    // Payment method and date are derived from the id: p2 gives "Forma p2" and 2025-05-02. The
    // expected values therefore show which payment the month fell back to. Ids need a single digit
    // after the letter for the date to be well formed.
    auto pagamento = [](const char* AId, double AValor, const char* ARecibo, const char* ACriado,
                        bool AEstornado = false) {
        TJson p = {{"mensalidadeId", "2025-05_s1"},
                   {"valorRecebido", AValor},
                   {"formaPagamento", std::string("Forma ") + AId},
                   {"dataPagamento", "2025-05-0" + std::string(AId).substr(1)},
                   {"reciboNumero", ARecibo},
                   {"createdAt", ACriado},
                   {"representadoId", "s1"},
                   {"id", AId}};
        if (AEstornado)
            p["estornado"] = true;
        return p;
    };
    const TJson apagado;
    QTest::newRow("created by a receipt, nothing stays paid: deleted")
        << mes("recebimento_meses", 35, 35, "2025-05-10", "p1")
        << TJson{pagamento("p1", 35, "9", "2025-05-01T10:00:00.000Z")} << apagado;
    // Of the 70 paid, 35 remain after p2 is reversed, which still covers the value of 35. The
    // month stays paid and takes receipt, method and date from p1, even though its origin would
    // otherwise lead to its deletion.
    QTest::newRow("created by a receipt, paid twice: reopened, not deleted")
        << mes("recebimento_meses", 35, 70, "2025-05-10", "p2")
        << TJson{pagamento("p1", 35, "4", "2025-05-01T10:00:00.000Z"),
                 pagamento("p2", 35, "9", "2025-05-02T10:00:00.000Z")}
        << TJson{{"status", "paga"},
                 {"valorPago", 35},
                 {"saldo", 0},
                 {"ultimoRecebimentoId", "p1"},
                 {"reciboNumero", "4"},
                 {"formaPagamento", "Forma p1"},
                 {"dataPagamento", "2025-05-01"}};
    // Reversing p3 takes 19.5 from the 40 paid. p1 was reversed before and does not count, so 20 +
    // 0.5 = 20.5 stays and 40 - 20.5 = 19.5 is owed. The month falls back to p2, which has the
    // latest createdAt of those left, although p4 has the higher id and comes later in the list.
    QTest::newRow("paid in two parts by another client: partial, the latest earlier payment")
        << mes("app", 40, 40, "2025-05-10", "p3")
        << TJson{pagamento("p1", 10, "2", "2025-05-01T10:00:00.000Z", true),
                 pagamento("p2", 20, "4", "2025-05-02T10:00:00.000Z"),
                 pagamento("p4", 0.5, "5", "2025-05-01T09:00:00.000Z"),
                 pagamento("p3", 19.5, "9", "2025-05-03T10:00:00.000Z")}
        << TJson{{"status", "parcial"},
                 {"valorPago", 20.5},
                 {"saldo", 19.5},
                 {"ultimoRecebimentoId", "p2"},
                 {"reciboNumero", "4"},
                 {"formaPagamento", "Forma p2"},
                 {"dataPagamento", "2025-05-02"}};
    // Nothing stays paid here either, but the month was charged and not created by a receipt, so
    // the debt has to come back. The due date lies before today, which makes it overdue rather
    // than open.
    QTest::newRow("charged month, due date passed: overdue")
        << mes("cobranca_mensal", 35, 35, "2025-05-10", "p1")
        << TJson{pagamento("p1", 35, "9", "2025-05-01T10:00:00.000Z")}
        << TJson{{"status", "vencida"},       {"valorPago", 0},     {"saldo", 35},
                 {"ultimoRecebimentoId", ""}, {"reciboNumero", ""}, {"formaPagamento", ""},
                 {"dataPagamento", ""}};
    // The due date is far ahead so that the row does not turn overdue as time passes.
    QTest::newRow("charged month, not yet due: open")
        << mes("cobranca_mensal", 35, 35, "2099-05-10", "p1")
        << TJson{pagamento("p1", 35, "9", "2025-05-01T10:00:00.000Z")}
        << TJson{{"status", "aberta"}, {"valorPago", 0}, {"saldo", 35}};
    // With no due date there is nothing to be late against, so an empty one must not be read as a
    // date in the past.
    QTest::newRow("charged month without a due date: open")
        << mes("cobranca_mensal", 35, 35, "", "p1")
        << TJson{pagamento("p1", 35, "9", "2025-05-01T10:00:00.000Z")}
        << TJson{{"status", "aberta"}, {"valorPago", 0}, {"saldo", 35}};
    // Of the 40 paid, 20 remain against a value of 20, so the balance is 0 and the month is still
    // paid, now by p1.
    QTest::newRow("paid beyond its value: nothing owed, never a negative balance")
        << mes("app", 20, 40, "2025-05-10", "p2")
        << TJson{pagamento("p1", 20, "4", "2025-05-01T10:00:00.000Z"),
                 pagamento("p2", 20, "9", "2025-05-02T10:00:00.000Z")}
        << TJson{
               {"status", "paga"}, {"valorPago", 20}, {"saldo", 0}, {"ultimoRecebimentoId", "p1"}};
}

// Stores the month with its payments, reverses the last one through the service and compares what
// is left. The store holds no cash entries beforehand, so the reversal must write its own entry
// from the payment alone.
void TTesteLancamentos::reabrirOuExcluir() {
    QFETCH(TJson, mes);
    QFETCH(TJson, pagamentos);
    QFETCH(TJson, esperado);
    TJson docs =
        TJson::array({Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01")),
                      Documento("mensalidades/2025-05_s1", mes)});
    for (const TJson& p : pagamentos)
        docs.push_back(Documento(QStringLiteral("recebimentos/") + TextoDe(p, "id"), p));
    TAmbienteServidor a(docs);
    TMensalidadeServico servico(a.Sessao);
    // Taken from the month, because a reversal is accepted only for the payment that the month
    // names as its last.
    const QString ultimo = TextoDe(mes, "ultimoRecebimentoId");
    servico.Estornar(QStringLiteral("s1"), QStringLiteral("2025-05"), ultimo,
                     QStringLiteral("Erro."));
    const TJson depois = a.Ler(QStringLiteral("mensalidades/2025-05_s1"));
    if (esperado.is_null()) {
        QVERIFY2(depois.is_null(), depois.dump().c_str());
    } else {
        QVERIFY2(depois.is_object(), "the month was deleted");
        // Only the fields listed in the row are compared, so a row can leave out what it is not
        // about.
        for (const auto& [k, v] : esperado.items())
            QVERIFY2(depois[k] == v, (k + ": " + depois[k].dump()).c_str());
        QVERIFY(!depois.contains("reciboReferencias") && !depois.contains("reciboTotal"));
    }
    QCOMPARE(a.Ler(QStringLiteral("recebimentos/") + ultimo)["estornado"], TJson(true));
    // The amount is read from the last payment of the list, so every row must put the reversed
    // payment at the end. In the row of three parts that is p3 with 19.5, and not the 40 of the
    // whole month.
    QCOMPARE(a.Ler(QStringLiteral("movimentos_caixa/estorno_") + ultimo)["valor"],
             pagamentos.back()["valorRecebido"]);
}

// --- The receipt counter -------------------------------------------------------------------------

void TTesteLancamentos::contador_data() {
    QTest::addColumn<TJson>("contador"); // null: no counter document
    QTest::addColumn<QString>("recibo");
    // The first receipt creates the counter document. A missing document is a valid start, whereas
    // a document without "ultimo" is refused, as the refusals show.
    QTest::newRow("no counter yet") << TJson() << "1";
    QTest::newRow("integer") << TJson{{"ultimo", 41}} << "42";
    QTest::newRow("whole number written as a fraction") << TJson{{"ultimo", 41.0}} << "42";
    // 2^53 - 1 is the highest counter accepted, and the number issued from it is 2^53. After that
    // the stored counter is the value that the refusals reject.
    QTest::newRow("largest") << TJson{{"ultimo", 9007199254740991.0}} << "9007199254740992";
}

// Uses a fee because it needs nothing but the member and draws its number from the same counter as
// the months.
void TTesteLancamentos::contador() {
    QFETCH(TJson, contador);
    QFETCH(QString, recibo);
    TJson docs =
        TJson::array({Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01"))});
    if (!contador.is_null())
        docs.push_back(Documento(TLancamento::CaminhoContador, contador));
    TAmbienteServidor a(docs);
    TMensalidadeServico servico(a.Sessao);
    QCOMPARE(servico.ReceberTaxa(QStringLiteral("s1"),
                                 Taxa({{"id", "t1"}, {"nome", "Segunda via"}, {"valor", 10}})),
             recibo);
    // Compares the written text and not the number, because 42 and 42.0 would be equal as JSON
    // numbers. This way the counter must be stored as an integer even when it was read as 41.0.
    QCOMPARE(a.Ler(TLancamento::CaminhoContador)["ultimo"].dump(), recibo.toStdString());
}

// --- Other fees: the same payment sent twice ---------------------------------------------------

void TTesteLancamentos::taxaReenviada() {
    TAmbienteServidor a(TJson::array(
        {Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01"))}));
    TMensalidadeServico servico(a.Sessao);
    // The spaces around the name must be gone in both categoria and descricao below.
    const TJson pedido = {{"socio", "s1"}, {"id", "t1"},           {"nome", " Segunda via "},
                          {"valor", 12.5}, {"data", "2026-02-03"}, {"forma", "PIX"}};
    QCOMPARE(Executar(servico, QStringLiteral("taxa"), pedido), QStringLiteral("1"));
    const TJson caixa = a.Ler(QStringLiteral("movimentos_caixa/t1"));
    QCOMPARE(caixa, TJson({{"tipo", "entrada"},
                           {"descricao", "Segunda via \u00B7 Maria da Silva"},
                           {"categoria", "Segunda via"},
                           {"data", "2026-02-03"},
                           {"valor", 12.5},
                           {"formaPagamento", "PIX"},
                           {"origem", "manual"},
                           {"cpf", "123.456.789-01"},
                           {"reciboNumero", "1"},
                           {"updatedAt", caixa["updatedAt"]},
                           {"id", "t1"},
                           {"tenantId", a.Tenant.TenantId.toStdString()},
                           {"representadoId", "s1"},
                           {"createdAt", caixa["createdAt"]}}));
    // The audit entry has the same id as the cash entry, so the pair can be matched directly and
    // one fee cannot leave two audit entries under different ids.
    const TJson auditoria = a.Ler(QStringLiteral("auditoria_financeira/t1"));
    QCOMPARE(Chaves(auditoria),
             QStringList({"tipo", "movimentoId", "reciboNumero", "dados", "id", "tenantId",
                          "representadoId", "createdAt", "usuarioId", "usuarioNome"}));
    QCOMPARE(auditoria["dados"], TJson({{"natureza", "entrada"},
                                        {"descricao", "Segunda via \u00B7 Maria da Silva"},
                                        {"categoria", "Segunda via"},
                                        {"data", "2026-02-03"},
                                        {"valor", 12.5}}));

    // The same content again: the first number, and nothing written.
    const QString antes = Fotografar(*a.Api, a.Tenant.Caminho());
    QCOMPARE(Executar(servico, QStringLiteral("taxa"), pedido), QStringLiteral("1"));
    QCOMPARE(Fotografar(*a.Api, a.Tenant.Caminho()), antes);

    // A new id is a new payment.
    TJson outra = pedido;
    outra["id"] = "t2";
    // Receiving number 2 also shows that the repeated request above did not use up a number.
    QCOMPARE(Executar(servico, QStringLiteral("taxa"), outra), QStringLiteral("2"));
    const TBalanco b = ConferirLivro(*a.Api, a.Tenant.Caminho());
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    // Two payments of 12.50 make 25. A repeat that had been booked would bring the cash to 37.50.
    QCOMPARE(b.Caixa, Currency::DeReais(25));
}

// --- Requests with months out of order or twice
// ---------------------------------------------------

void TTesteLancamentos::mesesForaDeOrdemEPedidosRepetidos() {
    // The member has no months stored, so each month paid here is created by the receipt at 35.
    TAmbienteServidor a(TJson::array(
        {Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01"))}));
    TMensalidadeServico servico(a.Sessao);
    // A month asked twice is paid once; the total the user saw counts it once too.
    QCOMPARE(servico.Receber(PedidoMeses({{"socio", "s1"},
                                          {"meses", {"2025-03", "2025-01", "2025-03"}},
                                          {"valorDoMes", 35},
                                          {"total", 70}})),
             QStringLiteral("1"));
    // Three references were sent but two payments are expected: the repeated March is merged
    // before anything is written.
    const auto pagamentos = DoSocio(a, "recebimentos", "s1");
    QCOMPARE(pagamentos.size(), std::size_t(2));
    for (const auto& [id, p] : pagamentos)
        QCOMPARE(p["reciboReferencias"], TJson({"2025-01", "2025-03"}));
    // March holds 35 and not 70, so the repetition did not add up inside the month document
    // either.
    QCOMPARE(a.Ler(QStringLiteral("mensalidades/2025-03_s1"))["valorPago"], TJson(35));
    const TBalanco b = ConferirLivro(*a.Api, a.Tenant.Caminho());
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
}

// Less than a cent apart is the same total (one cent apart is refused, see the refusals).
void TTesteLancamentos::totalTolerado() {
    TAmbienteServidor a(TJson::array(
        {Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01"))}));
    TMensalidadeServico servico(a.Sessao);
    QCOMPARE(servico.Receber(PedidoMeses(
                 {{"socio", "s1"}, {"meses", {"2025-01"}}, {"valorDoMes", 35}, {"total", 35.004}})),
             QStringLiteral("1"));
    QCOMPARE(servico.Receber(PedidoMeses(
                 {{"socio", "s1"}, {"meses", {"2025-02"}}, {"valorDoMes", 35}, {"total", 34.996}})),
             QStringLiteral("2"));
}

// Starts the tests with a core application and no graphical interface, so they also run on a
// machine without a display. The moc file is included below because a class with Q_OBJECT is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(TTesteLancamentos)
#include "tLancamentos.moc"
