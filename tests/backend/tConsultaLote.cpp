/*
 * Checks the JSON that queries and write batches turn into, comparing the serialised bytes so that
 * key order counts as well as content. Each table row carries a function that builds the object,
 * and the test runs it, serialises the result and compares it with the expected text. Batches are
 * also asked whether they are empty, and generated ids are checked for form and repetition.
 */
#include "backend/uConsulta.h"
#include "backend/uLote.h"

#include <QRegularExpression>
#include <QtTest>

#include <functional>

using TMontagem = std::function<TJson()>;
// Lets Qt Test keep the builder in a table column. The macro has to stand outside any namespace,
// which is why the aliases aren't in the anonymous one below.
Q_DECLARE_METATYPE(TMontagem)
using TMontagemLote = std::function<std::shared_ptr<ILote>()>;
Q_DECLARE_METATYPE(TMontagemLote)

namespace {

// Comparing text instead of TJson values makes a change of key order fail the test.
QByteArray Texto(const TJson& AJson) {
    return JsonEscrever(AJson);
}

TJson Objeto(const char* AChave, const char* AValor) {
    TJson objeto = TJson::object();
    objeto[AChave] = AValor;
    return objeto;
}

} // namespace

class TTesteConsultaLote : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void consulta_data() {
        QTest::addColumn<TMontagem>("montar");
        QTest::addColumn<QByteArray>("esperado");

        // A prefix becomes a closed range on the ordered field, from "mar" up to "mar" followed by
        // the bytes EF A3 BF. "maria" falls inside, because its "i" sorts below EF. That piece is
        // an ordinary literal, since a raw one would keep the escapes as typed.
        QTest::newRow("prefixo com limite")
            << TMontagem([] {
                   auto c = TConsulta::Em(QStringLiteral("tenants/t1/representados"));
                   c->OrdenarPor(QStringLiteral("nomeBusca"))
                       .ComecaPor(QStringLiteral("mar"))
                       .Limite(51);
                   return c->ParaJson();
               })
            << QByteArray(R"({"caminho":"tenants/t1/representados",)"
                          R"("ordem":[{"campo":"nomeBusca","desc":false}],)"
                          R"("inicio":{"valores":["mar"],"incluir":true},)"
                          "\"fim\":{\"valores\":[\"mar\xEF\xA3\xBF\"],\"incluir\":true},"
                          R"("limite":51})");
        // The cursor takes the place of the start that the prefix had set, while the end of the
        // range stays. The new "inicio" is written after "fim", and "incluir" is false so that the
        // row at the cursor isn't read again.
        QTest::newRow("cursor depois do prefixo")
            << TMontagem([] {
                   auto c = TConsulta::Em(QStringLiteral("c"));
                   c->OrdenarPor(QStringLiteral("nomeBusca"))
                       .ComecaPor(QStringLiteral("mar"))
                       .Depois(QStringLiteral("maria"), QStringLiteral("abc"));
                   return c->ParaJson();
               })
            << QByteArray(R"({"caminho":"c","ordem":[{"campo":"nomeBusca","desc":false}],)"
                          "\"fim\":{\"valores\":[\"mar\xEF\xA3\xBF\"],\"incluir\":true},"
                          R"("inicio":{"valores":["maria"],"doc":"abc","incluir":false}})");
        // Without a document id the "doc" key is left out altogether, not written as null.
        QTest::newRow("cursor sem documento") << TMontagem([] {
            auto c = TConsulta::Em(QStringLiteral("c"));
            c->Depois(QStringLiteral("x"));
            return c->ParaJson();
        }) << QByteArray(R"({"caminho":"c","inicio":{"valores":["x"],"incluir":false}})");
        QTest::newRow("dois filtros em ordem")
            << TMontagem([] {
                   auto c = TConsulta::Em(QStringLiteral("c"));
                   c->Onde(QStringLiteral("socioId"), QStringLiteral("=="), QStringLiteral("s1"))
                       .Onde(QStringLiteral("tags"), QStringLiteral("array-contains"),
                             QStringLiteral("pesca"));
                   return c->ParaJson();
               })
            << QByteArray(R"({"caminho":"c","filtros":[)"
                          R"({"campo":"socioId","op":"==","valor":"s1"},)"
                          R"({"campo":"tags","op":"array-contains","valor":"pesca"}]})");
        // Repeated calls differ by method: the second Campos() adds "matricula" to the two earlier
        // names, whereas the second Limite() replaces 5 with 10 and leaves the key at the end,
        // after "campos".
        QTest::newRow("campos acumulam e limite troca") << TMontagem([] {
            auto c = TConsulta::Em(QStringLiteral("c"));
            c->Limite(5)
                .Campos({QStringLiteral("nome"), QStringLiteral("cpf")})
                .Campos({QStringLiteral("matricula")})
                .Limite(10);
            return c->ParaJson();
        }) << QByteArray(R"({"caminho":"c","campos":["nome","cpf","matricula"],"limite":10})");
    }
    void consulta() {
        QFETCH(TMontagem, montar);
        QFETCH(QByteArray, esperado);
        QCOMPARE(Texto(montar()), esperado);
    }

    // Sets the limit to 99 in the first result and serialises again. Getting 3 back shows that the
    // result is detached from the query and that ParaJson() can be called more than once.
    void serializarNaoMudaAConsulta() {
        auto c = TConsulta::Em(QStringLiteral("c"));
        c->Limite(3);
        TJson primeira = c->ParaJson();
        primeira["limite"] = 99;
        QCOMPARE(Texto(c->ParaJson()), QByteArray(R"({"caminho":"c","limite":3})"));
    }

    void lote_data() {
        QTest::addColumn<TMontagemLote>("montar");
        QTest::addColumn<QByteArray>("esperado");
        QTest::addColumn<bool>("vazio");

        // Substituir() and Mesclar() both give "set" and differ by "merge":true, Alterar() gives
        // "update", and "delete" carries no "dados". The writes keep the order of the calls, and
        // "verificacoes" is absent when nothing was required.
        QTest::newRow("escritas sem verificações")
            << TMontagemLote([] {
                   auto lote = TLote::Criar();
                   ILote& l = *lote;
                   l.Substituir(QStringLiteral("a/1"), Objeto("n", "x"))
                       .Mesclar(QStringLiteral("a/2"), Objeto("n", "y"))
                       .Alterar(QStringLiteral("a/3"), Objeto("n", "z"))
                       .Excluir(QStringLiteral("a/4"));
                   return lote;
               })
            << QByteArray(R"({"escritas":[)"
                          R"({"tipo":"set","caminho":"a/1","dados":{"n":"x"}},)"
                          R"({"tipo":"set","caminho":"a/2","merge":true,"dados":{"n":"y"}},)"
                          R"({"tipo":"update","caminho":"a/3","dados":{"n":"z"}},)"
                          R"({"tipo":"delete","caminho":"a/4"}]})")
            << false;
        // Vazio() looks at writes alone, so a batch holding just checks still counts as empty.
        // "escritas" is written even with no entries, and the QString() passed for a/2 comes out
        // as a null "atualizado".
        QTest::newRow("só verificações")
            << TMontagemLote([] {
                   auto lote = TLote::Criar();
                   ILote& l = *lote;
                   l.Exigir(QStringLiteral("a/1"), QStringLiteral("2025-03-05T13:45:10.123Z"))
                       .Exigir(QStringLiteral("a/2"), QString());
                   return lote;
               })
            << QByteArray(R"({"escritas":[],"verificacoes":[)"
                          R"({"caminho":"a/1","atualizado":"2025-03-05T13:45:10.123Z"},)"
                          R"({"caminho":"a/2","atualizado":null}]})")
            << true;
        // Agora() and SemCampo() are stored like ordinary field values and serialise as small
        // objects with a single key. The expected text uses ordinary literals because that key
        // needs byte escapes, which raw literals don't process.
        QTest::newRow("marcadores")
            << TMontagemLote([] {
                   auto lote = TLote::Criar();
                   ILote& l = *lote;
                   TJson dados = TJson::object();
                   dados["updatedAt"] = TLote::Agora();
                   dados["apelido"] = TLote::SemCampo();
                   l.Mesclar(QStringLiteral("a/1"), std::move(dados));
                   return lote;
               })
            << QByteArray("{\"escritas\":[{\"tipo\":\"set\",\"caminho\":\"a/1\",\"merge\":true,"
                          "\"dados\":{\"updatedAt\":{\"\xC2\xA7op\":\"serverTimestamp\"},"
                          "\"apelido\":{\"\xC2\xA7op\":\"delete\"}}}]}")
            << false;
        QTest::newRow("vazio") << TMontagemLote([] { return TLote::Criar(); })
                               << QByteArray(R"({"escritas":[]})") << true;
    }
    // Runs the builder once and checks both the text and Vazio() on the same batch.
    void lote() {
        QFETCH(TMontagemLote, montar);
        QFETCH(QByteArray, esperado);
        QFETCH(bool, vazio);
        const auto l = montar();
        QCOMPARE(Texto(l->ParaJson()), esperado);
        QCOMPARE(l->Vazio(), vazio);
    }
    // Each id must be exactly 32 lowercase hex digits. A set drops duplicates, so a single repeat
    // among the 200 ids would leave it with 199 entries and fail the final comparison.
    void novoId() {
        const QRegularExpression forma(QStringLiteral("^[0-9a-f]{32}$"));
        QSet<QString> vistos;
        for (int i = 0; i < 200; ++i) {
            const QString id = TLote::NovoId();
            // Prints the offending id on failure, which a plain check would not show.
            QVERIFY2(forma.match(id).hasMatch(), qPrintable(id));
            vistos.insert(id);
        }
        QCOMPARE(vistos.size(), 200);
    }
};

QTEST_GUILESS_MAIN(TTesteConsultaLote)
#include "tConsultaLote.moc"
