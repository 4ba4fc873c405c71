// The permission catalogue and the profiles' defaults, on the client and in the local backend
// (one table for both), the user record's editing rules and what a user may hand out.

#include "server/uAcesso.h"
#include "server/uDemo.h"
#include "users/uUsuarios.h"

#include <QtTest>

namespace {

// The order matters: padroes compares these lists with QCOMPARE, which fails on a different order.
// The keys follow the catalogue row by row, read key before write key: 11 read keys and 8 write
// keys, 19 in total.
const QStringList CAdministrador = {
    "representados.ler", "representados.editar", "mensalidades.ler",    "mensalidades.editar",
    "documentos.ler",    "documentos.gerar",     "configuracoes.ler",   "producoes.ler",
    "producoes.editar",  "beneficios.ler",       "beneficios.editar",   "recursos.ler",
    "recursos.editar",   "atendimentos.ler",     "atendimentos.editar", "dashboard.ler",
    "financeiro.ler",    "usuarios.ler",         "usuarios.editar"};
// Derived from CAdministrador, which must therefore stand above it, since statics in one source
// file are initialised from top to bottom. It has 18 keys: usuarios.ler stays, so a gestor may see
// the users, and usuarios.editar goes.
const QStringList CGestor = [] {
    QStringList l = CAdministrador;
    l.removeAll("usuarios.editar");
    return l;
}();
// Mensalidades, beneficios and recursos come with the read key alone. The position of
// mensalidades.ler, index 2, is relied on by the insert in demonstracao.
const QStringList COperador = {"representados.ler", "representados.editar", "mensalidades.ler",
                               "documentos.ler",    "documentos.gerar",     "producoes.ler",
                               "producoes.editar",  "beneficios.ler",       "recursos.ler",
                               "atendimentos.ler",  "atendimentos.editar"};
// Seven read keys and no write key. This is also the list expected for an unknown or empty
// profile, so widening it widens what such accounts get.
const QStringList CConsulta = {"representados.ler", "mensalidades.ler", "documentos.ler",
                               "producoes.ler",     "beneficios.ler",   "recursos.ler",
                               "atendimentos.ler"};

// The backend keeps its keys as std::string. The order is carried over unchanged, so a comparison
// with a client list also checks the order.
QStringList DoServidor(const std::vector<std::string>& ALista) {
    QStringList l;
    for (const std::string& s : ALista)
        l << QString::fromStdString(s);
    return l;
}

// Looks the area up by its exact key in the client's catalogue. A mistyped key in a data row ends
// the run through qFatal instead of testing some other area, and as qFatal does not return, no
// value is needed after it.
const TAreaPermissao& Area(const char* AChave) {
    for (const TAreaPermissao& a : CatalogoPermissoes())
        if (a.Chave == QLatin1String(AChave))
            return a;
    qFatal("no area %s", AChave);
}

// Goes through TUsuario::Ler rather than setting fields, so the user has a profile as read, which
// PerfilMudou later compares with. An empty list is no way to get a user without permissions: Ler
// puts in the profile's defaults when the arrays hold no text.
TUsuario Usuario(const QString& AId, const QString& APerfil, const QStringList& APermissoes) {
    TJson dados = {
        {"nome", "Fulano de Tal"}, {"username", "fulano"}, {"perfil", APerfil.toStdString()}};
    dados["permissoes"] = TJson::array();
    for (const QString& p : APermissoes)
        dados["permissoes"].push_back(p.toStdString());
    return TUsuario::Ler(AId, dados);
}

// Takes its list by value and sorts that copy, leaving the caller's list as it was. For
// comparisons where the order is not part of what is being tested.
QStringList Ordenado(QStringList ALista) {
    ALista.sort();
    return ALista;
}

} // namespace

// Qt Test runs each slot once, or once per row where a slot of the same name ending in _data
// exists. The names given to QFETCH and QTEST are looked up at run time, so they must match the
// addColumn names exactly.
class TTesteUsuarios : public QObject {
    Q_OBJECT

private slots:
    // Title, key, action, write label, read key, write key, read label: the client's catalogue
    // and the backend's, row by row.
    void catalogo() {
        // An empty Acao marks an area that can only be read; its Rotulo and Alterar are then
        // expected to be empty as well.
        struct TLinha {
            const char *Titulo, *Chave, *Acao, *Rotulo, *Ver, *Alterar, *RotuloVer;
        };
        // The position of a row is part of the test, as both catalogues are walked by index. The
        // write key is the area's key, a dot and the action, so documentos with gerar gives
        // documentos.gerar. Configuracoes has no write key, yet its read label is "Alterar" and
        // not "Ver".
        const TLinha esperado[] = {
            {"Sócios", "representados", "editar", "Editar", "representados.ler",
             "representados.editar", "Ver"},
            {"Mensalidades e taxas", "mensalidades", "editar", "Receber", "mensalidades.ler",
             "mensalidades.editar", "Ver"},
            {"Documentos e Gráfica", "documentos", "gerar", "Emitir", "documentos.ler",
             "documentos.gerar", "Ver"},
            {"Dados da entidade", "configuracoes", "", "", "configuracoes.ler", "", "Alterar"},
            {"Produções", "producoes", "editar", "Editar", "producoes.ler", "producoes.editar",
             "Ver"},
            {"Benefícios", "beneficios", "editar", "Editar", "beneficios.ler", "beneficios.editar",
             "Ver"},
            {"Recursos", "recursos", "editar", "Editar", "recursos.ler", "recursos.editar", "Ver"},
            {"Atendimentos", "atendimentos", "editar", "Editar", "atendimentos.ler",
             "atendimentos.editar", "Ver"},
            {"Painel (app)", "dashboard", "", "", "dashboard.ler", "", "Ver"},
            {"Financeiro (app)", "financeiro", "", "", "financeiro.ler", "", "Ver"},
            {"Usuários (app)", "usuarios", "editar", "Editar", "usuarios.ler", "usuarios.editar",
             "Ver"},
        };
        const QList<TAreaPermissao>& cliente = CatalogoPermissoes();
        const std::vector<zuvi::TArea>& servidor = zuvi::Catalogo();
        // The sizes come first because QCOMPARE leaves the function on failure, so the loop below
        // never indexes past the end of a shorter catalogue.
        QCOMPARE(cliente.size(), qsizetype(std::size(esperado)));
        QCOMPARE(servidor.size(), std::size(esperado));
        for (std::size_t i = 0; i < std::size(esperado); ++i) {
            const TLinha& e = esperado[i];
            const TAreaPermissao& c = cliente[qsizetype(i)];
            QCOMPARE(c.Titulo, QString::fromUtf8(e.Titulo));
            QCOMPARE(c.Chave, QString::fromUtf8(e.Chave));
            QCOMPARE(c.Acao, QString::fromUtf8(e.Acao));
            QCOMPARE(c.Rotulo, QString::fromUtf8(e.Rotulo));
            QCOMPARE(c.Ver(), QString::fromUtf8(e.Ver));
            QCOMPARE(c.Alterar(), QString::fromUtf8(e.Alterar));
            QCOMPARE(c.RotuloVer(), QString::fromUtf8(e.RotuloVer));
            // The backend's row is held against the client's, which has just been checked against
            // the table. Titles and labels are compared on the client side alone.
            QCOMPARE(QString::fromStdString(servidor[i].Chave), c.Chave);
            QCOMPARE(QString::fromStdString(servidor[i].Acao), c.Acao);
            QCOMPARE(QString::fromStdString(servidor[i].Ver()), c.Ver());
            QCOMPARE(QString::fromStdString(servidor[i].Alterar()), c.Alterar());
        }
        // These are the names as displayed, in the order offered; perfisOferecidos uses the same
        // function as its expected value.
        QCOMPARE(NomesDosPerfis(),
                 QStringList({"Administrador", "Gestor", "Operador", "Consulta"}));
    }

    void padroes_data() {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QStringList>("permissoes");
        QTest::newRow("administrador") << "administrador" << CAdministrador;
        QTest::newRow("gestor") << "gestor" << CGestor;
        // A profile's name is matched without regard to case, on both sides.
        QTest::newRow("Gestor, capital G") << "Gestor" << CGestor;
        QTest::newRow("operador") << "operador" << COperador;
        QTest::newRow("consulta") << "consulta" << CConsulta;
        // The backend gives the owner and "admin" the administrador's rights.
        QTest::newRow("owner") << "owner" << CAdministrador;
        QTest::newRow("admin") << "admin" << CAdministrador;
        // A profile that neither side knows gets the consulta's read keys: neither an error nor an
        // empty list.
        QTest::newRow("unknown") << "supervisor" << CConsulta;
        QTest::newRow("empty") << "" << CConsulta;
    }
    void padroes() {
        QFETCH(QString, perfil);
        QFETCH(QStringList, permissoes);
        // The client and the backend are both held to one expected list, so a change of defaults
        // on one side alone fails here.
        QCOMPARE(PermissoesPadrao(perfil), permissoes);
        QCOMPARE(DoServidor(zuvi::PermissoesPadrao(perfil.toStdString())), permissoes);
    }

    // The demonstration users carry their profile's defaults (the treasurer one key more).
    void demonstracao() {
        const TDemo demo = GerarDemo(7, TDataDemo{2025, 3, 5});
        // Without this check an empty list of users would skip the loop and the test would pass
        // having compared nothing.
        QVERIFY(!demo.Usuarios.empty());
        for (const TUsuarioDemo& u : demo.Usuarios) {
            QStringList esperadas = PermissoesPadrao(QString::fromStdString(u.Perfil));
            // In the operador's defaults index 3 is right behind mensalidades.ler, where the write
            // key belongs. Appending it instead would fail, because the comparison below looks at
            // the order.
            if (u.Login == "tesouraria")
                esperadas.insert(3, "mensalidades.editar");
            QCOMPARE(DoServidor(u.Permissoes), esperadas);
        }
    }

    // Each row gives a stored document and the record expected from it. A known profile is brought
    // to its lower-case key, "Gestor" to "gestor", while "exibido" is the name shown for it; other
    // profiles stay and are shown exactly as stored.
    void ler_data() {
        QTest::addColumn<QByteArray>("documento");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QString>("exibido");
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<bool>("ativo");
        QTest::newRow("Gestor without arrays")
            << QByteArray(R"({"nome":"Ana Lima","username":"ana","perfil":"Gestor"})") << "Ana Lima"
            << "ana"
            << "gestor"
            << "Gestor" << CGestor << true;
        QTest::newRow("unknown profile kept")
            << QByteArray(R"({"nome":"Ana Lima","username":"ana","perfil":"supervisor"})")
            << "Ana Lima"
            << "ana"
            << "supervisor"
            << "supervisor" << CConsulta << true;
        QTest::newRow("owner kept, with the administrador's defaults")
            << QByteArray(R"({"nome":"Dona","username":"dona","perfil":"owner"})") << "Dona"
            << "dona"
            << "owner"
            << "owner" << CAdministrador << true;
        // Unlike "Gestor", the text "Admin" is not rewritten, not even its capital, although it
        // brings the administrador's permissions.
        QTest::newRow("admin as stored")
            << QByteArray(R"({"nome":"Rui","username":"rui","perfil":"Admin"})") << "Rui"
            << "rui"
            << "Admin"
            << "Admin" << CAdministrador << true;
        QTest::newRow("name from the login, blocked")
            << QByteArray(R"({"username":"bia","perfil":"consulta","ativo":false})") << "bia"
            << "bia"
            << "consulta"
            << "Consulta" << CConsulta << false;
        // Only the JSON value false blocks an account. The text "false" is not that value, so the
        // user stays active.
        QTest::newRow("ativo that is not false")
            << QByteArray(R"({"username":"bia","perfil":"consulta","ativo":"false"})") << "bia"
            << "bia"
            << "consulta"
            << "Consulta" << CConsulta << true;
        // The number 3 is dropped and " Representados.LER " becomes representados.ler. As one text
        // at least remains, the operador's defaults are not mixed in.
        QTest::newRow("permissions trimmed, lower case, texts only")
            << QByteArray(
                   R"({"username":"bia","perfil":"operador","permissoes":[" Representados.LER ",3,"documentos.gerar"]})")
            << "bia"
            << "bia"
            << "operador"
            << "Operador" << QStringList{"representados.ler", "documentos.gerar"} << true;
        // An empty "permissoes" does not count as a choice of no permissions: "permissions" is
        // read next, and its single key replaces the defaults.
        QTest::newRow("the other array when the first is empty")
            << QByteArray(
                   R"({"username":"bia","perfil":"operador","permissoes":[],"permissions":["recursos.ler"]})")
            << "bia"
            << "bia"
            << "operador"
            << "Operador" << QStringList{"recursos.ler"} << true;
        // Neither array yields a text, since 1 and null are skipped, so the result is the same as
        // for a document without arrays.
        QTest::newRow("arrays without texts: the defaults")
            << QByteArray(
                   R"({"username":"bia","perfil":"operador","permissoes":[1,null],"permissions":[]})")
            << "bia"
            << "bia"
            << "operador"
            << "Operador" << COperador << true;
    }
    void ler() {
        QFETCH(QByteArray, documento);
        // The id is passed on its own because the document does not contain it.
        const TUsuario u = TUsuario::Ler("id1", TJson::parse(documento.toStdString()));
        QCOMPARE(u.Id, QString("id1"));
        QTEST(u.Nome, "nome");
        QTEST(u.Login, "login");
        QTEST(u.Perfil, "perfil");
        QTEST(u.PerfilExibido(), "exibido");
        QTEST(u.Permissoes, "permissoes");
        QTEST(u.Ativo, "ativo");
        // Bringing the profile to its key while reading must not look like an edit, so this holds
        // for the "Gestor" row too.
        QVERIFY(!u.PerfilMudou());
    }

    void novo() {
        const TUsuario u = TUsuario::Novo();
        QVERIFY(u.Id.isEmpty() && u.Nome.isEmpty() && u.Login.isEmpty());
        QVERIFY(u.Ativo);
        QCOMPARE(u.Perfil, QString("operador"));
        QCOMPARE(u.NomeDoPerfil(), QString("Operador"));
        QCOMPARE(u.Permissoes, COperador);
        // A new user has no profile that was read, so the initial operador already counts as a
        // change.
        QVERIFY(u.PerfilMudou());
    }

    // The column "alterar" says which box is clicked: false the read box, true the write box.
    // Whether that ticks or unticks follows from the keys in "antes". The rule kept is that a
    // write key does not stay without its read key.
    void alternar_data() {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("alterar");
        QTest::addColumn<QStringList>("depois");
        QTest::newRow("unticking read takes the write key")
            << QStringList{"mensalidades.ler", "representados.ler", "representados.editar"}
            << "representados" << false << QStringList{"mensalidades.ler"};
        // The write key is added first and the read key after it; the expected list fixes that
        // order.
        QTest::newRow("ticking write adds read")
            << QStringList{} << "representados" << true
            << QStringList{"representados.editar", "representados.ler"};
        // The read key already held belongs to another area, so it stays in place and both
        // mensalidades keys are appended.
        QTest::newRow("ticking write beside read")
            << QStringList{"representados.ler"} << "mensalidades" << true
            << QStringList{"representados.ler", "mensalidades.editar", "mensalidades.ler"};
        QTest::newRow("unticking write keeps read")
            << QStringList{"representados.ler", "representados.editar"} << "representados" << true
            << QStringList{"representados.ler"};
        QTest::newRow("ticking read")
            << QStringList{} << "configuracoes" << false << QStringList{"configuracoes.ler"};
        // Configuracoes has an empty write key. The click must change nothing, and above all must
        // not add an empty text to the list.
        QTest::newRow("write of an area without one")
            << QStringList{"configuracoes.ler"} << "configuracoes" << true
            << QStringList{"configuracoes.ler"};
    }
    void alternar() {
        QFETCH(QStringList, antes);
        QFETCH(QString, area);
        QFETCH(bool, alterar);
        TUsuario u = TUsuario::Novo();
        u.Permissoes = antes;
        // The temporary byte array lives until the end of this statement, which is long enough:
        // Area returns a reference into the catalogue, not into the text it was given.
        u.Alternar(Area(area.toLatin1().constData()), alterar);
        QTEST(u.Permissoes, "depois");
    }

    void trocarPerfil() {
        // Mensalidades.editar is not among the consulta's defaults, so the check after the switch
        // shows that the old permissions are replaced and not merged.
        TUsuario u = Usuario("id1", "operador", {"representados.ler", "mensalidades.editar"});
        u.TrocarPerfil("Consulta");
        QCOMPARE(u.Perfil, QString("consulta"));
        QCOMPARE(u.Permissoes, CConsulta);
        QVERIFY(u.PerfilMudou());
        // Back to the profile read: not a change of profile, whatever the permissions.
        u.TrocarPerfil("Operador");
        QVERIFY(!u.PerfilMudou());
        // A profile kept as stored changes once another is chosen.
        TUsuario velho = Usuario("id2", "admin", CAdministrador);
        QVERIFY(!velho.PerfilMudou());
        // The stored "admin" and the chosen "administrador" have the same rights, but the texts
        // differ, and that is enough to count as a change.
        velho.TrocarPerfil("Administrador");
        QCOMPARE(velho.Perfil, QString("administrador"));
        QVERIFY(velho.PerfilMudou());
    }

    // The number in "mudanca" selects the case in igual() that alters the copy. Zero matches no
    // case, so the copy stays identical.
    void igual_data() {
        QTest::addColumn<int>("mudanca");
        QTest::addColumn<bool>("igual");
        QTest::newRow("nothing") << 0 << true;
        QTest::newRow("name") << 1 << false;
        QTest::newRow("login") << 2 << false;
        QTest::newRow("profile") << 3 << false;
        QTest::newRow("state") << 4 << false;
        QTest::newRow("permissions in another order") << 5 << true;
        QTest::newRow("one permission more") << 6 << false;
        QTest::newRow("as many, another one") << 7 << false;
    }
    void igual() {
        QFETCH(int, mudanca);
        const TUsuario a = Usuario("id1", "operador", {"representados.ler", "recursos.ler"});
        TUsuario b = a;
        switch (mudanca) {
        case 1:
            b.Nome += "x";
            break;
        case 2:
            // The login was "fulano": a difference in case alone makes the users unequal. The
            // profile in the next case follows the same rule.
            b.Login = "Fulano";
            break;
        case 3:
            b.Perfil = "Operador";
            break;
        case 4:
            b.Ativo = false;
            break;
        case 5:
            b.Permissoes = {"recursos.ler", "representados.ler"};
            break;
        case 6:
            b.Permissoes << "producoes.ler";
            break;
        case 7:
            // Still two keys, one of them different, so comparing the number of permissions would
            // not be enough.
            b.Permissoes = {"representados.ler", "producoes.ler"};
            break;
        }
        // Asked in both directions because of rows like "one permission more": a's two keys are
        // both among b's three, so a test of containment would answer differently each way.
        QTEST(a.Igual(b), "igual");
        QTEST(b.Igual(a), "igual");
    }

    void pode() {
        const TUsuario u = Usuario("id1", "operador", {"representados.ler"});
        // The key asked for is matched without regard to case. The next line shows that a read key
        // does not bring the write key with it.
        QVERIFY(u.Pode("Representados.Ler"));
        QVERIFY(!u.Pode("representados.editar"));
    }

    // Who may change which account.
    void alcanca_data() {
        QTest::addColumn<QString>("quem");
        QTest::addColumn<QStringList>("suas");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<bool>("alcanca");
        // The acting user has the id "a" in each row, so an account with the id "a" is its own and
        // "b" is somebody else's.
        QTest::newRow("administrador, another administrador")
            << "administrador" << CAdministrador << "b"
            << "administrador" << CAdministrador << true;
        // Holding every key is not enough to change the owner; the next row shows the owner
        // reaching its own account.
        QTest::newRow("administrador, the owner") << "administrador" << CAdministrador << "b"
                                                  << "owner" << CAdministrador << false;
        QTest::newRow("the owner, itself") << "owner" << CAdministrador << "a"
                                           << "owner" << CAdministrador << true;
        // The empty list shows that the reach of "admin" comes from the profile and not from the
        // keys it holds.
        QTest::newRow("admin, a gestor") << "admin" << QStringList{} << "b"
                                         << "gestor" << CGestor << true;
        QTest::newRow("gestor, an operator") << "gestor" << CGestor << "b"
                                             << "operador" << COperador << true;
        QTest::newRow("gestor, an administrador") << "gestor" << CGestor << "b"
                                                  << "administrador" << CAdministrador << false;
        // The other gestor holds only keys the first one has too, so it is the equal profile that
        // refuses here. The next row lets a gestor through on its own account.
        QTest::newRow("gestor, another gestor") << "gestor" << CGestor << "b"
                                                << "gestor" << CConsulta << false;
        QTest::newRow("gestor, itself") << "Gestor" << CGestor << "a"
                                        << "gestor" << CGestor << true;
        // The profile is below, but the account holds usuarios.editar, which a gestor lacks. Both
        // conditions must be met: a lower profile and no key beyond one's own.
        QTest::newRow("gestor, an operator with a key it lacks")
            << "gestor" << CGestor << "b"
            << "operador" << QStringList{"representados.ler", "usuarios.editar"} << false;
        QTest::newRow("gestor with few keys, an operator with the defaults")
            << "gestor" << QStringList{"representados.ler"} << "b"
            << "operador" << COperador << false;
        // Reach is not reserved for gestor and above: an operador passes when the account's
        // profile is lower and its keys are among its own.
        QTest::newRow("operator holding the users key, within its keys")
            << "operador" << QStringList{"usuarios.editar", "representados.ler"} << "b"
            << "consulta" << QStringList{"representados.ler"} << true;
        QTest::newRow("unknown profile of the account counts as below")
            << "gestor" << CGestor << "b"
            << "supervisor" << CConsulta << true;
    }
    void alcanca() {
        QFETCH(QString, quem);
        QFETCH(QStringList, suas);
        QFETCH(QString, id);
        QFETCH(QString, perfil);
        QFETCH(QStringList, permissoes);
        const TAlcance alcance(quem, suas, "a");
        QTEST(alcance.Alcanca(Usuario(id, perfil, permissoes)), "alcanca");
    }

    void perfisOferecidos() {
        QCOMPARE(TAlcance("administrador", {}, "a").PerfisOferecidos(), NomesDosPerfis());
        QCOMPARE(TAlcance("owner", {}, "a").PerfisOferecidos(), NomesDosPerfis());
        // A gestor is offered the profiles below its own, so "Gestor" itself is missing from the
        // list.
        QCOMPARE(TAlcance("gestor", CGestor, "a").PerfisOferecidos(),
                 QStringList({"Operador", "Consulta"}));
        const TAlcance gestor("gestor", CGestor, "a");
        QVERIFY(!gestor.PodeDarPerfil("Administrador"));
        QVERIFY(!gestor.PodeDarPerfil("owner"));
        QVERIFY(gestor.PodeDar("mensalidades.editar"));
        QVERIFY(!gestor.PodeDar("usuarios.editar"));
        // An alcance built without arguments allows even the key refused to the gestor just above.
        QVERIFY(TAlcance().PodeDar("usuarios.editar"));
    }

    void limitar_data() {
        QTest::addColumn<QStringList>("suas");
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QStringList>("depois");
        QTest::newRow("only what it holds")
            << QStringList{"representados.ler", "representados.editar", "mensalidades.ler"}
            << COperador
            << QStringList{"representados.ler", "representados.editar", "mensalidades.ler"};
        // Representados.editar is held and could stay by itself, but representados.ler is not held
        // and is removed. That would leave a write key without its read key, so both go and
        // documentos.ler remains.
        QTest::newRow("a write key without its read key goes too")
            << QStringList{"representados.editar", "documentos.ler"}
            << QStringList{"representados.ler", "representados.editar", "documentos.ler"}
            << QStringList{"documentos.ler"};
        QTest::newRow("all held") << CGestor << COperador << COperador;
    }
    void limitar() {
        QFETCH(QStringList, suas);
        QFETCH(QStringList, antes);
        TUsuario u = TUsuario::Novo();
        u.Permissoes = antes;
        // The user is changed in place. The keys that remain keep their order, which this
        // comparison checks.
        TAlcance("gestor", suas, "a").Limitar(u);
        QTEST(u.Permissoes, "depois");
        // Full reach limits nothing.
        TUsuario v = TUsuario::Novo();
        v.Permissoes = antes;
        TAlcance("administrador", {}, "a").Limitar(v);
        // Sorted on both sides, so what counts here is that no key is lost or added, not the order
        // in which they stand.
        QCOMPARE(Ordenado(v.Permissoes), Ordenado(antes));
    }
};

// Runs the tests without creating an application object, so they cannot rely on one. The moc file
// is included below because the class with Q_OBJECT is declared in this source file.
QTEST_APPLESS_MAIN(TTesteUsuarios)
#include "tUsuarios.moc"
