// The fee service against the local backend: a member's months and fees, the fee names in use,
// the summary and its cache, the debit update after a receipt (and its failures, which never
// undo a recorded payment), and a commit whose answer is lost.

#include "fees/uLancamentos.h"
#include "fees/uMensalidades.h"
#include "server/uDemo.h"
#include "tests/fees/uLivroCaixa.h"
#include "tests/fees/uPedidos.h"
#include "tests/records/uAmbienteServidor.h"

#include <QtTest>

// QTest stores data-table cells by metatype, so addColumn<TJson> and QFETCH(TJson, ...) below need
// this declaration, at global scope and ahead of their first use.
Q_DECLARE_METATYPE(TJson)

namespace {

// Builds the data of one cash movement. The defaults describe a manual entry of 10 for member s1,
// so a test names only the fields that matter to it.
TJson Entrada(const char* ACategoria, TJson AOutros = TJson::object()) {
    TJson d = {{"tipo", "entrada"}, {"categoria", ACategoria}, {"data", "2026-01-10"},
               {"valor", 10},       {"origem", "manual"},      {"representadoId", "s1"}};
    // Runs after the defaults so that a given key replaces the default: {"tipo", "saida"} turns
    // the entry into an exit, while an unknown key such as reciboNumero is added. A nested value
    // is replaced whole, not merged.
    for (const auto& [k, v] : AOutros.items())
        d[k] = v;
    return d;
}

// Queries of a collection sent since the log was cleared.
int Consultas(TServidorTeste& AServidor, const QString& AColecao) {
    int n = 0;
    // The is_object test must come before value(), which throws on a body that is not an object.
    // The slash in the suffix makes the last path segment match whole, so a collection whose name
    // merely ends in the same letters is not counted.
    for (const TJson& r : AServidor.Registro())
        if (r["caminho"] == "/v1/store/query" && r["corpo"].is_object() &&
            QString::fromStdString(r["corpo"].value("caminho", std::string()))
                .endsWith(QLatin1Char('/') + AColecao))
            ++n;
    return n;
}

} // namespace

// Qt Test runs the private slots in the order declared here and uses each _data slot only to feed
// the slot it is named after. A test that needs stored data builds its own TAmbienteServidor, so
// none relies on what an earlier one wrote.
class TTesteMensalidades : public QObject {
    Q_OBJECT

private slots:
    void formas();
    void doSocio();
    void taxas();
    void nomesDeTaxa_data();
    void nomesDeTaxa();
    void resumo();
    void reativacao_data();
    void reativacao();
    void debitoQueFalha_data();
    void debitoQueFalha();
    void respostaPerdida_data();
    void respostaPerdida();
    void livroDaDemonstracao();
};

void TTesteMensalidades::formas() {
    // The list comparison covers order as well as content. livroDaDemonstracao pays with the first
    // entry.
    QCOMPARE(FormasDePagamento(), QStringList({"Dinheiro", "PIX", "Cartão de débito",
                                               "Cartão de crédito", "Transferência"}));
}

void TTesteMensalidades::doSocio() {
    TAmbienteServidor a(TJson::array(
        {Documento("mensalidades/2025-01_s1",
                   MesCobrado("2025-01", "s1", "vencida", 40, 25,
                              {{"ultimoRecebimentoId", "p1"}, {"saldo", "25.5"}})),
         Documento("mensalidades/2025-02_s1", MesCobrado("2025-02", "s1", "paga", 35, 0)),
         Documento("mensalidades/2025-01_s2", MesCobrado("2025-01", "s2", "aberta", 35, 35))}));
    TMensalidadeServico servico(a.Sessao);
    // A member without months gives an empty list, not an error.
    QVERIFY(servico.DoSocio(QStringLiteral("ninguem")).Itens.isEmpty());
    const TMeses meses = servico.DoSocio(QStringLiteral("s1"));
    // Month 2025-01 exists for both s1 and s2; only the two documents of s1 may come back.
    QCOMPARE(meses.Itens.size(), 2);
    const TMes jan = meses.Mes(QStringLiteral("2025-01"));
    QCOMPARE(jan.Situacao, smVencida);
    // The stored balance is the text "25.5", with a point, and replaces the 25 passed to the
    // fixture. It must read as the same amount as the Portuguese "25,5".
    QCOMPARE(jan.Saldo, *Currency::DeTexto(QStringLiteral("25,5")));
    QCOMPARE(jan.Valor, Currency::DeReais(40));
    QCOMPARE(jan.Vencimento, QStringLiteral("2025-01-10"));
    QCOMPARE(jan.Recebimento, QStringLiteral("p1"));
    // Asking for a month that has no document yields a free month, so callers need no separate
    // check for absence.
    QCOMPARE(meses.Mes(QStringLiteral("2025-03")).Situacao, smLivre);
}

void TTesteMensalidades::taxas() {
    TAmbienteServidor a(TJson::array(
        {Documento("movimentos_caixa/velha",
                   Entrada("Taxa de inscrição", {{"data", "2025-12-01"},
                                                 {"formaPagamento", "PIX"},
                                                 {"reciboNumero", "3"},
                                                 {"valor", 30.5}})),
         Documento("movimentos_caixa/nova", Entrada("Segunda via", {{"data", "2026-03-01"}})),
         Documento("movimentos_caixa/mensalidade_p1",
                   Entrada("Mensalidades", {{"mensalidadeId", "2026-01_s1"}})),
         Documento("movimentos_caixa/estorno_p1",
                   Entrada("Estorno de mensalidades", {{"tipo", "saida"}})),
         Documento("movimentos_caixa/outro", Entrada("Segunda via", {{"representadoId", "s2"}}))}));
    TMensalidadeServico servico(a.Sessao);
    const QList<TTaxa> taxas = servico.Taxas(QStringLiteral("s1"));
    // Five movements are stored and two remain: the monthly contribution, the reversal (an exit)
    // and the entry of member s2 are left out.
    QCOMPARE(taxas.size(), 2);
    // Newest first: the entry of 2026-03-01 precedes the one of 2025-12-01, although it was stored
    // after it.
    QCOMPARE(taxas[0].Id, QStringLiteral("nova"));
    QCOMPARE(taxas[1].Id, QStringLiteral("velha"));
    QCOMPARE(taxas[1].Nome, QStringLiteral("Taxa de inscrição"));
    QCOMPARE(taxas[1].Forma, QStringLiteral("PIX"));
    QCOMPARE(taxas[1].Recibo, QStringLiteral("3"));
    QCOMPARE(taxas[1].Data, QDate(2025, 12, 1));
    QCOMPARE(taxas[1].Valor, *Currency::DeTexto(QStringLiteral("30,50")));
}

void TTesteMensalidades::nomesDeTaxa_data() {
    QTest::addColumn<TJson>("categorias"); // of cash entries; {"saida": name} for an exit
    QTest::addColumn<QStringList>("nomes");
    // Seven movements give two names. The trailing blank is trimmed but the capital letter still
    // tells names apart, the exact repeat is merged, the blank name is dropped, and both spellings
    // of the monthly contribution and the exit are skipped. The inner braces hold one pair whose
    // first part is text, which the JSON library reads as an object; the outer list stays an
    // array.
    QTest::newRow("stored names differ, the monthly contribution never")
        << TJson{"Taxa de inscrição",
                 "taxa de inscrição ",
                 "Mensalidades",
                 "Taxa de inscrição",
                 "  ",
                 "mensalidade",
                 {{"saida", "Estorno de mensalidades"}}}
        << QStringList({"Taxa de inscrição", "taxa de inscrição"});
    QTest::newRow("names equal once trimmed appear once")
        << TJson{" Segunda via", "Segunda via", "Segunda via  "} << QStringList({"Segunda via"});
    TJson muitas = TJson::array();
    QStringList primeiras;
    for (int i = 1; i <= 35; ++i) {
        // Padding to two digits makes text order agree with number order; without it "Taxa 10"
        // would sort before "Taxa 2". The expected names are therefore Taxa 01 to Taxa 30, and the
        // last five are cut.
        const QString nome = QStringLiteral("Taxa %1").arg(i, 2, 10, QLatin1Char('0'));
        muitas.push_back(nome.toStdString());
        if (i <= 30)
            primeiras << nome;
    }
    QTest::newRow("at most 30") << muitas << primeiras;
    QTest::newRow("none") << TJson::array() << QStringList();
}

void TTesteMensalidades::nomesDeTaxa() {
    QFETCH(TJson, categorias);
    QFETCH(QStringList, nomes);
    TJson docs = TJson::array();
    int n = 0;
    for (const TJson& c : categorias) {
        // A running number keeps the ids distinct, so repeated names become separate documents
        // instead of overwriting one another.
        const QString id = QStringLiteral("m%1").arg(++n);
        // An object element stands for an exit and a plain string for an entry. The pointer from
        // c_str() belongs to a temporary string, which lives until the end of this statement,
        // after Entrada has copied the text.
        docs.push_back(Documento(
            QStringLiteral("movimentos_caixa/") + id,
            c.is_object() ? Entrada(c["saida"].get<std::string>().c_str(), {{"tipo", "saida"}})
                          : Entrada(c.get<std::string>().c_str())));
    }
    TAmbienteServidor a(docs);
    TMensalidadeServico servico(a.Sessao);
    QCOMPARE(servico.NomesDeTaxa(), nomes);
}

void TTesteMensalidades::resumo() {
    TAmbienteServidor a(TJson::array(
        {Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01")),
         Documento("mensalidades/2025-01_s1", MesCobrado("2025-01", "s1", "paga", 35, 0)),
         Documento("mensalidades/2025-02_s1",
                   MesCobrado("2025-02", "s1", "isenta", 35, 0, {{"valorPago", 10}})),
         Documento("mensalidades/2025-03_s1",
                   MesCobrado("2025-03", "s1", "Cancelada", 35, 20, {{"valorPago", 5}})),
         Documento("mensalidades/2025-04_s1", MesCobrado("2025-04", "s1", "vencida", 40, 40)),
         Documento("mensalidades/2099-01_s1", MesCobrado("2099-01", "s1", "aberta", 20, 20)),
         Documento("mensalidades/2025-05_s1", MesCobrado("2025-05", "s1", "aberta", 15, 15)),
         Documento("mensalidades/2025-06_s1", MesCobrado("2025-06", "s1", "parcial", 35, 25))}));
    TMensalidadeServico servico(a.Sessao);
    // Clears what the setup sent, so the query counts below cover the summary alone.
    a.Servidor.LimparRegistro();
    TResumoFinanceiro r = servico.Resumo();
    // The 5 paid on the cancelled month is not in this sum, and its status is recognised despite
    // the capital letter.
    QCOMPARE(r.Recebido, Currency::DeReais(45));
    // Open balances are 40 (2025-04), 20 (2099-01), 15 (2025-05) and 25 (2025-06), which make 100
    // over four months. The 20 left on the cancelled month does not count.
    QCOMPARE(r.EmAberto, Currency::DeReais(100));
    QCOMPARE(r.Abertas, 4);
    // Overdue follows the due date as well as the stored status: 2025-05 is stored as open and
    // 2025-06 as partial, yet both count along with 2025-04. Only 2099-01 is not due yet.
    QCOMPARE(r.Vencidas, 3);
    // Cached until renewed.
    servico.Resumo();
    // Two calls to Resumo, one query: the second was answered from the cached value.
    QCOMPARE(Consultas(a.Servidor, QStringLiteral("mensalidades")), 1);
    servico.RenovarResumo();
    servico.Resumo();
    QCOMPARE(Consultas(a.Servidor, QStringLiteral("mensalidades")), 2);
    // A receipt renews it.
    servico.Receber(
        PedidoMeses({{"socio", "s1"}, {"meses", {"2025-04"}}, {"valorDoMes", 35}, {"total", 40}}));
    // The month had been charged at 40, so 40 is paid even though valorDoMes says 35. Received
    // goes from 45 to 85, open from 100 to 60 and overdue from 3 to 2, with no explicit
    // RenovarResumo in between.
    r = servico.Resumo();
    QCOMPARE(r.Recebido, Currency::DeReais(85));
    QCOMPARE(r.EmAberto, Currency::DeReais(60));
    QCOMPARE(r.Vencidas, 2);
}

// --- Debit and registration status after a receipt -----------------------------------------------

void TTesteMensalidades::reativacao_data() {
    QTest::addColumn<QString>("situacao");  // statusMatricula before
    QTest::addColumn<bool>("outroVencido"); // another overdue month stays
    QTest::addColumn<QString>("depoisDoRecibo");
    // The first five rows become active once nothing is overdue. Suspended is kept whatever was
    // paid, and the last row shows that one remaining overdue month is enough to block the change.
    QTest::newRow("in arrears") << "Inadimplente" << false << "Ativo";
    QTest::newRow("inactive") << "inativo" << false << "Ativo";
    QTest::newRow("pending") << "Pendente" << false << "Ativo";
    QTest::newRow("empty") << "" << false << "Ativo";
    QTest::newRow("accents and blanks folded") << " INATÍVO " << false << "Ativo";
    QTest::newRow("suspended") << "Suspenso" << false << "Suspenso";
    QTest::newRow("still overdue") << "Inadimplente" << true << "Inadimplente";
}

void TTesteMensalidades::reativacao() {
    QFETCH(QString, situacao);
    QFETCH(bool, outroVencido);
    QFETCH(QString, depoisDoRecibo);
    TJson docs = TJson::array(
        {Documento("representados/s1",
                   SocioDoc("Maria da Silva", "123.456.789-01", situacao.toUtf8().constData())),
         Documento("mensalidades/2025-01_s1", MesCobrado("2025-01", "s1", "vencida", 35, 35))});
    // This month is stored as open, but its due date has passed, so after January is paid it still
    // counts as 35 of overdue debt.
    if (outroVencido)
        docs.push_back(
            Documento("mensalidades/2025-02_s1", MesCobrado("2025-02", "s1", "aberta", 35, 35)));
    TAmbienteServidor a(docs);
    TMensalidadeServico servico(a.Sessao);
    servico.Receber(
        PedidoMeses({{"socio", "s1"}, {"meses", {"2025-01"}}, {"valorDoMes", 35}, {"total", 35}}));
    TJson socio = a.Ler(QStringLiteral("representados/s1"));
    QCOMPARE(socio["statusMatricula"], TJson(depoisDoRecibo.toStdString()));
    QCOMPARE(socio["debitoVencido"], TJson(outroVencido ? 35 : 0));
    // Current and overdue debt are equal here because no row has an open month that is still to
    // fall due.
    QCOMPARE(socio["debitoAtual"], TJson(outroVencido ? 35 : 0));
    QCOMPARE(socio["statusFinanceiro"], TJson(outroVencido ? "inadimplente" : "regular"));
    // No search entry: none is created.
    QVERIFY(a.Ler(QStringLiteral("search_index_representados/s1")).is_null());

    // A reversal never touches the registration status.
    a.Mesclar(QStringLiteral("representados/s1"), {{"statusMatricula", "Inadimplente"}});
    // The receipt id is read back from the month, since the reversal must name the receipt that
    // paid it. The status set just before gives every row the same starting point.
    servico.Estornar(
        QStringLiteral("s1"), QStringLiteral("2025-01"),
        JsonTexto(a.Ler(QStringLiteral("mensalidades/2025-01_s1")), "ultimoRecebimentoId"),
        QStringLiteral("Erro."));
    socio = a.Ler(QStringLiteral("representados/s1"));
    QCOMPARE(socio["statusMatricula"], TJson("Inadimplente"));
    // January is owed again after the reversal, so the financial status returns to overdue in
    // every row, while the registration status above stays as it was.
    QCOMPARE(socio["statusFinanceiro"], TJson("inadimplente"));
}

void TTesteMensalidades::debitoQueFalha_data() {
    QTest::addColumn<QString>("falha"); // "servidor": a store error; "valor": an amount overflow
    QTest::newRow("store error") << "servidor";
    QTest::newRow("not a store error") << "valor";
}

// The money is recorded: a failing debit update after the commit leaves the call successful.
void TTesteMensalidades::debitoQueFalha() {
    QFETCH(QString, falha);
    TJson docs =
        TJson::array({Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01"))});
    // The two months add up to 1.2e15, and neither is the month being paid. The overflow therefore
    // arises when the member's debt is worked out, not while the receipt is recorded.
    if (falha == QLatin1String("valor"))
        for (const char* ref : {"2099-01", "2099-02"})
            docs.push_back(Documento(QStringLiteral("mensalidades/%1_s1").arg(ref),
                                     MesCobrado(ref, "s1", "aberta", 6e14, 6e14)));
    TAmbienteServidor a(docs);
    TMensalidadeServico servico(a.Sessao);
    // Does something only in the "servidor" row; in the other row the stored amounts cause the
    // failure. The fault is tied to the query path, so the commit that records the money still
    // goes through. It is set up again before the reversal.
    auto falhar = [&] {
        if (falha == QLatin1String("servidor"))
            a.Servidor.Falha(
                {{"caminho", "/v1/store/query"},
                 {"status", 500},
                 {"corpo", {{"error", {{"code", "internal"}, {"message", "Falhou."}}}}}});
    };
    falhar();
    QCOMPARE(servico.Receber(PedidoMeses(
                 {{"socio", "s1"}, {"meses", {"2025-01"}}, {"valorDoMes", 35}, {"total", 35}})),
             QStringLiteral("1"));
    const TJson mes = a.Ler(QStringLiteral("mensalidades/2025-01_s1"));
    QCOMPARE(mes["status"], TJson("paga"));
    // The missing field proves that the debit update really failed; without this check the test
    // would also pass if no failure had happened.
    QVERIFY(!a.Ler(QStringLiteral("representados/s1")).contains("debitoAtual"));

    falhar();
    servico.Estornar(QStringLiteral("s1"), QStringLiteral("2025-01"),
                     JsonTexto(mes, "ultimoRecebimentoId"), QStringLiteral("Erro."));
    // The month had no document before the payment created it, so reversing the receipt removes it
    // instead of leaving an open charge.
    QVERIFY(a.Ler(QStringLiteral("mensalidades/2025-01_s1")).is_null());
    QVERIFY(!a.Ler(QStringLiteral("representados/s1")).contains("debitoAtual"));
    a.Servidor.LimparFalhas();
}

// --- A commit whose answer never arrives, then the same request again ----------------------------

void TTesteMensalidades::respostaPerdida_data() {
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<TJson>("pedido");
    QTest::addColumn<QString>("segunda"); // the resubmission's receipt, or its refusal
    // The first commit was applied although its answer was lost, so sending the months again meets
    // a month already paid and is refused.
    QTest::newRow("months") << "meses"
                            << TJson{{"socio", "s1"},
                                     {"meses", {"2025-03"}},
                                     {"valorDoMes", 35},
                                     {"total", 35}}
                            << "A mensalidade de março de 2025 já está paga.";
    // The request carries its own id, t1, so the second attempt finds the fee already recorded and
    // returns its receipt number, 1, instead of charging again.
    QTest::newRow("fee")
        << "taxa" << TJson{{"socio", "s1"}, {"id", "t1"}, {"nome", "Segunda via"}, {"valor", 10}}
        << "1";
}

void TTesteMensalidades::respostaPerdida() {
    QFETCH(QString, operacao);
    QFETCH(TJson, pedido);
    QFETCH(QString, segunda);
    TAmbienteServidor a(TJson::array(
        {Documento("representados/s1", SocioDoc("Maria da Silva", "123.456.789-01"))}));
    TMensalidadeServico servico(a.Sessao);
    a.Servidor.Falha({{"caminho", "/v1/store/commit"}, {"perderResposta", true}});
    // Stays empty if nothing is thrown, which makes the comparison after the try block fail.
    QString codigo;
    try {
        Executar(servico, operacao, pedido);
    } catch (const EZuviErro& e) {
        codigo = e.Codigo();
    }
    QCOMPARE(codigo, QString::fromLatin1(CodigoErro::SemConexao));

    QString obtido;
    try {
        // Holds either the receipt number or the refusal text, so one comparison serves both rows.
        obtido = Executar(servico, operacao, pedido);
    } catch (const EZuviErro& e) {
        obtido = e.Mensagem();
    }
    QCOMPARE(obtido, segunda);
    const TBalanco b = ConferirLivro(*a.Api, a.Tenant.Caminho());
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    // Whatever the second attempt answered, the ledger must show a single operation: last receipt
    // 1, one payment or fee, and 35 or 10 in cash. Applied twice, the cash would be 70 or 20.
    QCOMPARE(b.UltimoRecibo, qint64(1));
    QCOMPARE(b.Pagamentos + b.Taxas, 1);
    QCOMPARE(b.Caixa,
             operacao == QLatin1String("meses") ? Currency::DeReais(35) : Currency::DeReais(10));
}

// The demonstration ledger balances as the operations would have left it, and the operations
// go on from it: a demo receipt reversed, the next months received.
void TTesteMensalidades::livroDaDemonstracao() {
    const QDate hoje = QDate::currentDate();
    const TDemo demo = GerarDemo(7, TDataDemo{hoje.year(), hoje.month(), hoje.day()});
    TJson docs = TJson::array();
    // Loads only the collections that make up the ledger. The slash after the collection name
    // keeps a longer name with the same beginning from matching.
    for (const TDocumentoDemo& d : demo.Documentos)
        for (const QString& c : ColecoesDoLivro())
            if (QString::fromStdString(d.Caminho).startsWith(c + QLatin1Char('/')))
                docs.push_back(Documento(QString::fromStdString(d.Caminho), d.Dados));
    TAmbienteServidor a(docs);
    TBalanco b = ConferirLivro(*a.Api, a.Tenant.Caminho());
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    // Without at least one reversal and one fee, the balance check would pass without having
    // covered those cases.
    QVERIFY(b.Estornos > 0 && b.Taxas > 0);
    const qint64 ultimo = b.UltimoRecibo;

    // A charged month paid under a receipt that stands: reverse that receipt.
    QString socio, referencia, recebimento;
    // There is no break, so the last matching month is the one used. It must come from a monthly
    // charge: such a month is owed again after the reversal, whereas one created by its own
    // payment would vanish, as in debitoQueFalha.
    for (const auto& [id, d] :
         LerColecao(*a.Api, a.Tenant.Caminho(QStringLiteral("mensalidades")))) {
        if (JsonTexto(d.Dados, "status") == QLatin1String("paga") &&
            JsonTexto(d.Dados, "origem") == QLatin1String("cobranca_mensal") &&
            !JsonTexto(d.Dados, "ultimoRecebimentoId").isEmpty()) {
            socio = JsonTexto(d.Dados, "representadoId");
            referencia = JsonTexto(d.Dados, "referencia");
            recebimento = JsonTexto(d.Dados, "ultimoRecebimentoId");
        }
    }
    // Stops here if the demonstration data held no such month; the calls below would otherwise run
    // with empty ids.
    QVERIFY(!socio.isEmpty());
    TMensalidadeServico servico(a.Sessao);
    servico.Estornar(socio, referencia, recebimento, QStringLiteral("Lançado no sócio errado."));
    // Then what the member owes, as the page shows it.
    const TMeses meses = servico.DoSocio(socio);
    TPedidoMeses pedido;
    pedido.SocioId = socio;
    pedido.ValorDoMes = meses.UltimoValor();
    pedido.Data = hoje;
    pedido.Forma = FormasDePagamento().first();
    // Months and total are gathered in the same pass from the same balances, so the total matches
    // exactly what the chosen months owe. The reversed month is read afresh and is among them.
    for (const TMes& m : meses.Itens)
        if (m.Deve()) {
            pedido.Meses << m.Referencia;
            pedido.Total += m.Saldo;
        }
    QVERIFY(!pedido.Meses.isEmpty());
    // The next number follows the last one of the demonstration data, which also shows that the
    // reversal in between used up no receipt number.
    QCOMPARE(servico.Receber(pedido), QString::number(ultimo + 1));
    b = ConferirLivro(*a.Api, a.Tenant.Caminho());
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    // Read again from the service: paying every listed balance must leave the member owing
    // nothing.
    for (const TMes& m : servico.DoSocio(socio).Itens)
        QVERIFY(!m.Deve());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TTesteMensalidades)
#include "tMensalidades.moc"
