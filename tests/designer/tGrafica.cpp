// The design model: loading, normalising and writing back the exchange format.

#include "designer/uGrafica.h"
#include "tests/designer/uApoioGrafica.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

// Parses the model's own output again, so the checks read the document as it would be stored
// rather than the model's live objects. Each call serialises afresh, so a result taken before a
// change to the model does not follow it.
TJson Escrito(const TModeloGrafico& AModelo) {
    return LerJson(AModelo.Json());
}

// A document of one front element with the given id, x and extra keys.
QString ComElemento(const TJson& AElemento) {
    // TJson::array is spelled out because a braced list on its own may be taken as an object or as
    // a plain copy of its single item, while the front has to be a list of one element.
    return QString::fromStdString(
        TJson{{"pagina", TJson::object()}, {"elementosFrente", TJson::array({AElemento})}}.dump());
}

} // namespace

// The slots keep no state between them: each builds its own models from a fixture or inline JSON
// and checks the getters or the text of Json(). A slot ending in _data fills the table that Qt
// Test feeds row by row to the slot of the same name without the suffix. QFETCH finds columns by
// name and type, so a renamed column fails when the test runs, not when it compiles.
class TTesteGrafica : public QObject {
    Q_OBJECT

private slots:
    // An official design that is already in the desktop's form comes back as it went in,
    // unknown keys of every level included; whole floats come back as integers.
    void oficialVoltaComoEntrou() {
        const QString texto = LerFixture(QStringLiteral("carteirinha_oficial.json"));
        const TModeloGrafico modelo(QStringLiteral("carteirinha_padrao"), texto);
        // Both sides go through SemOrdem, so this check is about keys and values; the place of the
        // element arrays is checked separately below.
        QCOMPARE(SemOrdem(Escrito(modelo)), SemOrdem(LerJson(texto)));
        // The text itself is searched here, because parsed numbers compare equal whether they were
        // written 95 or 95.0.
        const QString json = modelo.Json();
        // The comma in the pattern ends the number: "95.0," would not match.
        QVERIFY2(json.contains(QLatin1String("\"larguraMm\":95,")), qPrintable(json));
        QVERIFY(json.contains(QLatin1String("\"zIndex\":5,")));
        QVERIFY(json.contains(QLatin1String("\"fontSize\":7,")));
        // Looks for a digit, then ".0", then a comma or closing bracket, so 7.0 before a comma is
        // caught and 7.05 is not. The search covers strings too: a fixture text holding "1.0,"
        // would also trip it.
        QVERIFY(!json.contains(QRegularExpression(QStringLiteral("\\d\\.0[,}\\]]"))));
        // The element arrays go last, front then back.
        const TJson escrito = Escrito(modelo);
        // end() lies one past the last key, so each check steps back before it reads. The two
        // comparisons depend on their order: the first decrement reaches elementosVerso, the
        // second elementosFrente. It also needs TJson to keep keys in insertion order.
        auto ultimo = escrito.end();
        QCOMPARE((--ultimo).key(), std::string("elementosVerso"));
        QCOMPARE((--ultimo).key(), std::string("elementosFrente"));
        QCOMPARE(modelo.Nome(), QStringLiteral("Carteirinha oficial"));
        QCOMPARE(modelo.Tipo(), TTipoModelo::tmCarteirinha);
        QVERIFY(modelo.TemVerso());
        QVERIFY(modelo.VersoImprimivel());
        QCOMPARE(modelo.GetFace(TFace::fcFrente).size(), size_t(4));
        QCOMPARE(modelo.GetFace(TFace::fcVerso).size(), size_t(2));
    }

    // Normalising an entity design: layers from list positions (labels above), side margins
    // from the top margin, the back background created from the front's, skipped array items,
    // types read trimmed and exactly; loading it again changes nothing more.
    void entidadeNormalizada() {
        const TModeloGrafico modelo(QStringLiteral("x"),
                                    LerFixture(QStringLiteral("carteirinha_entidade.json")));
        const TListaElementos& frente = modelo.GetFace(TFace::fcFrente);
        QCOMPARE(frente.size(), size_t(4));
        // The layers expected for positions 0 to 3 are 0, 1001, 2 and 3: the label at position 1
        // gets 1000 plus its position, which lifts it above its neighbours while the others keep
        // plain positions.
        QCOMPARE(frente[0]->Camada(), 0);
        QCOMPARE(frente[1]->Camada(), 1001);
        QCOMPARE(frente[2]->Camada(), 2);
        QCOMPARE(frente[3]->Camada(), 3); // the string item did not take a position
        QCOMPARE(frente[2]->Tipo(), TTipoElemento::teLogo);
        QCOMPARE(frente[3]->Tipo(), TTipoElemento::teTexto);
        // at() throws on an absent key, so this checks both that the style exists after loading
        // and that it is an object.
        QVERIFY(frente[2]->Objeto().at("estilo").is_object());

        const TJson escrito = Escrito(modelo);
        const TJson& pagina = escrito.at("pagina");
        // TJson compares numbers by value, so a margin held as 4.0 would pass here too; the
        // written form of whole numbers is covered by oficialVoltaComoEntrou.
        QCOMPARE(pagina.at("margemEsquerdaMm"), TJson(4));
        QCOMPARE(pagina.at("margemDireitaMm"), TJson(4));
        const TJson& verso = pagina.at("fundoVerso");
        // Each of the nine background keys must be present on both sides, since at() throws when
        // one is absent. Taking a key out of the fixture's page therefore breaks this loop instead
        // of making it compare nothing with nothing.
        for (const char* chave :
             {"fundoImagem", "fundoOpacidade", "fundoGiro", "fundoEscala", "fundoDeslocX",
              "fundoDeslocY", "fundoEspelharH", "fundoEspelharV", "fundoAjuste"})
            QCOMPARE(verso.at(chave), pagina.at(chave));
        QVERIFY(escrito.at("elementosVerso").is_array());
        QVERIFY(modelo.TemVerso());
        QVERIFY(modelo.VersoImprimivel()); // no elements, but a background picture
        QCOMPARE(escrito.at("baseOficialVersao"), TJson(2));

        // Compared as raw text, so key order and number form must match as well. A normalising
        // step that is not repeatable, such as adding 1000 to a label's layer a second time, would
        // show up here.
        const TModeloGrafico outra(QStringLiteral("x"), modelo.Json());
        QCOMPARE(outra.Json(), modelo.Json());
    }

    // A form: the old month columns move, the frame goes on top with no fill and a width of
    // at least 2, no back face is written as null.
    void fichaNormalizada() {
        const TModeloGrafico modelo(QStringLiteral("ficha"),
                                    LerFixture(QStringLiteral("ficha.json")));
        QCOMPARE(modelo.Tipo(), TTipoModelo::tmFicha);
        QVERIFY(!modelo.TemVerso());
        QVERIFY(!modelo.VersoImprimivel());
        const TListaElementos& frente = modelo.GetFace(TFace::fcFrente);
        // Month column 3 goes to 0.2 + 2 * 0.725 / 9, about 0.361111. The tolerance leaves room
        // for a stored value rounded to six decimals, which an exact comparison would refuse.
        QVERIFY(std::abs(frente[2]->X() - (0.2 + 2 * 0.725 / 9)) < 1e-6);
        // A moved column also becomes thin, 0.002 of the width; column 4 below, which stays where
        // it is, keeps its 0.01.
        QCOMPARE(frente[2]->Largura(), 0.002);
        QCOMPARE(frente[2]->Altura(), 0.52);
        QCOMPARE(frente[3]->X(), 0.53); // 0.2 + 0.08 * 4 = 0.52: left alone
        QCOMPARE(frente[3]->Largura(), 0.01);
        // Labels are lifted by 1000, as the entity design shows with 1001, so the frame needs a
        // far higher layer to stay on top of them.
        QCOMPARE(frente[4]->Camada(), 10000);
        QCOMPARE(frente[4]->Estilo().Texto(QStringLiteral("background")),
                 QStringLiteral("transparent"));
        QCOMPARE(frente[4]->Estilo().Numero(QStringLiteral("borderWidth")), 2.0);
        const TJson escrito = Escrito(modelo);
        // Null and an empty array are different answers: null is a design without a back, an empty
        // array is a back with nothing on it. Writing one for the other would change what TemVerso
        // says after the next load.
        QVERIFY(escrito.at("elementosVerso").is_null());
        QCOMPARE(escrito.at("pagina").at("fundoVerso"), TJson::object());
        QVERIFY(modelo.Json().contains(QLatin1String("\"zIndex\":10000")));
    }

    // The back background is made from the front's only when the design has none of its own.
    void fundoDoVerso_data() {
        // Both columns hold JSON text: the page that goes in and the fundoVerso expected to come
        // out.
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("verso");
        // Only the keys the front really has are copied, three in and three out; no defaults are
        // filled in for the other background keys.
        QTest::newRow("sem verso, frente com imagem")
            << R"({"fundoImagem":"a.png","fundoGiro":90,"fundoAjuste":"conter"})"
            << R"({"fundoImagem":"a.png","fundoGiro":90,"fundoAjuste":"conter"})";
        // An empty object counts as the design's own background and stays empty, so the front's
        // picture does not come back to a back that has none.
        QTest::newRow("verso próprio vazio")
            << R"({"fundoImagem":"a.png","fundoGiro":90,"fundoVerso":{}})"
            << R"({})";
        QTest::newRow("verso próprio")
            << R"({"fundoImagem":"a.png","fundoVerso":{"fundoImagem":"b.png"}})"
            << R"({"fundoImagem":"b.png"})";
        // Without a picture on the front there is nothing to carry over, so the turn of 90 is not
        // copied on its own.
        QTest::newRow("frente sem imagem") << R"({"fundoGiro":90})"
                                           << R"({})";
        // A string is not a usable background, so it is treated as if the key were absent and
        // replaced by the copy from the front.
        QTest::newRow("verso que não é objeto") << R"({"fundoImagem":"a.png","fundoVerso":"b.png"})"
                                                << R"({"fundoImagem":"a.png"})";
    }
    void fundoDoVerso() {
        QFETCH(QString, pagina);
        QFETCH(QString, verso);
        const TModeloGrafico modelo(QStringLiteral("x"),
                                    QStringLiteral(R"({"pagina":%1})").arg(pagina));
        QCOMPARE(SemOrdem(Escrito(modelo).at("pagina").at("fundoVerso")), SemOrdem(LerJson(verso)));
    }

    // Broken text, a JSON array and a null string all end as the same empty design, with no error
    // for the caller to handle.
    void textoQueNaoEJson() {
        for (const QString& texto :
             {QStringLiteral("não é json"), QStringLiteral("[1,2]"), QString()}) {
            const TModeloGrafico modelo(QStringLiteral("x"), texto);
            QVERIFY(!modelo.TemVerso());
            QVERIFY(modelo.GetFace(TFace::fcFrente).empty());
            // The literal fixes the whole skeleton of an empty design: key order, an empty
            // fundoVerso, an empty front list and a null back.
            QCOMPARE(
                modelo.Json(),
                QStringLiteral(
                    R"({"pagina":{"fundoVerso":{}},"elementosFrente":[],"elementosVerso":null})"));
            QCOMPARE(modelo.Tipo(), TTipoModelo::tmCarteirinha);
            // The type falls back to the card, yet the width falls back to 210 and not to the 95
            // of a new card: the default size does not follow the type.
            QCOMPARE(modelo.LarguraMm(), 210.0);
        }
    }

    void atributos_data() {
        QTest::addColumn<QString>("estilo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<double>("numero");
        QTest::addColumn<QString>("texto");
        // Every row reads one key in both ways, as a number and as text, because the two fall back
        // differently.
        QTest::newRow("canto próprio") << R"({"borderRadius":6,"borderRadiusTopLeft":2})"
                                       << "borderRadiusTopLeft" << 2.0 << "2";
        // A corner without a value of its own takes the general borderRadius when read as a
        // number, here 6. Read as text it does not fall back and stays empty.
        QTest::newRow("canto do geral") << R"({"borderRadius":6,"borderRadiusTopLeft":2})"
                                        << "borderRadiusBottomRight" << 6.0 << "";
        // Numero does not parse strings: "14" gives the default font size of 12, while Texto
        // returns the 14 as stored.
        QTest::newRow("número em texto") << R"({"fontSize":"14"})"
                                         << "fontSize" << 12.0 << "14";
        QTest::newRow("ausente com padrão") << R"({})"
                                            << "lineHeight" << 1.0 << "1";
        // A null value counts as absent, so the text is the default black; that default is no
        // number, hence 0.
        QTest::newRow("nulo com padrão") << R"({"color":null})"
                                         << "color" << 0.0 << "#000000";
        QTest::newRow("ausente sem padrão") << R"({})"
                                            << "letterSpacing" << 0.0 << "";
        // Attribute text keeps its spaces, unlike type names, which tipos shows being trimmed.
        QTest::newRow("texto sem aparar") << R"({"align":" center "})"
                                          << "align" << 0.0 << " center ";
        QTest::newRow("fracionário") << R"({"x":0.25})"
                                     << "x" << 0.25 << "0.25";
        QTest::newRow("lógico") << R"({"bold":true})"
                                << "bold" << 0.0 << "true";
    }
    void atributos() {
        QFETCH(QString, estilo);
        QFETCH(QString, chave);
        QFETCH(double, numero);
        QFETCH(QString, texto);
        // The attributes work on this object itself, as definir shows by writing through them, so
        // it needs a name and must outlive them.
        TJson objeto = LerJson(estilo);
        const TAtributos a = TAtributos::De(objeto);
        QCOMPARE(a.Numero(chave), numero);
        QCOMPARE(a.Texto(chave), texto);
    }

    // Writes through the attributes and reads the result in the object beneath: rounding,
    // integers, replacing a key and the order of keys.
    void definir() {
        TJson objeto = {{"a", 1}, {"b", 2}};
        TAtributos a = TAtributos::De(objeto);
        // Numbers are stored with six decimals: 0.1234567 becomes 0.123457.
        a.Definir(QStringLiteral("x"), 0.1234567);
        QCOMPARE(objeto.at("x").get<double>(), 0.123457);
        // Rounding to six decimals comes before the test for a whole number, so 3.0000001 becomes
        // 3 and is stored as an integer, written "3" and not "3.0".
        a.Definir(QStringLiteral("y"), 3.0000001);
        QVERIFY(objeto.at("y").is_number_integer());
        a.Definir(QStringLiteral("a"), QStringLiteral("texto"));
        a.Definir(QStringLiteral("ligado"), true);
        a.Definir(QStringLiteral("z"), 7);
        // The replaced pair moved to the end.
        QCOMPARE(QString::fromStdString(objeto.dump()),
                 QStringLiteral(R"({"b":2,"x":0.123457,"y":3,"a":"texto","ligado":true,"z":7})"));
        QVERIFY(a.Logico(QStringLiteral("ligado")));
        // Only a real boolean counts as true; the text now stored under "a" reads as false instead
        // of failing.
        QVERIFY(!a.Logico(QStringLiteral("a")));
        QVERIFY(a.Tem(QStringLiteral("b")));
        QVERIFY(!a.Tem(QStringLiteral("c")));
    }

    void tamanhoDaPagina_data() {
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<double>("largura");
        QTest::addColumn<double>("altura");
        // Sizes are held between 10 and 1000 mm: 5000 becomes 1000 here, and in the next row 2 and
        // 9.5 both become 10.
        QTest::newRow("grande demais") << R"({"larguraMm":5000,"alturaMm":54})" << 1000.0 << 54.0;
        QTest::newRow("pequena demais") << R"({"larguraMm":2,"alturaMm":9.5})" << 10.0 << 10.0;
        QTest::newRow("ausente") << R"({})" << 210.0 << 297.0;
        // A width stored as text is not parsed, so "95" gives the default of 210, just as an
        // absent one does.
        QTest::newRow("em texto") << R"({"larguraMm":"95"})" << 210.0 << 297.0;
    }
    void tamanhoDaPagina() {
        QFETCH(QString, pagina);
        QFETCH(double, largura);
        QFETCH(double, altura);
        const TModeloGrafico modelo(QStringLiteral("x"),
                                    QStringLiteral(R"({"pagina":%1})").arg(pagina));
        QCOMPARE(modelo.LarguraMm(), largura);
        QCOMPARE(modelo.AlturaMm(), altura);
    }

    void colunasAntigas_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("movida");
        // The old place of column n was 0.2 + 0.08 * n, which is 0.44 for column 3. In the next
        // row the column stands 0.01 away from it, which is enough for it to be left alone.
        QTest::newRow("coluna 3 no lugar antigo") << "mensalidade_col_3" << 0.44 << true;
        QTest::newRow("coluna 3 fora do lugar") << "mensalidade_col_3" << 0.45 << false;
        QTest::newRow("coluna 1") << "mensalidade_col_1" << 0.28 << true;
        QTest::newRow("coluna 9") << "mensalidade_col_9" << 0.92 << true;
        // 1.0 is what the old formula gives for 10, but the new grid divides its 0.725 into nine
        // columns, so a tenth has no place there.
        QTest::newRow("coluna 10") << "mensalidade_col_10" << 1.0 << false;
        // An unreadable number converts to 0, and the old formula gives 0.2 for 0. The row uses
        // that very x to check that the id is not taken for a column 0.
        QTest::newRow("sem número") << "mensalidade_col_x" << 0.2 << false;
    }
    void colunasAntigas() {
        QFETCH(QString, id);
        QFETCH(double, x);
        QFETCH(bool, movida);
        const TModeloGrafico modelo(QStringLiteral("x"), ComElemento({{"id", id.toStdString()},
                                                                      {"tipo", "linha"},
                                                                      {"x", x},
                                                                      {"largura", 0.1},
                                                                      {"altura", 0.1}}));
        const TElemento& e = *modelo.GetFace(TFace::fcFrente).front();
        // The prefix "mensalidade_col_" has 16 characters, so the number starts at index 16; for
        // "x" toInt gives 0.
        const int n = id.mid(16).toInt();
        // One comparison serves both outcomes, because no row marked as not moved has an x on its
        // new place: column 10 would belong at 0.925 but stands at 1.0. A new row has to keep to
        // that.
        QCOMPARE(std::abs(e.X() - (0.2 + (n - 1) * 0.725 / 9)) < 1e-6, movida);
        QCOMPARE(e.Largura(), movida ? 0.002 : 0.1);
    }

    void verso() {
        // An empty list is enough for a back face to exist, but without elements or a background
        // picture there is nothing to print.
        const TModeloGrafico vazio(QStringLiteral("x"), R"({"elementosVerso":[]})");
        QVERIFY(vazio.TemVerso());
        QVERIFY(!vazio.VersoImprimivel());
        const TModeloGrafico comFundo(
            QStringLiteral("x"),
            R"({"elementosVerso":[],"pagina":{"fundoVerso":{"fundoImagem":"b.png"}}})");
        QVERIFY(comFundo.VersoImprimivel());
        // An object where the list should be is read as no back at all.
        const TModeloGrafico naoLista(QStringLiteral("x"), R"({"elementosVerso":{}})");
        QVERIFY(!naoLista.TemVerso());
        // Starts from a design without a back: CriarVerso is what turns the null into a list.
        TModeloGrafico criado(QStringLiteral("x"), QStringLiteral("{}"));
        criado.CriarVerso();
        QVERIFY(criado.TemVerso());
        QVERIFY(Escrito(criado).at("elementosVerso").is_array());
    }

    void novoModelo_data() {
        QTest::addColumn<TTipoModelo>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("pagina");
        // Only the card carries espacamentoFacesMm. The form and the document share one page, 210
        // by 297 with margins of 10, and differ in name and type.
        QTest::newRow("carteirinha")
            << TTipoModelo::tmCarteirinha << "Nova carteirinha"
            << "carteirinha"
            << R"({"corFundo":"#FFFFFF","fundoVerso":{},"larguraMm":95,"alturaMm":54,"margemMm":2,"margemEsquerdaMm":2,"margemDireitaMm":2,"espacamentoFacesMm":16})";
        QTest::newRow("ficha")
            << TTipoModelo::tmFicha << "Nova ficha de matrícula"
            << "fichaMatricula"
            << R"({"corFundo":"#FFFFFF","fundoVerso":{},"larguraMm":210,"alturaMm":297,"margemMm":10,"margemEsquerdaMm":10,"margemDireitaMm":10})";
        QTest::newRow("documento")
            << TTipoModelo::tmOficial << "Novo documento"
            << "documentoOficial"
            << R"({"corFundo":"#FFFFFF","fundoVerso":{},"larguraMm":210,"alturaMm":297,"margemMm":10,"margemEsquerdaMm":10,"margemDireitaMm":10})";
    }
    void novoModelo() {
        QFETCH(TTipoModelo, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, gravado);
        QFETCH(QString, pagina);
        const std::unique_ptr<TModeloGrafico> modelo =
            TModeloGrafico::Novo(tipo, QStringLiteral("tenant-9"));
        QVERIFY(
            QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(modelo->Id()).hasMatch());
        QCOMPARE(modelo->Nome(), nome);
        QCOMPARE(modelo->Tipo(), tipo);
        QVERIFY(!modelo->TemVerso());
        const TJson escrito = Escrito(*modelo);
        QCOMPARE(escrito.at("entidadeId"), TJson("tenant-9"));
        QCOMPARE(escrito.at("tipo"), TJson(gravado.toStdString()));
        QCOMPARE(escrito.at("versao"), TJson(1));
        // The comparison above would also accept 1.0, so the integer form is checked on its own.
        QVERIFY(escrito.at("versao").is_number_integer());
        QCOMPARE(SemOrdem(escrito.at("pagina")), SemOrdem(LerJson(pagina)));
        QVERIFY(escrito.at("elementosVerso").is_null());
        // The anchors allow milliseconds but nothing after them, so a time with a zone suffix
        // would fail.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"))
                    .match(JsonTexto(escrito, "criadoEm"))
                    .hasMatch());
    }

    void novoElemento_data() {
        QTest::addColumn<TTipoElemento>("tipo");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<double>("largura");
        QTest::addColumn<double>("altura");
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<QString>("estilo");
        QTest::newRow("texto") << TTipoElemento::teTexto << "texto" << 0.5 << 0.08 << "Texto"
                               << R"({"fontSize":10})";
        QTest::newRow("campo") << TTipoElemento::teCampo << "campo" << 0.5 << 0.08 << "{{nome}}"
                               << R"({"fontSize":10})";
        // A new rectangle starts with a fill, since with neither fill nor border colour it would
        // be invisible on the page; the line below gets a border colour and width for the same
        // reason.
        QTest::newRow("retângulo") << TTipoElemento::teRetangulo << "retangulo" << 0.3 << 0.15 << ""
                                   << R"({"fontSize":10,"background":"#E3E7ED"})";
        QTest::newRow("linha") << TTipoElemento::teLinha << "linha" << 0.8 << 0.01 << ""
                               << R"({"fontSize":10,"borderColor":"#000000","borderWidth":1})";
        QTest::newRow("logo") << TTipoElemento::teLogo << "logo" << 0.2 << 0.15 << "{{logo}}"
                              << R"({"fontSize":10})";
        QTest::newRow("imagem") << TTipoElemento::teImagem << "imagem" << 0.2 << 0.15 << ""
                                << R"({"fontSize":10})";
        QTest::newRow("foto") << TTipoElemento::teFotoSocio << "fotoSocio" << 0.15 << 0.25
                              << "{{foto}}"
                              << R"({"fontSize":10})";
        QTest::newRow("qr") << TTipoElemento::teQrcode << "qrcode" << 0.15 << 0.2 << "{{qrcode}}"
                            << R"({"fontSize":10})";
    }
    void novoElemento() {
        QFETCH(TTipoElemento, tipo);
        QFETCH(QString, gravado);
        QFETCH(double, largura);
        QFETCH(double, altura);
        QFETCH(QString, conteudo);
        QFETCH(QString, estilo);
        const std::unique_ptr<TElemento> e = TElemento::Novo(tipo);
        QVERIFY(QRegularExpression(QStringLiteral("^el_[0-9a-f]{32}$")).match(e->Id()).hasMatch());
        QCOMPARE(e->Tipo(), tipo);
        QCOMPARE(JsonTexto(e->Objeto(), "tipo"), gravado);
        // Position and size are fractions of the face, so 0.05 is five per cent of its width or
        // height.
        QCOMPARE(e->X(), 0.05);
        QCOMPARE(e->Y(), 0.05);
        QCOMPARE(e->Largura(), largura);
        QCOMPARE(e->Altura(), altura);
        QCOMPARE(e->Camada(), 0);
        QCOMPARE(e->Conteudo(), conteudo);
        QCOMPARE(JsonTexto(e->Objeto(), "tituloCampo"), QString());
        QCOMPARE(SemOrdem(e->Objeto().at("estilo")), SemOrdem(LerJson(estilo)));
        QCOMPARE(e->TemTexto(), tipo == TTipoElemento::teTexto || tipo == TTipoElemento::teCampo);

        const std::unique_ptr<TElemento> copia = e->Copia(QStringLiteral("el_copia"));
        QCOMPARE(copia->Id(), QStringLiteral("el_copia"));
        QCOMPARE(copia->Conteudo(), conteudo);
        // Giving the copy its id must not reach the original, which it would if both shared one
        // object.
        QCOMPARE(e->Id() == QStringLiteral("el_copia"), false);
    }

    void tipos() {
        // Spaces around a type name are dropped but case matters, so "QRCODE" is unknown and falls
        // back to text.
        QCOMPARE(TipoDeElemento(QStringLiteral(" qrcode ")), TTipoElemento::teQrcode);
        QCOMPARE(TipoDeElemento(QStringLiteral("QRCODE")), TTipoElemento::teTexto);
        QCOMPARE(TipoDeModelo(QStringLiteral("fichaMatricula")), TTipoModelo::tmFicha);
        // The stored name of a form is "fichaMatricula"; the short "ficha" is unknown and falls
        // back to the card.
        QCOMPARE(TipoDeModelo(QStringLiteral("ficha")), TTipoModelo::tmCarteirinha);
        QCOMPARE(TituloDoTipo(TTipoElemento::teFotoSocio), QStringLiteral("Foto do sócio"));
        QCOMPARE(TituloDoTipo(TTipoElemento::teCampo), QStringLiteral("Campo do cadastro"));
    }

    // A floating caption needs two things together: a field element and a real boolean true. The
    // second element is a text, the third has the word "true" in a string, and neither qualifies.
    void suspenso() {
        const TModeloGrafico modelo(QStringLiteral("x"),
                                    R"({"elementosFrente":[
                {"tipo":"campo","estilo":{"tituloSuspenso":true}},
                {"tipo":"texto","estilo":{"tituloSuspenso":true}},
                {"tipo":"campo","estilo":{"tituloSuspenso":"true"}}]})");
        const TListaElementos& f = modelo.GetFace(TFace::fcFrente);
        QVERIFY(f[0]->Suspenso());
        QVERIFY(!f[1]->Suspenso());
        QVERIFY(!f[2]->Suspenso());
    }

    // Equal layers keep their list order; the images come front first, each once, and the
    // back's even without a back face.
    void ordemEImagens() {
        const TModeloGrafico modelo(
            QStringLiteral("x"),
            R"({"pagina":{"fundoImagem":"f.png","fundoVerso":{"fundoImagem":"v.png"}},
                "elementosFrente":[
                  {"id":"a","tipo":"imagem","zIndex":2,"conteudo":"a.png"},
                  {"id":"b","tipo":"texto","zIndex":1,"conteudo":"a.png"},
                  {"id":"c","tipo":"imagem","zIndex":1,"conteudo":"f.png"},
                  {"id":"d","tipo":"imagem","zIndex":-3,"conteudo":""}],
                "elementosVerso":null,
                "versoGuardado":[{"id":"e"}]})");
        QStringList ids;
        for (const TElemento* e : modelo.EmOrdem(TFace::fcFrente))
            ids << e->Id();
        // By layer the list is d (-3), b and c (both 1), a (2); b comes before c only because it
        // stands first in the list. The extra parentheses keep the macro from splitting the braces
        // at their commas.
        QCOMPARE(ids, (QStringList{"d", "b", "c", "a"}));
        // The front's background gives f.png, which c repeats and is therefore dropped. The a.png
        // comes from image a, as b is a text whose content is no address, and the empty content of
        // d is skipped.
        QCOMPARE(modelo.Imagens(), (QStringList{"f.png", "a.png", "v.png"}));
    }

    // A snapshot is restored as it was: nothing is normalised again.
    void restaurar() {
        TModeloGrafico modelo(QStringLiteral("x"), QStringLiteral("{}"));
        const QString foto =
            R"({"pagina":{"margemMm":5},"elementosFrente":[{"id":"a"}],"elementosVerso":[]})";
        // Loading the same text through the constructor would set layers and side margins; the
        // checks below make sure that neither appears.
        modelo.Restaurar(foto);
        QVERIFY(modelo.TemVerso());
        QVERIFY(!modelo.GetFace(TFace::fcFrente).front()->Dados().Tem(QStringLiteral("zIndex")));
        QVERIFY(!modelo.Pagina().Tem(QStringLiteral("margemEsquerdaMm")));
        // The one thing added is an empty style on the element. Not even the empty fundoVerso of a
        // normal load is put in.
        QCOMPARE(
            modelo.Json(),
            QStringLiteral(
                R"({"pagina":{"margemMm":5},"elementosFrente":[{"id":"a","estilo":{}}],"elementosVerso":[]})"));
    }
};

// Runs with a QCoreApplication only, so a test that needs fonts or a window system does not belong
// here. The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TTesteGrafica)
#include "tGrafica.moc"
