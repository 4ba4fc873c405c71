/*
 * Checks what TGravacaoSocio prepares when a member is saved. The tests build a TRegistro from an
 * original JSON document plus typed changes and pass it on with a tenant, in some cases together
 * with the document as it is stored at that moment. Ficha() gives the fields to write in the
 * member's document, leaving out those the user didn't touch on an existing member, apart from
 * derived ones. Indice() gives the search entry and Resultado() the merged member, both drawn from
 * the whole record. Lote() packs the document and the entry into one batch.
 */
#include "backend/uLote.h"
#include "records/uFormularios.h"
#include "records/uGravacaoSocio.h"
#include "tests/apoio/uIndiceDoSocio.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// Built on the first call and then shared by the records of all tests. It is const, so one test
// can't change it for another.
std::shared_ptr<const IFormulario> Socio() {
    static const auto formulario = std::make_shared<const TFormularioSocio>();
    return formulario;
}

TJson Objeto(const QString& ATexto) {
    if (ATexto.isEmpty())
        return TJson::object();
    TJson j = JsonLerObjeto(ATexto.toUtf8());
    // A fixture that can't be parsed stops the whole run. A null returned from here would
    // otherwise reach TRegistro looking like a new member.
    if (j.is_null())
        qFatal("fixture is not a JSON object: %s", qPrintable(ATexto));
    return j;
}

// AOriginal empty: a new member. AMudancas: {"key": "typed text"}.
std::unique_ptr<TRegistro> Registro(const QString& AOriginal, const QString& AMudancas) {
    // A new member is passed as a null TJson, not as the empty object that Objeto would return for
    // empty text.
    auto r = std::make_unique<TRegistro>(Socio(), QStringLiteral("s1"),
                                         AOriginal.isEmpty() ? TJson() : Objeto(AOriginal));
    // Kept in a named variable because items() only refers to the object; a temporary used
    // directly in the loop header would be destroyed before the first pass.
    const TJson mudancas = Objeto(AMudancas);
    for (const auto& [chave, valor] : mudancas.items())
        r->Definir(JsonParaTexto(chave), JsonParaTexto(valor.get<std::string>()));
    return r;
}

// Keys come in the object's own iteration order, so comparing the result with a list also checks
// the order.
QStringList Chaves(const TJson& AObjeto) {
    QStringList chaves;
    for (const auto& [chave, valor] : AObjeto.items())
        chaves << JsonParaTexto(chave);
    return chaves;
}

QString Texto(const TJson& AObjeto, const char* AChave) {
    return JsonTexto(AObjeto, QString::fromLatin1(AChave));
}

// A missing key, a value that isn't an array and an empty array all give an empty list. Tests that
// need to tell them apart look at the key itself. The items must be strings, otherwise get throws.
QStringList Lista(const TJson& AObjeto, const char* AChave) {
    QStringList lista;
    if (const TJson* v = JsonValor(AObjeto, QString::fromLatin1(AChave)); v && v->is_array())
        for (const TJson& item : *v)
            lista << JsonParaTexto(item.get<std::string>());
    return lista;
}

} // namespace

// QtTest runs the slots in the order declared and calls a test once for each row built by the slot
// of the same name ending in _data.
class TTesteGravacaoSocio : public QObject {
    Q_OBJECT

private slots:
    void derivados_data();
    void derivados();
    void statusPadrao_data();
    void statusPadrao();
    void pendencias_data();
    void pendencias();
    void idade_data();
    void idade();
    void chavesDoIndice();
    void fotoSoQuandoMuda();
    void novoSocio();
    void copiaAtual();
    void lote();
};

void TTesteGravacaoSocio::derivados_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("busca");
    QTest::addColumn<QStringList>("partes");
    QTest::addColumn<QString>("primeiro");
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QString>("prefixo");

    // Outer blanks are dropped and inner runs shrink to one, so the search text is "maria da
    // silva". The two-letter "da" still counts as a name part.
    QTest::newRow("blanks") << "  Maria  da   Silva  "
                            << "123.456.789-01"
                            << "maria da silva" << QStringList{"maria", "da", "silva"} << "maria"
                            << "12345678901"
                            << "123";
    // The single letter "e" is left out of the parts but stays in the search text. A number with
    // only two digits gives a prefix of two.
    QTest::newRow("one letter left out")
        << "Ana e Conceição"
        << "12"
        << "ana e conceicao" << QStringList{"ana", "conceicao"} << "ana"
        << "12"
        << "12";
    QTest::newRow("one word") << "JOSÉ"
                              << ""
                              << "jose" << QStringList{"jose"} << "jose"
                              << ""
                              << "";
    // An empty name gives an empty search text and no parts, not a list with one empty part. The
    // digits don't depend on the name: "1234" gives the prefix "123".
    QTest::newRow("no name") << ""
                             << "1234"
                             << "" << QStringList{} << ""
                             << "1234"
                             << "123";
}

void TTesteGravacaoSocio::derivados() {
    QFETCH(QString, nome);
    QFETCH(QString, cpf);
    QFETCH(QString, busca);
    QFETCH(QStringList, partes);
    QFETCH(QString, primeiro);
    QFETCH(QString, digitos);
    QFETCH(QString, prefixo);

    TRegistro r(Socio(), QStringLiteral("s1"), TJson());
    r.Definir(QStringLiteral("nome"), nome);
    r.Definir(QStringLiteral("cpf"), cpf);
    // The expected "pa-c 12" shows the outer blanks removed, the case lowered and the cedilla
    // folded to c, while the hyphen and the inner space stay.
    r.Definir(QStringLiteral("rgp"), QStringLiteral(" PA-Ç 12 "));
    const TGravacaoSocio g(QStringLiteral("T1"), r);
    const TJson ficha = g.Ficha();
    const TJson indice = g.Indice();
    // The document and the index entry must agree on these derived fields, so both go through the
    // same checks.
    for (const TJson* d : {&ficha, &indice}) {
        QCOMPARE(Texto(*d, "nomeBusca"), busca);
        QCOMPARE(Lista(*d, "nomeParts"), partes);
        QCOMPARE(Texto(*d, "cpfDigits"), digitos);
        QCOMPARE(Texto(*d, "rgpBusca"), QStringLiteral("pa-c 12"));
        QCOMPARE(Texto(*d, "tenantId"), QStringLiteral("T1"));
        // Checked first because a failing QCOMPARE returns, which keeps the next line from
        // dereferencing a null pointer.
        QCOMPARE(JsonValor(*d, QStringLiteral("updatedAt")) != nullptr, true);
        // Equality works only if TLote::Agora() gives the same value on every call, as a fixed
        // marker does; a clock reading could differ between the two calls.
        QCOMPARE(*JsonValor(*d, QStringLiteral("updatedAt")), TLote::Agora());
    }
    // The first word and the three-digit prefix are checked on the index entry only.
    QCOMPARE(Texto(indice, "nomePrimeiro"), primeiro);
    QCOMPARE(Texto(indice, "cpfPrefix3"), prefixo);
}

void TTesteGravacaoSocio::statusPadrao_data() {
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("mudancas");
    QTest::addColumn<QString>("status");

    QTest::newRow("new without status") << ""
                                        << R"({"nome":"Ana"})"
                                        << "Ativo";
    // An empty stored status is treated like a missing one, so saving a change of name also fills
    // in "Ativo".
    QTest::newRow("stored empty status") << R"({"nome":"Ana","statusMatricula":""})"
                                         << R"({"nome":"Ana Maria"})"
                                         << "Ativo";
    QTest::newRow("stored status kept") << R"({"nome":"Ana","statusMatricula":"Suspenso"})"
                                        << R"({"nome":"Ana Maria"})"
                                        << "Suspenso";
    QTest::newRow("typed status") << R"({"nome":"Ana"})"
                                  << R"({"statusMatricula":"Cancelado"})"
                                  << "Cancelado";
}

void TTesteGravacaoSocio::statusPadrao() {
    QFETCH(QString, original);
    QFETCH(QString, mudancas);
    QFETCH(QString, status);
    const auto r = Registro(original, mudancas);
    const TGravacaoSocio g(QStringLiteral("T1"), *r);
    // All three outputs must carry the same status, even where the user didn't touch it: the
    // stored "Suspenso" appears in Ficha() as well.
    QCOMPARE(Texto(g.Resultado(), "statusMatricula"), status);
    QCOMPARE(Texto(g.Ficha(), "statusMatricula"), status);
    QCOMPARE(Texto(g.Indice(), "statusMatricula"), status);
}

void TTesteGravacaoSocio::pendencias_data() {
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("atual"); // the document as stored now; empty: as loaded
    QTest::addColumn<QString>("mudancas");
    QTest::addColumn<QStringList>("campos"); // empty: no "pendenciaOrgaos" written
    QTest::addColumn<QString>("desde");      // "novo": now; otherwise the value kept

    QTest::newRow("first change") << R"({"cidade":"Bragança"})"
                                  << ""
                                  << R"({"cidade":"Belém"})" << QStringList{"cidade"} << "novo";
    // cidade is already on the list, so its name isn't repeated, and desde keeps the time of the
    // first pending change instead of moving to now.
    QTest::newRow("second change keeps desde and name")
        << R"({"cidade":"Belém","pendenciaOrgaos":{"campos":["cidade"],"desde":"2024-01-02T03:04:05.006Z"}})"
        << ""
        << R"({"cidade":"Capanema"})" << QStringList{"cidade"} << "2024-01-02T03:04:05.006Z";
    // Names already stored come first and keep their spelling, "UF" in capitals here; the newly
    // changed field is added after them. The stored desde is carried over without being parsed, so
    // "X" survives.
    QTest::newRow("stored names first")
        << R"({"nome":"Ana","uf":"PA","pendenciaOrgaos":{"campos":["UF"],"desde":"X"}})"
        << ""
        << R"({"nome":"Ana Maria"})" << QStringList{"UF", "nome"} << "X";
    // The typed order is email, nome, endereco, but the list follows a fixed order of its own. It
    // holds display names, not keys: endereco becomes "endereço" and email becomes "e-mail".
    QTest::newRow("order of the watched table")
        << R"({"nome":"Ana","email":"a@b.c","endereco":"Rua A"})"
        << ""
        << R"({"email":"z@b.c","nome":"Ana Maria","endereco":"Rua B"})"
        << QStringList{"nome", "endereço", "e-mail"} << "novo";
    // Filling in a field that had no value is not a pending change. The next two rows expect the
    // same when the old value is empty or null.
    QTest::newRow("first e-mail") << R"({"nome":"Ana"})"
                                  << ""
                                  << R"({"email":"a@b.c"})" << QStringList{} << "";
    QTest::newRow("empty before") << R"({"nome":"Ana","email":""})"
                                  << ""
                                  << R"({"email":"a@b.c"})" << QStringList{} << "";
    QTest::newRow("null before") << R"({"nome":"Ana","email":null})"
                                 << ""
                                 << R"({"email":"a@b.c"})" << QStringList{} << "";
    QTest::newRow("field not watched") << R"({"nome":"Ana","apelido":"Preta"})"
                                       << ""
                                       << R"({"apelido":"Neném"})" << QStringList{} << "";
    // The old value is taken from the document as stored now, not as loaded. Against the loaded
    // empty cidade this would be a first value; against "Vigia" it is a change, so it becomes
    // pending.
    QTest::newRow("filled meanwhile by another client")
        << R"({"nome":"Ana","cidade":""})"
        << R"({"nome":"Ana","cidade":"Vigia"})"
        << R"({"cidade":"Belém"})" << QStringList{"cidade"} << "novo";
    // The list that appeared after loading is extended, not replaced: celular stays first, bairro
    // follows, and desde remains "D".
    QTest::newRow("pending list added meanwhile")
        << R"({"nome":"Ana","bairro":"Centro"})"
        << R"({"nome":"Ana","bairro":"Centro","pendenciaOrgaos":{"campos":["celular"],"desde":"D"}})"
        << R"({"bairro":"Aldeia"})" << QStringList{"celular", "bairro"} << "D";
    // A new member has no earlier values to differ from, so no list is written even though watched
    // fields are filled.
    QTest::newRow("new member") << ""
                                << ""
                                << R"({"nome":"Ana","cidade":"Belém"})" << QStringList{} << "";
}

void TTesteGravacaoSocio::pendencias() {
    QFETCH(QString, original);
    QFETCH(QString, atual);
    QFETCH(QString, mudancas);
    QFETCH(QStringList, campos);
    QFETCH(QString, desde);

    const auto r = Registro(original, mudancas);
    // Taken before the object is built, as the lower bound for a fresh desde. One millisecond is
    // subtracted here and one more second in the final check, which leaves room for rounding.
    const QDateTime antes = QDateTime::currentDateTimeUtc().addMSecs(-1);
    // The two-argument constructor leaves the loaded document as the point of comparison; the
    // third argument supplies the copy stored now.
    const auto g = atual.isEmpty()
                       ? std::make_unique<TGravacaoSocio>(QStringLiteral("T1"), *r)
                       : std::make_unique<TGravacaoSocio>(QStringLiteral("T1"), *r, Objeto(atual));
    const TJson ficha = g->Ficha();
    const TJson* pendencia = JsonObjeto(ficha, QStringLiteral("pendenciaOrgaos"));
    // When nothing is pending the key has to be missing altogether; an empty list would not pass.
    if (campos.isEmpty()) {
        QVERIFY(JsonValor(ficha, QStringLiteral("pendenciaOrgaos")) == nullptr);
        return;
    }
    QVERIFY(pendencia != nullptr);
    QCOMPARE(Chaves(*pendencia), (QStringList{"campos", "desde"}));
    QCOMPARE(Lista(*pendencia, "campos"), campos);
    const QString valor = Texto(*pendencia, "desde");
    if (desde != QLatin1String("novo")) {
        QCOMPARE(valor, desde);
        return;
    }
    // A fresh desde is UTC text with exactly three decimals and a final Z, such as
    // 2024-01-02T03:04:05.006Z. The Z also makes fromString read it as UTC, as the bounds are.
    static const QRegularExpression forma(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
    QVERIFY2(forma.match(valor).hasMatch(), qPrintable(valor));
    const QDateTime momento = QDateTime::fromString(valor, Qt::ISODateWithMs);
    QVERIFY(momento >= antes.addSecs(-1) && momento <= QDateTime::currentDateTimeUtc());
}

void TTesteGravacaoSocio::idade_data() {
    QTest::addColumn<QString>("nascimento");
    QTest::addColumn<QString>("idade"); // JSON text of the value written

    const QDate hoje = QDate::currentDate();
    QTest::newRow("thirty today") << hoje.addYears(-30).toString(QStringLiteral("dd/MM/yyyy"))
                                  << "30";
    // Born one day later than exactly thirty years ago, so the birthday is tomorrow and the age is
    // still 29.
    QTest::newRow("thirty tomorrow")
        << hoje.addYears(-30).addDays(1).toString(QStringLiteral("dd/MM/yyyy")) << "29";
    // 31 February is not a date, so the age is written as an empty string. The birth date three
    // days ahead gives the same, not a negative number.
    QTest::newRow("unreadable") << "31/02/1980"
                                << R"("")";
    QTest::newRow("future") << hoje.addDays(3).toString(QStringLiteral("dd/MM/yyyy")) << R"("")";
}

void TTesteGravacaoSocio::idade() {
    QFETCH(QString, nascimento);
    QFETCH(QString, idade);
    TRegistro r(Socio(), QStringLiteral("s1"),
                Objeto(R"({"nome":"Ana","nascimento":"1950-01-01"})"));
    // The typed date is day first, while the stored one is in ISO form.
    r.Definir(QStringLiteral("nascimento"), nascimento);
    const TJson ficha = TGravacaoSocio(QStringLiteral("T1"), r).Ficha();
    // Comparing the JSON text also checks the type: the number 30 dumps as 30, the string would
    // dump with quotes.
    QCOMPARE(QString::fromStdString(ficha.at("idade").dump()), idade);

    // The age is recalculated only when the birth date changes. Here just the name is set, so no
    // age may be written, although the original has a birth date.
    TRegistro semMudar(Socio(), QStringLiteral("s1"), Objeto(R"({"nascimento":"1950-01-01"})"));
    semMudar.Definir(QStringLiteral("nome"), QStringLiteral("Ana"));
    QVERIFY(!TGravacaoSocio(QStringLiteral("T1"), semMudar).Ficha().contains("idade"));
}

void TTesteGravacaoSocio::chavesDoIndice() {
    // The original uses alternative keys for many fields, such as filiacao1, alcunha and fone. The
    // entry must find the values under these names and write them under its own, as the checks
    // below show one by one.
    const auto r = Registro(
        R"({"nome":"Ana Souza","cpf":"12345678901","rgp":"PA1","matricula":"0042",
            "situacaoRgp":"Ativo","estadoSaude":"Apto","filiacao1":"José Souza","mae":"Maria",
            "companheira":"Rita","alcunha":"Preta","localidade":"Vila","cidade":"Bragança",
            "bairro":"Centro","ocupacao":"Pescadora","fone":"(91) 3425-1187",
            "email":"ANA@EXEMPLO.COM.BR","fotoPerfil":"data:image/jpeg;base64,AAAA"})",
        R"({"nome":"Ana Souza Lima"})");
    const TJson e = TGravacaoSocio(QStringLiteral("T1"), *r).Indice();
    // Compares the complete set of keys and their order, so a key added to the entry or removed
    // from it fails here until the shared list is updated as well.
    QCOMPARE(Chaves(e), ChavesDoIndiceDoSocio);
    QCOMPARE(Texto(e, "representadoId"), QStringLiteral("s1"));
    QCOMPARE(Texto(e, "nome"), QStringLiteral("Ana Souza Lima"));
    // The number stays text, which keeps its leading zeros.
    QCOMPARE(Texto(e, "matricula"), QStringLiteral("0042"));
    QCOMPARE(Texto(e, "statusRgp"), QStringLiteral("Ativo"));
    QCOMPARE(Texto(e, "condicaoTrabalho"), QStringLiteral("Apto"));
    QCOMPARE(Texto(e, "nomePai"), QStringLiteral("José Souza"));
    QCOMPARE(Texto(e, "nomePaiBusca"), QStringLiteral("jose souza"));
    QCOMPARE(Texto(e, "nomeMae"), QStringLiteral("Maria"));
    QCOMPARE(Texto(e, "conjuge"), QStringLiteral("Rita"));
    QCOMPARE(Texto(e, "apelido"), QStringLiteral("Preta"));
    // One source field feeds two keys: cidade fills both municipio and cidade.
    QCOMPARE(Texto(e, "municipio"), QStringLiteral("Bragança"));
    QCOMPARE(Texto(e, "cidade"), QStringLiteral("Bragança"));
    QCOMPARE(Texto(e, "profissao"), QStringLiteral("Pescadora"));
    QCOMPARE(Texto(e, "celular"), QStringLiteral("(91) 3425-1187"));
    // Punctuation and the space are removed, so "(91) 3425-1187" becomes the ten digits
    // 9134251187.
    QCOMPARE(Texto(e, "celularDigits"), QStringLiteral("9134251187"));
    QCOMPARE(Texto(e, "email"), QStringLiteral("ana@exemplo.com.br"));
}

void TTesteGravacaoSocio::fotoSoQuandoMuda() {
    auto r = Registro(R"({"nome":"Ana","fotoPerfil":"data:image/jpeg;base64,AAAA"})",
                      R"({"nome":"Ana Maria"})");
    // The stored photo is unchanged, so it isn't copied into the entry again.
    QVERIFY(!TGravacaoSocio(QStringLiteral("T1"), *r).Indice().contains("fotoPerfil"));
    r->TrocarImagem(QByteArray("\xFF\xD8\xFF", 3));
    const TJson e = TGravacaoSocio(QStringLiteral("T1"), *r).Indice();
    // The three bytes FF D8 FF encode to the four characters "/9j/" without padding, and the entry
    // holds them as a data URL.
    QCOMPARE(Texto(e, "fotoPerfil"), QStringLiteral("data:image/jpeg;base64,/9j/"));
    // A changed photo is added after the usual keys, so their order stays as it is without one.
    QCOMPARE(Chaves(e).constLast(), QStringLiteral("fotoPerfil"));
}

void TTesteGravacaoSocio::novoSocio() {
    const auto r = Registro({}, R"({"nome":"Ana","cpf":"12345678901"})");
    const TJson ficha = TGravacaoSocio(QStringLiteral("T1"), *r).Ficha();
    QCOMPARE(ficha.at("createdAt"), TLote::Agora());
    QCOMPARE(ficha.at("tenantScoped"), TJson(true));
    // Every catalogue key travels, untouched ones empty; the password only when typed.
    for (const TCampoRegistro* campo : Socio()->Campos())
        if (campo->Tipo() != tcSenha)
            QVERIFY2(ficha.contains(JsonChave(campo->Chave())), qPrintable(campo->Chave()));
    QCOMPARE(Texto(ficha, "cidade"), QString());

    // A record still marked new whose document was stored meanwhile keeps its creation time.
    const TJson depois =
        TGravacaoSocio(QStringLiteral("T1"), *r, Objeto(R"({"nome":"Ana","createdAt":"C"})"))
            .Ficha();
    // The third argument shows that the document already exists, so createdAt is left out; writing
    // it would replace the stored "C".
    QVERIFY(!depois.contains("createdAt"));
}

void TTesteGravacaoSocio::copiaAtual() {
    // Loaded: apelido Preta. Meanwhile another client changed apelido and bairro; the user
    // changed only the name.
    const auto r = Registro(R"({"nome":"Ana","apelido":"Preta","bairro":"Centro"})",
                            R"({"nome":"Ana Maria"})");
    const TGravacaoSocio g(QStringLiteral("T1"), *r,
                           Objeto(R"({"nome":"Ana","apelido":"Neném","bairro":"Aldeia"})"));
    const TJson ficha = g.Ficha();
    // Fields the user didn't touch are not written, so saving with old values on screen doesn't
    // undo what the other client stored.
    QVERIFY(!ficha.contains("apelido"));
    QVERIFY(!ficha.contains("bairro"));
    QCOMPARE(Texto(ficha, "nome"), QStringLiteral("Ana Maria"));
    const TJson e = g.Indice();
    // The entry is built from the copy stored now with the user's changes on top. Built from the
    // loaded values it would bring "Preta" and "Centro" back into the search.
    QCOMPARE(Texto(e, "apelido"), QStringLiteral("Neném"));
    QCOMPARE(Texto(e, "bairro"), QStringLiteral("Aldeia"));
    QCOMPARE(Texto(e, "nome"), QStringLiteral("Ana Maria"));
    QCOMPARE(Texto(g.Resultado(), "apelido"), QStringLiteral("Neném"));
}

void TTesteGravacaoSocio::lote() {
    const auto r = Registro(R"({"nome":"Ana"})", R"({"nome":"Ana Maria"})");
    const TJson j = TGravacaoSocio(QStringLiteral("T1"), *r)
                        .Lote(QStringLiteral("tenants/T1/representados/s1"),
                              QStringLiteral("tenants/T1/search_index_representados/s1"))
                        ->ParaJson();
    QCOMPARE(Chaves(j), QStringList{"escritas"});
    const TJson& escritas = j.at("escritas");
    // Exactly two writes, the member's document first and the search entry second, each at the
    // path given to Lote().
    QCOMPARE(escritas.size(), std::size_t(2));
    QCOMPARE(escritas[0].at("caminho").get<std::string>(), "tenants/T1/representados/s1");
    QCOMPARE(escritas[1].at("caminho").get<std::string>(),
             "tenants/T1/search_index_representados/s1");
    for (const TJson& w : escritas) {
        QCOMPARE(w.at("tipo").get<std::string>(), "set");
        // Merging is what lets Ficha() leave fields out: a plain set would replace the document
        // and drop all that is not in the write.
        QCOMPARE(w.at("merge"), TJson(true));
    }
}

QTEST_GUILESS_MAIN(TTesteGravacaoSocio)
#include "tGravacaoSocio.moc"
