// The month grid: cell texts and colours by state, marks and totals across years, free versus
// open months, the consulted month, the whole-year toggle, the keyboard cursor and the fills.

#include "fees/uGradeMeses.h"

#include <QKeyEvent>
#include <QtTest>

namespace {

// Checks the month grid without a server, on a fixed set of months. Mes builds one month and Meses
// the set most tests display; Aplicar turns short action texts into calls on the grid, so that the
// table of marcas can describe whole sequences of clicks and year changes. The tests then compare
// marks, consulted month, totals, cursor, cell geometry and painted colours. The year is set and
// the months are displayed before any action, because displaying months clears the marks and the
// consulted month.
TMes Mes(const char* ARef, TSituacaoMes ASituacao, double AValor, double ASaldo,
         const char* AVencimento = "", const char* ARecebimento = "") {
    TMes m;
    m.Referencia = QString::fromLatin1(ARef);
    m.Situacao = ASituacao;
    m.Valor = Currency::DeDouble(AValor);
    m.Saldo = Currency::DeDouble(ASaldo);
    m.Vencimento = QString::fromLatin1(AVencimento);
    m.Recebimento = QString::fromLatin1(ARecebimento);
    return m;
}

// 2024-12 has no document; 2025: January owed, February paid, March open owing nothing, April
// exempt, the rest free; 2023 wholly paid.
TMeses Meses() {
    TMeses meses;
    // January is due in 2999, so it stays owed and not overdue whatever day the test runs. Its
    // balance of 40 differs from the usual 35, which lets the totals tell an owed month from a
    // free one.
    meses.Itens << Mes("2025-01", smAberta, 40, 40, "2999-01-10")
                << Mes("2025-02", smPaga, 35, 0, "2025-02-10", "p2")
                << Mes("2025-03", smAberta, 35, 0) << Mes("2025-04", smIsenta, 35, 0);
    // A year with nothing to receive, for the cases where the year toggle has nothing to mark.
    for (int m = 1; m <= 12; ++m)
        meses.Itens << Mes(qPrintable(Referencia(2023, m)), smPaga, 30, 0, "", "p23");
    return meses;
}

// The price of a free month in the totals; an owed month counts with its own balance.
const Currency ValorDoMes = Currency::DeReais(35);

// "ano:2024", "m:12" (a click), "alternar", "recebe:0", "consultar:2025-02".
void Aplicar(TGradeMeses& AGrade, const QStringList& AAcoes) {
    for (const QString& acao : AAcoes) {
        // The name is the part before the first colon and the argument what follows it. "alternar"
        // has no colon, so its argument is empty and unused. An unknown name aborts the run, so a
        // typing error in a table row can't pass as an action without effect.
        const QString nome = acao.section(QLatin1Char(':'), 0, 0);
        const QString arg = acao.section(QLatin1Char(':'), 1);
        if (nome == QLatin1String("ano"))
            AGrade.SetAno(arg.toInt());
        else if (nome == QLatin1String("m"))
            AGrade.Acionar(arg.toInt());
        else if (nome == QLatin1String("alternar"))
            AGrade.AlternarAno();
        else if (nome == QLatin1String("recebe"))
            AGrade.SetRecebe(arg == QLatin1String("1"));
        else if (nome == QLatin1String("consultar"))
            AGrade.Consultar(arg);
        else
            qFatal("ação desconhecida: %s", qPrintable(acao));
    }
}

// MesesDe(2025, {5, 7}) gives "2025-05" and "2025-07", in the order passed; the grid returns its
// marks sorted, so the lists must be passed in ascending order.
QStringList MesesDe(int AAno, std::initializer_list<int> AMeses) {
    QStringList refs;
    for (int m : AMeses)
        refs << Referencia(AAno, m);
    return refs;
}

} // namespace

// The _data slots supply the rows of the slot with the same name. Each test creates its own grid,
// so no marks or cursor carry over.
class TTesteGradeMeses : public QObject {
    Q_OBJECT

private slots:
    void textoECor_data() {
        QTest::addColumn<int>("situacao");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("cor");
        // Today is 2025-06-15.
        QTest::newRow("free") << int(smLivre) << 0.0 << ""
                              << "Livre" << CorApoio;
        QTest::newRow("paid") << int(smPaga) << 0.0 << ""
                              << "Pago" << CorSucesso;
        QTest::newRow("exempt") << int(smIsenta) << 0.0 << ""
                                << "Isento" << CorApoio;
        QTest::newRow("cancelled") << int(smCancelada) << 0.0 << ""
                                   << "Cancelado" << CorApoio;
        QTest::newRow("unknown") << int(smOutra) << 10.0 << ""
                                 << "Ver no app" << CorApoio;
        // Amounts use a point for thousands and a comma for decimals.
        QTest::newRow("open, thousands") << int(smAberta) << 1250.0 << "2025-06-20"
                                         << "Deve 1.250,00" << CorAlerta;
        // Without a due date an open month can't be late, so it stays orange.
        QTest::newRow("open, no due date") << int(smAberta) << 35.0 << ""
                                           << "Deve 35,00" << CorAlerta;
        // One day before the given today is enough to turn the month red.
        QTest::newRow("open, due before today") << int(smAberta) << 35.0 << "2025-06-14"
                                                << "Atraso 35,00" << CorErro;
        // The status wins over the date: it is shown as late although the due date is still to
        // come.
        QTest::newRow("overdue by status") << int(smVencida) << 20.5 << "2025-07-10"
                                           << "Atraso 20,50" << CorErro;
        // Due on the given day itself is not late yet; lateness starts the day after. The text
        // shows the balance of 17,50, not the full value of 35.
        QTest::newRow("partly paid") << int(smParcial) << 17.5 << "2025-06-15"
                                     << "Deve 17,50" << CorAlerta;
        // It owes nothing: neither orange nor red.
        QTest::newRow("open, balance zero") << int(smAberta) << 0.0 << "2025-01-10"
                                            << "Deve 0,00" << CorApoio;
    }
    // Today is passed in as a text, so the result doesn't depend on the clock.
    void textoECor() {
        QFETCH(int, situacao);
        QFETCH(double, saldo);
        QFETCH(QString, vencimento);
        QFETCH(QString, texto);
        QFETCH(QColor, cor);
        TMes mes = Mes("2025-06", TSituacaoMes(situacao), 35, saldo);
        mes.Vencimento = vencimento;
        QCOMPARE(TGradeMeses::TextoDoMes(mes, QStringLiteral("2025-06-15")), texto);
        QCOMPARE(TGradeMeses::CorDoMes(mes, QStringLiteral("2025-06-15")), cor);
    }

    void marcas_data() {
        QTest::addColumn<QStringList>("acoes"); // on 2025, months shown and receiving allowed
        QTest::addColumn<QStringList>("marcados");
        QTest::addColumn<QString>("consultado");
        QTest::addColumn<QString>("recebimento");
        QTest::addColumn<double>("total"); // with 35 as the month's value
        QTest::addColumn<bool>("temLivre");
        QTest::addColumn<bool>("anoMarcado");

        // December 2024 has no document and counts as free, 35, and January 2025 owes 40: 75 in
        // all. Marks made in one year survive the change to another.
        QTest::newRow("across years, free and owed")
            << QStringList{"ano:2024", "m:12", "ano:2025", "m:1"}
            << QStringList{"2024-12", "2025-01"} << ""
            << "" << 75.0 << true << false;
        // An owed month is marked but isn't free, so TemLivre stays false although the total is
        // 40.
        QTest::newRow("owed only: no free month")
            << QStringList{"m:1"} << QStringList{"2025-01"} << ""
            << "" << 40.0 << false << false;
        QTest::newRow("a second click unmarks") << QStringList{"m:5", "m:5"} << QStringList{} << ""
                                                << "" << 0.0 << false << false;
        // Clicked as 9, 5, 7 and returned as 5, 7, 9; three free months make 3 × 35 = 105.
        QTest::newRow("marks stay sorted")
            << QStringList{"m:9", "m:5", "m:7"} << MesesDe(2025, {5, 7, 9}) << ""
            << "" << 105.0 << true << false;
        QTest::newRow("a paid month is consulted and clears the marks")
            << QStringList{"m:1", "m:5", "m:2"} << QStringList{} << "2025-02"
            << "p2" << 0.0 << false << false;
        QTest::newRow("marking again leaves the consulted month")
            << QStringList{"m:2", "m:6"} << QStringList{"2025-06"} << ""
            << "" << 35.0 << true << false;
        // Consultar, unlike a click on a paid month, leaves the marks alone, and the year change
        // then drops only the consulted month.
        QTest::newRow("a year change leaves nothing consulted, the marks stay")
            << QStringList{"m:6", "consultar:2025-02", "ano:2024", "ano:2025"}
            << QStringList{"2025-06"} << ""
            << "" << 35.0 << true << false;
        QTest::newRow("open owing nothing: clears the marks, consults nothing")
            << QStringList{"m:5", "m:3"} << QStringList{} << ""
            << "" << 0.0 << false << false;
        QTest::newRow("exempt: consults nothing")
            << QStringList{"m:2", "m:4"} << QStringList{} << ""
            << "" << 0.0 << false << false;
        // February is consulted first so that there is something to clear when the click on May
        // marks nothing.
        QTest::newRow("without receiving a free month marks nothing, still clears")
            << QStringList{"m:2", "recebe:0", "m:5"} << QStringList{} << ""
            << "" << 0.0 << false << false;
        QTest::newRow("without receiving a paid month is still consulted")
            << QStringList{"recebe:0", "m:2"} << QStringList{} << "2025-02"
            << "p2" << 0.0 << false << false;
        // January's 40 plus eight free months, May to December, at 35: 40 + 280 = 320. February is
        // paid, March owes nothing and April is exempt, so all three are left out.
        QTest::newRow("the whole year: every receivable month")
            << QStringList{"alternar"} << MesesDe(2025, {1, 5, 6, 7, 8, 9, 10, 11, 12}) << ""
            << "" << 320.0 << true << true;
        // A partly marked year is completed, not cleared; only a fully marked one is unmarked by
        // the toggle.
        QTest::newRow("the whole year with one marked marks the rest")
            << QStringList{"m:7", "alternar"} << MesesDe(2025, {1, 5, 6, 7, 8, 9, 10, 11, 12}) << ""
            << "" << 320.0 << true << true;
        // The first toggle marks 2025, the second unmarks it, and December 2024 remains with its
        // 35.
        QTest::newRow("the whole year twice unmarks it, other years stay")
            << QStringList{"ano:2024", "m:12", "ano:2025", "alternar", "alternar"}
            << QStringList{"2024-12"} << ""
            << "" << 35.0 << true << false;
        QTest::newRow("the whole year clears the consulted month")
            << QStringList{"m:2", "alternar"} << MesesDe(2025, {1, 5, 6, 7, 8, 9, 10, 11, 12}) << ""
            << "" << 320.0 << true << true;
        // No receivable month is left unmarked in 2023, yet the year must not count as marked,
        // since there is nothing in it to mark.
        QTest::newRow("a year with nothing to receive is never marked")
            << QStringList{"ano:2023", "alternar"} << QStringList{} << ""
            << "" << 0.0 << false << false;
    }
    void marcas() {
        QFETCH(QStringList, acoes);
        QFETCH(QStringList, marcados);
        QFETCH(QString, consultado);
        QFETCH(QString, recebimento);
        QFETCH(double, total);
        QFETCH(bool, temLivre);
        QFETCH(bool, anoMarcado);
        TGradeMeses grade;
        grade.SetAno(2025);
        grade.Exibir(Meses());
        int mudou = 0;
        // Attached after the setup, so only the actions of the row are counted. The test asks for
        // at least one notification, not for an exact number.
        grade.AoMudar = [&mudou] { ++mudou; };
        Aplicar(grade, acoes);
        QCOMPARE(grade.Marcados(), marcados);
        QCOMPARE(grade.Consultado(), consultado);
        QCOMPARE(grade.RecebimentoConsultado(), recebimento);
        QCOMPARE(grade.Total(ValorDoMes), Currency::DeDouble(total));
        QCOMPARE(grade.TemLivre(), temLivre);
        QCOMPARE(grade.AnoMarcado(), anoMarcado);
        QVERIFY(mudou > 0);
    }

    // Displaying months again must drop both marks and consulted month but keep the year, since
    // the old selection may not fit the new data.
    void exibirLimpa() {
        TGradeMeses grade;
        grade.SetAno(2025);
        grade.Exibir(Meses());
        Aplicar(grade, {"m:6", "ano:2024", "m:12"});
        grade.SetAno(2025);
        // Consulting this way keeps the marks made above, so Exibir has both kinds of selection to
        // clear.
        grade.Consultar(QStringLiteral("2025-02"));
        QCOMPARE(grade.Consultado(), QStringLiteral("2025-02"));
        grade.Exibir(Meses());
        QVERIFY(grade.Marcados().isEmpty());
        QVERIFY(grade.Consultado().isEmpty());
        QCOMPARE(grade.Ano(), 2025);
        // Only a paid month is consulted.
        grade.Consultar(QStringLiteral("2025-01"));
        QVERIFY(grade.Consultado().isEmpty());
        QVERIFY(grade.TemAReceber());
        // TemAReceber follows the displayed year: 2025 has owed and free months, 2023 is wholly
        // paid.
        grade.SetAno(2023);
        QVERIFY(!grade.TemAReceber());
    }

    void teclas_data() {
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("marcados");
        QTest::addColumn<QString>("consultado");
        QTest::newRow("up from the first row does nothing")
            << QList<int>{Qt::Key_Up} << 1 << QStringList{} << "";
        QTest::newRow("left stops at january")
            << QList<int>{Qt::Key_Left} << 1 << QStringList{} << "";
        // Each step down adds 4, the number of columns: 1, 5, 9. A third step would give 13, so
        // the cursor stays.
        QTest::newRow("down twice, then no further")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 9 << QStringList{} << "";
        // The parentheses matter: they make 13 copies of the key, where braces would make a list
        // of two numbers. Right runs on from one row into the next and stops at 12.
        QTest::newRow("right stops at december")
            << QList<int>(13, Qt::Key_Right) << 12 << QStringList{} << "";
        QTest::newRow("right, down, up")
            << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Up} << 2 << QStringList{} << "";
        QTest::newRow("space marks the cursor's month")
            << QList<int>{Qt::Key_Down, Qt::Key_Space} << 5 << QStringList{"2025-05"} << "";
        // Enter acts like a click on the cursor's month: February is paid, so it is consulted
        // instead of marked.
        QTest::newRow("enter consults a paid month")
            << QList<int>{Qt::Key_Right, Qt::Key_Return} << 2 << QStringList{} << "2025-02";
    }
    void teclas() {
        QFETCH(QList<int>, teclas);
        QFETCH(int, cursor);
        QFETCH(QStringList, marcados);
        QFETCH(QString, consultado);
        TGradeMeses grade;
        grade.resize(480, 228);
        grade.show();
        grade.SetAno(2025);
        grade.Exibir(Meses());
        for (int tecla : teclas)
            QTest::keyClick(&grade, Qt::Key(tecla));
        QCOMPARE(grade.Cursor(), cursor);
        QCOMPARE(grade.Marcados(), marcados);
        QCOMPARE(grade.Consultado(), consultado);
    }

    void clique() {
        TGradeMeses grade;
        grade.resize(480, 228);
        grade.SetAno(2025);
        grade.show();
        grade.Exibir(Meses());
        // Column 3, row 2: July.
        QTest::mouseClick(&grade, Qt::LeftButton, {}, QPoint(300, 120));
        QCOMPARE(grade.Marcados(), QStringList{"2025-07"});
        QCOMPARE(grade.Cursor(), 7);
        // Both corner points lie in the margin outside the cells, yet they still map to the
        // nearest month, so a click near the edge isn't lost.
        QCOMPARE(grade.MesEm(QPoint(479, 227)), 12);
        QCOMPARE(grade.MesEm(QPoint(0, 0)), 1);
    }

    void preenchimentos() {
        TGradeMeses grade;
        grade.resize(480, 228);
        grade.SetAno(2025);
        grade.Exibir(Meses());
        // Marks May, so that marked, paid and free cells are all present in one picture.
        grade.Acionar(5);
        const QImage imagem = DesenharEmImagem(grade);
        // Reads one pixel near the lower right corner of the cell. The point must stay clear of
        // text and border, or the comparison would see their colour instead of the fill.
        auto fundo = [&](int AMes) {
            const QRect c = grade.Celula(AMes);
            return QColor(imagem.pixel(c.right() - 12, c.bottom() - 6));
        };
        QCOMPARE(fundo(5), CorSelecao);
        QCOMPARE(fundo(2), QColor(0xEE, 0xF4, 0xEE));
        QCOMPARE(fundo(6), CorBranca);
        // The cells share the control in a 4 × 3 grid, 3 in from each side.
        QCOMPARE(grade.Celula(1), QRect(QPoint(3, 3), QPoint(116, 72)));
        // Cells are 114 × 70 with gaps of 6. The fourth column starts at 3 + 3 × 120 = 363 and the
        // third row at 3 + 2 × 76 = 155. QRect includes both corner points, so the cell ends at
        // 476 and 224.
        QCOMPARE(grade.Celula(12), QRect(QPoint(363, 155), QPoint(476, 224)));
    }
};

// The grid is a widget, so the full application object is needed here, unlike in a test without
// windows.
QTEST_MAIN(TTesteGradeMeses)
#include "tGradeMeses.moc"
