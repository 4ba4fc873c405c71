/*
 * Checks the JSON helpers in three ways. The small readers run through one table, where Aplicar()
 * picks the routine by name and turns its result into text. JsonTrocar() is checked by the order
 * of keys it leaves. JsonLerObjeto() is first tested on a few inputs and then compared with the
 * JSON library's own parser over many valid and broken ones, with Identicos() as the strict
 * comparison.
 */
#include "backend/uJson.h"

#include <QtTest>

namespace {

// One readable line per result, so every routine fits one table column.
QString Mostrar(const TJson* AValor) {
    // The marker keeps "no value" apart from a JSON null, which dump() would print as "null".
    return AValor == nullptr ? QStringLiteral("<nenhum>") : JsonParaTexto(AValor->dump());
}

// AChaves must have at least one entry, because first() is taken before the routine is known. Just
// "primeiro" and "presente" use the whole list; the others read the first key.
QString Aplicar(const QString& ARotina, const TJson& AObjeto, const QStringList& AChaves) {
    const QString& chave = AChaves.first();
    if (ARotina == QLatin1String("valor"))
        return Mostrar(JsonValor(AObjeto, chave));
    if (ARotina == QLatin1String("texto"))
        return JsonTexto(AObjeto, chave);
    if (ARotina == QLatin1String("primeiro"))
        return JsonPrimeiroTexto(AObjeto, AChaves);
    if (ARotina == QLatin1String("presente"))
        return JsonTextoPresente(AObjeto, AChaves);
    // Up to 17 significant digits are enough to tell any two different doubles apart, so a small
    // loss of precision would show.
    if (ARotina == QLatin1String("numero"))
        return QString::number(JsonNumero(AObjeto, chave), 'g', 17);
    if (ARotina == QLatin1String("logico"))
        return JsonLogico(AObjeto, chave) ? QStringLiteral("true") : QStringLiteral("false");
    if (ARotina == QLatin1String("textos"))
        return JsonTextos(AObjeto, chave).join(QLatin1Char('|'));
    if (ARotina == QLatin1String("objeto"))
        return Mostrar(JsonObjeto(AObjeto, chave));
    // A mistyped routine name in the table ends here and fails the comparison instead of passing
    // unnoticed.
    return QStringLiteral("<rotina desconhecida>");
}

// Same kinds (signed, unsigned, fraction…), same values, same key order.
bool Identicos(const TJson& A, const TJson& B) {
    if (A.type() != B.type())
        return false;
    if (A.is_object()) {
        if (A.size() != B.size())
            return false;
        // The sizes are already equal, so testing the end of A alone also keeps b within B.
        // Walking both in step is what makes key order count.
        for (auto a = A.begin(), b = B.begin(); a != A.end(); ++a, ++b)
            if (a.key() != b.key() || !Identicos(a.value(), b.value()))
                return false;
        return true;
    }
    if (A.is_array()) {
        if (A.size() != B.size())
            return false;
        for (std::size_t i = 0; i < A.size(); ++i)
            if (!Identicos(A[i], B[i]))
                return false;
        return true;
    }
    // Reached by values that are neither objects nor arrays and already have the same type, where
    // == is strict enough about kind.
    return A == B;
}

} // namespace

class TTesteJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leitura_data() {
        QTest::addColumn<QByteArray>("documento");
        QTest::addColumn<QString>("rotina");
        QTest::addColumn<QStringList>("chaves");
        QTest::addColumn<QString>("esperado");

        // A bare literal streamed into a row is stored as a QString read from UTF-8, which suits
        // the text columns. The document column holds bytes, so its literals need the explicit
        // QByteArray.
        const QStringList a{QStringLiteral("a")};
        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("valor presente") << QByteArray(R"({"a":[1]})") << "valor" << a << "[1]";
        QTest::newRow("valor nulo conta como ausente")
            << QByteArray(R"({"a":null})") << "valor" << a << "<nenhum>";
        QTest::newRow("valor ausente") << QByteArray(R"({"b":1})") << "valor" << a << "<nenhum>";
        QTest::newRow("valor de um não objeto") << QByteArray("[1]") << "valor" << a << "<nenhum>";

        QTest::newRow("texto aparado")
            << QByteArray(R"({"a":"  Maria \t"})") << "texto" << a << "Maria";
        // Scalars turn into text, while objects, lists and null give an empty string rather than
        // their JSON.
        QTest::newRow("texto de objeto") << QByteArray(R"({"a":{"x":1}})") << "texto" << a << "";
        QTest::newRow("texto de lista") << QByteArray(R"({"a":["x"]})") << "texto" << a << "";
        QTest::newRow("texto de inteiro") << QByteArray(R"({"a":12})") << "texto" << a << "12";
        QTest::newRow("texto de fração") << QByteArray(R"({"a":12.5})") << "texto" << a << "12.5";
        QTest::newRow("texto de lógico") << QByteArray(R"({"a":true})") << "texto" << a << "true";
        QTest::newRow("texto de nulo") << QByteArray(R"({"a":null})") << "texto" << a << "";
        QTest::newRow("texto acentuado")
            << QByteArray(R"({"a":"Conceição"})") << "texto" << a << "Conceição";

        // "primeiro" looks for the first text that isn't blank once trimmed: the two spaces in "a"
        // are passed over and "Zé" is returned.
        QTest::newRow("primeiro pula vazio")
            << QByteArray(R"({"a":"  ","b":"Zé"})") << "primeiro" << ab << "Zé";
        QTest::newRow("primeiro fica no primeiro")
            << QByteArray(R"({"a":"x","b":"y"})") << "primeiro" << ab << "x";
        QTest::newRow("primeiro todos vazios")
            << QByteArray(R"({"a":"","b":null})") << "primeiro" << ab << "";

        // "presente" stops at the first key whose value isn't null, even a blank one. Here " " is
        // trimmed to an empty result and "y" is not reached, unlike with "primeiro".
        QTest::newRow("presente mesmo vazio")
            << QByteArray(R"({"a":" ","b":"y"})") << "presente" << ab << "";
        QTest::newRow("presente pula nulo")
            << QByteArray(R"({"a":null,"b":"y"})") << "presente" << ab << "y";
        QTest::newRow("presente nenhum") << QByteArray(R"({"c":1})") << "presente" << ab << "";

        QTest::newRow("número") << QByteArray(R"({"a":35})") << "numero" << a << "35";
        QTest::newRow("número fração") << QByteArray(R"({"a":-0.25})") << "numero" << a << "-0.25";
        QTest::newRow("número de texto com ponto")
            << QByteArray(R"({"a":"12.5"})") << "numero" << a << "12.5";
        // A comma is neither a decimal mark nor a thousands separator: "12,5" gives 0, not 12.5,
        // and "1,234" gives 0, not 1234.
        QTest::newRow("número de texto com vírgula")
            << QByteArray(R"({"a":"12,5"})") << "numero" << a << "0";
        QTest::newRow("número de texto com milhar")
            << QByteArray(R"({"a":"1,234"})") << "numero" << a << "0";
        QTest::newRow("número de texto inválido")
            << QByteArray(R"({"a":"abc"})") << "numero" << a << "0";
        QTest::newRow("número de lógico") << QByteArray(R"({"a":true})") << "numero" << a << "0";
        QTest::newRow("número ausente") << QByteArray(R"({})") << "numero" << a << "0";

        QTest::newRow("lógico verdadeiro")
            << QByteArray(R"({"a":true})") << "logico" << a << "true";
        QTest::newRow("lógico falso") << QByteArray(R"({"a":false})") << "logico" << a << "false";
        // Just the JSON value true counts as true; neither the text "true" nor the number 1 is
        // converted.
        QTest::newRow("lógico do texto true")
            << QByteArray(R"({"a":"true"})") << "logico" << a << "false";
        QTest::newRow("lógico do número 1") << QByteArray(R"({"a":1})") << "logico" << a << "false";

        // Entries that aren't text, here 1 and null, are skipped. The rest are trimmed and
        // lowercased, accented letters included, so five entries become three.
        QTest::newRow("textos aparados e minúsculos")
            << QByteArray(R"({"a":[" X ",1,"y",null,"ÁGUA"]})") << "textos" << a << "x|y|água";
        QTest::newRow("textos de não lista") << QByteArray(R"({"a":"x"})") << "textos" << a << "";

        QTest::newRow("objeto") << QByteArray(R"({"a":{"x":1}})") << "objeto" << a << R"({"x":1})";
        QTest::newRow("objeto de lista")
            << QByteArray(R"({"a":[1]})") << "objeto" << a << "<nenhum>";
    }
    void leitura() {
        QFETCH(QByteArray, documento);
        QFETCH(QString, rotina);
        QFETCH(QStringList, chaves);
        QFETCH(QString, esperado);
        // Parsed by the library, not by JsonLerObjeto(), so these rows depend on the readers alone
        // and may have a root that isn't an object, such as [1].
        const TJson objeto = TJson::parse(documento.toStdString());
        QCOMPARE(Aplicar(rotina, objeto, chaves), esperado);
    }

    void trocarMoveParaOFim_data() {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QByteArray>("depois");
        QTest::newRow("chave existente")
            << QByteArray(R"({"a":1,"b":2,"c":3})") << QByteArray(R"({"b":2,"c":3,"a":9})");
        QTest::newRow("chave nova") << QByteArray(R"({"b":2})") << QByteArray(R"({"b":2,"a":9})");
    }
    // Plain assignment to an existing key would keep its place and give {"a":9,"b":2,"c":3}.
    // JsonTrocar() must leave "a" last, and comparing the written bytes makes that order visible.
    void trocarMoveParaOFim() {
        QFETCH(QByteArray, antes);
        QFETCH(QByteArray, depois);
        TJson objeto = JsonLerObjeto(antes);
        JsonTrocar(objeto, QStringLiteral("a"), 9);
        QCOMPARE(JsonEscrever(objeto), depois);
    }

    void lerObjeto_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("objeto");
        QTest::newRow("objeto") << QByteArray(R"({"a":"ção"})") << true;
        QTest::newRow("lista") << QByteArray("[1,2]") << false;
        QTest::newRow("vazio") << QByteArray() << false;
        QTest::newRow("html") << QByteArray("<html>erro</html>") << false;
        QTest::newRow("truncado") << QByteArray(R"({"a":)") << false;
    }
    // Whatever can't be read as an object has to come back as JSON null. A valid list such as
    // [1,2] is treated the same way as empty or truncated input.
    void lerObjeto() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, objeto);
        const TJson lido = JsonLerObjeto(bytes);
        QCOMPARE(lido.is_object(), objeto);
        QCOMPARE(lido.is_null(), !objeto);
    }

    // The reading of answers builds exactly what the JSON library's parser builds, and refuses
    // what it refuses.
    void lerObjetoComoABiblioteca_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Puts a single value under the key "v", so that values of any kind can be tried although
        // the root must be an object. The value's own text serves as the row name.
        auto objeto = [](const char* ANome, const QByteArray& AValor) {
            QTest::newRow(ANome) << "{\"v\":" + AValor + "}";
        };
        QTest::newRow("resposta") << QByteArray(
            "{\"docs\":[{\"caminho\":\"tenants/t/x/s1\",\"dados\":{\"nome\":\"Ana\",\"n\":1,"
            "\"tags\":[\"a\",\"b\"]},\"atualizado\":\"2026-01-02T03:04:05.678Z#3\"},"
            "{\"caminho\":\"tenants/t/x/s2\",\"dados\":null,\"atualizado\":null}]}");
        QTest::newRow("espaços") << QByteArray(" \n{ \"a\" : [ 1 , 2 ] ,\t\"b\":{ } ,\"c\":[ ]}\r\n");
        QTest::newRow("chave repetida") << QByteArray("{\"a\":1,\"b\":2,\"a\":{\"c\":3}}");
        QTest::newRow("chave vazia e acentuada") << QByteArray("{\"\":1,\"ação\":2}");
        // Includes the limits of the 64-bit integers and the first value beyond each:
        // 18446744073709551615 still fits unsigned and ...616 doesn't, so the kind of number
        // changes. Others overflow or underflow a double, or break the JSON grammar, like 01 and
        // 1. with no digits after the point.
        for (const char* n : {"0", "-0", "1", "-1", "18446744073709551615", "18446744073709551616",
                              "-9223372036854775808", "-9223372036854775809", "1.5", "-1.5e10",
                              "1E2", "1e+2", "1e-2", "0.1", "1.0", "-0.0", "1e-400", "1e400",
                              "123456789012345678901234567890", "4.9e-324", "01", "1.", ".5",
                              "-", "+1", "1e", "1e+", "0x10", "1.5.2", "Infinity", "NaN"})
            objeto(n, n);
        // Mixes escapes, lone and paired surrogates, well-formed and malformed UTF-8, and misspelt
        // or unfinished values. In the row with the unclosed "abc, the closing brace added by the
        // helper becomes part of the string, so the document ends inside it.
        for (const char* t : {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\u00e9\"", "\"\\ud83d\\ude00\"",
                              "\"\\ud83d\"", "\"\\x\"", "\"a\tb\"", "\"ç漢😀\"", "\"\xC3\x28\"",
                              "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
                              "\"\xE0\x80\x80\"", "\"\xF0\x80\x80\x80\"", "\"\xEF\xBF\xBF\"",
                              "\"\xF4\x8F\xBF\xBF\"", "\"abc", "\"\\", "true", "false", "null",
                              "tru", "nul", "[1,]", "[,1]", "{\"a\"}", "{\"a\":1,}", "[[[]]]"})
            objeto(t, t);
        QTest::newRow("texto depois") << QByteArray("{} x");
        QTest::newRow("dois objetos") << QByteArray("{}{}");
        // The library skips a UTF-8 byte order mark at the start, so this must be read as an
        // object and not refused.
        QTest::newRow("marca de ordem") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
        QTest::newRow("lista na raiz") << QByteArray("[1]");
        QTest::newRow("texto na raiz") << QByteArray("\"a\"");
        QTest::newRow("número na raiz") << QByteArray("1");
        QTest::newRow("nulo na raiz") << QByteArray("null");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("só espaços") << QByteArray("  ");
        // The length is given because the constructor would otherwise stop at the zero byte: seven
        // characters of JSON plus that byte make 8.
        QTest::newRow("byte nulo") << QByteArray("{\"a\":1}\0", 8);
        // With 300 nested lists, a reader with a lower depth limit than the library's would refuse
        // what the library accepts.
        QByteArray fundo = "{\"a\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}";
        QTest::newRow("aninhamento fundo") << fundo;
    }
    void lerObjetoComoABiblioteca() {
        QFETCH(QByteArray, bytes);
        // The last argument turns exceptions off, so broken input gives a discarded value that the
        // next check can handle. The library thus decides what is expected, and the table needs no
        // column for it.
        TJson esperado = TJson::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
        // Refused input and valid roots of another kind both become null, matching what
        // JsonLerObjeto() returns for them.
        if (esperado.is_discarded() || !esperado.is_object())
            esperado = TJson();
        const TJson lido = JsonLerObjeto(bytes);
        // Both values are shown on failure. The replace handler matters because dump() throws by
        // default on invalid UTF-8, which could end the test before the difference is printed.
        QVERIFY2(Identicos(lido, esperado),
                 qPrintable(QString::fromStdString(
                     lido.dump(-1, ' ', false, TJson::error_handler_t::replace) + " / " +
                     esperado.dump(-1, ' ', false, TJson::error_handler_t::replace))));
    }
};

QTEST_GUILESS_MAIN(TTesteJson)
#include "tJson.moc"
