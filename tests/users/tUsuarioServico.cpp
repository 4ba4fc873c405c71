// The user service against the local backend: listing, creating, changing, blocking and
// unblocking users, the access code, the checks made before anything is sent, and the rules the
// backend keeps for every caller (a gestor hands out no more than it holds).

#include "backend/uZuviApi.h"
#include "tests/server/apoio/uServidorTeste.h"
#include "users/uUsuarios.h"

#include <QtTest>

#include <map>
#include <memory>

namespace {

// Logs test users in to one shared tenant, acts on it through the service and checks the outcome
// from two sides: the requests the test server logged, and the users as a new listing returns
// them. Logged-in sessions are kept by login and reused, and a thin service is built around one of
// them where a test needs it. The usual pattern is to clear the log, make a call, then inspect the
// calls recorded since. Changes stay in the tenant from one test to the next, so several tests
// need the earlier ones to have run.
const QString CSenha = QStringLiteral("senha12345a");
// Compared in full with the message of the backend's refusal, so a change of wording on either
// side fails the refused rows of gestor().
const QString CMaisAcesso =
    QStringLiteral("Seu usuário não pode dar a outro usuário mais acesso do que tem.");
// The refusal raised on the client's side when users act against themselves; siMesmo() expects the
// same text for blocking and for leaving management.
const QString CSiMesmo = QStringLiteral("Este é o seu usuário. Para bloqueá-lo ou tirar dele a "
                                        "gestão, peça a outro administrador ou gestor.");

QStringList Logins(const QList<TUsuario>& AUsuarios) {
    QStringList l;
    for (const TUsuario& u : AUsuarios)
        l << u.Login;
    return l;
}

// Returns a pointer into the given list, so the list must outlive it and a temporary must not be
// passed. The match is exact, case included, and an absent login gives null.
const TUsuario* Achar(const QList<TUsuario>& AUsuarios, const QString& ALogin) {
    for (const TUsuario& u : AUsuarios)
        if (u.Login == ALogin)
            return &u;
    return nullptr;
}

// The user as stored now, read as the service reads it.
TUsuario Buscar(IUsuarioServico& AServico, const QString& ALogin) {
    // The list needs a name here because Achar points into it; the return below copies the user
    // out before the list is destroyed.
    const QList<TUsuario> todos = AServico.Listar();
    const TUsuario* u = Achar(todos, ALogin);
    // qFatal ends the whole test program, since a helper that returns a value cannot use QVERIFY.
    // Call this only for a login that must exist.
    if (u == nullptr)
        qFatal("user %s not listed", qPrintable(ALogin));
    return *u;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here. listar()
// compares the complete list, so it must come before any test that adds users. criar() makes rita,
// whom loginRepetido(), alterar() and bloquear() then use, and alterar() leaves her with the
// password that bloquear() logs in with.
class TTesteUsuarioServico : public QObject {
    Q_OBJECT

    TServidorTeste FServidor;
    // Filled by initTestCase(); it holds the generated password and id of each user created there.
    // Users added later through the service, such as rita, are not looked up here.
    TTenantTeste FTenant;
    // Open sessions by login. An entry stops working once its user is blocked and must then be
    // replaced, as siMesmo() does for admin.
    std::map<QString, std::shared_ptr<ISessao>> FSessoes;

    // Opens a new session with its own API object, so ending one does not touch another of the
    // same user. With no password given it takes the one from the tenant fixture, so a user
    // created during the tests needs its password passed. A refused login throws EZuviErro from
    // here.
    std::shared_ptr<ISessao> Entrar(const QString& ALogin, const QString& ASenha = {}) {
        auto api = std::make_shared<TZuviApi>(FServidor.Endereco(), FServidor.ArquivoCa());
        return std::make_shared<TSessao>(api, FTenant.Codigo, ALogin,
                                         ASenha.isEmpty() ? FTenant.Usuario(ALogin).Senha : ASenha);
    }
    // Works for the logins opened in initTestCase(); for another one, at() throws
    // std::out_of_range. The service shares the stored session instead of logging in again.
    TUsuarioServico Servico(const QString& ALogin) { return TUsuarioServico(FSessoes.at(ALogin)); }

    // The "data" objects of the user functions called since the log was last cleared.
    QList<TJson> Chamadas() {
        // Keeps the order of the log. Logins are left out because their path also contains the
        // searched name, and a test that opens a session would otherwise count one call too many.
        QList<TJson> chamadas;
        for (const TJson& p : FServidor.Registro()) {
            const std::string caminho = p.at("caminho");
            if (caminho.find("TenantInternalUser") != std::string::npos &&
                caminho.find("authenticate") == std::string::npos)
                chamadas << p.at("corpo").at("data");
        }
        return chamadas;
    }
    // Gives the keys in the order the object holds them. The tests compare that as a list, so
    // moving a field in the request fails them even when the same fields are sent.
    static QStringList Chaves(const TJson& AObjeto) {
        QStringList chaves;
        for (const auto& [chave, valor] : AObjeto.items())
            chaves << QString::fromStdString(chave);
        return chaves;
    }

private slots:
    void initTestCase() {
        // A failure in initTestCase() makes Qt Test skip the remaining tests, so a server that did
        // not start is reported once, with its own error text.
        QVERIFY2(FServidor.Disponivel(), qPrintable(FServidor.Erro()));
        // The third field lists permissions; left empty, the user gets a default set, as listar()
        // confirms for antigo. The closing false creates parado already blocked. The profile
        // "admin" of antigo is deliberately not "administrador": it stands for a stored profile
        // the program does not know.
        FTenant = FServidor.NovoTenant({
            {"admin", "administrador", {}, "Zélia Administradora"},
            {"gestor", "gestor", {}, "Ângela Gestora"},
            {"poucas", "gestor", {"representados.ler", "usuarios.ler"}, "Gestor de Poucas"},
            {"operador", "operador", {}, "bruno Operador"},
            {"dono", "owner", {}, "Dono da Colônia"},
            {"antigo", "admin", {}, "Carla Antiga"},
            {"parado", "consulta", {}, "Davi Parado", {}, false},
        });
        // The other users get no shared session; tests that need one, such as siMesmo() with
        // antigo, open it themselves.
        for (const char* login : {"admin", "gestor", "poucas", "dono"})
            FSessoes[login] = Entrar(login);
    }

    void listar() {
        TUsuarioServico servico = Servico("admin");
        const QList<TUsuario> todos = servico.Listar();
        // By name in search form: accents and case do not count.
        QCOMPARE(Logins(todos), QStringList({"gestor", "operador", "antigo", "parado", "dono",
                                             "poucas", "admin"}));
        // The pointers below are used without a null check because the comparison above has
        // already ended the test if one of these logins were missing.
        const TUsuario* antigo = Achar(todos, "antigo");
        QCOMPARE(antigo->Perfil, QString("admin"));
        // An unknown profile is displayed as its raw stored text, while its permissions are still
        // those of an administrador.
        QCOMPARE(antigo->PerfilExibido(), QString("admin"));
        QCOMPARE(antigo->Permissoes, PermissoesPadrao("administrador"));
        QCOMPARE(Achar(todos, "dono")->Perfil, QString("owner"));
        QCOMPARE(Achar(todos, "poucas")->Permissoes,
                 QStringList({"representados.ler", "usuarios.ler"}));
        QVERIFY(!Achar(todos, "parado")->Ativo);
        QVERIFY(Achar(todos, "admin")->Ativo);
        QCOMPARE(Achar(todos, "admin")->Id, FTenant.Usuario("admin").Id);
        QCOMPARE(Achar(todos, "gestor")->Nome, QString("Ângela Gestora"));
    }

    void codigoDaEntidade() {
        QCOMPARE(Servico("admin").CodigoDaEntidade(), FTenant.Codigo.toUpper());
        // Without a tenant document there is no code, and no error.
        TTenantTeste outro = FServidor.NovoTenant();
        // A second tenant is used because its document is about to be deleted, which would disturb
        // the tests that share FTenant. The session is opened first, so the login does not depend
        // on the deleted document.
        auto api = std::make_shared<TZuviApi>(FServidor.Endereco(), FServidor.ArquivoCa());
        auto sessao =
            std::make_shared<TSessao>(api, outro.Codigo, "admin", outro.Usuarios.front().Senha);
        FServidor.Gravar(
            TJson::array({{{"tipo", "delete"}, {"caminho", outro.Caminho().toStdString()}}}));
        QCOMPARE(TUsuarioServico(sessao).CodigoDaEntidade(), QString());
    }

    // A new user logs in with exactly what was granted; the request carries the fields in order.
    void criar() {
        TUsuarioServico servico = Servico("admin");
        // A new user starts with the operador profile and some permissions already set: the
        // profile is not assigned here, yet "operador" is what gets sent. Assigning Permissoes
        // replaces the starting set.
        TUsuario rita = TUsuario::Novo();
        rita.Nome = "Rita Souza";
        rita.Login = "rita";
        rita.Permissoes = {"representados.ler", "mensalidades.ler", "mensalidades.editar"};
        FServidor.LimparRegistro();
        const QString id = servico.Gravar(rita, CSenha);
        QVERIFY(!id.isEmpty());
        const QList<TJson> chamadas = Chamadas();
        QCOMPARE(chamadas.size(), 1);
        QCOMPARE(Chaves(chamadas[0]), QStringList({"nome", "username", "perfil", "permissoes",
                                                   "ativo", "password", "tenantId"}));
        QCOMPARE(QString::fromStdString(chamadas[0]["perfil"]), QString("operador"));

        const TUsuario lida = Buscar(servico, "rita");
        QCOMPARE(lida.Id, id);
        QVERIFY(lida.Igual(rita));
        // Logs in directly on the server, not through the service, so the granted keys are checked
        // where they take effect. The dumped text also fixes their order.
        const TJson entrada = FServidor.Entrar(FTenant.Codigo, "rita", CSenha);
        QCOMPARE(QString::fromStdString(entrada["result"]["permissoes"].dump()),
                 QString(R"(["representados.ler","mensalidades.ler","mensalidades.editar"])"));
    }

    void loginRepetido() {
        TUsuario outra = TUsuario::Novo();
        outra.Nome = "Outra Rita";
        // Differs from the existing "rita" only in case, which shows that logins are unique
        // regardless of case.
        outra.Login = "RITA";
        try {
            Servico("admin").Gravar(outra, CSenha);
            // QFAIL records the failure and returns from the test, so the catch below sees only
            // errors thrown by the service.
            QFAIL("a taken login was accepted");
        } catch (const EZuviErro& erro) {
            QCOMPARE(erro.Codigo(), QString("already-exists"));
            QCOMPARE(erro.Mensagem(), QString("Este login já está em uso."));
        }
    }

    // A change sends no profile when it did not change, and no password when none was typed.
    void alterar() {
        TUsuarioServico servico = Servico("admin");
        TUsuario rita = Buscar(servico, "rita");
        rita.Nome = "Rita Souza Lima";
        // Switches on one more permission without touching the profile, so the request must carry
        // permissoes but no perfil.
        rita.Alternar(CatalogoPermissoes()[2], true);
        FServidor.LimparRegistro();
        // An empty password means "keep the current one". Saving an existing user returns the same
        // id it already had.
        QCOMPARE(servico.Gravar(rita, {}), rita.Id);
        const QList<TJson> chamadas = Chamadas();
        QCOMPARE(chamadas.size(), 1);
        QCOMPARE(Chaves(chamadas[0]),
                 QStringList({"nome", "username", "permissoes", "ativo", "userId", "tenantId"}));
        QVERIFY(Buscar(servico, "rita").Igual(rita));
        // The password still works: it was not sent.
        FServidor.Entrar(FTenant.Codigo, "rita", CSenha);

        // Takes the displayed name, "Consulta", while the stored value read back is "consulta".
        // Changing the profile also resets the permissions to that profile's defaults, so the keys
        // granted earlier are gone.
        rita.TrocarPerfil("Consulta");
        FServidor.LimparRegistro();
        servico.Gravar(rita, "outra12345b");
        // value(0) yields a null object when nothing was sent, so the comparison fails with a
        // readable message where indexing an empty list would abort.
        QCOMPARE(Chaves(Chamadas().value(0)),
                 QStringList({"nome", "username", "perfil", "permissoes", "ativo", "password",
                              "userId", "tenantId"}));
        const TUsuario lida = Buscar(servico, "rita");
        QCOMPARE(lida.Perfil, QString("consulta"));
        QCOMPARE(lida.Permissoes, PermissoesPadrao("consulta"));
        FServidor.Entrar(FTenant.Codigo, "rita", "outra12345b");
    }

    // Blocking ends the user's sessions and refuses its login; unblocking lets it in again.
    void bloquear() {
        TUsuarioServico servico = Servico("admin");
        const TUsuario rita = Buscar(servico, "rita");
        const std::shared_ptr<ISessao> dela = Entrar("rita", "outra12345b");
        // Proves the session can read before the block, so the same read failing later can be put
        // down to the block alone.
        dela->Api()->Ler(dela->Caminho(QString()));

        FServidor.LimparRegistro();
        servico.Ativar(rita, false);
        // Blocking sends just the state, not the whole user, so it cannot overwrite other fields
        // with old values.
        QCOMPARE(Chaves(Chamadas().value(0)), QStringList({"userId", "ativo", "tenantId"}));
        QVERIFY(!Buscar(servico, "rita").Ativo);
        try {
            dela->Api()->Ler(dela->Caminho(QString()));
            QFAIL("a blocked user's session still reads");
        } catch (const EZuviErro& erro) {
            QCOMPARE(erro.Codigo(), QString("unauthenticated"));
        }
        QVERIFY_THROWS_EXCEPTION(EZuviErro, Entrar("rita", "outra12345b"));

        servico.Ativar(Buscar(servico, "rita"), true);
        QVERIFY(Buscar(servico, "rita").Ativo);
        // Logging in again proves the unblocking worked; this extra session is closed straight
        // away.
        Entrar("rita", "outra12345b")->Encerrar();
    }

    // Refused before anything is sent.
    void recusasDoCliente_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("semPermissoes");
        QTest::addColumn<QString>("mensagem");
        // Each row breaks a single rule and keeps the other fields valid, so the expected message
        // can only come from that rule.
        const QString nome = "Informe o nome completo do usuário.";
        const QString login = "O login precisa de 3 caracteres ou mais, sem espaço.";
        const QString espaco = "A senha não pode começar nem terminar com espaço.";
        QTest::newRow("short name") << "Al"
                                    << "alice" << true << CSenha << false << nome;
        QTest::newRow("two-letter login") << "Alice Reis"
                                          << "al" << true << CSenha << false << login;
        QTest::newRow("login with a space") << "Alice Reis"
                                            << "ali ce" << true << CSenha << false << login;
        QTest::newRow("new user without a password")
            << "Alice Reis"
            << "alice" << true << "" << false << "Informe a senha do usuário novo.";
        QTest::newRow("password with a leading blank")
            << "Alice Reis"
            << "alice" << true << " senha12345a" << false << espaco;
        // The one row that edits an existing user: the blank check applies to changes too, and a
        // tab counts as a blank.
        QTest::newRow("password with a trailing blank")
            << "Alice Reis"
            << "alice" << false << "senha12345a\t" << false << espaco;
        QTest::newRow("no permission")
            << "Alice Reis"
            << "alice" << true << CSenha << true
            << "Marque ao menos uma permissão. Para impedir a entrada, use Bloquear.";
    }
    void recusasDoCliente() {
        QFETCH(QString, nome);
        QFETCH(QString, login);
        QFETCH(bool, novo);
        QFETCH(QString, senha);
        QFETCH(bool, semPermissoes);
        QFETCH(QString, mensagem);
        TUsuarioServico servico = Servico("admin");
        // Edits a copy of operador. As the save must be refused, the stored user keeps its login
        // for the rows of gestor() that look it up.
        TUsuario u = novo ? TUsuario::Novo() : Buscar(servico, "operador");
        u.Nome = nome;
        u.Login = login;
        if (semPermissoes)
            u.Permissoes.clear();
        FServidor.LimparRegistro();
        try {
            servico.Gravar(u, senha);
            QFAIL("accepted");
        } catch (const EZuviErro& erro) {
            QCOMPARE(erro.Codigo(), QString("invalid-argument"));
            QCOMPARE(erro.Mensagem(), mensagem);
        }
        QVERIFY(Chamadas().isEmpty());
    }

    // A four-letter login without a space passes the client's checks (the backend then decides).
    void loginDeQuatroLetras() {
        TUsuario u = TUsuario::Novo();
        u.Nome = "Alice Reis";
        u.Login = "alic";
        // A non-empty id means the backend accepted the login as well. The user remains in the
        // tenant afterwards.
        QVERIFY(!Servico("admin").Gravar(u, CSenha).isEmpty());
    }

    // Blocking oneself, or taking oneself out of management, is refused before it is sent;
    // another administrator may.
    void siMesmo() {
        TUsuarioServico servico = Servico("admin");
        const TUsuario eu = Buscar(servico, "admin");
        FServidor.LimparRegistro();
        // Case 0 blocks the user itself; case 1 saves it with the profile Operador. Both must give
        // the same code and message.
        for (int caso = 0; caso < 2; ++caso) {
            try {
                if (caso == 0) {
                    servico.Ativar(eu, false);
                } else {
                    // Changes a copy, because eu is compared with the stored user further down and
                    // then used to block and unblock it.
                    TUsuario rebaixado = eu;
                    rebaixado.TrocarPerfil("Operador");
                    servico.Gravar(rebaixado, {});
                }
                QFAIL("accepted");
            } catch (const EZuviErro& erro) {
                QCOMPARE(erro.Codigo(), QString("failed-precondition"));
                QCOMPARE(erro.Mensagem(), CSiMesmo);
            }
        }
        QVERIFY(Chamadas().isEmpty());
        QVERIFY(Buscar(servico, "admin").Igual(eu));

        // antigo has the unknown profile "admin" and can still block another administrator. From
        // the block on, reads go through this service, since the one held by admin has lost its
        // session.
        TUsuarioServico outro(Entrar("antigo"));
        outro.Ativar(eu, false);
        QVERIFY(!Buscar(outro, "admin").Ativo);
        outro.Ativar(eu, true);
        // Blocking ended the session.
        FSessoes["admin"] = Entrar("admin");
    }

    // A profile the program does not know is never sent back, so it stays; the owner keeps its
    // profile when it saves itself, and no one else may change it.
    void perfilDesconhecido() {
        TUsuarioServico servico = Servico("admin");
        TUsuario antigo = Buscar(servico, "antigo");
        antigo.Nome = "Carla Antiga Reis";
        FServidor.LimparRegistro();
        servico.Gravar(antigo, {});
        // Only the name changed, so the profile is left out of the request and "admin" stays
        // stored as it was.
        QVERIFY(!Chamadas().value(0).contains("perfil"));
        const TUsuario lida = Buscar(servico, "antigo");
        QCOMPARE(lida.Perfil, QString("admin"));
        QCOMPARE(lida.Nome, QString("Carla Antiga Reis"));
        QCOMPARE(lida.Permissoes, PermissoesPadrao("administrador"));

        TUsuarioServico dono = Servico("dono");
        TUsuario eu = Buscar(dono, "dono");
        eu.Nome = "Dona da Colônia";
        dono.Gravar(eu, {});
        QCOMPARE(Buscar(dono, "dono").Perfil, QString("owner"));

        // Only the name is changed, so the refusal comes from who the target is, not from any
        // access being granted.
        TUsuario outro = Buscar(servico, "dono");
        outro.Nome = "Outro Dono";
        try {
            servico.Gravar(outro, {});
            QFAIL("an administrador changed the owner");
        } catch (const EZuviErro& erro) {
            QCOMPARE(erro.Codigo(), QString("permission-denied"));
        }
        QCOMPARE(Buscar(servico, "dono").Nome, QString("Dona da Colônia"));
    }

    // A gestor gives no more than it holds; the refusal comes from the backend as it is and
    // nothing changes.
    void gestor_data() {
        QTest::addColumn<QString>("quem");
        QTest::addColumn<QString>("alvo"); // empty: a new user
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<bool>("aceito");
        // In the rows, an empty profile leaves the profile alone and an empty permission list
        // keeps what the user or the new profile already has. "Operador" with an empty list
        // therefore asks for that profile's defaults: accepted from gestor, refused from poucas,
        // who holds two keys.
        const QStringList poucas = {"representados.ler"};
        QTest::newRow("creates an administrador") << "gestor"
                                                  << ""
                                                  << "Administrador" << poucas << false;
        QTest::newRow("creates a gestor") << "gestor"
                                          << ""
                                          << "Gestor" << poucas << false;
        QTest::newRow("grants a key it lacks")
            << "gestor"
            << ""
            << "Operador" << QStringList{"representados.ler", "usuarios.editar"} << false;
        QTest::newRow("with few keys, the operator's defaults")
            << "poucas"
            << ""
            << "Operador" << QStringList{} << false;
        QTest::newRow("changes an administrador") << "gestor"
                                                  << "admin"
                                                  << "" << QStringList{} << false;
        QTest::newRow("promotes an operator") << "gestor"
                                              << "operador"
                                              << "Administrador" << QStringList{} << false;
        QTest::newRow("takes a key for itself")
            << "gestor"
            << "gestor"
            << "" << QStringList{"representados.ler", "usuarios.editar"} << false;
        QTest::newRow("creates an operator within its keys") << "gestor"
                                                             << ""
                                                             << "Operador" << QStringList{} << true;
        QTest::newRow("with few keys, within them") << "poucas"
                                                    << ""
                                                    << "Consulta" << poucas << true;
        // This accepted row really changes operador, so later rows and tests see it as a Consulta
        // with a longer name.
        QTest::newRow("changes an operator") << "gestor"
                                             << "operador"
                                             << "Consulta" << QStringList{} << true;
        QTest::newRow("renames itself") << "gestor"
                                        << "gestor"
                                        << "" << QStringList{} << true;
    }
    void gestor() {
        QFETCH(QString, quem);
        QFETCH(QString, alvo);
        QFETCH(QString, perfil);
        QFETCH(QStringList, permissoes);
        QFETCH(bool, aceito);
        TUsuarioServico servico = Servico(quem);
        const QList<TUsuario> antes = servico.Listar();
        // Static because the function runs again for every row and each new user needs a login of
        // its own. Refused rows use up a number too: in a full run the first four new users take
        // nova1 to nova4, and the accepted ones are nova5 and nova6.
        static int n = 0;
        TUsuario u = alvo.isEmpty() ? TUsuario::Novo() : *Achar(antes, alvo);
        if (alvo.isEmpty()) {
            u.Nome = "Pessoa Nova";
            u.Login = QString("nova%1").arg(++n);
        } else {
            // Guarantees a real difference to save even when the row changes neither profile nor
            // permissions.
            u.Nome += " Silva";
        }
        // The profile must be set before the permissions, because changing it replaces them with
        // its defaults and would discard the row's own list.
        if (!perfil.isEmpty())
            u.TrocarPerfil(perfil);
        if (!permissoes.isEmpty())
            u.Permissoes = permissoes;
        // What the page would offer agrees with what the backend decides.
        const TAlcance alcance = TAlcance::DaSessao(*FSessoes.at(quem));
        // Both the wanted state and, for an existing user, the stored one must be within reach.
        // For the promoted operator the stored state is, but the wanted one is not, so the result
        // is false.
        QCOMPARE(alcance.Alcanca(u) && (alvo.isEmpty() || alcance.Alcanca(*Achar(antes, alvo))),
                 aceito);
        try {
            servico.Gravar(u, alvo.isEmpty() ? CSenha : QString());
            QVERIFY2(aceito, "accepted");
        } catch (const EZuviErro& erro) {
            QVERIFY2(!aceito, qPrintable(erro.Mensagem()));
            QCOMPARE(erro.Codigo(), QString("permission-denied"));
            QCOMPARE(erro.Mensagem(), CMaisAcesso);
            const QList<TUsuario> depois = servico.Listar();
            QCOMPARE(Logins(depois), Logins(antes));
            // Indexing depois by i is sound because the login comparison above has already shown
            // both lists have the same length and order.
            for (int i = 0; i < antes.size(); ++i)
                QVERIFY2(depois[i].Igual(antes[i]), qPrintable(antes[i].Login));
        }
    }

    // The backend's own password rule arrives with its message.
    void senhaFraca() {
        TUsuario u = TUsuario::Novo();
        u.Nome = "Alice Reis";
        u.Login = "alice2";
        try {
            // Six characters with letters and digits, so only the length is wrong. It passes the
            // client's own checks, which is why the text below is the backend's.
            Servico("admin").Gravar(u, "abc123");
            QFAIL("accepted");
        } catch (const EZuviErro& erro) {
            QCOMPARE(erro.Mensagem(),
                     QString("A senha tem 10 caracteres ou mais, com letras e números."));
        }
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TTesteUsuarioServico)
#include "tUsuarioServico.moc"
