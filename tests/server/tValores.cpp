/*
 * Table-driven checks of how the server orders values, parses paths, grants access, reads batches,
 * queries and bodies, and handles time stamps. A method ending in _data fills a table, and QtTest
 * runs the slot of the same name once for each row, fetching the columns by name. Refusals arrive
 * as EPedido: status 400 means malformed input, and 403, which Permitido turns into false, means a
 * well-formed request that the caller may not make. The rows are independent of one another, so a
 * new case needs only a new row.
 */
#include "server/uAcesso.h"
#include "server/uArmazem.h"
#include "server/uErros.h"
#include "server/uRelogio.h"
#include "server/uValor.h"

#include <QtTest>

using namespace zuvi;

namespace {

// The callers pass the temporary result of toUtf8(), which lives until the end of the full
// expression, so the pointer stays valid for the whole parse.
TJson J(const char* ATexto) {
    return TJson::parse(ATexto);
}

// The tenant defaults to t1, the one used in most paths of the access table. That is what makes
// every tenants/t2 row there a request for foreign data.
TIdentidade Quem(const char* APerfil, std::vector<std::string> APermissoes,
                 std::string ATenant = "t1") {
    return TIdentidade{ATenant, "u1", "login", APerfil, std::move(APermissoes)};
}

// "ler", "escrever", "mesclar", "objeto-ler", "objeto-escrever"
bool Permitido(const TIdentidade& AQuem, const std::string& AOp, const std::string& ACaminho,
               const TJson& ADados) {
    // Allowed means that the Exigir function returned without throwing. ADados reaches only the
    // write check, so the rows for reads and objects carry a plain {} there.
    try {
        TCaminho c = LerCaminho(ACaminho);
        // The last branch takes both "escrever" and "mesclar", which differ only in the merge
        // flag. A mistyped operation in a row would therefore be tested as a plain write.
        if (AOp == "ler")
            ExigirLeitura(AQuem, c);
        else if (AOp == "objeto-ler" || AOp == "objeto-escrever")
            ExigirObjeto(AQuem, c, AOp == "objeto-escrever");
        else
            ExigirEscrita(AQuem, c, AOp == "mesclar", ADados);
        return true;
    } catch (const EPedido& e) {
        // Only 403 counts as a denial. Anything else, such as the 400 of a malformed path, is
        // thrown on, so that a typing error in a row fails the test and does not pass as "not
        // permitted".
        if (e.Status() != 403)
            throw;
        return false;
    }
}

} // namespace

// QtTest finds the tests through the meta-object, so they have to be slots and the class needs
// Q_OBJECT. As the class lives in a .cpp file, the moc output is included at the end.
class TTesteValores : public QObject {
    Q_OBJECT

private slots:
    // Each row holds two JSON texts, the smaller first. Across types the order is null, false,
    // true, number, string, array, object; the other rows settle the order within one type.
    void ordem_data() {
        QTest::addColumn<QString>("menor");
        QTest::addColumn<QString>("maior");
        QTest::newRow("null < false") << "null"
                                      << "false";
        QTest::newRow("false < true") << "false"
                                      << "true";
        // A hugely negative number still sorts after true: the type decides before the magnitude
        // does.
        QTest::newRow("true < number") << "true"
                                       << "-1e300";
        QTest::newRow("negative < zero") << "-0.5"
                                         << "0";
        QTest::newRow("integer < fraction") << "2"
                                            << "2.5";
        QTest::newRow("fraction < integer") << "2.5"
                                            << "3";
        // Compared as text, 999999 would come after 1e10, because 9 is greater than 1. The row
        // passes only if the key follows the magnitude.
        QTest::newRow("large numbers") << "999999"
                                       << "1e10";
        // 9007199254740992 is 2^53, above which doubles step by 2. As a double, 9007199254740993
        // rounds to 9007199254740992, so a key made from the double alone would make the two
        // equal.
        QTest::newRow("integers past a double's precision") << "9007199254740992"
                                                            << "9007199254740993";
        // Together with the row before, this places the odd integer strictly between the two
        // doubles around it.
        QTest::newRow("next integer a double holds") << "9007199254740993"
                                                     << "9007199254740994";
        // The left side is 2^64 - 1 and the right side, as a double, is exactly 2^64. Converting
        // the integer to double would round it up and lose the difference of one.
        QTest::newRow("largest unsigned < its double") << "18446744073709551615"
                                                       << "1.8446744073709552e19";
        // The same two magnitudes as in the 2^53 row, but the smaller is parsed as a float.
        // Exactness has to hold between the two number representations too.
        QTest::newRow("float below a large integer") << "9007199254740992.0"
                                                     << "9007199254740993";
        // These are -2^63 and its successor, which share one double. The exact part of the key has
        // to rise towards zero for negative numbers as well.
        QTest::newRow("smallest integers") << "-9223372036854775808"
                                           << "-9223372036854775807";
        // The left array is a prefix of the right one, so the end of an array has to sort below a
        // further element, even straight after an integer that needs its exact digits.
        QTest::newRow("large integer inside an array") << "[9007199254740993]"
                                                       << "[9007199254740993,0]";
        // The first elements differ by one, beyond what a double tells apart, and must settle the
        // order there. If the exact digits came only at the end of the key, "z" against the end of
        // the array would decide and reverse the result.
        QTest::newRow("large integer decides before what follows") << "[9007199254740992,\"z\"]"
                                                                   << "[9007199254740993]";
        // The empty string is the smallest string and still sorts after a very large number.
        QTest::newRow("number < string") << "1e300"
                                         << "\"\"";
        QTest::newRow("empty string first") << "\"\""
                                            << "\"a\"";
        QTest::newRow("prefix first") << "\"ab\""
                                      << "\"abc\"";
        // Z is 0x5A and a is 0x61: strings follow their code points, not a dictionary order.
        QTest::newRow("upper case before lower") << "\"Z\""
                                                 << "\"a\"";
        // U+00E1 is C3 A1 in UTF-8, above the 7A of z only when bytes compare as unsigned. With
        // signed bytes it would come first.
        QTest::newRow("accent after z") << "\"z\""
                                        << "\"\\u00e1\"";
        // The JSON escape puts a real zero byte into the parsed string, while the test's own text
        // has none that would cut it short. The key has to tell that byte from the end of the
        // string.
        QTest::newRow("zero byte after end") << "\"a\""
                                             << "\"a\\u0000\"";
        // U+F8FF works as an upper bound for a prefix: a range from "mar" to "mar" plus U+F8FF
        // takes in "marzzz".
        QTest::newRow("private use after letters") << "\"marzzz\""
                                                   << "\"mar\\uf8ff\"";
        // The pair stands for U+1D11E. In UTF-16 units D834 is below F8FF and would sort first,
        // but by code point, as in UTF-8 bytes (F0 against EF), it comes after.
        QTest::newRow("astral after private use") << "\"\\uf8ff\""
                                                  << "\"\\ud834\\udd1e\"";
        QTest::newRow("string < array") << "\"\\uf8ff\""
                                        << "[]";
        // Even null, the lowest value of all, sorts above the end of the array.
        QTest::newRow("empty array first") << "[]"
                                           << "[null]";
        QTest::newRow("shorter array first") << "[1]"
                                             << "[1,2]";
        // The first differing element decides, 1 against 2; the length counts only when one array
        // is a prefix of the other.
        QTest::newRow("arrays element-wise") << "[1,9]"
                                             << "[2]";
        // The outer type decides, whatever the array contains.
        QTest::newRow("array < object") << "[{}]"
                                        << "{}";
        QTest::newRow("objects by value") << "{\"a\":1}"
                                          << "{\"a\":2}";
        // The name of the member is compared before its value: a comes before b although 9 is
        // greater than 1.
        QTest::newRow("objects by key") << "{\"a\":9}"
                                        << "{\"b\":1}";
    }
    void ordem() {
        QFETCH(QString, menor);
        QFETCH(QString, maior);
        // The strict comparison also fails when both keys are equal, which is how lost precision
        // would show in the large integer rows.
        QVERIFY(ChaveOrdenavel(J(menor.toUtf8())) < ChaveOrdenavel(J(maior.toUtf8())));
    }

    // Equal values have to give identical keys and different values different ones, so the table
    // holds rows of both kinds.
    void igualdade_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("igual");
        // The parser keeps 35 and 35.0 as different number types; their keys have to be the same.
        QTest::newRow("integer and float") << "35"
                                           << "35.0" << true;
        QTest::newRow("neighbouring large integers") << "9007199254740993"
                                                     << "9007199254740992" << false;
        // 9007199254740994 is even and so has an exact double. It must equal its float form,
        // unlike the odd neighbour in the row before.
        QTest::newRow("large integer and its float") << "9007199254740994"
                                                     << "9007199254740994.0" << true;
        // The sign bit makes the two zeros differ in their bytes, so the key has to treat them as
        // one value.
        QTest::newRow("minus zero") << "-0.0"
                                    << "0" << true;
        QTest::newRow("text is not number") << "\"35\""
                                            << "35" << false;
        // The order in which members were written must not matter, or the same map sent by two
        // clients would not match itself.
        QTest::newRow("key order of maps") << "{\"a\":1,\"b\":2}"
                                           << "{\"b\":2,\"a\":1}" << true;
        QTest::newRow("case matters") << "\"Ana\""
                                      << "\"ana\"" << false;
    }
    void igualdade() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, igual);
        QCOMPARE(ChaveOrdenavel(J(a.toUtf8())) == ChaveOrdenavel(J(b.toUtf8())), igual);
    }

    // The columns are byte arrays because some rows are not valid UTF-8 and would be altered by a
    // QString. For a refused path the third column is never compared and just holds false.
    void caminhos_data() {
        QTest::addColumn<QByteArray>("caminho");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("documento");
        QTest::newRow("document") << QByteArray("tenants/t1/representados/a1") << true << true;
        // Segments alternate between collection and document, so an even count names a document:
        // tenants/t1/representados has three and is a collection, while one more segment makes a
        // document.
        QTest::newRow("collection") << QByteArray("tenants/t1/representados") << true << false;
        QTest::newRow("tenant document") << QByteArray("tenants/t1") << true << true;
        QTest::newRow("accents") << QByteArray("tenants/t1/representados/Jos\xC3\xA9") << true
                                 << true;
        // %20 is accepted and stays undecoded, since the test compares the parsed text with the
        // input byte for byte.
        QTest::newRow("harmless percent") << QByteArray("tenants/t1/a%20b") << true << false;
        QTest::newRow("empty") << QByteArray("") << false << false;
        QTest::newRow("leading slash") << QByteArray("/tenants/t1") << false << false;
        QTest::newRow("trailing slash") << QByteArray("tenants/t1/") << false << false;
        QTest::newRow("double slash") << QByteArray("tenants//x") << false << false;
        QTest::newRow("dot") << QByteArray("tenants/t1/./x") << false << false;
        QTest::newRow("dot dot") << QByteArray("tenants/t1/../t2") << false << false;
        // %2e is an encoded dot, so this segment would turn into ".." if anything decoded it
        // later. The next row repeats it half encoded and with an upper-case hex digit.
        QTest::newRow("encoded dot dot") << QByteArray("tenants/t1/%2e%2e/t2") << false << false;
        QTest::newRow("mixed encoded dot") << QByteArray("tenants/t1/%2E./t2") << false << false;
        // Once decoded, %2f would split the segment in two and turn this collection path into a
        // document path.
        QTest::newRow("encoded slash") << QByteArray("tenants/t1/a%2fb") << false << false;
        QTest::newRow("backslash") << QByteArray("tenants/t1/a\\b") << false << false;
        QTest::newRow("control character") << QByteArray("tenants/t1/a\x01") << false << false;
        QTest::newRow("delete character") << QByteArray("tenants/t1/a\x7f") << false << false;
        QTest::newRow("not UTF-8") << QByteArray("tenants/t1/\xff") << false << false;
        // C0 AE is a two-byte spelling of the dot (2E), which UTF-8 forbids because a character
        // may only have its shortest form.
        QTest::newRow("overlong UTF-8") << QByteArray("tenants/t1/\xc0\xae") << false << false;
    }
    void caminhos() {
        QFETCH(QByteArray, caminho);
        QFETCH(bool, valido);
        QFETCH(bool, documento);
        // Both outcomes are checked in one place: a path accepted against the table fails at
        // QVERIFY(valido), and one refused against it fails in the handler with the server's
        // message.
        try {
            TCaminho c = LerCaminho(caminho.toStdString());
            QVERIFY(valido);
            QCOMPARE(c.Documento(), documento);
            // The path must come back unchanged, neither normalised nor decoded.
            QCOMPARE(QByteArray::fromStdString(c.Texto), caminho);
        } catch (const EPedido& e) {
            QVERIFY2(!valido, e.what());
            QCOMPARE(e.Status(), 400);
            QCOMPARE(e.Codigo(), std::string("invalid-argument"));
        }
    }

    // The second column is the exact list of keys joined by single spaces. The whole text is
    // compared, so the order in which PermissoesPadrao returns the keys matters too.
    void permissoesPadrao_data() {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QString>("chaves");
        const QString administrador =
            "representados.ler representados.editar mensalidades.ler mensalidades.editar "
            "documentos.ler documentos.gerar configuracoes.ler producoes.ler producoes.editar "
            "beneficios.ler beneficios.editar recursos.ler recursos.editar atendimentos.ler "
            "atendimentos.editar dashboard.ler financeiro.ler usuarios.ler usuarios.editar";
        QString gestor = administrador;
        // The leading space is removed along with the key. The key is the last one, so a space
        // left behind would make the text differ from the joined list.
        gestor.remove(" usuarios.editar");
        const QString consulta = "representados.ler mensalidades.ler documentos.ler "
                                 "producoes.ler beneficios.ler recursos.ler atendimentos.ler";
        QTest::newRow("administrador") << "administrador" << administrador;
        QTest::newRow("owner") << "owner" << administrador;
        QTest::newRow("gestor") << "gestor" << gestor;
        // The same role with a capital letter has to give the same keys.
        QTest::newRow("Gestor") << "Gestor" << gestor;
        QTest::newRow("operador")
            << "operador"
            << "representados.ler representados.editar mensalidades.ler documentos.ler "
               "documentos.gerar producoes.ler producoes.editar beneficios.ler recursos.ler "
               "atendimentos.ler atendimentos.editar";
        QTest::newRow("consulta") << "consulta" << consulta;
        // A name that is not a known role falls back to the keys of consulta, the shortest of the
        // lists and one made of reading keys only.
        QTest::newRow("unknown profile") << "supervisor" << consulta;
    }
    void permissoesPadrao() {
        QFETCH(QString, perfil);
        QFETCH(QString, chaves);
        QStringList obtidas;
        for (const auto& p : PermissoesPadrao(perfil.toStdString()))
            obtidas << QString::fromStdString(p);
        QCOMPARE(obtidas.join(' '), chaves);
    }

    // Each row gives a role, its keys separated by spaces, an operation as Permitido knows it, a
    // path, the data to write and the expected answer. The caller always belongs to tenant t1.
    void acesso_data() {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QString>("permissoes");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("dados");
        QTest::addColumn<bool>("permitido");
        // Used mostly in rows that expect a refusal, to show that none of these keys opens the
        // path in question.
        const QString todas = "representados.ler representados.editar mensalidades.ler "
                              "mensalidades.editar documentos.ler documentos.gerar "
                              "configuracoes.ler usuarios.ler usuarios.editar";
        // The return type is spelled out because a lambda would otherwise return a copy of the
        // QTestData, while the columns have to be streamed into the row held by the table.
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        linha("reader reads members") << "consulta"
                                      << "representados.ler"
                                      << "ler"
                                      << "tenants/t1/representados/a"
                                      << "{}" << true;
        linha("reader may not write members") << "consulta"
                                              << "representados.ler"
                                              << "escrever"
                                              << "tenants/t1/representados/a"
                                              << "{}" << false;
        // The search entry is opened by the key of the members, so whoever edits a member can keep
        // its entry up to date.
        linha("search entries follow members") << "operador"
                                               << "representados.editar"
                                               << "escrever"
                                               << "tenants/t1/search_index_representados/a"
                                               << "{}" << true;
        linha("fees need their own key") << "operador"
                                         << "representados.editar"
                                         << "escrever"
                                         << "tenants/t1/mensalidades/m"
                                         << "{}" << false;
        // The receipt counter follows the key of the fees and needs none of its own.
        linha("counter is a fee document") << "gestor"
                                           << "mensalidades.editar"
                                           << "escrever"
                                           << "tenants/t1/contadores/recibos"
                                           << "{}" << true;
        // Every key is present, so the refusal can only come from the tenant segment: t2 is not
        // the caller's t1.
        linha("another tenant") << "administrador" << todas << "ler"
                                << "tenants/t2/representados/a"
                                << "{}" << false;
        linha("another tenant's collection") << "administrador" << todas << "ler"
                                             << "tenants/t2/representados"
                                             << "{}" << false;
        // This path has no tenant segment to compare with the caller's, and it is refused.
        linha("the tenants collection") << "administrador" << todas << "ler"
                                        << "tenants"
                                        << "{}" << false;
        // The caller's own tenant document can be read without a single key, yet the next row
        // shows that even an administrator cannot write it.
        linha("tenant document read") << "consulta"
                                      << ""
                                      << "ler"
                                      << "tenants/t1"
                                      << "{}" << true;
        linha("tenant document write") << "administrador" << todas << "escrever"
                                       << "tenants/t1"
                                       << "{}" << false;
        // Here the role alone is enough, as the list of keys is empty. The next row gets in the
        // other way, by key with a lesser role, and the one after has neither.
        linha("users listed by management") << "gestor"
                                            << ""
                                            << "ler"
                                            << "tenants/t1/internal_users"
                                            << "{}" << true;
        linha("users listed with the key") << "operador"
                                           << "usuarios.ler"
                                           << "ler"
                                           << "tenants/t1/internal_users"
                                           << "{}" << true;
        linha("users hidden from others") << "operador"
                                          << "representados.ler"
                                          << "ler"
                                          << "tenants/t1/internal_users/u"
                                          << "{}" << false;
        // Refused although todas includes usuarios.editar: that key does not open this path to
        // document writes.
        linha("users never written") << "administrador" << todas << "escrever"
                                     << "tenants/t1/internal_users/u"
                                     << "{}" << false;
        // This collection lies outside tenants/, so the tenant comparison cannot apply to it.
        // Reading takes no key, and writing is refused even with all of them.
        linha("official designs read") << "consulta"
                                       << ""
                                       << "ler"
                                       << "grafica_oficiais/x"
                                       << "{}" << true;
        linha("official designs not written") << "administrador" << todas << "escrever"
                                              << "grafica_oficiais/x"
                                              << "{}" << false;
        linha("issued documents read") << "consulta"
                                       << "documentos.ler"
                                       << "ler"
                                       << "tenants/t1/documentos_emitidos/d"
                                       << "{}" << true;
        // Holding documentos.gerar does not help here, although the same key opens the designs in
        // the next row.
        linha("issued documents not written") << "administrador" << todas << "escrever"
                                              << "tenants/t1/documentos_emitidos/d"
                                              << "{}" << false;
        linha("designs written by issuers") << "operador"
                                            << "documentos.gerar"
                                            << "escrever"
                                            << "tenants/t1/templates_grafica/g"
                                            << "{}" << true;
        linha("entity data read by all") << "operador"
                                         << ""
                                         << "ler"
                                         << "tenants/t1/settings/configuracoes"
                                         << "{}" << true;
        // The only key in this row is configuracoes.ler, and it lets the caller merge into the
        // settings although its name speaks of reading. The key lists above have no editing
        // counterpart.
        linha("entity data written with its key") << "gestor"
                                                  << "configuracoes.ler"
                                                  << "mesclar"
                                                  << "tenants/t1/settings/configuracoes"
                                                  << "{}" << true;
        linha("entity data refused without it") << "operador"
                                                << "representados.editar"
                                                << "mesclar"
                                                << "tenants/t1/settings/configuracoes"
                                                << "{}" << false;
        // A collection that the rules do not know is refused even to an administrator, so a new
        // collection has to be added to the rules before anyone can use it.
        linha("unknown collection") << "administrador" << todas << "ler"
                                    << "tenants/t1/segredos/x"
                                    << "{}" << false;
        // Whoever receives fees may update the debit fields of a member without
        // representados.editar. It takes a merge, the key mensalidades.editar, none but the
        // permitted fields, and the member document or its search entry as target. Each refused
        // row below breaks one of these conditions.
        linha("debit status by the fee receiver")
            << "operador"
            << "mensalidades.editar"
            << "mesclar"
            << "tenants/t1/representados/a"
            << R"({"debitoAtual":10,"debitoVencido":0,"statusFinanceiro":"em_aberto","statusMatricula":"Ativo","updatedAt":1})"
            << true;
        linha("debit status in the search entry") << "operador"
                                                  << "mensalidades.editar"
                                                  << "mesclar"
                                                  << "tenants/t1/search_index_representados/a"
                                                  << R"({"statusMatricula":"Ativo"})" << true;
        // One field outside the permitted set refuses the whole write; the permitted field is not
        // let through on its own.
        linha("debit exception with another key") << "operador"
                                                  << "mensalidades.editar"
                                                  << "mesclar"
                                                  << "tenants/t1/representados/a"
                                                  << R"({"debitoAtual":10,"nome":"x"})" << false;
        linha("debit exception needs a merge") << "operador"
                                               << "mensalidades.editar"
                                               << "escrever"
                                               << "tenants/t1/representados/a"
                                               << R"({"debitoAtual":10})" << false;
        linha("debit exception needs the fee key") << "operador"
                                                   << "mensalidades.ler"
                                                   << "mesclar"
                                                   << "tenants/t1/representados/a"
                                                   << R"({"debitoAtual":10})" << false;
        // The exception covers the member document itself, not documents in collections below it.
        linha("debit exception not below the member") << "operador"
                                                      << "mensalidades.editar"
                                                      << "mesclar"
                                                      << "tenants/t1/representados/a/fotos/f"
                                                      << R"({"debitoAtual":10})" << false;
        // Object paths go through ExigirObjeto, which is not given the data column.
        linha("design image upload") << "operador"
                                     << "documentos.gerar"
                                     << "objeto-escrever"
                                     << "tenants/t1/grafica/imagens/x.png"
                                     << "{}" << true;
        linha("design image upload refused") << "consulta"
                                             << "documentos.ler"
                                             << "objeto-escrever"
                                             << "tenants/t1/grafica/fundos/x.png"
                                             << "{}" << false;
        linha("another tenant's object") << "administrador" << todas << "objeto-ler"
                                         << "tenants/t2/grafica/imagens/x.png"
                                         << "{}" << false;
    }
    void acesso() {
        QFETCH(QString, perfil);
        QFETCH(QString, permissoes);
        QFETCH(QString, op);
        QFETCH(QString, caminho);
        QFETCH(QString, dados);
        QFETCH(bool, permitido);
        std::vector<std::string> chaves;
        // Splitting an empty text would otherwise give one empty key, and the rows meant to have
        // no keys would not really be without them.
        for (const auto& k : permissoes.split(' ', Qt::SkipEmptyParts))
            chaves.push_back(k.toStdString());
        QCOMPARE(Permitido(Quem(perfil.toUtf8().constData(), chaves), op.toStdString(),
                           caminho.toStdString(), J(dados.toUtf8())),
                 permitido);
    }

    // Each body has a single thing wrong, so a row shows that this very rule is enforced. The path
    // a/b has two segments and is therefore a valid document.
    void lotesInvalidos_data() {
        QTest::addColumn<QString>("corpo");
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        linha("writes not a list") << R"({"escritas":{}})";
        linha("write not an object") << R"({"escritas":[1]})";
        linha("write without type") << R"({"escritas":[{"caminho":"a/b"}]})";
        // Merging is a flag of the type "set", as in the row with "sim" below, and not a type of
        // its own.
        linha("unknown type") << R"({"escritas":[{"tipo":"merge","caminho":"a/b","dados":{}}]})";
        // Three segments name a collection, and a write needs a document.
        linha("collection path") << R"({"escritas":[{"tipo":"delete","caminho":"a/b/c"}]})";
        linha("path not a text") << R"({"escritas":[{"tipo":"delete","caminho":5}]})";
        linha("data not an object")
            << R"({"escritas":[{"tipo":"set","caminho":"a/b","dados":[]}]})";
        linha("merge not a boolean")
            << R"({"escritas":[{"tipo":"set","caminho":"a/b","merge":"sim","dados":{}}]})";
        // The removal marker is refused here because the set carries no merge flag.
        linha("removal in a plain set")
            << R"({"escritas":[{"tipo":"set","caminho":"a/b","dados":{"x":{"§op":"delete"}}}]})";
        // The type is update this time, but the marker sits in x.y and not directly in a top-level
        // field.
        linha("removal below the top level")
            << R"({"escritas":[{"tipo":"update","caminho":"a/b","dados":{"x":{"y":{"§op":"delete"}}}}]})";
        linha("unknown marker")
            << R"({"escritas":[{"tipo":"set","caminho":"a/b","dados":{"x":{"§op":"increment"}}}]})";
        // A marker has to be the only member of its object; with y beside it, it is neither a
        // marker nor plain data.
        linha("marker with company")
            << R"({"escritas":[{"tipo":"set","caminho":"a/b","dados":{"x":{"§op":"serverTimestamp","y":1}}}]})";
        // A missing stamp is an error, whereas null is a proper value: loteGrande sends it in
        // every precondition.
        linha("precondition without stamp")
            << R"({"escritas":[],"verificacoes":[{"caminho":"a/b"}]})";
        linha("stamp not a text")
            << R"({"escritas":[],"verificacoes":[{"caminho":"a/b","atualizado":5}]})";
        linha("precondition on a collection")
            << R"({"escritas":[],"verificacoes":[{"caminho":"a","atualizado":null}]})";
    }
    void lotesInvalidos() {
        QFETCH(QString, corpo);
        try {
            LerLote(J(corpo.toUtf8()));
            // QFAIL returns from the slot without throwing an EPedido, so the handler below cannot
            // mistake it for a refusal.
            QFAIL("aceito");
        } catch (const EPedido& e) {
            QCOMPARE(e.Status(), 400);
        }
    }

    // A batch of 500 writes with 500 preconditions has to be accepted whole, so the preconditions
    // must not use up room meant for the writes.
    void loteGrande() {
        TJson escritas = TJson::array(), verificacoes = TJson::array();
        for (int i = 0; i < 500; ++i) {
            std::string c = "tenants/t1/representados/d" + std::to_string(i);
            escritas.push_back({{"tipo", "set"}, {"caminho", c}, {"dados", TJson::object()}});
            // Lists of two whose first element is a string become the members of a JSON object;
            // nullptr becomes the null stamp.
            verificacoes.push_back({{"caminho", c}, {"atualizado", nullptr}});
        }
        TLoteDoc lote = LerLote({{"escritas", escritas}, {"verificacoes", verificacoes}});
        QCOMPARE(lote.Escritas.size(), std::size_t(500));
        QCOMPARE(lote.Verificacoes.size(), std::size_t(500));
    }

    // The path a has one segment and is a valid collection, so in all rows but the first two
    // something else is at fault.
    void consultasInvalidas_data() {
        QTest::addColumn<QString>("corpo");
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        linha("no path") << R"({})";
        linha("document path") << R"({"caminho":"a/b"})";
        linha("unsupported operator")
            << R"({"caminho":"a","filtros":[{"campo":"x","op":"<","valor":"1"}]})";
        linha("filter without value") << R"({"caminho":"a","filtros":[{"campo":"x","op":"=="}]})";
        linha("descending order") << R"({"caminho":"a","ordem":[{"campo":"x","desc":true}]})";
        // There are two bound values but just one ordering field to compare them with.
        linha("two bound values")
            << R"({"caminho":"a","ordem":[{"campo":"x"}],"inicio":{"valores":["a","b"]}})";
        // Saying whether the bound is included means nothing without the values that form it.
        linha("bound without values") << R"({"caminho":"a","inicio":{"incluir":true}})";
        linha("negative limit") << R"({"caminho":"a","limite":-1})";
        linha("limit as text") << R"({"caminho":"a","limite":"5"})";
        // A limit has to be a whole number that is not negative; it is refused rather than
        // rounded.
        linha("fractional limit") << R"({"caminho":"a","limite":2.5})";
        linha("projection of numbers") << R"({"caminho":"a","campos":[1]})";
    }
    void consultasInvalidas() {
        QFETCH(QString, corpo);
        try {
            LerConsulta(J(corpo.toUtf8()));
            QFAIL("aceita");
        } catch (const EPedido& e) {
            QCOMPARE(e.Status(), 400);
        }
    }

    // These are the raw bytes of a request, before any JSON exists, so the refusals cover the
    // encoding and the syntax as well as the shape.
    void corpos_data() {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("object") << QByteArray(R"({"a":[1,{"b":null}]})") << true;
        QTest::newRow("empty") << QByteArray() << false;
        // This is valid JSON, but the top level has to be an object.
        QTest::newRow("array") << QByteArray("[1,2]") << false;
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << false;
        QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"\xff\"}") << false;
        // The object is one level and the 63 arrays inside it make 64, which is still accepted.
        QTest::newRow("64 levels")
            << QByteArray(63, '[').prepend("{\"a\":").append(QByteArray(63, ']')).append('}')
            << true;
        // With 5001 levels this has to end in an ordinary 400. Nesting this deep could exhaust the
        // stack of code that walks the value recursively. The two rows do not fix the exact limit
        // between them.
        QTest::newRow("too deep")
            << QByteArray(5000, '[').prepend("{\"a\":").append(QByteArray(5000, ']')).append('}')
            << false;
    }
    void corpos() {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, aceito);
        try {
            LerCorpo(corpo.toStdString());
            QVERIFY(aceito);
        } catch (const EPedido& e) {
            QVERIFY2(!aceito, e.what());
            QCOMPARE(e.Status(), 400);
        }
    }

    // Formatting and parsing are checked against the same instant, so that they stay inverse to
    // each other down to the millisecond.
    void horaDoServidor() {
        // The three digits of milliseconds are written even when they are zero. With a fixed
        // width, sorting the stamps as text also sorts them by time.
        QCOMPARE(QString::fromStdString(TextoUtc(0)), QString("1970-01-01T00:00:00.000Z"));
        QCOMPARE(QString::fromStdString(TextoUtc(1741182310123)),
                 QString("2025-03-05T13:45:10.123Z"));
        // Starting from zero shows whether LerUtc really wrote its result, as it returns only
        // success or failure.
        std::int64_t ms = 0;
        QVERIFY(LerUtc("2025-03-05T13:45:10.123Z", ms));
        QCOMPARE(ms, std::int64_t(1741182310123));
        // One marker is a top-level field and the other sits in an object inside an array, so the
        // replacement has to descend into both kinds of container.
        TJson dados =
            J(R"({"a":{"§op":"serverTimestamp"},"b":[{"c":{"§op":"serverTimestamp"}}],"d":"x"})");
        // This changes dados in place and puts the same stamp at both spots. The plain value d has
        // to stay as it was.
        ResolverMarcadores(dados, "2025-03-05T13:45:10.123Z");
        QCOMPARE(
            QString::fromStdString(dados.dump()),
            QString(
                R"({"a":"2025-03-05T13:45:10.123Z","b":[{"c":"2025-03-05T13:45:10.123Z"}],"d":"x"})"));
    }
};

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TTesteValores)
#include "tValores.moc"
