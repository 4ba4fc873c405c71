/*
 * Checks the month records of a member's dues: status text to enum, reading from JSON, amounts in
 * both directions, debt rules, lookup in a list of months and running totals. Qt Test runs each
 * slot ending in _data first, and the slot of the same name then runs once per row, taking the
 * columns through QFETCH by name and type. Slots without a table build their own input. No state
 * passes between slots; the one shared value is a constant date, so lateness never depends on the
 * clock.
 */
#include "records/uMeses.h"

#include <QtTest>

namespace {

TJson Doc(const char* AJson) {
    return TJson::parse(AJson);
}

// Dereferences the parse result unchecked, so pass only text that DeTexto accepts. The decimal
// mark is a comma, as in "25,5".
Currency C(const char* ATexto) {
    return *Currency::DeTexto(QString::fromLatin1(ATexto));
}

// Stands in for the current day. The rows in Regras_data place due dates on it and one day before
// it, so changing it shifts their expected results.
const QString Hoje = QStringLiteral("2025-03-10");

} // namespace

// addColumn and QFETCH carry values as Qt metatypes, so Currency and TSituacaoMes must be declared
// before a table can hold them.
Q_DECLARE_METATYPE(TJson)
Q_DECLARE_METATYPE(Currency)
Q_DECLARE_METATYPE(TSituacaoMes)

class TTesteMeses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void Situacao_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<TSituacaoMes>("situacao");
        QTest::newRow("aberta") << "aberta" << smAberta;
        QTest::newRow("maiusculas") << "PARCIAL" << smParcial;
        QTest::newRow("vencida") << "Vencida" << smVencida;
        QTest::newRow("paga") << "paga" << smPaga;
        QTest::newRow("isenta") << "isenta" << smIsenta;
        QTest::newRow("cancelada") << "cancelada" << smCancelada;
        // Unknown text and empty text both fall into smOutra instead of failing.
        QTest::newRow("desconhecida") << "estornada" << smOutra;
        QTest::newRow("vazia") << "" << smOutra;
    }
    void Situacao() {
        QFETCH(QString, status);
        QFETCH(TSituacaoMes, situacao);
        QCOMPARE(SituacaoDoStatus(status), situacao);
        // The way back is checked only for named statuses: smOutra covers both "estornada" and "",
        // so no single text could be returned. The result is lower case, hence "PARCIAL" is
        // compared as "parcial".
        if (situacao != smOutra)
            QCOMPARE(StatusDaSituacao(situacao), status.toLower());
    }

    void Ler() {
        // Blanks surround the reference and the status, and one amount is a JSON number while the
        // other is a string; all of these must read normally.
        const TMes mes = TMes::Ler(Doc(R"({"referencia":" 2025-03 ","status":" Vencida ",
            "vencimento":"2025-03-05","valor":25.5,"saldo":"10.25","ultimoRecebimentoId":"r1",
            "valorPago":15.25})"));
        QCOMPARE(mes.Referencia, QStringLiteral("2025-03"));
        QCOMPARE(mes.Situacao, smVencida);
        QCOMPARE(mes.Vencimento, QStringLiteral("2025-03-05"));
        QCOMPARE(mes.Valor, C("25,5"));
        QCOMPARE(mes.Saldo, C("10,25"));
        QCOMPARE(mes.Recebimento, QStringLiteral("r1"));

        // Null or unreadable fields must not stop the reading: both amounts become zero and the
        // status becomes smOutra.
        const TMes vazio = TMes::Ler(Doc(R"({"valor":null,"saldo":"abc","status":null})"));
        QCOMPARE(vazio.Situacao, smOutra);
        QVERIFY(vazio.Valor.Zero() && vazio.Saldo.Zero());
    }

    void Valores_data() {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<Currency>("lido");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("inteiro") << R"({"v":30})" << C("30") << "30";
        QTest::newRow("decimal") << R"({"v":25.5})" << C("25,5") << "25.5";
        QTest::newRow("quatro casas") << R"({"v":0.0001})" << C("0,0001") << "0.0001";
        // Currency keeps four decimal places, so 0.00015, which is 1.5 units of the last place, is
        // stored as 0.0002.
        QTest::newRow("arredondado") << R"({"v":0.00015})" << C("0,0002") << "0.0002";
        QTest::newRow("texto invariante") << R"({"v":"12.5"})" << C("12,5") << "12.5";
        // Text amounts in a document use a point. A comma makes the text unreadable and gives
        // zero, although C() above takes the comma form.
        QTest::newRow("texto com virgula") << R"({"v":"12,5"})" << Currency() << "0";
        QTest::newRow("negativo") << R"({"v":-3})" << C("-3") << "-3";
        // Too large for Currency; the result is zero, not the largest value.
        QTest::newRow("enorme") << R"({"v":1e300})" << Currency() << "0";
        QTest::newRow("logico") << R"({"v":true})" << Currency() << "0";
        QTest::newRow("ausente") << R"({})" << Currency() << "0";
    }
    void Valores() {
        QFETCH(QString, documento);
        QFETCH(Currency, lido);
        QFETCH(QString, gravado);
        const Currency valor =
            ValorDoDocumento(TJson::parse(documento.toStdString()), QStringLiteral("v"));
        QCOMPARE(valor, lido);
        // Compares the exact JSON text, so 30 must be written without a decimal part and 25.5 as a
        // number without quotes.
        QCOMPARE(QString::fromStdString(ValorJson(valor).dump()), gravado);
    }

    void Regras_data() {
        QTest::addColumn<TSituacaoMes>("situacao");
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<Currency>("saldo");
        QTest::addColumn<bool>("deve");
        QTest::addColumn<bool>("atrasado");
        QTest::addColumn<bool>("podeReceber");
        QTest::addColumn<Currency>("aReceber");
        // A free month owes nothing yet can be paid, and its amount comes from the argument of
        // AReceber, since its own balance is zero.
        QTest::newRow("livre") << smLivre << "" << Currency() << false << false << true << C("30");
        // Due on Hoje itself is not late; the next row, due one day earlier, is.
        QTest::newRow("aberta no prazo")
            << smAberta << "2025-03-10" << C("30") << true << false << true << C("30");
        QTest::newRow("aberta vencida pela data")
            << smAberta << "2025-03-09" << C("30") << true << true << true << C("30");
        // An empty string sorts before any date, so a bare text comparison would wrongly call this
        // month late.
        QTest::newRow("aberta sem vencimento")
            << smAberta << "" << C("30") << true << false << true << C("30");
        QTest::newRow("parcial") << smParcial << "2025-04-05" << C("12,5") << true << false << true
                                 << C("12,5");
        // The status alone makes it late, even with a due date far ahead.
        QTest::newRow("vencida pelo status")
            << smVencida << "2099-01-01" << C("5") << true << true << true << C("5");
        // A zero balance outweighs both the open status and the past date.
        QTest::newRow("aberta sem saldo")
            << smAberta << "2025-01-01" << Currency() << false << false << false << Currency();
        QTest::newRow("paga") << smPaga << "2025-01-01" << Currency() << false << false << false
                              << Currency();
        // AReceber still returns the balance of 5 here; PodeReceber is what says no payment may be
        // taken.
        QTest::newRow("isenta com saldo")
            << smIsenta << "2025-01-01" << C("5") << false << false << false << C("5");
        QTest::newRow("outra") << smOutra << "" << C("5") << false << false << false << C("5");
    }
    void Regras() {
        QFETCH(TSituacaoMes, situacao);
        QFETCH(QString, vencimento);
        QFETCH(Currency, saldo);
        QFETCH(bool, deve);
        QFETCH(bool, atrasado);
        QFETCH(bool, podeReceber);
        QFETCH(Currency, aReceber);
        TMes mes = TMes::Livre(QStringLiteral("2025-03"));
        mes.Situacao = situacao;
        mes.Vencimento = vencimento;
        mes.Saldo = saldo;
        QCOMPARE(mes.Deve(), deve);
        QCOMPARE(mes.Atrasado(Hoje), atrasado);
        QCOMPARE(mes.PodeReceber(), podeReceber);
        QCOMPARE(mes.AReceber(C("30")), aReceber);
    }

    void Meses() {
        TMeses meses;
        auto incluir = [&](const char* ARef, const char* AValor) {
            TMes mes = TMes::Livre(QString::fromLatin1(ARef));
            mes.Situacao = smAberta;
            mes.Valor = C(AValor);
            meses.Itens << mes;
        };
        QCOMPARE(meses.UltimoValor(), Currency());
        incluir("2025-02", "30");
        incluir("2025-04", "0");
        incluir("2024-12", "25");
        incluir("2025-02", "99");
        // The latest month, 2025-04, has value zero and is passed over, leaving 2025-02. Of its
        // two entries the first, 30, wins over the later 99. List order does not decide, as
        // 2024-12 comes after both larger months.
        QCOMPARE(meses.UltimoValor(), C("30"));
        QCOMPARE(meses.Mes(QStringLiteral("2025-02")).Valor, C("30"));
        // A month not in the list comes back as a free one carrying the requested reference.
        const TMes livre = meses.Mes(QStringLiteral("2025-07"));
        QCOMPARE(livre.Referencia, QStringLiteral("2025-07"));
        QCOMPARE(livre.Situacao, smLivre);
    }

    void Resumo() {
        TResumoFinanceiro resumo;
        const char* documentos[] = {
            R"({"status":"paga","valorPago":30,"saldo":0})",
            R"({"status":"parcial","valorPago":10.5,"saldo":19.5,"vencimento":"2025-04-05"})",
            R"({"status":"aberta","valorPago":0,"saldo":30,"vencimento":"2025-03-01"})",
            R"({"status":"vencida","saldo":30})",
            R"({"status":"isenta","valorPago":30,"saldo":30})",
            R"({"status":"cancelada","valorPago":30,"saldo":30})",
            R"({"status":"estranha","valorPago":1,"saldo":2})",
        };
        for (const char* documento : documentos)
            resumo.Somar(Doc(documento), Hoje);
        // Received is 30 + 10.5 + 0 + 1 = 41.5 and open is 19.5 + 30 + 30 + 2 = 81.5. The exempt
        // and cancelled documents add to neither, while the unknown status counts in both and is
        // one of the four open. The two late ones are the open month due 2025-03-01 and the one
        // with status "vencida".
        QCOMPARE(resumo.Recebido, C("41,5"));
        QCOMPARE(resumo.EmAberto, C("81,5"));
        QCOMPARE(resumo.Abertas, 4);
        QCOMPARE(resumo.Vencidas, 2);
    }
};

// Generates a main without an application object. The .moc include below supplies the meta-object
// code, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TTesteMeses)
#include "tMeses.moc"
