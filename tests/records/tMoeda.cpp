/*
 * Tests Currency, a fixed-point amount kept as a 64-bit count of ten-thousandths, through its
 * conversions, rounding, arithmetic and range checks. QtTest pairs a slot with the one of the same
 * name ending in _data, fills a table from the latter and runs the former once per row. Many
 * expectations are raw counts read through Bruto(), so 12.0 appears as 120000 and the comparison
 * is exact. Arithmetic or doubles that leave the range must raise EMoeda, while unusable text
 * comes back as an empty optional.
 */
#include "records/uMoeda.h"

#include <QtTest>

#include <limits>

namespace {

// Takes the raw count as it is, with no scaling: B(15) is 0.0015.
Currency B(std::int64_t ABruto) {
    return Currency::DeBruto(ABruto);
}

} // namespace

// The Aritmetica table has Currency columns, and addColumn and QFETCH look the type up in Qt's
// meta-type system.
Q_DECLARE_METATYPE(Currency)

class TTesteMoeda : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void DeDouble_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<qint64>("bruto");
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("inteiro") << 12.0 << qint64(120000);
        QTest::newRow("decimal") << 1234.5 << qint64(12345000);
        QTest::newRow("binario impreciso") << 0.1 << qint64(1000);
        // The sum is 0.30000000000000004 in binary, so the conversion has to absorb that error and
        // still land on 3000.
        QTest::newRow("soma imprecisa") << (0.1 + 0.2) << qint64(3000);
        // Ties go to the even neighbour: 2.00005 scales to 20000.5 and gives 20000, while 2.00015
        // scales to 20001.5 and gives 20002. The negative row mirrors this, so the sign doesn't
        // change the rule.
        QTest::newRow("meio para par abaixo") << 2.00005 << qint64(20000);
        QTest::newRow("meio para par acima") << 2.00015 << qint64(20002);
        QTest::newRow("acima do meio") << 2.000051 << qint64(20001);
        QTest::newRow("negativo meio") << -2.00015 << qint64(-20002);
        QTest::newRow("minusculo") << 1e-9 << qint64(0);
        QTest::newRow("grande") << 1e12 << qint64(10000000000000000);
    }
    void DeDouble() {
        QFETCH(double, valor);
        QFETCH(qint64, bruto);
        QCOMPARE(Currency::DeDouble(valor).Bruto(), bruto);
    }

    void DeDoubleForaDoLimite_data() {
        QTest::addColumn<double>("valor");
        QTest::newRow("enorme") << 1e300;
        // NaN fails ordered comparisons, so a plain "too big or too small" test would let it
        // through to the integer conversion.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinito") << std::numeric_limits<double>::infinity();
        // 1e15 scales to 1e19, past the signed 64-bit maximum of about 9.22e18. The 1e12 row of
        // the table above still fits, at 1e16.
        QTest::newRow("logo acima") << 1e15;
    }
    void DeDoubleForaDoLimite() {
        QFETCH(double, valor);
        QVERIFY_THROWS_EXCEPTION(EMoeda, Currency::DeDouble(valor));
    }

    void DeTexto_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<qint64>("bruto");
        QTest::newRow("inteiro") << "12" << true << qint64(120000);
        QTest::newRow("virgula") << "10,5" << true << qint64(105000);
        QTest::newRow("ponto decimal") << "10.50" << true << qint64(105000);
        QTest::newRow("milhar e virgula") << "1.234,50" << true << qint64(12345000);
        // A lone dot followed by exactly three digits separates thousands, so 1.234 means 1234,
        // whereas 10.50 above is ten and a half.
        QTest::newRow("milhar sem virgula") << "1.234" << true << qint64(12340000);
        QTest::newRow("dois milhares") << "12.345.678" << true << qint64(123456780000);
        // The leading zero overrides the three-digit reading: 0.500 is half a unit, not five
        // hundred.
        QTest::newRow("zero a esquerda e ponto") << "0.500" << true << qint64(5000);
        QTest::newRow("prefixo") << "R$ 1.234,56" << true << qint64(12345600);
        QTest::newRow("negativo") << "-3,25" << true << qint64(-32500);
        QTest::newRow("negativo com prefixo") << "-R$ 3,25" << true << qint64(-32500);
        // A fifth decimal is rounded half to even, not refused: 0,00005 is 0.5 raw units and gives
        // 0, 0,00015 is 1.5 and gives 2.
        QTest::newRow("cinco decimais par") << "0,00005" << true << qint64(0);
        QTest::newRow("cinco decimais impar") << "0,00015" << true << qint64(2);
        QTest::newRow("so fracao") << ",5" << true << qint64(5000);
        QTest::newRow("espacos") << " 1 234,5 " << true << qint64(12345000);
        QTest::newRow("vazio") << "" << false << qint64(0);
        QTest::newRow("letras") << "abc" << false << qint64(0);
        QTest::newRow("duas virgulas") << "1,2,3" << false << qint64(0);
        // Several dots can only be thousands separators, so the groups between them need three
        // digits, as in 12.345.678.
        QTest::newRow("pontos soltos") << "1.2.3" << false << qint64(0);
        QTest::newRow("ponto depois da virgula") << "1,2.3" << false << qint64(0);
        QTest::newRow("expoente") << "1e5" << false << qint64(0);
        QTest::newRow("dois sinais") << "--1" << false << qint64(0);
        // Overflow in typed text counts as invalid input and gives an empty optional, unlike
        // DeDouble, which throws.
        QTest::newRow("grande demais") << "999999999999999999" << false << qint64(0);
    }
    void DeTexto() {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QFETCH(qint64, bruto);
        const auto valor = Currency::DeTexto(texto);
        QCOMPARE(valor.has_value(), valido);
        // An empty optional has no amount to read, so the raw count is compared just for the valid
        // rows.
        if (valido)
            QCOMPARE(valor->Bruto(), bruto);
    }

    void ParaTexto_data() {
        QTest::addColumn<qint64>("bruto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("inteiro") << qint64(100000) << "10";
        // Trailing zeros are dropped and the separator is a dot, whatever DeTexto accepts on the
        // way in.
        QTest::newRow("meio") << qint64(12345000) << "1234.5";
        QTest::newRow("menor fracao") << qint64(-1) << "-0.0001";
        // The 64-bit minimum has no positive counterpart, so formatting it by negating first would
        // overflow.
        QTest::newRow("minimo") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
    }
    void ParaTexto() {
        QFETCH(qint64, bruto);
        QFETCH(QString, texto);
        QCOMPARE(B(bruto).ParaTexto(), texto);
        QCOMPARE(B(bruto).ParaDouble(), texto.toDouble());
    }

    void Centavos_data() {
        QTest::addColumn<qint64>("bruto");
        QTest::addColumn<qint64>("centavos");
        QTest::newRow("exato") << qint64(12300) << qint64(123);
        QTest::newRow("abaixo do meio") << qint64(12349) << qint64(123);
        // One cent is 100 raw units, so 12250 is 122.5 cents and goes to the even 122, while 12350
        // is 123.5 and goes to 124.
        QTest::newRow("meio para par abaixo") << qint64(12250) << qint64(122);
        QTest::newRow("meio para par acima") << qint64(12350) << qint64(124);
        QTest::newRow("acima do meio") << qint64(12251) << qint64(123);
        QTest::newRow("negativo meio") << qint64(-12350) << qint64(-124);
        QTest::newRow("negativo abaixo") << qint64(-12349) << qint64(-123);
    }
    void Centavos() {
        QFETCH(qint64, bruto);
        QFETCH(qint64, centavos);
        QCOMPARE(B(bruto).Centavos(), centavos);
        // Rounding the amount itself must agree with the cent count, so both paths share one set
        // of expectations.
        QCOMPARE(B(bruto).ArredondarCentavos(), Currency::DeCentavos(centavos));
    }

    // The operators run while the table is being filled, so the rows hold finished results and the
    // test slot merely compares them.
    void Aritmetica_data() {
        QTest::addColumn<Currency>("resultado");
        QTest::addColumn<Currency>("esperado");
        QTest::newRow("soma") << Currency::DeReais(2) + Currency::DeCentavos(50)
                              << Currency::DeCentavos(250);
        QTest::newRow("subtracao")
            << Currency::DeReais(2) - Currency::DeReais(5) << Currency::DeReais(-3);
        QTest::newRow("vezes inteiro")
            << Currency::DeCentavos(2550) * 3 << Currency::DeCentavos(7650);
        QTest::newRow("inteiro vezes")
            << 3 * Currency::DeCentavos(2550) << Currency::DeCentavos(7650);
        // Both factors carry the 10000 scale, so the product is divided by it once: 105000 × 15000
        // / 10000 = 157500, which is 15.75.
        QTest::newRow("vezes moeda")
            << Currency::DeCentavos(1050) * Currency::DeCentavos(150) << Currency::DeCentavos(1575);
        // 0.0015 × 0.5 = 0.00075 → 0.0008 (half to even); 0.0025 × 0.5 = 0.00125 → 0.0012
        QTest::newRow("produto meio impar") << B(15) * B(5000) << B(8);
        QTest::newRow("produto meio par") << B(25) * B(5000) << B(12);
        QTest::newRow("divisao") << Currency::DeReais(10).Dividir(3) << B(33333);
        // Division rounds half to even as well: 5 / 2 is 2.5 and gives 2, 7 / -2 is -3.5 and gives
        // -4.
        QTest::newRow("divisao meio") << B(5).Dividir(2) << B(2);
        QTest::newRow("divisao negativa") << B(7).Dividir(-2) << B(-4);
        QTest::newRow("oposto") << -Currency::DeReais(4) << Currency::DeReais(-4);
        QTest::newRow("modulo") << Currency::DeReais(-4).Abs() << Currency::DeReais(4);
        // -2.5 has to give -2 whole units; rounding down would give -3.
        QTest::newRow("reais truncados")
            << Currency::DeReais(B(-25000).Reais()) << Currency::DeReais(-2);
    }
    void Aritmetica() {
        QFETCH(Currency, resultado);
        QFETCH(Currency, esperado);
        QCOMPARE(resultado.Bruto(), esperado.Bruto());
    }

    void Comparacoes() {
        QVERIFY(Currency::DeCentavos(1) < Currency::DeCentavos(2));
        // A default-constructed Currency is zero, which this line and the last one rely on.
        QVERIFY(Currency::DeReais(-1) < Currency());
        QVERIFY(Currency::DeReais(1) == Currency::DeCentavos(100));
        QVERIFY(Currency().Zero() && !Currency().Positivo() && !Currency().Negativo());
    }

    void Transbordo_data() {
        QTest::addColumn<int>("operacao");
        QTest::newRow("soma") << 0;
        QTest::newRow("subtracao") << 1;
        QTest::newRow("vezes inteiro") << 2;
        QTest::newRow("vezes moeda") << 3;
        QTest::newRow("oposto do minimo") << 4;
        QTest::newRow("reais") << 5;
        QTest::newRow("divisao por zero") << 6;
    }
    void Transbordo() {
        QFETCH(int, operacao);
        const Currency maximo = B(std::numeric_limits<qint64>::max());
        const Currency minimo = B(std::numeric_limits<qint64>::min());
        // Wrapping the switch in a lambda gives the macro a single expression to run, whichever
        // operation the row picked.
        auto executar = [&] {
            switch (operacao) {
            case 0:
                return maximo + B(1);
            case 1:
                return minimo - B(1);
            case 2:
                return maximo * 2;
            case 3:
                // The result is twice the maximum even after the scale is divided out, so a wider
                // intermediate product doesn't save it.
                return maximo * Currency::DeReais(2);
            case 4:
                return -minimo;
            case 5:
                // The argument fits in 64 bits by itself; multiplying it by 10000 goes about ten
                // times past the maximum.
                return Currency::DeReais(std::numeric_limits<qint64>::max() / 1000);
            default:
                return maximo.Dividir(0);
            }
        };
        QVERIFY_THROWS_EXCEPTION(EMoeda, executar());
    }
};

// These tests need no application object. The class is declared in a .cpp, so its moc output has
// to be included below it.
QTEST_APPLESS_MAIN(TTesteMoeda)
#include "tMoeda.moc"
