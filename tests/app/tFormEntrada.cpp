/*
 * Drives the login window against a local test backend: what it fills in and focuses, which input
 * it refuses by itself, and how it goes through the busy state to a session, an error or an early
 * close. Server, tenant and API are created once and shared, while init() clears the settings
 * file, the faults and the request log before each row. Requests are counted in that log, which is
 * how a case proves that a click sent nothing or sent only one login. The login runs in the
 * background, so outcomes are polled with QTRY macros that keep the event loop turning.
 */
#include "app/uContexto.h"
#include "app/uFormEntrada.h"
#include "backend/uZuviApi.h"
#include "platform/uCaminhos.h"
#include "platform/uIni.h"
#include "tests/server/apoio/uServidorTeste.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"

#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Counts the logged requests whose path contains ATrecho, since the last LimparRegistro(). An
// entry without a path is read as an empty one and so does not match a non-empty fragment.
int Pedidos(TServidorTeste& AServidor, const QString& ATrecho) {
    int n = 0;
    for (const auto& pedido : AServidor.Registro())
        if (QString::fromStdString(pedido.value("caminho", std::string())).contains(ATrecho))
            ++n;
    return n;
}

const QString Login = QStringLiteral("authenticateTenantInternalUser");

// The first node of the accessibility tree under ARaiz with that role and name, as a screen
// reader or a UI test looks for it.
QAccessibleInterface* Procurar(QAccessibleInterface* ARaiz, QAccessible::Role APapel,
                               const QString& ANome) {
    if (ARaiz->role() == APapel && ARaiz->text(QAccessible::Name) == ANome)
        return ARaiz;
    // Depth first, with the root checked before its children: a match deep inside the first child
    // wins over a nearer one in the second.
    for (int i = 0; i < ARaiz->childCount(); ++i)
        if (QAccessibleInterface* achado = Procurar(ARaiz->child(i), APapel, ANome))
            return achado;
    return nullptr;
}

} // namespace

class TTesteFormEntrada : public QObject {
    Q_OBJECT

    TServidorTeste FServidor;
    TTenantTeste FTenant;
    std::shared_ptr<IZuviApi> FApi;

    // Shows the window at once, because the visibility checks need it on screen. The caller owns
    // it, and resetting the pointer is how a test destroys it in the middle of a login.
    std::unique_ptr<TFormEntrada> Nova(const QString& AAviso = {}) {
        auto janela = std::make_unique<TFormEntrada>(nullptr, FApi, AAviso);
        janela->show();
        return janela;
    }
    void Preencher(TFormEntrada& AJanela, const QString& ACodigo, const QString& AUsuario,
                   const QString& ASenha) {
        AJanela.Codigo()->SetTexto(ACodigo);
        AJanela.Usuario()->SetTexto(AUsuario);
        AJanela.Senha()->Edicao()->setText(ASenha);
    }

private slots:
    void initTestCase() {
        // A failure in initTestCase() makes Qt Test skip the cases, so none of them runs with a
        // null FApi.
        QVERIFY2(FServidor.Disponivel(), qPrintable(FServidor.Erro()));
        FTenant = FServidor.NovoTenant();
        FApi = std::make_shared<TZuviApi>(FServidor.Endereco(), FServidor.ArquivoCa());
    }
    void init() {
        // sucesso() and focoInicial() store a code and a user; left in place, they would fill the
        // fields and move the first focus of later windows.
        QFile::remove(ArquivoDeConfiguracao());
        FServidor.LimparFalhas();
        FServidor.LimparRegistro();
    }

    // The focus starts in the password only when the code is stored. A stored user alone still
    // leaves the code to be typed, so the focus stays there.
    void focoInicial_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<bool>("naSenha");
        QTest::newRow("primeira vez") << ""
                                      << "" << false;
        QTest::newRow("código guardado") << "ABC123"
                                         << "ana" << true;
        QTest::newRow("só o usuário guardado") << ""
                                               << "ana" << false;
    }
    void focoInicial() {
        QFETCH(QString, codigo);
        QFETCH(QString, usuario);
        QFETCH(bool, naSenha);
        // The settings have to be written before Nova(), since the window takes them over when it
        // opens.
        if (!codigo.isEmpty())
            GravarConfiguracao(QStringLiteral("entrada"), QStringLiteral("codigo"), codigo);
        if (!usuario.isEmpty())
            GravarConfiguracao(QStringLiteral("entrada"), QStringLiteral("usuario"), usuario);
        auto janela = Nova();
        QCOMPARE(janela->Codigo()->Texto(), codigo);
        QCOMPARE(janela->Usuario()->Texto(), usuario);
        QWidget* esperado = naSenha ? janela->Senha()->Edicao() : janela->Codigo()->Edicao();
        // Asks the window and not the application, so the check holds even when the window is not
        // the active one.
        QCOMPARE(janela->focusWidget(), esperado);
        QVERIFY(janela->Erro()->Texto().isEmpty());
    }

    void aviso() {
        auto janela = Nova(QStringLiteral("Entre para continuar."));
        QCOMPARE(janela->Erro()->Texto(), QStringLiteral("Entre para continuar."));
        QVERIFY(janela->Erro()->isVisible());
    }

    void camposVazios_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::newRow("tudo vazio") << ""
                                    << ""
                                    << "";
        QTest::newRow("sem código") << ""
                                    << "admin"
                                    << "x";
        // Two spaces as the user count as empty, and so does a password of three spaces in the
        // next row.
        QTest::newRow("sem usuário") << "ABC"
                                     << "  "
                                     << "x";
        QTest::newRow("senha de espaços") << "ABC"
                                          << "admin"
                                          << "   ";
    }
    void camposVazios() {
        QFETCH(QString, codigo);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        auto janela = Nova();
        Preencher(*janela, codigo, usuario, senha);
        janela->ClicouEntrar();
        QCOMPARE(janela->Erro()->Texto(),
                 QStringLiteral("Preencha o código, o usuário e a senha."));
        // The fields are checked before the window turns busy, so it stays usable and the log
        // holds no login.
        QVERIFY(!janela->Ocupada());
        QCOMPARE(Pedidos(FServidor, Login), 0);
    }

    void enterNosCampos() {
        auto janela = Nova();
        janela->Codigo()->setFocus();
        // Return and Enter are different keys in Qt, the main one and the one on the keypad, so
        // both are tried on the way through the fields.
        QTest::keyClick(janela->Codigo()->Edicao(), Qt::Key_Return);
        QCOMPARE(janela->focusWidget(), janela->Usuario()->Edicao());
        QTest::keyClick(janela->Usuario()->Edicao(), Qt::Key_Enter);
        QCOMPARE(janela->focusWidget(), janela->Senha()->Edicao());
        // Enter in the password is "Entrar": with empty fields, the message and no request.
        QTest::keyClick(janela->Senha()->Edicao(), Qt::Key_Return);
        QCOMPARE(janela->Erro()->Texto(),
                 QStringLiteral("Preencha o código, o usuário e a senha."));
        QCOMPARE(Pedidos(FServidor, Login), 0);
    }

    void falha() {
        auto janela = Nova();
        // The tenant and user exist and only the password is wrong, so the refusal has to come
        // from the backend and not from the check for empty fields.
        Preencher(*janela, FTenant.Codigo, QStringLiteral("admin"), QStringLiteral("errada"));
        janela->Senha()->AlternarOlho(); // visible characters
        QVERIFY(janela->Senha()->Visivel());
        janela->ClicouEntrar();

        // Busy: everything disabled, the caption says so, the password masked again.
        QVERIFY(janela->Ocupada());
        QCOMPARE(janela->BotaoEntrar()->Caption(), QStringLiteral("Entrando..."));
        QVERIFY(!janela->BotaoEntrar()->isEnabled());
        QVERIFY(!janela->Codigo()->Edicao()->isEnabled());
        QVERIFY(!janela->Usuario()->Edicao()->isEnabled());
        QVERIFY(!janela->Senha()->Edicao()->isEnabled());
        QVERIFY(!janela->Senha()->Visivel());
        QVERIFY(janela->Erro()->Texto().isEmpty());
        // A second click while busy sends nothing more.
        janela->ClicouEntrar();

        // The busy state ends only when the answer is delivered through the event loop, which this
        // wait keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(!janela->Ocupada(), 30000);
        QCOMPARE(janela->BotaoEntrar()->Caption(), QStringLiteral("Entrar"));
        QVERIFY(janela->Codigo()->Edicao()->isEnabled());
        QVERIFY(!janela->Erro()->Texto().isEmpty());
        // After a refusal only the password has to be typed again: it is emptied and focused,
        // while code and user stay as they were.
        QVERIFY(janela->Senha()->Edicao()->text().isEmpty());
        QCOMPARE(janela->focusWidget(), janela->Senha()->Edicao());
        QCOMPARE(janela->Codigo()->Texto(), FTenant.Codigo);
        QCOMPARE(janela->Usuario()->Texto(), QStringLiteral("admin"));
        QVERIFY(!janela->Sessao());
        // Two clicks were made, but the one during the busy state must not reach the server.
        QCOMPARE(Pedidos(FServidor, Login), 1);
    }

    void sucesso() {
        const QString senha = FTenant.Usuario(QStringLiteral("admin")).Senha;
        auto janela = Nova();
        // Stray spaces around the three values must not stop the login, and the stored code and
        // user are compared without them.
        Preencher(*janela, QStringLiteral(" ") + FTenant.Codigo, QStringLiteral("admin "),
                  senha + QStringLiteral(" "));
        janela->ClicouEntrar();
        QTRY_VERIFY_WITH_TIMEOUT(janela->Sessao() != nullptr, 30000);
        QCOMPARE(janela->result(), int(QDialog::Accepted));
        QCOMPARE(janela->Sessao()->TenantId(), FTenant.TenantId);
        QCOMPARE(LerConfiguracao(QStringLiteral("entrada"), QStringLiteral("codigo")),
                 FTenant.Codigo);
        QCOMPARE(LerConfiguracao(QStringLiteral("entrada"), QStringLiteral("usuario")),
                 QStringLiteral("admin"));
        // Reads the raw file instead of one setting, so the password would be found under whatever
        // key it had been written.
        QFile arquivo(ArquivoDeConfiguracao());
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QVERIFY(!arquivo.readAll().contains(senha.toUtf8()));
        // The window hands the session over and does not log it out, so the test ends it itself.
        janela->Sessao()->Encerrar();
    }

    void fecharDuranteOLogin() {
        // Slow enough that the window is gone before the answer.
        FServidor.Falha({{"caminho", "/v1/fn/authenticateTenantInternalUser"}, {"atraso", 400}});
        auto janela = Nova();
        Preencher(*janela, FTenant.Codigo, QStringLiteral("admin"),
                  FTenant.Usuario(QStringLiteral("admin")).Senha);
        janela->ClicouEntrar();
        QVERIFY(janela->Ocupada());
        // Destroys the window while the login is still on its way; the 400 ms delay leaves room
        // for that.
        janela.reset();
        // The late session is logged out at the backend, not left open.
        QTRY_VERIFY_WITH_TIMEOUT(Pedidos(FServidor, QStringLiteral("/auth/sair")) == 1, 30000);
        // The request in the log shows that the logout was sent, not that it has ended, so the
        // test also waits for it before the next case starts.
        QVERIFY(EsperarEncerramentos(10000));
    }

    void acessivelPeloNome() {
        auto janela = Nova();
        QAccessibleInterface* raiz = QAccessible::queryAccessibleInterface(janela.get());
        QAccessibleInterface* entrar =
            Procurar(raiz, QAccessible::Button, QStringLiteral("Entrar"));
        QVERIFY(entrar != nullptr);
        // Finding the name is not enough: the node must belong to this very button, and asking for
        // the button's own interface must lead back to the same node.
        QCOMPARE(entrar->object(), janela->BotaoEntrar());
        QCOMPARE(QAccessible::queryAccessibleInterface(janela->BotaoEntrar()), entrar);
        QAccessibleInterface* usuario =
            Procurar(raiz, QAccessible::EditableText, QStringLiteral("Usuário"));
        QVERIFY(usuario != nullptr);
        QCOMPARE(usuario->object(), janela->Usuario()->Edicao());
        QVERIFY(Procurar(raiz, QAccessible::EditableText, QStringLiteral("Senha")) != nullptr);
    }

    void semServidor() {
        // A null API stands for a program without a server. The notice is there from the start,
        // and filled fields do not replace it or start a login.
        TFormEntrada janela(nullptr, nullptr, QString());
        janela.show();
        QCOMPARE(janela.Erro()->Texto(), TFormEntrada::SemServidor());
        Preencher(janela, QStringLiteral("ABC"), QStringLiteral("ana"), QStringLiteral("x"));
        janela.ClicouEntrar();
        QVERIFY(!janela.Ocupada());
        QCOMPARE(janela.Erro()->Texto(), TFormEntrada::SemServidor());
    }
};

QTEST_MAIN(TTesteFormEntrada)
#include "tFormEntrada.moc"
