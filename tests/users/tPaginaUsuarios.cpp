// The permission grid, and the users page against the local backend as an administrador and as
// a gestor sees it.

#include "app/uContexto.h"
#include "backend/uZuviApi.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/server/apoio/uServidorTeste.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "users/uGradePermissoes.h"
#include "users/uPaginaUsuarios.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

const QString CSenha = QStringLiteral("senha12345a");
const QString CDescartar =
    QStringLiteral("As alterações deste usuário não foram salvas. Descartar?");

// Finds the row by its key, so tests do not depend on the catalogue's order. An unknown key ends
// the run, since no row number could stand for it.
int Linha(const char* AChave) {
    const QList<TAreaPermissao>& areas = CatalogoPermissoes();
    for (int i = 0; i < areas.size(); ++i)
        if (areas[i].Chave == QLatin1String(AChave))
            return i;
    qFatal("no area %s", AChave);
}

// A page on a tenant of its own, logged in as ALogin and loaded: "admin" (administrador),
// "gestor", "ana" (operador) and "davi" (consulta, blocked).
struct TCena {
    // Members are destroyed from last to first, so the page goes before the context it was given
    // by reference, and the server goes last. Keep that order when adding members.
    TServidorTeste Servidor;
    TTenantTeste Tenant;
    std::shared_ptr<ISessao> Sessao;
    std::unique_ptr<TContexto> Contexto;
    // Shared with the context, so a test can queue answers in Respostas and afterwards read which
    // boxes the page showed.
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();
    std::unique_ptr<TPaginaUsuarios> Pagina;

    // Without AServico the page works on the real backend. Passing one replaces only the page's
    // source of users; the login still goes to the tenant made here.
    explicit TCena(const QString& ALogin = QStringLiteral("admin"),
                   std::shared_ptr<IUsuarioServico> AServico = nullptr) {
        if (!Servidor.Disponivel())
            qFatal("local backend not available: %s", qPrintable(Servidor.Erro()));
        // The names are chosen so that sorting by name differs from both the creation order and
        // the order of the logins. The last value given for "davi" makes him a blocked user.
        Tenant = Servidor.NovoTenant({{"admin", "administrador", {}, "Zélia Prado"},
                                      {"gestor", "gestor", {}, "Ângela Gestora"},
                                      {"ana", "operador", {}, "Ana Lima"},
                                      {"davi", "consulta", {}, "Davi Reis", {}, false}});
        Sessao = Entrar(ALogin);
        Contexto = std::make_unique<TContexto>(Sessao);
        // Set before the page exists, so that a box shown during the first load is recorded too.
        Contexto->DefinirDialogos(Caixas);
        Pagina = std::make_unique<TPaginaUsuarios>(nullptr, *Contexto, std::move(AServico));
        Pagina->resize(1050, 704);
        Pagina->show();
        // show() only makes the widget visible; Mostrar() starts the load that Esperar() then
        // waits for.
        Pagina->Mostrar();
        Esperar();
    }
    // An empty ASenha means the password the tenant was created with. Each call builds its own
    // connection and session, so a test can act as another user while the page stays logged in.
    std::shared_ptr<ISessao> Entrar(const QString& ALogin, const QString& ASenha = {}) {
        auto api = std::make_shared<TZuviApi>(Servidor.Endereco(), Servidor.ArquivoCa());
        return std::make_shared<TSessao>(api, Tenant.Codigo, ALogin,
                                         ASenha.isEmpty() ? Tenant.Usuario(ALogin).Senha : ASenha);
    }
    TPaginaUsuarios& P() { return *Pagina; }
    // Until nothing runs in the background.
    void Esperar() { QTRY_VERIFY_WITH_TIMEOUT(!Pagina->Carregando() && !Pagina->Ocupada(), 20000); }
    int Indice(const QString& ALogin) const {
        for (int i = 0; i < Pagina->Usuarios().size(); ++i)
            if (Pagina->Usuarios()[i].Login == ALogin)
                return i;
        return -1;
    }
    // The comparison proves that the switch happened. With unsaved edits the page could ask first
    // and stay on the user it had.
    void Abrir(const QString& ALogin) {
        Pagina->Escolher(Indice(ALogin));
        QCOMPARE(Pagina->Original().Login, ALogin);
    }
    // The user as stored now (read as the administrator).
    TUsuario Gravado(const QString& ALogin) {
        // Reads through a new session instead of the page's list, so a test compares with what the
        // backend holds, not with what the page believes. A missing user ends the run.
        TUsuarioServico servico(Entrar("admin"));
        for (const TUsuario& u : servico.Listar())
            if (u.Login == ALogin)
                return u;
        qFatal("user %s not stored", qPrintable(ALogin));
    }
    // The user functions called since the log was cleared.
    int Chamadas() {
        // Picks requests by a part of their path: "/v1/fn/updateTenantInternalUser" counts, a path
        // that also has "authenticate" does not. Take the count before calling Gravado(), whose
        // own requests go to the same server.
        int n = 0;
        for (const TJson& p : Servidor.Registro()) {
            const std::string c = p.at("caminho");
            n += c.find("TenantInternalUser") != std::string::npos &&
                 c.find("authenticate") == std::string::npos;
        }
        return n;
    }
};

// A service over a tenant with nobody in it.
class TServicoVazio : public IUsuarioServico {
public:
    QList<TUsuario> Listar() override { return {}; }
    QString Gravar(const TUsuario&, const QString&) override { return {}; }
    void Ativar(const TUsuario&, bool) override {}
    QString CodigoDaEntidade() override { return {}; }
};

} // namespace

// The first tests use a bare grid and need no backend. The others build a TCena each, with a
// server and tenant of its own, so blocking or renaming a user in one test cannot disturb the
// next.
class TTestePaginaUsuarios : public QObject {
    Q_OBJECT

private slots:
    // --- The grid on its own ---

    void celulas() {
        TGradePermissoes grade;
        grade.resize(560, 396);
        grade.SetUsuario(TUsuario::Novo());
        // The height of 396 divided by 11 rows gives 36.
        const int altura = 36;
        for (int i = 0; i < CatalogoPermissoes().size(); ++i) {
            const TAreaPermissao& area = CatalogoPermissoes()[i];
            QCOMPARE(grade.Fileira(i), QRect(0, i * altura, 560, altura));
            // The read cell spans x from 386 to 460 and the write cell starts at 464, so a gap of
            // 4 pixels separates them. Both are placed from the right edge.
            QCOMPARE(grade.Celula(i, false), QRect(560 - 100 - 74, i * altura, 74, altura));
            // An area without a write key has an empty write cell, so there is nothing there to
            // draw, click or focus.
            QCOMPARE(grade.Celula(i, true).isEmpty(), area.Alterar().isEmpty());
            if (!area.Alterar().isEmpty())
                QCOMPARE(grade.Celula(i, true), QRect(560 - 96, i * altura, 96, altura));
        }
        // Short grids share the height among the rows.
        grade.resize(560, 220);
        // 220 divided by 11 rows is 20, so the last row, number 10, starts at 200.
        QCOMPARE(grade.Fileira(10), QRect(0, 200, 560, 20));
        // One accessible check box per cell, named by area and label.
        QCOMPARE(grade.QuantasPartesAcessiveis(), 19);
        QCOMPARE(grade.ParteAcessivel(2).Nome, QString("Mensalidades e taxas: Ver"));
        QCOMPARE(grade.ParteAcessivel(3).Nome, QString("Mensalidades e taxas: Receber"));
        QCOMPARE(grade.ParteAcessivel(6).Nome, QString("Dados da entidade: Alterar"));
        // A new user starts with the operator's default permissions: the first area may be read,
        // but "Receber" is not ticked.
        QVERIFY(grade.ParteAcessivel(0).Marcada);
        QVERIFY(!grade.ParteAcessivel(3).Marcada);
    }

    void acionar_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("alterar");
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QStringList>("depois");
        // Write access without read access must not remain, so removing the read key takes the
        // write key along. Keys of other areas stay.
        QTest::newRow("unticking Ver of Sócios unticks Editar")
            << "representados" << false
            << QStringList{"representados.ler", "representados.editar", "recursos.ler"}
            << QStringList{"recursos.ler"};
        // Lists are compared in order: the ticked write key is added first and the read key it
        // needs after it.
        QTest::newRow("ticking Receber ticks its Ver")
            << "mensalidades" << true << QStringList{}
            << QStringList{"mensalidades.editar", "mensalidades.ler"};
        // The cell is labelled "Alterar" but sits in the read column and stands for the read key,
        // hence false for the column.
        QTest::newRow("Alterar of the entity data is its read key")
            << "configuracoes" << false << QStringList{} << QStringList{"configuracoes.ler"};
        QTest::newRow("no write cell for the entity data")
            << "configuracoes" << true << QStringList{"configuracoes.ler"}
            << QStringList{"configuracoes.ler"};
        QTest::newRow("no write cell for the panel")
            << "dashboard" << true << QStringList{} << QStringList{};
        QTest::newRow("no write cell for the finances")
            << "financeiro" << true << QStringList{} << QStringList{};
    }
    void acionar() {
        QFETCH(QString, area);
        QFETCH(bool, alterar);
        QFETCH(QStringList, antes);
        TGradePermissoes grade;
        grade.resize(560, 396);
        TUsuario u = TUsuario::Novo();
        u.Permissoes = antes;
        grade.SetUsuario(u);
        // Counts notifications. An action that changes two keys at once must still notify once,
        // and one that changes nothing must not notify.
        int mudancas = 0;
        grade.AoMudar = [&] { ++mudancas; };
        grade.Acionar(Linha(area.toLatin1().constData()), alterar);
        QTEST(grade.Usuario().Permissoes, "depois");
        QCOMPARE(mudancas, grade.Usuario().Permissoes == antes ? 0 : 1);
    }

    // Keys from the top-left cell; the write column only on rows that have one.
    void teclas_data() {
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<int>("linha");
        QTest::addColumn<bool>("escrita");
        using L = QList<int>;
        // Focus starts at row 0 in the read column, so one step right reaches the write column.
        QTest::newRow("right") << L{Qt::Key_Right} << 0 << true;
        QTest::newRow("right, left") << L{Qt::Key_Right, Qt::Key_Left} << 0 << false;
        QTest::newRow("down twice in the write column")
            << L{Qt::Key_Right, Qt::Key_Down, Qt::Key_Down} << 2 << true;
        // Row 3 has no write cell, so the focus falls back to its read cell instead of resting on
        // an empty one.
        QTest::newRow("down onto the entity data leaves the write column")
            << L{Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 3 << false;
        QTest::newRow("right on the entity data stays")
            << L{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right} << 3 << false;
        QTest::newRow("up at the top") << L{Qt::Key_Up} << 0 << false;
        // Twelve steps down from row 0 stop at row 10, the last of the 11, without wrapping to the
        // top.
        QTest::newRow("down past the end") << L(12, Qt::Key_Down) << 10 << false;
    }
    void teclas() {
        QFETCH(QList<int>, teclas);
        TGradePermissoes grade;
        grade.resize(560, 396);
        grade.SetUsuario(TUsuario::Novo());
        for (int tecla : teclas)
            QTest::keyClick(&grade, Qt::Key(tecla));
        QTEST(grade.Linha(), "linha");
        QTEST(grade.ColunaAlterar(), "escrita");
    }

    void tecladoEMouse() {
        TGradePermissoes grade;
        grade.resize(560, 396);
        grade.SetUsuario(TUsuario::Novo());
        // Space on "Mensalidades e taxas: Receber".
        QTest::keyClick(&grade, Qt::Key_Down);
        QTest::keyClick(&grade, Qt::Key_Right);
        QTest::keyClick(&grade, Qt::Key_Space);
        QVERIFY(grade.Usuario().Pode("mensalidades.editar"));
        // Return acts on the same cell as Space did and takes the key away again, which also shows
        // that Space left the focus where it was.
        QTest::keyClick(&grade, Qt::Key_Return);
        QVERIFY(!grade.Usuario().Pode("mensalidades.editar"));
        // A click focuses the cell and acts on it.
        const QRect celula = grade.Celula(Linha("recursos"), true);
        // The focus was on another row, so the checks below prove that a click moves row and
        // column as well as toggling the cell.
        QTest::mouseClick(&grade, Qt::LeftButton, {}, celula.center());
        QVERIFY(grade.Usuario().Pode("recursos.editar"));
        QCOMPARE(grade.Linha(), Linha("recursos"));
        QVERIFY(grade.ColunaAlterar());
        // Nothing for a click outside the cells.
        const QStringList antes = grade.Usuario().Permissoes;
        // The point lies in row 0 but far left of its read cell, which starts at x 386, so it
        // falls on the area's name.
        QTest::mouseClick(&grade, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(grade.Usuario().Permissoes, antes);
    }

    // Cells whose key may not be given are locked, and so is a write cell whose read key may not
    // be given to a user who lacks it.
    void travadas() {
        TGradePermissoes grade;
        grade.resize(560, 396);
        TUsuario u = TUsuario::Novo();
        // The user must lack "recursos.ler" for this case: ticking the write cell would have to
        // add that read key, which is not allowed here.
        u.Permissoes = {};
        grade.SetUsuario(u);
        // The filter speaks of keys, not cells. Denying "usuarios.editar" locks one cell; denying
        // "recursos.ler" locks both cells of its row.
        grade.SetLiberada([](const QString& AChave) {
            return AChave != QLatin1String("usuarios.editar") &&
                   AChave != QLatin1String("recursos.ler");
        });
        QVERIFY(!grade.Livre(Linha("usuarios"), true));
        QVERIFY(grade.Livre(Linha("usuarios"), false));
        QVERIFY(!grade.Livre(Linha("recursos"), true));
        QVERIFY(!grade.ParteAcessivel(grade.QuantasPartesAcessiveis() - 1).Marcavel);
        // Locked cells must ignore Acionar() itself, not merely look locked. After three refused
        // actions the list is still empty, and the free read cell then shows that the grid does
        // respond.
        grade.Acionar(Linha("usuarios"), true);
        grade.Acionar(Linha("recursos"), true);
        grade.Acionar(Linha("recursos"), false);
        QVERIFY(grade.Usuario().Permissoes.isEmpty());
        grade.Acionar(Linha("usuarios"), false);
        QCOMPARE(grade.Usuario().Permissoes, QStringList{"usuarios.ler"});
    }

    // --- The page as an administrador ---

    void carregar() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        QStringList logins;
        for (const TUsuario& u : p.Usuarios())
            logins << u.Login;
        // Sorted by name with accents ignored: Ana, Ângela, Davi, Zélia. By plain character codes
        // Ângela would come after Zélia.
        QCOMPARE(logins, QStringList({"ana", "gestor", "davi", "admin"}));
        QCOMPARE(p.Lista()->Quantidade(), 4);
        // The first user opens without a click, so the page never starts with an empty form while
        // there are users.
        QCOMPARE(p.Lista()->Selecionado(), 0);
        QCOMPARE(p.Original().Login, QString("ana"));
        QCOMPARE(p.Codigo()->text(), cena.Tenant.Codigo.toUpper());
        QVERIFY(p.Copiar()->isVisible());
        QCOMPARE(p.TituloUsuario()->text(), QString("Ana Lima"));
        QCOMPARE(p.Estado()->text(), QString("Ativo"));
        QCOMPARE(p.Abas()->Titulos(), QStringList({"Dados", "Permissões"}));
        QCOMPARE(p.Nome()->Texto(), QString("Ana Lima"));
        QCOMPARE(p.Login()->Texto(), QString("ana"));
        QCOMPARE(p.Perfil()->Texto(), QString("Operador"));
        QCOMPARE(p.Perfil()->Opcoes(), NomesDosPerfis());
        QCOMPARE(p.Senha()->Rotulo(), QString("Nova senha, se for trocar"));
        QVERIFY(p.Nome()->isVisible() && p.Dica()->isVisible() && !p.Grade()->isVisible());
        QCOMPARE(p.BotaoBloquear()->Caption(), QString("Bloquear"));
        QVERIFY(p.BotaoBloquear()->isVisible() && p.BotaoBloquear()->isEnabled());
        QVERIFY(p.BotaoSalvar()->isVisible() && p.BotaoSalvar()->isEnabled());
        QVERIFY(!p.Pendente());
        QVERIFY(cena.Caixas->Mostradas.isEmpty());

        p.Abas()->SetAtual(1);
        // Each tab hides the other's widgets. The grid is filled even while hidden, so switching
        // tabs needs no load.
        QVERIFY(!p.Nome()->isVisible() && !p.Dica()->isVisible() && p.Grade()->isVisible());
        QCOMPARE(p.Grade()->Usuario().Permissoes, PermissoesPadrao("operador"));

        cena.Abrir("davi");
        QCOMPARE(p.Estado()->text(), QString("Bloqueado: não entra no sistema"));
        QCOMPARE(p.Estado()->palette().color(QPalette::WindowText), CorErro);
        QCOMPARE(p.BotaoBloquear()->Caption(), QString("Ativar"));

        p.ClicouCopiar();
        // The code is copied as it is displayed, in capitals.
        QCOMPARE(QGuiApplication::clipboard()->text(), cena.Tenant.Codigo.toUpper());
    }

    void novo() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        // Leaves the first tab on purpose, so the check below proves that ClicouNovo() goes back
        // to it, where the name is typed.
        p.Abas()->SetAtual(1);
        p.ClicouNovo();
        // The new user has no card in the list until it is saved.
        QCOMPARE(p.Lista()->Selecionado(), -1);
        QCOMPARE(p.Abas()->Atual(), 0);
        QCOMPARE(p.TituloUsuario()->text(), QString("Novo usuário"));
        QVERIFY(!p.Estado()->isVisible());
        QVERIFY(!p.BotaoBloquear()->isVisible());
        QVERIFY(p.BotaoSalvar()->isVisible());
        QCOMPARE(p.Senha()->Rotulo(), QString("Senha"));
        QCOMPARE(p.Perfil()->Texto(), QString("Operador"));
        QCOMPARE(p.Grade()->Usuario().Permissoes, PermissoesPadrao("operador"));
        // Asks the page for its focus widget, which does not require the window to be active on
        // the desktop. The cast gives both sides of the comparison the same type.
        QCOMPARE(p.focusWidget(), static_cast<QWidget*>(p.Nome()->Edicao()));
        // The prefilled profile and permissions are the starting point, not a change, so leaving
        // now must not raise the question about discarding.
        QVERIFY(!p.Pendente());
    }

    // A tenant without users opens a new operator.
    void semUsuarios() {
        // The session is real, but the page gets its users from the empty service, so the list has
        // nothing to select.
        TCena cena(QStringLiteral("admin"), std::make_shared<TServicoVazio>());
        TPaginaUsuarios& p = cena.P();
        QVERIFY(p.Aberto());
        // An empty Id marks a user who is not stored yet.
        QVERIFY(p.Original().Id.isEmpty());
        QCOMPARE(p.Original().Perfil, QString("operador"));
        QCOMPARE(p.Grade()->Usuario().Permissoes, PermissoesPadrao("operador"));
        QCOMPARE(p.TituloUsuario()->text(), QString("Novo usuário"));
        QVERIFY(!p.Copiar()->isVisible());
    }

    void criar() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        p.ClicouNovo();
        // The blanks around the name are deliberate: it must be stored as "Rita Souza".
        p.Nome()->SetTexto("  Rita Souza ");
        p.Login()->SetTexto("rita");
        p.Senha()->Edicao()->setText(CSenha);
        // The profile comes before the tick in the grid, because choosing another profile replaces
        // the permissions and would drop the extra key.
        p.Perfil()->Escolher("Consulta");
        p.Grade()->Acionar(Linha("mensalidades"), true);
        QVERIFY(p.Pendente());
        p.ClicouSalvar();
        // The save runs in the background, and no event loop has run since the click. Until it
        // ends the button is disabled, which prevents a second save of the same user.
        QVERIFY(p.Ocupada());
        QVERIFY(!p.BotaoSalvar()->isEnabled());
        cena.Esperar();
        // Prints the texts of any boxes shown, so a refused save explains itself in the test log.
        QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('|')));
        QCOMPARE(p.Recado()->text(), QString("Usuário criado. Já pode entrar."));
        QCOMPARE(p.Original().Login, QString("rita"));
        QCOMPARE(p.Original().Nome, QString("Rita Souza"));
        QCOMPARE(p.Lista()->Selecionado(), cena.Indice("rita"));
        QVERIFY(!p.Pendente());
        // Only the write key is added to the defaults. Had the consulta profile lacked the read
        // key, the grid would have added that as well and the lists would differ.
        QStringList esperadas = PermissoesPadrao("consulta");
        esperadas << "mensalidades.editar";
        QCOMPARE(cena.Gravado("rita").Permissoes, esperadas);
        // Logs in as the new user, which proves that the typed password was stored and that the
        // backend hands out the chosen profile and as many permissions as were saved.
        const TJson entrada = cena.Servidor.Entrar(cena.Tenant.Codigo, "rita", CSenha);
        QCOMPARE(entrada["result"]["permissoes"].size(), std::size_t(esperadas.size()));
        QCOMPARE(QString::fromStdString(entrada["result"]["perfil"]), QString("consulta"));
    }

    // A typed password alone is a change, and saving sends it.
    void soASenha() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        p.Senha()->Edicao()->setText("nova12345abc");
        QVERIFY(p.Pendente());
        p.ClicouSalvar();
        cena.Esperar();
        QCOMPARE(p.Recado()->text(), QString("Salvo. Vale na próxima entrada do usuário."));
        // The field is emptied after saving. A password left there would count as a pending change
        // again.
        QVERIFY(p.Senha()->Edicao()->text().isEmpty());
        // Nothing is compared because a refused login throws, which fails the test.
        cena.Servidor.Entrar(cena.Tenant.Codigo, "ana", "nova12345abc");
    }

    void recusas_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("short name") << "Al"
                                    << ""
                                    << "Informe o nome completo do usuário.";
        // Thirteen characters with letters and digits, so the trailing blank is the only thing
        // wrong with it.
        QTest::newRow("password ending in a blank")
            << "Ana Lima"
            << "nova12345abc "
            << "A senha não pode começar nem terminar com espaço.";
        // Letters and digits are present, but "curta1" has only 6 characters where 10 are
        // required.
        QTest::newRow("the backend's password rule")
            << "Ana Lima"
            << "curta1"
            << "A senha tem 10 caracteres ou mais, com letras e números.";
    }
    void recusas() {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        p.Nome()->SetTexto(nome);
        p.Senha()->Edicao()->setText(senha);
        p.ClicouSalvar();
        cena.Esperar();
        // Exactly one notice is expected, with the full text, whichever side refused the data.
        QCOMPARE(cena.Caixas->Avisos(), QStringList{mensagem});
        // The edits stay for another try.
        QVERIFY(p.Pendente());
        QVERIFY(p.BotaoSalvar()->isEnabled());
        QCOMPARE(cena.Gravado("ana").Nome, QString("Ana Lima"));
    }

    void trocarPerfil() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        // Ticked by hand so the test can show that a change of profile discards such ticks:
        // afterwards the permissions are exactly the defaults of the new profile.
        p.Grade()->Acionar(Linha("mensalidades"), true);
        p.Perfil()->Escolher("Consulta");
        QCOMPARE(p.Grade()->Usuario().Perfil, QString("consulta"));
        QCOMPARE(p.Grade()->Usuario().Permissoes, PermissoesPadrao("consulta"));
        QVERIFY(p.Pendente());
        // Choosing the profile shown changes nothing.
        p.Grade()->Acionar(Linha("recursos"), true);
        // Only a real change of profile loads its defaults. Otherwise picking the same entry again
        // would silently wipe the tick made just before.
        p.Perfil()->Escolher("Consulta");
        QVERIFY(p.Grade()->Usuario().Pode("recursos.editar"));
    }

    void sairComAlteracoes_data() {
        QTest::addColumn<bool>("resposta");
        QTest::newRow("discard") << true;
        QTest::newRow("keep") << false;
    }
    void sairComAlteracoes() {
        QFETCH(bool, resposta);
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        p.Nome()->SetTexto("Ana Lima Costa");
        // The second answer is for ClicouNovo() further down, which only the "keep" row reaches.
        cena.Caixas->Respostas = {resposta, resposta};
        p.Escolher(cena.Indice("gestor"));
        QCOMPARE(cena.Caixas->Perguntas(), QStringList{CDescartar});
        QCOMPARE(p.Original().Login, resposta ? QString("gestor") : QString("ana"));
        // When the user stays, the list has to move its selection back too, or it would mark a
        // user other than the one being edited.
        QCOMPARE(p.Lista()->Selecionado(), cena.Indice(resposta ? "gestor" : "ana"));
        QCOMPARE(p.Nome()->Texto(),
                 resposta ? QString("Ângela Gestora") : QString("Ana Lima Costa"));
        if (resposta)
            return;
        p.ClicouNovo();
        QCOMPARE(cena.Caixas->Perguntas().size(), 2);
        QCOMPARE(p.Original().Login, QString("ana"));
        // Nothing is asked when nothing changed.
        p.Nome()->SetTexto("Ana Lima");
        // Typing the stored name back is enough: pending is judged by comparing values, not by
        // whether a field was touched.
        p.Escolher(cena.Indice("davi"));
        QCOMPARE(cena.Caixas->Perguntas().size(), 2);
        QCOMPARE(p.Original().Login, QString("davi"));
    }

    // Coming back reloads unless something is pending.
    void mostrar() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        cena.Abrir("gestor");
        // Changes the stored name through another session, so the page holds an outdated copy and
        // a reload can be told from no reload.
        TUsuarioServico(cena.Entrar("admin"))
            .Gravar(
                [&] {
                    TUsuario g = cena.Gravado("gestor");
                    g.Nome = "Ângela Gestora Reis";
                    return g;
                }(),
                {});
        p.Nome()->SetTexto("Outro Nome");
        p.Mostrar();
        // The typed name is still unsaved, and a reload would overwrite it, so none may start.
        QVERIFY(!p.Carregando());
        p.Nome()->SetTexto("Ângela Gestora");
        // The name now equals the one the page loaded, so nothing is pending and the reload goes
        // ahead. It must keep "gestor" open instead of going back to the first user.
        p.Mostrar();
        cena.Esperar();
        QCOMPARE(p.Original().Login, QString("gestor"));
        QCOMPARE(p.Nome()->Texto(), QString("Ângela Gestora Reis"));
    }

    void bloquear_data() {
        QTest::addColumn<bool>("resposta");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void bloquear() {
        QFETCH(bool, resposta);
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        cena.Caixas->Respostas = {resposta};
        // Drops the requests made while the page loaded, so the count below covers the block
        // alone.
        cena.Servidor.LimparRegistro();
        p.ClicouBloquear();
        QCOMPARE(cena.Caixas->Perguntas(),
                 QStringList{"Bloquear Ana Lima? O usuário deixa de entrar no sistema."});
        cena.Esperar();
        // One request when confirmed: the page updates its own copy and does not fetch the list
        // again. A refused question sends nothing.
        QCOMPARE(cena.Chamadas(), resposta ? 1 : 0);
        QCOMPARE(p.Original().Ativo, !resposta);
        QCOMPARE(cena.Gravado("ana").Ativo, !resposta);
        if (!resposta)
            return;
        QCOMPARE(p.Original().Login, QString("ana"));
        QCOMPARE(p.Estado()->text(), QString("Bloqueado: não entra no sistema"));
        QCOMPARE(p.BotaoBloquear()->Caption(), QString("Ativar"));
        QVERIFY(p.Recado()->text().isEmpty());
        // The login must fail with the password that was valid before, so it is the block that
        // keeps the user out.
        QVERIFY_THROWS_EXCEPTION(
            EServidorTeste,
            cena.Servidor.Entrar(cena.Tenant.Codigo, "ana", cena.Tenant.Usuario("ana").Senha));
        // Unblocking asks nothing.
        p.ClicouBloquear();
        // The single answer queued was used up by the block, and the number of questions stays at
        // 1.
        cena.Esperar();
        QCOMPARE(cena.Caixas->Perguntas().size(), 1);
        QVERIFY(p.Original().Ativo);
        cena.Servidor.Entrar(cena.Tenant.Codigo, "ana", cena.Tenant.Usuario("ana").Senha);
    }

    void bloquearComAlteracoes() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        p.Nome()->SetTexto("Ana Lima Costa");
        cena.Servidor.LimparRegistro();
        p.ClicouBloquear();
        // A plain notice, not a question: the edits have to be saved or undone before the state
        // can change. Nothing is sent to the backend.
        QCOMPARE(cena.Caixas->Textos(), QStringList{"Salve antes as alterações deste usuário."});
        QCOMPARE(cena.Caixas->Mostradas[0].first, TCaixa::Aviso);
        QVERIFY(!p.Ocupada());
        QCOMPARE(cena.Chamadas(), 0);
    }

    void bloquearASiMesmo() {
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        cena.Abrir("admin");
        cena.Servidor.LimparRegistro();
        p.ClicouBloquear();
        cena.Esperar();
        // The refusal comes before any request is sent, and the page stays usable on the same
        // user.
        QCOMPARE(cena.Caixas->Avisos(),
                 QStringList{"Este é o seu usuário. Para bloqueá-lo ou tirar dele a gestão, peça a "
                             "outro administrador ou gestor."});
        QCOMPARE(cena.Chamadas(), 0);
        QCOMPARE(p.Original().Login, QString("admin"));
        QVERIFY(p.Original().Ativo);
        QCOMPARE(p.Estado()->text(), QString("Ativo"));
        QVERIFY(p.BotaoBloquear()->isEnabled());
    }

    // A reload asked for while a block runs waits for it: the block's outcome, or its failure,
    // is what the page shows.
    void bloqueioDuranteARecarga_data() {
        QTest::addColumn<bool>("falha");
        QTest::newRow("the block succeeds") << false;
        QTest::newRow("the block fails") << true;
    }
    void bloqueioDuranteARecarga() {
        QFETCH(bool, falha);
        TCena cena;
        TPaginaUsuarios& p = cena.P();
        // Set before the click, so that the update request is the one to meet it. The path limits
        // the failure to updates, and loading the list is not affected.
        if (falha)
            cena.Servidor.Falha(
                {{"caminho", "/v1/fn/updateTenantInternalUser"},
                 {"status", 500},
                 {"corpo",
                  {{"error", {{"code", "internal"}, {"message", "Falha no servidor."}}}}}});
        // Not waited for: the page must still be busy when it is shown again.
        p.ClicouBloquear();
        // The page is shown again before the block's answer can arrive.
        p.Mostrar();
        // The page is still occupied by the block and saving stays disabled, so the reload request
        // has not cut the running operation short.
        QVERIFY(p.Ocupada());
        QVERIFY(!p.BotaoSalvar()->isEnabled());
        cena.Esperar();
        cena.Servidor.LimparFalhas();
        QCOMPARE(cena.Caixas->Avisos(), falha ? QStringList{"Falha no servidor."} : QStringList{});
        // With the failure the user stays active, in the backend and on the page alike; without it
        // both are blocked. Showing the page again must not bring back an older state.
        QCOMPARE(cena.Gravado("ana").Ativo, falha);
        QCOMPARE(p.Original().Ativo, falha);
        QCOMPARE(p.Estado()->text(),
                 falha ? QString("Ativo") : QString("Bloqueado: não entra no sistema"));
        QVERIFY(p.BotaoSalvar()->isEnabled());
    }

    // --- The page as a gestor ---

    void gestor() {
        TCena cena(QStringLiteral("gestor"));
        TPaginaUsuarios& p = cena.P();
        // Only the profiles below management are offered, while an administrador gets the whole
        // list.
        QCOMPARE(p.Perfil()->Opcoes(), QStringList({"Operador", "Consulta"}));
        // An operator is within reach: every cell but the users key may be changed.
        QCOMPARE(p.Original().Login, QString("ana"));
        QVERIFY(p.BotaoSalvar()->isEnabled() && p.Nome()->isEnabled());
        QVERIFY(p.Recado()->text().isEmpty());
        // A gestor may let others read the users but not change them, so the two cells of this row
        // differ.
        QVERIFY(!p.Grade()->Livre(Linha("usuarios"), true));
        QVERIFY(p.Grade()->Livre(Linha("usuarios"), false));
        QVERIFY(p.Grade()->Livre(Linha("mensalidades"), true));
        p.Grade()->Acionar(Linha("usuarios"), true);
        QVERIFY(!p.Grade()->Usuario().Pode("usuarios.editar"));
        // A management profile cannot be chosen.
        p.Perfil()->Escolher("Administrador");
        // The entry is not among the options, so the choice is ignored: the grid and the box both
        // keep the operator profile.
        QCOMPARE(p.Grade()->Usuario().Perfil, QString("operador"));
        QCOMPARE(p.Perfil()->Texto(), QString("Operador"));

        // An administrador is beyond reach: shown, not offered.
        cena.Abrir("admin");
        QCOMPARE(p.Recado()->text(), QString("Só um administrador pode alterar este usuário."));
        QVERIFY(!p.BotaoSalvar()->isEnabled());
        QVERIFY(!p.BotaoBloquear()->isEnabled());
        QVERIFY(!p.Nome()->isEnabled() && !p.Perfil()->isEnabled() && !p.Senha()->isEnabled());
        // Read cells are locked as well, since no permission of this user may be changed.
        QVERIFY(!p.Grade()->Livre(Linha("representados"), false));
        // The box shows the profile of the open user even though it is not among the options
        // offered to a gestor.
        QCOMPARE(p.Perfil()->Texto(), QString("Administrador"));

        // Its own account it may change, keeping its profile.
        cena.Abrir("gestor");
        // Its profile is not among the options either, so the save must carry the stored profile
        // through unchanged. The last check of this test covers that.
        QVERIFY(p.BotaoSalvar()->isEnabled());
        p.Nome()->SetTexto("Ângela Gestora Reis");
        p.ClicouSalvar();
        cena.Esperar();
        QVERIFY(cena.Caixas->Mostradas.isEmpty());
        QCOMPARE(cena.Gravado("gestor").Nome, QString("Ângela Gestora Reis"));
        QCOMPARE(cena.Gravado("gestor").Perfil, QString("gestor"));
    }

    // What the list still offers but the backend no longer allows is refused as it comes.
    void gestorRecusado() {
        TCena cena(QStringLiteral("gestor"));
        TPaginaUsuarios& p = cena.P();
        // Meanwhile an administrador gives the operator a key the gestor lacks.
        TUsuario ana = cena.Gravado("ana");
        // The page loaded this user earlier and does not know about the new key, so it still
        // offers to save.
        ana.Permissoes << "usuarios.editar";
        // Saved with an empty password, which leaves the operator's password alone.
        TUsuarioServico(cena.Entrar("admin")).Gravar(ana, {});
        p.Nome()->SetTexto("Ana Lima Costa");
        p.ClicouSalvar();
        cena.Esperar();
        QCOMPARE(cena.Caixas->Avisos(),
                 QStringList{"Seu usuário não pode dar a outro usuário mais acesso do que tem."});
        // The save is refused as a whole: the new name is not stored, and the edits remain on the
        // page.
        QCOMPARE(cena.Gravado("ana").Nome, QString("Ana Lima"));
        QVERIFY(p.Pendente());
        // Reloaded, the account shows as beyond reach.
        p.Nome()->SetTexto("Ana Lima");
        // Reloads only because the stored name was typed back. With the edit still pending,
        // Mostrar() would keep the outdated user on screen.
        p.Mostrar();
        cena.Esperar();
        QVERIFY(!p.BotaoSalvar()->isEnabled());
    }
};

// Creates the QApplication the widgets need and runs the private slots, calling each test once per
// row of its _data function. The moc file is included after it because the class with Q_OBJECT is
// declared in a source file, not in a header.
QTEST_MAIN(TTestePaginaUsuarios)
#include "tPaginaUsuarios.moc"
