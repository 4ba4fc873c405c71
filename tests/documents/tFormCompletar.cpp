// The completion dialog: its fields, its result, its keys.

#include "documents/uFormCompletar.h"
#include "tests/apoio/uDialogosTeste.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// Builds a new object on each call, so a test can edit one copy and compare it with an untouched
// one. "Barco" is left out on purpose: the dialog then has one name without a value.
TComplementos Iniciais() {
    TComplementos c;
    c.Definir(QStringLiteral("RG"), QStringLiteral("111 SSP/AL"));
    c.Definir(QStringLiteral("motivoRecurso"), QStringLiteral("Sem RGP"));
    return c;
}

const QStringList Nomes{QStringLiteral("RG"), QStringLiteral("motivoRecurso"),
                        QStringLiteral("Barco")};

} // namespace

class TTesteFormCompletar : public QObject {
    Q_OBJECT

private slots:
    void semNomesNaoPergunta() {
        TDialogosTeste dialogos;
        int executados = 0;
        // The comma expression counts the run, then yields Rejected. If the dialog ran for an
        // empty name list, both the count and the true result expected from Pedir would give it
        // away.
        dialogos.AoExecutar = [&](QDialog&) { return ++executados, int(QDialog::Rejected); };
        TComplementos campos = Iniciais();
        QVERIFY(TFormCompletar::Pedir({}, campos, dialogos));
        QCOMPARE(executados, 0);
        QCOMPARE(campos.Itens(), Iniciais().Itens());
    }

    void campos() {
        TFormCompletar form(Nomes, Iniciais());
        QCOMPARE(form.windowTitle(), QStringLiteral("Completar o documento"));
        QCOMPARE(form.width(), 520);
        QCOMPARE(form.Campos().size(), 3);
        QStringList legendas;
        for (TCampoBase* campo : form.Campos())
            legendas << campo->Caption() + QLatin1Char('=') + campo->Texto();
        QCOMPARE(legendas, (QStringList{"RG do presidente, com órgão emissor=111 SSP/AL",
                                        "Motivo do recurso=Sem RGP", "Barco="}));
        QVERIFY(qobject_cast<QLineEdit*>(form.Campos()[0]->Editor()));
        QVERIFY(qobject_cast<QPlainTextEdit*>(form.Campos()[1]->Editor()));
        // Fields from y = 90, the full width less 28 each side, 12 apart; the buttons 8 below.
        QCOMPARE(form.Campos()[0]->geometry(), QRect(28, 90, 464, 64));
        QCOMPARE(form.Campos()[1]->geometry(), QRect(28, 166, 464, 170));
        // Each top is the previous top plus its height plus the gap: 90 + 64 + 12 = 166, then 166
        // + 170 + 12 = 348. The buttons follow at 348 + 64 + 8 = 420.
        QCOMPARE(form.Campos()[2]->geometry(), QRect(28, 348, 464, 64));
        // The buttons are aligned to the right margin: 342 + 150 = 492 = 520 - 28. Cancelar ends
        // at 210 + 120 = 330, 12 before Continuar.
        QCOMPARE(form.Continuar()->geometry(), QRect(342, 420, 150, 42));
        QCOMPARE(form.Cancelar()->geometry(), QRect(210, 420, 120, 42));
        QCOMPARE(form.height(), 486);
    }

    void pedir_data() {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("confirmado");
        QTest::newRow("Continuar") << int(QDialog::Accepted) << true;
        QTest::newRow("Cancelar") << int(QDialog::Rejected) << false;
    }

    void pedir() {
        QFETCH(int, resposta);
        QFETCH(bool, confirmado);
        TDialogosTeste dialogos;
        dialogos.AoExecutar = [&](QDialog& AJanela) {
            auto& form = static_cast<TFormCompletar&>(AJanela);
            // The surrounding spaces are part of the case: the value read back further down is
            // expected without them.
            form.Campos()[0]->SetTexto(QStringLiteral("  222 SSP/PA "));
            form.Campos()[2]->SetTexto(QStringLiteral("Estrela do Mar"));
            return resposta;
        };
        TComplementos campos = Iniciais();
        QCOMPARE(TFormCompletar::Pedir(Nomes, campos, dialogos), confirmado);
        if (!confirmado) {
            // The handler has already typed into the fields by now, so this proves that a rejected
            // dialog leaves the caller's object as it was.
            QCOMPARE(campos.Itens(), Iniciais().Itens());
            return;
        }
        // The initial pairs, then one per name; the later ones win.
        QCOMPARE(campos.Itens().size(), 5);
        // Five pairs means that repeated names are kept: two initial ones plus three answers. The
        // lower-case "rg" also checks that the lookup ignores case, and it must find the later RG.
        QCOMPARE(campos.Valor(QStringLiteral("rg")), QStringLiteral("222 SSP/PA"));
        QCOMPARE(campos.Valor(QStringLiteral("motivoRecurso")), QStringLiteral("Sem RGP"));
        QCOMPARE(campos.Valor(QStringLiteral("Barco")), QStringLiteral("Estrela do Mar"));
    }

    void teclas() {
        {
            TFormCompletar form(Nomes, Iniciais());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(QApplication::focusWidget(), form.Campos()[0]->Editor());
            // Enter in the multi-line field is a new line.
            auto* memo = static_cast<QPlainTextEdit*>(form.Campos()[1]->Editor());
            memo->setFocus();
            // The cursor goes to the end first, so that the new line lands after "Sem RGP" and not
            // at the start of the text.
            memo->moveCursor(QTextCursor::End);
            QTest::keyClick(memo, Qt::Key_Return);
            QVERIFY(form.isVisible());
            QCOMPARE(memo->toPlainText(), QStringLiteral("Sem RGP\n"));
            // Enter in a one-line field confirms.
            form.Campos()[2]->Editor()->setFocus();
            QTest::keyClick(form.Campos()[2]->Editor(), Qt::Key_Return);
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        {
            // A second dialog is needed because the first one already holds the result Accepted
            // and has been closed by it.
            TFormCompletar form(Nomes, Iniciais());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTest::keyClick(form.Campos()[0]->Editor(), Qt::Key_Escape);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!form.isVisible());
        }
    }
};

// QTEST_MAIN creates the QApplication that widgets need before it runs the cases. The .moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TTesteFormCompletar)
#include "tFormCompletar.moc"
