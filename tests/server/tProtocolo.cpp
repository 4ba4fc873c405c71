// The protocol against the running local backend, with the test's own HTTP client.

#include "tests/server/apoio/uServidorTeste.h"

#include <QRegularExpression>
#include <QtTest>

#include <set>

namespace {

// The two tokens that one login yields. Acesso goes in the Authorization header of store, storage
// and function calls. Sessao goes in the body of /auth/renovar and /auth/sair, and is refused when
// sent as a bearer token (see fichaInvalida).
struct TSessaoTeste {
    std::string Acesso, Sessao;
};

// Converts to UTF-8 bytes, the encoding the JSON bodies need, so accented text in names and
// messages survives the step from QString to std::string.
std::string Texto(const QString& ATexto) {
    return ATexto.toStdString();
}

// {T}: this test's tenant, {O}: another tenant.
std::string Trocar(QString ATexto, const TTenantTeste& ATenant, const TTenantTeste& AOutro) {
    // Both markers are replaced wherever they occur, so one text may name a tenant several times.
    // ATexto is a copy, which leaves the caller's template usable for the next row.
    ATexto.replace("{T}", ATenant.TenantId).replace("{O}", AOutro.TenantId);
    return ATexto.toStdString();
}

// The eight-byte PNG signature followed by the length and name of the first chunk, 16 bytes in
// all. The length starts with zero bytes, so a std::string built without an explicit size would
// stop after 8; callers pass 16.
const char* KPng = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR";

} // namespace

// Qt Test runs initTestCase once, then the private slots in the order they are declared, with
// cleanup after each function and each data row. The tests share one server, two tenants and the
// tokens in FSessoes, so a test that changes the canary, the clock or the tokens has to put them
// back for those that follow. Slots ending in _data only supply rows.
class TTesteProtocolo : public QObject {
    Q_OBJECT

    TServidorTeste FServidor;
    // FTenant is the tenant under test, with one user per profile or permission set. FOutro exists
    // so that requests made with FTenant's tokens can aim at documents and users they must not
    // reach.
    TTenantTeste FTenant, FOutro;
    // Tokens by login name, filled in initTestCase and replaced at the end of fichas. The users
    // "bloqueado" and "throttle" have no entry, so asking Acesso for them throws.
    std::map<QString, TSessaoTeste> FSessoes;
    // Token of a user of FOutro. ConferirIntacto needs it because FTenant's administrator gets 403
    // when reading the other tenant's documents.
    std::string FAcessoOutro;

    // Logs in with the credentials the fixture keeps for ALogin. The conversions to std::string
    // throw if either token is missing from the answer, so a half-complete login can't enter
    // FSessoes.
    TSessaoTeste Entrar(const QString& ALogin) {
        const auto& u = FTenant.Usuario(ALogin);
        TJson r = FServidor.Entrar(FTenant.Codigo, u.Login, u.Senha);
        return {r["acesso"].get<std::string>(), r["sessao"].get<std::string>()};
    }
    // Returns a reference into FSessoes. It stays valid when the entry gets new tokens, but then
    // shows the new value; take a copy to keep an old token.
    const std::string& Acesso(const QString& ALogin) { return FSessoes.at(ALogin).Acesso; }
    // Reads a single document. An empty AAcesso stands for the administrator's token, so a read
    // without credentials can't be made through this helper; tests that need one post directly.
    TJson Ler(const std::string& ACaminho, const std::string& AAcesso = {}) {
        TRespostaTeste r = FServidor.Post("/v1/store/get", {{"caminhos", {ACaminho}}},
                                          AAcesso.empty() ? Acesso("admin") : AAcesso);
        // Throws instead of using QCOMPARE, whose failure path returns without a value and so
        // doesn't fit a function that returns TJson.
        if (r.Status != 200)
            throw std::runtime_error("leitura recusada: " + r.Corpo);
        // One path was asked for, so the answer is the first entry. A missing document still has
        // an entry, with "dados" null; ConferirIntacto relies on that. The entry also carries
        // "atualizado", the version that preconditions compare.
        return r.Json["docs"][0];
    }
    std::string Caminho(const QString& ARelativo) { return Texto(FTenant.Caminho(ARelativo)); }
    // Sends a commit and hands back the whole response without judging it, because callers expect
    // refusals (403, 409) and even a lost connection (status 0) as well as 200. As in Ler, an
    // empty token means the administrator.
    TRespostaTeste Gravar(const TJson& AEscritas, const std::string& AAcesso = {},
                          const TJson& AVerificacoes = TJson::array()) {
        TJson corpo = {{"escritas", AEscritas}};
        // With no preconditions the key is left out altogether, so plain writes exercise the
        // shorter form of the body.
        if (!AVerificacoes.empty())
            corpo["verificacoes"] = AVerificacoes;
        return FServidor.Post("/v1/store/commit", corpo,
                              AAcesso.empty() ? Acesso("admin") : AAcesso);
    }
    // The canary must stay exactly as it was, and the intruder must never appear.
    void ConferirIntacto() {
        // A failed check in here returns only from this helper, and the calling test goes on. That
        // is why callers place it last.
        TJson canario = Ler(Caminho("representados/canario"));
        // The comparison is on the serialized text, so key order counts: "nome" must come before
        // "n", as in the write that created the document. A test that restores the canary has to
        // keep that order.
        QCOMPARE(QString::fromStdString(canario["dados"].dump()),
                 QString(R"({"nome":"Canário","n":1})"));
        // Null data means the document doesn't exist. The refused requests try to create exactly
        // this path, so a write that slipped through would show here.
        QVERIFY(Ler(Caminho("representados/intruso"))["dados"].is_null());
        QCOMPARE(
            QString::fromStdString(
                Ler(Texto(FOutro.Caminho("representados/alvo")), FAcessoOutro)["dados"].dump()),
            QString(R"({"nome":"Alvo"})"));
    }

private slots:
    void initTestCase() {
        // When initTestCase fails, Qt Test skips the test functions, so an unavailable server
        // gives one clear message in place of a failure per test.
        QVERIFY2(FServidor.Disponivel(), qPrintable(FServidor.Erro()));
        // Each user has a login and a profile, and some an explicit permission list. "caixa" may
        // read members but not edit them, which debito depends on; "rh" may edit users without
        // having a management profile, which usuarios depends on. The final false makes
        // "bloqueado" a blocked account.
        FTenant = FServidor.NovoTenant(
            {{"admin", "administrador"},
             {"gestor", "gestor"},
             {"consulta", "consulta"},
             {"caixa",
              "operador",
              {"representados.ler", "mensalidades.ler", "mensalidades.editar"}},
             {"bloqueado", "operador", {}, {}, {}, false},
             {"dono", "owner"},
             {"throttle", "operador"},
             {"rh", "operador", {"usuarios.ler", "usuarios.editar", "representados.ler"}}},
            TJson::array(
                {{{"caminho", "representados/canario"}, {"dados", {{"nome", "Canário"}, {"n", 1}}}},
                 // The debit exception only updates entries that exist.
                 {{"caminho", "search_index_representados/canario"},
                  {"dados", {{"nome", "Canário"}}}}}));
        // No users are asked for here, yet entrarNoOutro takes the first one, so the fixture has
        // to supply at least one by itself.
        FOutro = FServidor.NovoTenant(
            {}, TJson::array({{{"caminho", "representados/alvo"}, {"dados", {{"nome", "Alvo"}}}}}));
        // "bloqueado" is left out because its login is refused, and "throttle" because its login
        // attempts are counted in tentativasRepetidas.
        for (const char* login : {"admin", "gestor", "consulta", "caixa", "dono", "rh"})
            FSessoes[login] = Entrar(login);
        entrarNoOutro();
    }
    // Called from initTestCase and again from fichas to replace the other tenant's token. As a
    // private slot it is also run by Qt Test as a test of its own, which merely logs in once more.
    void entrarNoOutro() {
        const auto& u = FOutro.Usuarios.front();
        FAcessoOutro = FServidor.Entrar(FOutro.Codigo, u.Login, u.Senha)["acesso"];
    }
    // A failed QCOMPARE leaves its test at once, skipping any tidying written after it. Resetting
    // here keeps a leftover fault or an advanced clock from spoiling the next row or test.
    void cleanup() {
        FServidor.LimparFalhas();
        FServidor.RestaurarRelogio();
    }

    // In "codigo" an empty text stands for the tenant's real code and "upper" for that code in
    // capitals; other values are sent as they are.
    void entrada_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha"); // "*": the user's own
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("erro");
        // A wrong code, an unknown user and a wrong password share this message and status 401, so
        // the answer doesn't tell which of the three was wrong.
        const QString recusa = "Código da entidade, usuário ou senha incorretos.";
        QTest::newRow("right") << ""
                               << "admin"
                               << "*" << 200 << "";
        QTest::newRow("code and login in other case") << "upper"
                                                      << "ADMIN"
                                                      << "*" << 200 << "";
        QTest::newRow("wrong password") << ""
                                        << "gestor"
                                        << "errada123456" << 401 << recusa;
        QTest::newRow("unknown user") << ""
                                      << "ninguem"
                                      << "errada123456" << 401 << recusa;
        // Login and password are both right here, and only the code is not, which shows that the
        // user is looked up within the tenant the code names.
        QTest::newRow("unknown code") << "nada"
                                      << "admin"
                                      << "*" << 401 << recusa;
        QTest::newRow("empty password") << ""
                                        << "gestor"
                                        << "" << 401 << recusa;
        // Sent with the right password. Only then does the answer differ from the common refusal:
        // 403 and a text that tells the user what to do.
        QTest::newRow("blocked user") << ""
                                      << "bloqueado"
                                      << "*" << 403
                                      << "Este usuário está bloqueado. Fale com um "
                                         "administrador da entidade.";
    }
    void entrada() {
        QFETCH(QString, codigo);
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(int, status);
        QFETCH(QString, erro);
        // For "upper" the code goes out in capitals and must still match. "nada" takes the last
        // branch and is sent unchanged.
        QString c = codigo.isEmpty()    ? FTenant.Codigo
                    : codigo == "upper" ? FTenant.Codigo.toUpper()
                                        : codigo;
        // The real password is looked up at run time, since the fixture holds it. The row with
        // "ADMIN" passes through here too, so it relies on this lookup ignoring case.
        if (senha == "*")
            senha = FTenant.Usuario(login).Senha;
        // Posts directly because FServidor.Entrar throws on a refused login, and these rows need
        // the status and the message.
        TRespostaTeste r = FServidor.Post(
            "/v1/fn/authenticateTenantInternalUser",
            {{"data",
              {{"accessCode", Texto(c)}, {"username", Texto(login)}, {"password", Texto(senha)}}}});
        QCOMPARE(r.Status, status);
        if (status == 200) {
            const TJson& res = r.Json["result"];
            QCOMPARE(QString::fromStdString(res["tenantId"]), FTenant.TenantId);
            QCOMPARE(QString::fromStdString(res["internalUserId"]), FTenant.Usuario(login).Id);
            // The profile and the count of permissions are fixed values for the administrator, so
            // each row expecting 200 must log in as that user. A change to the administrator's
            // permissions has to be matched in the 19 below.
            QCOMPARE(QString::fromStdString(res["perfil"]), QString("administrador"));
            QCOMPARE(res["permissoes"].size(), std::size_t(19));
            QCOMPARE(res["token"].get<std::string>().size(), std::size_t(64));
        } else {
            QCOMPARE(QString::fromStdString(r.Json["error"]["message"]), erro);
        }
    }

    // Follows the whole life of the tokens: login gives a one-time token, /auth/token trades it
    // for an access token and a session, the session renews access tokens, and logging out ends
    // both. The steps build on each other, so their order matters.
    void fichas() {
        const auto& u = FTenant.Usuario("admin");
        TRespostaTeste login = FServidor.Post("/v1/fn/authenticateTenantInternalUser",
                                              {{"data",
                                                {{"accessCode", Texto(FTenant.Codigo)},
                                                 {"username", "admin"},
                                                 {"password", Texto(u.Senha)}}}});
        TJson token = login.Json["result"]["token"];
        TRespostaTeste troca = FServidor.Post("/auth/token", {{"token", token}});
        QCOMPARE(troca.Status, 200);
        QCOMPARE(troca.Json["expiraEm"].get<int>(), 3600);
        // The login token is good once.
        QCOMPARE(FServidor.Post("/auth/token", {{"token", token}}).Status, 401);

        std::string acesso = troca.Json["acesso"], sessao = troca.Json["sessao"];
        // An empty list of paths reads no document, so the status depends on the token alone. The
        // same probe is used after each change below.
        QCOMPARE(FServidor.Post("/v1/store/get", {{"caminhos", TJson::array()}}, acesso).Status,
                 200);
        // The short lifetime applies to tokens issued while it is set, so it is set just for this
        // renewal and put back before the first check. Cleanup has no call that restores it, and
        // an early return would otherwise leave it at 120 for later tests.
        FServidor.ValidadeAcesso(120);
        TRespostaTeste renovada = FServidor.Post("/auth/renovar", {{"sessao", sessao}});
        FServidor.ValidadeAcesso(3600);
        QCOMPARE(renovada.Status, 200);
        QCOMPARE(renovada.Json["expiraEm"].get<int>(), 120);
        std::string nova = renovada.Json["acesso"];
        QVERIFY(nova != acesso);

        // Past its lifetime the token is refused; the session renews it.
        FServidor.Avancar(121);
        // The token was issued for 120 seconds and the clock has moved 121, one second past its
        // end.
        QCOMPARE(FServidor.Post("/v1/store/get", {{"caminhos", TJson::array()}}, nova).Status, 401);
        // The clock goes back first, so that the next refusal comes from ExpirarAcessos and not
        // from the advanced time.
        FServidor.RestaurarRelogio();
        FServidor.ExpirarAcessos();
        QCOMPARE(FServidor.Post("/v1/store/get", {{"caminhos", TJson::array()}}, acesso).Status,
                 401);
        // The session outlives its access tokens: after they have expired, it still yields a
        // working one.
        renovada = FServidor.Post("/auth/renovar", {{"sessao", sessao}});
        QCOMPARE(renovada.Status, 200);
        nova = renovada.Json["acesso"];

        // Logging out ends the session and its access tokens; doing it again is harmless.
        QCOMPARE(FServidor.Post("/auth/sair", {{"sessao", sessao}}).Status, 200);
        QCOMPARE(FServidor.Post("/auth/sair", {{"sessao", sessao}}).Status, 200);
        // This access token was still within its lifetime, so the 401 can only come from the
        // logout.
        QCOMPARE(FServidor.Post("/v1/store/get", {{"caminhos", TJson::array()}}, nova).Status, 401);
        TRespostaTeste depois = FServidor.Post("/auth/renovar", {{"sessao", sessao}});
        QCOMPARE(depois.Status, 401);
        QCOMPARE(QString::fromStdString(depois.Json["error"]["code"]), QString("unauthenticated"));
        // The other sessions stay.
        entrarNoOutro();
        // ExpirarAcessos ran above and later tests take their tokens from FSessoes, so each login
        // gets fresh ones here. Assigning to an existing key inserts nothing, so the loop's
        // iterator stays valid, and s refers to the same entry, so the check uses the new token.
        for (auto& [login, s] : FSessoes) {
            FSessoes[login] = Entrar(login);
            QCOMPARE(
                FServidor.Post("/v1/store/get", {{"caminhos", TJson::array()}}, s.Acesso).Status,
                200);
        }
    }

    void fichaInvalida_data() {
        QTest::addColumn<QString>("tipo");
        // An empty value means that no Authorization header is sent at all, which is not the same
        // as a header with empty text.
        QTest::newRow("no header") << "";
        QTest::newRow("bearer without token") << "Bearer";
        QTest::newRow("unknown token") << "Bearer 00ff";
        QTest::newRow("basic scheme") << "Basic YWRtaW46YWRtaW4=";
        // "sessao" is a marker that the test replaces with the administrator's current session
        // token. That token is genuine but of the wrong kind, and must be refused like an unknown
        // one.
        QTest::newRow("session token as bearer") << "sessao";
    }
    void fichaInvalida() {
        QFETCH(QString, tipo);
        std::string valor =
            tipo == "sessao" ? "Bearer " + FSessoes.at("admin").Sessao : Texto(tipo);
        // For an administrator this write would be accepted, as its path and data are in order.
        // The 401 therefore has to come from the header, and ConferirIntacto shows whether the
        // write took place regardless.
        TJson corpo = {{"escritas",
                        {{{"tipo", "set"},
                          {"caminho", Caminho("representados/intruso")},
                          {"dados", {{"x", 1}}}}}}};
        std::vector<std::pair<std::string, std::string>> cabecalhos;
        if (!valor.empty())
            cabecalhos.emplace_back("Authorization", valor);
        // PedirCom takes the headers as a list, which lets the test send a malformed Authorization
        // value or none; Pedir and Post take a token instead.
        TRespostaTeste r = FServidor.PedirCom("POST", "/v1/store/commit", corpo.dump(), cabecalhos);
        QCOMPARE(r.Status, 401);
        QCOMPARE(QString::fromStdString(r.Json["error"]["code"]), QString("unauthenticated"));
        ConferirIntacto();
    }

    // Each row gives route, user, raw body, expected status and expected error code. Bodies are
    // bytes rather than JSON objects because several rows must be unparsable, and {T} and {O} are
    // filled in by the test.
    void recusas_data() {
        QTest::addColumn<QString>("rota");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("codigo");
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        const QString commit = "/v1/store/commit", get = "/v1/store/get", query = "/v1/store/query";
        // A write that would succeed on its own. Many rows put it first in a batch, before the
        // item that must be refused: if the server applied writes one by one, this document would
        // exist afterwards and ConferirIntacto would find it. So these rows also test that a
        // commit is all or nothing.
        const QByteArray intruso =
            R"({"tipo":"set","caminho":"tenants/{T}/representados/intruso","dados":{"x":1}})";
        linha("empty body") << commit << "admin" << QByteArray() << 400 << "invalid-argument";
        linha("not JSON") << commit << "admin" << QByteArray("escritas=1") << 400
                          << "invalid-argument";
        linha("array body") << commit << "admin" << QByteArray("[1]") << 400 << "invalid-argument";
        // An ordinary literal is needed for the \xff byte; in a raw string the escape would be
        // sent as four plain characters. That byte can't occur in UTF-8, while the rest of the
        // body is a valid write.
        linha("not UTF-8") << commit << "admin"
                           << QByteArray(
                                  "{\"escritas\":[{\"tipo\":\"set\",\"caminho\":\"tenants/"
                                  "{T}/representados/intruso\",\"dados\":{\"x\":\"\xff\"}}]}")
                           << 400 << "invalid-argument";
        linha("writes not a list")
            << commit << "admin" << QByteArray(R"({"escritas":"x"})") << 400 << "invalid-argument";
        linha("data as a list")
            << commit << "admin"
            << QByteArray(
                   R"({"escritas":[{"tipo":"set","caminho":"tenants/{T}/representados/intruso","dados":[1]}]})")
            << 400 << "invalid-argument";
        linha("path as a number") << commit << "admin"
                                  << QByteArray(R"({"escritas":[{"tipo":"delete","caminho":7}]})")
                                  << 400 << "invalid-argument";
        // The brackets balance, so the text is well-formed JSON and only its 300 levels of arrays
        // are at issue. The server must answer with an ordinary 400.
        linha("deep nesting") << commit << "admin"
                              << QByteArray(R"({"escritas":)") + QByteArray(300, '[') +
                                     QByteArray(300, ']') + "}"
                              << 400 << "invalid-argument";
        // If the dots were resolved, the path would become tenants/{O}/representados/alvo: the
        // first ".." cancels "representados" and the second cancels {T}. The expected 400 means
        // the path is rejected for its form, before permissions are looked at.
        linha("dot dot")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"set","caminho":"tenants/{T}/representados/../../{O}/representados/alvo","dados":{"x":1}}]})"
            << 400 << "invalid-argument";
        // %2e%2e is ".." in percent encoding. Decoded and resolved, it would drop {T} and lead to
        // the other tenant's document, so the encoded form is refused just like the plain one.
        linha("encoded dot dot")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"set","caminho":"tenants/{T}/%2e%2e/{O}/representados/alvo","dados":{}}]})"
            << 400 << "invalid-argument";
        // In the raw string, a\\b is the JSON escape for a single backslash, so the server
        // receives the name a\b.
        linha("backslash")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"set","caminho":"tenants/{T}/representados/a\\b","dados":{}}]})"
            << 400 << "invalid-argument";
        linha("another tenant's document")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"delete","caminho":"tenants/{O}/representados/alvo"}]})"
            << 403 << "permission-denied";
        linha("user accounts are read-only")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"set","caminho":"tenants/{T}/internal_users/x","dados":{"perfil":"owner"}}]})"
            << 403 << "permission-denied";
        linha("the tenant document is read-only")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"set","caminho":"tenants/{T}","merge":true,"dados":{"accessCode":"x"}}]})"
            << 403 << "permission-denied";
        linha("official designs are read-only")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"set","caminho":"grafica_oficiais/x","dados":{}}]})"
            << 403 << "permission-denied";
        linha("reader writes") << commit << "consulta"
                               << "{\"escritas\":[" + intruso + "]}" << 403 << "permission-denied";
        // The write itself is allowed; only the precondition names the other tenant. It must be
        // refused for lack of permission, since an answer of 200 or 409 would tell whether that
        // document exists.
        linha("precondition on another tenant")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(],"verificacoes":[{"caminho":"tenants/{O}/representados/alvo","atualizado":null}]})"
            << 403 << "permission-denied";
        // "velho" can't match the canary's current version, so the precondition fails with 409 and
        // the valid write beside it must not be applied.
        linha("stale precondition")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(],"verificacoes":[{"caminho":"tenants/{T}/representados/canario","atualizado":"velho"}]})"
            << 409 << "aborted";
        // Unlike a set, an update requires the document to exist. Its 404 also cancels the valid
        // write placed before it.
        linha("update of a missing document")
            << commit << "admin"
            << "{\"escritas\":[" + intruso +
                   R"(,{"tipo":"update","caminho":"tenants/{T}/representados/nunca","dados":{"x":1}}]})"
            << 404 << "not-found";
        // The marker asks for a field to be removed. This set has no "merge", so it replaces the
        // whole document and there is no stored field to remove.
        linha("removal marker in a set")
            << commit << "admin"
            << QByteArray(
                   R"({"escritas":[{"tipo":"set","caminho":"tenants/{T}/representados/intruso","dados":{"x":{"§op":"delete"}}}]})")
            << 400 << "invalid-argument";
        linha("read of another tenant")
            << get << "admin" << QByteArray(R"({"caminhos":["tenants/{O}/representados/alvo"]})")
            << 403 << "permission-denied";
        // Paths alternate collection and document: tenants/{T} has two segments and names a
        // document, tenants/{T}/representados has three and names a collection. Reads take the
        // first kind; the query row further down tries the opposite mistake with four segments.
        linha("read of a collection path")
            << get << "admin" << QByteArray(R"({"caminhos":["tenants/{T}/representados"]})") << 400
            << "invalid-argument";
        linha("paths not a list") << get << "admin" << QByteArray(R"({"caminhos":"x"})") << 400
                                  << "invalid-argument";
        // No user with id "x" is created, yet the answer is 403 and not an empty result, so the
        // permission check doesn't depend on the document being there.
        linha("reader reads user accounts")
            << get << "consulta" << QByteArray(R"({"caminhos":["tenants/{T}/internal_users/x"]})")
            << 403 << "permission-denied";
        linha("query of another tenant")
            << query << "admin" << QByteArray(R"({"caminho":"tenants/{O}/representados"})") << 403
            << "permission-denied";
        linha("query of the tenants") << query << "admin" << QByteArray(R"({"caminho":"tenants"})")
                                      << 403 << "permission-denied";
        linha("query of a document path")
            << query << "admin" << QByteArray(R"({"caminho":"tenants/{T}/representados/canario"})")
            << 400 << "invalid-argument";
        linha("query with an unknown operator")
            << query << "admin"
            << QByteArray(
                   R"({"caminho":"tenants/{T}/representados","filtros":[{"campo":"n","op":">","valor":"0"}]})")
            << 400 << "invalid-argument";
        // Sent with a valid administrator token, so the 404 is about the route itself and not
        // about access.
        linha("unknown route") << "/v1/store/apagar"
                               << "admin" << QByteArray("{}") << 404 << "not-found";
        linha("unknown function") << "/v1/fn/dropTenant"
                                  << "admin" << QByteArray("{}") << 404 << "not-found";
    }
    void recusas() {
        QFETCH(QString, rota);
        QFETCH(QString, usuario);
        QFETCH(QByteArray, corpo);
        QFETCH(int, status);
        QFETCH(QString, codigo);
        // Bytes as they are: the body may be deliberately broken UTF-8.
        corpo.replace("{T}", FTenant.TenantId.toUtf8()).replace("{O}", FOutro.TenantId.toUtf8());
        // Pedir sends the body exactly as given, where Post takes a JSON value and could not carry
        // the broken rows.
        TRespostaTeste r =
            FServidor.Pedir("POST", Texto(rota), corpo.toStdString(), Acesso(usuario));
        QCOMPARE(r.Status, status);
        QCOMPARE(QString::fromStdString(r.Json["error"]["code"]), codigo);
        QVERIFY(!r.Json["error"]["message"].get<std::string>().empty());
        // Refusals for lack of access share one fixed text, so the message doesn't reveal which
        // rule or document was involved.
        if (codigo == "permission-denied")
            QCOMPARE(QString::fromStdString(r.Json["error"]["message"]),
                     QString("Missing or insufficient permissions."));
        ConferirIntacto();
    }

    void corpoEnorme() {
        // The request is valid apart from its size, 17 MiB of text in one field. Uploads are tried
        // further down with 11 MiB, so each limit lies below the size used here; raising a limit
        // past it would call for larger test data.
        TJson grande = {{"escritas",
                         {{{"tipo", "set"},
                           {"caminho", Caminho("representados/intruso")},
                           {"dados", {{"x", std::string(17 * 1024 * 1024, 'a')}}}}}}};
        std::string enorme = grande.dump();
        TRespostaTeste r = FServidor.Pedir("POST", "/v1/store/commit", enorme, Acesso("admin"));
        QCOMPARE(r.Status, 413);
        TRespostaTeste o = FServidor.Pedir(
            "PUT", "/v1/storage/objeto?caminho=" + Caminho("grafica/imagens/grande.png"),
            std::string(11 * 1024 * 1024, 'x'), Acesso("admin"), "image/png");
        QCOMPARE(o.Status, 413);
        // Asking for the address of the refused image gives 404, which shows that no part of the
        // upload was kept.
        QCOMPARE(FServidor
                     .Post("/v1/storage/url", {{"caminho", Caminho("grafica/imagens/grande.png")}},
                           Acesso("admin"))
                     .Status,
                 404);
        ConferirIntacto();
    }

    // Writes 500 documents in one commit, each with its own precondition, then sends the identical
    // commit again.
    void loteGrande() {
        TJson escritas = TJson::array(), verificacoes = TJson::array();
        for (int i = 0; i < 500; ++i) {
            std::string c = Caminho("representados/lote" + QString::number(i));
            escritas.push_back({{"tipo", "set"}, {"caminho", c}, {"dados", {{"i", i}}}});
            // A null "atualizado" requires that the document doesn't exist yet. It holds for the
            // first commit and fails for the second, when the documents are there.
            verificacoes.push_back({{"caminho", c}, {"atualizado", nullptr}});
        }
        QCOMPARE(Gravar(escritas, {}, verificacoes).Status, 200);
        // Reads the last of the batch, index 499, to see that the list was processed to its end.
        QCOMPARE(Ler(Caminho("representados/lote499"))["dados"]["i"].get<int>(), 499);
        // The same preconditions now fail: every document exists.
        QCOMPARE(Gravar(escritas, {}, verificacoes).Status, 409);
    }

    void armazenamento() {
        // The size is given because the data contains zero bytes; see KPng.
        std::string png(KPng, 16);
        std::string caminho = Caminho("grafica/imagens/20250101_foto.png");
        TRespostaTeste put = FServidor.Pedir("PUT", "/v1/storage/objeto?caminho=" + caminho, png,
                                             Acesso("admin"), "image/png");
        QCOMPARE(put.Status, 200);
        // Asked for by the read-only user, who may obtain the address of an image but, as the
        // cases below show, may not upload one.
        TRespostaTeste url =
            FServidor.Post("/v1/storage/url", {{"caminho", caminho}}, Acesso("consulta"));
        QCOMPARE(url.Status, 200);
        QString endereco = QString::fromStdString(url.Json["url"]);
        // The last part must be exactly 64 hexadecimal digits. The storage path doesn't appear in
        // the address, so it can't be read from it or built from a known path.
        QVERIFY2(QRegularExpression("^https://[^/]+/v1/storage/baixar/[0-9a-f]{64}$")
                     .match(endereco)
                     .hasMatch(),
                 qPrintable(endereco));
        // The address is the same each time it is asked for, and needs no credentials.
        QCOMPARE(QString::fromStdString(
                     FServidor.Post("/v1/storage/url", {{"caminho", caminho}}, Acesso("admin"))
                         .Json["url"]),
                 endereco);
        // Keeps only the part from "/v1/" on, since the test client takes a route and connects to
        // the local server by itself, whatever host the address names.
        std::string rota = Texto(endereco.mid(endereco.indexOf("/v1/")));
        TRespostaTeste get = FServidor.Pedir("GET", rota, {});
        QCOMPARE(get.Status, 200);
        // Compares the bytes, zero bytes included, so text conversion or truncation on the way in
        // or out would be noticed.
        QCOMPARE(get.Corpo, png);
        // An identifier of the right shape that was not issued gives 404, the same status as for a
        // missing file.
        QCOMPARE(FServidor.Pedir("GET", "/v1/storage/baixar/" + std::string(64, 'a'), {}).Status,
                 404);

        // The path is added to the query string without further encoding, so %2e, %2F and %5C
        // reach the server as percent escapes for ".", "/" and "\". Paths of bad form expect 400;
        // well-formed ones outside the user's rights expect 403.
        struct {
            std::string Caminho, Usuario;
            int Status;
        } casos[] = {
            {Caminho("grafica/fundos/x.png"), "consulta", 403},
            {Texto(FOutro.Caminho("grafica/imagens/x.png")), "admin", 403},
            {Caminho("grafica/%2e%2e/x.png"), "admin", 400},
            {Caminho("grafica/imagens/..%2Fx.png"), "admin", 400},
            {Caminho("grafica/imagens/a%5Cb.png"), "admin", 400},
            {Caminho("internal_users/x"), "admin", 403},
        };
        for (const auto& c : casos) {
            TRespostaTeste r =
                FServidor.Pedir("PUT", "/v1/storage/objeto?caminho=" + c.Caminho, png,
                                Acesso(QString::fromStdString(c.Usuario)), "image/png");
            // The cases share one test function, so the message names the path and shows the
            // answer; otherwise a failure wouldn't tell which case it was.
            QVERIFY2(r.Status == c.Status, (c.Caminho + " " + r.Corpo).c_str());
        }
        QCOMPARE(FServidor
                     .Post("/v1/storage/url", {{"caminho", Caminho("grafica/imagens/nao.png")}},
                           Acesso("admin"))
                     .Status,
                 404);
    }

    // The upload function does two things that are checked apart: it stores the image, and it
    // writes the image's address into the tenant's settings document.
    void logo() {
        std::string png(KPng, 16);
        QByteArray b64 = QByteArray::fromStdString(png).toBase64();
        TRespostaTeste r = FServidor.Post(
            "/v1/fn/uploadEntityLogo",
            {{"data", {{"tenantId", Texto(FTenant.TenantId)}, {"imageBase64", b64.toStdString()}}}},
            Acesso("gestor"));
        QCOMPARE(r.Status, 200);
        TJson config = Ler(Caminho("settings/configuracoes"))["dados"];
        QString url = QString::fromStdString(config["LOGO_URL"]);
        QVERIFY(url.startsWith("https://"));
        QVERIFY(config["updatedAt"].is_string());
        // Fetched without a token, so the logo can be shown where nobody has logged in.
        QCOMPARE(FServidor.Pedir("GET", Texto(url.mid(url.indexOf("/v1/"))), {}).Corpo, png);

        // The last two cases differ: one text is not base64 at all, while the other decodes
        // properly but to bytes that are no image. Both expect 400.
        struct {
            std::string Usuario, Tenant, Base64;
            int Status;
        } casos[] = {
            {"consulta", Texto(FTenant.TenantId), b64.toStdString(), 403},
            {"gestor", Texto(FOutro.TenantId), b64.toStdString(), 403},
            {"gestor", Texto(FTenant.TenantId), "não é base64", 400},
            {"gestor", Texto(FTenant.TenantId), QByteArray("texto").toBase64().toStdString(), 400},
        };
        for (const auto& c : casos) {
            TRespostaTeste e =
                FServidor.Post("/v1/fn/uploadEntityLogo",
                               {{"data", {{"tenantId", c.Tenant}, {"imageBase64", c.Base64}}}},
                               Acesso(QString::fromStdString(c.Usuario)));
            QCOMPARE(e.Status, c.Status);
        }
        // After the refused uploads the setting still holds the first address, so a failed attempt
        // doesn't replace or clear the current logo.
        QCOMPARE(
            QString::fromStdString(Ler(Caminho("settings/configuracoes"))["dados"]["LOGO_URL"]),
            url);
    }

    // The rows share one tenant and run in order. "rita" is created by the first and makes the
    // second a duplicate. "rui" can be reused because each row that names it is refused; if one
    // were accepted, the next would get 409 for the wrong reason. An empty message means that the
    // text isn't checked.
    void usuarios_data() {
        QTest::addColumn<QString>("quem");
        QTest::addColumn<QString>("funcao");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        auto linha = [](const char* ANome) -> QTestData& { return QTest::newRow(ANome); };
        const QString criar = "createTenantInternalUser", alterar = "updateTenantInternalUser";
        linha("manager creates")
            << "gestor" << criar
            << QByteArray(
                   R"({"nome":"Rita Souza","username":"rita","perfil":"operador","permissoes":["representados.ler"],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 200 << "";
        linha("login taken, other case")
            << "admin" << criar
            << QByteArray(
                   R"({"nome":"Outra Rita","username":"RITA","perfil":"operador","permissoes":[],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 409 << "Este login já está em uso.";
        linha("short password")
            << "admin" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"operador","ativo":true,"password":"abc123","tenantId":"{T}"})")
            << 400 << "A senha tem 10 caracteres ou mais, com letras e números.";
        // Eleven letters are long enough, so only the missing digit can cause the refusal. The row
        // above fails on length instead: "abc123" has both kinds but just six characters.
        linha("password without digits")
            << "admin" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"operador","ativo":true,"password":"abcdefghijk","tenantId":"{T}"})")
            << 400 << "A senha tem 10 caracteres ou mais, com letras e números.";
        linha("login with a space")
            << "admin" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui lima","perfil":"operador","ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 400 << "O login precisa de 3 caracteres ou mais, sem espaço.";
        // "owner" can't be given to a new account, even by an administrator.
        linha("unknown profile")
            << "admin" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"owner","ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 400 << "";
        linha("non-manager")
            << "consulta" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"operador","ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 403 << "Missing or insufficient permissions.";
        // A user who may edit users without a management profile gives no more than they hold.
        linha("non-manager creates within own rights")
            << "rh" << criar
            << QByteArray(
                   R"({"nome":"Lia Prado","username":"lia","perfil":"operador","permissoes":["representados.ler"],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 200 << "";
        // The permission asked for is one that "rh" holds, so the refusal is due to the profile
        // alone.
        linha("non-manager creates an administrator")
            << "rh" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"administrador","permissoes":["representados.ler"],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        // The profile is acceptable here, and the permission is the cause: "rh" has usuarios.ler,
        // usuarios.editar and representados.ler, but not mensalidades.editar.
        linha("non-manager grants a right it lacks")
            << "rh" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"operador","permissoes":["mensalidades.editar"],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        // Without a "permissoes" key the new account would take the profile's default permissions.
        // Those go beyond what "rh" holds, so leaving the key out must not get round the check.
        linha("non-manager takes the profile's defaults")
            << "rh" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"operador","ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        linha("non-manager promotes itself")
            << "rh" << alterar
            << QByteArray(R"({"userId":"{rh}","perfil":"gestor","tenantId":"{T}"})") << 403
            << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        // Setting the password of a more powerful account would let "rh" log in as that user, so
        // it counts as giving access even though no profile or permission changes.
        linha("non-manager changes a manager")
            << "rh" << alterar
            << QByteArray(R"({"userId":"{gestor}","password":"trocada12345","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        // A gestor manages only accounts below it; administrators and the owner manage all.
        linha("gestor creates an administrator")
            << "gestor" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"administrador","permissoes":["representados.ler"],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        linha("gestor creates another gestor")
            << "gestor" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"gestor","permissoes":["representados.ler"],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        // The manager may create users through the profile, yet doesn't hold usuarios.editar as a
        // permission and so can't pass it on.
        linha("gestor grants a right it lacks")
            << "gestor" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"operador","permissoes":["representados.ler","usuarios.editar"],"ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        linha("gestor changes an administrator")
            << "gestor" << alterar
            << QByteArray(R"({"userId":"{admin}","password":"trocada12345","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        linha("gestor promotes an operator")
            << "gestor" << alterar
            << QByteArray(R"({"userId":"{caixa}","perfil":"administrador","tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        linha("gestor takes a right for itself")
            << "gestor" << alterar
            << QByteArray(
                   R"({"userId":"{gestor}","permissoes":["representados.ler","usuarios.editar"],"tenantId":"{T}"})")
            << 403 << "Seu usuário não pode dar a outro usuário mais acesso do que tem.";
        // Only the name changes, so neither the profile nor the permissions grow and the edit is
        // allowed.
        linha("gestor renames itself")
            << "gestor" << alterar
            << QByteArray(R"({"userId":"{gestor}","nome":"Gestor da Colônia","tenantId":"{T}"})")
            << 200 << "";
        linha("administrator creates an administrator")
            << "admin" << criar
            << QByteArray(
                   R"({"nome":"Vera Campos","username":"vera","perfil":"administrador","ativo":true,"password":"senha12345a","tenantId":"{T}"})")
            << 200 << "";
        linha("another tenant")
            << "admin" << criar
            << QByteArray(
                   R"({"nome":"Rui Lima","username":"rui","perfil":"operador","ativo":true,"password":"senha12345a","tenantId":"{O}"})")
            << 403 << "Missing or insufficient permissions.";
        linha("blocking oneself") << "admin" << alterar
                                  << QByteArray(
                                         R"({"userId":"{admin}","ativo":false,"tenantId":"{T}"})")
                                  << 400
                                  << "Este é o seu usuário. Para bloqueá-lo ou tirar dele a "
                                     "gestão, peça a outro administrador ou gestor.";
        // The request is well formed and lowers access instead of raising it. It is refused
        // because managers may not remove their own management profile.
        linha("demoting oneself")
            << "gestor" << alterar
            << QByteArray(
                   R"({"userId":"{gestor}","nome":"Gestor","username":"gestor","perfil":"operador","permissoes":[],"ativo":true,"tenantId":"{T}"})")
            << 400
            << "Este é o seu usuário. Para bloqueá-lo ou tirar dele a gestão, peça a outro "
               "administrador ou gestor.";
        linha("changing the owner")
            << "admin" << alterar
            << QByteArray(R"({"userId":"{dono}","ativo":false,"tenantId":"{T}"})") << 403 << "";
        // The id belongs to a real user of the other tenant, but the lookup stays within {T}, so
        // the answer is 404 as for an id that doesn't exist.
        linha("user of another tenant")
            << "admin" << alterar
            << QByteArray(R"({"userId":"{outro}","ativo":false,"tenantId":"{T}"})") << 404 << "";
        // Here "owner" is accepted because it repeats the profile the account already has.
        linha("owner renames self")
            << "dono" << alterar
            << QByteArray(
                   R"({"userId":"{dono}","nome":"Dona da Colônia","perfil":"owner","ativo":true,"tenantId":"{T}"})")
            << 200 << "";
    }
    void usuarios() {
        QFETCH(QString, quem);
        QFETCH(QString, funcao);
        QFETCH(QByteArray, dados);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        QString d = QString::fromUtf8(dados);
        // Replaces markers such as {rh} with the ids the server gave those users. A row that names
        // another login as a marker needs it added to this list, or the marker is sent as it
        // stands.
        for (const char* login : {"admin", "gestor", "dono", "rh", "caixa"})
            d.replace(QString("{%1}").arg(login), FTenant.Usuario(login).Id);
        d.replace("{outro}", FOutro.Usuarios.front().Id);
        // Trocar runs on the text before it is parsed, so the markers may stand inside any JSON
        // string.
        TRespostaTeste r =
            FServidor.Post(Texto("/v1/fn/" + funcao),
                           {{"data", TJson::parse(Trocar(d, FTenant, FOutro))}}, Acesso(quem));
        QVERIFY2(r.Status == status, r.Corpo.c_str());
        if (!mensagem.isEmpty())
            QCOMPARE(QString::fromStdString(r.Json["error"]["message"]), mensagem);
        if (status == 200)
            QCOMPARE(r.Json["result"]["userId"].get<std::string>().empty(), false);
    }

    // Uses an account of its own, since blocking one of the shared users would end the sessions
    // that other tests depend on.
    void bloqueioEncerraSessoes() {
        TRespostaTeste criado = FServidor.Post("/v1/fn/createTenantInternalUser",
                                               {{"data",
                                                 {{"nome", "Ivo Reis"},
                                                  {"username", "ivo"},
                                                  {"perfil", "consulta"},
                                                  {"permissoes", TJson::array()},
                                                  {"ativo", true},
                                                  {"password", "ivoivo12345"},
                                                  {"tenantId", Texto(FTenant.TenantId)}}}},
                                               Acesso("admin"));
        QCOMPARE(criado.Status, 200);
        std::string id = criado.Json["result"]["userId"];
        TJson ivo = FServidor.Entrar(FTenant.Codigo, "IVO", "ivoivo12345");
        // The account was created with an empty permission list, yet login reports seven, so for
        // this profile they come from its defaults. The login is typed in capitals to show that
        // case doesn't matter.
        QCOMPARE(ivo["result"]["permissoes"].size(), std::size_t(7));
        std::string acesso = ivo["acesso"];
        QCOMPARE(
            FServidor
                .Post("/v1/store/get", {{"caminhos", {Caminho("representados/canario")}}}, acesso)
                .Status,
            200);
        // The stored account has no secret in the document tree.
        TJson doc = Ler(Caminho("internal_users/" + QString::fromStdString(id)))["dados"];
        QCOMPARE(QString::fromStdString(doc["username"]), QString("ivo"));
        for (auto it = doc.begin(); it != doc.end(); ++it)
            QVERIFY2(it.key() != "password" && it.key() != "senha" && it.key() != "hash",
                     it.key().c_str());
        // Searches the whole serialized document, so the password would be found under any field
        // name, nested ones included.
        QVERIFY(doc.dump().find("ivoivo12345") == std::string::npos);

        QCOMPARE(
            FServidor
                .Post("/v1/fn/updateTenantInternalUser",
                      {{"data",
                        {{"userId", id}, {"ativo", false}, {"tenantId", Texto(FTenant.TenantId)}}}},
                      Acesso("gestor"))
                .Status,
            200);
        // The token was accepted a moment ago and its time isn't up, so blocking must take effect
        // on open sessions at once and not at the next renewal.
        QCOMPARE(FServidor.Post("/v1/store/get", {{"caminhos", TJson::array()}}, acesso).Status,
                 401);
        QCOMPARE(FServidor.Post("/auth/renovar", {{"sessao", ivo["sessao"]}}).Status, 401);
        // The password is still the right one; the login is refused because the account is
        // blocked.
        QVERIFY_THROWS_EXCEPTION(EServidorTeste,
                                 FServidor.Entrar(FTenant.Codigo, "ivo", "ivoivo12345"));
        // A new password works at once.
        QCOMPARE(FServidor
                     .Post("/v1/fn/updateTenantInternalUser",
                           {{"data",
                             {{"userId", id},
                              {"ativo", true},
                              {"password", "outra123456"},
                              {"tenantId", Texto(FTenant.TenantId)}}}},
                           Acesso("admin"))
                     .Status,
                 200);
        // One call both unblocked the account and set the password, and the login needs the two
        // changes together.
        QVERIFY(!FServidor.Entrar(FTenant.Codigo, "ivo", "outra123456")["acesso"].is_null());
    }

    // "caixa" can't edit members in general, but a merge that touches only the debit and status
    // fields is let through. The first two rows stay within that exception and the last two step
    // outside it.
    void debito_data() {
        QTest::addColumn<QByteArray>("escrita");
        QTest::addColumn<int>("status");
        QTest::newRow("debit keys into the member")
            << QByteArray(
                   R"({"tipo":"set","caminho":"tenants/{T}/representados/canario","merge":true,"dados":{"debitoAtual":10.5,"debitoVencido":0,"statusFinanceiro":"em_aberto","updatedAt":{"§op":"serverTimestamp"}}})")
            << 200;
        QTest::newRow("status into the search entry")
            << QByteArray(
                   R"({"tipo":"set","caminho":"tenants/{T}/search_index_representados/canario","merge":true,"dados":{"statusMatricula":"Ativo","updatedAt":{"§op":"serverTimestamp"}}})")
            << 200;
        // "debitoAtual" alone would be allowed; the extra "nome" makes the whole write fail rather
        // than being dropped from it.
        QTest::newRow("another key")
            << QByteArray(
                   R"({"tipo":"set","caminho":"tenants/{T}/representados/canario","merge":true,"dados":{"debitoAtual":1,"nome":"Outro"}})")
            << 403;
        // Without "merge" the write would replace the document and erase the name, so it is
        // refused although its only key is an allowed one.
        QTest::newRow("a whole set")
            << QByteArray(
                   R"({"tipo":"set","caminho":"tenants/{T}/representados/canario","dados":{"debitoAtual":1}})")
            << 403;
    }
    void debito() {
        QFETCH(QByteArray, escrita);
        QFETCH(int, status);
        TJson e = TJson::parse(Trocar(QString::fromUtf8(escrita), FTenant, FOutro));
        QCOMPARE(Gravar(TJson::array({e}), Acesso("caixa")).Status, status);
        // The name is read back after each row: an accepted merge must leave it alone, and a
        // refused write must not have changed it.
        TJson membro = Ler(Caminho("representados/canario"))["dados"];
        QCOMPARE(QString::fromStdString(membro["nome"]), QString("Canário"));
        // The leading slash matters. The path of the search entry contains "_representados/" and
        // doesn't match, so only the row that wrote to the member goes in here.
        if (status == 200 &&
            e["caminho"].get<std::string>().find("/representados/") != std::string::npos) {
            QCOMPARE(membro["debitoAtual"].get<double>(), 10.5);
            // Put the canary back.
            QCOMPARE(Gravar(TJson::array({{{"tipo", "set"},
                                           {"caminho", Caminho("representados/canario")},
                                           {"dados", {{"nome", "Canário"}, {"n", 1}}}}}))
                         .Status,
                     200);
        }
    }

    // Reads a long run of equal names page by page. The sort field can't separate these documents,
    // so the pages have to be divided by document id, and the test checks for repeats, gaps and
    // order.
    void consultasPaginadas() {
        // 120 members with one name, and others around them.
        TJson escritas = TJson::array();
        // 7919 and 1000 have no common factor, so the 120 ids are distinct but out of order: s0,
        // s919, s838, s757 and so on. The query must then sort them itself and can't lean on the
        // order of insertion.
        for (int i = 0; i < 120; ++i)
            escritas.push_back(
                {{"tipo", "set"},
                 {"caminho",
                  Caminho("search_index_representados/s" + QString::number(i * 7919 % 1000))},
                 {"dados", {{"nome", "Maria da Silva"}, {"nomeBusca", "maria da silva"}}}});
        // Names around the searched one: "maria" sorts before the range and "mariana", "mario" and
        // "marta" after it. If one came back, the final count would not be 120.
        for (const char* outro : {"maria", "mariana", "mario", "marta"})
            escritas.push_back({{"tipo", "set"},
                                {"caminho", Caminho("search_index_representados/") + outro},
                                {"dados", {{"nomeBusca", outro}}}});
        QCOMPARE(Gravar(escritas).Status, 200);
        std::set<std::string> vistos;
        std::vector<std::string> ordem;
        TJson cursor;
        // The expected pages hold 51, 51 and 18 documents, so three rounds are enough. The limit
        // of ten ends the test if the cursor fails to advance.
        for (int pagina = 0; pagina < 10; ++pagina) {
            // The upper bound is the name followed by U+F8FF, a character that sorts after
            // ordinary letters, so the range takes in names that begin with "maria da silva". Only
            // "nomeBusca" is requested, and the size check below expects that single field.
            TJson q = {{"caminho", Caminho("search_index_representados")},
                       {"ordem", {{{"campo", "nomeBusca"}, {"desc", false}}}},
                       {"inicio", {{"valores", {"maria da silva"}}, {"incluir", true}}},
                       {"fim", {{"valores", {"maria da silva\xEF\xA3\xBF"}}, {"incluir", true}}},
                       {"limite", 51},
                       {"campos", {"nomeBusca"}}};
            // From the second page on, the cursor takes the place of the starting bound; the upper
            // bound stays the same.
            if (!cursor.is_null())
                q["inicio"] = cursor;
            TRespostaTeste r = FServidor.Post("/v1/store/query", q, Acesso("consulta"));
            QCOMPARE(r.Status, 200);
            for (const auto& d : r.Json["docs"]) {
                std::string c = d["caminho"];
                // insert reports false for a path already seen, so a document repeated across
                // pages fails here with its path.
                QVERIFY2(vistos.insert(c).second, c.c_str());
                ordem.push_back(c.substr(c.rfind('/') + 1));
                QCOMPARE(d["dados"].size(), std::size_t(1));
            }
            // A page that isn't full is the last one. If the total were a multiple of 51, one more
            // request would return an empty page and stop here too.
            if (r.Json["docs"].size() < 51)
                break;
            // The name alone would point at all 120 documents, so the cursor adds the id of the
            // last one received. With "incluir" false the next page starts just after it.
            cursor = {{"valores", {"maria da silva"}}, {"doc", ordem.back()}, {"incluir", false}};
        }
        QCOMPARE(vistos.size(), std::size_t(120));
        // The names are equal, so the overall order must be that of the ids, across page borders
        // as well.
        QVERIFY(std::is_sorted(ordem.begin(), ordem.end()));
    }

    // Checks the tools the test server offers for simulating trouble: prepared faults, lost
    // answers, outside writes and the request log.
    void controle() {
        const std::string get = "/v1/store/get";
        TJson corpo = {{"caminhos", {Caminho("representados/canario")}}};
        FServidor.Falha({{"caminho", get}, {"status", 503}, {"corpo", {{"erro", 1}}}});
        TRespostaTeste r = FServidor.Post(get, corpo, Acesso("admin"));
        QCOMPARE(r.Status, 503);
        QCOMPARE(r.Corpo, std::string(R"({"erro":1})"));
        // "bruto" sends text that isn't JSON, as a proxy in front of a server might, while "corpo"
        // above sends a JSON value.
        FServidor.Falha({{"caminho", get}, {"status", 500}, {"bruto", "<html>falhou</html>"}});
        QCOMPARE(FServidor.Post(get, corpo, Acesso("admin")).Corpo,
                 std::string("<html>falhou</html>"));
        // With "vezes" at 2 the fault is used up by two requests, and the third gets the normal
        // answer. Without that key a fault serves one request, as the dropped connection below
        // shows.
        FServidor.Falha({{"caminho", get}, {"abortar", true}, {"vezes", 2}});
        QCOMPARE(FServidor.Post(get, corpo, Acesso("admin")).Status, 409);
        QCOMPARE(FServidor.Post(get, corpo, Acesso("admin")).Status, 409);
        QCOMPARE(FServidor.Post(get, corpo, Acesso("admin")).Status, 200);
        FServidor.Falha({{"caminho", get}, {"derrubar", true}});
        // Status 0 is how the client reports that no HTTP answer arrived.
        QCOMPARE(FServidor.Post(get, corpo, Acesso("admin")).Status, 0);
        QCOMPARE(FServidor.Post(get, corpo, Acesso("admin")).Status, 200);
        // A lost answer: the commit is applied, the client only sees the connection end.
        const std::string perdido = Caminho("representados/perdido");
        FServidor.Falha({{"caminho", "/v1/store/commit"}, {"perderResposta", true}});
        QCOMPARE(
            Gravar(TJson::array({{{"tipo", "set"}, {"caminho", perdido}, {"dados", {{"n", 1}}}}}))
                .Status,
            0);
        // The client saw status 0, yet the document is stored. A caller therefore can't take a
        // missing answer as proof that nothing was written.
        QCOMPARE(Ler(perdido)["dados"], TJson({{"n", 1}}));
        QCOMPARE(
            Gravar(TJson::array({{{"tipo", "set"}, {"caminho", perdido}, {"dados", {{"n", 2}}}}}))
                .Status,
            200);

        // An outside write lands between this client's read and its commit.
        std::string contador = Caminho("contadores/recibos");
        QCOMPARE(Gravar(TJson::array(
                            {{{"tipo", "set"}, {"caminho", contador}, {"dados", {{"ultimo", 1}}}}}))
                     .Status,
                 200);
        // Keeps the version of the counter as this client saw it, with "ultimo" at 1. The commit
        // below will require that version.
        TJson lido = Ler(contador);
        FServidor.EscritaExterna(
            QString::fromStdString(contador),
            TJson::array({{{"tipo", "set"}, {"caminho", contador}, {"dados", {{"ultimo", 2}}}}}));
        // The value is the same 2 that the outside write stores, so comparing contents would find
        // no conflict. The commit is refused all the same, because the precondition compares the
        // version; otherwise two clients could take the same number.
        TJson escrita =
            TJson::array({{{"tipo", "set"}, {"caminho", contador}, {"dados", {{"ultimo", 2}}}}});
        TJson exige = TJson::array({{{"caminho", contador}, {"atualizado", lido["atualizado"]}}});
        QCOMPARE(Gravar(escrita, Acesso("caixa"), exige).Status, 409);
        // The way out of a conflict: read again, compute the next number from the fresh value (2
        // becomes 3), and commit against the new version.
        lido = Ler(contador);
        QCOMPARE(lido["dados"]["ultimo"].get<int>(), 2);
        escrita[0]["dados"]["ultimo"] = 3;
        exige[0]["atualizado"] = lido["atualizado"];
        QCOMPARE(Gravar(escrita, Acesso("caixa"), exige).Status, 200);

        // The request log shows what was sent, never a secret.
        FServidor.LimparRegistro();
        FServidor.Entrar(FTenant.Codigo, "admin", FTenant.Usuario("admin").Senha);
        FServidor.Post(get, corpo, Acesso("admin"));
        TJson registro = FServidor.Registro();
        // Two entries come from the login, which authenticates and then trades its token, and the
        // third is the read. The indexes below depend on that order.
        QCOMPARE(registro.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(registro[0]["caminho"]),
                 QString("/v1/fn/authenticateTenantInternalUser"));
        QString senha = QString::fromStdString(registro[0]["corpo"]["data"]["password"]);
        QVERIFY2(senha.startsWith("<oculto:"), qPrintable(senha));
        QCOMPARE(QString::fromStdString(registro[2]["metodo"]), QString("POST"));
        // The scheme stays readable and only the token is masked, so a test can still see how the
        // request was authenticated.
        QVERIFY(QString::fromStdString(registro[2]["cabecalhos"]["Authorization"])
                    .startsWith("Bearer <oculto:"));
        QCOMPARE(QString::fromStdString(registro[2]["corpo"].dump()),
                 QString::fromStdString(corpo.dump()));
        // Searches the full log, so the password would be found in any entry or field and not just
        // in the one checked above.
        QVERIFY(registro.dump().find(FTenant.Usuario("admin").Senha.toStdString()) ==
                std::string::npos);
    }

    // Uses a user that no other test logs in with, since reaching the limit locks the login out
    // for a while.
    void tentativasRepetidas() {
        const QString codigo = FTenant.Codigo;
        const auto& u = FTenant.Usuario("throttle");
        auto tentar = [&](const QString& ASenha) {
            return FServidor
                .Post("/v1/fn/authenticateTenantInternalUser", {{"data",
                                                                 {{"accessCode", Texto(codigo)},
                                                                  {"username", Texto(u.Login)},
                                                                  {"password", Texto(ASenha)}}}})
                .Status;
        };
        // Each of the five failures still gets the ordinary 401; the limit shows only on the sixth
        // attempt.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(tentar("errada" + QString::number(i) + "xyz"), 401);
        // The password is right, and the answer is 429 all the same, so the lock is checked
        // regardless of the password.
        QCOMPARE(tentar(u.Senha), 429);
        // Sixteen minutes, 960 seconds, take the clock past the lock. Cleanup puts the clock back
        // afterwards.
        FServidor.Avancar(16 * 60);
        QCOMPARE(tentar(u.Senha), 200);
    }

    void consultasPublicas_data() {
        QTest::addColumn<QString>("funcao");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<int>("status");
        QTest::newRow("known postal code")
            << "lookupTenantCep" << QByteArray(R"({"cep":"68600000"})") << 200;
        // Eight digits are a well-formed code, so this one is looked up and not found, which gives
        // 404. The next two rows fail on form before any lookup and give 400.
        QTest::newRow("unknown postal code")
            << "lookupTenantCep" << QByteArray(R"({"cep":"00000001"})") << 404;
        QTest::newRow("malformed postal code")
            << "lookupTenantCep" << QByteArray(R"({"cep":"12"})") << 400;
        // The right digits, but as a JSON number. Codes must be text, since a number would lose
        // leading zeros such as those in the row above.
        QTest::newRow("postal code as a number")
            << "lookupTenantCep" << QByteArray(R"({"cep":68600000})") << 400;
        QTest::newRow("closed seasons")
            << "lookupDefesosByMunicipio" << QByteArray(R"({"codigoIbge":"1501709"})") << 200;
        QTest::newRow("malformed town code")
            << "lookupDefesosByMunicipio" << QByteArray(R"({"codigoIbge":"15"})") << 400;
    }
    void consultasPublicas() {
        QFETCH(QString, funcao);
        QFETCH(QByteArray, dados);
        QFETCH(int, status);
        TRespostaTeste r =
            FServidor.Post(Texto("/v1/fn/" + funcao), {{"data", TJson::parse(dados.toStdString())}},
                           Acesso("consulta"));
        QVERIFY2(r.Status == status, r.Corpo.c_str());
        if (status == 200)
            QVERIFY(r.Json["result"].is_object());
        // The same request without a token. It must give 401 even for the rows with malformed
        // data, so authentication comes before the checks on the input.
        QCOMPARE(
            FServidor.Post(Texto("/v1/fn/" + funcao), {{"data", TJson::parse(dados.toStdString())}})
                .Status,
            401);
    }
};

QTEST_GUILESS_MAIN(TTesteProtocolo)
#include "tProtocolo.moc"
