// The editing state: selection, edits, the undo history with its groups and limit, and the
// mark of unsaved changes.

#include "designer/uGraficaDados.h"
#include "designer/uGraficaEdicao.h"
#include "tests/designer/uApoioGrafica.h"

#include <QtTest>

#include <cmath>

namespace {

// A 95 mm card: on the front a text "a", a rectangle "b" and a field "c"; a back face with "d".
const char* const CCartao = R"({
  "nome": "Cartão", "tipo": "carteirinha",
  "pagina": {"larguraMm": 95, "alturaMm": 54, "fundoVerso": {}},
  "elementosFrente": [
    {"id": "a", "tipo": "texto", "x": 0.1, "y": 0.1, "largura": 0.2, "altura": 0.1,
     "zIndex": 3, "conteudo": "Olá", "estilo": {"fontSize": 12, "bold": true}},
    {"id": "b", "tipo": "retangulo", "x": 0.5, "y": 0.5, "largura": 0.3, "altura": 0.2,
     "zIndex": 5, "estilo": {}},
    {"id": "c", "tipo": "campo", "x": 0.1, "y": 0.7, "largura": 0.4, "altura": 0.1,
     "zIndex": 9, "conteudo": "{{nome}}", "estilo": {"fontSize": 10}}
  ],
  "elementosVerso": [
    {"id": "d", "tipo": "texto", "x": 0.2, "y": 0.2, "largura": 0.2, "altura": 0.1,
     "zIndex": 0, "estilo": {}}
  ]
})";

// The model id "m" and the default card are fixed, so each test starts with its own history at
// position 0, and no row can affect the next one.
std::unique_ptr<TEdicao> NovaEdicao(const QString& AJson = QString::fromUtf8(CCartao)) {
    return std::make_unique<TEdicao>(std::make_unique<TModeloGrafico>(QStringLiteral("m"), AJson));
}

// Returns null when no element of that face has the id. Some scripts rely on this: "sel:x" passes
// null to Selecionar on purpose. The pointer belongs to the face's list, so the tests look the
// element up again by id after an undo or redo instead of keeping it.
TElemento* Elemento(TEdicao& AEdicao, const QString& AId, TFace AFace = TFace::fcFrente) {
    for (const auto& e : AEdicao.Modelo().GetFace(AFace))
        if (e->Id() == AId)
            return e.get();
    return nullptr;
}

// Keeps the order of the input, so a comparison with the result also checks the order in which the
// elements were returned.
QStringList Ids(const std::vector<TElemento*>& AElementos) {
    QStringList ids;
    for (const TElemento* e : AElementos)
        ids << e->Id();
    return ids;
}

// The lookup result is used without a null check, so "a" must exist on the front in the snapshot
// being read.
double FonteDeA(TEdicao& AEdicao) {
    return Elemento(AEdicao, QStringLiteral("a"))->Estilo().Numero(QStringLiteral("fontSize"));
}

// Runs a script of words on the editing state:
//   mover          Mover(0.01, 0) on the selection
//   sel:ID         Selecionar(ID) alone;  soma:ID  Selecionar(ID, true)
//   fonte:N[:G]    "a"'s font size := N, then Registrar(G)
//   fechar, desfazer, refazer, descartar, salvou, remover, copiar, colar, duplicar, tudo,
//   frente, tras, verso
void Executar(TEdicao& AEdicao, const QString& AScript) {
    // SkipEmptyParts lets an empty script run nothing and makes extra spaces harmless. The words
    // run strictly from left to right on the same editing state.
    for (const QString& palavra : AScript.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The verb comes first and its arguments follow. sel, soma and fonte read partes[1]
        // without checking the size, so they must be written with an argument. A verb that matches
        // no branch ends in qFatal, which aborts the run, so a misspelled word cannot pass as a
        // script that does nothing.
        const QStringList partes = palavra.split(QLatin1Char(':'));
        const QString acao = partes[0];
        if (acao == QLatin1String("mover"))
            AEdicao.Mover(0.01, 0);
        else if (acao == QLatin1String("sel"))
            AEdicao.Selecionar(Elemento(AEdicao, partes[1], AEdicao.Face()));
        else if (acao == QLatin1String("soma"))
            AEdicao.Selecionar(Elemento(AEdicao, partes[1], AEdicao.Face()), true);
        else if (acao == QLatin1String("fonte")) {
            // Writes straight into the element's style, behind the editing state's back. The
            // change becomes an undo step only through the Registrar call that follows. The
            // element is looked up on the front, whichever face is being edited.
            Elemento(AEdicao, QStringLiteral("a"))
                ->Estilo()
                .Definir(QStringLiteral("fontSize"), partes[1].toDouble());
            // value(2) gives an empty string when the word has no third part, where partes[2]
            // would be out of range. "fonte:13" therefore registers without a group and
            // "fonte:13:f" with group "f".
            AEdicao.Registrar(partes.value(2));
        } else if (acao == QLatin1String("fechar"))
            AEdicao.FecharGrupo();
        else if (acao == QLatin1String("desfazer"))
            AEdicao.Desfazer();
        else if (acao == QLatin1String("refazer"))
            AEdicao.Refazer();
        else if (acao == QLatin1String("descartar"))
            AEdicao.Descartar();
        else if (acao == QLatin1String("salvou"))
            AEdicao.Salvou(AEdicao.Modelo().Json());
        else if (acao == QLatin1String("remover"))
            AEdicao.Remover();
        else if (acao == QLatin1String("copiar"))
            AEdicao.Copiar();
        else if (acao == QLatin1String("colar"))
            AEdicao.Colar();
        else if (acao == QLatin1String("duplicar"))
            AEdicao.Duplicar();
        else if (acao == QLatin1String("tudo"))
            AEdicao.SelecionarTudo();
        else if (acao == QLatin1String("frente"))
            AEdicao.ParaFrente();
        else if (acao == QLatin1String("tras"))
            AEdicao.ParaTras();
        else if (acao == QLatin1String("verso"))
            AEdicao.DefinirFace(TFace::fcVerso);
        else
            qFatal("unknown word: %s", qPrintable(palavra));
    }
}

} // namespace

// Qt Test runs each private slot as a test. A slot named like another plus "_data" only supplies
// its table: the test runs once per row and QFETCH reads the columns by name, so column names and
// variable names must match.
class TTesteGraficaEdicao : public QObject {
    Q_OBJECT

private slots:
    // How scripts of edits turn into undo steps.
    void passos_data() {
        // posicao is the expected number of steps that can be undone after the script, refazer
        // whether a redo is left, and pendente whether the document differs from the saved one.
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("posicao");
        QTest::addColumn<bool>("refazer");
        QTest::addColumn<bool>("pendente");
        QTest::newRow("nada") << "" << 0 << false << false;
        QTest::newRow("três movimentos, um passo")
            << "sel:a mover mover mover" << 1 << false << true;
        // Selecting closes the open group of moves even when it selects the same element again, so
        // the second move becomes its own step.
        QTest::newRow("mover, selecionar, mover")
            << "sel:a mover sel:a mover" << 2 << false << true;
        QTest::newRow("fechar o grupo") << "sel:a mover fechar mover" << 2 << false << true;
        QTest::newRow("grupo nomeado") << "fonte:13:f fonte:14:f fonte:15:f" << 1 << false << true;
        QTest::newRow("sem grupo") << "fonte:13 fonte:14 fonte:15" << 3 << false << true;
        QTest::newRow("grupos diferentes") << "fonte:13:f fonte:14:g" << 2 << false << true;
        // The ungrouped 13 is step 1. 14:f opens step 2 and 15:f is merged into it, so a group
        // does not swallow the step that came before it.
        QTest::newRow("grupo depois de outro passo")
            << "fonte:13 fonte:14:f fonte:15:f" << 2 << false << true;
        // The card already has font size 12, so registering 12 finds no difference and adds
        // nothing, with or without a group name.
        QTest::newRow("valor igual, sem passo") << "fonte:12 fonte:12:f" << 0 << false << false;
        // Two steps are kept although the text ends as it began. Pending depends on the content
        // and not on the position, so it is false at position 2.
        QTest::newRow("trocar e destrocar") << "fonte:14 fonte:12" << 2 << false << false;
        QTest::newRow("desfazer") << "fonte:13 fonte:14 desfazer" << 1 << true << true;
        // Two steps exist, so the third undo finds nothing left and must leave the position at 0.
        QTest::newRow("desfazer tudo")
            << "fonte:13 fonte:14 desfazer desfazer desfazer" << 0 << true << false;
        // Two undos go from 2 to 0 and one redo goes back to 1, which leaves the step to 14 still
        // to be redone.
        QTest::newRow("refazer") << "fonte:13 fonte:14 desfazer desfazer refazer" << 1 << true
                                 << true;
        QTest::newRow("refazer além do fim") << "fonte:13 refazer refazer" << 1 << false << true;
        // The undo returns to position 1. Registering 16 there replaces the undone step to 14, so
        // the position is 2 again but nothing can be redone.
        QTest::newRow("novo passo perde o refazer")
            << "fonte:13 fonte:14 desfazer fonte:16" << 2 << false << true;
        // 13 is step 1, and 14:f with 15:f form step 2. Undo and redo come back to position 2, and
        // 16:f then makes step 3. Had group "f" stayed open, 16 would have overwritten step 2.
        QTest::newRow("desfazer e refazer fecham o grupo")
            << "fonte:13 fonte:14:f fonte:15:f desfazer refazer fonte:16:f" << 3 << false << true;
        QTest::newRow("salvo") << "fonte:13 salvou" << 1 << false << false;
        // The saved document has font size 13, so going back to the initial 12 makes the state
        // pending even at position 0.
        QTest::newRow("desfazer depois de salvar")
            << "fonte:13 salvou desfazer" << 0 << true << true;
        QTest::newRow("voltar ao salvo")
            << "fonte:13 salvou fonte:14 fonte:13" << 3 << false << false;
        QTest::newRow("remover") << "sel:b remover" << 1 << false << true;
        // Adding an element that is already selected takes it out, so remover runs with an empty
        // selection and must not register a step.
        QTest::newRow("remover sem seleção") << "sel:b soma:b remover" << 0 << false << false;
        QTest::newRow("duplicar") << "sel:a duplicar" << 1 << false << true;
        QTest::newRow("colar sem copiar") << "sel:a colar" << 0 << false << false;
        // Element "a" goes from layer 3 to 10 (above 9) and then to 4 (below 5). It does not
        // return to 3, so both steps count and the document stays pending.
        QTest::newRow("para a frente e para trás") << "sel:a frente tras" << 2 << false << true;
    }
    void passos() {
        QFETCH(QString, script);
        QFETCH(int, posicao);
        QFETCH(bool, refazer);
        QFETCH(bool, pendente);
        auto edicao = NovaEdicao();
        Executar(*edicao, script);
        QCOMPARE(edicao->Posicao(), posicao);
        // PodeDesfazer is checked against the same column as the position, because the two must
        // agree in each row.
        QCOMPARE(edicao->PodeDesfazer(), posicao > 0);
        QCOMPARE(edicao->PodeRefazer(), refazer);
        QCOMPARE(edicao->Pendente(), pendente);
    }

    // Undo and redo restore exactly the registered snapshots.
    void desfazerRestaura() {
        auto edicao = NovaEdicao();
        const QString inicial = edicao->Modelo().Json();
        Executar(*edicao, QStringLiteral("sel:a mover mover mover"));
        const QString movido = edicao->Modelo().Json();
        // Three moves of 0.01 take x from 0.1 to 0.13. The tolerance is needed because these
        // decimals have no exact binary form.
        QVERIFY(std::abs(Elemento(*edicao, QStringLiteral("a"))->X() - 0.13) < 1e-9);
        // A single undo must cross all three moves, since they were merged into one step.
        edicao->Desfazer();
        QCOMPARE(edicao->Modelo().Json(), inicial);
        QCOMPARE(edicao->Selecao(), QStringList{QStringLiteral("a")});
        edicao->Refazer();
        QCOMPARE(edicao->Modelo().Json(), movido);

        // An edit not yet registered is thrown away; it never counted as pending.
        Executar(*edicao, QStringLiteral("salvou"));
        // Changes the element without calling Registrar. Pendente looks at the registered state,
        // so it does not see this edit, and Descartar brings back the last registered text without
        // moving the position.
        Elemento(*edicao, QStringLiteral("a"))->DefinirConteudo(QStringLiteral("outro"));
        QVERIFY(!edicao->Pendente());
        edicao->Descartar();
        QCOMPARE(edicao->Modelo().Json(), movido);
        QCOMPARE(edicao->Posicao(), 1);
    }

    // At most 51 snapshots: after 50 steps the oldest ones are forgotten one by one.
    void limite_data() {
        QTest::addColumn<int>("mudancas");
        QTest::addColumn<int>("passos");
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("50") << 50 << 50;
        QTest::newRow("51") << 51 << 50;
        QTest::newRow("60") << 60 << 50;
    }
    void limite() {
        QFETCH(int, mudancas);
        QFETCH(int, passos);
        auto edicao = NovaEdicao();
        // Sizes start at 21 and grow by one, so each differs from the one before and from the
        // initial 12. With no group name, each change is a separate step.
        for (int i = 1; i <= mudancas; ++i)
            Executar(*edicao, QStringLiteral("fonte:%1").arg(20 + i));
        // The history holds snapshots, including the one before the first step, so its size is one
        // more than the number of steps.
        QCOMPARE(edicao->TamanhoHistorico(), passos + 1);
        QCOMPARE(edicao->Posicao(), passos);
        int desfeitos = 0;
        while (edicao->PodeDesfazer()) {
            edicao->Desfazer();
            ++desfeitos;
        }
        QCOMPARE(desfeitos, passos);
        // The oldest kept snapshot is the one after change (mudancas - passos).
        const int primeira = mudancas - passos;
        QCOMPARE(FonteDeA(*edicao), primeira == 0 ? 12.0 : 20.0 + primeira);
        // The saved document is the initial one. Once its snapshot has been dropped, undoing as
        // far as possible no longer reaches it, so the state stays pending.
        QCOMPARE(edicao->Pendente(), primeira != 0);
    }

    // Saved versus pending compares the documents, not their key order.
    void pendenteSemOrdem() {
        auto edicao = NovaEdicao();
        // The stored text may come back with keys in another order.
        TJson documento = LerJson(edicao->Modelo().Json());
        // Rebuilds the document by inserting the top-level keys from last to first. The nested
        // objects keep their own order.
        TJson invertido = TJson::object();
        for (auto it = documento.rbegin(); it != documento.rend(); ++it)
            invertido[it.key()] = it.value();
        Executar(*edicao, QStringLiteral("fonte:14"));
        // The saved text still has font size 12 while the model is at 14. Salvou takes the text it
        // is given as the reference, not the current model, so the state is pending until the size
        // goes back to 12.
        edicao->Salvou(JsonParaTexto(invertido.dump()));
        QVERIFY(edicao->Pendente());
        Executar(*edicao, QStringLiteral("fonte:12"));
        QVERIFY(!edicao->Pendente());
        // Setting the same value moves its key to the end but makes no step.
        Executar(*edicao, QStringLiteral("fonte:12"));
        // The two steps are 12 to 14 and 14 to 12. The repeated 12 must not add a third.
        QCOMPARE(edicao->Posicao(), 2);
    }

    void selecao_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("selecao");      // selection order
        QTest::addColumn<QStringList>("selecionados"); // face-list order
        QTest::newRow("um") << "sel:b" << QStringList{"b"} << QStringList{"b"};
        // Selecao keeps the order of the clicks, c then a, while Selecionados follows the face's
        // list, a then c. Code that needs either order must call the right one.
        QTest::newRow("somar") << "sel:c soma:a" << QStringList{"c", "a"} << QStringList{"a", "c"};
        QTest::newRow("somar de novo tira")
            << "sel:c soma:a soma:c" << QStringList{"a"} << QStringList{"a"};
        QTest::newRow("outro sozinho")
            << "sel:c soma:a sel:b" << QStringList{"b"} << QStringList{"b"};
        // No element has the id "x", so Selecionar receives null. Alone it clears the selection;
        // as an addition, in the next row, it changes nothing.
        QTest::newRow("nenhum limpa") << "sel:c sel:x" << QStringList{} << QStringList{};
        QTest::newRow("nenhum somado mantém")
            << "sel:c soma:x" << QStringList{"c"} << QStringList{"c"};
        // Selecting everything replaces the earlier selection, so c loses its first place and the
        // order is that of the face.
        QTest::newRow("tudo") << "sel:c tudo" << QStringList{"a", "b", "c"}
                              << QStringList{"a", "b", "c"};
        QTest::newRow("trocar de face limpa") << "tudo verso" << QStringList{} << QStringList{};
        QTest::newRow("removidos saem") << "sel:a soma:b remover" << QStringList{} << QStringList{};
        // The first undo brings "b" back after its removal. The second reverts the move, and both
        // ids stay selected because both elements still exist in the restored snapshot.
        QTest::newRow("desfazer mantém a seleção")
            << "sel:b remover desfazer sel:a soma:b "
               "mover desfazer"
            << QStringList{"a", "b"} << QStringList{"a", "b"};
        // Duplicating selects the copy. Undo removes that copy, so its id leaves the selection,
        // and "a" is not selected again in its place.
        QTest::newRow("desfazer tira o que sumiu")
            << "sel:a duplicar desfazer" << QStringList{} << QStringList{};
    }
    void selecao() {
        QFETCH(QString, script);
        QFETCH(QStringList, selecao);
        QFETCH(QStringList, selecionados);
        auto edicao = NovaEdicao();
        Executar(*edicao, script);
        QCOMPARE(edicao->Selecao(), selecao);
        QCOMPARE(Ids(edicao->Selecionados()), selecionados);
        TElemento* unico = edicao->Unico();
        // Unico must return the element when exactly one is selected and null for none or several.
        // Both sides become lists so that one comparison covers the three cases.
        QCOMPARE(unico ? QStringList{unico->Id()} : QStringList{},
                 selecionados.size() == 1 ? selecionados : QStringList{});
    }

    // An area takes what overlaps it strictly, in face-list order, after what was selected.
    void area_data() {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<bool>("somar");
        QTest::addColumn<QStringList>("selecao");
        // The area spans 0.15 to 0.55 on both axes. It cuts a (0.1 to 0.3 by 0.1 to 0.2) and the
        // corner of b, which starts at 0.5, but c starts lower, at y 0.7.
        QTest::newRow("a e b") << QRectF(0.15, 0.15, 0.4, 0.4) << false << QStringList{"a", "b"};
        // This area only touches the lower right corner of a at (0.3, 0.2) and the upper left
        // corner of b at (0.5, 0.5). The old selection is still replaced, here by nothing.
        QTest::newRow("encostar não basta") << QRectF(0.3, 0.2, 0.2, 0.3) << false << QStringList{};
        QTest::newRow("somada") << QRectF(0.0, 0.65, 0.2, 0.1) << true << QStringList{"b", "c"};
        QTest::newRow("nada") << QRectF(0.9, 0.0, 0.05, 0.05) << false << QStringList{};
        // b was selected before and is also inside the area. It must stay, in first place: adding
        // an area does not toggle elements as adding a single one does.
        QTest::newRow("página toda somada")
            << QRectF(0, 0, 1, 1) << true << QStringList{"b", "a", "c"};
    }
    void area() {
        QFETCH(QRectF, area);
        QFETCH(bool, somar);
        QFETCH(QStringList, selecao);
        auto edicao = NovaEdicao();
        Executar(*edicao, QStringLiteral("sel:b"));
        edicao->SelecionarArea(area, somar);
        QCOMPARE(edicao->Selecao(), selecao);
    }

    // Undoing to a design without a back face while editing the back goes to the front.
    void desfazerSemVerso() {
        // A null back list means that the design has no back face, unlike an empty list, which is
        // a back face without elements.
        auto edicao = NovaEdicao(QStringLiteral(
            R"({"pagina":{},"elementosFrente":[{"id":"a","tipo":"texto"}],"elementosVerso":null})"));
        // Creating the back registers nothing by itself. The change enters the history together
        // with the element added below, so position 1 covers both and one undo removes the whole
        // face.
        edicao->Modelo().CriarVerso();
        edicao->DefinirFace(TFace::fcVerso);
        TElemento* novo = edicao->Adicionar(TTipoElemento::teTexto);
        QCOMPARE(edicao->Selecao(), QStringList{novo->Id()});
        QCOMPARE(edicao->Posicao(), 1);
        edicao->Desfazer();
        QVERIFY(!edicao->Modelo().TemVerso());
        QCOMPARE(edicao->Face(), TFace::fcFrente);
        QVERIFY(edicao->Selecao().isEmpty());
        edicao->Refazer();
        QVERIFY(edicao->Modelo().TemVerso());
        QCOMPARE(edicao->Face(), TFace::fcFrente); // the face stays where it went
    }

    // Moves keep a group that starts inside the page inside it, and do not pull one that
    // sticks out further out.
    void posicionar_data() {
        QTest::addColumn<QString>("selecao");
        // caixas are the start boxes of the selected elements, dx and dy the requested shift in
        // page fractions, and cantos the expected upper left corners.
        QTest::addColumn<QList<QRectF>>("caixas");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<QList<QPointF>>("cantos");
        const QRectF a(0.1, 0.1, 0.2, 0.1), b(0.5, 0.5, 0.3, 0.2);
        QTest::newRow("livre") << "sel:a soma:b" << QList<QRectF>{a, b} << 0.05 << -0.05
                               << QList<QPointF>{{0.15, 0.05}, {0.55, 0.45}};
        // The right edge is at 0.5 + 0.48 = 0.98, so only 0.02 of the requested 0.1 is left and x
        // stops at 0.52.
        QTest::newRow("borda direita em 0.98")
            << "sel:a" << QList<QRectF>{QRectF(0.5, 0.1, 0.48, 0.1)} << 0.1 << 0.0
            << QList<QPointF>{{0.52, 0.1}};
        // The shift is limited once for the whole group. Its left and top edges are at 0.1, so
        // -0.5 becomes -0.1 for both elements and the distance between them is kept.
        QTest::newRow("esquerda e topo") << "sel:a soma:b" << QList<QRectF>{a, b} << -0.5 << -0.5
                                         << QList<QPointF>{{0.0, 0.0}, {0.4, 0.4}};
        // The lower edge of the group is that of b, at 0.7. The shift is cut to 0.3, which also
        // holds a back at 0.4.
        QTest::newRow("embaixo") << "sel:a soma:b" << QList<QRectF>{a, b} << 0.0 << 0.5
                                 << QList<QPointF>{{0.1, 0.4}, {0.5, 0.8}};
        // The right edge is already at 1.1. The limit must give a shift of 0 here, not a negative
        // one that would pull the element back in.
        QTest::newRow("já fora à direita, não sai mais")
            << "sel:a" << QList<QRectF>{QRectF(0.9, 0.1, 0.2, 0.1)} << 0.1 << 0.0
            << QList<QPointF>{{0.9, 0.1}};
        QTest::newRow("já fora à direita, volta")
            << "sel:a" << QList<QRectF>{QRectF(0.9, 0.1, 0.2, 0.1)} << -0.1 << 0.0
            << QList<QPointF>{{0.8, 0.1}};
        QTest::newRow("já fora à esquerda, não sai mais")
            << "sel:a" << QList<QRectF>{QRectF(-0.1, 0.1, 0.2, 0.1)} << -0.1 << 0.0
            << QList<QPointF>{{-0.1, 0.1}};
        // One box for two selected elements does not match, so the call must move neither of them.
        QTest::newRow("caixas a menos") << "sel:a soma:b" << QList<QRectF>{a} << 0.1 << 0.1
                                        << QList<QPointF>{{0.1, 0.1}, {0.5, 0.5}};
    }
    void posicionar() {
        QFETCH(QString, selecao);
        QFETCH(QList<QRectF>, caixas);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(QList<QPointF>, cantos);
        auto edicao = NovaEdicao();
        // The elements are put at the boxes' places first, as the canvas does when dragging.
        QStringList ids{"a", "b"};
        TJson documento = LerJson(edicao->Modelo().Json());
        for (qsizetype i = 0; i < caixas.size(); ++i) {
            // Box i goes to the element at index i of the front list, so the boxes must be listed
            // in the order a, b. Heights are not written because the boxes use the same heights as
            // the card.
            TJson& e = documento["elementosFrente"][size_t(i)];
            e["x"] = caixas[i].x();
            e["y"] = caixas[i].y();
            e["largura"] = caixas[i].width();
        }
        // Loading the changed document into a new state makes these places the initial snapshot,
        // so the position is still 0 before Posicionar runs.
        edicao = NovaEdicao(JsonParaTexto(documento.dump()));
        Executar(*edicao, selecao);
        int avisos = 0;
        // Set after the selection script, so only notices from Posicionar itself are counted. It
        // must neither notify nor register: the caller has to do both when the move ends.
        edicao->AoMudar = [&avisos](TEdicao&) { ++avisos; };
        edicao->Posicionar(caixas, dx, dy);
        QCOMPARE(avisos, 0);
        QCOMPARE(edicao->Posicao(), 0);
        // Goes through the expected corners and not the boxes, so the row with a missing box also
        // checks that b did not move.
        for (qsizetype i = 0; i < cantos.size(); ++i) {
            const TElemento* e = Elemento(*edicao, ids[i]);
            QVERIFY2(std::abs(e->X() - cantos[i].x()) < 1e-9 &&
                         std::abs(e->Y() - cantos[i].y()) < 1e-9,
                     qPrintable(QStringLiteral("%1: %2, %3").arg(ids[i]).arg(e->X()).arg(e->Y())));
        }
    }

    // Pasting: new ids, offset 0.02 per paste up to the edges, layers above the face.
    void colar() {
        // The right edge of "a" is at 0.8 + 0.2 = 1.0, so a paste has no room to the right and x
        // stays at 0.8, while y still grows by 0.02.
        auto edicao = NovaEdicao(QStringLiteral(R"({"pagina":{},"elementosFrente":[
            {"id":"a","tipo":"texto","x":0.8,"y":0.3,"largura":0.2,"altura":0.2,"zIndex":4},
            {"id":"b","tipo":"texto","x":0.1,"y":0.1,"largura":0.1,"altura":0.1,"zIndex":7}],
            "elementosVerso":[]})"));
        Executar(*edicao, QStringLiteral("sel:a copiar"));
        struct TEsperado {
            double Y;
            int Camada;
        };
        // The highest layer of the face is 7, so the first copy gets 8. Each copy then counts for
        // the next one, giving 9 and 10.
        const TEsperado esperados[] = {{0.32, 8}, {0.34, 9}, {0.36, 10}};
        for (const TEsperado& esperado : esperados) {
            edicao->Colar();
            TElemento* colado = edicao->Unico();
            QVERIFY(colado != nullptr);
            QVERIFY(colado->Id().startsWith(QLatin1String("el_")));
            QCOMPARE(colado->X(), 0.8);
            QVERIFY(std::abs(colado->Y() - esperado.Y) < 1e-9);
            QCOMPARE(colado->Camada(), esperado.Camada);
        }
        QCOMPARE(edicao->Modelo().GetFace(TFace::fcFrente).size(), size_t(5));

        // Two elements pasted on the other face keep their relative layers.
        Executar(*edicao, QStringLiteral("sel:a soma:b copiar verso colar"));
        const TListaElementos& verso = edicao->Modelo().GetFace(TFace::fcVerso);
        QCOMPARE(verso.size(), size_t(2));
        QCOMPARE(verso[0]->Camada(), 0);
        QCOMPARE(verso[1]->Camada(), 3);
        QCOMPARE(verso[0]->X(), 0.8); // the copy's right edge is at the page's
        QCOMPARE(verso[1]->X(), 0.1);
        QVERIFY(std::abs(verso[1]->Y() - 0.12) < 1e-9);
        QCOMPARE(Ids(edicao->Selecionados()), (QStringList{verso[0]->Id(), verso[1]->Id()}));
        // Nothing selected: the clipboard stays.
        edicao->Selecionar(nullptr);
        // With nothing selected Copiar reports false and must not empty what was copied before.
        QVERIFY(!edicao->Copiar());
        QVERIFY(edicao->TemCopiados());
    }

    // Layers: the selection keeps its inner order and lands above (below) every other.
    void camadas_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("camadas"); // a, b, c
        // The lowest selected layer goes one above the face's highest: 9 + 1 = 10 for a. b is
        // raised by the same 7, from 5 to 12.
        QTest::newRow("a e b à frente") << "sel:a soma:b frente" << QList<int>{10, 12, 9};
        QTest::newRow("c para trás") << "sel:c tras" << QList<int>{3, 5, 2};
        // The highest selected layer goes one below the face's lowest: 3 - 1 = 2 for b. a drops by
        // the same 3, from 3 to 0. Selecting b first makes no difference.
        QTest::newRow("a e b para trás") << "sel:b soma:a tras" << QList<int>{0, 2, 9};
        QTest::newRow("sem seleção") << "frente tras" << QList<int>{3, 5, 9};
    }
    void camadas() {
        QFETCH(QString, script);
        QFETCH(QList<int>, camadas);
        auto edicao = NovaEdicao();
        Executar(*edicao, script);
        QList<int> lidas;
        for (const char* id : {"a", "b", "c"})
            lidas << Elemento(*edicao, QString::fromLatin1(id))->Camada();
        QCOMPARE(lidas, camadas);
    }

    // New elements: above all others, selected alone, one step; fields get their width and,
    // when floating, their caption and frame.
    void adicionar_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<bool>("suspenso");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<double>("largura");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("texto") << int(TTipoElemento::teTexto) << "" << false << "Texto" << 0.5
                               << "";
        // Widths are fractions of the page, so 18 mm on the 95 mm card is 18 / 95, about 0.19.
        QTest::newRow("campo uf") << int(TTipoElemento::teCampo) << "{{uf}}" << false << "{{uf}}"
                                  << 18.0 / 95 << "";
        QTest::newRow("campo suspenso")
            << int(TTipoElemento::teCampo) << "{{cpf}}" << true << "{{cpf}}"
            << LarguraDoCampo(QStringLiteral("{{cpf}}"), 10) / 95
            << TituloDoCampo(QStringLiteral("{{cpf}}"));
        QTest::newRow("imagem") << int(TTipoElemento::teImagem) << "https://x/y.png" << false
                                << "https://x/y.png" << 0.2 << "";
    }
    void adicionar() {
        QFETCH(int, tipo);
        QFETCH(QString, conteudo);
        QFETCH(bool, suspenso);
        QFETCH(QString, esperado);
        QFETCH(double, largura);
        QFETCH(QString, titulo);
        auto edicao = NovaEdicao();
        // Something is selected beforehand so that the check of Unico proves that the new element
        // replaced the selection instead of joining it.
        Executar(*edicao, QStringLiteral("sel:a"));
        TElemento* e = edicao->Adicionar(TTipoElemento(tipo), conteudo, suspenso);
        QCOMPARE(edicao->Unico(), e);
        // The new element must be the last of the face's list as well as the highest layer, 9 + 1
        // = 10.
        QCOMPARE(edicao->Modelo().GetFace(TFace::fcFrente).back().get(), e);
        QCOMPARE(e->Camada(), 10);
        QCOMPARE(e->Conteudo(), esperado);
        QVERIFY2(std::abs(e->Largura() - largura) < 1e-6,
                 qPrintable(QString::number(e->Largura())));
        QCOMPARE(e->Dados().Texto(QStringLiteral("tituloCampo")), titulo);
        QCOMPARE(e->Estilo().Logico(QStringLiteral("tituloSuspenso")), suspenso);
        // A frame of width 2 with radius 4 is expected only on the floating field; the other rows
        // must read 0.
        QCOMPARE(e->Estilo().Numero(QStringLiteral("borderWidth")), suspenso ? 2.0 : 0.0);
        QCOMPARE(e->Estilo().Numero(QStringLiteral("borderRadius")), suspenso ? 4.0 : 0.0);
        QCOMPARE(edicao->Posicao(), 1);
        edicao->Desfazer();
        QCOMPARE(edicao->Modelo().GetFace(TFace::fcFrente).size(), size_t(3));
    }

    // Changing the field of the one selected field; its width stays inside the page.
    void trocarCampo_data() {
        QTest::addColumn<QString>("selecao");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<double>("largura");
        QTest::addColumn<int>("posicao");
        QTest::newRow("uf") << "sel:c" << 0.1 << "{{uf}}" << 18.0 / 95 << 1;
        // From x 0.9 only 0.1 of the page is left, so the width of the field is cut to that.
        QTest::newRow("junto à borda") << "sel:c" << 0.9 << "{{nome}}" << 0.1 << 1;
        // The element starts beyond the right edge, where the room left is 1 - 1.2 = -0.2. The
        // width must stop at the minimum of 0.02 and not become negative.
        QTest::newRow("fora da página") << "sel:c" << 1.2 << "{{uf}}" << 0.02 << 1;
        // In this row and the next the selection is not exactly one field, so c must keep its
        // content and its width of 0.4, and no step may appear.
        QTest::newRow("dois selecionados") << "sel:c soma:a" << 0.1 << "{{uf}}" << 0.4 << 0;
        QTest::newRow("não é campo") << "sel:a" << 0.1 << "{{uf}}" << 0.4 << 0;
    }
    void trocarCampo() {
        QFETCH(QString, selecao);
        QFETCH(double, x);
        QFETCH(QString, conteudo);
        QFETCH(double, largura);
        QFETCH(int, posicao);
        TJson documento = LerJson(QString::fromUtf8(CCartao));
        documento["elementosFrente"][2]["x"] = x;
        auto edicao = NovaEdicao(JsonParaTexto(documento.dump()));
        Executar(*edicao, selecao);
        edicao->TrocarCampo(conteudo);
        const TElemento* c = Elemento(*edicao, QStringLiteral("c"));
        // posicao also tells whether the change was accepted: 0 means that the old content must
        // still be there.
        QCOMPARE(c->Conteudo(), posicao ? conteudo : QStringLiteral("{{nome}}"));
        QVERIFY2(std::abs(c->Largura() - largura) < 1e-6,
                 qPrintable(QString::number(c->Largura())));
        QCOMPARE(edicao->Posicao(), posicao);
    }

    // Which operations notify, and how often.
    void avisos_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("avisos");
        QTest::newRow("selecionar") << "sel:a" << 1;
        // Registrar notifies even when the text is unchanged and no step is made, so a listener
        // cannot take a notice as proof of a new step.
        QTest::newRow("registrar sem mudança") << "fonte:12" << 1;
        QTest::newRow("copiar") << "copiar" << 0;
        // Only the first word changes the face. Setting the face that is already shown must stay
        // silent.
        QTest::newRow("mesma face") << "verso verso" << 1;
        QTest::newRow("desfazer sem passos") << "desfazer refazer" << 0;
        QTest::newRow("descartar") << "descartar" << 1;
        QTest::newRow("salvou") << "salvou" << 1;
        QTest::newRow("colar vazio, camadas sem seleção") << "colar frente tras" << 0;
    }
    void avisos() {
        QFETCH(QString, script);
        QFETCH(int, avisos);
        auto edicao = NovaEdicao();
        int contados = 0;
        const TEdicao* remetente = nullptr;
        // Installed before the script runs, so notices from each word are counted. The last sender
        // is kept to check that the state passes itself to the callback.
        edicao->AoMudar = [&](TEdicao& AEdicao) {
            ++contados;
            remetente = &AEdicao;
        };
        Executar(*edicao, script);
        QCOMPARE(contados, avisos);
        if (avisos > 0)
            QCOMPARE(remetente, edicao.get());
    }
};

// Creates a main with a QCoreApplication, so the tests run without a display. The .moc include
// below is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TTesteGraficaEdicao)
#include "tGraficaEdicao.moc"
