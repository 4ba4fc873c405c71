// The relation catalogue and each relation's membership rule and support line, on member
// documents read as the relation service reads them; the catalogue filtered by permissions;
// the birthday keys and the order of registration numbers shared with the lists.

#include "lists/uRelacoes.h"

#include <QtTest>

// Lets a JSON document be a column of a test table. It has to stay outside the unnamed namespace
// and come before the first use of the type in a table.
Q_DECLARE_METATYPE(TJson)

namespace {

// One catalogue for the whole run, so the relation pointers it hands out stay valid and can be
// compared by address between calls.
const TRelacoes& Catalogo() {
    static const TRelacoes relacoes;
    return relacoes;
}

// Gives the date in the stored form as a standard string, ready to be put into a JSON document.
std::string Dia(const QDate& AData) {
    return DataParaGravar(AData).toStdString();
}

// A session that carries permissions and no client, enough for filtering the catalogue, which must
// not need the server.
std::shared_ptr<ISessao> Sessao(const QStringList& APermissoes) {
    TCredencial c;
    c.Permissoes = APermissoes;
    return std::make_shared<TSessao>(nullptr, c, QString());
}

} // namespace

// Everything here works on values in memory: documents are turned into summaries by a static
// method and the relations are asked about them directly, so no backend is started.
class TTesteRelacoes : public QObject {
    Q_OBJECT

private slots:
    void catalogo();
    void liberadas_data();
    void liberadas();
    void achar_data();
    void achar();
    void leitura_data();
    void leitura();
    void regras_data();
    void regras();
    void aniversariosPorDia();
    void matriculas_data();
    void matriculas();
};

// Fixes every text, module and month flag of the catalogue, and its order too. A change to a
// relation has to be repeated in this table.
void TTesteRelacoes::catalogo() {
    struct TLinha {
        // Held as UTF-8 literals, which is why the comparisons below convert them with fromUtf8.
        const char *Titulo, *Descricao, *Palavras, *Grupo;
        // Decides which permission releases the relation: the two entries with the fee module
        // disappear for a user without it.
        TModulo Modulo;
        // True only for the birthdays, the one relation whose members depend on the chosen month.
        bool PorMes;
    };
    const TModulo s = TModulo::mdSocios, m = TModulo::mdMensalidades;
    const char* rgp = "Registro de pesca (RGP)";
    const std::vector<TLinha> esperado = {
        {"Aniversariantes do mês", "Sócios por dia do aniversário",
         "aniversariantes aniversario aniversarios nascimento nascidos parabens", "Sócios", s,
         true},
        {"Mulheres aptas à aposentadoria (55+)", "Sócios com 55 anos ou mais",
         "aposentadoria aposentar aposentaveis aptas aptos idade mulheres mulher", "Sócios", s,
         false},
        {"Homens aptos à aposentadoria (60+)", "Sócios com 60 anos ou mais",
         "aposentadoria aposentar aposentaveis aptas aptos idade homens homem", "Sócios", s, false},
        {"Adimplentes", "Sócios ativos sem mensalidade vencida", "adimplentes quites regular",
         "Mensalidades", m, false},
        {"Inadimplentes", "Sócios com mensalidade vencida",
         "inadimplentes devedores devendo atrasados vencidas", "Mensalidades", m, false},
        {"RGP ativo", "Sócios com o registro de pesca ativo", "rgp registro pesca ativo", rgp, s,
         false},
        {"RGP pendente", "Sócios com o registro de pesca pendente", "rgp registro pesca pendente",
         rgp, s, false},
        {"RGP suspenso", "Sócios com o registro de pesca suspenso", "rgp registro pesca suspenso",
         rgp, s, false},
        {"RGP cancelado", "Sócios com o registro de pesca cancelado",
         "rgp registro pesca cancelado", rgp, s, false},
        {"RGP em análise", "Sócios sem a situação do RGP na ficha", "rgp registro pesca em análise",
         rgp, s, false},
    };
    const auto& itens = Catalogo().Itens();
    // Compared before the loop, which uses the same index on both lists.
    QCOMPARE(itens.size(), esperado.size());
    for (std::size_t i = 0; i < itens.size(); ++i) {
        QCOMPARE(itens[i]->Titulo(), QString::fromUtf8(esperado[i].Titulo));
        QCOMPARE(itens[i]->Descricao(), QString::fromUtf8(esperado[i].Descricao));
        QCOMPARE(itens[i]->Palavras(), QString::fromUtf8(esperado[i].Palavras));
        QCOMPARE(itens[i]->Grupo(), QString::fromUtf8(esperado[i].Grupo));
        QCOMPARE(itens[i]->Modulo(), esperado[i].Modulo);
        QCOMPARE(itens[i]->PorMes(), esperado[i].PorMes);
    }
}

void TTesteRelacoes::liberadas_data() {
    QTest::addColumn<QStringList>("permissoes");
    QTest::addColumn<int>("quantas");
    QTest::newRow("members and fees")
        << QStringList({"representados.ler", "mensalidades.ler"}) << 10;
    // Eight is the ten relations less Adimplentes and Inadimplentes, the two that belong to the
    // fee module.
    QTest::newRow("members only") << QStringList({"representados.ler"}) << 8;
    // The fee permission alone gives nothing, not even the two fee relations: they list members,
    // so reading members is needed as well.
    QTest::newRow("fees only") << QStringList({"mensalidades.ler"}) << 0;
    QTest::newRow("nothing") << QStringList() << 0;
}

void TTesteRelacoes::liberadas() {
    QFETCH(QStringList, permissoes);
    QFETCH(int, quantas);
    const QList<const TRelacao*> r = Catalogo().Liberadas(*Sessao(permissoes));
    QCOMPARE(r.size(), quantas);
    // In catalogue order.
    qsizetype i = 0;
    // Walks the catalogue once and moves on in the result only at a match. Reaching the end of the
    // result proves that all its entries come from the catalogue and follow its order, whatever
    // was left out between them.
    for (const auto& item : Catalogo().Itens())
        if (i < r.size() && r[i] == item.get())
            ++i;
    QCOMPARE(i, r.size());
}

void TTesteRelacoes::achar_data() {
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("achado"); // empty: none
    QTest::newRow("exact") << "Inadimplentes"
                           << "Inadimplentes";
    // Unaccented letters match in either case, and the accented one is written exactly as in the
    // title.
    QTest::newRow("ASCII case") << "aniversariantes DO mês"
                                << "Aniversariantes do mês";
    // Differs from the row above in the capital "Ê", and that alone is enough for no match.
    QTest::newRow("case of an accented letter counts") << "ANIVERSARIANTES DO MÊS"
                                                       << "";
    QTest::newRow("rgp") << "rgp EM análise"
                         << "RGP em análise";
    // A search word of Inadimplentes, but not a title: the lookup does not use the search words.
    QTest::newRow("unknown") << "Devedores"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TTesteRelacoes::achar() {
    QFETCH(QString, titulo);
    QFETCH(QString, achado);
    const TRelacao* r = Catalogo().Achar(titulo);
    // A missing relation becomes a null string, which compares equal to the empty text in the
    // table.
    QCOMPARE(r ? r->Titulo() : QString(), achado);
}

// --- Reading a member document -------------------------------------------------------------------

void TTesteRelacoes::leitura_data() {
    // The member document as stored, with only the keys that matter to the row.
    QTest::addColumn<TJson>("documento");
    QTest::addColumn<TJson>("resumo"); // the fields expected, by name

    // The status loses its blanks but keeps its capital, while sex and RGP situation are also put
    // in lower case for the rules. The eleven digits of the CPF come out with points and a dash.
    QTest::newRow("plain") << TJson{{"nome", "José da Conceição"},  {"cpf", "12345678901"},
                                    {"matricula", "0042"},          {"statusMatricula", " Ativo "},
                                    {"celular", "(91) 98888-7777"}, {"nascimento", "1970-03-05"},
                                    {"sexo", " Feminino "},         {"rgp", "PA123"},
                                    {"situacaoRgp", "Ativo"}}
                           << TJson{{"NomeBusca", "jose da conceicao"},
                                    {"Cpf", "123.456.789-01"},
                                    {"Matricula", "0042"},
                                    {"Situacao", "Ativo"},
                                    {"Celular", "(91) 98888-7777"},
                                    {"Nascimento", "1970-03-05"},
                                    {"Sexo", "feminino"},
                                    {"SituacaoRgp", "ativo"}};
    // The search name is taken from its own key and folded again, so the double blank becomes one.
    // The CPF comes from "cpfDigits" although "cpf" is present, the phone from "telefone", and a
    // day/month/year date is accepted. An empty "statusRgp" is already an answer, so "rgpStatus"
    // is not consulted.
    QTest::newRow("second keys") << TJson{{"nome", "Ana"},
                                          {"nomeBusca", "ANA  maria"},
                                          {"cpf", "123"},
                                          {"cpfDigits", "98765432100"},
                                          {"telefone", "3425-0000"},
                                          {"dataNascimento", "05/03/1970"},
                                          {"genero", "F"},
                                          {"statusRgp", ""},
                                          {"rgpStatus", "Pendente"}}
                                 << TJson{{"NomeBusca", "ana maria"},
                                          {"Cpf", "987.654.321-00"},
                                          {"Celular", "3425-0000"},
                                          {"Nascimento", "1970-03-05"},
                                          {"Sexo", "f"},
                                          {"SituacaoRgp", ""}};
    // An empty birth date is passed over and the next key tried, unlike an empty RGP situation,
    // which stops the search.
    QTest::newRow("birth date under the third and fourth keys")
        << TJson{{"nome", "Ana"}, {"nascimento", ""}, {"dataDeNascimento", "1981-12-31"}}
        << TJson{{"Nascimento", "1981-12-31"}};
    // The time after the date is dropped.
    QTest::newRow("fourth key") << TJson{{"nome", "Ana"},
                                         {"datadenascimento", "1990-07-01T00:00:00Z"}}
                                << TJson{{"Nascimento", "1990-07-01"}};
    // The 31st of February does not exist, so the date stays invalid and is written as empty text.
    // A null sex lets "genero" answer, and a CPF without eleven digits is left as typed.
    QTest::newRow("unreadable birth date, sex null, cpf of another length")
        << TJson{{"nome", "Ana"},
                 {"nascimento", "31/02/1990"},
                 {"sexo", nullptr},
                 {"genero", "Masculino"},
                 {"cpf", "123.456"}}
        << TJson{{"Nascimento", ""}, {"Sexo", "masculino"}, {"Cpf", "123.456"}};
}

void TTesteRelacoes::leitura() {
    QFETCH(TJson, documento);
    QFETCH(TJson, resumo);
    // The id is passed apart from the document because it comes from the path and is not a field.
    const TSocioResumo r = TRelacaoServico::ResumoDe(QStringLiteral("id1"), documento);
    QCOMPARE(r.Id, QStringLiteral("id1"));
    // All fields as text under the names used in the table, so that a row can list just the ones
    // it is about.
    const std::map<std::string, QString> campos = {
        {"NomeBusca", r.NomeBusca}, {"Cpf", r.Cpf},
        {"Matricula", r.Matricula}, {"Situacao", r.Situacao},
        {"Celular", r.Celular},     {"Nascimento", DataParaGravar(r.Nascimento)},
        {"Sexo", r.Sexo},           {"SituacaoRgp", r.SituacaoRgp}};
    // Only the fields named by the row are compared. A misspelt name makes at() throw instead of
    // passing unnoticed.
    for (const auto& [k, v] : resumo.items())
        QCOMPARE(campos.at(k), QString::fromStdString(v.get<std::string>()));
    // None of the documents above has a city.
    QVERIFY(r.Cidade.isEmpty());
    // The rows above use 18 different keys between them, counting the alternative spellings, and
    // the list of fields to request must have as many.
    QCOMPARE(TRelacaoServico::Campos().size(), 18);
}

// --- Membership and support lines ----------------------------------------------------------------

void TTesteRelacoes::regras_data() {
    QTest::addColumn<QString>("relacao");
    QTest::addColumn<TJson>("documento"); // plus "vencido" and "meses" for the overdue months
    QTest::addColumn<QString>("mes");     // the chosen month, yyyy-mm-dd
    QTest::addColumn<bool>("inclui");
    // Compared in the excluded rows too, since the support line depends on the member and the
    // month and not on whether the relation includes the member.
    QTest::addColumn<QString>("apoio");

    const QDate hoje = QDate::currentDate();
    // Any month would do for the relations that take no month; today's is passed to them.
    const QString mesAtual = DataParaGravar(hoje);
    const QString f55 = QStringLiteral("Mulheres aptas à aposentadoria (55+)");
    const QString h60 = QStringLiteral("Homens aptos à aposentadoria (60+)");
    const QString aniv = QStringLiteral("Aniversariantes do mês");
    const std::string cel = "(91) 98888-7777";
    // Starts from a living woman with a phone, so each row changes only the detail under test.
    // With another sex it also serves for the men.
    auto mulher = [&](const QDate& ANascimento, const char* ASexo = "Feminino",
                      const char* AStatus = "Ativo") {
        return TJson{{"nome", "Ana"},
                     {"sexo", ASexo},
                     {"statusMatricula", AStatus},
                     {"nascimento", Dia(ANascimento)},
                     {"celular", cel}};
    };
    // Two birth dates around the limit. If today were 2025-06-15, they would be 1970-06-14 and
    // 1970-06-16, which give 55 and 54 complete years.
    const QDate fez55 = hoje.addDays(-1).addYears(-55);
    const QDate fara55 = hoje.addDays(1).addYears(-55);
    QTest::newRow("55 yesterday") << f55 << mulher(fez55) << mesAtual << true
                                  << "55 anos   (91) 98888-7777";
    QTest::newRow("55 tomorrow") << f55 << mulher(fara55) << mesAtual << false
                                 << "54 anos   (91) 98888-7777";
    // A single letter is a listed form of the sex, once blanks and capitals are removed.
    QTest::newRow("capital F and a blank")
        << f55 << mulher(fez55, "F ") << mesAtual << true << "55 anos   (91) 98888-7777";
    QTest::newRow("FEMININO") << f55 << mulher(fez55, "FEMININO") << mesAtual << true
                              << "55 anos   (91) 98888-7777";
    // The sex is compared as a whole word, so the beginning of one is not enough although the age
    // fits.
    QTest::newRow("Fem is not a listed sex")
        << f55 << mulher(fez55, "Fem") << mesAtual << false << "55 anos   (91) 98888-7777";
    // The age is well past 60, so only the sex can exclude her.
    QTest::newRow("a woman in the men's relation")
        << h60 << mulher(hoje.addYears(-70)) << mesAtual << false << "70 anos   (91) 98888-7777";
    // The birthday itself already counts as the completed year, and "homem" is one of the accepted
    // words.
    QTest::newRow("man of 60 today") << h60 << mulher(hoje.addYears(-60), "homem") << mesAtual
                                     << true << "60 anos   (91) 98888-7777";
    QTest::newRow("deceased, any case") << f55 << mulher(fez55, "Feminino", "FALECIDO") << mesAtual
                                        << false << "55 anos   (91) 98888-7777";
    // An unknown age is shown as -1 and can never reach the limit. Without a phone the line still
    // ends in the three blanks of the separator.
    QTest::newRow("no birth date")
        << f55 << TJson{{"nome", "Ana"}, {"sexo", "F"}} << mesAtual << false << "-1 anos   ";

    // The birthday rows use fixed dates, so they do not depend on the day the test runs.
    const QDate nasc(1990, 3, 5);
    // The age is the one reached in the chosen year, 2025 - 1990 = 35, whatever the current year
    // is.
    QTest::newRow("birthday this month, 35 years")
        << aniv << mulher(nasc) << "2025-03-01" << true << "Faz 35 anos   (91) 98888-7777";
    // The singular form for exactly one year.
    QTest::newRow("birthday, one year") << aniv << mulher(QDate(2024, 3, 5)) << "2025-03-01" << true
                                        << "Faz 1 ano   (91) 98888-7777";
    // The difference is zero, so the age is left out together with its separator, but the member
    // still belongs to the month.
    QTest::newRow("birthday in the year of birth: only the phone")
        << aniv << mulher(QDate(2025, 3, 5)) << "2025-03-01" << true << "(91) 98888-7777";
    // Same age as in the March row: the line looks at the chosen year, while membership looks at
    // the month.
    QTest::newRow("birthday another month")
        << aniv << mulher(nasc) << "2025-04-01" << false << "Faz 35 anos   (91) 98888-7777";
    QTest::newRow("deceased, no birthday") << aniv << mulher(nasc, "F", "Falecido") << "2025-03-01"
                                           << false << "Faz 35 anos   (91) 98888-7777";
    // An invalid date can match no month, and the line falls back to the phone alone.
    QTest::newRow("no birth date, no birthday")
        << aniv << TJson{{"nome", "Ana"}, {"celular", cel}} << "2025-03-01" << false << cel.c_str();

    // The amount and the number of months are not member fields; regras moves them into the
    // summary. The phone is under the second key here, so these rows also cover that path to the
    // support line.
    auto socio = [&](const char* AStatus, double AVencido = 0, int AMeses = 0) {
        return TJson{{"nome", "Ana"},
                     {"statusMatricula", AStatus},
                     {"telefone", cel},
                     {"vencido", AVencido},
                     {"meses", AMeses}};
    };
    const QString inad = QStringLiteral("Inadimplentes");
    const QString adim = QStringLiteral("Adimplentes");
    // The mark alone includes the member, and the line says that no debt is recorded instead of
    // showing a zero amount.
    QTest::newRow("marked in arrears, no overdue month")
        << inad << socio("inadimplente") << mesAtual << true
        << "Sem débito lançado   " + QString::fromStdString(cel);
    QTest::newRow("overdue months") << inad << socio("Ativo", 70, 2) << mesAtual << true
                                    << "R$ 70,00, 2 meses   (91) 98888-7777";
    // Shows the point between thousands, the comma before the cents, and the singular "mês".
    QTest::newRow("one overdue month") << inad << socio("Ativo", 1234.5, 1) << mesAtual << true
                                       << "R$ 1.234,50, 1 mês   (91) 98888-7777";
    // Death does not remove a debt from this relation, unlike the birthday and retirement ones.
    QTest::newRow("deceased still in arrears") << inad << socio("Falecido", 35, 1) << mesAtual
                                               << true << "R$ 35,00, 1 mês   (91) 98888-7777";
    // The same text as for the marked member, because the line is built from the amount and not
    // from the status.
    QTest::newRow("up to date, not in arrears")
        << inad << socio("Ativo") << mesAtual << false << "Sem débito lançado   (91) 98888-7777";
    // A blank status is accepted as active. This relation has no support line, so the text is
    // empty in all its rows.
    QTest::newRow("up to date, empty status") << adim << socio("") << mesAtual << true << "";
    QTest::newRow("up to date, ATIVO") << adim << socio("ATIVO") << mesAtual << true << "";
    // Nothing is overdue, so the status alone keeps the member out.
    QTest::newRow("suspended is not up to date")
        << adim << socio("Suspenso") << mesAtual << false << "";
    QTest::newRow("overdue is not up to date")
        << adim << socio("Ativo", 35, 1) << mesAtual << false << "";
    // The mark is recognised in capitals as well.
    QTest::newRow("marked in arrears is not up to date")
        << adim << socio("INADIMPLENTE") << mesAtual << false << "";

    // The member is deceased in all these rows, which shows that the RGP relations ignore the
    // registration status. The fields given are laid over the base and may replace any of them.
    auto rgp = [&](TJson ACampos) {
        TJson d = {{"nome", "Ana"}, {"celular", cel}, {"statusMatricula", "Falecido"}};
        for (const auto& [k, v] : ACampos.items())
            d[k] = v;
        return d;
    };
    // The number from "rgp" goes into the support line; the rows without it say that there is
    // none.
    QTest::newRow("RGP Ativo with a capital")
        << "RGP ativo" << rgp({{"statusRgp", "Ativo"}, {"rgp", "PA1"}}) << mesAtual << true
        << "RGP PA1   (91) 98888-7777";
    QTest::newRow("RGP under the third key")
        << "RGP suspenso" << rgp({{"rgpStatus", " SUSPENSO "}}) << mesAtual << true
        << "Sem número de RGP   (91) 98888-7777";
    // An empty situation and a missing one mean the same: both put the member under analysis.
    QTest::newRow("RGP without a situation")
        << "RGP em análise" << rgp({{"situacaoRgp", ""}}) << mesAtual << true
        << "Sem número de RGP   (91) 98888-7777";
    QTest::newRow("RGP without any key")
        << "RGP em análise" << rgp({}) << mesAtual << true << "Sem número de RGP   (91) 98888-7777";
    // This text is neither empty nor one of the four situations, so the member appears in none of
    // the RGP relations.
    QTest::newRow("RGP not informed is no situation listed")
        << "RGP em análise" << rgp({{"situacaoRgp", "Não informado"}}) << mesAtual << false
        << "Sem número de RGP   (91) 98888-7777";
    // The empty "statusRgp" hides the "Pendente" in the other key, so this member would be listed
    // under analysis instead.
    QTest::newRow("first present key wins, even empty")
        << "RGP pendente" << rgp({{"statusRgp", ""}, {"situacaoRgp", "Pendente"}}) << mesAtual
        << false << "Sem número de RGP   (91) 98888-7777";
}

void TTesteRelacoes::regras() {
    QFETCH(QString, relacao);
    QFETCH(TJson, documento);
    QFETCH(QString, mes);
    QFETCH(bool, inclui);
    QFETCH(QString, apoio);
    const TRelacao* r = Catalogo().Achar(relacao);
    QVERIFY(r != nullptr);
    TSocioResumo s = TRelacaoServico::ResumoDe(QStringLiteral("s1"), documento);
    // The service takes these two values from the fee documents, so they are filled in by hand
    // here. Rows without the keys stand for a member with nothing overdue.
    s.Vencido = ValorDoDocumento(documento, QStringLiteral("vencido"));
    s.MesesVencidos = documento.value("meses", 0);
    // The rules receive a date as the month; for the birthdays its year gives the age.
    const QDate m = LerData(mes);
    QCOMPARE(r->Inclui(s, m), inclui);
    QCOMPARE(r->Apoio(s, m), apoio);
}

void TTesteRelacoes::aniversariosPorDia() {
    const TRelacao* r = Catalogo().Achar(QStringLiteral("Aniversariantes do mês"));
    TSocioResumo a, b;
    a.Nascimento = QDate(1980, 3, 25);
    b.Nascimento = QDate(2001, 3, 2);
    // Only the day of the month decides: the 25th comes after the 2nd although 1980 is before
    // 2001.
    QVERIFY(r->Compara(a, b) > 0);
    QVERIFY(r->Compara(b, a) < 0);
    QCOMPARE(r->Compara(a, a), 0);
    // A relation without an order of its own answers zero, which leaves the sorting to the name
    // and the id.
    QCOMPARE(Catalogo().Achar(QStringLiteral("Inadimplentes"))->Compara(a, b), 0);
}

// --- Registration numbers ------------------------------------------------------------------------

void TTesteRelacoes::matriculas_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Only the sign is fixed: below zero when the first number comes before the second.
    QTest::addColumn<int>("sinal");
    // As text "10" would come before "9".
    QTest::newRow("by value, not by text") << "9"
                                           << "10" << -1;
    QTest::newRow("leading zeros") << "0012"
                                   << "12" << -1; // equal value: "0" < "1"
    QTest::newRow("same text") << "12"
                               << "12" << 0;
    // The letters and the dash are skipped, leaving 12 against 11.
    QTest::newRow("letters around the digits") << "A-12"
                                               << "11" << 1;
    QTest::newRow("equal digits, text without case") << "a-12"
                                                     << "A-12" << 0;
    // Thirty digits fit in no built-in integer, so the digits have to be compared without a
    // conversion. The two numbers differ only in the last one.
    QTest::newRow("longer than 64 bits") << "123456789012345678901234567890"
                                         << "123456789012345678901234567891" << -1;
    // One digit more makes the larger number, although a comparison from the left would see 1
    // against 9.
    QTest::newRow("19 digits against 18") << "1000000000000000000"
                                          << "999999999999999999" << 1;
    // A registration without digits goes to the end of the list, however large the number it is
    // compared with.
    QTest::newRow("no digits after every number") << "sem"
                                                  << "99999999999999999999999" << 1;
    QTest::newRow("empty after every number") << ""
                                              << "0" << 1;
    // With no digits on either side, the text decides.
    QTest::newRow("both without digits") << "b"
                                         << "A" << 1;
}

void TTesteRelacoes::matriculas() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sinal);
    const int c = CompararMatriculas(a, b);
    // Reduces the result to -1, 0 or 1, since a comparison may return any positive or negative
    // number.
    QCOMPARE((c > 0) - (c < 0), sinal);
    const int d = CompararMatriculas(b, a);
    // Swapping the arguments must turn the sign around; sorting with a comparison that broke this
    // would give no reliable order.
    QCOMPARE((d > 0) - (d < 0), -sinal);
}

// Needs no window system, as the catalogue and its rules are used without any form.
QTEST_GUILESS_MAIN(TTesteRelacoes)
#include "tRelacoes.moc"
