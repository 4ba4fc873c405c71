// The ordinances of one answer element, and the closed-season lookup against the local backend.

#include "entity/uDefeso.h"
#include "tests/records/uAmbienteServidor.h"

#include <QtTest>

namespace {

// Checks two stages of the closed-season lookup: turning one JSON element into ordinances, and
// finding the city and its ordinances from a postal code or the tenant's default municipality.
// Each _data slot fills the rows for the slot of the same name. Results are flattened to text with
// "|" between fields, and errors start with "!", so one column can hold either a city or a
// failure. The daCidade rows use the test server's own answers, while cidadeIncompleta first
// installs replies with parts left out.
QString Listar(const QList<TPortaria>& APortarias) {
    QStringList linhas;
    // Empty fields keep their separators, so "P||||15/11 a 15/03" has an act and a period but no
    // species, basin or environment.
    for (const TPortaria& p : APortarias)
        linhas << QStringList{p.Ato, p.Especies, p.Bacia, p.Ambiente, p.Periodo()}.join(
            QLatin1Char('|'));
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

class TTesteDefeso : public QObject {
    Q_OBJECT

private slots:
    void portariasDe_data();
    void portariasDe();
    void daCidade_data();
    void daCidade();
    void cidadeIncompleta_data();
    void cidadeIncompleta();
};

void TTesteDefeso::portariasDe_data() {
    QTest::addColumn<QString>("elemento");
    QTest::addColumn<QString>(
        "esperado"); // one line per ordinance: ato|especies|bacia|ambiente|periodo

    // Each period becomes an ordinance of its own that repeats the shared fields, so one element
    // gives two lines.
    QTest::newRow("two periods")
        << R"({"atoNormativo":"Portaria 1","especie":"Caranguejo","bacia":"Costa Norte",
              "ambiente":"Estuarino","periodos":[{"inicio":"29/01","fim":"03/02"},
              {"inicio":"27/02","fim":"04/03"}]})"
        << "Portaria 1|Caranguejo|Costa Norte|Estuarino|29/01 a 03/02\n"
           "Portaria 1|Caranguejo|Costa Norte|Estuarino|27/02 a 04/03";
    // The direct dates 01/01 and 02/02 are dropped altogether, not added as a further period.
    QTest::newRow("periods win over the direct dates")
        << R"({"atoNormativo":"P","inicio":"01/01","fim":"02/02","periodos":[{"inicio":"03/03","fim":"04/04"}]})"
        << "P||||03/03 a 04/04";
    QTest::newRow("a period that is not an object is skipped")
        << R"({"atoNormativo":"P","periodos":["15/11 a 15/03",{"inicio":"15/11","fim":"15/03"},7]})"
        << "P||||15/11 a 15/03";
    // The blank entry disappears instead of leaving a trailing comma, and "Mapará" is ignored
    // because the list has usable names.
    QTest::newRow("species trimmed and joined")
        << R"({"atoNormativo":"IN 48","especies":["Pacu ","  Aracu",""],"especie":"Mapará",
              "inicio":"15/11","fim":"15/03"})"
        << "IN 48|Pacu, Aracu|||15/11 a 15/03";
    QTest::newRow("empty species list takes the single one")
        << R"({"atoNormativo":"IN 48","especies":[],"especie":" Mapará ","inicio":"15/11","fim":"15/03"})"
        << "IN 48|Mapará|||15/11 a 15/03";
    // The fallback is decided after trimming: a list holding just blanks counts as empty, like []
    // in the row above.
    QTest::newRow("blank species take the single one")
        << R"({"atoNormativo":"IN 48","especies":["  "],"especie":"Mapará","inicio":"1","fim":"2"})"
        << "IN 48|Mapará|||1 a 2";
    QTest::newRow("direct dates") << R"({"atoNormativo":"P","inicio":"01/10","fim":"31/01"})"
                                  << "P||||01/10 a 31/01";
    QTest::newRow("empty periods, direct dates")
        << R"({"atoNormativo":"P","periodos":[],"inicio":"01/10","fim":"31/01"})"
        << "P||||01/10 a 31/01";
    // A period needs both ends, so a lone start date gives no ordinance at all.
    QTest::newRow("start only") << R"({"atoNormativo":"P","inicio":"01/10"})"
                                << "";
    QTest::newRow("no dates") << R"({"atoNormativo":"P","especies":["Pacu"]})"
                              << "";
    // With no usable period and no direct dates, the result is empty rather than an error.
    QTest::newRow("periods of nothing") << R"({"atoNormativo":"P","periodos":[1,"a",null]})"
                                        << "";
}

void TTesteDefeso::portariasDe() {
    QFETCH(QString, elemento);
    QFETCH(QString, esperado);
    // JsonLerObjeto is given UTF-8 bytes, which keeps accented names such as "Mapará" intact.
    QCOMPARE(Listar(PortariasDe(JsonLerObjeto(elemento.toUtf8()))), esperado);
}

void TTesteDefeso::daCidade_data() {
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("padrao"); // the tenant's default municipality
    QTest::addColumn<QString>("cidade"); // or "!code: message"
    QTest::addColumn<QString>("portarias");

    // Shared by two rows: no postal code and no default, and a postal code whose answer carries no
    // municipal code.
    const QString semCidade = QStringLiteral(
        "!invalid-argument: Preencha o CEP da entidade, na aba Contato e endereço, para saber "
        "qual é a cidade.");
    // The ordinances are compared in the order returned, so a change of order fails the row too.
    QTest::newRow("postal code, several periods")
        << "68600-000"
        << ""
        << "Bragança - PA"
        << "Portaria Interministerial MPA/MMA (andadas do caranguejo-uçá, 2025)|29/01 a 03/02\n"
           "Portaria Interministerial MPA/MMA (andadas do caranguejo-uçá, 2025)|27/02 a 04/03\n"
           "Portaria Interministerial MPA/MMA (andadas do caranguejo-uçá, 2025)|29/03 a 03/04\n"
           "Instrução Normativa IBAMA nº 48, de 9 de novembro de 2005|15/11 a 15/03";
    // The default code belongs to another municipality than Cametá, so using it by mistake would
    // show in the city. The postal code is also accepted without its hyphen.
    QTest::newRow("postal code wins over the default")
        << "68400000"
        << "1501709"
        << "Cametá - PA"
        << "Instrução Normativa IBAMA nº 48, de 9 de novembro de 2005|15/11 a 15/03\n"
           "Portaria do acordo de pesca do mapará no baixo Tocantins|01/11 a 28/02";
    // The punctuation in "15.021-03" must not matter: the digits are 1502103. With no postal code
    // to look up, the city name has to come from the ordinance answer.
    QTest::newRow("default municipality, city from the answer")
        << ""
        << "15.021-03"
        << "Cametá - PA"
        << "Instrução Normativa IBAMA nº 48, de 9 de novembro de 2005|15/11 a 15/03\n"
           "Portaria do acordo de pesca do mapará no baixo Tocantins|01/11 a 28/02";
    QTest::newRow("nothing to go by") << ""
                                      << "" << semCidade << "";
    // A default is set but must not be used: once a postal code is given, its lack of a municipal
    // code is an error.
    QTest::newRow("postal code without municipal code") << "70150-900"
                                                        << "1501709" << semCidade << "";
    QTest::newRow("no ordinance for the city")
        << "01001-000"
        << ""
        << "!not-found: A lista do MPA não tem portaria de defeso para "
           "esta cidade. São Paulo - SP"
        << "";
    // No postal code was looked up and the list is empty, so nothing supplies a city name and the
    // message ends without one.
    QTest::newRow("no ordinance, city unknown")
        << ""
        << "3550308"
        << "!not-found: A lista do MPA não tem portaria de defeso para esta cidade."
        << "";
    // Has no colon, so just the error code is compared. The default does not rescue an unknown
    // postal code either.
    QTest::newRow("unknown postal code") << "99999-999"
                                         << "1501709"
                                         << "!not-found"
                                         << "";
}

void TTesteDefeso::daCidade() {
    QFETCH(QString, cep);
    QFETCH(QString, padrao);
    QFETCH(QString, cidade);
    QFETCH(QString, portarias);
    TJson docs = TJson::array();
    // Rows without a default run with no tenant document at all, rather than one with an empty
    // field.
    if (!padrao.isEmpty())
        docs.push_back(Documento(QString(), {{"municipio_ibge_padrao", padrao.toStdString()}}));
    TAmbienteServidor ambiente(docs);
    const auto enderecos = std::make_shared<TEnderecoServico>(ambiente.Sessao);
    TDefesoServico servico(ambiente.Sessao, enderecos);
    try {
        const TDefesoDaCidade defeso = servico.DaCidade(cep);
        // A row that expects an error but gets a result fails here, since its expected text starts
        // with "!".
        QCOMPARE(defeso.Cidade, cidade);
        QStringList linhas;
        for (const TPortaria& p : defeso.Portarias)
            linhas << p.Ato + QLatin1Char('|') + p.Periodo();
        QCOMPARE(linhas.join(QLatin1Char('\n')), portarias);
    } catch (const EZuviErro& e) {
        const QString obtido = QLatin1Char('!') + e.Codigo() + QStringLiteral(": ") + e.Mensagem();
        // A colon in the expected text asks for code and message to match; without one just the
        // code is compared, as with "!not-found". A success row that throws fails in the second
        // branch.
        if (cidade.contains(QLatin1Char(':')))
            QCOMPARE(obtido, cidade);
        else
            QCOMPARE(QLatin1Char('!') + e.Codigo(), cidade);
    }
}

void TTesteDefeso::cidadeIncompleta_data() {
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("endereco"); // "city|UF" of the postal code's answer
    QTest::addColumn<QString>("resposta"); // "city|UF" of the ordinance list's answer
    QTest::addColumn<bool>("comPortaria");
    QTest::addColumn<QString>("cidade"); // or "!message" of the not-found error

    const QString nenhuma =
        QStringLiteral("!A lista do MPA não tem portaria de defeso para esta cidade.");
    // The list answers with "Outra|AM" so that a city taken from the wrong source is visible.
    QTest::newRow("postal code, both") << "68600-000" << "Bragança|PA" << "Outra|AM" << true
                                       << "Bragança - PA";
    QTest::newRow("postal code, city only") << "68600-000" << "Bragança|" << "Outra|AM" << true
                                            << "Bragança";
    // A missing half leaves no stray " - " and is not filled in from the list's answer, which
    // would give "Outra - PA".
    QTest::newRow("postal code, state only") << "68600-000" << "|PA" << "Outra|AM" << true
                                             << "PA";
    // The list's city is used when the postal code supplies neither part.
    QTest::newRow("postal code, neither: the answer's")
        << "68600-000" << "|" << "Cametá|PA" << true << "Cametá - PA";
    QTest::newRow("answer, city only") << "" << "" << "Cametá|" << true << "Cametá";
    QTest::newRow("answer, state only") << "" << "" << "|PA" << true << "PA";
    // An ordinance with dates is still a success when the city is unknown; the name is just empty.
    QTest::newRow("answer, neither") << "" << "" << "|" << true << "";
    // What is known of the city follows the message after a blank, even if it is the state alone.
    QTest::newRow("none, postal code state only")
        << "68600-000" << "|PA" << "|" << false << nenhuma + QStringLiteral(" PA");
    QTest::newRow("none, answer city only")
        << "" << "" << "Cametá|" << false << nenhuma + QStringLiteral(" Cametá");
    QTest::newRow("none, nothing known") << "" << "" << "|" << false << nenhuma;
}

void TTesteDefeso::cidadeIncompleta() {
    QFETCH(QString, cep);
    QFETCH(QString, endereco);
    QFETCH(QString, resposta);
    QFETCH(bool, comPortaria);
    QFETCH(QString, cidade);
    // The default is there for the rows without a postal code, which would otherwise stop for lack
    // of a municipality.
    TAmbienteServidor ambiente(
        TJson::array({Documento(QString(), {{"municipio_ibge_padrao", "1502103"}})}));
    // Answers of the backend functions with parts missing, as a sparse lookup gives them.
    if (!cep.isEmpty()) {
        // Done just for rows with a postal code: the others have an empty address, which splits
        // into one part, so partes[1] would not exist. "|" gives two empty parts.
        const QStringList partes = endereco.split(QLatin1Char('|'));
        // Status 200 makes this an ordinary successful reply. The municipal code is kept in it,
        // since without one the lookup ends before the ordinance list is asked for.
        ambiente.Servidor.Falha({{"caminho", "/v1/fn/lookupTenantCep"},
                                 {"status", 200},
                                 {"corpo",
                                  {{"result",
                                    {{"cep", "68600000"},
                                     {"localidade", partes[0].toStdString()},
                                     {"uf", partes[1].toStdString()},
                                     {"ibge", "1501709"}}}}}});
    }
    const QStringList partes = resposta.split(QLatin1Char('|'));
    TJson item = {{"municipio", partes[0].toStdString()},
                  {"uf", partes[1].toStdString()},
                  {"atoNormativo", "Portaria 1"}};
    // Without dates the element yields no ordinance, as in the "no dates" row of portariasDe, but
    // it still carries a city. That is how the not-found rows can name a place.
    if (comPortaria) {
        item["inicio"] = "15/11";
        item["fim"] = "15/03";
    }
    ambiente.Servidor.Falha({{"caminho", "/v1/fn/lookupDefesosByMunicipio"},
                             {"status", 200},
                             {"corpo", {{"result", {{"defesos", TJson::array({item})}}}}}});
    const auto enderecos = std::make_shared<TEnderecoServico>(ambiente.Sessao);
    TDefesoServico servico(ambiente.Sessao, enderecos);
    QString obtido;
    // Either outcome ends up in one string. Unlike daCidade, the error code is left out, so the
    // expected texts begin directly with the message.
    try {
        obtido = servico.DaCidade(cep).Cidade;
    } catch (const EZuviErro& e) {
        obtido = QLatin1Char('!') + e.Mensagem();
    }
    // Comes before the comparison because a failing QCOMPARE returns from the function and would
    // skip it.
    ambiente.Servidor.LimparFalhas();
    QCOMPARE(obtido, cidade);
}

QTEST_GUILESS_MAIN(TTesteDefeso)
#include "tDefeso.moc"
