// The running local backend against requests meant to change state through reads, to store
// altered numbers, to take threads and memory with huge lists, and to slip past the access
// rules (sessions after a new password, the debit exception, look-alike logins).

#include "tests/server/apoio/uServidorTeste.h"

#include <QtTest>

namespace {

// Qt writes std::string as UTF-8, so an accented or Cyrillic login reaches the server as its UTF-8
// bytes.
std::string Texto(const QString& ATexto) {
    return ATexto.toStdString();
}

// ANumero copies of AModelo with the fields "c0", "c1"...
TJson Lista(int ANumero, const TJson& AModelo) {
    // Starts as an array, not null, so a count of 0 still sends an empty list. The field name set
    // below replaces a "campo" the model may carry.
    TJson lista = TJson::array();
    for (int i = 0; i < ANumero; ++i) {
        TJson item = AModelo;
        item["campo"] = "c" + std::to_string(i);
        lista.push_back(item);
    }
    return lista;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one server and one tenant,
// so what one slot writes is there for the next. The index counts in indices, the passwords
// changed later and the logins created by loginsParecidos all depend on that order.
class TTesteDefesas : public QObject {
    Q_OBJECT

    TServidorTeste FServidor;
    // Filled once by initTestCase. The passwords held here are not refreshed when a test changes
    // one on the server.
    TTenantTeste FTenant;
    // Access token of each login, kept from its first use. An entry is never dropped, so tests
    // that end a session open their own with Entrar instead of ending one kept here.
    std::map<QString, std::string> FAcessos;

    // Logs in on the first call for a login and answers from the map afterwards. The reference
    // stays valid while other logins are added, because std::map does not move its entries.
    const std::string& Acesso(const QString& ALogin) {
        auto it = FAcessos.find(ALogin);
        if (it == FAcessos.end()) {
            const auto& u = FTenant.Usuario(ALogin);
            it = FAcessos
                     .emplace(ALogin, FServidor.Entrar(FTenant.Codigo, u.Login, u.Senha)["acesso"]
                                          .get<std::string>())
                     .first;
        }
        return it->second;
    }
    std::string Caminho(const QString& ARelativo) { return Texto(FTenant.Caminho(ARelativo)); }
    // Takes the query by value because it replaces the short path with the tenant's full one. A
    // query that names no path goes to "representados".
    TRespostaTeste Consultar(TJson AConsulta, const QString& ALogin) {
        AConsulta["caminho"] = Caminho(
            QString::fromStdString(AConsulta.value("caminho", std::string("representados"))));
        return FServidor.Post("/v1/store/query", AConsulta, Acesso(ALogin));
    }
    // Unlike Consultar, expects full paths, already built with Caminho.
    TRespostaTeste Ler(const TJson& ACaminhos, const QString& ALogin = "admin") {
        return FServidor.Post("/v1/store/get", {{"caminhos", ACaminhos}}, Acesso(ALogin));
    }
    // Gives null for a document that does not exist, which callers test with is_null(). A refused
    // read throws instead, so it can't be taken for a missing document.
    TJson Documento(const std::string& ACaminho) {
        TRespostaTeste r = Ler(TJson::array({ACaminho}));
        if (r.Status != 200)
            throw std::runtime_error("leitura recusada: " + r.Corpo);
        return r.Json["docs"][0]["dados"];
    }
    // A logged-in reader is still served.
    void ConferirAtendido() {
        // A failing QCOMPARE here marks the test as failed but returns only from this helper; the
        // calling slot goes on.
        QCOMPARE(Documento(Caminho("representados/m1")).value("nome", std::string()),
                 std::string("Maria"));
    }
    // Gives an empty string when the answer carries no error object, so a comparison fails with a
    // readable message instead of an exception.
    static std::string Codigo(const TRespostaTeste& AResposta) {
        if (!AResposta.Json.is_object() || !AResposta.Json.contains("error"))
            return {};
        return AResposta.Json["error"].value("code", std::string());
    }

private slots:
    void initTestCase() {
        // A failure in initTestCase makes Qt Test skip the other slots, so they don't run without
        // a server.
        QVERIFY2(FServidor.Disponivel(), qPrintable(FServidor.Erro()));
        // "caixa" is listed with rights to read members and to read and edit monthly fees, but
        // none to edit members. Its writes in debitoSoEmExistente therefore rest on the debit
        // exception alone.
        FTenant = FServidor.NovoTenant(
            {{"admin", "administrador"},
             {"consulta", "consulta"},
             {"caixa",
              "operador",
              {"representados.ler", "mensalidades.ler", "mensalidades.editar"}},
             {"operador", "operador"},
             {"outro", "operador"},
             {"jos\u00e9", "operador"}},
            TJson::array({{{"caminho", "representados/m1"},
                           {"dados", {{"nome", "Maria"}, {"cidade", "Natal"}}}},
                          {{"caminho", "representados/m2"},
                           {"dados", {{"nome", "João"}, {"cidade", "Recife"}}}},
                          {{"caminho", "mensalidades/x1"},
                           {"dados", {{"representadoId", "m1"}, {"status", "aberta"}}}}}));
    }

    // Reads by a read-only user and refused queries leave the index list as it was; a user who
    // may write gets an index on demand, a bounded number of them.
    void indices() {
        // The baseline: compared whole after the refused queries, then by size once indexes are
        // added.
        const TJson antes = FServidor.Indices(FTenant.TenantId);
        // The program's own fields are indexed from the first write.
        QVERIFY(antes.dump().find("=representadoId") != std::string::npos);

        // "cidade" has no index yet. The same query is refused to the reader, served to the admin,
        // then served to the reader, so the index is the only thing that changes between its two
        // requests.
        const TJson cidade = {
            {"filtros", {{{"campo", "cidade"}, {"op", "=="}, {"valor", "Natal"}}}}};
        TRespostaTeste r = Consultar(cidade, "consulta");
        QCOMPARE(r.Status, 400);
        QCOMPARE(Codigo(r), std::string("failed-precondition"));
        // The same reader is served on an indexed field, which shows that the refusal above came
        // from the missing index and not from the user's role.
        r = Consultar({{"caminho", "mensalidades"},
                       {"filtros", {{{"campo", "representadoId"}, {"op", "=="}, {"valor", "m1"}}}}},
                      "consulta");
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Json["docs"].size(), std::size_t(1));
        // Sent as admin, who may cause an index to be made. The unchanged list afterwards shows
        // that a refused query leaves none behind.
        const TJson recusadas[] = {
            {{"ordem", Lista(64, TJson::object())}},
            {{"filtros", Lista(2000, {{"op", "=="}, {"valor", "x"}})}},
            {{"filtros", {{{"campo", "cidade"}, {"op", "<"}, {"valor", "x"}}}}},
            {{"ordem", {{{"campo", "cidade"}}}}, {"limite", -1}},
        };
        for (const auto& q : recusadas)
            QCOMPARE(Consultar(q, "admin").Status, 400);
        QCOMPARE(FServidor.Indices(FTenant.TenantId), antes);

        r = Consultar(cidade, "admin");
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Json["docs"].size(), std::size_t(1));
        // Exactly one index for one new field; the reader's query that follows uses it and adds
        // nothing.
        QCOMPARE(FServidor.Indices(FTenant.TenantId).size(), antes.size() + 1);
        // The same field is then open to the reader too.
        QCOMPARE(Consultar(cidade, "consulta").Status, 200);

        // The collection takes 16 fields on demand, then refuses more.
        for (int i = 1; i < 16; ++i)
            QCOMPARE(Consultar({{"ordem", {{{"campo", "f" + std::to_string(i)}}}}}, "admin").Status,
                     200);
        // "cidade" took the first place and f1 to f15 the next fifteen, which makes 16. This is
        // the seventeenth field.
        r = Consultar({{"ordem", {{{"campo", "f16"}}}}}, "admin");
        QCOMPARE(r.Status, 400);
        // The 16 accepted fields are counted and the refused f16 is not.
        QCOMPARE(FServidor.Indices(FTenant.TenantId).size(), antes.size() + 16);
        ConferirAtendido();
    }

    // Numbers are kept as sent, or refused; never stored altered.
    void numeros_data() {
        // Both columns are text, so no number type in the test can round a value before it is sent
        // or compared.
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("guardado"); // empty: refused with 400
        // 2^64 - 1, the last value an unsigned 64-bit integer holds. The row "beyond 64 bits" is
        // one more, which a fallback to double would store rounded.
        QTest::newRow("largest unsigned") << "18446744073709551615"
                                          << "18446744073709551615";
        QTest::newRow("smallest integer") << "-9223372036854775808"
                                          << "-9223372036854775808";
        QTest::newRow("money") << "1234.5678"
                               << "1234.5678";
        // A double keeps the sign of zero, so "-0.0" can come back as sent. An integer has no
        // negative zero, so "-0" below would lose its sign and is refused.
        QTest::newRow("negative zero fraction") << "-0.0"
                                                << "-0.0";
        // The value is kept, not the spelling: 1.5e3 is written back as 1500.0.
        QTest::newRow("exponent") << "1.5e3"
                                  << "1500.0";
        QTest::newRow("beyond 64 bits") << "18446744073709551616"
                                        << "";
        QTest::newRow("below 64 bits") << "-9223372036854775809"
                                       << "";
        QTest::newRow("30 digits") << "123456789012345678901234567890"
                                   << "";
        QTest::newRow("negative zero") << "-0"
                                       << "";
        // Twenty significant digits, while a double keeps about 17, so storing it would drop the
        // last ones.
        QTest::newRow("more digits than a double") << "0.12345678901234567890"
                                                   << "";
        // Below the smallest double above zero, about 4.9e-324, so it would turn into 0.
        QTest::newRow("too small for a double") << "1e-400"
                                                << "";
    }
    void numeros() {
        QFETCH(QString, numero);
        QFETCH(QString, guardado);
        // The row name in hex gives each row its own document and keeps spaces out of the path:
        // "money" becomes "n6d6f6e6579".
        const std::string caminho =
            Caminho("representados/n" + QByteArray(QTest::currentDataTag()).toHex());
        // Built as text: the number must reach the server exactly as written here.
        const std::string corpo = "{\"escritas\":[{\"tipo\":\"set\",\"caminho\":\"" + caminho +
                                  "\",\"dados\":{\"n\":" + Texto(numero) + "}}]}";
        TRespostaTeste r = FServidor.Pedir("POST", "/v1/store/commit", corpo, Acesso("admin"));
        // A refusal must also leave nothing behind, so the document is read back and has to be
        // missing.
        if (guardado.isEmpty()) {
            QCOMPARE(r.Status, 400);
            QCOMPARE(Codigo(r), std::string("invalid-argument"));
            QVERIFY(Documento(caminho).is_null());
        } else {
            QCOMPARE(r.Status, 200);
            // Compared as text, because as numbers -0.0 and 0.0 are equal and a lost sign would go
            // unseen.
            QCOMPARE(QString::fromStdString(Documento(caminho)["n"].dump()), guardado);
        }
    }

    // Huge lists in one query are refused at once; sizes the program uses are served.
    void limitesDaConsulta_data() {
        // The first three columns are list lengths; each refused row makes just one of them large,
        // so its 400 can be traced to that list.
        QTest::addColumn<int>("filtros");
        QTest::addColumn<int>("ordem");
        QTest::addColumn<int>("campos");
        QTest::addColumn<int>("status");
        QTest::newRow("300,000 projected names") << 0 << 0 << 300000 << 400;
        QTest::newRow("2,000 filters") << 2000 << 0 << 0 << 400;
        QTest::newRow("64 order fields") << 0 << 64 << 0 << 400;
        QTest::newRow("what the program sends") << 0 << 1 << 8 << 200;
    }
    void limitesDaConsulta() {
        QFETCH(int, filtros);
        QFETCH(int, ordem);
        QFETCH(int, campos);
        QFETCH(int, status);
        // One order field is sent as "__name__" and not as c0. By now indices has used up the 16
        // on-demand fields of this collection, so a new field name would be refused for that
        // reason and not for its size.
        TJson q = {{"filtros", Lista(filtros, {{"op", "=="}, {"valor", "x"}})},
                   {"ordem", ordem == 1 ? TJson::array({{{"campo", "__name__"}}})
                                        : Lista(ordem, TJson::object())}};
        TJson nomes = TJson::array();
        for (int i = 0; i < campos; ++i)
            nomes.push_back("campo" + std::to_string(i));
        q["campos"] = nomes;
        TRespostaTeste r = Consultar(q, "admin");
        QCOMPARE(r.Status, status);
        if (status == 400)
            QCOMPARE(Codigo(r), std::string("invalid-argument"));
        ConferirAtendido();
    }

    // A path asked for again counts once; an answer beyond the size limit is refused whole.
    void leituraRepetida() {
        const std::string grande = Caminho("representados/grande");
        // 5 << 20 is 5,242,880 characters, so a few copies in one answer already make tens of
        // megabytes.
        TJson dados = {{"texto", std::string(5 << 20, 'x')}};
        QCOMPARE(
            FServidor
                .Post("/v1/store/commit",
                      {{"escritas", {{{"tipo", "set"}, {"caminho", grande}, {"dados", dados}}}}},
                      Acesso("admin"))
                .Status,
            200);
        // One document for the path count, but the answer would repeat it 5,000 times, about
        // 25,000 MiB. Hence 413, the size limit, and not 400.
        TRespostaTeste r = Ler(TJson(std::vector<std::string>(5000, grande)));
        QCOMPARE(r.Status, 413);
        QCOMPARE(Codigo(r), std::string("resource-exhausted"));
        // Three copies, about 15 MiB, fit. The answer still has one entry for each path asked,
        // repeats included.
        r = Ler(TJson(std::vector<std::string>(3, grande)));
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Json["docs"].size(), std::size_t(3));
        QCOMPARE(r.Json["docs"][2]["dados"], dados);

        // Ten different documents of 5 MiB are past the limit too.
        std::vector<std::string> grandes;
        // One commit per document, so each request carries about 5 MiB and only the later read
        // adds up to 50.
        for (int i = 0; i < 10; ++i) {
            grandes.push_back(Caminho("representados/grande" + QString::number(i)));
            QCOMPARE(
                FServidor
                    .Post("/v1/store/commit",
                          {{"escritas",
                            {{{"tipo", "set"}, {"caminho", grandes.back()}, {"dados", dados}}}}},
                          Acesso("admin"))
                    .Status,
                200);
        }
        QCOMPARE(Ler(TJson(grandes)).Status, 413);

        // 6,000 entries of two paths are two documents; 5,001 different paths are too many.
        std::vector<std::string> dois;
        for (int i = 0; i < 6000; ++i)
            dois.push_back(Caminho(i % 2 ? "representados/m1" : "representados/m2"));
        r = Ler(TJson(dois));
        QCOMPARE(r.Status, 200);
        QCOMPARE(r.Json["docs"].size(), std::size_t(6000));
        // Entries come back in the order asked: 5999 is odd, so the last one is m1, Maria.
        QCOMPARE(r.Json["docs"][5999]["dados"]["nome"], TJson("Maria"));
        // These documents don't exist, so the answer would be small. The 400 comes from the number
        // of different paths.
        std::vector<std::string> muitos;
        for (int i = 0; i < 5001; ++i)
            muitos.push_back(Caminho("representados/d" + QString::number(i)));
        QCOMPARE(Ler(TJson(muitos)).Status, 400);
        ConferirAtendido();
    }

    // A new password set through the user function ends the user's sessions; other changes
    // leave them.
    void senhaEncerraSessoes_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("encerra");
        // Each row has its own user, since this one changes the password of "operador" and FTenant
        // goes on holding the old one.
        QTest::newRow("new password") << "operador"
                                      << "password" << true;
        QTest::newRow("new name") << "outro"
                                  << "nome" << false;
    }
    void senhaEncerraSessoes() {
        QFETCH(QString, login);
        QFETCH(QString, campo);
        QFETCH(bool, encerra);
        const auto& u = FTenant.Usuario(login);
        // A fresh login, because the test needs the "sessao" value as well as "acesso", and Acesso
        // keeps only the latter.
        TJson entrada = FServidor.Entrar(FTenant.Codigo, u.Login, u.Senha);
        const std::string acesso = entrada["acesso"];
        TJson pedido = {{"userId", Texto(u.Id)}};
        // The column "campo" names the single field to change, so the two rows send the same
        // request except for that field.
        pedido[Texto(campo)] = campo == "password" ? "senhaNova2025" : "Nome Novo";
        TRespostaTeste r =
            FServidor.Post("/v1/fn/updateTenantInternalUser", {{"data", pedido}}, Acesso("admin"));
        QCOMPARE(r.Status, 200);
        // One expected status for both checks below: the access token must stop working at once,
        // and the session must not be renewable either.
        const int esperado = encerra ? 401 : 200;
        QCOMPARE(
            FServidor.Post("/v1/store/get", {{"caminhos", {Caminho("representados/m1")}}}, acesso)
                .Status,
            esperado);
        QCOMPARE(FServidor.Post("/auth/renovar", {{"sessao", entrada["sessao"]}}).Status, esperado);
        if (encerra)
            FServidor.Entrar(FTenant.Codigo, u.Login, "senhaNova2025");
    }

    // Users who set their own new password keep the session they did it from, not the others.
    void propriaSenha() {
        // Sets the same password again, so the one in FTenant stays true for the admin logins in
        // entradaParecida.
        const auto& u = FTenant.Usuario("admin");
        const std::string atual = Acesso("admin");
        TJson outra = FServidor.Entrar(FTenant.Codigo, u.Login, u.Senha);
        // Sent with the token that Acesso keeps, the session that must survive. ConferirAtendido
        // then reads with that same token.
        TRespostaTeste r = FServidor.Post(
            "/v1/fn/updateTenantInternalUser",
            {{"data", {{"userId", Texto(u.Id)}, {"password", Texto(u.Senha)}}}}, atual);
        QCOMPARE(r.Status, 200);
        ConferirAtendido();
        QCOMPARE(FServidor
                     .Post("/v1/store/get", {{"caminhos", {Caminho("representados/m1")}}},
                           outra["acesso"])
                     .Status,
                 401);
        QCOMPARE(FServidor.Post("/auth/renovar", {{"sessao", outra["sessao"]}}).Status, 401);
    }

    // The debit exception updates an existing member; it never creates one.
    void debitoSoEmExistente_data() {
        QTest::addColumn<QStringList>("caminhos");
        QTest::addColumn<int>("status");
        QTest::newRow("existing member") << QStringList{"representados/m1"} << 200;
        QTest::newRow("missing member") << QStringList{"representados/novo"} << 403;
        QTest::newRow("missing search entry")
            << QStringList{"search_index_representados/novo"} << 403;
        // One write alone would be allowed and the other not. The commit must fail as a whole, so
        // m2 has to stay as it was.
        QTest::newRow("existing and missing")
            << QStringList{"representados/m2", "representados/novo"} << 403;
    }
    void debitoSoEmExistente() {
        QFETCH(QStringList, caminhos);
        QFETCH(int, status);
        const TJson antes = Documento(Caminho("representados/m2"));
        TJson escritas = TJson::array();
        // With merge, the two debit fields are added and the rest of the document stays; the
        // success branch checks this through "nome".
        for (const QString& c : caminhos)
            escritas.push_back(
                {{"tipo", "set"},
                 {"merge", true},
                 {"caminho", Caminho(c)},
                 {"dados", {{"debitoAtual", 12.5}, {"statusFinanceiro", "devendo"}}}});
        TRespostaTeste r =
            FServidor.Post("/v1/store/commit", {{"escritas", escritas}}, Acesso("caixa"));
        QCOMPARE(r.Status, status);
        if (status == 200) {
            TJson m1 = Documento(Caminho("representados/m1"));
            QCOMPARE(m1["nome"], TJson("Maria"));
            QCOMPARE(m1["debitoAtual"], TJson(12.5));
        } else {
            QVERIFY(Documento(Caminho("representados/novo")).is_null());
            QVERIFY(Documento(Caminho("search_index_representados/novo")).is_null());
            QCOMPARE(Documento(Caminho("representados/m2")), antes);
        }
    }

    // Logins that read the same are the same login.
    void loginsParecidos_data() {
        // 409 means the login reads as one already taken, 400 that it holds a character not
        // accepted in a new login.
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        QTest::newRow("decomposed accent") << QString("jose\u0301") << 409;
        QTest::newRow("other letter case") << "ADMIN" << 409;
        QTest::newRow("Cyrillic a") << QString("\u0430dmin") << 409;
        QTest::newRow("Cyrillic a and i") << QString("\u0430dm\u0456n") << 409;
        QTest::newRow("Greek alpha") << QString("\u03b1dmin") << 409;
        QTest::newRow("full-width letters") << QString("\uff41\uff44\uff4d\uff49\uff4e") << 409;
        QTest::newRow("zero-width space") << QString("admin\u200b") << 400;
        QTest::newRow("soft hyphen") << QString("adm\u00adin") << 400;
        QTest::newRow("control character") << QString("admin\x07") << 400;
        QTest::newRow("right-to-left mark") << QString("\u200fadmin") << 400;
        // This row and the next create real users. From here on "jose" and "josé" both exist, and
        // entradaParecida must still tell them apart.
        QTest::newRow("other login") << "admin2" << 200;
        QTest::newRow("without the accent") << "jose" << 200;
    }
    void loginsParecidos() {
        QFETCH(QString, login);
        QFETCH(int, status);
        // Only the login varies between rows, so the status depends on nothing else.
        TJson pedido = {{"nome", "Usuário Novo"},
                        {"username", Texto(login)},
                        {"perfil", "operador"},
                        {"password", "senhaBoa2025"}};
        TRespostaTeste r =
            FServidor.Post("/v1/fn/createTenantInternalUser", {{"data", pedido}}, Acesso("admin"));
        QCOMPARE(r.Status, status);
        if (status == 409)
            QCOMPARE(r.Json["error"]["message"], TJson("Este login já está em uso."));
    }

    // Entering with a look-alike form finds the one user it reads as.
    void entradaParecida_data() {
        QTest::addColumn<QString>("usuario"); // the user's login
        QTest::addColumn<QString>("digitado");
        QTest::newRow("decomposed accent") << QString("jos\u00e9") << QString("jose\u0301");
        QTest::newRow("Cyrillic a") << "admin" << QString("\u0430dmin");
        // Creating a login with this character is refused with 400, yet on entry it is ignored and
        // finds "admin".
        QTest::newRow("zero-width space") << "admin" << QString("ad\u200bmin");
        // Full-width capital A followed by plain capitals, so width and letter case are folded
        // together.
        QTest::newRow("full-width letters") << "admin" << QString("\uff21DMIN");
    }
    void entradaParecida() {
        QFETCH(QString, usuario);
        QFETCH(QString, digitado);
        const auto& u = FTenant.Usuario(usuario);
        TJson r = FServidor.Entrar(FTenant.Codigo, digitado, u.Senha);
        // Comparing the id shows which user was found, not only that someone got in.
        QCOMPARE(QString::fromStdString(r["result"]["internalUserId"].get<std::string>()), u.Id);
    }
};

// Runs on QCoreApplication, with no window system. The .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TTesteDefesas)
#include "tDefesas.moc"
