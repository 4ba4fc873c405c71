/*
 * Tests the document store, TArmazem, against a real database file in a temporary folder. Each
 * test function and each data row starts from the same twelve members, written by init and thrown
 * away by cleanup. Requests are written as JSON, turned into calls by LerLote, LerConsulta and
 * LerCaminho, and the JSON text that comes back is parsed and compared. The tests cover the order
 * and bounds of queries, projection of fields, the effect of writes, stamps with preconditions,
 * and the refusal of a batch as a whole.
 */
#include "server/uArmazem.h"
#include "server/uErros.h"
#include "server/uProjecao.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zuvi;

namespace {

const std::string KColecao = "tenants/t1/representados";

TJson J(const QString& ATexto) {
    return TJson::parse(ATexto.toStdString());
}

} // namespace

class TTesteArmazem : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FPasta;
    // Declared after the folder, so it is destroyed before it even when cleanup has not run.
    std::unique_ptr<TArmazem> FArmazem;

    // Applies the writes as one batch. AVerificacoes holds the conditions that must be true for
    // the batch to be applied; most callers leave it empty.
    void Gravar(const TJson& AEscritas, const TJson& AVerificacoes = TJson::array()) {
        FArmazem->Gravar(LerLote({{"escritas", AEscritas}, {"verificacoes", AVerificacoes}}));
    }
    // Asks for a list of one path and returns its entry, with "dados" and "atualizado". For a
    // missing document the entry still comes back, with null in "dados".
    TJson Ler(const std::string& ACaminho) {
        return TJson::parse(FArmazem->LerDocumentos({LerCaminho(ACaminho)}))["docs"][0];
    }
    // Takes the query by value because it adds the collection path to it. The answer is reduced to
    // the last path segment of each document in the order received, so one comparison checks both
    // which documents match and how they are sorted.
    QStringList Ids(TJson AConsulta) {
        AConsulta["caminho"] = KColecao;
        TJson r = TJson::parse(FArmazem->Consultar(LerConsulta(AConsulta), true));
        QStringList ids;
        for (const auto& d : r["docs"]) {
            std::string c = d["caminho"];
            ids << QString::fromStdString(c.substr(c.rfind('/') + 1));
        }
        return ids;
    }

private slots:
    void init() {
        FPasta = std::make_unique<QTemporaryDir>();
        std::string arquivo = FPasta->filePath("zuvi.db").toStdString();
        // The file has to be created before it is opened by the constructor on the next line.
        TArmazem::Criar(arquivo);
        FArmazem = std::make_unique<TArmazem>(arquivo);
        // Members with repeated, missing and odd names, ids chosen so ties show the id order.
        const char* membros[][2] = {
            {"m01", R"({"nome":"maria","grupo":"a","tags":["pesca","rio"],"n":35})"},
            {"m02", R"({"nome":"mario","grupo":"b","tags":["roça"],"n":"35"})"},
            {"m03", R"({"nome":"maria","grupo":"a","tags":[],"n":35.0})"},
            {"m04", R"({"nome":"Maria","grupo":"b","n":1})"},
            {"m05", R"({"nome":"márcia","grupo":"a","tags":["pesca"]})"},
            {"m06", R"({"grupo":"a"})"},
            {"m07", R"({"nome":null,"grupo":"b"})"},
            {"m08", R"({"nome":"mar","grupo":"a","tags":["rio"]})"},
            {"m09", R"({"nome":"mar\uf8ff","grupo":"b"})"},
            {"m10", R"({"nome":"zeca","grupo":"a"})"},
            {"m00", R"({"nome":"maria","grupo":"b"})"},
            {"m11", R"({"nome":12,"grupo":"a"})"},
        };
        TJson escritas = TJson::array();
        for (const auto& [id, dados] : membros)
            escritas.push_back({{"tipo", "set"},
                                {"caminho", KColecao + "/" + id},
                                {"dados", TJson::parse(dados)}});
        // All twelve members go in as one batch. They are listed with m00 near the end, so that an
        // answer in insertion order would differ from one in id order.
        Gravar(escritas);
    }
    void cleanup() {
        // The store goes first, so that the database file is closed before the folder that holds
        // it is deleted.
        FArmazem.reset();
        FPasta.reset();
    }

    void consultas_data() {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("ids");
        // The reference return type is needed: QTestData cannot be copied, and the values must be
        // streamed into the row that the table owns.
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        linha("every member by id") << R"({})"
                                    << "m00 m01 m02 m03 m04 m05 m06 m07 m08 m09 m10 m11";
        // "márcia" sorts after "mar…" and before "zeca": code points, not a locale.
        linha("by name, missing left out, ties by id")
            << R"({"ordem":[{"campo":"nome"}]})"
            << "m07 m11 m04 m08 m00 m01 m03 m02 m09 m05 m10";
        linha("prefix")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["mar"],"incluir":true},"fim":{"valores":["mar\uf8ff"],"incluir":true}})"
            << "m08 m00 m01 m03 m02 m09";
        // "Maria" sorts before the lower bound, as a capital M comes before a small one, and
        // "márcia" sorts after the upper bound, as á comes after a.
        linha("prefix is case and accent exact")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["ma"],"incluir":true},"fim":{"valores":["ma\uf8ff"],"incluir":true}})"
            << "m08 m00 m01 m03 m02 m09";
        // A bound with "doc" is a position inside a block of equal values. Three members are named
        // "maria": m00, m01 and m03. Starting after m01 leaves m03 of that block, then m02 and m09
        // fill the limit of 3.
        linha("page after a value and id")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["maria"],"doc":"m01","incluir":false},"limite":3})"
            << "m03 m02 m09";
        linha("cursor with the bound included")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["maria"],"doc":"m01","incluir":true},"limite":2})"
            << "m01 m03";
        // Without "doc" the bound stands for the whole block of equal values, so leaving it out
        // skips m00, m01 and m03 together.
        linha("start after the whole block of equals")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["maria"],"incluir":false}})"
            << "m02 m09 m05 m10";
        // The start gives no "incluir" and m08, whose name is exactly "mar", is still in the
        // answer: a bound is included unless the query says otherwise.
        linha("end before the block")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["mar"]},"fim":{"valores":["maria"],"incluir":false}})"
            << "m08";
        linha("end inside the block")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["mar"]},"fim":{"valores":["maria"],"doc":"m01","incluir":true}})"
            << "m08 m00 m01";
        // The "doc" here is not an existing id. It sorts after the ids of the block, so the query
        // goes on with the next name, "mario" of m02.
        linha("cursor after every id of a value")
            << R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["maria"],"doc":"\uf8ff","incluir":false},"limite":1})"
            << "m02";
        linha("limit") << R"({"ordem":[{"campo":"nome"}],"limite":2})"
                       << "m07 m11";
        linha("limit zero") << R"({"ordem":[{"campo":"nome"}],"limite":0})"
                            << "";
        linha("by id with a cursor")
            << R"({"ordem":[{"campo":"__name__"}],"inicio":{"valores":["m05"],"incluir":false},"limite":3})"
            << "m06 m07 m08";
        // With no "ordem" the bounds apply to the ids, and both ends are included.
        linha("by id, range of ids")
            << R"({"inicio":{"valores":["m02"]},"fim":{"valores":["m04"]}})"
            << "m02 m03 m04";
        linha("equal text") << R"({"filtros":[{"campo":"nome","op":"==","valor":"maria"}]})"
                            << "m00 m01 m03";
        // Member m02 holds the text "35", while m01 and m03 hold the numbers 35 and 35.0. Here the
        // text must find m02 alone; in the next row the number must find the other two, written as
        // integer or not.
        linha("text does not equal number")
            << R"({"filtros":[{"campo":"n","op":"==","valor":"35"}]})"
            << "m02";
        linha("numbers equal numbers") << R"({"filtros":[{"campo":"n","op":"==","valor":35}]})"
                                       << "m01 m03";
        linha("array contains")
            << R"({"filtros":[{"campo":"tags","op":"array-contains","valor":"pesca"}]})"
            << "m01 m05";
        linha("two filters")
            << R"({"filtros":[{"campo":"tags","op":"array-contains","valor":"rio"},{"campo":"grupo","op":"==","valor":"a"}]})"
            << "m01 m08";
        // Member m07 has a null name and comes first, while m06, which has no name at all, would
        // be left out of any order by name. A null value is a value that sorts before numbers and
        // text.
        linha("filter and order")
            << R"({"filtros":[{"campo":"grupo","op":"==","valor":"b"}],"ordem":[{"campo":"nome"}]})"
            << "m07 m04 m00 m02 m09";
        linha("filter, order and cursor")
            << R"({"filtros":[{"campo":"grupo","op":"==","valor":"b"}],"ordem":[{"campo":"nome"}],"inicio":{"valores":["Maria"],"doc":"m04","incluir":false},"limite":2})"
            << "m00 m02";
        linha("filter on the id") << R"({"filtros":[{"campo":"__name__","op":"==","valor":"m05"}]})"
                                  << "m05";
        linha("no match") << R"({"filtros":[{"campo":"grupo","op":"==","valor":"c"}]})"
                          << "";
        // A document needs both order fields to appear. Group "a" gives m11 with the number 12,
        // then m08, m01 and m03; m06 is in that group but has no name.
        linha("two order keys") << R"({"ordem":[{"campo":"grupo"},{"campo":"nome"}],"limite":4})"
                                << "m11 m08 m01 m03";
        linha("order key then id")
            << R"({"ordem":[{"campo":"grupo"},{"campo":"__name__"}],"limite":3})"
            << "m01 m03 m05";
    }
    void consultas() {
        QFETCH(QString, consulta);
        QFETCH(QString, ids);
        QCOMPARE(Ids(J(consulta)).join(' '), ids);
    }

    // A collection that was never written answers with an empty list and not with an error, even
    // with an order on a field that no document has.
    void colecaoVazia() {
        TJson r = TJson::parse(FArmazem->Consultar(
            LerConsulta(J(R"({"caminho":"tenants/t1/nada","ordem":[{"campo":"x"}],"limite":5})")),
            true));
        QCOMPARE(r["docs"].size(), std::size_t(0));
    }

    void projecao() {
        TJson r = TJson::parse(FArmazem->Consultar(
            LerConsulta(J(
                R"({"caminho":"tenants/t1/representados","filtros":[{"campo":"__name__","op":"==","valor":"m01"}],"campos":["n","nome","falta"]})")),
            true));
        // The fields come in the order of the document, not in the order asked for, and "falta",
        // which the document lacks, is left out instead of being returned as null.
        QCOMPARE(QString::fromStdString(r["docs"][0]["dados"].dump()),
                 QString(R"({"nome":"maria","n":35})"));
        QVERIFY(r["docs"][0]["atualizado"].is_string());
    }

    // Every query form answers with its rows projected exactly as the whole documents,
    // parsed and filtered, would be.
    void projecaoEmCadaForma_data() { consultas_data(); }
    void projecaoEmCadaForma() {
        QFETCH(QString, consulta);
        // The list is in another order than the documents and includes a field that none of them
        // has. Neither may change the result.
        const std::vector<std::string> campos = {"tags", "nome", "n", "falta"};
        TJson q = J(consulta);
        q["caminho"] = KColecao;
        // The same query runs twice, first without "campos" for the reference and then with it.
        // The number of rows, paths and stamps must agree, and the data must equal the whole
        // document passed through ProjetarJson. Comparing dumped text also checks the order of the
        // fields.
        const TJson inteiros = TJson::parse(FArmazem->Consultar(LerConsulta(q), true));
        q["campos"] = campos;
        const TJson projetados = TJson::parse(FArmazem->Consultar(LerConsulta(q), true));
        QCOMPARE(projetados["docs"].size(), inteiros["docs"].size());
        for (std::size_t i = 0; i < inteiros["docs"].size(); ++i) {
            const TJson& inteiro = inteiros["docs"][i];
            const TJson& projetado = projetados["docs"][i];
            QCOMPARE(projetado["caminho"], inteiro["caminho"]);
            QCOMPARE(projetado["atualizado"], inteiro["atualizado"]);
            QCOMPARE(QString::fromStdString(projetado["dados"].dump()),
                     QString::fromStdString(ProjetarJson(inteiro["dados"].dump(), campos)));
        }
    }

    // The copying projection against the parsing one; "copia" tells whether the text is the
    // compact dump the copy relies on (otherwise the parsing form must answer).
    void projecaoCopiada_data() {
        QTest::addColumn<QString>("dados");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<bool>("copia");
        const QStringList nomeCpf{"nome", "cpf"};
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        linha("document order, not the asked order")
            << R"({"cpf":"1","x":2,"nome":"ana"})" << nomeCpf << true;
        linha("missing fields") << R"({"x":1})" << nomeCpf << true;
        linha("empty document") << R"({})" << nomeCpf << true;
        linha("no fields asked") << R"({"nome":"ana"})" << QStringList() << true;
        // A field name has to match as a whole: "nomeBusca" begins with "nome" and "nom" is the
        // beginning of it, yet neither was asked for.
        linha("a name that starts another")
            << R"({"nomeBusca":"ana","nom":1,"nome":"Ana"})" << nomeCpf << true;
        // Brackets inside a string must not count. The text "]}" stands within an array, and a
        // scan that took it for the end would cut the value short.
        linha("nested objects and arrays, kept and skipped")
            << "{\"a\":{\"nome\":\"x\",\"b\":[1,{\"c\":[]}]},\"nome\":[{\"d\":{}},[],"
               "\"]}\"],\"cpf\":{\"e\":null}}"
            << nomeCpf << true;
        // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit integer, and still
        // qualifies for copying. A longer integer, in a row below, does not.
        linha("numbers") << R"({"nome":-12,"x":1.5e-07,"cpf":18446744073709551615,"y":0.1})"
                         << QStringList{"nome", "cpf", "y", "x"} << true;
        linha("literals") << R"({"nome":true,"x":false,"cpf":null})" << nomeCpf << true;
        linha("escapes the dump writes")
            << "{\"nome\":\"a\\\"b\\\\c\\n\\t\\u0001\\u001f/\",\"cpf\":\"ç ü 漢 😀\"}"
            << nomeCpf << true;
        linha("asked twice") << R"({"nome":"ana","cpf":"1"})"
                             << QStringList{"nome", "nome", "cpf"} << true;
        linha("white space") << R"({ "nome" : "ana" })" << nomeCpf << false;
        linha("white space inside a skipped value")
            << R"({"x":[1, 2],"nome":"ana"})" << nomeCpf << false;
        linha("escape the dump does not write")
            << R"({"nome":"\u00e9\/"})" << nomeCpf << false;
        // A line feed is dumped as \n, so copying the long form would give a text that differs
        // from parsing and dumping the same value.
        linha("short escape written long") << R"({"nome":"\u000a"})" << nomeCpf << false;
        linha("number the dump does not write") << R"({"nome":1.50E+2})" << nomeCpf << false;
        // The parser reads -0 as the integer 0, which is dumped without the sign, so the copied
        // text would differ.
        linha("negative zero") << R"({"nome":-0})" << nomeCpf << false;
        linha("integer past 64 bits")
            << R"({"nome":123456789012345678901234})" << nomeCpf << false;
        linha("name with an escape") << R"({"no\u006de":"ana"})" << nomeCpf << false;
        // Parsing leaves one entry for a repeated name, whereas a copy would write both.
        linha("repeated name") << R"({"nome":"a","nome":"b"})" << nomeCpf << false;
        linha("trailing text") << R"({"nome":"a"}x)" << nomeCpf << false;
    }
    void projecaoCopiada() {
        QFETCH(QString, dados);
        QFETCH(QStringList, campos);
        QFETCH(bool, copia);
        std::vector<std::string> nomes;
        for (const QString& c : campos)
            nomes.push_back(c.toStdString());
        const std::string texto = dados.toStdString();
        // Starts with some text, to show that ProjetarTexto appends to what is there and, when it
        // returns false, leaves it as it was. The caller can then add the parsed form to the same
        // string without removing a half-written copy.
        std::string saida = "prefixo";
        QCOMPARE(ProjetarTexto(texto, nomes, saida), copia);
        if (!copia) {
            QCOMPARE(QString::fromStdString(saida), QString("prefixo"));
            return;
        }
        QCOMPARE(QString::fromStdString(saida),
                 "prefixo" + QString::fromStdString(ProjetarJson(texto, nomes)));
    }

    // The index follows every change of the ordered field.
    void indiceAcompanha() {
        // Finds the names that begin with "ze". At first that is "zeca" of m10.
        const char* prefixo =
            R"({"ordem":[{"campo":"nome"}],"inicio":{"valores":["ze"]},"fim":{"valores":["ze\uf8ff"]}})";
        QCOMPARE(Ids(J(prefixo)).join(' '), QString("m10"));
        // Three ways for an index entry to change: a merge moves m10 out of the range by naming it
        // "ana", a new document m20 enters with "zelia", and an update gives m05 the name
        // "zuleica", which sorts after the range because u comes after e.
        Gravar(J(
            R"([{"tipo":"set","caminho":"tenants/t1/representados/m10","merge":true,"dados":{"nome":"ana"}},
                     {"tipo":"set","caminho":"tenants/t1/representados/m20","dados":{"nome":"zelia"}},
                     {"tipo":"update","caminho":"tenants/t1/representados/m05","dados":{"nome":"zuleica"}}])"));
        QCOMPARE(Ids(J(prefixo)).join(' '), QString("m20"));
        // Deleting the document and deleting just its ordered field must both remove the entry
        // from the index.
        Gravar(J(R"([{"tipo":"delete","caminho":"tenants/t1/representados/m20"},
                     {"tipo":"set","caminho":"tenants/t1/representados/m05","merge":true,"dados":{"nome":{"§op":"delete"}}}])"));
        QCOMPARE(Ids(J(prefixo)).join(' '), QString(""));
        // Member m05 lost its name and nothing else, so the filter on its tags must still find it.
        QCOMPARE(Ids(J(R"({"filtros":[{"campo":"tags","op":"array-contains","valor":"pesca"}]})"))
                     .join(' '),
                 QString("m01 m05"));
    }

    void escritas_data() {
        QTest::addColumn<QString>("escritas");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("dados");
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        linha("set replaces")
            << R"([{"tipo":"set","caminho":"tenants/t1/representados/m01","dados":{"x":1}}])"
            << "tenants/t1/representados/m01"
            << R"({"x":1})";
        // A changed field keeps its place and a new one goes to the end: "grupo" stays second,
        // "novo" comes last.
        linha("merge keeps other fields and their order")
            << R"([{"tipo":"set","caminho":"tenants/t1/representados/m01","merge":true,"dados":{"grupo":"z","novo":[1]}}])"
            << "tenants/t1/representados/m01"
            << R"({"nome":"maria","grupo":"z","tags":["pesca","rio"],"n":35,"novo":[1]})";
        // The merge is not deep. The object under "tags" takes the place of the whole array.
        linha("merge replaces top-level keys whole")
            << R"([{"tipo":"set","caminho":"tenants/t1/representados/m01","merge":true,"dados":{"tags":{"a":1}}}])"
            << "tenants/t1/representados/m01"
            << R"({"nome":"maria","grupo":"a","tags":{"a":1},"n":35})";
        // A merge into a missing document creates it. The delete marker has no field to remove
        // there and must not be stored as data.
        linha("merge creates")
            << R"([{"tipo":"set","caminho":"tenants/t1/representados/novo","merge":true,"dados":{"a":1,"b":{"§op":"delete"}}}])"
            << "tenants/t1/representados/novo"
            << R"({"a":1})";
        linha("update removes a field")
            << R"([{"tipo":"update","caminho":"tenants/t1/representados/m01","dados":{"tags":{"§op":"delete"},"n":36}}])"
            << "tenants/t1/representados/m01"
            << R"({"nome":"maria","grupo":"a","n":36})";
        // The three writes are in one batch on one path: the set gives {"a":1}, the update adds
        // "b", and the merge removes "a", leaving {"b":2}. The update would be refused if it
        // looked for x as it was before the batch.
        linha("later writes see earlier ones")
            << R"([{"tipo":"set","caminho":"tenants/t1/representados/x","dados":{"a":1}},
                   {"tipo":"update","caminho":"tenants/t1/representados/x","dados":{"b":2}},
                   {"tipo":"set","caminho":"tenants/t1/representados/x","merge":true,"dados":{"a":{"§op":"delete"}}}])"
            << "tenants/t1/representados/x"
            << R"({"b":2})";
        linha("delete") << R"([{"tipo":"delete","caminho":"tenants/t1/representados/m01"}])"
                        << "tenants/t1/representados/m01"
                        << "null";
        linha("delete of a missing document")
            << R"([{"tipo":"delete","caminho":"tenants/t1/representados/nunca"}])"
            << "tenants/t1/representados/nunca"
            << "null";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows that integers do
        // not pass through floating point. The one change of form is 1e-7, dumped as 1e-07 with
        // the same value. Inside "o", "y" stays before "a".
        linha("values kept exactly")
            << R"([{"tipo":"set","caminho":"tenants/t1/representados/v","dados":{"i":35,"f":35.5,"g":1e-7,"neg":-3,"grande":9007199254740993,"b":false,"z":null,"t":"acentuação ✓ 𝄞","o":{"y":[1,{"x":[]}],"a":{}}}}])"
            << "tenants/t1/representados/v"
            << R"({"i":35,"f":35.5,"g":1e-07,"neg":-3,"grande":9007199254740993,"b":false,"z":null,"t":"acentuação ✓ 𝄞","o":{"y":[1,{"x":[]}],"a":{}}})";
    }
    void escritas() {
        QFETCH(QString, escritas);
        QFETCH(QString, caminho);
        QFETCH(QString, dados);
        Gravar(J(escritas));
        QCOMPARE(QString::fromStdString(Ler(caminho.toStdString())["dados"].dump()), dados);
    }

    void marcaDeTempo() {
        Gravar(J(
            R"([{"tipo":"set","caminho":"tenants/t1/representados/t","dados":{"a":{"§op":"serverTimestamp"},"l":[{"b":{"§op":"serverTimestamp"}}]}}])"));
        TJson d = Ler("tenants/t1/representados/t")["dados"];
        QString a = QString::fromStdString(d["a"]);
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                     .match(a)
                     .hasMatch(),
                 qPrintable(a));
        // The marker also works inside an object within an array, and both markers of the batch
        // receive the same moment.
        QCOMPARE(QString::fromStdString(d["l"][0]["b"]), a);
    }

    void carimbosNovos() {
        QSet<QString> vistos;
        for (int i = 0; i < 3; ++i) {
            // The same content written again still gets a new stamp.
            Gravar(
                J(R"([{"tipo":"set","caminho":"tenants/t1/representados/m01","dados":{"x":1}}])"));
            QString c = QString::fromStdString(Ler("tenants/t1/representados/m01")["atualizado"]);
            QVERIFY(!vistos.contains(c));
            vistos.insert(c);
        }
        // A document deleted and created again with the same content must not get back a stamp it
        // had before; otherwise a client with an old stamp would take the new document for the one
        // it read.
        Gravar(J(R"([{"tipo":"delete","caminho":"tenants/t1/representados/m01"}])"));
        Gravar(J(R"([{"tipo":"set","caminho":"tenants/t1/representados/m01","dados":{"x":1}}])"));
        QVERIFY(!vistos.contains(
            QString::fromStdString(Ler("tenants/t1/representados/m01")["atualizado"])));
    }

    void precondicoes_data() {
        QTest::addColumn<QString>("carimbo"); // "atual", "outro", "nulo"
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<bool>("aplica");
        QTest::newRow("current stamp") << "atual"
                                       << "tenants/t1/representados/m01" << true;
        QTest::newRow("stale stamp") << "outro"
                                     << "tenants/t1/representados/m01" << false;
        QTest::newRow("must not exist, exists") << "nulo"
                                                << "tenants/t1/representados/m01" << false;
        QTest::newRow("must not exist, missing") << "nulo"
                                                 << "tenants/t1/representados/nao" << true;
        QTest::newRow("stamp of a missing document") << "outro"
                                                     << "tenants/t1/representados/nao" << false;
    }
    void precondicoes() {
        QFETCH(QString, carimbo);
        QFETCH(QString, caminho);
        QFETCH(bool, aplica);
        // Read before the write. For the path that does not exist this is null, the same value
        // that the "nulo" rows send to demand that a document be missing.
        TJson atual = Ler(caminho.toStdString())["atualizado"];
        TJson verificacao = {{"caminho", caminho.toStdString()},
                             {"atualizado", carimbo == "atual"  ? atual
                                            : carimbo == "nulo" ? TJson()
                                                                : TJson("2000-01-01#1")}};
        // The write goes to m02 while the condition is on another document, so a condition can
        // guard a batch that does not touch the document it names.
        TJson escritas = J(
            R"([{"tipo":"set","caminho":"tenants/t1/representados/m02","dados":{"mudou":true}}])");
        try {
            Gravar(escritas, TJson::array({verificacao}));
            QVERIFY(aplica);
        } catch (const EPedido& e) {
            QVERIFY(!aplica);
            QCOMPARE(e.Status(), 409);
            QCOMPARE(e.Codigo(), std::string("aborted"));
        }
        // Checked on both paths: a refusal must leave m02 as it was, and an accepted batch must
        // really have written it.
        QCOMPARE(Ler("tenants/t1/representados/m02")["dados"].contains("mudou"), aplica);
    }

    void alteracaoSemDocumentoNadaAplica() {
        try {
            // The first write is valid by itself. The update of a missing document after it must
            // undo the whole batch, so m01 keeps its name.
            Gravar(J(R"([{"tipo":"set","caminho":"tenants/t1/representados/m01","dados":{"x":1}},
                         {"tipo":"update","caminho":"tenants/t1/representados/nao","dados":{"x":1}}])"));
            QFAIL("aceito");
        } catch (const EPedido& e) {
            QCOMPARE(e.Status(), 404);
            QCOMPARE(e.Codigo(), std::string("not-found"));
        }
        QCOMPARE(QString::fromStdString(Ler("tenants/t1/representados/m01")["dados"]["nome"]),
                 QString("maria"));
        QVERIFY(Ler("tenants/t1/representados/nao")["dados"].is_null());
    }

    // An equality filter that matches thousands takes the order index instead: same answer.
    void filtroComumOuRaro() {
        TJson escritas = TJson::array();
        // Of the 5200 entries, the six with i % 1000 == 7 are "saida" and the other 5194 are
        // "entrada". They are stored in two batches of 2600: the first inside the loop, the second
        // after it.
        for (int i = 0; i < 5200; ++i) {
            if (escritas.size() == 2600) {
                FArmazem->Gravar(LerLote({{"escritas", escritas}}));
                escritas = TJson::array();
            }
            char id[16];
            // Zero padding makes the ids sort as text in the same order as the numbers.
            std::snprintf(id, sizeof id, "c%05d", i);
            escritas.push_back({{"tipo", "set"},
                                {"caminho", "tenants/t1/caixa/" + std::string(id)},
                                {"dados",
                                 {{"tipo", i % 1000 == 7 ? "saida" : "entrada"},
                                  {"categoria", "cat" + std::to_string(i % 13)}}}});
        }
        FArmazem->Gravar(LerLote({{"escritas", escritas}}));
        auto ids = [&](const char* ATipo) {
            TJson q = {{"caminho", "tenants/t1/caixa"},
                       {"filtros", {{{"campo", "tipo"}, {"op", "=="}, {"valor", ATipo}}}},
                       {"ordem", {{{"campo", "categoria"}}}},
                       {"inicio", {{"valores", {"cat1"}}, {"doc", "c00001"}, {"incluir", false}}},
                       {"limite", 3}};
            QStringList r;
            TJson resposta = TJson::parse(FArmazem->Consultar(LerConsulta(q), true));
            for (const auto& d : resposta["docs"])
                r << QString::fromStdString(d["caminho"].get<std::string>().substr(17));
            return r.join(' ');
        };
        // Both queries start after c00001 in "cat1". The next numbers with remainder 1 when
        // divided by 13 are 14, 27 and 40.
        QCOMPARE(ids("entrada"), QString("c00014 c00027 c00040"));
        // None of the six is in "cat1", and categories sort as text, so "cat10" to "cat12" come
        // before "cat2". 5007, 4007 and 3007 leave 2, 3 and 4 when divided by 13, which is why the
        // ids come out in falling order.
        QCOMPARE(ids("saida"), QString("c05007 c04007 c03007"));
    }
};

QTEST_GUILESS_MAIN(TTesteArmazem)
#include "tArmazem.moc"
