// Field data of designs: the catalogue, a member's values, the example and placeholders.

#include "designer/uGraficaDados.h"
#include "tests/designer/uApoioGrafica.h"

#include <QSet>
#include <QtTest>

namespace {

// Stands for today, so that ages and issue dates do not change with the day the tests run. It
// falls on the birthday of the fixture's member, 05/03/1980, which makes the age exactly 46.
const QDate Hoje(2026, 3, 5);

// The street and the district are separate fields here, and the member tests expect them joined as
// "Travessa B, 5, Centro". The logo is plain bytes and no real picture, which is enough because it
// is only compared.
TEntidade Entidade() {
    TEntidade e;
    e.Nome = QStringLiteral("Associação de Teste");
    e.Cnpj = QStringLiteral("12.345.678/0001-90");
    e.Presidente = QStringLiteral("João Presidente");
    e.Endereco = QStringLiteral("Travessa B, 5");
    e.Bairro = QStringLiteral("Centro");
    e.Cidade = QStringLiteral("Bragança");
    e.Uf = QStringLiteral("PA");
    e.Logo = QByteArray("logo");
    return e;
}

// Joins one member document with the fixed entity and photo; a case that depends on the calendar
// passes its own day.
TDadosGrafica DoSocio(const TJson& ASocio, const QDate& AHoje = Hoje) {
    return TDadosGrafica(ASocio, Entidade(), QByteArray("foto"), false, AHoje);
}

} // namespace

class TTesteGraficaDados : public QObject {
    Q_OBJECT

private slots:
    void catalogo() {
        const QList<TCampoGrafica>& campos = CamposGrafica();
        // The count and the positions below fix the order of the catalogue, so a field added in
        // the middle shifts them and means updating these numbers.
        QCOMPARE(campos.size(), 93);
        QCOMPARE(campos.front().Chave, QStringLiteral("{{nome}}"));
        QCOMPARE(campos.back().Chave, QStringLiteral("{{entidade_presidente}}"));
        // Positions 52 to 63 hold six pairs of child and age, from A to F: 52 is filhoA, 53 its
        // age, and 63 the last age, idadeF.
        QCOMPARE(campos[52].Chave, QStringLiteral("{{filhoA}}"));
        QCOMPARE(campos[53].Titulo, QStringLiteral("Idade A"));
        QCOMPARE(campos[63].Chave, QStringLiteral("{{idadeF}}"));
        QCOMPARE(campos[64].Chave, QStringLiteral("{{confrontantes}}"));
        QSet<QString> chaves;
        for (const TCampoGrafica& c : campos)
            chaves.insert(c.Chave);
        // A set drops repeats, so a size equal to the list's shows that no key occurs twice.
        QCOMPARE(chaves.size(), 93);
        // Keys are matched exactly, braces included; inner spaces, other case or a bare name find
        // nothing and give an empty title.
        QCOMPARE(TituloDoCampo(QStringLiteral("{{cpf}}")), QStringLiteral("CPF"));
        QCOMPARE(TituloDoCampo(QStringLiteral("{{ cpf }}")), QString());
        QCOMPARE(TituloDoCampo(QStringLiteral("{{CPF}}")), QString());
        QCOMPARE(TituloDoCampo(QStringLiteral("cpf")), QString());
    }

    void larguraDoCampo_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<double>("pontos");
        QTest::addColumn<double>("largura");
        // The width is characters * points * 0.1905 + 6, so 16 characters at 10 points give 36.48.
        QTest::newRow("cpf") << "{{cpf}}" << 10.0 << 16 * 10 * 0.1905 + 6;
        // The result never goes below 18. At 10 points that floor covers fields of up to six
        // characters, as 6 * 10 * 0.1905 + 6 is only 17.43.
        QTest::newRow("uf no mínimo") << "{{uf}}" << 10.0 << 18.0;
        QTest::newRow("nome") << "{{nome}}" << 8.0 << 38 * 8 * 0.1905 + 6;
        QTest::newRow("endereço completo") << "{{enderecoCompleto}}" << 9.0 << 70 * 9 * 0.1905 + 6;
        QTest::newRow("outro") << "{{rgp}}" << 10.0 << 24 * 10 * 0.1905 + 6;
        // A key outside the catalogue gets the same 24 characters as a catalogue field without a
        // length of its own, and no error.
        QTest::newRow("fora do catálogo") << "{{foo}}" << 10.0 << 24 * 10 * 0.1905 + 6;
    }
    void larguraDoCampo() {
        QFETCH(QString, chave);
        QFETCH(double, pontos);
        QFETCH(double, largura);
        QCOMPARE(LarguraDoCampo(chave, pontos), largura);
    }

    // The values of one member document, placeholder by placeholder.
    void socio_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("nome") << "Nome: {{nome}}"
                              << "Nome: Ana Souza";
        QTest::newRow("apelido vazio") << "[{{apelido}}]"
                                       << "[]";
        QTest::newRow("cpf") << "{{cpf}}"
                             << "123.456.789-01";
        QTest::newRow("órgão do segundo nome") << "{{orgaoExpedidor}}"
                                               << "SSP/PA";
        QTest::newRow("data de matrícula") << "{{dataMatricula}}"
                                           << "20/05/2020";
        QTest::newRow("nascimento") << "{{dataNasc}}"
                                    << "05/03/1980";
        QTest::newRow("idade no aniversário") << "{{idade}}"
                                              << "46";
        QTest::newRow("mãe") << "{{nomeMae}}"
                             << "Maria Souza";
        QTest::newRow("endereço igual ao logradouro") << "{{endereco}}"
                                                      << "Rua A";
        QTest::newRow("endereço completo") << "{{enderecoCompleto}}"
                                           << "Rua A, 10, Centro, Cametá, PA";
        QTest::newRow("situação sempre ativo") << "{{status}}"
                                               << "ATIVO";
        QTest::newRow("atividade produtiva") << "{{atividade}}"
                                             << "Pesca artesanal";
        QTest::newRow("número em texto") << "{{filhos}}"
                                         << "3";
        QTest::newRow("campos livres") << "{{coordenador}}"
                                       << "Zé";
        // The three marks exclude each other: one holds an X and the other two are empty, not left
        // as placeholders.
        QTest::newRow("economia familiar")
            << "{{marcaIndividual}}|{{marcaParceria}}|{{marcaEconomiaFamiliar}}"
            << "||X";
        QTest::newRow("titular") << "{{marcaTitular}}|{{marcaComponente}}"
                                 << "X|";
        QTest::newRow("entidade") << "{{entidade_nome}} - {{entidade_cnpj}} - {{entidade_uf}}"
                                  << "Associação de Teste - 12.345.678/0001-90 - PA";
        QTest::newRow("endereço da entidade") << "{{entidade_endereco}}"
                                              << "Travessa B, 5, Centro";
        // The validity is just the year of the fixed day.
        QTest::newRow("emissão") << "{{dataEmissao}} {{validade}}"
                                 << "05/03/2026 2026";
        QTest::newRow("por extenso") << "{{dataExtenso}}"
                                     << "5 de março de 2026";
        // An unknown placeholder stays in the text with its braces, whereas a known field without
        // a value, such as the nickname above, disappears.
        QTest::newRow("fora do catálogo") << "{{foo}}"
                                          << "{{foo}}";
        QTest::newRow("com espaços") << "{{ nome }}"
                                     << "{{ nome }}";
        QTest::newRow("sem marcador") << "a }} b"
                                      << "a }} b";
        QTest::newRow("marcador aberto") << "{{nome"
                                         << "{{nome";
        // Two placeholders with nothing between them are both replaced: the end of one must not
        // swallow the start of the next.
        QTest::newRow("vários") << "{{uf}}{{cidade}}"
                                << "PACametá";
    }
    void socio() {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        const TDadosGrafica dados = DoSocio(LerJson(LerFixture(QStringLiteral("socio.json"))));
        QCOMPARE(dados.Preencher(texto), esperado);
        QCOMPARE(dados.Nome(), QStringLiteral("Ana Souza"));
        QCOMPARE(dados.Foto(), QByteArray("foto"));
        QCOMPARE(dados.Logo(), QByteArray("logo"));
    }

    // Age by the calendar: the birthday counts the new year, the day before does not.
    void idade_data() {
        QTest::addColumn<QString>("nascimento");
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QString>("idade");
        QTest::newRow("aniversário") << "1980-03-05" << QDate(2026, 3, 5) << "46";
        // The birth date is accepted as day/month/year as well as year-month-day. On 4 March the
        // birthday is still one day off, so 2026 - 1980 = 46 drops to 45.
        QTest::newRow("véspera") << "05/03/1980" << QDate(2026, 3, 4) << "45";
        // 2026 has no 29 February; by 1 March the year counts as completed.
        QTest::newRow("29 de fevereiro") << "2000-02-29" << QDate(2026, 3, 1) << "26";
        // A birth date after today gives an empty age, not a negative one, and so does the
        // unreadable date below.
        QTest::newRow("futuro") << "2030-01-01" << QDate(2026, 3, 5) << "";
        QTest::newRow("ilegível") << "ontem" << QDate(2026, 3, 5) << "";
    }
    void idade() {
        QFETCH(QString, nascimento);
        QFETCH(QDate, hoje);
        QFETCH(QString, idade);
        const TDadosGrafica dados = DoSocio({{"nascimento", nascimento.toStdString()}}, hoje);
        // Valor takes the bare key, while Preencher looks for the key in double braces inside a
        // text.
        QCOMPARE(dados.Valor(QStringLiteral("idade")), idade);
    }

    void outrasChaves() {
        // Only "dataNasc" stored: it is not one of the birth keys.
        const TDadosGrafica soDataNasc = DoSocio({{"dataNasc", "01/01/1990"}});
        QCOMPARE(soDataNasc.Valor(QStringLiteral("dataNasc")), QString());
        QCOMPARE(soDataNasc.Valor(QStringLiteral("idade")), QString());
        // A stored age wins over the computed one.
        const TDadosGrafica comIdade = DoSocio({{"idade", "33"}, {"nascimento", "1980-01-01"}});
        QCOMPARE(comIdade.Valor(QStringLiteral("idade")), QStringLiteral("33"));
        // A CPF that is not 11 digits is kept; a date that is not a date too.
        const TDadosGrafica outros = DoSocio({{"cpf", "123"},
                                              {"dataRgp", "em breve"},
                                              {"atividade", "Agricultura"},
                                              {"atividadeProdutiva", "Pesca"},
                                              {"nomePai", ""},
                                              {"pai", "José"}});
        // An empty nomePai does not count as a value, so pai is used instead; with both activity
        // keys present, atividade is the one taken.
        QCOMPARE(outros.Preencher(QStringLiteral("{{cpf}}|{{dataRgp}}|{{atividade}}|{{nomePai}}")),
                 QStringLiteral("123|em breve|Agricultura|José"));
    }

    void exemplo() {
        const std::shared_ptr<IDadosGrafica> dados = TDadosGrafica::Exemplo(Entidade(), Hoje);
        QCOMPARE(dados->Preencher(QStringLiteral("{{cpf}}")), QStringLiteral("000.000.000-00"));
        QCOMPARE(dados->Preencher(QStringLiteral("{{apelido}}")), QStringLiteral("Apelido"));
        // The example member lives in the entity's city and state, so these values follow
        // Entidade().
        QCOMPARE(dados->Preencher(QStringLiteral("{{cidade}}/{{uf}}")),
                 QStringLiteral("Bragança/PA"));
        QCOMPARE(dados->Preencher(QStringLiteral("{{foo}}")), QStringLiteral("{{foo}}"));
        QCOMPARE(dados->Preencher(QStringLiteral("{{idade}}")), QStringLiteral("46"));
        QCOMPARE(dados->Nome(), QStringLiteral("NOME COMPLETO DO ASSOCIADO"));
        // There is no example photo, only the entity's logo, so a drawing made with this data has
        // to cope with an empty photo.
        QVERIFY(dados->Foto().isEmpty());
        QCOMPARE(dados->Logo(), QByteArray("logo"));
    }
};

// Photo and logo stay raw bytes in these tests and nothing is drawn, so an application without a
// GUI is enough.
QTEST_GUILESS_MAIN(TTesteGraficaDados)
#include "tGraficaDados.moc"
