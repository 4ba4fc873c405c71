/*
 * These tests check the painted controls in three ways: the pixels of a rendered image, the
 * reaction to keys, clicks, wheel and hover events, and what the accessibility interfaces report.
 * Helpers send synthetic events straight to a control, so most tests need neither a pointer nor a
 * visible window. Callbacks such as AoClicar, AoMudar and AoTrocar increase local counters, which
 * shows both that an action was reported and that it was not reported twice. Message boxes are
 * diverted into a list that is emptied before each test. The pixel checks choose points away from
 * text and icons, so they depend on the fill and border rather than on the font.
 */
#include "platform/uErro.h"
#include "resources/uRecursos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

namespace {

// Puts a control in its hover state without a pointer. sendEvent delivers the event before it
// returns, so Sobre() and the next drawing already reflect it.
void Sobrevoar(QWidget* AControle) {
    QEnterEvent entrada(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(AControle, &entrada);
}

// Compares channel by channel, and one channel outside the tolerance is enough to fail. The small
// default leaves room for the rounding of blended edges without confusing two theme colours.
bool Perto(QColor AObtida, QColor AEsperada, int ATolerancia = 6) {
    return std::abs(AObtida.red() - AEsperada.red()) <= ATolerancia &&
           std::abs(AObtida.green() - AEsperada.green()) <= ATolerancia &&
           std::abs(AObtida.blue() - AEsperada.blue()) <= ATolerancia;
}

// ADelta is the angle in eighths of a degree, so 120 is one notch of a common wheel, and a
// negative value scrolls down. The pixel delta is left empty, which leaves the angle as the sole
// measure of the movement.
void Rolar(QWidget* AAlvo, int ADelta) {
    QWheelEvent roda(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(AAlvo, &roda);
}

// Three tabs in a row 500 wide, counting the changes of tab.
struct TAbasContadas {
    TAbas Abas;
    int Trocas = 0;
    TAbasContadas() {
        Abas.resize(500, 44);
        Abas.SetTitulos(
            {QStringLiteral("Meses"), QStringLiteral("Taxas"), QStringLiteral("Recibos")});
        // Connected after the titles are set, so setting them cannot be counted. The lambda keeps
        // a pointer to this object, so the struct must stay where it was built and not be copied.
        Abas.AoTrocar = [this] { ++Trocas; };
    }
};

// The painted parts of a control as accessibility lists them (its child widgets left out).
QList<QAccessibleInterface*> Partes(QWidget* AControle) {
    // A child widget has a QObject behind its interface, while a part that is merely painted has
    // none, and that is how the two are told apart. The interfaces belong to Qt's accessibility
    // cache, so callers must not delete them.
    QList<QAccessibleInterface*> partes;
    QAccessibleInterface* controle = QAccessible::queryAccessibleInterface(AControle);
    for (int i = 0; i < controle->childCount(); ++i)
        if (QAccessibleInterface* filho = controle->child(i); filho->object() == nullptr)
            partes << filho;
    return partes;
}

} // namespace

class TTesteComponentes : public QObject {
    Q_OBJECT

    QStringList FCaixas;

private slots:
    // Runs once. Besides the fonts, it replaces the presenter of message boxes: the text is noted
    // in FCaixas and false is returned at once, so no modal box can stop the run.
    void initTestCase() {
        RegistrarFontes();
        DefinirApresentador([this](TCaixa, const QString& ATexto) {
            FCaixas << ATexto;
            return false;
        });
    }
    // QtTest calls this before each test and each data row, so FCaixas holds just the messages of
    // the current one.
    void init() { FCaixas.clear(); }

    // The columns fundo and borda are the colours expected inside the button and on its edge.
    void botao_data() {
        QTest::addColumn<int>("estilo");
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("sobre");
        QTest::addColumn<QColor>("fundo");
        QTest::addColumn<QColor>("borda");
        QTest::newRow("principal")
            << int(ebPrincipal) << true << false << CorDestaque << CorDestaque;
        // A main button changes fill and border together under the mouse. A secondary one, below,
        // changes its fill and keeps its border.
        QTest::newRow("principal sob o mouse")
            << int(ebPrincipal) << true << true << QColor(0x29, 0x60, 0x98)
            << QColor(0x29, 0x60, 0x98);
        QTest::newRow("secundario") << int(ebSecundario) << true << false << CorBranca << CorBorda;
        QTest::newRow("secundario sob o mouse")
            << int(ebSecundario) << true << true << CorSelecao << CorBorda;
        QTest::newRow("principal desabilitado")
            << int(ebPrincipal) << false << false << CorDesabilitado << CorBorda;
        // The pointer is over this button, yet it must keep the disabled colours: being disabled
        // wins over hovering, even though Sobre() still reports true.
        QTest::newRow("secundario desabilitado")
            << int(ebSecundario) << false << true << CorDesabilitado << CorBorda;
    }
    void botao() {
        QFETCH(int, estilo);
        QFETCH(bool, habilitado);
        QFETCH(bool, sobre);
        QFETCH(QColor, fundo);
        QFETCH(QColor, borda);
        // The card is the button's parent and provides the white background that must show through
        // at the rounded corner.
        TCartao cartao;
        auto* botao = new TBotao(&cartao, QStringLiteral("Entrar"), TEstiloBotao(estilo));
        botao->setGeometry(0, 0, 160, 42);
        botao->setEnabled(habilitado);
        if (sobre)
            Sobrevoar(botao);
        QCOMPARE(botao->Sobre(), sobre);
        const QImage vista = DesenharEmImagem(*botao);
        // Pixel (6, 21) is inside the left border at half the height, clear of the caption. Pixel
        // (80, 0) is the middle of the top edge. On a failure the colour found is printed.
        QVERIFY2(Perto(vista.pixelColor(6, 21), fundo), qPrintable(vista.pixelColor(6, 21).name()));
        QVERIFY2(Perto(vista.pixelColor(80, 0), borda), qPrintable(vista.pixelColor(80, 0).name()));
        // Compared exactly, since nothing of the button may reach the outermost corner pixel.
        QCOMPARE(vista.pixelColor(0, 0), CorBranca);
    }

    void botaoComFocoTemBordaEscura() {
        TCartao janela;
        janela.resize(200, 100);
        auto* botao = new TBotao(&janela, QStringLiteral("OK"));
        botao->setGeometry(10, 10, 160, 42);
        janela.show();
        QApplication::setActiveWindow(&janela);
        // The focus is real only in an active window, so the test waits here before calling
        // setFocus(). The focused border is then drawn in the text colour.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        botao->setFocus(Qt::TabFocusReason);
        QVERIFY(botao->hasFocus());
        QVERIFY(Perto(DesenharEmImagem(*botao).pixelColor(80, 0), CorTexto));
    }

    // Return and Space press the button, other keys do not, and a disabled button ignores even
    // Return.
    void clique_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<int>("cliques");
        QTest::newRow("enter") << int(Qt::Key_Return) << true << 1;
        QTest::newRow("espaco") << int(Qt::Key_Space) << true << 1;
        QTest::newRow("outra tecla") << int(Qt::Key_A) << true << 0;
        QTest::newRow("desabilitado") << int(Qt::Key_Return) << false << 0;
    }
    void clique() {
        QFETCH(int, tecla);
        QFETCH(bool, habilitado);
        QFETCH(int, cliques);
        TBotao botao(nullptr, QStringLiteral("OK"));
        botao.resize(100, 42);
        botao.setEnabled(habilitado);
        int vistos = 0;
        botao.AoClicar = [&vistos] { ++vistos; };
        // keyClick sends a press and a release. The expected 1 also shows that the two together
        // count as a single click.
        QTest::keyClick(&botao, Qt::Key(tecla));
        QCOMPARE(vistos, cliques);
    }

    void cliqueDoMouse() {
        TBotao botao(nullptr, QStringLiteral("OK"));
        botao.resize(100, 42);
        int vistos = 0;
        botao.AoClicar = [&vistos] { ++vistos; };
        QTest::mouseClick(&botao, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(vistos, 1);
        // Pressed inside, released outside: no click.
        QTest::mousePress(&botao, Qt::LeftButton, {}, QPoint(50, 20));
        // x = 150 is beyond the width of 100, so the release cancels the click and the count stays
        // at 1.
        QTest::mouseRelease(&botao, Qt::LeftButton, {}, QPoint(150, 20));
        QCOMPARE(vistos, 1);
    }

    // An error thrown by the handler has to be caught inside Clicar() and shown through the
    // presenter. If it escaped it would end this test, and in a running program it would travel
    // through Qt's event handling, which does not support exceptions.
    void cliqueQueFalhaMostraOErro() {
        TBotao botao(nullptr, QStringLiteral("OK"));
        botao.AoClicar = [] { throw EErro(QStringLiteral("Não foi possível salvar.")); };
        botao.Clicar();
        QCOMPARE(FCaixas, QStringList{QStringLiteral("Não foi possível salvar.")});
    }

    // A light option draws its own white fill and border. A dark one draws nothing of its own
    // until it is marked or hovered, and then uses one highlight colour for both fill and edge.
    void opcao_data() {
        QTest::addColumn<bool>("escura");
        QTest::addColumn<bool>("marcada");
        QTest::addColumn<bool>("sobre");
        QTest::addColumn<QColor>("fundo");
        QTest::addColumn<QColor>("borda");
        const QColor banda(0x16, 0x32, 0x47);
        const QColor realce = Misturar(CorTexto, CorBranca, 45);
        QTest::newRow("clara") << false << false << false << CorBranca << CorBorda;
        QTest::newRow("clara marcada") << false << true << false << CorSelecao << CorBordaSelecao;
        QTest::newRow("clara sob o mouse") << false << false << true << CorSelecao << CorBorda;
        // Both pixels are expected in the colour of the strip behind, which proves that an idle
        // dark option adds neither fill nor border.
        QTest::newRow("escura") << true << false << false << banda << banda;
        QTest::newRow("escura marcada") << true << true << false << realce << realce;
        QTest::newRow("escura sob o mouse") << true << false << true << realce << realce;
    }
    void opcao() {
        QFETCH(bool, escura);
        QFETCH(bool, marcada);
        QFETCH(bool, sobre);
        QFETCH(QColor, fundo);
        QFETCH(QColor, borda);
        TFaixa faixa;
        // In the light case the strip is CorFundo while the option is expected to be white, so the
        // fill cannot be mistaken for the background.
        faixa.SetColor(escura ? QColor(0x16, 0x32, 0x47) : CorFundo);
        auto* opcao = new TOpcao(&faixa, QStringLiteral("Sócios"), TIcone::Pessoas);
        opcao->setGeometry(0, 0, 200, 42);
        opcao->SetEscura(escura);
        opcao->SetMarcada(marcada);
        if (sobre)
            Sobrevoar(opcao);
        const QImage vista = DesenharEmImagem(*opcao);
        // x = 190 is near the right end of the 200-pixel option, clear of the icon and the text.
        QVERIFY(Perto(vista.pixelColor(190, 21), fundo));
        QVERIFY(Perto(vista.pixelColor(100, 0), borda));
    }

    // What a screen reader hears of each painted control.
    void acessivel_data() {
        // The column controle is a key that the test turns into a control. The others are the
        // role, name and checked state that its interface must report.
        QTest::addColumn<QString>("controle");
        QTest::addColumn<int>("papel");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("marcado");
        QTest::newRow("botao") << "botao" << int(QAccessible::Button) << "Entrar" << false;
        QTest::newRow("entrada do menu")
            << "menu" << int(QAccessible::MenuItem) << "Início" << true;
        // A button with just an icon has no caption to read, so its name comes from the tooltip.
        QTest::newRow("botao de icone pela dica")
            << "olho" << int(QAccessible::Button) << "Mostrar a senha" << false;
        // The swatch starts without a colour, and its name must say so instead of being empty.
        QTest::newRow("amostra sem cor")
            << "amostra" << int(QAccessible::Button) << "Sem cor" << false;
        QTest::newRow("aviso") << "aviso" << int(QAccessible::AlertMessage)
                               << "Preencha o código, o usuário e a senha." << false;
        QTest::newRow("faixa") << "faixa" << int(QAccessible::Pane) << "" << false;
    }
    void acessivel() {
        QFETCH(QString, controle);
        QFETCH(int, papel);
        QFETCH(QString, nome);
        QFETCH(bool, marcado);
        TFaixa faixa;
        faixa.SetColor(CorTexto);
        // The strip is both the parent of the other controls and the target of the row "faixa",
        // which matches none of the branches below.
        QWidget* alvo = &faixa;
        int cliques = 0;
        if (controle == QLatin1String("botao")) {
            auto* botao = new TBotao(&faixa, QStringLiteral("Entrar"));
            botao->AoClicar = [&cliques] { ++cliques; };
            alvo = botao;
        } else if (controle == QLatin1String("menu")) {
            auto* opcao = new TOpcao(&faixa, QStringLiteral("Início"), TIcone::Inicio);
            opcao->SetEscura(true);
            opcao->SetMarcada(true);
            opcao->AoClicar = [&cliques] { ++cliques; };
            alvo = opcao;
        } else if (controle == QLatin1String("olho")) {
            auto* olho = new TBotaoIcone(&faixa, TIcone::MostrarSenha);
            olho->setToolTip(QStringLiteral("Mostrar a senha"));
            olho->AoClicar = [&cliques] { ++cliques; };
            alvo = olho;
        } else if (controle == QLatin1String("amostra")) {
            auto* amostra = new TAmostra(&faixa);
            amostra->AoClicar = [&cliques] { ++cliques; };
            alvo = amostra;
        } else if (controle == QLatin1String("aviso")) {
            auto* aviso = new TAviso(&faixa);
            aviso->SetTexto(QStringLiteral("Preencha o código, o usuário e a senha."));
            alvo = aviso;
        }
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(alvo);
        QVERIFY(interface != nullptr);
        QCOMPARE(int(interface->role()), papel);
        QCOMPARE(interface->text(QAccessible::Name), nome);
        QCOMPARE(bool(interface->state().checked), marcado);
        // What can be clicked can be pressed by an assistive tool, as a click does.
        QAccessibleActionInterface* acoes = interface->actionInterface();
        const bool clicavel = papel == QAccessible::Button || papel == QAccessible::MenuItem;
        // actionInterface() may be null for a control without actions, so it is tested first. The
        // comparison works both ways: controls that can be clicked must offer the press action,
        // and the notice and the strip must not.
        QCOMPARE(acoes != nullptr &&
                     acoes->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 clicavel);
        if (clicavel) {
            // doAction has to run AoClicar before it returns, since the counter is read on the
            // next line.
            acoes->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(cliques, 1);
        }
    }

    void acessivelSegueOTexto() {
        TBotao botao(nullptr, QStringLiteral("Entrar"));
        // The interface is obtained before the caption changes, so it must read the caption at the
        // time of asking and not keep a copy from its creation.
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&botao);
        botao.SetCaption(QStringLiteral("Entrando..."));
        QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Entrando..."));
        // A name given on purpose wins over the caption.
        botao.setAccessibleName(QStringLiteral("Entrar no sistema"));
        QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Entrar no sistema"));
        TOpcao opcao(nullptr, QStringLiteral("Sócios"));
        QAccessibleInterface* entrada = QAccessible::queryAccessibleInterface(&opcao);
        // The same interface is asked before and after SetMarcada(), to show that the state is
        // live as well.
        QVERIFY(!entrada->state().checked);
        opcao.SetMarcada(true);
        QVERIFY(entrada->state().checked);
    }

    // The options of a selector: check boxes in multiple mode, radio buttons in single mode.
    void acessivelSeletor_data() {
        QTest::addColumn<bool>("multiplo");
        QTest::addColumn<int>("papel");
        QTest::addColumn<QString>("depois"); // after pressing the second option
        // From "101", pressing the second option adds it in multiple mode and gives "111". In
        // single mode it replaces whatever was marked, which gives "010".
        QTest::newRow("marcas") << true << int(QAccessible::CheckBox) << "111";
        QTest::newRow("escolha") << false << int(QAccessible::RadioButton) << "010";
    }
    void acessivelSeletor() {
        QFETCH(bool, multiplo);
        QFETCH(int, papel);
        QFETCH(QString, depois);
        TSeletor seletor;
        seletor.resize(300, 54);
        seletor.SetCaption(QStringLiteral("Estilo"));
        seletor.SetOpcoes(
            {QStringLiteral("Negrito"), QStringLiteral("Itálico"), QStringLiteral("Sublinhado")});
        seletor.SetMultiplo(multiplo);
        // Two marks are set in single mode too. SetTexto() keeps them as given, and the selection
        // becomes single with the first press.
        seletor.SetTexto(QStringLiteral("101"));
        int vistos = 0;
        seletor.AoMudar = [&vistos] { ++vistos; };
        QAccessibleInterface* grupo = QAccessible::queryAccessibleInterface(&seletor);
        QCOMPARE(grupo->role(), QAccessible::Grouping);
        QCOMPARE(grupo->text(QAccessible::Name), QStringLiteral("Estilo"));
        const QList<QAccessibleInterface*> partes = Partes(&seletor);
        QCOMPARE(partes.size(), 3);
        QStringList nomes;
        QList<bool> marcadas;
        for (QAccessibleInterface* parte : partes) {
            QCOMPARE(int(parte->role()), papel);
            QVERIFY(parte->state().checkable);
            QCOMPARE(parte->parent(), grupo);
            // Painted parts are listed after the child widgets, so the first of the three has
            // index childCount() - 3. The size of nomes serves as the running position because the
            // name is added after this check.
            QCOMPARE(grupo->indexOfChild(parte), grupo->childCount() - 3 + int(nomes.size()));
            nomes << parte->text(QAccessible::Name);
            marcadas << bool(parte->state().checked);
        }
        QCOMPARE(nomes, (QStringList{"Negrito", "Itálico", "Sublinhado"}));
        QCOMPARE(marcadas, (QList<bool>{true, false, true}));
        // The sizes alone are compared, because the part reports its rectangle in screen
        // coordinates while Celula() uses those of the control.
        QCOMPARE(partes[1]->rect().size(), seletor.Celula(1).size());
        // childAt() expects screen coordinates, hence the mapping of the cell's centre.
        QCOMPARE(grupo->childAt(seletor.mapToGlobal(seletor.Celula(2).center()).x(),
                                seletor.mapToGlobal(seletor.Celula(2).center()).y()),
                 partes[2]);
        // The assistive action must follow the same path as a click: the text changes, AoMudar is
        // called once and the part reports its new state.
        partes[1]->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(seletor.Texto(), depois);
        QCOMPARE(vistos, 1);
        QCOMPARE(bool(partes[1]->state().checked), true);
    }

    void acessivelAbasELista() {
        TAbasContadas contadas;
        TAbas& abas = contadas.Abas;
        QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(&abas);
        QCOMPARE(lista->role(), QAccessible::PageTabList);
        QList<QAccessibleInterface*> abasVistas = Partes(&abas);
        QCOMPARE(abasVistas.size(), 3);
        QCOMPARE(abasVistas[1]->role(), QAccessible::PageTab);
        QCOMPARE(abasVistas[1]->text(QAccessible::Name), QStringLiteral("Taxas"));
        // The first tab is selected without a call to SetAtual().
        QVERIFY(abasVistas[0]->state().selected);
        abasVistas[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(abas.Atual(), 1);
        QCOMPARE(contadas.Trocas, 1);
        // The interfaces obtained before the change are asked again: the selection has to move
        // from one to the other without a new query.
        QVERIFY(abasVistas[1]->state().selected && !abasVistas[0]->state().selected);

        TListaCartoes cartoes;
        cartoes.resize(300, 300);
        cartoes.setAccessibleName(QStringLiteral("Sócios"));
        cartoes.SetQuantidade(8);
        // The cards are painted by a callback and have no text that the list could read, so their
        // spoken names come from this function by index.
        cartoes.AoDescrever = [](int AIndice) { return QStringLiteral("Sócio %1").arg(AIndice); };
        int cliques = 0;
        cartoes.AoClicar = [&cliques] { ++cliques; };
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&cartoes);
        QCOMPARE(interface->role(), QAccessible::List);
        QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Sócios"));
        const QList<QAccessibleInterface*> itens = Partes(&cartoes);
        // There is a part for every item, not just for the cards in view, so a screen reader can
        // reach the whole list.
        QCOMPARE(itens.size(), 8);
        QCOMPARE(itens[2]->role(), QAccessible::ListItem);
        QCOMPARE(itens[2]->text(QAccessible::Name), QStringLiteral("Sócio 2"));
        // Five cards fit in the view; the others are off screen.
        cartoes.show();
        // Cards of 60 in a view of 300 put indexes 0 to 4 on screen, so index 4 is the last
        // visible one and 5 the first hidden one.
        QVERIFY(!itens[4]->state().invisible);
        QVERIFY(itens[5]->state().invisible);
        // Pressing an item selects it and calls AoClicar once, as a click on the card would.
        itens[2]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(cartoes.Selecionado(), 2);
        QCOMPARE(cliques, 1);
        QVERIFY(itens[2]->state().selected);
        // Fewer items: the parts beyond the count are no longer valid.
        cartoes.SetQuantidade(2);
        // The interface obtained for index 2 still exists after the list shrinks, so it must
        // answer isValid() with false instead of describing an item that is gone.
        QVERIFY(!itens[2]->isValid());
        QCOMPARE(Partes(&cartoes).size(), 2);
    }

    void acessivelDepoisDeDestruido() {
        auto* seletor = new TSeletor;
        seletor->SetOpcoes({QStringLiteral("A"), QStringLiteral("B")});
        // value(1) gives null when the part is missing, so the next line fails cleanly instead of
        // reading past the end of the list.
        QAccessibleInterface* parte = Partes(seletor).value(1);
        QVERIFY(parte != nullptr);
        // The id is kept because the pointer must not be used after the control is deleted.
        // Looking the id up afterwards is the way to ask whether the part is still registered.
        const QAccessible::Id id = QAccessible::uniqueId(parte);
        delete seletor;
        // The parts go with the control.
        QVERIFY(QAccessible::accessibleInterface(id) == nullptr);
    }

    void aviso() {
        TCartao cartao;
        auto* aviso = new TAviso(&cartao);
        aviso->setGeometry(0, 0, 300, 52);
        // The card is shown before the check because a child of a hidden parent is never visible,
        // and the test would then prove nothing. The notice itself stays hidden while it has no
        // text.
        cartao.show();
        QVERIFY(!aviso->isVisible());
        aviso->SetTexto(QStringLiteral("Preencha o código, o usuário e a senha."));
        QVERIFY(aviso->isVisible());
        const QImage vista = DesenharEmImagem(*aviso);
        // Pixel (290, 26) is at half the height near the right end, past the text. Pixel (150, 0)
        // is on the top border, which uses a different mix of the error colour and white.
        QVERIFY(Perto(vista.pixelColor(290, 26), Misturar(CorErro, CorBranca, 232)));
        QVERIFY(Perto(vista.pixelColor(150, 0), Misturar(CorErro, CorBranca, 190)));
        // The text alone controls visibility: an empty one hides the notice again, so callers need
        // no separate show or hide.
        aviso->SetTexto({});
        QVERIFY(!aviso->isVisible());
    }

    void amostra_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("centro");
        QTest::newRow("cor") << "#2F6FB2" << CorDestaque;
        QTest::newRow("sem cor") << "" << CorBranca;
        // Text that is not a valid colour is drawn like an empty one: white with the mark.
        QTest::newRow("invalida") << "#12" << CorBranca;
    }
    void amostra() {
        QFETCH(QString, texto);
        QFETCH(QColor, centro);
        TAmostra amostra;
        amostra.resize(24, 24);
        amostra.SetCaption(texto);
        const QImage vista = DesenharEmImagem(amostra);
        // Pixel (6, 6) is off the marked diagonal and shows the fill alone. The centre pixel
        // checked next is on it, where a thin line blends with white, hence the tolerance of 90.
        // The highlight blue still fails that check: its red is 47 against 198 in the error
        // colour.
        QVERIFY(Perto(vista.pixelColor(6, 6), centro));
        // The no-colour mark: a red diagonal from the bottom-left to the top-right.
        QCOMPARE(Perto(vista.pixelColor(12, 12), CorErro, 90), centro == CorBranca);
    }

    // So() builds a text of total zeros with a 1 at the given index. An index outside the range,
    // negative ones included, gives zeros alone: 5 of 3 is "000".
    void seletorSo_data() {
        QTest::addColumn<int>("indice");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("texto");
        QTest::newRow("meio") << 1 << 3 << "010";
        QTest::newRow("primeiro") << 0 << 2 << "10";
        QTest::newRow("fora") << 5 << 3 << "000";
        QTest::newRow("negativo") << -1 << 2 << "00";
    }
    void seletorSo() {
        QFETCH(int, indice);
        QFETCH(int, total);
        QFETCH(QString, texto);
        QCOMPARE(TSeletor::So(indice, total), texto);
        TSeletor seletor;
        seletor.SetTexto(texto);
        // Indice() is the position of the first 1, and -1 when there is none, which is also what
        // indexOf returns. No options are set here, so it must work from the text alone.
        QCOMPARE(seletor.Indice(), texto.indexOf(QLatin1Char('1')));
    }

    void seletorClique_data() {
        QTest::addColumn<bool>("multiplo");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("opcao");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<int>("eventos");
        QTest::newRow("simples: outra opcao") << false << "100" << 2 << "001" << 1;
        // Clicking the option that is already chosen neither clears it nor reports a change. In
        // multiple mode the same click would switch it off.
        QTest::newRow("simples: a mesma") << false << "010" << 1 << "010" << 0;
        QTest::newRow("multiplo: liga") << true << "100" << 2 << "101" << 1;
        QTest::newRow("multiplo: desliga") << true << "110" << 1 << "100" << 1;
        // A text shorter than the number of options counts as zeros for the rest: the empty text
        // is filled up to "000" and the click then gives "010".
        QTest::newRow("multiplo: texto curto") << true << "" << 1 << "010" << 1;
    }
    void seletorClique() {
        QFETCH(bool, multiplo);
        QFETCH(QString, antes);
        QFETCH(int, opcao);
        QFETCH(QString, depois);
        QFETCH(int, eventos);
        TSeletor seletor;
        seletor.resize(300, 54);
        seletor.SetCaption(QStringLiteral("Estilo"));
        seletor.SetOpcoes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        seletor.SetMultiplo(multiplo);
        seletor.SetTexto(antes);
        int vistos = 0;
        seletor.AoMudar = [&vistos] { ++vistos; };
        QTest::mouseClick(&seletor, Qt::LeftButton, {}, seletor.Celula(opcao).center());
        QCOMPARE(seletor.Texto(), depois);
        QCOMPARE(vistos, eventos);
        // The keyboard cursor goes to the clicked option even when the text does not change, as in
        // the row where the same option is clicked.
        QCOMPARE(seletor.Cursor(), opcao);
    }

    void seletorTeclado() {
        TSeletor seletor;
        seletor.resize(300, 32);
        seletor.SetOpcoes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // The cursor starts at 0. Three steps to the right lead to 1, then 2, and the third stays
        // at 2 because it stops at the last option instead of wrapping.
        QTest::keyClick(&seletor, Qt::Key_Right);
        QTest::keyClick(&seletor, Qt::Key_Right);
        QTest::keyClick(&seletor, Qt::Key_Right);
        QCOMPARE(seletor.Cursor(), 2);
        QTest::keyClick(&seletor, Qt::Key_Space);
        QCOMPARE(seletor.Texto(), QStringLiteral("001"));
        // Moving the cursor does not mark anything by itself. Return then marks the option under
        // it, as Space did, and in single mode the previous mark goes.
        QTest::keyClick(&seletor, Qt::Key_Left);
        QTest::keyClick(&seletor, Qt::Key_Return);
        QCOMPARE(seletor.Texto(), QStringLiteral("010"));
        // Without a caption the cells start at the top.
        QCOMPARE(seletor.Celula(0).top(), 0);
        // Three columns of 100 with one pixel free on both sides: the second starts at 101 and is
        // 98 wide. The height is the full 32 because no caption takes room.
        QCOMPARE(seletor.Celula(1), QRect(101, 0, 98, 32));
    }

    void abas_data() {
        QTest::addColumn<int>("alvo");
        QTest::addColumn<int>("atual");
        QTest::addColumn<int>("eventos");
        QTest::newRow("outra") << 2 << 2 << 1;
        // Asking for the current tab is not a change, and an index outside the titles is ignored,
        // so these rows keep tab 0 and make no call.
        QTest::newRow("a mesma") << 0 << 0 << 0;
        QTest::newRow("negativa") << -1 << 0 << 0;
        QTest::newRow("alem da ultima") << 3 << 0 << 0;
    }
    void abas() {
        QFETCH(int, alvo);
        QFETCH(int, atual);
        QFETCH(int, eventos);
        TAbasContadas contadas;
        TAbas& abas = contadas.Abas;
        abas.SetAtual(alvo);
        QCOMPARE(abas.Atual(), atual);
        QCOMPARE(contadas.Trocas, eventos);
    }

    void abasMouseETeclado() {
        TAbasContadas contadas;
        TAbas& abas = contadas.Abas;
        // The three changes come from the click (0 to 2), the left key (2 to 1) and the first
        // right key (1 to 2). The second right key is already at the last tab and is not counted.
        QTest::mouseClick(&abas, Qt::LeftButton, {}, abas.Aba(2).center());
        QCOMPARE(abas.Atual(), 2);
        QTest::keyClick(&abas, Qt::Key_Left);
        QCOMPARE(abas.Atual(), 1);
        QTest::keyClick(&abas, Qt::Key_Right);
        QTest::keyClick(&abas, Qt::Key_Right);
        QCOMPARE(abas.Atual(), 2);
        QCOMPARE(contadas.Trocas, 3);
        // New titles start over at the first tab, quietly.
        abas.SetTitulos({QStringLiteral("Um"), QStringLiteral("Dois")});
        QCOMPARE(abas.Atual(), 0);
        QCOMPARE(contadas.Trocas, 3);
        // Each tab is as wide as its strong text plus 32.
        QCOMPARE(abas.Aba(0).width(),
                 QFontMetrics(FonteTema(10, true)).horizontalAdvance(QStringLiteral("Um")) + 32);
        // right() is the last pixel inside the rectangle, so adding 1 means that the tabs touch,
        // without a gap or an overlap.
        QCOMPARE(abas.Aba(1).left(), abas.Aba(0).right() + 1);
    }

    // A list of 60-pixel cards in a 300-pixel view (5 in view) asks for more when the top
    // item + 5 reaches the count − 5.
    void listaChegaAoFim_data() {
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<int>("topo");
        QTest::addColumn<bool>("pede");
        // 0 + 5 reaches 8 - 5 = 3, so a short list asks for more even at the top.
        QTest::newRow("8 itens, no topo") << 8 << 0 << true;
        QTest::newRow("20 itens, no topo") << 20 << 0 << false;
        // 9 + 5 = 14 is one short of 20 - 5 = 15. The next row, with top item 10, reaches it
        // exactly.
        QTest::newRow("20 itens, quase no fim") << 20 << 9 << false;
        QTest::newRow("20 itens, no fim") << 20 << 10 << true;
        // The empty list is a case of its own: 0 + 5 is above 0 - 5, so the rule alone would ask
        // for more.
        QTest::newRow("vazia") << 0 << 0 << false;
    }
    void listaChegaAoFim() {
        QFETCH(int, quantidade);
        QFETCH(int, topo);
        QFETCH(bool, pede);
        TListaCartoes lista;
        lista.resize(300, 300);
        lista.show();
        lista.SetQuantidade(quantidade);
        lista.SetTopo(topo);
        QCOMPARE(lista.Topo(), topo);
        QCOMPARE(lista.Visiveis(), 5);
        int pedidos = 0;
        // Connected after the list is filled and positioned, so requests raised by that
        // preparation are not counted.
        lista.AoChegarAoFim = [&pedidos] { ++pedidos; };
        // Releasing the key is enough to trigger the check, without a selection having moved. The
        // test asks whether there was a request, not how many.
        QTest::keyRelease(&lista, Qt::Key_Down);
        QCOMPARE(pedidos > 0, pede);
    }

    void listaPedeNaPrimeiraRolagem() {
        TListaCartoes lista;
        lista.resize(300, 300);
        lista.show();
        lista.SetQuantidade(8);
        int pedidos = 0;
        lista.AoChegarAoFim = [&pedidos] { ++pedidos; };
        // One notch moves the top and brings the list near its end, and it must ask exactly once
        // rather than once per item passed.
        Rolar(lista.viewport(), -120);
        QCOMPARE(pedidos, 1);
    }

    void listaRodaAndaDoisItens() {
        TListaCartoes lista;
        lista.resize(300, 300);
        lista.show();
        lista.SetQuantidade(30);
        // One notch of 120 moves two items, so the top goes from 0 to 2, then by four to 6 with a
        // double notch, and back to 4.
        Rolar(lista.viewport(), -120);
        QCOMPARE(lista.Topo(), 2);
        Rolar(lista.viewport(), -240);
        QCOMPARE(lista.Topo(), 6);
        Rolar(lista.viewport(), 120);
        QCOMPARE(lista.Topo(), 4);
    }

    void listaTecladoEAndando() {
        TListaCartoes lista;
        lista.resize(300, 300);
        lista.show();
        lista.SetQuantidade(10);
        QList<bool> andando;
        // Andando() is static and is sampled inside the callback, because that is when a handler
        // needs to know whether the selection is moving by keyboard. After the key is released it
        // is false again.
        lista.AoClicar = [&andando] { andando << TListaCartoes::Andando(); };
        // Nothing is selected at first, so Down goes to item 0. Just the press is sent, which
        // allows the state to be checked while the key is still held.
        QTest::keyPress(&lista, Qt::Key_Down);
        QCOMPARE(lista.Selecionado(), 0);
        QVERIFY(TListaCartoes::Andando());
        QTest::keyRelease(&lista, Qt::Key_Down);
        QVERIFY(!TListaCartoes::Andando());
        QTest::keyClick(&lista, Qt::Key_End);
        QCOMPARE(lista.Selecionado(), 9);
        // The selected item becomes the last of the five in view: 9 - 4 = 5.
        QCOMPARE(lista.Topo(), 5);
        QTest::keyClick(&lista, Qt::Key_Home);
        QCOMPARE(lista.Selecionado(), 0);
        QCOMPARE(andando, (QList<bool>{true, true, true}));

        // A mouse click is not a keyboard move.
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, QPoint(100, 130));
        // The top is back at 0, so y = 130 falls in the third card, which covers 120 to 179: index
        // 2.
        QCOMPARE(lista.Selecionado(), 2);
        QCOMPARE(andando.last(), false);
    }

    void listaTeclaConsumida() {
        TListaCartoes lista;
        lista.resize(300, 300);
        lista.SetQuantidade(3);
        // Returning true tells the list that the key was handled. It must then skip its own
        // movement, so the selection stays at -1.
        lista.AoTeclar = [](QKeyEvent* AEvento) { return AEvento->key() == Qt::Key_Down; };
        QTest::keyClick(&lista, Qt::Key_Down);
        QCOMPARE(lista.Selecionado(), -1);
    }

    void listaDesenhaComOSelecionado() {
        TListaCartoes lista;
        // A height of 200 holds three cards of 60 and part of a fourth. The fourth starts at 180
        // and has to be drawn too.
        lista.resize(300, 200);
        lista.show();
        lista.SetQuantidade(4);
        lista.SetSelecionado(1);
        QList<QPair<int, bool>> desenhados;
        lista.AoDesenhar = [&desenhados](QPainter& ACanvas, const QRect& AArea, int AIndice,
                                         bool AMarcado) {
            desenhados.append({AIndice, AMarcado});
            ACanvas.fillRect(AArea.adjusted(0, 0, 0, -1), AMarcado ? Qt::red : Qt::gray);
        };
        QImage imagem(300, 200, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is read, so the drawing is
            // finished by then.
            QPainter canvas(&imagem);
            lista.Desenhar(canvas, imagem.size());
        }
        // Cards are drawn from top to bottom, and only the selected one is passed as marked.
        QCOMPARE(desenhados,
                 (QList<QPair<int, bool>>{{0, false}, {1, true}, {2, false}, {3, false}}));
        // y = 90 is in the middle of the second card, which covers 60 to 119 and was painted red
        // because it is the selected one.
        QCOMPARE(imagem.pixelColor(10, 90), QColor(Qt::red));
    }

    void rolagem() {
        TRolagem rolagem;
        rolagem.resize(200, 200);
        auto* conteudo = new QWidget;
        conteudo->resize(200, 2000);
        // setWidget() makes the scroll area the owner of the content, which is why it is created
        // with new and not deleted here.
        rolagem.setWidget(conteudo);
        rolagem.show();
        Rolar(rolagem.viewport(), -120);
        // One notch moves 90 pixels and a double one 180 more, which makes 270. The content of
        // 2000 in a view of 200 is long enough for the end not to limit the result.
        QCOMPARE(rolagem.verticalScrollBar()->value(), 90);
        Rolar(rolagem.viewport(), -240);
        QCOMPARE(rolagem.verticalScrollBar()->value(), 270);
    }

    void marca() {
        QWidget pai;
        auto* marca = new TMarca(&pai);
        // The arguments are left, top and height. The width follows from the proportions of the
        // image.
        marca->Posicionar(40, 130, 170);
        const QImage& imagem = TMarca::Imagem();
        // Checked before the geometry because a null image has a height of 0, and the next line
        // divides by it.
        QVERIFY(!imagem.isNull());
        QCOMPARE(marca->geometry(), QRect(40, 130, 170 * imagem.width() / imagem.height(), 170));
    }

    void rotulo() {
        QWidget pai;
        // The text contains "&" on purpose: it has to be shown as it is, neither taken as markup
        // nor turned into a shortcut mark. The last argument asks for the strong font, which the
        // weight check below expects to be DemiBold.
        TRotulo* rotulo =
            TRotulo::Novo(&pai, QStringLiteral("Pesca & Lavoura"), 11, CorApoio, true);
        QCOMPARE(rotulo->parentWidget(), &pai);
        QCOMPARE(rotulo->textFormat(), Qt::PlainText);
        QCOMPARE(rotulo->text(), QStringLiteral("Pesca & Lavoura"));
        QCOMPARE(rotulo->font().pointSizeF(), 11.0);
        QCOMPARE(rotulo->font().weight(), QFont::DemiBold);
        QCOMPARE(rotulo->palette().color(QPalette::WindowText), CorApoio);
    }
};

QTEST_MAIN(TTesteComponentes)
#include "tComponentes.moc"
