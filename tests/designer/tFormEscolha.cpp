// The designer's choosers: the field chooser's filter, keys and preselection, the base's Enter
// and Escape, and the member chooser against the local backend.

#include "app/uContexto.h"
#include "designer/uFormEscolha.h"
#include "members/uListaSocios.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// Returns -1 for a key the catalogue lacks. Filtro leans on that: its order check starts from -1
// and wants a strictly greater index, so an unknown key fails there.
int IndiceNoCatalogo(const QString& AChave) {
    const QList<TCampoGrafica>& campos = CamposGrafica();
    for (int i = 0; i < campos.size(); ++i)
        if (campos[i].Chave == AChave)
            return i;
    return -1;
}

// Builds one search index document whose path ends in the same id as its representadoId field.
// nomeParts and statusMatricula are the same in every entry, so members differ only in id, name,
// search name and CPF digits.
TJson Entrada(const char* AId, const char* ANome, const char* ABusca, const char* ACpf) {
    return Documento(QStringLiteral("search_index_representados/") + QString::fromLatin1(AId),
                     {{"representadoId", AId},
                      {"nome", ANome},
                      {"nomeBusca", ABusca},
                      {"nomeParts", TJson::array({"x"})},
                      {"cpfDigits", ACpf},
                      {"statusMatricula", "Ativo"}});
}

} // namespace

class TTesteFormEscolha : public QObject {
    Q_OBJECT

private slots:
    // The column names and types must match the QFETCH calls in Filtro. selecionado is separate
    // from primeiro because blank text lists rows without selecting one, which the last row
    // covers.
    void Filtro_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("primeiro"); // empty: no rows
        QTest::addColumn<bool>("selecionado");
        QTest::newRow("cpf") << "cpf" << "{{cpf}}" << true;
        QTest::newRow("maiúsculas e espaços") << "  CPF " << "{{cpf}}" << true;
        QTest::newRow("acentos") << "matricula" << "{{matricula}}" << true;
        QTest::newRow("pela chave") << "{{dataNasc" << "{{dataNasc}}" << true;
        QTest::newRow("nada") << "xyzzy" << "" << false;
        // The expected first key is read from the catalogue itself, so reordering the fields does
        // not break this row.
        QTest::newRow("vazio") << "" << CamposGrafica().constFirst().Chave << false;
    }
    void Filtro() {
        QFETCH(QString, texto);
        QFETCH(QString, primeiro);
        QFETCH(bool, selecionado);
        TFormCampo form({});
        // The results are read straight after setText, without running the event loop, so the
        // filter has to be applied synchronously.
        form.Busca()->Edicao()->setText(texto);
        if (primeiro.isEmpty()) {
            QVERIFY(form.Achados().isEmpty());
        } else {
            QVERIFY(!form.Achados().isEmpty());
            QCOMPARE(form.Achados().constFirst().Chave, primeiro);
        }
        QCOMPARE(form.Lista()->Quantidade(), int(form.Achados().size()));
        // Typed text that matches selects row 0 at once; no match and blank text both leave -1,
        // and then Escolhido is empty and the action disabled.
        QCOMPARE(form.Lista()->Selecionado(), selecionado ? 0 : -1);
        QCOMPARE(form.Escolhido(), selecionado ? primeiro : QString());
        QCOMPARE(form.Confirmar()->isEnabled(), selecionado);
        if (texto.trimmed().isEmpty())
            QCOMPARE(form.Achados().size(), CamposGrafica().size());
        // Catalogue order: every entry shown matches, and the order is kept.
        int anterior = -1;
        for (const TCampoGrafica& c : form.Achados()) {
            const int i = IndiceNoCatalogo(c.Chave);
            // Strictly greater, so a repeated entry fails as well as one out of order.
            QVERIFY(i > anterior);
            anterior = i;
            // Both sides go through FormaDeBusca, as the raw strings differ in case or accents.
            // Title and key are joined, so a match in either counts, and blank text passes for
            // every entry.
            QVERIFY(FormaDeBusca(c.Titulo + QLatin1Char(' ') + c.Chave)
                        .contains(FormaDeBusca(texto)));
        }
    }

    void Textos() {
        TFormCampo campo({});
        QCOMPARE(campo.windowTitle(), QStringLiteral("Campo do cadastro"));
        QCOMPARE(campo.Confirmar()->Caption(), QStringLiteral("Usar este campo"));
        QCOMPARE(campo.Cancelar()->Caption(), QStringLiteral("Cancelar"));
        QCOMPARE(campo.Busca()->Caption(), QStringLiteral("Buscar campo"));
        QCOMPARE(campo.Lista()->AlturaItem(), Escala(52));
        // The buttons' places in the 520 × 600 client.
        QCOMPARE(campo.size(), QSize(Escala(520), Escala(600)));
        // The position is measured from the right and bottom edges. With a scale of 1 the button
        // starts at 520 - 176 = 344 and 600 - 58 = 542, and its 160 × 42 size leaves a margin of
        // 16 on both sides.
        QCOMPARE(campo.Confirmar()->geometry(),
                 QRect(campo.width() - Escala(176), campo.height() - Escala(58), Escala(160),
                       Escala(42)));
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. With a scale of 1
        // Cancelar ends at 344 - 12 = 332.
        QCOMPARE(campo.Cancelar()->geometry().right() + 1,
                 campo.Confirmar()->x() - Escala(12));
        // bottom() is inclusive too: with a scale of 1 the list ends at 542 - 14 = 528.
        QCOMPARE(campo.Lista()->geometry().bottom() + 1,
                 campo.Confirmar()->y() - Escala(14));
    }

    // Up and Down in the search field move by one, clamped to the list.
    void Setas() {
        TFormCampo form({});
        QLineEdit* edicao = form.Busca()->Edicao();
        edicao->setText(QStringLiteral("nome"));
        const int n = int(form.Achados().size());
        // Two presses of Down must reach row 2 without being clamped, so the text has to match at
        // least three fields.
        QVERIFY(n >= 3);
        QCOMPARE(form.Lista()->Selecionado(), 0);
        QTest::keyClick(edicao, Qt::Key_Up);
        QCOMPARE(form.Lista()->Selecionado(), 0);
        QTest::keyClick(edicao, Qt::Key_Down);
        QTest::keyClick(edicao, Qt::Key_Down);
        QCOMPARE(form.Lista()->Selecionado(), 2);
        QTest::keyClick(edicao, Qt::Key_Up);
        QCOMPARE(form.Lista()->Selecionado(), 1);
        QCOMPARE(form.Escolhido(), form.Achados()[1].Chave);
        // From row 1 the last row takes n - 2 presses, so the remaining four push against the end
        // and must neither wrap nor clear the selection.
        for (int i = 0; i < n + 2; ++i)
            QTest::keyClick(edicao, Qt::Key_Down);
        QCOMPARE(form.Lista()->Selecionado(), n - 1);
        // Nothing selected (empty text): Down starts at the first.
        edicao->clear();
        QCOMPARE(form.Lista()->Selecionado(), -1);
        QTest::keyClick(edicao, Qt::Key_Down);
        QCOMPARE(form.Lista()->Selecionado(), 0);
        // A row picked with the arrows enables the action even though the search text is still
        // empty.
        QVERIFY(form.Confirmar()->isEnabled());
    }

    // The current key is selected at start, two rows below the top; an unknown one selects
    // nothing.
    void Preselecao() {
        const QString chave = QStringLiteral("{{cidade}}");
        const int i = IndiceNoCatalogo(chave);
        // With an index of 2 or less the expected top would be 0 or below, which a list that never
        // scrolled could also satisfy.
        QVERIFY(i > 2);
        TFormCampo form(chave);
        form.show();
        QCOMPARE(form.Lista()->Selecionado(), i);
        QCOMPARE(form.Lista()->Topo(), i - 2);
        QCOMPARE(form.Escolhido(), chave);
        QVERIFY(form.Confirmar()->isEnabled());
        TFormCampo nenhum(QStringLiteral("{{naoExiste}}"));
        QCOMPARE(nenhum.Lista()->Selecionado(), -1);
        QVERIFY(!nenhum.Confirmar()->isEnabled());
    }

    // Pedir: confirmation replaces the key, cancelling keeps it.
    void Pedir() {
        // AoExecutar plays the user: it receives the dialog that Pedir opens, and its return value
        // is the dialog's result.
        TDialogosTeste caixas;
        QStringList vistos;
        caixas.AoExecutar = [&](QDialog& AJanela) {
            // The cast is unchecked, so this function may only run for a TFormCampo.
            auto& form = static_cast<TFormCampo&>(AJanela);
            // Recorded before the text changes the selection, to show that Pedir opens the form on
            // the caller's current key.
            vistos << form.Escolhido();
            form.Busca()->Edicao()->setText(QStringLiteral("rg"));
            return int(QDialog::Accepted);
        };
        QString chave = QStringLiteral("{{cpf}}");
        QVERIFY(TFormCampo::Pedir(chave, caixas));
        QCOMPARE(vistos, QStringList{QStringLiteral("{{cpf}}")});
        // The expected key comes from a fresh form given the same text, so the test does not
        // depend on which field matches first.
        QCOMPARE(chave, PrimeiroPara(QStringLiteral("rg")));
        caixas.AoExecutar = [](QDialog&) { return int(QDialog::Rejected); };
        const QString antes = chave;
        QVERIFY(!TFormCampo::Pedir(chave, caixas));
        QCOMPARE(chave, antes);
        // Accepted with nothing selected is no choice.
        caixas.AoExecutar = [](QDialog& AJanela) {
            // Text without a match drops the preselected row, so the dialog is accepted while
            // Escolhido is empty. Pedir must then return false and leave the key alone.
            static_cast<TFormCampo&>(AJanela).Busca()->Edicao()->setText(QStringLiteral("xyzzy"));
            return int(QDialog::Accepted);
        };
        QVERIFY(!TFormCampo::Pedir(chave, caixas));
        QCOMPARE(chave, antes);
    }

    // Enter confirms only with the action enabled; on a focused button it is the button's;
    // Escape cancels.
    void Teclado() {
        {
            TFormCampo form({});
            form.show();
            form.Busca()->Edicao()->setText(QStringLiteral("xyzzy"));
            QTest::keyClick(form.Busca()->Edicao(), Qt::Key_Return);
            QVERIFY(form.isVisible());
            // A dialog that has not finished also reports Rejected, so it is the visibility check
            // before this that shows Enter was ignored.
            QCOMPARE(form.result(), int(QDialog::Rejected));
            form.Busca()->Edicao()->setText(QStringLiteral("cpf"));
            QTest::keyClick(form.Busca()->Edicao(), Qt::Key_Return);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!form.isVisible());
        }
        {
            // The preselected key enables Confirmar, so Enter could confirm here; Rejected shows
            // that the focused button took it instead.
            TFormCampo form(QStringLiteral("{{cpf}}"));
            form.show();
            form.Cancelar()->setFocus();
            QTest::keyClick(form.Cancelar(), Qt::Key_Return);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!form.isVisible());
        }
        {
            TFormCampo form(QStringLiteral("{{cpf}}"));
            form.show();
            // Rejected is the initial result, so it is set to Accepted first; otherwise the check
            // below would pass even if Escape did not reject.
            form.setResult(QDialog::Accepted);
            QTest::keyClick(form.Busca()->Edicao(), Qt::Key_Escape);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!form.isVisible());
        }
    }

    // The member chooser: "Gerar" only once a member with an id is chosen; Pedir hands it over.
    void Socio() {
        // Declared before the context that uses its session, and so destroyed after it.
        TAmbienteServidor ambiente(TJson::array(
            {Entrada("ana", "Ana Souza", "ana souza", "52998224725"),
             Entrada("bruno", "Bruno Lima", "bruno lima", "11144477735")}));
        TContexto contexto(ambiente.Sessao);
        // Kept here as well as given to the context, so that AoExecutar can be set later for the
        // Pedir calls.
        auto caixas = std::make_shared<TDialogosTeste>();
        contexto.DefinirDialogos(caixas);
        {
            TFormSocio form(contexto);
            QCOMPARE(form.windowTitle(), QStringLiteral("Gerar para qual sócio?"));
            QCOMPARE(form.Confirmar()->Caption(), QStringLiteral("Gerar"));
            form.show();
            // The members arrive while the event loop runs, so the test polls for up to 20 seconds
            // before it reads the list.
            QTRY_VERIFY_WITH_TIMEOUT(!form.Busca()->Carregando(), 20000);
            QCOMPARE(form.Busca()->Itens().size(), 2);
            QVERIFY(!form.Confirmar()->isEnabled());
            // Focus needs an active window. Where the platform gives focus to none, focusWindow()
            // is null and the check is waived.
            QVERIFY(form.Busca()->Campo()->Edicao()->hasFocus() || !QApplication::focusWindow());
            // A row without an id is no choice.
            form.Busca()->AoEscolher(TSocioResumo{});
            QVERIFY(!form.Confirmar()->isEnabled());
            form.Busca()->Escolher(1);
            QVERIFY(form.Confirmar()->isEnabled());
            QCOMPARE(form.Socio().Id, QStringLiteral("bruno"));
        }
        {
            // Enter in the search chooses the member found, a second Enter confirms.
            TFormSocio form(contexto);
            form.show();
            QTRY_VERIFY_WITH_TIMEOUT(!form.Busca()->Carregando(), 20000);
            QLineEdit* edicao = form.Busca()->Campo()->Edicao();
            edicao->setText(QStringLiteral("ana"));
            form.Busca()->AplicarAgora();
            // Waits again, as the list may still hold both members until the new search is done.
            QTRY_VERIFY_WITH_TIMEOUT(!form.Busca()->Carregando(), 20000);
            QCOMPARE(form.Busca()->Itens().size(), 1);
            QTest::keyClick(edicao, Qt::Key_Return);
            QCOMPARE(form.Socio().Id, QStringLiteral("ana"));
            QVERIFY(form.Confirmar()->isEnabled());
            // The first Enter must only choose; if it also confirmed, the dialog would already be
            // closed here.
            QVERIFY(form.isVisible());
            QTest::keyClick(edicao, Qt::Key_Return);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!form.isVisible());
        }
        caixas->AoExecutar = [](QDialog& AJanela) {
            auto& form = static_cast<TFormSocio&>(AJanela);
            form.show();
            // A load that times out counts as a cancel, so Pedir returns false and the test fails
            // instead of choosing from an unfinished list.
            if (!QTest::qWaitFor([&] { return !form.Busca()->Carregando(); }, 20000))
                return int(QDialog::Rejected);
            form.Busca()->Escolher(0);
            return int(QDialog::Accepted);
        };
        TSocioResumo socio;
        QVERIFY(TFormSocio::Pedir(contexto, socio));
        QCOMPARE(socio.Id, QStringLiteral("ana"));
        QCOMPARE(socio.Nome, QStringLiteral("Ana Souza"));
        caixas->AoExecutar = [](QDialog&) { return int(QDialog::Rejected); };
        TSocioResumo outro;
        QVERIFY(!TFormSocio::Pedir(contexto, outro));
        // Cancelling must leave the caller's member as it was, here still without an id.
        QVERIFY(outro.Id.isEmpty());
    }

private:
    // Gives the key a new form selects for the text, or an empty string when nothing matches.
    static QString PrimeiroPara(const QString& ATexto) {
        TFormCampo form({});
        form.Busca()->Edicao()->setText(ATexto);
        return form.Escolhido();
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TTesteFormEscolha)
#include "tFormEscolha.moc"
