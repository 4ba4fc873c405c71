/*
 * Checks TDadosPublicos, which loads a postal code table and a list of fishing closures from one
 * folder and answers lookups by code. One group of tests reads the data files shipped with the
 * server, so its expected values follow the contents of those files and change with them. The
 * other group writes small files into a temporary folder to try malformed input and an unusual
 * column layout. Errors arrive as EDadosPublicos: lookups are expected to give "invalid-argument"
 * or "not-found", while a bad file makes the constructor fail with "internal".
 */
#include "server/uDadosPublicos.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <set>

namespace {

// The data files the server ships, read where they are kept in the sources.
const std::string CPasta = std::string(TARVELIM_DADOS_TESTE) + "/../../server/dados";

// Ordinances as the client turns one answer into rows: one per period object, or one with the
// element's own start and end when it has no periods; nothing otherwise.
struct TPeriodo {
    // Dates stay as text; a key that is missing or not a string leaves its field empty.
    std::string ato, inicio, fim;
};
std::vector<TPeriodo> Periodos(const TJson& AResultado) {
    std::vector<TPeriodo> r;
    for (const TJson& e : AResultado.at("defesos")) {
        if (!e.is_object())
            continue;
        // Reads a key only after checking that it exists and holds a string, because the elements
        // differ in shape and a direct get would throw on some of them.
        auto texto = [](const TJson& o, const char* k) {
            return o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : std::string();
        };
        // An empty "periodos" list does not count as having periods, so such an element can still
        // give a row from its own start and end.
        if (e.contains("periodos") && e["periodos"].is_array() && !e["periodos"].empty()) {
            // Entries that are not objects are skipped one by one. A list holding only such
            // entries gives no row, and the element's own dates are not used in their place.
            for (const TJson& p : e["periodos"])
                if (p.is_object())
                    r.push_back({texto(e, "atoNormativo"), texto(p, "inicio"), texto(p, "fim")});
        } else if (!texto(e, "inicio").empty() && !texto(e, "fim").empty()) {
            r.push_back({texto(e, "atoNormativo"), texto(e, "inicio"), texto(e, "fim")});
        }
    }
    return r;
}

// Binary mode keeps line endings and the byte order mark exactly as the test spells them.
void Escrever(const QString& ACaminho, const std::string& ATexto) {
    std::ofstream f(ACaminho.toStdString(), std::ios::binary);
    f << ATexto;
}

// These two are the smallest contents the loader is expected to accept. A test that spoils one
// file uses the other as it is, so the error can only come from the spoiled one.
const char* const CDefesosMinimo = R"({"defesos": []})";
const char* const CCepsMinimo = "cep,logradouro,complemento,bairro,localidade,uf,ibge\n";

} // namespace

// Qt Test pairs functions by name: each one ending in _data fills a table, and the function
// without the ending runs once per row.
class TTesteDadosPublicos : public QObject {
    Q_OBJECT

private slots:
    void cadaCepDoArquivo();
    void cep_data();
    void cep();
    void defesos_data();
    void defesos();
    void formatosDePortaria();
    void arquivoRuim_data();
    void arquivoRuim();
    void importacaoComOutroLayout();
};

// Looks up every code in the shipped file and checks the shape of the answer, so a bad row is
// found even if no other test names it.
void TTesteDadosPublicos::cadaCepDoArquivo() {
    TDadosPublicos dados(CPasta);
    QFile f(QString::fromStdString(CPasta + "/ceps.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    f.readLine(); // header
    int linhas = 0, semIbge = 0;
    const QRegularExpression formato(QStringLiteral("^\\d{5}-\\d{3}$"));
    while (!f.atEnd()) {
        QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.isEmpty())
            continue;
        ++linhas;
        // Cutting at the first comma is enough even for rows with quoted fields, because the code
        // is the first column of the shipped file.
        std::string cep = linha.section(QLatin1Char(','), 0, 0).toStdString();
        TJson r = dados.Cep(cep);
        // Seven fields, as many as the columns in CCepsMinimo; a field added to the answer or
        // dropped from it fails here.
        QCOMPARE(r.size(), std::size_t(7));
        QVERIFY(formato.match(QString::fromStdString(r["cep"].get<std::string>())).hasMatch());
        // Takes the hyphen out again: "68600-000" becomes "68600" plus "000", which must equal the
        // code in the file.
        QCOMPARE(r["cep"].get<std::string>().substr(0, 5) + r["cep"].get<std::string>().substr(6),
                 cep);
        QVERIFY(!r["localidade"].get<std::string>().empty());
        QCOMPARE(r["uf"].get<std::string>().size(), std::size_t(2));
        std::string ibge = r["ibge"].get<std::string>();
        QVERIFY(ibge.empty() || ibge.size() == 7);
        if (ibge.empty())
            ++semIbge;
    }
    // The sizes agree only if each row has a code of its own and none was dropped in loading; a
    // repeated code in the shipped file would make the table smaller than the line count.
    QCOMPARE(static_cast<std::size_t>(linhas), dados.QuantosCeps());
    // Exactly one shipped row has no municipality code. This number must be adjusted when an
    // update of the data adds or removes such rows.
    QCOMPARE(semIbge, 1);
}

void TTesteDadosPublicos::cep_data() {
    QTest::addColumn<QString>("cep");
    // Empty when the lookup should succeed; otherwise the error code expected, and the columns
    // after it are not used.
    QTest::addColumn<QString>("erro");
    QTest::addColumn<QString>("localidade");
    QTest::addColumn<QString>("logradouro");
    QTest::addColumn<QString>("ibge");

    QTest::newRow("cidade de CEP único") << "68600000"
                                         << ""
                                         << "Bragança"
                                         << ""
                                         << "1501709";
    QTest::newRow("logradouro") << "01001000"
                                << ""
                                << "São Paulo"
                                << "Praça da Sé"
                                << "3550308";
    QTest::newRow("sem código do município") << "70150900"
                                             << ""
                                             << "Brasília"
                                             << "Praça dos Três Poderes"
                                             << "";
    // Codes must be handled as text: as a number, 01310100 would lose its zero and become the
    // seven digits 1310100.
    QTest::newRow("primeiro zero conta") << "01310100"
                                         << ""
                                         << "São Paulo"
                                         << "Avenida Paulista"
                                         << "3550308";
    // Well formed but absent, which must be told apart from the malformed codes below.
    QTest::newRow("desconhecido") << "99999999"
                                  << "not-found"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("sete dígitos") << "6860000"
                                  << "invalid-argument"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("nove dígitos") << "686000001"
                                  << "invalid-argument"
                                  << ""
                                  << ""
                                  << "";
    // A lookup takes bare digits only, although the import accepts the same masked form inside a
    // file, as importacaoComOutroLayout shows.
    QTest::newRow("com máscara") << "68600-000"
                                 << "invalid-argument"
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("vazio") << ""
                           << "invalid-argument"
                           << ""
                           << ""
                           << "";
}

void TTesteDadosPublicos::cep() {
    QFETCH(QString, cep);
    QFETCH(QString, erro);
    QFETCH(QString, localidade);
    QFETCH(QString, logradouro);
    QFETCH(QString, ibge);
    TDadosPublicos dados(CPasta);
    try {
        TJson r = dados.Cep(cep.toStdString());
        // Reached only when no exception came, so it catches a code that was answered but should
        // have been refused. The opposite case, an unexpected refusal, fails in the handler when
        // its code is compared with the empty "erro".
        QVERIFY2(erro.isEmpty(), "era para recusar");
        QCOMPARE(QString::fromStdString(r["localidade"].get<std::string>()), localidade);
        QCOMPARE(QString::fromStdString(r["logradouro"].get<std::string>()), logradouro);
        QCOMPARE(QString::fromStdString(r["ibge"].get<std::string>()), ibge);
        QCOMPARE(QString::fromStdString(r["cep"].get<std::string>()),
                 cep.left(5) + QLatin1Char('-') + cep.mid(5));
    } catch (const EDadosPublicos& e) {
        QCOMPARE(QString::fromStdString(e.Codigo()), erro);
        QVERIFY(!e.Mensagem().isEmpty());
    }
}

void TTesteDadosPublicos::defesos_data() {
    QTest::addColumn<QString>("ibge");
    QTest::addColumn<QString>("erro");
    // "itens" counts the elements in the answer and "periodos" the rows that Periodos makes of
    // them; they differ because one element may give several rows or none.
    QTest::addColumn<int>("itens");
    QTest::addColumn<int>("periodos");

    QTest::newRow("vários períodos e um direto") << "1501709"
                                                 << "" << 2 << 4;
    QTest::newRow("lista de um período e direto") << "1502103"
                                                  << "" << 2 << 2;
    // Two elements but one row: the element without an end is still in the answer, and it is the
    // conversion to rows that leaves it out.
    QTest::newRow("item sem fim não conta") << "1508407"
                                            << "" << 2 << 1;
    QTest::newRow("só item sem período") << "1505106"
                                         << "" << 1 << 0;
    // One element gives two rows; the entry that is not an object is passed over without spoiling
    // its neighbours.
    QTest::newRow("período que não é objeto") << "2706703"
                                              << "" << 1 << 2;
    // A well-formed code without closures gives an empty list, not an error, unlike an unknown
    // postal code.
    QTest::newRow("cidade sem portaria") << "9999999"
                                         << "" << 0 << 0;
    QTest::newRow("seis dígitos") << "150170"
                                  << "invalid-argument" << 0 << 0;
    // The third character is the letter O. The length of seven is right, so only a check of each
    // character can refuse it.
    QTest::newRow("letras") << "15O1709"
                            << "invalid-argument" << 0 << 0;
}

void TTesteDadosPublicos::defesos() {
    QFETCH(QString, ibge);
    QFETCH(QString, erro);
    QFETCH(int, itens);
    QFETCH(int, periodos);
    TDadosPublicos dados(CPasta);
    try {
        TJson r = dados.Defesos(ibge.toStdString());
        QVERIFY2(erro.isEmpty(), "era para recusar");
        // The answer is an object with "defesos" as its single key, even when the list is empty.
        QCOMPARE(r.size(), std::size_t(1));
        QCOMPARE(static_cast<int>(r["defesos"].size()), itens);
        QCOMPARE(static_cast<int>(Periodos(r).size()), periodos);
        for (const TJson& e : r["defesos"]) {
            // The shipped file has this key on its elements, as formatosDePortaria reads it there,
            // but the answer must not repeat it.
            QVERIFY(!e.contains("codigoIbge"));
            QVERIFY(e["municipio"].is_string() && e["uf"].is_string());
        }
    } catch (const EDadosPublicos& e) {
        QCOMPARE(QString::fromStdString(e.Codigo()), erro);
    }
}

// Guards the test data rather than a single lookup: it makes sure the shipped file still contains
// every known shape of element, so that the other tests keep meeting them. Replacing the file with
// a more uniform one fails here.
void TTesteDadosPublicos::formatosDePortaria() {
    TDadosPublicos dados(CPasta);
    std::ifstream f(CPasta + "/defesos.json");
    TJson arquivo = TJson::parse(f);
    // A set, so that a city with several elements is asked for only once.
    std::set<std::string> codigos;
    for (const TJson& e : arquivo["defesos"])
        codigos.insert(e["codigoIbge"].get<std::string>());
    QVERIFY(codigos.size() >= 5);

    std::set<std::string> formatos;
    for (const std::string& c : codigos) {
        // Kept in a variable on purpose: looping directly over the indexed result of the call
        // would leave the loop reading a temporary that is already destroyed.
        const TJson resposta = dados.Defesos(c);
        for (const TJson& e : resposta["defesos"]) {
            bool temLista = e.contains("periodos") && e["periodos"].is_array();
            if (temLista && e["periodos"].size() > 1)
                formatos.insert("vários períodos");
            if (temLista && e["periodos"].size() == 1)
                formatos.insert("um período na lista");
            if (temLista && e["periodos"].empty())
                formatos.insert("lista vazia");
            if (temLista)
                for (const TJson& p : e["periodos"])
                    if (!p.is_object())
                        formatos.insert("período que não é objeto");
            if (!temLista && e.contains("inicio") && e.contains("fim"))
                formatos.insert("início e fim diretos");
            // Comparing the two results with != is true when exactly one of the keys is present,
            // so an element with both dates or with neither is not counted here.
            if (!temLista && (e.contains("inicio") != e.contains("fim")))
                formatos.insert("só o início");
            bool lista = e.contains("especies") && e["especies"].is_array();
            if (lista && e["especies"].size() > 1)
                formatos.insert("lista de espécies");
            // Both keys are present but the list is empty, so a reader that looks only at the list
            // would find no species at all.
            if (lista && e["especies"].empty() && e.contains("especie"))
                formatos.insert("lista vazia e espécie única");
            if (!lista && e.contains("especie"))
                formatos.insert("espécie única");
            if (lista)
                for (const TJson& s : e["especies"])
                    if (s.get<std::string>().back() == ' ')
                        formatos.insert("espécie com espaço no fim");
        }
    }
    const std::set<std::string> esperados = {"vários períodos",      "um período na lista",
                                             "lista vazia",          "período que não é objeto",
                                             "início e fim diretos", "só o início",
                                             "lista de espécies",    "lista vazia e espécie única",
                                             "espécie única",        "espécie com espaço no fim"};
    // Each shape is checked separately so that the failure message names the one that is missing.
    for (const std::string& f : esperados)
        QVERIFY2(formatos.count(f), f.c_str());
}

void TTesteDadosPublicos::arquivoRuim_data() {
    QTest::addColumn<QString>("ceps");
    QTest::addColumn<QString>("defesos");
    // Text the error message must contain, such as the file name or line number that lets an
    // operator find the fault.
    QTest::addColumn<QString>("trecho");

    const QString ceps = QString::fromLatin1(CCepsMinimo);
    const QString defesos = QString::fromLatin1(CDefesosMinimo);
    // A null string means the file is not written at all, which differs from writing an empty one.
    QTest::newRow("sem arquivo de CEPs") << QString() << defesos << "ceps.csv";
    QTest::newRow("sem arquivo de defesos") << ceps << QString() << "defesos.json";
    QTest::newRow("cabeçalho sem ibge") << "cep,localidade,uf\n68600000,Bragança,PA\n"
                                        << defesos << "linha 1";
    // Seven digits instead of eight, with the other columns valid, so that the length of the code
    // is the only reason to refuse the row.
    QTest::newRow("CEP curto") << ceps + "6860000,,,,Bragança,PA,1501709\n" << defesos << "linha 2";
    QTest::newRow("IBGE curto") << ceps + "68600000,,,,Bragança,PA,150170\n"
                                << defesos << "linha 2";
    QTest::newRow("sem UF") << ceps + "68600000,,,,Bragança,,1501709\n" << defesos << "linha 2";
    // The quote is never closed, so the commas and the line break after it belong to the field and
    // the row has no proper end.
    QTest::newRow("aspas abertas") << ceps + "68600000,\"Rua,,,Bragança,PA,1501709\n"
                                   << defesos << "aspas";
    // Valid JSON with the wrong outer type, so parsing succeeds and the refusal must come from
    // checking the structure.
    QTest::newRow("defesos não é objeto") << ceps << "[1, 2]"
                                          << "defesos.json";
    QTest::newRow("defesos sem lista") << ceps << "{\"itens\": []}"
                                       << "defesos";
    // The element has a name but no "codigoIbge". The first element is reported as item 1, so
    // items are counted from one.
    QTest::newRow("portaria sem município")
        << ceps << "{\"defesos\": [{\"municipio\": \"Bragança\"}]}"
        << "item 1";
    QTest::newRow("JSON quebrado") << ceps << "{\"defesos\": ["
                                   << "defesos.json";
}

void TTesteDadosPublicos::arquivoRuim() {
    QFETCH(QString, ceps);
    QFETCH(QString, defesos);
    QFETCH(QString, trecho);
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    // Tests isNull, not isEmpty, so that only the rows meant to lack a file leave it out.
    if (!ceps.isNull())
        Escrever(pasta.filePath(QStringLiteral("ceps.csv")), ceps.toStdString());
    if (!defesos.isNull())
        Escrever(pasta.filePath(QStringLiteral("defesos.json")), defesos.toStdString());
    try {
        // Both files are loaded and checked in the constructor, so a bad file is refused before
        // any lookup can be made.
        TDadosPublicos dados(pasta.path().toStdString());
        QFAIL("era para recusar os arquivos");
    } catch (const EDadosPublicos& e) {
        QCOMPARE(QString::fromStdString(e.Codigo()), QStringLiteral("internal"));
        QVERIFY2(e.Mensagem().contains(trecho), qPrintable(e.Mensagem()));
    }
}

// A full import from another source: BOM, CRLF, columns in another order, an extra column,
// quoted fields with commas and quotes, and a corrected repeated code.
void TTesteDadosPublicos::importacaoComOutroLayout() {
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    // Columns must be found by name, and the byte order mark must be removed first or "ibge" would
    // not match the first name. The masked 68600-000 and the bare 68600000 are the same code, and
    // the blank last line must not count as a row.
    Escrever(pasta.filePath(QStringLiteral("ceps.csv")),
             "\xEF\xBB\xBFibge,uf,localidade,cep,logradouro,bairro,fonte,complemento\r\n"
             "1501709,PA,Bragança,68600-000,,,correios,\r\n"
             "3550308,SP,São Paulo,01310100,\"Avenida Paulista\",Bela Vista,x,\"até 610, "
             "lado \"\"par\"\"\"\r\n"
             "1501709,PA,Bragança errada,68600000,,,y,\r\n"
             "\r\n");
    Escrever(pasta.filePath(QStringLiteral("defesos.json")), CDefesosMinimo);
    TDadosPublicos dados(pasta.path().toStdString());
    // Three rows, two entries: the repeated code replaces the earlier row instead of adding one.
    QCOMPARE(dados.QuantosCeps(), std::size_t(2));
    TJson r = dados.Cep("01310100");
    // Inside the quoted field the comma is plain text and each doubled quote stands for one.
    QCOMPARE(r["complemento"].get<std::string>(), std::string("até 610, lado \"par\""));
    QCOMPARE(r["bairro"].get<std::string>(), std::string("Bela Vista"));
    QCOMPARE(r["ibge"].get<std::string>(), std::string("3550308"));
    // The later row wins, so a correction can be appended to the file without removing the old
    // line.
    QCOMPARE(dados.Cep("68600000")["localidade"].get<std::string>(),
             std::string("Bragança errada"));
}

// Supplies a main function with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TTesteDadosPublicos)
#include "tDadosPublicos.moc"
