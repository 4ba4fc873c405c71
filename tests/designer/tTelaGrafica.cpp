// The design canvas on a 100 x 50 mm page at 10 pixels per mm: hit testing (hollow frames,
// the grab margin, the drawing order), moves and resizes kept inside the page, the drag
// threshold, the lasso, Escape, keyboard nudges and the zoom.

#include "designer/uGraficaDados.h"
#include "designer/uGraficaDesenho.h"
#include "designer/uGraficaEdicao.h"
#include "designer/uTelaGrafica.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// Page 100 x 50 mm. "texto" (10, 5)-(30, 15) mm; "moldura", a hollow frame (50, 10)-(90, 40)
// over "dentro" (60, 20)-(70, 25); "cheio", a filled box (5, 30)-(25, 45); "fora" sticks out
// past the right edge, (92, 2)-(110, 6).
const char* const Fixture = R"({
  "nome": "Teste", "tipo": "carteirinha",
  "pagina": {"larguraMm": 100, "alturaMm": 50},
  "elementosFrente": [
    {"id": "texto", "tipo": "texto", "x": 0.1, "y": 0.1, "largura": 0.2, "altura": 0.2,
     "zIndex": 1, "conteudo": "A", "estilo": {}},
    {"id": "dentro", "tipo": "texto", "x": 0.6, "y": 0.4, "largura": 0.1, "altura": 0.1,
     "zIndex": 2, "conteudo": "B", "estilo": {}},
    {"id": "moldura", "tipo": "retangulo", "x": 0.5, "y": 0.2, "largura": 0.4, "altura": 0.6,
     "zIndex": 3, "estilo": {"background": "transparent", "borderWidth": 1}},
    {"id": "cheio", "tipo": "retangulo", "x": 0.05, "y": 0.6, "largura": 0.2, "altura": 0.3,
     "zIndex": 4, "estilo": {"background": "#FF0000"}},
    {"id": "fora", "tipo": "texto", "x": 0.92, "y": 0.04, "largura": 0.18, "altura": 0.08,
     "zIndex": 5, "conteudo": "C", "estilo": {}}
  ],
  "elementosVerso": null
})";

// One scale on both axes, but the page is twice as wide as high, so 1 mm is 10 px everywhere, yet
// 0.01 of the width and 0.02 of the height. The expected fractions below rest on this.
constexpr double PxPorMm = 10;
// The board is 1100 x 600, so the 1000 x 500 face starts at (50, 50).
const QPoint Origem(50, 50);

// Turns page millimetres into board pixels: Px(20, 10) is (50 + 200, 50 + 100) = (250, 150). The
// cast drops any fraction of a pixel.
QPoint Px(double AMmX, double AMmY) {
    return Origem + QPoint(int(AMmX * PxPorMm), int(AMmY * PxPorMm));
}

// The order of the members matters: the painter takes the address of Acervo, and the board takes
// the editing state and the painter, so each is built before its user and destroyed after it.
struct TCena {
    TEdicao Edicao{
        std::make_unique<TModeloGrafico>(QStringLiteral("m"), QString::fromUtf8(Fixture))};
    TAcervo Acervo;
    TPintor Pintor{TDadosGrafica::Exemplo(TEntidade()), &Acervo};
    TPrancha Prancha{nullptr, Edicao, Pintor};

    TCena() {
        // The size and the scale together fix the face at Origem: (1100 - 1000) / 2 and (600 -
        // 500) / 2 are both 50. Change one of them and Px points at the wrong place.
        Prancha.resize(1100, 600);
        Prancha.SetEscalaMm(PxPorMm);
    }

    // Searches the front face afresh on each call, so a test need not keep a pointer across an
    // edit or an undo. The pointer does not own the element and is null for an unknown id.
    TElemento* Elemento(const QString& AId) {
        for (const auto& e : Edicao.Modelo().GetFace(TFace::fcFrente))
            if (e->Id() == AId)
                return e.get();
        return nullptr;
    }
    // The ids stay in the order in which the selection holds them, so a comparison checks that
    // order too.
    QString Selecao() const { return Edicao.Selecao().join(QLatin1Char(',')); }

    void Mouse(QEvent::Type ATipo, const QPoint& APonto, Qt::KeyboardModifiers AMods = {}) {
        // Follows Qt's convention: a move has no button of its own but reports the left one as
        // held, and a release no longer counts the released button among those held.
        const Qt::MouseButton botao = ATipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons botoes =
            ATipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent evento(ATipo, QPointF(APonto), QPointF(APonto), botao, botoes, AMods);
        // sendEvent delivers at once, so the caller can check the state on the next line.
        QApplication::sendEvent(&Prancha, &evento);
    }
    // Press, a move in steps, release.
    void Arrastar(const QPoint& ADe, const QPoint& APara, Qt::KeyboardModifiers AMods = {}) {
        Mouse(QEvent::MouseButtonPress, ADe, AMods);
        // The halfway stop gives the board two moves in one gesture. The result must depend on the
        // whole way from the press, and the gesture must still make a single undo step.
        Mouse(QEvent::MouseMove, (ADe + APara) / 2, AMods);
        Mouse(QEvent::MouseMove, APara, AMods);
        Mouse(QEvent::MouseButtonRelease, APara, AMods);
    }
    void Clicar(const QPoint& APonto, Qt::KeyboardModifiers AMods = {}) {
        Mouse(QEvent::MouseButtonPress, APonto, AMods);
        Mouse(QEvent::MouseButtonRelease, APonto, AMods);
    }
    bool Tecla(int ATecla, Qt::KeyboardModifiers AMods = {}) {
        QKeyEvent evento(QEvent::KeyPress, ATecla, AMods);
        QApplication::sendEvent(&Prancha, &evento);
        // The board has no parent to pass the key on to, so the flag tells whether the board
        // itself used it.
        return evento.isAccepted();
    }
    // The box in page fractions, as stored in the model; Prancha.Caixa gives it in pixels. The id
    // must exist, since the pointer is used without a check.
    QRectF Caixa(const QString& AId) {
        const TElemento* e = Elemento(AId);
        return QRectF(e->X(), e->Y(), e->Largura(), e->Altura());
    }
};

// Compares the four edges with a tolerance, because sums such as 0.1 + 0.2 are not exact in a
// double. On the 100 mm width, 1e-6 is 0.0001 mm.
bool Perto(const QRectF& A, const QRectF& B) {
    return std::abs(A.left() - B.left()) < 1e-6 && std::abs(A.top() - B.top()) < 1e-6 &&
           std::abs(A.right() - B.right()) < 1e-6 && std::abs(A.bottom() - B.bottom()) < 1e-6;
}

} // namespace

Q_DECLARE_METATYPE(QRectF)

class TTesteTelaGrafica : public QObject {
    Q_OBJECT

private slots:
    void elementoEm_data() {
        QTest::addColumn<QPoint>("ponto");
        QTest::addColumn<QString>("esperado");
        // The grab margin in pixels. The rows are built from t and not from a bare 3, so they
        // follow Escala.
        const int t = Escala(3);
        QTest::newRow("dentro de um texto") << Px(20, 10) << "texto";
        // The right edge lies at x = 350. With t = 3, 352 still grabs the text and 353, in the
        // next row, no longer does.
        QTest::newRow("na margem de pega") << Px(30, 10) + QPoint(t - 1, 0) << "texto";
        QTest::newRow("além da margem") << Px(30, 10) + QPoint(t, 0) << "";
        QTest::newRow("borda da moldura") << Px(50, 25) + QPoint(1, 0) << "moldura";
        // Inside a hollow frame the border can be grabbed over a band of 2t pixels. With t = 3 and
        // the left edge at x = 550, 555 hits and 556 falls through.
        QTest::newRow("faixa interna da moldura") << Px(50, 25) + QPoint(2 * t - 1, 0) << "moldura";
        QTest::newRow("miolo começa a 2t da borda") << Px(50, 25) + QPoint(2 * t, 0) << "";
        // "moldura" has the higher zIndex and is tried first, but its hollow middle does not count
        // as a hit, so the search goes on to "dentro" below it.
        QTest::newRow("miolo da moldura passa adiante") << Px(65, 22) << "dentro";
        QTest::newRow("miolo da moldura sem nada") << Px(80, 30) << "";
        // With a background colour the middle belongs to the rectangle, unlike that of the
        // transparent frame.
        QTest::newRow("retângulo cheio pega no miolo") << Px(15, 37) << "cheio";
        // x is 50 + 1050 = 1100, past the page's right edge at 1050. The part of an element that
        // sticks out can still be hit.
        QTest::newRow("fora da folha, elemento saliente") << Px(105, 4) << "fora";
        QTest::newRow("folha vazia") << Px(40, 45) << "";
    }
    void elementoEm() {
        QFETCH(QPoint, ponto);
        QFETCH(QString, esperado);
        TCena cena;
        const TElemento* e = cena.Prancha.ElementoEm(ponto);
        // No hit becomes a null QString, which compares equal to the empty text in the rows.
        QCOMPARE(e ? e->Id() : QString(), esperado);
    }

    // Handles clockwise from the top-left corner, only for a single selection; over them a
    // press resizes instead of moving.
    void alcas() {
        TCena cena;
        // The point is the very corner of "texto", but with nothing selected there are no handles.
        QCOMPARE(cena.Prancha.AlcaEm(Px(10, 5)), -1);
        cena.Edicao.Selecionar(cena.Elemento(QStringLiteral("texto")));
        // The box runs from 10 to 30 mm and from 5 to 15 mm, so the middles of its sides lie at x
        // = 20 and y = 10. Even indices are corners, odd ones sides; the resize rows use the same
        // numbers.
        const QPoint esperados[8] = {Px(10, 5),  Px(20, 5),  Px(30, 5),  Px(30, 10),
                                     Px(30, 15), Px(20, 15), Px(10, 15), Px(10, 10)};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(cena.Prancha.AlcaEm(esperados[i]), i);
            const QRect alca = TPrancha::Alca(cena.Prancha.Caixa(*cena.Elemento("texto")), i);
            QCOMPARE(alca.size(), QSize(Escala(8), Escala(8)));
            QVERIFY(alca.contains(esperados[i]));
        }
        // The centre of the box is no handle, so a press there can start a move.
        QCOMPARE(cena.Prancha.AlcaEm(Px(20, 10)), -1);
        // With all five elements selected, the corner that answered 0 above answers -1.
        cena.Edicao.SelecionarTudo();
        QCOMPARE(cena.Prancha.AlcaEm(Px(10, 5)), -1);
    }

    void redimensionado_data() {
        QTest::addColumn<QRectF>("origem"); // left, top, right, bottom
        QTest::addColumn<int>("alca");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QRectF>("esperado");
        // Builds the rectangle from two corners, so the rows can give edges instead of a width and
        // a height.
        auto caixa = [](double l, double t, double r, double b) {
            return QRectF(QPointF(l, t), QPointF(r, b));
        };
        // Handle 3 moves the right edge alone: 0.3 - 0.05 = 0.25, and the dy of 0.5 is ignored.
        QTest::newRow("direita para dentro")
            << caixa(0.1, 0.1, 0.3, 0.3) << 3 << -0.05 << 0.5 << caixa(0.1, 0.1, 0.25, 0.3);
        // The edge would land at 0.3 - 0.5 = -0.2. It stops 0.02, the least width, from the left
        // edge, at 0.12, and the box does not flip over.
        QTest::newRow("direita além da esquerda para em 0.02")
            << caixa(0.1, 0.1, 0.3, 0.3) << 3 << -0.5 << 0.0 << caixa(0.1, 0.1, 0.12, 0.3);
        // Handle 4 moves right and bottom together; both would reach 1.2 and stop at the page's
        // edge, 1.0.
        QTest::newRow("direita não sai da folha")
            << caixa(0.1, 0.1, 0.3, 0.3) << 4 << 0.9 << 0.9 << caixa(0.1, 0.1, 1.0, 1.0);
        QTest::newRow("saliente volta para dentro")
            << caixa(0.9, 0.1, 1.1, 0.3) << 3 << -0.15 << 0.0 << caixa(0.9, 0.1, 0.95, 0.3);
        // A box that already sticks out is limited by its own edge and not by the page: 1.3 is cut
        // to 1.1. Cutting to 1.0 would make the box jump inwards while the pointer pulls outwards.
        QTest::newRow("saliente não vai mais longe")
            << caixa(0.9, 0.1, 1.1, 0.3) << 3 << 0.2 << 0.0 << caixa(0.9, 0.1, 1.1, 0.3);
        QTest::newRow("canto superior esquerdo para na folha")
            << caixa(0.1, 0.1, 0.3, 0.3) << 0 << -0.5 << -0.5 << caixa(0.0, 0.0, 0.3, 0.3);
        // The top would go to 0.4, below the bottom at 0.3. It stops at 0.3 - 0.01 = 0.29, as the
        // least height is 0.01, half the least width.
        QTest::newRow("topo além da base para em 0.01")
            << caixa(0.1, 0.1, 0.3, 0.3) << 1 << 0.3 << 0.3 << caixa(0.1, 0.29, 0.3, 0.3);
        QTest::newRow("base acima do topo para em 0.01")
            << caixa(0.1, 0.1, 0.3, 0.3) << 5 << 0.3 << -0.5 << caixa(0.1, 0.1, 0.3, 0.11);
        // The left edge moves from -0.1 to -0.05 and may stay outside the page; it does not snap
        // to 0.
        QTest::newRow("esquerda saliente segue livre para dentro")
            << caixa(-0.1, 0.1, 0.3, 0.3) << 7 << 0.05 << 0.0 << caixa(-0.05, 0.1, 0.3, 0.3);
        // The axes are limited separately: the left edge is held at -0.1 while the bottom still
        // goes from 0.3 to 0.5.
        QTest::newRow("esquerda saliente não vai mais longe")
            << caixa(-0.1, 0.1, 0.3, 0.3) << 6 << -0.1 << 0.2 << caixa(-0.1, 0.1, 0.3, 0.5);
        QTest::newRow("canto inferior esquerdo")
            << caixa(0.1, 0.1, 0.3, 0.3) << 6 << 0.05 << 0.1 << caixa(0.15, 0.1, 0.3, 0.4);
        QTest::newRow("canto superior direito")
            << caixa(0.1, 0.1, 0.3, 0.3) << 2 << 0.1 << 0.05 << caixa(0.1, 0.15, 0.4, 0.3);
    }
    void redimensionado() {
        QFETCH(QRectF, origem);
        QFETCH(int, alca);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(QRectF, esperado);
        const QRectF obtido = Redimensionado(origem, alca, dx, dy);
        // Perto only answers yes or no, so the message carries the four edges obtained.
        QVERIFY2(Perto(obtido, esperado), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                         .arg(obtido.left())
                                                         .arg(obtido.top())
                                                         .arg(obtido.right())
                                                         .arg(obtido.bottom())));
    }

    // Within 3 pixels a press and release only selects; no undo step.
    void cliqueSemArrasto() {
        TCena cena;
        cena.Mouse(QEvent::MouseButtonPress, Px(20, 10));
        // Three pixels on both axes still count as a click, although the two add up to 6.
        cena.Mouse(QEvent::MouseMove, Px(20, 10) + QPoint(3, -3));
        cena.Mouse(QEvent::MouseButtonRelease, Px(20, 10) + QPoint(3, -3));
        QCOMPARE(cena.Selecao(), QStringLiteral("texto"));
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.1, 0.1, 0.2, 0.2)));
        QVERIFY(!cena.Edicao.PodeDesfazer());
        QCOMPARE(cena.Prancha.Gesto(), TPrancha::TGesto::gtNenhum);
    }

    // A drag moves by the pointer's offset in page fractions and is one undo step; the group
    // stays inside the page.
    void arrastarMove() {
        TCena cena;
        // 10 mm of 100 and 5 mm of 50 are both 0.1, so the box goes from 0.1 to 0.2 on each axis.
        cena.Arrastar(Px(20, 10), Px(30, 15));
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.2, 0.2, 0.2, 0.2)));
        // The history counts the starting state too, so one edit makes it 2.
        QCOMPARE(cena.Edicao.TamanhoHistorico(), 2);
        // Starts at the new centre of the box and asks for 1.0 across and 1.4 down. The box is 0.2
        // wide and high, so it stops at 1 - 0.2 = 0.8 on both axes.
        cena.Arrastar(Px(30, 15), Px(130, 85));
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.8, 0.8, 0.2, 0.2)));
        QCOMPARE(cena.Edicao.TamanhoHistorico(), 3);
        cena.Edicao.Desfazer();
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.2, 0.2, 0.2, 0.2)));
    }

    // Pressing on a member of a multiple selection keeps the group, and drags it as a whole.
    void arrastarGrupo() {
        TCena cena;
        cena.Clicar(Px(20, 10));
        cena.Clicar(Px(15, 37), Qt::ShiftModifier);
        QCOMPARE(cena.Selecao(), QStringLiteral("texto,cheio"));
        // A press without Shift, on an element already selected. The 10 mm asked for are 0.2 of
        // the height, but "cheio" has only 0.1 left, so both elements move by 0.1 and keep their
        // distance.
        cena.Arrastar(Px(15, 37), Px(15, 47));
        QCOMPARE(cena.Selecao(), QStringLiteral("texto,cheio"));
        // "cheio" reaches the bottom edge at 0.9 + 0.1: the whole group stops there.
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.1, 0.2, 0.2, 0.2)));
        QVERIFY(Perto(cena.Caixa("cheio"), QRectF(0.05, 0.7, 0.2, 0.3)));
        // Shift+click on a selected element deselects it.
        cena.Clicar(Px(20, 15), Qt::ShiftModifier);
        // The text had moved down to 10-20 mm, which is why the click above aims at y = 15.
        QCOMPARE(cena.Selecao(), QStringLiteral("cheio"));
    }

    void arrastarAlca() {
        TCena cena;
        // The click must come first: without a selection the next press would find no handle and
        // would move the text.
        cena.Clicar(Px(20, 10));
        cena.Arrastar(Px(30, 10), Px(0, 10)); // right handle past the left edge
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.1, 0.1, 0.02, 0.2)));
        // After the first resize the box is only 2 mm wide, from 10 to 12, so its bottom handle
        // sits at x = 11. The bottom would reach 0.3 + 0.9 = 1.2 and stops at 1.0, which leaves a
        // height of 0.9.
        cena.Arrastar(Px(11, 15), Px(11, 60)); // bottom handle stops at the page's edge
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.1, 0.1, 0.02, 0.9)));
        // The starting state and two resizes; the click added nothing.
        QCOMPARE(cena.Edicao.TamanhoHistorico(), 3);
    }

    // A lasso either way selects the elements it overlaps; with Shift it adds.
    void laco() {
        for (bool invertido : {false, true}) {
            TCena cena;
            // Both corners lie on empty page, so the press starts a lasso whichever comes first.
            // "cheio" reaches down to 45 mm and the lasso only to 40: overlapping is enough.
            QPoint a = Px(2, 2), b = Px(35, 40);
            if (invertido)
                std::swap(a, b);
            cena.Arrastar(a, b);
            QCOMPARE(cena.Selecao(), QStringLiteral("texto,cheio"));
            // Starts 1 mm, or 10 pixels, above "fora", outside its grab margin; closer in, the
            // press would take the element itself.
            cena.Arrastar(Px(95, 1), Px(99, 7), Qt::ShiftModifier);
            QCOMPARE(cena.Selecao(), QStringLiteral("texto,cheio,fora"));
            // Without Shift the lasso replaces the selection, so one that catches nothing clears
            // it.
            cena.Arrastar(Px(40, 1), Px(45, 3));
            QCOMPARE(cena.Selecao(), QString());
        }
    }

    // Escape during a drag puts the elements back; without a drag it clears the selection.
    void escape() {
        TCena cena;
        cena.Mouse(QEvent::MouseButtonPress, Px(20, 10));
        cena.Mouse(QEvent::MouseMove, Px(40, 30));
        // The model already changes during the drag, before the release; this makes sure that
        // Escape has something to put back.
        QVERIFY(!Perto(cena.Caixa("texto"), QRectF(0.1, 0.1, 0.2, 0.2)));
        QVERIFY(cena.Tecla(Qt::Key_Escape));
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.1, 0.1, 0.2, 0.2)));
        QCOMPARE(cena.Prancha.Gesto(), TPrancha::TGesto::gtNenhum);
        // The button is still down after Escape. Its release must neither move the text again nor
        // record an undo step.
        cena.Mouse(QEvent::MouseButtonRelease, Px(40, 30));
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.1, 0.1, 0.2, 0.2)));
        QVERIFY(!cena.Edicao.PodeDesfazer());
        // The press had selected the text, and cancelling the drag keeps that; it takes the second
        // Escape, with no gesture running, to clear it.
        QCOMPARE(cena.Selecao(), QStringLiteral("texto"));
        QVERIFY(cena.Tecla(Qt::Key_Escape));
        QCOMPARE(cena.Selecao(), QString());
    }

    void teclas_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QRectF>("esperado");
        // 0.5 mm is 0.5 / 100 = 0.005 across but 0.5 / 50 = 0.01 down, so the steps differ as
        // fractions though they are equal on paper.
        QTest::newRow("esquerda") << int(Qt::Key_Left) << 0 << QRectF(0.095, 0.1, 0.2, 0.2);
        QTest::newRow("direita") << int(Qt::Key_Right) << 0 << QRectF(0.105, 0.1, 0.2, 0.2);
        QTest::newRow("cima") << int(Qt::Key_Up) << 0 << QRectF(0.1, 0.09, 0.2, 0.2);
        QTest::newRow("baixo") << int(Qt::Key_Down) << 0 << QRectF(0.1, 0.11, 0.2, 0.2);
        QTest::newRow("shift+direita")
            << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(0.15, 0.1, 0.2, 0.2);
        QTest::newRow("shift+baixo")
            << int(Qt::Key_Down) << int(Qt::ShiftModifier) << QRectF(0.1, 0.2, 0.2, 0.2);
        QTest::newRow("shift+cima para na folha")
            << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QRectF(0.1, 0.0, 0.2, 0.2);
    }
    // 0.5 mm per arrow, 5 mm with Shift, in fractions of the 100 x 50 mm page.
    void teclas() {
        QFETCH(int, tecla);
        QFETCH(int, mods);
        QFETCH(QRectF, esperado);
        TCena cena;
        cena.Edicao.Selecionar(cena.Elemento(QStringLiteral("texto")));
        QVERIFY(cena.Tecla(tecla, Qt::KeyboardModifiers(mods)));
        QVERIFY(Perto(cena.Caixa("texto"), esperado));
    }

    // A run of arrows is one undo step; the edit keys act on the editing state; other keys pass.
    void atalhos() {
        TCena cena;
        cena.Edicao.Selecionar(cena.Elemento(QStringLiteral("texto")));
        for (int i = 0; i < 3; ++i)
            cena.Tecla(Qt::Key_Right);
        // Three steps of 0.005 give 0.115 and share one history entry, so a single Ctrl+Z takes
        // back all three.
        QCOMPARE(cena.Edicao.TamanhoHistorico(), 2);
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.115, 0.1, 0.2, 0.2)));
        QVERIFY(cena.Tecla(Qt::Key_Z, Qt::ControlModifier));
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.1, 0.1, 0.2, 0.2)));
        QVERIFY(cena.Tecla(Qt::Key_Y, Qt::ControlModifier));
        QVERIFY(Perto(cena.Caixa("texto"), QRectF(0.115, 0.1, 0.2, 0.2)));
        QVERIFY(cena.Tecla(Qt::Key_A, Qt::ControlModifier));
        QCOMPARE(cena.Edicao.Selecionados().size(), std::size_t(5));
        QVERIFY(cena.Tecla(Qt::Key_Escape));
        // The element is looked up again, as the undo and redo above came in between.
        cena.Edicao.Selecionar(cena.Elemento(QStringLiteral("cheio")));
        QVERIFY(cena.Tecla(Qt::Key_D, Qt::ControlModifier));
        QCOMPARE(cena.Edicao.Modelo().GetFace(TFace::fcFrente).size(), std::size_t(6));
        // The count falls from 6 to 5, so exactly one element was selected after the duplication.
        QVERIFY(cena.Tecla(Qt::Key_Delete));
        QCOMPARE(cena.Edicao.Modelo().GetFace(TFace::fcFrente).size(), std::size_t(5));
        cena.Edicao.Selecionar(cena.Elemento(QStringLiteral("cheio")));
        QVERIFY(cena.Tecla(Qt::Key_C, Qt::ControlModifier));
        QVERIFY(cena.Tecla(Qt::Key_V, Qt::ControlModifier));
        QCOMPARE(cena.Edicao.Modelo().GetFace(TFace::fcFrente).size(), std::size_t(6));
        QVERIFY(cena.Tecla(Qt::Key_Backspace));
        QCOMPARE(cena.Edicao.Modelo().GetFace(TFace::fcFrente).size(), std::size_t(5));
        // A key without a command is left unaccepted, so that others can handle it; an arrow with
        // Alt counts as one of these.
        QVERIFY(!cena.Tecla(Qt::Key_Q));
        QVERIFY(!cena.Tecla(Qt::Key_Right, Qt::AltModifier));
        // During a gesture only Escape counts.
        cena.Edicao.Selecionar(cena.Elemento(QStringLiteral("cheio")));
        // The press alone starts the gesture, without any movement, and that is enough to refuse
        // the arrow.
        cena.Mouse(QEvent::MouseButtonPress, Px(15, 37));
        QVERIFY(!cena.Tecla(Qt::Key_Right));
        cena.Mouse(QEvent::MouseButtonRelease, Px(15, 37));
        QVERIFY(Perto(cena.Caixa("cheio"), QRectF(0.05, 0.6, 0.2, 0.3)));
    }

    // A double click asks for the text only with exactly one element selected.
    void duploClique() {
        TCena cena;
        int pedidos = 0;
        cena.Prancha.AoPedirTexto = [&pedidos] { ++pedidos; };
        QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(Px(20, 10)), QPointF(Px(20, 10)),
                          Qt::LeftButton, Qt::LeftButton, {});
        // Sent without the press that Qt delivers before a real double click, so nothing is
        // selected yet and no text is asked for.
        QApplication::sendEvent(&cena.Prancha, &duplo);
        QCOMPARE(pedidos, 0);
        cena.Clicar(Px(20, 10));
        QApplication::sendEvent(&cena.Prancha, &duplo);
        QCOMPARE(pedidos, 1);
    }

    // The face's picture, a frame around it, the selection frame and the handles.
    void pintura() {
        TCena cena;
        cena.Edicao.Selecionar(cena.Elemento(QStringLiteral("texto")));
        const QImage imagem = DesenharEmImagem(cena.Prancha);
        QVERIFY(cena.Prancha.TemArte());
        // (5, 5) is on the board but outside the face, which starts at (50, 50).
        QCOMPARE(imagem.pixelColor(5, 5), CorDaTela);
        QCOMPARE(imagem.pixelColor(Origem - QPoint(1, 1) + QPoint(300, 0)),
                 Misturar(CorApoio, CorBranca, 110));
        const QRect caixa = cena.Prancha.Caixa(*cena.Elemento("texto"));
        // The selection frame runs one pixel outside the box. A quarter of the way down is clear
        // of the corner handle and of the one at the middle of the side.
        QCOMPARE(imagem.pixelColor(caixa.left() - 1, caixa.top() + caixa.height() / 4),
                 CorBordaSelecao);
        const QRect alca = TPrancha::Alca(caixa, 3);
        QCOMPARE(imagem.pixelColor(alca.center()), CorBranca);
        QCOMPARE(imagem.pixelColor(alca.left(), alca.center().y()), CorBordaSelecao);
        // A selection change keeps the picture; a move drops it.
        cena.Edicao.Selecionar(nullptr);
        QVERIFY(cena.Prancha.TemArte());
        // No painting happens between the drag and the check, so the dropped picture is not built
        // again.
        cena.Arrastar(Px(20, 10), Px(25, 10));
        QVERIFY(!cena.Prancha.TemArte());
    }

    // The zoom is clamped, keeps the centre of the view, and says so; Ctrl+wheel steps by 1.15.
    void zoom() {
        TEdicao edicao(
            std::make_unique<TModeloGrafico>(QStringLiteral("m"), QString::fromUtf8(Fixture)));
        TAcervo acervo;
        TPintor pintor(TDadosGrafica::Exemplo(TEntidade()), &acervo);
        // TTelaGrafica makes its own board, so this test builds the model and painter itself
        // instead of using TCena.
        TTelaGrafica tela(nullptr, edicao, pintor);
        tela.resize(656, 406);
        tela.Atualizar();
        const int m = Escala(28);
        const QSize area = tela.viewport()->size();
        QCOMPARE(tela.Prancha()->size(), area);
        const QRect folha = tela.Prancha()->Folha();
        QVERIFY(folha.left() >= m && folha.top() >= m);
        // The page is fitted to the view: the tighter axis has exactly the margin m and the other
        // at least that.
        QVERIFY(folha.left() == m || folha.top() == m);

        int avisos = 0;
        tela.AoMudarZoom = [&avisos] { ++avisos; };
        tela.SetZoom(3);
        QCOMPARE(avisos, 1);
        QVERIFY(tela.Prancha()->width() > area.width());
        // The point of the board at the middle of the view, as a fraction of its width. The whole
        // board was visible before, so it was 0.5; the tolerance covers the scroll bar's whole
        // pixels.
        const double centro =
            (tela.horizontalScrollBar()->value() + tela.viewport()->width() / 2.0) /
            tela.Prancha()->width();
        QVERIFY(std::abs(centro - 0.5) < 0.01);
        // Setting the same zoom again sends no notice.
        tela.SetZoom(3);
        QCOMPARE(avisos, 1);
        tela.SetZoom(0.1);
        QCOMPARE(tela.Zoom(), 0.5);

        auto roda = [&tela](int ADelta, Qt::KeyboardModifiers AMods) {
            // An angle delta of 120 is one notch of a common wheel. The event goes to the
            // viewport, where a scroll area receives its wheel events.
            QWheelEvent evento(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, ADelta),
                               Qt::NoButton, AMods, Qt::NoScrollPhase, false);
            QApplication::sendEvent(tela.viewport(), &evento);
        };
        tela.SetZoom(5.5);
        // 5.5 x 1.15 = 6.325, cut to the upper limit of 6. The step back then starts from 6, not
        // from 6.325.
        roda(120, Qt::ControlModifier);
        QCOMPARE(tela.Zoom(), 6.0);
        roda(-120, Qt::ControlModifier);
        QVERIFY(std::abs(tela.Zoom() - 6 / 1.15) < 1e-9);
        const int antes = tela.horizontalScrollBar()->value();
        roda(-120, Qt::ShiftModifier);
        // Shift turns the wheel sideways. At this zoom the bar is far from its end, so the full
        // step fits.
        QCOMPARE(tela.horizontalScrollBar()->value(), antes + Escala(90));
    }
};

// Supplies a main with a QApplication, which the widgets need.
QTEST_MAIN(TTesteTelaGrafica)
#include "tTelaGrafica.moc"
