/*
 * Checks the look of the application and its message boxes: colour arithmetic, painted shapes,
 * font and icon lookup, and how errors and questions reach the user. Painting is judged by drawing
 * into a QImage and sampling single pixels, with a tolerance where edges are smoothed. For the
 * boxes, initTestCase installs a presenter that records in FCaixas what would be shown and answers
 * with FResposta. init empties that record before each test and data row, so a test can count its
 * boxes from zero.
 */
#include "resources/uRecursos.h"
#include "ui/uComponentes.h"
#include "ui/uIcones.h"
#include "ui/uImagem.h"
#include "ui/uMensagem.h"
#include "ui/uTema.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QPainter>
#include <QRawFont>
#include <QtTest>

#include <filesystem>
#include <stdexcept>

// Lets an exception_ptr travel inside a QVariant, which addColumn and QFETCH need for the "erro"
// column of mostrarErro.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Compares red, green and blue separately; alpha is left out. The default tolerance 0 asks for
// equal channels, while 40 lets 255 match 215 but not 214.
bool Perto(QColor AObtida, QColor AEsperada, int ATolerancia = 0) {
    return std::abs(AObtida.red() - AEsperada.red()) <= ATolerancia &&
           std::abs(AObtida.green() - AEsperada.green()) <= ATolerancia &&
           std::abs(AObtida.blue() - AEsperada.blue()) <= ATolerancia;
}

} // namespace

class TTesteTema : public QObject {
    Q_OBJECT

    struct TCaixaVista {
        TCaixa Caixa;
        QString Texto;
    };
    // Boxes the presenter was asked to show since the last init(), oldest first.
    QList<TCaixaVista> FCaixas;
    // Answer the presenter gives. init() does not reset it, so a test that depends on the answer
    // must set it first, as confirmar does.
    bool FResposta = false;

private slots:
    void initTestCase() {
        // An empty list means success; otherwise its entries are joined into the failure text. A
        // failure here makes QtTest skip the tests below.
        QVERIFY2(RegistrarFontes().isEmpty(), qPrintable(RegistrarFontes().join(", ")));
        // The presenter stays installed after this slot ends. mostrarErroNuncaLanca replaces it
        // for a moment and puts it back, since the later tests still read FCaixas.
        DefinirApresentador([this](TCaixa ACaixa, const QString& ATexto) {
            FCaixas.append({ACaixa, ATexto});
            return FResposta;
        });
    }
    void init() { FCaixas.clear(); }

    // The weight runs from 0 (first colour alone) to 255 (second colour alone). The "erro com
    // branco" row pins the rounding: red goes from 198 to 255, and 198 + 57 × 232 / 255 = 249.86
    // must come out as F9 (249), so the fraction is dropped.
    void misturar_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<int>("peso");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("destaque com texto") << CorDestaque << CorTexto << 60 << "#296098";
        QTest::newRow("erro com branco") << CorErro << CorBranca << 232 << "#F9EBEB";
        QTest::newRow("peso zero") << CorErro << CorBranca << 0 << "#C62828";
        QTest::newRow("peso cheio") << CorErro << CorBranca << 255 << "#FFFFFF";
    }
    void misturar() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(int, peso);
        QFETCH(QString, esperada);
        QCOMPARE(HexDaCor(Misturar(a, b, peso)), esperada);
    }

    // Case must not matter, hence "INATIVO" and "cancelado". "Inativo" contains "ativo" and
    // "Inadimplente" contains "adimplente", so a substring search that tried the shorter words
    // first would give the wrong colour. Empty and unlisted situations fall back to CorApoio.
    void corDaSituacao_data() {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("inadimplente") << "Inadimplente" << CorAlerta;
        QTest::newRow("suspenso") << "Suspenso" << CorAlerta;
        QTest::newRow("inativo") << "INATIVO" << CorErro;
        QTest::newRow("falecido") << "Falecido" << CorErro;
        QTest::newRow("cancelado") << "cancelado" << CorErro;
        QTest::newRow("desligado") << "Desligado" << CorErro;
        QTest::newRow("ativo") << "Ativo" << CorSucesso;
        QTest::newRow("adimplente") << "Adimplente" << CorSucesso;
        QTest::newRow("vazio") << "" << CorApoio;
        QTest::newRow("pendente") << "Pendente" << CorApoio;
    }
    void corDaSituacao() {
        QFETCH(QString, situacao);
        QFETCH(QColor, cor);
        QCOMPARE(CorDaSituacao(situacao), cor);
    }

    void corDeHex_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("cor");
        QTest::newRow("minusculas") << "#2f6fb2" << true << "#2F6FB2";
        QTest::newRow("sem cerquilha") << "2F6FB2" << true << "#2F6FB2";
        QTest::newRow("duas cerquilhas") << "##2F6FB2" << true << "#2F6FB2";
        QTest::newRow("curta") << "#FFF" << false << "";
        QTest::newRow("letras invalidas") << "#GGGGGG" << false << "";
        QTest::newRow("vazia") << "" << false << "";
        // From here on the rows attack the number parsing. "-12345", "0x1234" and " 12345" are six
        // characters long once the "#" is gone, and QString's base 16 conversion would accept
        // them, so checking length and conversion alone is not enough.
        QTest::newRow("sinal") << "-12345" << false << "";
        QTest::newRow("longa") << "#1234567" << false << "";
        QTest::newRow("prefixo 0x") << "#0x1234" << false << "";
        QTest::newRow("com branco") << "# 12345" << false << "";
        QTest::newRow("sinal de mais") << "+12345" << false << "";
    }
    void corDeHex() {
        QFETCH(QString, texto);
        QFETCH(bool, valida);
        QFETCH(QString, cor);
        // An arbitrary colour that no row expects, used to prove that a refused text leaves the
        // output argument as it was.
        const QColor antes(1, 2, 3);
        QColor obtida = antes;
        QCOMPARE(CorDeHex(texto, obtida), valida);
        if (valida)
            QCOMPARE(HexDaCor(obtida), cor);
        else
            QCOMPARE(obtida, antes);
    }

    void hexDaCor() {
        // The first channel, 0x0A, shows that a single-digit value keeps its leading zero and that
        // the letters are upper case.
        QCOMPARE(HexDaCor(QColor(0x0A, 0xB0, 0xFF)), QStringLiteral("#0AB0FF"));
        // Colours given in other specs (a palette entry, HSV) come out as their RGB value.
        const QColor janela = QApplication::palette().color(QPalette::Window);
        QCOMPARE(HexDaCor(janela), janela.toRgb().name().toUpper());
        QCOMPARE(HexDaCor(QColor::fromHsv(0, 255, 255)), QStringLiteral("#FF0000"));
    }

    // Sizes are given at 96 dpi and scaled by ppi / 96, rounded to the nearest pixel with halves
    // going up: 7 at 120 is 8.75 and gives 9, 1 at 144 is 1.5 and gives 2, 5 at 120 is 6.25 and
    // gives 6.
    void escala_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("96 dpi") << 42 << 96 << 42;
        QTest::newRow("150%") << 10 << 144 << 15;
        QTest::newRow("arredonda para cima") << 7 << 120 << 9;
        QTest::newRow("meio sobe") << 1 << 144 << 2;
        QTest::newRow("arredonda para baixo") << 5 << 120 << 6;
        QTest::newRow("zero") << 0 << 144 << 0;
    }
    void escala() {
        QFETCH(int, n);
        QFETCH(int, ppi);
        QFETCH(int, pixels);
        QCOMPARE(Escala(n, ppi), pixels);
    }

    // Pixels of a 40 × 20 box, radius given, filled white with a blue border, on magenta.
    void pintarCaixa_data() {
        QTest::addColumn<int>("raio");
        QTest::addColumn<QPoint>("ponto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("centro") << 4 << QPoint(20, 10) << "fundo";
        QTest::newRow("borda de cima") << 4 << QPoint(20, 0) << "borda";
        QTest::newRow("borda de baixo") << 4 << QPoint(20, 19) << "borda";
        QTest::newRow("borda esquerda") << 4 << QPoint(0, 10) << "borda";
        QTest::newRow("borda direita") << 4 << QPoint(39, 10) << "borda";
        // With radius 4 the corner's arc is centred on (4, 4). The middle of pixel (0, 0) lies
        // about 4.9 away, so it keeps the background, while (3, 3) lies about 0.7 away and is
        // filled.
        QTest::newRow("canto fora") << 4 << QPoint(0, 0) << "vazio";
        QTest::newRow("perto do canto") << 4 << QPoint(3, 3) << "fundo";
        // A radius of 50 does not fit a box 20 high and has to shrink to 10, giving a pill. The
        // middle of pixel (1, 1) is then about 12 from the arc's centre at (10, 10), outside the
        // shape.
        QTest::newRow("pilula: canto largo") << 50 << QPoint(1, 1) << "vazio";
        QTest::newRow("pilula: centro") << 50 << QPoint(20, 10) << "fundo";
        QTest::newRow("pilula: ponta") << 50 << QPoint(0, 10) << "borda";
        QTest::newRow("raio zero: lado") << 0 << QPoint(1, 0) << "borda";
    }
    void pintarCaixa() {
        QFETCH(int, raio);
        QFETCH(QPoint, ponto);
        QFETCH(QString, esperado);
        // Magenta, blue and white differ from one another by 255 in at least one channel, so the
        // tolerance of 40 used for smoothed edges cannot mistake one for another.
        const QColor vazio(0xFF, 0x00, 0xFF);
        const QColor borda(0x00, 0x00, 0xFF);
        QImage imagem(40, 20, QImage::Format_RGB32);
        imagem.fill(vazio);
        {
            // The inner scope destroys the painter, which ends the painting before the pixels are
            // read.
            QPainter canvas(&imagem);
            PintarCaixa(canvas, imagem.rect(), raio, CorBranca, borda);
        }
        const QColor obtida = imagem.pixelColor(ponto);
        const QColor alvo = esperado == "fundo" ? CorBranca : esperado == "borda" ? borda : vazio;
        QVERIFY2(Perto(obtida, alvo, 40), qPrintable(obtida.name()));
    }

    // A box one pixel high leaves no room between its top and bottom border, and the radius of 8
    // is far too large for it. Fill and border share a colour because the test asks just that
    // something gets painted.
    void pintarCaixaDeUmaLinha() {
        QImage imagem(10, 1, QImage::Format_RGB32);
        imagem.fill(Qt::black);
        {
            QPainter canvas(&imagem);
            PintarCaixa(canvas, imagem.rect(), 8, CorBranca, CorBranca);
        }
        QVERIFY(imagem.pixelColor(5, 0) != QColor(Qt::black));
    }

    void desenharItem_data() {
        QTest::addColumn<bool>("marcado");
        QTest::addColumn<QColor>("fundo");
        QTest::addColumn<QColor>("borda");
        QTest::newRow("marcado") << true << CorSelecao << CorBordaSelecao;
        // An unmarked item has a white border on a white fill, so the border does not show.
        QTest::newRow("comum") << false << CorBranca << CorBranca;
    }
    void desenharItem() {
        QFETCH(bool, marcado);
        QFETCH(QColor, fundo);
        QFETCH(QColor, borda);
        QImage imagem(300, 60, QImage::Format_RGB32);
        // Black is the marker for "not painted", which the pixel just above the box relies on.
        imagem.fill(Qt::black);
        {
            QPainter canvas(&imagem);
            DesenharItem(canvas, imagem.rect(), QStringLiteral("Declaração"),
                         QStringLiteral("Residência"), marcado, TIcone::Documento);
        }
        // Box shrunk by 4 at the sides and 2 at top and bottom.
        QCOMPARE(imagem.pixelColor(150, 1), QColor(Qt::black));
        QVERIFY(Perto(imagem.pixelColor(150, 2), borda, 8));
        // Near the right edge but still inside the box, which ends at x = 295, and well clear of
        // the short title and description.
        QVERIFY(Perto(imagem.pixelColor(290, 30), fundo, 8));
        // Title ink above the middle, description ink below it, both right of the icon.
        bool tinta = false;
        // Smoothed glyph strokes may not reach the full text colour, so the search takes a wide
        // tolerance and stops at the first pixel that matches. Which pixels hold ink depends on
        // the font, so no fixed point is tested.
        for (int x = 60; x < 120 && !tinta; ++x)
            for (int y = 14; y < 31 && !tinta; ++y)
                tinta = Perto(imagem.pixelColor(x, y), CorTexto, 60);
        QVERIFY(tinta);
        // The icon sits at 16 (4 + 12) in the accent colour.
        bool icone = false;
        for (int x = 16; x < 34 && !icone; ++x)
            for (int y = 20; y < 40 && !icone; ++y)
                icone = Perto(imagem.pixelColor(x, y), CorDestaque, 40);
        QVERIFY(icone);
    }

    void corDoFundo() {
        // The background comes from what surrounds the button: white inside a card, the band's own
        // colour inside a band, and CorFundo without a parent. The two buttons made with new
        // belong to their parents and are destroyed with them.
        TCartao cartao;
        auto* noCartao = new TBotao(&cartao);
        TFaixa faixa;
        faixa.SetColor(QColor(0x00, 0x33, 0x99));
        auto* naFaixa = new TBotao(&faixa);
        TBotao solto;
        QCOMPARE(noCartao->CorDoFundo(), CorBranca);
        QCOMPARE(naFaixa->CorDoFundo(), QColor(0x00, 0x33, 0x99));
        QCOMPARE(solto.CorDoFundo(), CorFundo);
        // The corners of a control blend into what lies behind.
        noCartao->resize(100, 42);
        QCOMPARE(DesenharEmImagem(*noCartao).pixelColor(0, 0), CorBranca);
    }

    // The fonts asked for are replaced by the theme's own families. QFontInfo reports the font
    // that was actually found, while QFont::family() would just repeat the request and hide a
    // failed substitution.
    void fontes_data() {
        QTest::addColumn<QString>("pedida");
        QTest::addColumn<QString>("familia");
        QTest::newRow("Segoe UI") << "Segoe UI" << FamiliaTexto;
        QTest::newRow("Segoe UI Semibold") << "Segoe UI Semibold" << FamiliaTexto;
        QTest::newRow("Arial") << "Arial" << FamiliaSans;
        QTest::newRow("Times New Roman") << "Times New Roman" << FamiliaSerifa;
        QTest::newRow("Courier New") << "Courier New" << FamiliaMono;
        QTest::newRow("icones") << "Segoe MDL2 Assets" << FamiliaIcones;
    }
    void fontes() {
        QFETCH(QString, pedida);
        QFETCH(QString, familia);
        QCOMPARE(QFontInfo(QFont(pedida)).family(), familia);
    }

    // Checking the style name as well as the family proves that a real Semibold face was picked,
    // not a Regular one thickened by the font engine.
    void fonteForteEhSemibold() {
        const QFontInfo forte(FonteTema(10, true));
        QCOMPARE(forte.family(), FamiliaTexto);
        QCOMPARE(forte.styleName(), QStringLiteral("Semibold"));
        QCOMPARE(QFontInfo(FonteTema(10)).styleName(), QStringLiteral("Regular"));
    }

    // Rows are built from TabelaIcones(), so an entry added there is tested without touching this
    // file. The row name shows the icon's code, not the glyph's.
    void icones_data() {
        QTest::addColumn<int>("icone");
        QTest::addColumn<uint>("glifo");
        for (const TMapaIcone& item : TabelaIcones())
            QTest::addRow("U+%04X", unsigned(item.Icone)) << int(item.Icone) << uint(item.Glifo);
    }
    void icones() {
        QFETCH(int, icone);
        QFETCH(uint, glifo);
        // Loaded on the first row and shared by the rest. IniciarRecursos runs before the resource
        // path is opened. If the file cannot be opened, readAll gives no data and the isValid
        // check below reports it.
        static const QRawFont fonte = [] {
            IniciarRecursos();
            QFile arquivo(RecursoFontes + QStringLiteral("/MaterialIcons-Regular.ttf"));
            arquivo.open(QIODevice::ReadOnly);
            return QRawFont(arquivo.readAll(), 16);
        }();
        QVERIFY(fonte.isValid());
        QVERIFY(fonte.supportsCharacter(char32_t(glifo)));
        QCOMPARE(GlifoDoIcone(TIcone(icone)), char32_t(glifo));
        // toUcs4 joins surrogate pairs, so glyphs beyond U+FFFF compare correctly, and value(0)
        // yields 0 for an empty text instead of reading out of bounds.
        QCOMPARE(TextoIcone(TIcone(icone)).toUcs4().value(0), glifo);
    }

    void aparenciaDaAplicacao() {
        // Has to come before the checks, which read what it sets. Font and palette belong to the
        // whole application and stay changed for the tests that run afterwards.
        QVERIFY(PrepararAparencia().isEmpty());
        QCOMPARE(QFontInfo(QApplication::font()).family(), FamiliaTexto);
        QCOMPARE(QApplication::palette().color(QPalette::Window), CorFundo);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), CorDestaque);
    }

    void iconeNenhum() {
        QVERIFY(TextoIcone(TIcone::Nenhum).isEmpty());
        // A code that is not in the table gives glyph 0 rather than an error.
        QCOMPARE(GlifoDoIcone(TIcone(0x1234)), char32_t(0));
    }

    void marcaEmbutida() {
        IniciarRecursos();
        const QImage marca(RecursoMarca);
        QVERIFY(!marca.isNull());
        QVERIFY(marca.hasAlphaChannel());
    }

    void mostrarErro_data() {
        QTest::addColumn<std::exception_ptr>("erro");
        QTest::addColumn<int>("caixa");
        QTest::addColumn<QString>("texto");
        // An EErro or EImagem carries a text meant for the user, so it is shown unchanged as a
        // warning.
        QTest::newRow("do programa")
            << std::make_exception_ptr(EErro(QStringLiteral("Sem conexão com o servidor.")))
            << int(TCaixa::Aviso) << "Sem conexão com o servidor.";
        QTest::newRow("de imagem")
            << std::make_exception_ptr(EImagem(QStringLiteral("Esta imagem não pôde ser lida.")))
            << int(TCaixa::Aviso) << "Esta imagem não pôde ser lida.";
        // Other standard exceptions become an error box: the general sentence, a blank line, then
        // the text of what().
        QTest::newRow("do sistema de arquivos")
            << std::make_exception_ptr(std::runtime_error("Permission denied")) << int(TCaixa::Erro)
            << "Ocorreu um erro inesperado.\n\nPermission denied";
        // An EErro that already starts with the general sentence counts as unexpected, and the
        // sentence must not be added twice.
        QTest::newRow("ja dito inesperado")
            << std::make_exception_ptr(EErro(QStringLiteral("Ocorreu um erro inesperado.\n\nx")))
            << int(TCaixa::Erro) << "Ocorreu um erro inesperado.\n\nx";
        // Same sentence, but followed by a space; the box has to show the detail after a blank
        // line, as in the rows above.
        QTest::newRow("inesperado da tarefa")
            << std::make_exception_ptr(
                   EErro(QStringLiteral("Ocorreu um erro inesperado. No space left on device")))
            << int(TCaixa::Erro) << "Ocorreu um erro inesperado.\n\nNo space left on device";
        // An int is not a std::exception and has no text to offer, so the general sentence stands
        // alone.
        QTest::newRow("qualquer coisa")
            << std::make_exception_ptr(42) << int(TCaixa::Erro) << "Ocorreu um erro inesperado.";
    }
    void mostrarErro() {
        QFETCH(std::exception_ptr, erro);
        QFETCH(int, caixa);
        QFETCH(QString, texto);
        MostrarErro(erro);
        // Exactly one box per error; this also guards the FCaixas[0] below, since a failed
        // comparison leaves the test.
        QCOMPARE(FCaixas.size(), 1);
        QCOMPARE(int(FCaixas[0].Caixa), caixa);
        QCOMPARE(FCaixas[0].Texto, texto);
    }

    // Covers the form that takes the exception by reference. The what() text of a filesystem_error
    // varies between standard libraries, so the test checks its beginning and the part given here,
    // not the whole.
    void mostrarErroDeUmaReferencia() {
        const std::filesystem::filesystem_error erro(
            "sem espaço", std::make_error_code(std::errc::no_space_on_device));
        MostrarErro(erro);
        QCOMPARE(FCaixas.size(), 1);
        QCOMPARE(FCaixas[0].Caixa, TCaixa::Erro);
        QVERIFY(FCaixas[0].Texto.startsWith(QStringLiteral("Ocorreu um erro inesperado.\n\n")));
        QVERIFY(FCaixas[0].Texto.contains(QStringLiteral("sem espaço")));
    }

    // Even if the box itself cannot be shown, MostrarErro must swallow the failure. There is
    // nothing to compare: an exception that escaped would fail the test.
    void mostrarErroNuncaLanca() {
        const TApresentador anterior = DefinirApresentador(
            [](TCaixa, const QString&) -> bool { throw std::runtime_error("caixa quebrada"); });
        MostrarErro(std::make_exception_ptr(EErro(QStringLiteral("x"))));
        DefinirApresentador(anterior);
    }

    void confirmar_data() {
        QTest::addColumn<bool>("resposta");
        QTest::newRow("sim") << true;
        QTest::newRow("nao") << false;
    }
    void confirmar() {
        QFETCH(bool, resposta);
        FResposta = resposta;
        QCOMPARE(Confirmar(QStringLiteral("Sair e descartar?")), resposta);
        // value() returns a default element when no box was recorded, so a missing box leads to a
        // comparison instead of an invalid access. Confirmar has to add the first box and Avisar
        // the second.
        QCOMPARE(FCaixas.value(0).Caixa, TCaixa::Pergunta);
        Avisar(QStringLiteral("Pronto."));
        QCOMPARE(FCaixas.value(1).Caixa, TCaixa::Aviso);
    }

    // The standard box with Sim, Não and Cancelar: its buttons, and each one's answer when
    // clicked; Escape is Cancelar.
    void perguntarComCancelar_data() {
        QTest::addColumn<QString>("botao"); // empty: Escape
        QTest::addColumn<int>("resposta");
        QTest::newRow("sim") << "Sim" << int(TResposta::Sim);
        QTest::newRow("nao") << "Não" << int(TResposta::Nao);
        QTest::newRow("cancelar") << "Cancelar" << int(TResposta::Cancelar);
        QTest::newRow("escape") << "" << int(TResposta::Cancelar);
    }
    void perguntarComCancelar() {
        QFETCH(QString, botao);
        QFETCH(int, resposta);
        QMessageBox montada;
        MontarPergunta(montada, QStringLiteral("Salvar?"));
        QStringList captions;
        for (const QAbstractButton* b : montada.buttons())
            captions << b->text();
        // The order of the buttons depends on the platform's style, so the captions are sorted
        // before comparing.
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("Não"),
                                        QStringLiteral("Sim")}));
        QCOMPARE(montada.defaultButton()->text(), QStringLiteral("Sim"));
        QCOMPARE(montada.escapeButton()->text(), QStringLiteral("Cancelar"));
        QCOMPARE(montada.text(), QStringLiteral("Salvar?"));
        // PerguntarOuCancelar blocks until its box closes, so the click is queued beforehand and
        // runs inside the box's own event loop, where the box is the active modal widget.
        QTimer::singleShot(0, [botao] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (caixa == nullptr)
                return;
            if (botao.isEmpty()) {
                QTest::keyClick(caixa, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : caixa->buttons())
                if (b->text() == botao)
                    b->click();
        });
        TDialogos dialogos;
        QCOMPARE(int(PerguntarOuCancelar(dialogos, QStringLiteral("Salvar?"))), resposta);
        // This question uses a real QMessageBox, so the recording presenter must not have been
        // called.
        QVERIFY(FCaixas.isEmpty());
    }

    // An exception leaving the function given to Proteger ends up in the presenter instead of
    // reaching the caller.
    void protegerMostraOErro() {
        Proteger([] { throw EErro(QStringLiteral("Falhou.")); });
        QCOMPARE(FCaixas.size(), 1);
        QCOMPARE(FCaixas[0].Texto, QStringLiteral("Falhou."));
    }
};

// Creates a QApplication, without which the widgets, fonts and palette used above would not work.
QTEST_MAIN(TTesteTema)
#include "tTema.moc"
