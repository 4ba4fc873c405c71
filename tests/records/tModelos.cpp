/*
 * Checks the text, date, month reference and money helpers of the records unit, along with the
 * small computed members of TSocio, TSocioResumo and TRecibo. Each test is a pair: the _data slot
 * fills a table and its partner runs once per row, fetching the columns by name. Expected texts
 * are exact, down to accents, commas and spaces, so they fix the Portuguese wording as well as the
 * logic. Several rows sit on either side of a boundary, so read neighbours together before
 * changing one. Rows are independent and share no state.
 */
#include "records/uModelos.h"

#include <QtTest>

namespace {

TDate D(int AAno, int AMes, int ADia) {
    return TDate(AAno, AMes, ADia);
}

// The text must be one DeTexto accepts, with a decimal comma, because the result is dereferenced
// without a check.
Currency C(const char* ATexto) {
    return *Currency::DeTexto(QString::fromLatin1(ATexto));
}

} // namespace

// Lets Currency be used as a column type in the tables below.
Q_DECLARE_METATYPE(Currency)

class TTesteModelos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void Digitos_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("cpf");
        QTest::newRow("cpf cru") << "12345678901"
                                 << "12345678901"
                                 << "123.456.789-01";
        // The digits are taken out before masking, so masking text that already has its mask
        // changes nothing.
        QTest::newRow("cpf ja mascarado") << "123.456.789-01"
                                          << "12345678901"
                                          << "123.456.789-01";
        // The mask needs exactly 11 digits; with 4 or 12 the text comes back as it was given.
        QTest::newRow("curto") << "1234"
                               << "1234"
                               << "1234";
        QTest::newRow("longo") << "123456789012"
                               << "123456789012"
                               << "123456789012";
        // When no mask applies, MascararCpf returns the original text, letters included, and not
        // the extracted digits.
        QTest::newRow("letras") << "a1b2"
                                << "12"
                                << "a1b2";
        QTest::newRow("vazio") << ""
                               << ""
                               << "";
        // Only 0 to 9 count as digits. A Unicode-wide test such as QChar::isDigit would also
        // accept these Arabic-Indic ones and break the row.
        QTest::newRow("digitos nao latinos") << "١٢٣"
                                             << ""
                                             << "١٢٣";
    }
    void Digitos() {
        QFETCH(QString, texto);
        QFETCH(QString, digitos);
        QFETCH(QString, cpf);
        QCOMPARE(SoDigitos(texto), digitos);
        QCOMPARE(MascararCpf(texto), cpf);
    }

    void FormaDeBusca_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("busca");
        // Lower case, accents removed, ends trimmed and inner runs of blanks cut to one space, so
        // differently typed names compare equal.
        QTest::newRow("brancos e acentos") << "  JOSÉ   da  Conceição "
                                           << "jose da conceicao";
        QTest::newRow("todas as letras") << "ÁÀÃÂÄ ÉÈÊË ÍÌÎÏ ÓÒÕÔÖ ÚÙÛÜ Ç"
                                         << "aaaaa eeee iiii ooooo uuuu c";
        // Accents are removed from a fixed set of letters. The ñ is not in it, so it is only
        // lowered; general Unicode decomposition would turn it into a plain n.
        QTest::newRow("fora da lista") << "Muñoz"
                                       << "muñoz";
        QTest::newRow("tabulacao") << "ana\t maria"
                                   << "ana maria";
        QTest::newRow("vazio") << "   "
                               << "";
    }
    void FormaDeBusca() {
        QFETCH(QString, texto);
        QFETCH(QString, busca);
        // The slot has the same name as the function under test and would hide it inside the
        // class; the leading :: reaches the free function. The same applies to the other :: calls
        // below.
        QCOMPARE(::FormaDeBusca(texto), busca);
    }

    void Datas_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<TDate>("data");
        QTest::addColumn<QString>("exibida");
        QTest::newRow("iso") << "2025-03-05" << D(2025, 3, 5) << "05/03/2025";
        // A time after an ISO date is ignored, but the Brazilian form with a time, further down,
        // is refused.
        QTest::newRow("iso com hora") << "2025-03-05T10:00:00" << D(2025, 3, 5) << "05/03/2025";
        QTest::newRow("brasileira") << "05/03/2025" << D(2025, 3, 5) << "05/03/2025";
        // The "§ts:" prefix is skipped, and the rest is read as an ordinary ISO date.
        QTest::newRow("marcador do servidor") << "§ts:2025-03-05" << D(2025, 3, 5) << "05/03/2025";
        // Day and month need two digits each. Text that cannot be read gives an invalid date and
        // is displayed unchanged, so the user still sees what was stored.
        QTest::newRow("curta") << "5/3/2025" << TDate() << "5/3/2025";
        QTest::newRow("brasileira com hora") << "05/03/2025 10:00" << TDate() << "05/03/2025 10:00";
        // The shape is right but the day does not exist; the date must be refused, not rolled over
        // into March.
        QTest::newRow("31 de fevereiro") << "31/02/1980" << TDate() << "31/02/1980";
        QTest::newRow("mes 13") << "2025-13-01" << TDate() << "2025-13-01";
        QTest::newRow("ano zero") << "0000-01-01" << TDate() << "0000-01-01";
        QTest::newRow("nao numerica") << "20a5-03-05" << TDate() << "20a5-03-05";
        QTest::newRow("bissexto") << "29/02/2024" << D(2024, 2, 29) << "29/02/2024";
        QTest::newRow("texto") << "ontem" << TDate() << "ontem";
        QTest::newRow("vazia") << "" << TDate() << "";
    }
    void Datas() {
        QFETCH(QString, texto);
        QFETCH(TDate, data);
        QFETCH(QString, exibida);
        QCOMPARE(LerData(texto), data);
        QCOMPARE(ExibirData(texto), exibida);
        // Whatever DataParaGravar writes, LerData must read back as the same date. The written
        // form itself is not fixed here, and invalid dates are left out.
        if (data.isValid())
            QCOMPARE(LerData(DataParaGravar(data)), data);
    }

    void DataPorExtenso_data() {
        QTest::addColumn<TDate>("data");
        QTest::addColumn<QString>("texto");
        // The day has no leading zero and the month name is capitalised, unlike the lower-case
        // names that MesesPorExtenso gives.
        QTest::newRow("marco") << D(2025, 3, 5) << "5 de Março de 2025";
        QTest::newRow("janeiro") << D(1999, 1, 31) << "31 de Janeiro de 1999";
        QTest::newRow("dezembro") << D(2024, 12, 1) << "1 de Dezembro de 2024";
        QTest::newRow("sem data") << TDate() << "";
    }
    void DataPorExtenso() {
        QFETCH(TDate, data);
        QFETCH(QString, texto);
        QCOMPARE(::DataPorExtenso(data), texto);
    }

    void Idade_data() {
        QTest::addColumn<QString>("nascimento");
        QTest::addColumn<TDate>("em");
        QTest::addColumn<int>("anos");
        // The year counts from the birthday itself: 40 on 15 July 2020 and still 39 the day
        // before.
        QTest::newRow("no aniversario") << "1980-07-15" << D(2020, 7, 15) << 40;
        QTest::newRow("na vespera") << "15/07/1980" << D(2020, 7, 14) << 39;
        QTest::newRow("no dia do nascimento") << "2020-07-15" << D(2020, 7, 15) << 0;
        // -1 means no age: for a birth after the reference day, a missing date or one LerData
        // cannot read. Zero is a real age, so test for negative and not for zero.
        QTest::newRow("futuro") << "2030-01-01" << D(2020, 7, 15) << -1;
        QTest::newRow("sem data") << "" << D(2020, 7, 15) << -1;
        QTest::newRow("ilegivel") << "15/7/1980" << D(2020, 7, 15) << -1;
    }
    void Idade() {
        QFETCH(QString, nascimento);
        QFETCH(TDate, em);
        QFETCH(int, anos);
        QCOMPARE(IdadeEm(LerData(nascimento), em), anos);
        // Follows the same age through both record types. TSocio keeps the birth date as text and
        // returns text, empty when there is no age; TSocioResumo keeps a parsed date and returns
        // the number, -1 included.
        TSocio socio;
        socio.Nascimento = nascimento;
        QCOMPARE(socio.Idade(em), anos < 0 ? QString() : QString::number(anos));
        TSocioResumo resumo;
        resumo.Nascimento = LerData(nascimento);
        QCOMPARE(resumo.Idade(em), anos);
    }

    void MarcaSexo_data() {
        QTest::addColumn<QString>("sexo");
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("m");
        QTest::newRow("feminino") << "Feminino"
                                  << "X"
                                  << "";
        // Leading blanks and letter case do not matter.
        QTest::newRow("masculino minusculo") << "  masculino"
                                             << ""
                                             << "X";
        // Any other text marks neither box, and so does an empty one.
        QTest::newRow("outro") << "Outro"
                               << ""
                               << "";
        QTest::newRow("vazio") << ""
                               << ""
                               << "";
    }
    void MarcaSexo() {
        QFETCH(QString, sexo);
        QFETCH(QString, f);
        QFETCH(QString, m);
        TSocio socio;
        socio.Sexo = sexo;
        // Each call asks about one box of a form and gets "X" or an empty text, so at most one of
        // the two is marked in these rows.
        QCOMPARE(socio.MarcaSexo(QLatin1Char('F')), f);
        QCOMPARE(socio.MarcaSexo(QLatin1Char('M')), m);
    }

    void Iniciais_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("iniciais");
        // Takes the first and last parts only, so "da" in the middle gives no letter.
        QTest::newRow("tres partes") << "maria da silva"
                                     << "MS";
        // A single part gives one letter, not the same letter twice.
        QTest::newRow("uma parte") << "Ana"
                                   << "A";
        QTest::newRow("brancos") << "  josé   souza "
                                 << "JS";
        QTest::newRow("acento") << "élio"
                                << "É";
        // A name with no parts gives "?", so there is still something to show; a name made of
        // blanks counts as empty.
        QTest::newRow("vazio") << ""
                               << "?";
        QTest::newRow("so brancos") << "   "
                                    << "?";
    }
    void Iniciais() {
        QFETCH(QString, nome);
        QFETCH(QString, iniciais);
        TSocioResumo resumo;
        resumo.Nome = nome;
        QCOMPARE(resumo.Iniciais(), iniciais);
    }

    void Referencias_data() {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("proxima");
        QTest::addColumn<QString>("exibida");
        QTest::newRow("comum") << "2025-03" << true << 2025 << 3 << "2025-04"
                               << "03/2025";
        // December moves on to January of the next year.
        QTest::newRow("dezembro") << "2024-12" << true << 2024 << 12 << "2025-01"
                                  << "12/2024";
        // Year and month are still extracted from an invalid reference, so a number from
        // AnoDaReferencia or MesDaReferencia does not prove validity. ProximaReferencia does
        // check, and returns an empty text.
        QTest::newRow("mes zero") << "2024-00" << false << 2024 << 0 << ""
                                  << "00/2024";
        QTest::newRow("mes 13") << "2024-13" << false << 2024 << 13 << ""
                                << "13/2024";
        QTest::newRow("ano zero") << "0000-05" << false << 0 << 5 << ""
                                  << "05/0000";
        // The non-numeric year reads as 0, yet the display still swaps the two sides, because the
        // dash and the lengths are right.
        QTest::newRow("nao numerica") << "20x4-05" << false << 0 << 5 << ""
                                      << "05/20x4";
        // With a slash for the dash, or a one-digit month as in the next row, the display leaves
        // the text as it is.
        QTest::newRow("sem traco") << "2024/05" << false << 2024 << 5 << ""
                                   << "2024/05";
        QTest::newRow("curta") << "2024-5" << false << 2024 << 5 << ""
                               << "2024-5";
        QTest::newRow("vazia") << "" << false << 0 << 0 << ""
                               << "";
    }
    void Referencias() {
        QFETCH(QString, ref);
        QFETCH(bool, valida);
        QFETCH(int, ano);
        QFETCH(int, mes);
        QFETCH(QString, proxima);
        QFETCH(QString, exibida);
        QCOMPARE(ReferenciaValida(ref), valida);
        QCOMPARE(AnoDaReferencia(ref), ano);
        QCOMPARE(MesDaReferencia(ref), mes);
        QCOMPARE(ProximaReferencia(ref), proxima);
        QCOMPARE(ExibirReferencia(ref), exibida);
        // Rebuilding works only for valid references: "2024/05" and "2024-5" both give 2024 and 5,
        // so their original text cannot be recovered.
        if (valida)
            QCOMPARE(Referencia(ano, mes), ref);
    }

    void MesesPorExtenso_data() {
        QTest::addColumn<QStringList>("refs");
        QTest::addColumn<QString>("texto");
        QTest::newRow("um mes") << QStringList{"2025-03"} << "março de 2025";
        // Four months in a row shrink to a range, while the three in the next row are still listed
        // one by one.
        QTest::newRow("quatro seguidos")
            << QStringList{"2025-01", "2025-02", "2025-03", "2025-04"} << "janeiro a abril de 2025";
        QTest::newRow("tres seguidos")
            << QStringList{"2025-01", "2025-02", "2025-03"} << "janeiro, fevereiro e março de 2025";
        // Months are grouped by year and each group ends with its own year, so the run is split at
        // the turn of the year.
        QTest::newRow("virada do ano") << QStringList{"2024-11", "2024-12", "2025-01"}
                                       << "novembro e dezembro de 2024 e janeiro de 2025";
        // The range January to April counts as one item in the list, followed by the two single
        // months; the year is named once at the end.
        QTest::newRow("faixa e avulsos")
            << QStringList{"2025-01", "2025-02", "2025-03", "2025-04", "2025-06", "2025-08"}
            << "janeiro a abril, junho e agosto de 2025";
        QTest::newRow("ano inteiro")
            << QStringList{"2023-01", "2023-02", "2023-03", "2023-04", "2023-05", "2023-06",
                           "2023-07", "2023-08", "2023-09", "2023-10", "2023-11", "2023-12"}
            << "janeiro a dezembro de 2023";
        QTest::newRow("tres anos") << QStringList{"2022-05", "2023-05", "2024-05"}
                                   << "maio de 2022, maio de 2023 e maio de 2024";
        // One malformed reference is enough to drop the wording for the whole list: the raw texts
        // are joined by commas, even the valid "2025-01", and without the final "e".
        QTest::newRow("malformada")
            << QStringList{"2025-01", "2025-1", "x"} << "2025-01, 2025-1, x";
        QTest::newRow("nenhum") << QStringList{} << "";
    }
    void MesesPorExtenso() {
        QFETCH(QStringList, refs);
        QFETCH(QString, texto);
        QCOMPARE(::MesesPorExtenso(refs), texto);
    }

    void JuntarComE_data() {
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nenhum") << QStringList{} << "";
        QTest::newRow("um") << QStringList{"a"} << "a";
        QTest::newRow("dois") << QStringList{"a", "b"} << "a e b";
        // Commas between the items, except the last pair, which is joined by "e" with no comma
        // before it.
        QTest::newRow("tres") << QStringList{"a", "b", "c"} << "a, b e c";
    }
    void JuntarComE() {
        QFETCH(QStringList, textos);
        QFETCH(QString, texto);
        QCOMPARE(::JuntarComE(textos), texto);
    }

    void Recibo_data() {
        QTest::addColumn<QString>("taxa");
        QTest::addColumn<QStringList>("meses");
        QTest::addColumn<QString>("descricao");
        // A filled Taxa takes over the description, and the months are then ignored.
        QTest::newRow("taxa") << "Taxa de inscrição" << QStringList{"2025-01"}
                              << "Taxa de inscrição";
        QTest::newRow("um mes") << "" << QStringList{"2025-03"} << "mensalidade de março de 2025";
        QTest::newRow("dois meses")
            << "" << QStringList{"2025-03", "2025-04"} << "mensalidades de março e abril de 2025";
        // The plural is used only from two months up, so an empty list keeps the singular and ends
        // in a trailing space.
        QTest::newRow("sem meses") << "" << QStringList{} << "mensalidade de ";
    }
    void Recibo() {
        QFETCH(QString, taxa);
        QFETCH(QStringList, meses);
        QFETCH(QString, descricao);
        TRecibo recibo;
        recibo.Taxa = taxa;
        recibo.Meses = meses;
        QCOMPARE(recibo.Descricao(), descricao);
    }

    void NumeroPorExtenso_data() {
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<QString>("texto");
        // Zero gives an empty text. ValorPorExtenso, tested below, has wording of its own for a
        // zero amount.
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("um") << qint64(1) << "um";
        QTest::newRow("dezenove") << qint64(19) << "dezenove";
        QTest::newRow("vinte e um") << qint64(21) << "vinte e um";
        // Exactly 100 is "cem"; from 101 on the hundred becomes "cento".
        QTest::newRow("cem") << qint64(100) << "cem";
        QTest::newRow("cento e um") << qint64(101) << "cento e um";
        QTest::newRow("999") << qint64(999) << "novecentos e noventa e nove";
        // One thousand is just "mil", with no "um" before it, unlike "um milhão".
        QTest::newRow("mil") << qint64(1000) << "mil";
        QTest::newRow("mil e um") << qint64(1001) << "mil e um";
        // The last non-empty group of three digits is joined by "e" when it is below 100 or an
        // exact hundred, otherwise by a comma. So 1100 gives "mil e cem", but 1150 gives "mil,
        // cento e cinquenta".
        QTest::newRow("mil e cem") << qint64(1100) << "mil e cem";
        QTest::newRow("mil e duzentos") << qint64(1200) << "mil e duzentos";
        QTest::newRow("mil cento e cinquenta") << qint64(1150) << "mil, cento e cinquenta";
        QTest::newRow("dois mil") << qint64(2000) << "dois mil";
        QTest::newRow("um milhao") << qint64(1000000) << "um milhão";
        QTest::newRow("milhao e um") << qint64(1000001) << "um milhão e um";
        QTest::newRow("milhoes e mil") << qint64(2300000) << "dois milhões e trezentos mil";
        // Only the last join can be "e": the 300 thousand follow a comma here, while in 2300000
        // above they are the last group and take the "e".
        QTest::newRow("milhoes mil e unidades")
            << qint64(2300005) << "dois milhões, trezentos mil e cinco";
        QTest::newRow("milhoes e centenas")
            << qint64(5000250) << "cinco milhões, duzentos e cinquenta";
        QTest::newRow("um bilhao") << qint64(1000000000) << "um bilhão";
        QTest::newRow("bilhoes e milhoes")
            << qint64(2500000000) << "dois bilhões e quinhentos milhões";
        QTest::newRow("bilhao completo") << qint64(1001001001) << "um bilhão, um milhão, mil e um";
        QTest::newRow("trilhao") << qint64(3000000000000) << "três trilhões";
        // The largest qint64, 9223372036854775807, needs names up to quintillions. Its last group
        // is 807, neither below 100 nor an exact hundred, so a comma comes before it.
        QTest::newRow("maximo") << std::numeric_limits<qint64>::max()
                                << "nove quintilhões, duzentos e vinte e três quatrilhões, "
                                   "trezentos e setenta e dois trilhões, trinta e seis bilhões, "
                                   "oitocentos e cinquenta e quatro milhões, setecentos e "
                                   "setenta e cinco mil, oitocentos e sete";
        // The sign is spoken here, while ValorPorExtenso drops it.
        QTest::newRow("negativo") << qint64(-21) << "menos vinte e um";
    }
    void NumeroPorExtenso() {
        QFETCH(qint64, valor);
        QFETCH(QString, texto);
        QCOMPARE(::NumeroPorExtenso(valor), texto);
    }

    void ValorPorExtenso_data() {
        QTest::addColumn<Currency>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << Currency() << "zero real";
        QTest::newRow("um real") << C("1") << "um real";
        QTest::newRow("reais e centavos") << C("2,50") << "dois reais e cinquenta centavos";
        // With no whole reais only the cents are named; "zero real" appears only when the cents
        // are zero too.
        QTest::newRow("um centavo") << C("0,01") << "um centavo";
        QTest::newRow("um real e um centavo") << C("1,01") << "um real e um centavo";
        // "de" goes before "reais" when nothing follows the millions or billions. 1000001 and
        // 2300000 end in a smaller group and do without it.
        QTest::newRow("um milhao") << C("1000000") << "um milhão de reais";
        QTest::newRow("milhao e reais") << C("1000001") << "um milhão e um reais";
        QTest::newRow("milhoes e mil") << C("2300000") << "dois milhões e trezentos mil reais";
        QTest::newRow("completo") << C("1234,56")
                                  << "mil, duzentos e trinta e quatro reais e cinquenta e seis "
                                     "centavos";
        // The amount is written without its sign, so a caller that needs it must show it some
        // other way.
        QTest::newRow("negativo") << C("-3") << "três reais";
        // Half a cent goes to the even neighbour: 0.5 cent becomes 0 and, in the next row, 1.5
        // cents become 2.
        QTest::newRow("meio centavo par") << C("0,0050") << "zero real";
        QTest::newRow("meio centavo impar") << C("0,0150") << "dois centavos";
        QTest::newRow("um bilhao") << C("1000000000") << "um bilhão de reais";
        QTest::newRow("bilhoes") << C("2500000000") << "dois bilhões e quinhentos milhões de reais";
        QTest::newRow("bilhao e reais")
            << C("1000000010,10") << "um bilhão e dez reais e dez centavos";
    }
    void ValorPorExtenso() {
        QFETCH(Currency, valor);
        QFETCH(QString, texto);
        QCOMPARE(::ValorPorExtenso(valor), texto);
    }

    void FormatarValor_data() {
        QTest::addColumn<Currency>("valor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("zero") << Currency() << "R$ 0,00"
                              << "0,00";
        // The two functions differ on purpose in this table: FormatarValor adds the currency sign
        // and thousands points, FormatarDecimal by default does neither.
        QTest::newRow("milhar") << C("1234,56") << "R$ 1.234,56"
                                << "1234,56";
        QTest::newRow("milhoes") << C("1234567,8") << "R$ 1.234.567,80"
                                 << "1234567,80";
        QTest::newRow("centena") << C("999,99") << "R$ 999,99"
                                 << "999,99";
        // Same half-to-even rule as in the written amounts: 12.5 cents give 12 and 13.5 give 14.
        QTest::newRow("meio centavo par") << C("0,125") << "R$ 0,12"
                                          << "0,12";
        QTest::newRow("meio centavo impar") << C("0,135") << "R$ 0,14"
                                            << "0,14";
        // The minus sign goes before "R$", not next to the digits.
        QTest::newRow("negativo") << C("-1000") << "-R$ 1.000,00"
                                  << "-1000,00";
        // The sign is decided after rounding, so an amount that rounds to zero shows no minus.
        QTest::newRow("negativo pequeno") << C("-0,004") << "R$ 0,00"
                                          << "0,00";
        // DeBruto takes the count of ten-thousandths, so this is -922337203685477.5808. Its
        // magnitude does not fit in a qint64, and simply negating it before formatting would
        // overflow.
        QTest::newRow("extremo") << Currency::DeBruto(std::numeric_limits<qint64>::min())
                                 << "-R$ 922.337.203.685.477,58"
                                 << "-922337203685477,58";
    }
    void FormatarValor() {
        QFETCH(Currency, valor);
        QFETCH(QString, texto);
        QFETCH(QString, decimal);
        QCOMPARE(::FormatarValor(valor), texto);
        QCOMPARE(::FormatarDecimal(valor), decimal);
    }

    void FormatarDecimal_data() {
        QTest::addColumn<Currency>("valor");
        QTest::addColumn<int>("casas");
        QTest::addColumn<bool>("milhares");
        QTest::addColumn<QString>("texto");
        // Rounding to whole numbers also sends halves to the even side: 1234.5 gives 1234 and
        // 1235.5 gives 1236. With no decimal places the comma is left out as well.
        QTest::newRow("sem casas") << C("1234,5") << 0 << true << "1.234";
        QTest::newRow("sem casas impar") << C("1235,5") << 0 << false << "1236";
        QTest::newRow("quatro casas") << C("0,0001") << 4 << false << "0,0001";
        // The cut part, 0.0008, is more than half of the last place kept, so .5678 becomes .568.
        QTest::newRow("tres casas") << C("1234,5678") << 3 << true << "1.234,568";
        QTest::newRow("milhar exato") << C("1000") << 2 << true << "1.000,00";
    }
    void FormatarDecimal() {
        QFETCH(Currency, valor);
        QFETCH(int, casas);
        QFETCH(bool, milhares);
        QFETCH(QString, texto);
        QCOMPARE(::FormatarDecimal(valor, casas, milhares), texto);
    }

    void Mascaras_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("aplicada");
        QTest::addColumn<bool>("completa");
        // In a mask, 0 is a place for a digit, other characters are inserted as they are, and "|"
        // separates alternatives, listed from shorter to longer.
        const QString data = QStringLiteral("00/00/0000");
        const QString diaMes = QStringLiteral("00/00|00/00/0000");
        const QString fone = QStringLiteral("(00) 0000-0000|(00) 00000-0000");
        QTest::newRow("data parcial") << "1203" << data << "12/03" << false;
        QTest::newRow("data completa") << "12032025" << data << "12/03/2025" << true;
        // AplicarMascara drops the ninth digit, but MascaraCompleta judges the text as given, so
        // the surplus makes it incomplete even though the masked result looks whole.
        QTest::newRow("data com sobra") << "120320251" << data << "12/03/2025" << false;
        QTest::newRow("data digitada") << "12/03/2025" << data << "12/03/2025" << true;
        QTest::newRow("dia e mes") << "12/03" << diaMes << "12/03" << true;
        // Six digits do not fit 00/00, so the longer alternative is taken and is left unfinished.
        QTest::newRow("dia e mes com ano curto") << "12/03/20" << diaMes << "12/03/20" << false;
        // The four digits fill the first mask, but the letter in the given text keeps it from
        // being complete. Separators that belong to the mask do no such harm, as "12/03" shows.
        QTest::newRow("dia e mes com letra") << "12a03" << diaMes << "12/03" << false;
        QTest::newRow("segunda alternativa") << "12032025" << diaMes << "12/03/2025" << true;
        // The number of digits picks the alternative: ten fit the first mask and eleven need the
        // second.
        QTest::newRow("fone dez") << "9132345678" << fone << "(91) 3234-5678" << true;
        QTest::newRow("fone onze") << "91987654321" << fone << "(91) 98765-4321" << true;
        // A separator is written only once a digit follows it, so the closing bracket is held
        // back.
        QTest::newRow("fone parcial") << "91" << fone << "(91" << false;
        QTest::newRow("cpf") << "12345678901"
                             << "000.000.000-00"
                             << "123.456.789-01" << true;
        QTest::newRow("cep") << "66000-000"
                             << "00000-000"
                             << "66000-000" << true;
        QTest::newRow("vazio") << "" << data << "" << false;
        // Without a mask the text passes through unchanged and is never complete.
        QTest::newRow("sem mascara") << "abc"
                                     << ""
                                     << "abc" << false;
    }
    void Mascaras() {
        QFETCH(QString, texto);
        QFETCH(QString, mascara);
        QFETCH(QString, aplicada);
        QFETCH(bool, completa);
        QCOMPARE(AplicarMascara(texto, mascara), aplicada);
        QCOMPARE(MascaraCompleta(texto, mascara), completa);
    }

    void NomeDoMes_data() {
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("minusculo");
        QTest::addColumn<QString>("maiusculo");
        QTest::newRow("janeiro") << 1 << "janeiro"
                                 << "Janeiro";
        QTest::newRow("marco") << 3 << "março"
                               << "Março";
        QTest::newRow("dezembro") << 12 << "dezembro"
                                  << "Dezembro";
        // A month number outside the year gives an empty name in both forms.
        QTest::newRow("fora") << 13 << ""
                              << "";
    }
    void NomeDoMes() {
        QFETCH(int, mes);
        QFETCH(QString, minusculo);
        QFETCH(QString, maiusculo);
        // Lower case is the default, and the second argument asks for a capital first letter.
        QCOMPARE(::NomeDoMes(mes), minusculo);
        QCOMPARE(::NomeDoMes(mes, true), maiusculo);
    }
};

// These tests need no event loop or application object, so the main without one is enough. The
// include after it must stay, since moc output for a class in a .cpp is compiled through it.
QTEST_APPLESS_MAIN(TTesteModelos)
#include "tModelos.moc"
