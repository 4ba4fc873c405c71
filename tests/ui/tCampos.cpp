/*
 * These tests drive the form fields from outside: they set text from code or send keys and clicks
 * to the inner edit, then compare text, caret, geometry, painted pixels and the number of AoMudar
 * calls. Where a slot has a partner ending in _data, the partner fills a table and the slot runs
 * once per row, reading the row with QFETCH. Fields tested alone live on the stack without a
 * parent. Tests that depend on focus first create a TJanela and wait for it to become active, and
 * their fields are heap children that the window deletes. A recurring rule is that text set by
 * code stays quiet, while an edit by the user is reported through AoMudar.
 */
#include "resources/uRecursos.h"
#include "tests/apoio/uDialogosTeste.h"
#include "ui/uCampos.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QtTest>

namespace {

// Two shapes split by a bar, one with ten digit places and one with eleven. The rows below show
// the choice: "1134567890" takes the first and gives "(11) 3456-7890", while an eleventh digit
// moves the text to the second.
const QString Telefone = QStringLiteral("(00) 0000-0000|(00) 00000-0000");

// A shown, active window so that focus changes reach the fields.
class TJanela : public TCartao {
public:
    // The window is shown before it is activated because a hidden window cannot become active.
    // Activation may still arrive later from the window system, so the tests also call
    // qWaitForWindowActive before they move the focus.
    TJanela() {
        resize(480, 400);
        show();
        QApplication::setActiveWindow(this);
    }
};

} // namespace

class TTesteCampos : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the fonts are registered before a field is built or
    // measured.
    void initTestCase() { RegistrarFontes(); }

    // Texto() gives the text without the blanks at its ends. The height of 64 is the one a field
    // has without being resized: a caption band of 22 plus a box of 42, the numbers the geometry
    // checks below are built from.
    void textoSemBrancos() {
        TCampo campo(nullptr, QStringLiteral("Usuário"));
        campo.SetTexto(QStringLiteral("  maria  "));
        QCOMPARE(campo.Texto(), QStringLiteral("maria"));
        QCOMPARE(campo.height(), 64);
    }

    // An icon moves the left edge of the edit from 12 to 42, so the text starts 30 pixels further
    // in. The right edge does not depend on the icon.
    void posicaoDaEdicao_data() {
        QTest::addColumn<int>("icone");
        QTest::addColumn<int>("x");
        QTest::newRow("sem icone") << int(TIcone::Nenhum) << 12;
        QTest::newRow("com icone") << int(TIcone::Banco) << 42;
    }
    void posicaoDaEdicao() {
        QFETCH(int, icone);
        QFETCH(int, x);
        TCampo campo(nullptr, QStringLiteral("Código"));
        campo.resize(300, 64);
        campo.SetIcone(TIcone(icone));
        const QRect edicao = campo.Edicao()->geometry();
        QCOMPARE(edicao.left(), x);
        // QRect::right() is left + width - 1, hence the extra 1: a margin of 12 in a field 300
        // wide ends the edit at pixel 287.
        QCOMPARE(edicao.right(), 300 - 12 - 1);
        // Vertically centred in the box under the caption band.
        QVERIFY(std::abs(edicao.center().y() - campo.Caixa().center().y()) <= 1);
    }

    // The border colour is read from a rendered image. Pixel (150, 22) lies on the first row of
    // the box, just under the 22-pixel caption band, and halfway across, away from the corners.
    void bordaSegueOFoco() {
        TJanela janela;
        // A widget has the keyboard focus only while its window is active, so without this wait
        // EmFoco() could be false right after setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        auto* campo = new TCampo(&janela, QStringLiteral("Código"));
        auto* outro = new TCampo(&janela, QStringLiteral("Usuário"));
        campo->setGeometry(10, 10, 300, 64);
        outro->setGeometry(10, 90, 300, 64);
        // Children added to a window that is already visible start hidden, and a hidden widget
        // cannot take the focus, so both are shown before setFocus().
        campo->show();
        outro->show();
        campo->setFocus();
        QVERIFY(campo->EmFoco());
        QCOMPARE(DesenharEmImagem(*campo).pixelColor(150, 22), CorDestaque);
        outro->setFocus();
        QVERIFY(!campo->EmFoco());
        QCOMPARE(DesenharEmImagem(*campo).pixelColor(150, 22), CorBorda);
    }

    void campoLongo() {
        TCampoLongo campo(nullptr, QStringLiteral("Observações"));
        campo.resize(300, 170);
        campo.show();
        QCOMPARE(campo.height(), 170);
        // The text mixes the three line endings: CR LF, a lone CR and a lone LF. Each must become
        // one line break, so "\r\n" may not turn into two. The memo keeps the final break, while
        // Texto() drops it with the other trailing blanks.
        campo.SetTexto(QStringLiteral("linha 1\r\nlinha 2\rlinha 3\n"));
        QCOMPARE(campo.Memo()->toPlainText(), QStringLiteral("linha 1\nlinha 2\nlinha 3\n"));
        QCOMPARE(campo.Texto(), QStringLiteral("linha 1\nlinha 2\nlinha 3"));
        // The memo is 10 in from both sides (300 - 20 = 280). It starts 8 below the caption band
        // (22 + 8 = 30) and ends 8 above the bottom, which leaves 170 - 22 - 16 = 132 for its
        // height.
        QCOMPARE(campo.Memo()->geometry(), QRect(10, 30, 280, 170 - 22 - 16));
    }

    // Typing into a phone field, one key at a time.
    void mascaraDigitando_data() {
        // The column mudancas is the number of AoMudar calls expected for the whole row. Reshaping
        // the text after a digit must not add a second call for the same key.
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("mudancas");
        QTest::newRow("cinco digitos") << "11987"
                                       << "(11) 987" << 5;
        QTest::newRow("dez digitos") << "1134567890"
                                     << "(11) 3456-7890" << 10;
        // The tenth digit gives "(11) 9876-5432". The eleventh changes the shape, so the hyphen
        // moves one digit to the right and the text becomes "(11) 98765-4321".
        QTest::newRow("onze digitos") << "11987654321"
                                      << "(11) 98765-4321" << 11;
        // The twelfth digit does not fit and is cut off, yet the key is still reported: 12 calls
        // for a text that holds 11 digits.
        QTest::newRow("doze digitos") << "119876543210"
                                      << "(11) 98765-4321" << 12;
        // Text without digits is left as typed, with no brackets added, and raises no AoMudar.
        QTest::newRow("letras") << "Jo"
                                << "Jo" << 0;
        // The digit becomes "(1" and is reported. The letter is then kept at the end without a
        // call, so the count stays at 1.
        QTest::newRow("digito e letra") << "1a"
                                        << "(1a" << 1;
    }
    void mascaraDigitando() {
        QFETCH(QString, teclas);
        QFETCH(QString, texto);
        QFETCH(int, mudancas);
        TCampoMascara campo(nullptr, QStringLiteral("Telefone"), Telefone);
        int vistas = 0;
        campo.AoMudar = [&vistas] { ++vistas; };
        // keyClicks sends one key at a time, so the mask works on the text left by the previous
        // key, as it does with a person typing.
        QTest::keyClicks(campo.Edicao(), teclas);
        QCOMPARE(campo.Edicao()->text(), texto);
        // The caret has to end up after the last character whenever the text is rewritten.
        // Otherwise the next digit would go in before a bracket or hyphen that the mask has just
        // added.
        QCOMPARE(campo.Edicao()->cursorPosition(), int(texto.size()));
        QCOMPARE(vistas, mudancas);
    }

    // Text inserted at a caret keeps the caret after the same number of digits.
    void mascaraColandoNoMeio_data() {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<int>("cursorDepois");
        // Caret 7 stands after four digits (1, 1, 3, 4). With the 9 there are eleven digits, so
        // the longer shape applies, and the caret goes after the fifth digit, at position 8.
        QTest::newRow("um digito") << "(11) 3456-7890" << 7 << "9"
                                   << "(11) 34956-7890" << 8;
        // Two more digits make twelve: 113455567890. The last one, the 0, is cut off the end
        // rather than from the inserted text. The caret goes after the sixth digit, at position 9.
        QTest::newRow("dois digitos, sobra um") << "(11) 3456-7890" << 7 << "55"
                                                << "(11) 34555-6789" << 9;
        // The digits become 211987. The caret follows one digit, which is position 2 because the
        // opening bracket comes before it.
        QTest::newRow("no inicio") << "(11) 987" << 0 << "2"
                                   << "(21) 1987" << 2;
    }
    void mascaraColandoNoMeio() {
        QFETCH(QString, antes);
        QFETCH(int, cursor);
        QFETCH(QString, colado);
        QFETCH(QString, depois);
        QFETCH(int, cursorDepois);
        TCampoMascara campo(nullptr, QStringLiteral("Telefone"), Telefone);
        campo.SetTexto(antes);
        campo.Edicao()->setCursorPosition(cursor);
        // insert() puts the whole string in at the caret as a single edit, as pasting does, so the
        // mask has to place two digits at once.
        campo.Edicao()->insert(colado);
        QCOMPARE(campo.Edicao()->text(), depois);
        QCOMPARE(campo.Edicao()->cursorPosition(), cursorDepois);
    }

    // Text that comes from code is kept as given: the mask does not reshape it and AoMudar stays
    // silent. A stored value of bare digits is therefore not altered just by being loaded.
    void mascaraPeloCodigoEhQuieta() {
        TCampoMascara campo(nullptr, QStringLiteral("Telefone"), Telefone);
        int vistas = 0;
        campo.AoMudar = [&vistas] { ++vistas; };
        campo.SetTexto(QStringLiteral("11987654321"));
        QCOMPARE(campo.Edicao()->text(), QStringLiteral("11987654321"));
        QCOMPARE(vistas, 0);
    }

    // The column marcado is the index of the ticked menu entry, or -1 when none is ticked.
    void opcaoMenu_data() {
        QTest::addColumn<bool>("obrigatorio");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<int>("marcado");
        const QStringList opcoes{QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)")};
        // The current value is matched without regard to case, so "casado(a)" ticks "Casado(a)".
        // Its index is 2 because an optional field puts the blank entry first.
        QTest::newRow("opcional") << false << "casado(a)"
                                  << QStringList{"(em branco)", "Solteiro(a)", "Casado(a)"} << 2;
        QTest::newRow("opcional vazio")
            << false << "" << QStringList{"(em branco)", "Solteiro(a)", "Casado(a)"} << 0;
        // A required field has no blank entry, so the options move up by one and "Solteiro(a)" is
        // at index 0.
        QTest::newRow("obrigatorio")
            << true << "Solteiro(a)" << QStringList{"Solteiro(a)", "Casado(a)"} << 0;
        // A value that is not among the options is accepted. The menu just opens with no tick and
        // does not gain an entry for it.
        QTest::newRow("obrigatorio fora da lista")
            << true << "Viúvo(a)" << QStringList{"Solteiro(a)", "Casado(a)"} << -1;
    }
    void opcaoMenu() {
        QFETCH(bool, obrigatorio);
        QFETCH(QString, atual);
        QFETCH(QStringList, itens);
        QFETCH(int, marcado);
        TCampoOpcao campo(nullptr, QStringLiteral("Estado civil"),
                          {QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)")});
        campo.resize(300, 64);
        campo.SetObrigatorio(obrigatorio);
        campo.SetTexto(atual);
        // AbrirMenu() returns while the menu is still open, so the entries can be read afterwards
        // through Menu().
        campo.AbrirMenu();
        QVERIFY(campo.Menu() != nullptr);
        QStringList vistos;
        int marcadoVisto = -1;
        const QList<QAction*> acoes = campo.Menu()->actions();
        for (int i = 0; i < acoes.size(); ++i) {
            vistos << acoes[i]->text();
            QVERIFY(acoes[i]->isCheckable());
            if (acoes[i]->isChecked())
                marcadoVisto = i;
        }
        // Closed before the comparisons because a failing QCOMPARE returns from the test at once
        // and would skip this call.
        campo.Menu()->close();
        QCOMPARE(vistos, itens);
        QCOMPARE(marcadoVisto, marcado);
    }

    void opcaoEscolhidaNoMenu() {
        TCampoOpcao campo(nullptr, QStringLiteral("Estado civil"),
                          {QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)")});
        int vistas = 0;
        campo.AoMudar = [&vistas] { ++vistas; };
        campo.AbrirMenu();
        // Index 2 is "Casado(a)", as the blank entry takes index 0. trigger() acts like a click on
        // the entry, so the choice counts as an edit by the user and is reported once.
        campo.Menu()->actions().at(2)->trigger();
        campo.Menu()->close();
        QCOMPARE(campo.Texto(), QStringLiteral("Casado(a)"));
        QCOMPARE(vistas, 1);
        // Reopened, the menu is rebuilt, not appended to.
        campo.AbrirMenu();
        // The blank entry plus two options. Appending to the old menu would give six.
        QCOMPARE(campo.Menu()->actions().size(), 3);
        campo.Menu()->close();
    }

    // The column textos holds the value expected after each key, not just the final one.
    void opcaoTeclas_data() {
        QTest::addColumn<bool>("obrigatorio");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QStringList>("textos");
        // The same letter steps through the options that begin with it and wraps round:
        // "Solteiro(a)", "Separado(a)", then "Solteiro(a)" again.
        QTest::newRow("s repetido")
            << true << ""
            << "sss" << QStringList{"Solteiro(a)", "Separado(a)", "Solteiro(a)"};
        // The search starts after the current option. From "Separado(a)", the s passes
        // "Casado(a)", wraps to the top and stops at "Solteiro(a)". The c then finds "Casado(a)".
        QTest::newRow("a partir do atual") << true << "Separado(a)"
                                           << "sc" << QStringList{"Solteiro(a)", "Casado(a)"};
        QTest::newRow("maiuscula") << true << ""
                                   << "C" << QStringList{"Casado(a)"};
        // A letter that starts no option leaves the current value as it was.
        QTest::newRow("sem opcao com a letra") << true << "Casado(a)"
                                               << "x" << QStringList{"Casado(a)"};
    }
    void opcaoTeclas() {
        QFETCH(bool, obrigatorio);
        QFETCH(QString, inicio);
        QFETCH(QString, teclas);
        QFETCH(QStringList, textos);
        TCampoOpcao campo(nullptr, QStringLiteral("Estado civil"),
                          {QStringLiteral("Solteiro(a)"), QStringLiteral("Separado(a)"),
                           QStringLiteral("Casado(a)")});
        campo.SetObrigatorio(obrigatorio);
        campo.SetTexto(inicio);
        QStringList vistos;
        // One key per turn, so the value in between is recorded. A single keyClicks call with the
        // whole string would show just the last one.
        for (const QChar tecla : teclas) {
            QTest::keyClicks(campo.Edicao(), QString(tecla));
            vistos << campo.Texto();
        }
        QCOMPARE(vistos, textos);
    }

    // Delete and Backspace empty an optional field in one step and report one change. A required
    // field ignores the key, so there is no call either.
    void opcaoApagar_data() {
        QTest::addColumn<bool>("obrigatorio");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("mudancas");
        QTest::newRow("opcional: delete") << false << int(Qt::Key_Delete) << "" << 1;
        QTest::newRow("opcional: backspace") << false << int(Qt::Key_Backspace) << "" << 1;
        QTest::newRow("obrigatorio: delete") << true << int(Qt::Key_Delete) << "Casado(a)" << 0;
    }
    void opcaoApagar() {
        QFETCH(bool, obrigatorio);
        QFETCH(int, tecla);
        QFETCH(QString, texto);
        QFETCH(int, mudancas);
        TCampoOpcao campo(nullptr, QStringLiteral("Estado civil"),
                          {QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)")});
        campo.SetObrigatorio(obrigatorio);
        campo.SetTexto(QStringLiteral("Casado(a)"));
        int vistas = 0;
        // Connected after the starting value is set, so only the key press below can be counted.
        campo.AoMudar = [&vistas] { ++vistas; };
        QTest::keyClick(campo.Edicao(), Qt::Key(tecla));
        QCOMPARE(campo.Texto(), texto);
        QCOMPARE(vistas, mudancas);
    }

    void opcaoLivre() {
        TCampoOpcao campo(nullptr, QStringLiteral("Município"), {QStringLiteral("Santos")});
        // In the free mode the edit accepts typing and the options become suggestions: a value
        // outside the list is kept, and the first letter no longer picks an option.
        campo.SetLivre(true);
        QVERIFY(!campo.Edicao()->isReadOnly());
        QTest::keyClicks(campo.Edicao(), QStringLiteral("Sao Vicente"));
        QCOMPARE(campo.Texto(), QStringLiteral("Sao Vicente"));
        // A click in a free field just places the caret, so Menu() is still null. F4 is then the
        // keyboard way to open the list.
        QTest::mouseClick(campo.Edicao(), Qt::LeftButton);
        QVERIFY(campo.Menu() == nullptr);
        QTest::keyClick(campo.Edicao(), Qt::Key_F4);
        QVERIFY(campo.Menu() != nullptr);
        campo.Menu()->close();
    }

    void opcaoCliqueAbreOMenu() {
        TCampoOpcao campo(nullptr, QStringLiteral("Sexo"), {QStringLiteral("Feminino")});
        campo.resize(300, 64);
        campo.show();
        // The edit is read-only until SetLivre(true), which is why a click on the text itself can
        // open the menu.
        QVERIFY(campo.Edicao()->isReadOnly());
        QTest::mouseClick(campo.Edicao(), Qt::LeftButton);
        QVERIFY(campo.Menu() != nullptr);
        QVERIFY(campo.Menu()->isVisible());
        campo.Menu()->close();
        // The arrow sits in the box at the right.
        QCOMPARE(campo.Seta()->geometry(), QRect(300 - 36, 22 + 5, 30, 42 - 10));
    }

    // The same text read as a measurement and as a record field or amount; NaN: not a number.
    void numeroLer_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("medida");
        QTest::addColumn<double>("registro");
        const double nada = qQNaN();
        QTest::newRow("virgula decimal") << "1,5" << 1.5 << 1.5;
        QTest::newRow("ponto decimal") << "10.50" << 10.5 << 10.5;
        // A measurement does not accept a point and a comma together. A record reads the point as
        // a thousands separator, which gives 1234.5.
        QTest::newRow("milhar e virgula") << "1.234,50" << nada << 1234.5;
        // One point followed by exactly three digits is the ambiguous case: a decimal in a
        // measurement (1.234) and thousands in a record (1234). The next two rows and the negative
        // one follow the same rule.
        QTest::newRow("milhar sem virgula") << "1.234" << 1.234 << 1234.0;
        QTest::newRow("milimetros com ponto") << "1.250" << 1.25 << 1250.0;
        QTest::newRow("dinheiro com ponto") << "1.500" << 1.5 << 1500.0;
        QTest::newRow("dois milhares") << "12.345.678" << nada << 12345678.0;
        QTest::newRow("negativo com milhar") << "-1.234" << -1.234 << -1234.0;
        // A thousands group cannot follow a lone zero, so this is a decimal in both modes despite
        // its three digits.
        QTest::newRow("fracao com zero") << "0.125" << 0.125 << 0.125;
        // Four digits after the point, or two as in the next row, cannot be a thousands group, so
        // both modes read a decimal.
        QTest::newRow("quatro casas") << "1.2345" << 1.2345 << 1.2345;
        QTest::newRow("duas casas") << "1.23" << 1.23 << 1.23;
        QTest::newRow("brancos") << "  2  " << 2.0 << 2.0;
        QTest::newRow("inteiro") << "42" << 42.0 << 42.0;
        QTest::newRow("vazio") << "" << nada << nada;
        QTest::newRow("letras") << "abc" << nada << nada;
        QTest::newRow("duas virgulas") << "1,2,3" << nada << nada;
        QTest::newRow("infinito") << "inf" << nada << nada;
    }
    void numeroLer() {
        QFETCH(QString, texto);
        QFETCH(double, medida);
        QFETCH(double, registro);
        TCampoNumero campo(nullptr, QStringLiteral("Largura"));
        QCOMPARE(campo.Modo(), mnMedida);
        // Written straight into the edit, so Ler() meets the text with its blanks, as in the row "
        // 2  ".
        campo.Edicao()->setText(texto);
        for (const auto& [modo, esperado] :
             {std::pair{mnMedida, medida}, std::pair{mnRegistro, registro}}) {
            // The text is not set again for the second mode: the same characters have to be read
            // anew under the other rule.
            campo.SetModo(modo);
            const bool numero = !qIsNaN(esperado);
            // The value -99 is a marker. A failed reading must return false and leave the caller's
            // variable untouched, so -99 has to survive.
            double lido = -99;
            QCOMPARE(campo.Ler(lido), numero);
            QCOMPARE(lido, numero ? esperado : -99.0);
            lido = -99;
            // The static reader takes the text and mode directly and must agree with Ler() on the
            // result and on leaving the variable alone.
            QCOMPARE(TCampoNumero::LerNumero(texto, lido, modo), numero);
            QCOMPARE(lido, numero ? esperado : -99.0);
        }
    }

    // At most two decimals with a comma, no zeros at the end and no thousands separator, so the
    // result can be read back in either mode without ambiguity.
    void numeroEscrever_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("meio") << 1.5 << "1,5";
        QTest::newRow("inteiro") << 2.0 << "2";
        QTest::newRow("duas casas") << 85.6 << "85,6";
        // 0.125 is held exactly in binary, so this is a true tie, and it goes away from zero to
        // 0,13. Rounding to even would give 0,12.
        QTest::newRow("arredonda") << 0.125 << "0,13";
        QTest::newRow("muitas casas") << 3.14159 << "3,14";
        QTest::newRow("sem milhar") << 1234.5 << "1234,5";
        QTest::newRow("negativo") << -0.5 << "-0,5";
        // Rounds to zero and must lose its sign as well, or the field would show "-0".
        QTest::newRow("quase zero") << -0.001 << "0";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void numeroEscrever() {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(TCampoNumero::Escrever(valor), texto);
    }

    void numeroEventos() {
        TJanela janela;
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        auto* campo = new TCampoNumero(&janela, QStringLiteral("Largura"));
        auto* outro = new TCampo(&janela, QStringLiteral("Outro"));
        campo->setGeometry(10, 10, 200, 64);
        outro->setGeometry(10, 90, 200, 64);
        campo->show();
        outro->show();
        int mudancas = 0;
        int saidas = 0;
        campo->AoMudar = [&mudancas] { ++mudancas; };
        campo->AoSair = [&saidas] { ++saidas; };
        // Neither the call that changes the text nor the one that repeats it may raise AoMudar.
        // The typed 5 below then counts as one.
        campo->SetTexto(QStringLiteral("10"));
        campo->SetTexto(QStringLiteral("10"));
        QCOMPARE(mudancas, 0);
        QTest::keyClicks(campo->Edicao(), QStringLiteral("5"));
        QCOMPARE(mudancas, 1);
        campo->setFocus();
        outro->setFocus();
        QCOMPARE(saidas, 2);
    }

    void cor() {
        TCampoCor campo(nullptr, QStringLiteral("Cor"));
        campo.resize(200, 64);
        campo.show();
        QCOMPARE(campo.Edicao()->placeholderText(), QStringLiteral("Sem cor"));
        // Room for "#" and six hexadecimal digits.
        QCOMPARE(campo.Edicao()->maxLength(), 7);
        // The swatch is a square of 24, 10 from the right edge (x = 166) and centred in the
        // 42-pixel box: 22 + 9 = 31.
        QCOMPARE(campo.Amostra()->geometry(), QRect(200 - 34, 22 + (42 - 24) / 2, 24, 24));
        int mudancas = 0;
        campo.AoMudar = [&mudancas] { ++mudancas; };
        // The swatch follows every change, even the quiet ones.
        campo.SetTexto(QStringLiteral("#C62828"));
        QCOMPARE(campo.Amostra()->Caption(), QStringLiteral("#C62828"));
        QCOMPARE(mudancas, 0);

        QColor preset;
        // Takes the place of the real dialogs, so the colour choice is answered by the lambda
        // below and no window waits for a person.
        auto dialogos = std::make_shared<TDialogosTeste>();
        campo.SetDialogos(dialogos);
        // The colour is passed in and out by reference: it arrives holding the field's current
        // colour and leaves holding the choice. Returning true means that a colour was chosen.
        dialogos->AoEscolherCor = [&preset](QColor& ACor) {
            preset = ACor;
            ACor = QColor(0x2E, 0x7D, 0x32);
            return true;
        };
        campo.Amostra()->Clicar();
        QCOMPARE(preset, CorErro);
        QCOMPARE(campo.Texto(), QStringLiteral("#2E7D32"));
        QCOMPARE(campo.Amostra()->Caption(), QStringLiteral("#2E7D32"));
        // A colour picked in the dialog counts as an edit by the user, so it is reported, unlike
        // the SetTexto call above.
        QCOMPARE(mudancas, 1);

        // False stands for a cancelled dialog: the text stays and nothing is reported.
        dialogos->AoEscolherCor = [](QColor&) { return false; };
        campo.EscolherCor();
        QCOMPARE(campo.Texto(), QStringLiteral("#2E7D32"));
        QCOMPARE(mudancas, 1);
    }

    void senhaOlho() {
        TJanela janela;
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        auto* senha = new TCampoSenha(&janela);
        senha->setGeometry(10, 10, 300, 64);
        senha->show();
        QCOMPARE(senha->Caption(), QStringLiteral("Senha"));
        QCOMPARE(senha->Edicao()->echoMode(), QLineEdit::Password);
        QCOMPARE(senha->Olho()->Icone(), TIcone::MostrarSenha);
        QCOMPARE(senha->Olho()->toolTip(), QStringLiteral("Mostrar a senha"));
        // The eye must not take the focus, or a click on it would pull the user out of the
        // password being typed.
        QCOMPARE(senha->Olho()->focusPolicy(), Qt::NoFocus);
        // The button is 34 wide and ends 6 before the right edge, with 5 free above and below it
        // in the box.
        QCOMPARE(senha->Olho()->geometry(), QRect(300 - 40, 22 + 5, 34, 42 - 10));
        QCOMPARE(senha->Edicao()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter),
                 0x25CF);

        senha->SetTexto(QStringLiteral("abc"));
        // The caret is put at the start on purpose, so that finding it at 3 after the click proves
        // that it was moved to the end of "abc".
        senha->Edicao()->setCursorPosition(0);
        QTest::mouseClick(senha->Olho(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(senha->Edicao()->echoMode(), QLineEdit::Normal);
        QCOMPARE(senha->Olho()->Icone(), TIcone::EsconderSenha);
        QCOMPARE(senha->Olho()->toolTip(), QStringLiteral("Esconder a senha"));
        QVERIFY(senha->Edicao()->hasFocus());
        QCOMPARE(senha->Edicao()->cursorPosition(), 3);

        senha->Ocultar();
        QCOMPARE(senha->Edicao()->echoMode(), QLineEdit::Password);
        // The password is revealed again first. Otherwise the last check would pass even if
        // Limpar() emptied the text without hiding it.
        senha->AlternarOlho();
        senha->Limpar();
        QVERIFY(senha->Edicao()->text().isEmpty());
        QCOMPARE(senha->Edicao()->echoMode(), QLineEdit::Password);
    }

    // The note needs both conditions: Caps Lock on and the focus in the field.
    void senhaCapsLock_data() {
        QTest::addColumn<bool>("caps");
        QTest::addColumn<bool>("foco");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ligado com foco") << true << true << "Senha  (Caps Lock ligado)";
        QTest::newRow("ligado sem foco") << true << false << "Senha";
        QTest::newRow("desligado com foco") << false << true << "Senha";
    }
    void senhaCapsLock() {
        QFETCH(bool, caps);
        QFETCH(bool, foco);
        QFETCH(QString, caption);
        // The reader is static and so shared by the password fields. It is replaced before the
        // field exists, which keeps the real keyboard state out of the result, and the empty
        // function at the end removes it.
        TCampoSenha::DefinirLeitorCapsLock([caps] { return caps; });
        TJanela janela;
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        auto* senha = new TCampoSenha(&janela);
        auto* outro = new TCampo(&janela, QStringLiteral("Usuário"));
        senha->setGeometry(10, 10, 300, 64);
        outro->setGeometry(10, 90, 300, 64);
        senha->show();
        outro->show();
        if (foco)
            senha->setFocus();
        else
            outro->setFocus();
        QCOMPARE(senha->Caption(), caption);
        // Leaving the field drops the note.
        outro->setFocus();
        QCOMPARE(senha->Caption(), QStringLiteral("Senha"));
        TCampoSenha::DefinirLeitorCapsLock({});
    }

    void senhaRotulo() {
        TCampoSenha senha;
        // The label passed here takes the place of the default "Senha".
        senha.SetRotulo(QStringLiteral("Nova senha"));
        QCOMPARE(senha.Caption(), QStringLiteral("Nova senha"));
    }
};

// Provides main() with the QApplication that widgets need. The include after it is required
// because a class with Q_OBJECT declared in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TTesteCampos)
#include "tCampos.moc"
