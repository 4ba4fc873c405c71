// The documents page and the completion dialog against the local backend: documents by
// permission, signatures and witnesses, payments, the fields the register lacks, the date.

#include "app/uContexto.h"
#include "documents/uFormCompletar.h"
#include "documents/uPaginaDocumentos.h"
#include "members/uListaSocios.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/documents/uAjudaDocumentos.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Every payment belongs to "ana", is paid by Pix and is not reversed. The cases vary the month,
// the receipt number, the date and the amount.
TJson Recebimento(const char* AReferencia, const char* ANumero, const char* AData, double AValor) {
    return {{"representadoId", "ana"}, {"referencia", AReferencia}, {"reciboNumero", ANumero},
            {"dataPagamento", AData},  {"formaPagamento", "Pix"},   {"valorRecebido", AValor},
            {"estornado", false}};
}

// The data is shaped for the cases below. r1 and r2 share receipt 101 and its date, so three
// records must show as two payments, the older worth 20 + 20 = 40. "bruno" has no payment, no RG
// and no appeal, which gives the empty paths. The appeal stored in a1 is what recursoPreenchido
// expects to find already filled in. Changing a value here means changing the expected texts too.
TJson Documentos() {
    return TJson::array(
        {Documento(QStringLiteral("settings/configuracoes"),
                   {{"EMPRESA", "Colônia de Pescadores Z-19"},
                    {"CNPJ", "12.345.678/0001-90"},
                    {"PRESIDENTE", "José Carlos da Silva"},
                    {"CPF", "98765432100"},
                    {"CIDADE", "Penedo"},
                    {"UF", "AL"}}),
         Documento(QStringLiteral("representados/ana"), {{"nome", "Ana Beatriz Souza"},
                                                         {"cpf", "529.982.247-25"},
                                                         {"rg", "1234567"},
                                                         {"cidade", "Penedo"},
                                                         {"uf", "AL"}}),
         Documento(QStringLiteral("representados/bruno"),
                   {{"nome", "Bruno Lima"}, {"cpf", "111.444.777-35"}}),
         Documento(QStringLiteral("recebimentos/r1"),
                   Recebimento("2026-01", "101", "2026-01-10", 20)),
         Documento(QStringLiteral("recebimentos/r2"),
                   Recebimento("2026-02", "101", "2026-01-10", 20)),
         Documento(QStringLiteral("recebimentos/r3"),
                   Recebimento("2026-03", "102", "2026-03-08", 25)),
         Documento(QStringLiteral("documentos_emitidos/a1"),
                   {{"representadoId", "ana"},
                    {"documentType", "recurso_administrativo_seguro_defeso"},
                    {"motivoIndeferimentoTexto", "Sem RGP no período"},
                    {"razoesRecurso", "O RGP foi pedido em 2025."},
                    {"updatedAt", "2026-01-01T10:00:00.000Z"}})});
}

// The name is decoded as UTF-8 because cases pass accented names such as "Ninguém"; the ids are
// plain ASCII.
TSocioResumo Resumo(const char* AId, const char* ANome) {
    TSocioResumo s;
    s.Id = QString::fromLatin1(AId);
    s.Nome = QString::fromUtf8(ANome);
    return s;
}

// One tenant for the whole test: an administrator and a user of documents only.
struct TServidorDocumentos {
    // The members are built in this order and destroyed in reverse, so the server outlives the
    // tenant and the client that the constructor makes from it.
    TServidorTeste Servidor;
    TTenantTeste Tenant;
    std::shared_ptr<TZuviApi> Api;

    TServidorDocumentos() {
        // qFatal ends the whole run here, since every case opens a page with a session on this
        // server.
        if (!Servidor.Disponivel())
            qFatal("local backend not available: %s", qPrintable(Servidor.Erro()));
        TUsuarioPedido documentos;
        documentos.Login = QStringLiteral("documentos");
        documentos.Perfil = QStringLiteral("consulta");
        // This user may read members and generate documents but has no permission for payments.
        // That is why the second data row expects no "Recibo" and zero receipts.
        documentos.Permissoes = {QStringLiteral("representados.ler"),
                                 QStringLiteral("documentos.gerar")};
        Tenant = Servidor.NovoTenant({TUsuarioPedido{QStringLiteral("admin")}, documentos},
                                     Documentos());
        Api = std::make_shared<TZuviApi>(Servidor.Endereco(), Servidor.ArquivoCa());
    }
    // Gives a new session on each call, while the API client is shared. The login must be one of
    // the two created above, because the password is looked up in the tenant by that login.
    std::shared_ptr<ISessao> Sessao(const QString& ALogin) {
        return std::make_shared<TSessao>(Api, Tenant.Codigo, ALogin, Tenant.Usuario(ALogin).Senha);
    }
};

// The static is built on the first call, which happens inside a case and so after the application
// object exists. All cases then share the same server and data, so a case must not rely on
// changing them.
TServidorDocumentos& Servidor() {
    static TServidorDocumentos servidor;
    return servidor;
}

// A page shown offscreen for one user; the preview only keeps the printed text.
struct TCena {
    // Contexto must stay declared before Pagina: members are initialised in declaration order, and
    // the page receives the context in its constructor. It is also destroyed after the page.
    TContexto Contexto;
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();
    TPaginaDocumentos Pagina;
    QStringList Impressos; // the text of every document shown
    QString Modelo;        // its report name

    explicit TCena(const QString& ALogin = QStringLiteral("admin"))
        : Contexto(Servidor().Sessao(ALogin)), Pagina(nullptr, Contexto) {
        // The test dialogs and the preview hook are set before the page is shown, so that whatever
        // the page opens goes to them from the start.
        Contexto.DefinirDialogos(Caixas);
        Pagina.AoMostrar = [this](const TRelatorio& ARelatorio) {
            Impressos << Palavras(TextoImpresso(ARelatorio));
            Modelo = ARelatorio.Nome;
        };
        Pagina.resize(1050, 704);
        Pagina.show();
        Pagina.Mostrar();
    }
    // Starts the load and runs the event loop until the page stops loading, for up to 20 seconds.
    // True means that the load ended, not that it worked: falhaAoCarregar gets true for a member
    // that does not exist.
    bool Carregar(const TSocioResumo& ASocio) {
        Pagina.Preparar(ASocio);
        return QTest::qWaitFor([&] { return !Pagina.Carregando(); }, 20000);
    }
    QStringList Titulos() const {
        QStringList titulos;
        for (const auto& d : Pagina.Visiveis())
            titulos << d->Titulo();
        return titulos;
    }
    // The completion dialogs the page ran: names asked, then answered by AResponder.
    void Responder(const std::function<int(TFormCompletar&)>& AResponder) {
        // The handler is copied into the lambda, so it stays usable after Responder returns. What
        // it captured by reference still belongs to the case and must live as long as dialogs can
        // run. A later call replaces the handler.
        Caixas->AoExecutar = [AResponder](QDialog& AJanela) {
            // The cast is checked at run time, so an unexpected dialog stops the run instead of
            // being answered as if it were the completion one.
            auto* form = dynamic_cast<TFormCompletar*>(&AJanela);
            if (!form)
                qFatal("a dialog other than the completion one");
            return AResponder(*form);
        };
    }
};

} // namespace

class TTestePaginaDocumentos : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each case and each data row. The "Recurso" template written by
    // recursoPreenchido lives on disk and would otherwise add a title to the lists compared in
    // documentosPorPermissao.
    void init() {
        // No entity templates from another case.
        QDir(TRepositorioModelos::PastaDoPrograma()).removeRecursively();
    }

    void documentosPorPermissao_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<int>("recibos");
        QTest::newRow("documents and fees")
            << "admin" << QStringList{"Filiação", "Residência", "Recibo", "Procuração"} << 2;
        QTest::newRow("documents only")
            << "documentos" << QStringList{"Filiação", "Residência", "Procuração"} << 0;
    }

    void documentosPorPermissao() {
        QFETCH(QString, login);
        QFETCH(QStringList, titulos);
        QFETCH(int, recibos);
        TCena cena(login);
        QCOMPARE(cena.Titulos(), titulos);
        // Clears the log once the page is open, so that the check on "recebimentos" looks at the
        // requests made from this load on.
        Servidor().Servidor.LimparRegistro();
        // The summary carries just "Ana". The full name expected next can only come from the
        // record on the server, which shows that the loaded data replaces the summary.
        QVERIFY(cena.Carregar(Resumo("ana", "Ana")));
        QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Ana Beatriz Souza"));
        QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("529.982.247-25"));
        QCOMPARE(cena.Pagina.Dados().Recibos.size(), recibos);
        // Without access to the fees the payments are never asked for.
        QCOMPARE(QString::fromStdString(Servidor().Servidor.Registro().dump())
                     .contains(QStringLiteral("recebimentos")),
                 recibos > 0);
        QCOMPARE(cena.Pagina.Escolhido()->Titulo(), QStringLiteral("Filiação"));
        QCOMPARE(cena.Pagina.Documentos()->Quantidade(), titulos.size());
    }

    void assinaturaETestemunhas() {
        TCena cena;
        QVERIFY(cena.Carregar(Resumo("ana", "Ana")));
        // Counts the visible fields over two witnesses with three fields each, so the result is 0
        // when all are hidden and 6 when all show. isVisibleTo judges visibility relative to the
        // page, whatever the state of the window.
        auto testemunhasVisiveis = [&] {
            int n = 0;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 3; ++j)
                    n += cena.Pagina.Testemunha(i, j)->isVisibleTo(&cena.Pagina) ? 1 : 0;
            return n;
        };
        QVERIFY(cena.Pagina.Assinatura(0)->isVisibleTo(&cena.Pagina));
        QVERIFY(cena.Pagina.Assinatura(0)->Marcada());
        QCOMPARE(cena.Pagina.TituloOpcoes()->text(), QStringLiteral("O sócio sabe assinar?"));
        QCOMPARE(testemunhasVisiveis(), 0);
        QCOMPARE(cena.Pagina.Testemunha(1, 0)->Caption(), QStringLiteral("Nome da 2ª testemunha"));

        QTest::mouseClick(cena.Pagina.Assinatura(1), Qt::LeftButton);
        QVERIFY(!cena.Pagina.SabeAssinar());
        QVERIFY(cena.Pagina.Assinatura(1)->Marcada() && !cena.Pagina.Assinatura(0)->Marcada());
        QCOMPARE(testemunhasVisiveis(), 6);
        // Square brackets mark expressions in the templates, as in the one written by
        // recursoPreenchido. A typed name that contains them must be printed as it is and not
        // evaluated.
        cena.Pagina.Testemunha(0, 0)->SetTexto(QStringLiteral("Pedro [Alves]"));
        // Eleven digits are printed grouped, as 123.456.789-01. The ten digits given to the second
        // witness do not fit that pattern and are expected exactly as typed.
        cena.Pagina.Testemunha(0, 2)->SetTexto(QStringLiteral("12345678901"));
        cena.Pagina.Testemunha(1, 0)->SetTexto(QStringLiteral("Rita Gomes"));
        cena.Pagina.Testemunha(1, 2)->SetTexto(QStringLiteral("1234567890"));
        cena.Pagina.CampoData()->SetTexto(QStringLiteral("05/03/2026"));
        cena.Pagina.Emitir();
        // Nothing to complete: no dialog; the witnessed template.
        QVERIFY(cena.Caixas->Mostradas.isEmpty());
        QCOMPARE(cena.Impressos.size(), 1);
        const QString texto = cena.Impressos.constFirst();
        QVERIFY(texto.contains(QStringLiteral("ASSINATURA DAS TESTEMUNHAS")));
        QVERIFY(texto.contains(QStringLiteral("Pedro [Alves]")));
        QVERIFY(texto.contains(QStringLiteral("123.456.789-01")));
        QVERIFY(texto.contains(QStringLiteral("1234567890")));
        QVERIFY(texto.contains(QStringLiteral("5 de Março de 2026")));
        // Still the member's own number and no "Saíram em branco" message, unlike in procuracao,
        // because no field was left blank.
        QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("529.982.247-25"));

        // The answer stays when another document is chosen and back.
        cena.Pagina.Selecionar(QStringLiteral("Residência"), cena.Pagina.SabeAssinar());
        QCOMPARE(testemunhasVisiveis(), 6);
        QTest::mouseClick(cena.Pagina.Assinatura(0), Qt::LeftButton);
        QCOMPARE(testemunhasVisiveis(), 0);
        // Prints again after the answer went back to "can sign". The text must lose the witnesses
        // although their fields were filled in earlier.
        cena.Pagina.Emitir();
        QVERIFY(!cena.Impressos.constLast().contains(QStringLiteral("TESTEMUNHAS")));
    }

    void pagamentos() {
        TCena cena;
        // The document is chosen before any member is loaded, so the button has to stay disabled
        // until the load brings a payment to print.
        QVERIFY(cena.Pagina.EscolherDocumento(QStringLiteral("Recibo")));
        QCOMPARE(cena.Pagina.TituloOpcoes()->text(), QStringLiteral("Escolha o pagamento"));
        QVERIFY(!cena.Pagina.BotaoEmitir()->isEnabled());
        QVERIFY(cena.Carregar(Resumo("ana", "Ana")));
        QVERIFY(cena.Pagina.Pagamentos()->isVisibleTo(&cena.Pagina));
        QVERIFY(!cena.Pagina.CampoData()->isVisibleTo(&cena.Pagina));
        QVERIFY(!cena.Pagina.Assinatura(0)->isVisibleTo(&cena.Pagina));
        QCOMPARE(cena.Pagina.Pagamentos()->Quantidade(), 2);
        QCOMPARE(cena.Pagina.Pagamentos()->Selecionado(), 0);
        QVERIFY(cena.Pagina.BotaoEmitir()->isEnabled());
        // The date field is hidden for a receipt, and the invalid text put in it must not stop the
        // printing: the date comes from the chosen payment. Compare dataInvalida, where the field
        // counts.
        cena.Pagina.CampoData()->SetTexto(QStringLiteral("não é data"));
        cena.Pagina.Emitir();
        QVERIFY(cena.Caixas->Mostradas.isEmpty());
        // The newest payment; its date is the document's.
        for (const char* trecho :
             {"Nº: 102", "R$ 25,00", "mensalidade de março de 2026", "Penedo - AL, 08/03/2026."})
            QVERIFY2(cena.Impressos.constLast().contains(QString::fromUtf8(trecho)), trecho);
        // Row 1 is receipt 101, made of r1 and r2. The amounts are added, 20 + 20 = 40, and both
        // months are named in one sentence.
        cena.Pagina.Pagamentos()->SetSelecionado(1);
        cena.Pagina.Emitir();
        for (const char* trecho :
             {"Nº: 101", "R$ 40,00", "mensalidades de janeiro e fevereiro de 2026", "10/01/2026"})
            QVERIFY2(cena.Impressos.constLast().contains(QString::fromUtf8(trecho)), trecho);

        // Loading a member without payments on the same page must undo the earlier state: the list
        // is hidden and the button disabled again.
        QVERIFY(cena.Carregar(Resumo("bruno", "Bruno")));
        QCOMPARE(cena.Pagina.TituloOpcoes()->text(),
                 QStringLiteral("Este sócio não tem pagamento registrado."));
        QVERIFY(!cena.Pagina.Pagamentos()->isVisibleTo(&cena.Pagina));
        QVERIFY(!cena.Pagina.BotaoEmitir()->isEnabled());
    }

    void procuracao() {
        TCena cena;
        QVERIFY(cena.Carregar(Resumo("ana", "Ana")));
        QVERIFY(cena.Pagina.EscolherDocumento(QStringLiteral("Procuração")));
        QVERIFY(!cena.Pagina.Assinatura(0)->isVisibleTo(&cena.Pagina));
        QVERIFY(cena.Pagina.Testemunha(0, 0)->isVisibleTo(&cena.Pagina));
        QCOMPARE(cena.Pagina.TituloOpcoes()->text(), QStringLiteral("Testemunhas"));
        QStringList pedidos;
        // The handler records every caption with its initial value, then answers the first field
        // alone. VIGENCIA is accepted while empty, which leads to the notice checked below.
        cena.Responder([&](TFormCompletar& AForm) {
            for (TCampoBase* campo : AForm.Campos())
                pedidos << campo->Caption() + QLatin1Char('=') + campo->Texto();
            AForm.Campos()[0]->SetTexto(QStringLiteral("7654321 SSP/AL"));
            return int(QDialog::Accepted);
        });
        cena.Pagina.Emitir();
        // The captions come from the same function as in the dialog, so a change of wording does
        // not break this case. The notice about blank fields uses the raw name VIGENCIA instead.
        const QString rg = RotuloDoComplemento(QStringLiteral("RG"));
        const QString vigencia = RotuloDoComplemento(QStringLiteral("VIGENCIA"));
        QCOMPARE(pedidos, (QStringList{rg + "=", vigencia + "="}));
        // What was left empty prints blank and is reported.
        QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("Saíram em branco: VIGENCIA"));
        QVERIFY(cena.Impressos.constLast().contains(QStringLiteral("7654321 SSP/AL")));

        // The entity's values stay for the next member.
        pedidos.clear();
        // The page is the same and the earlier handler is still in place. The RG typed for ana
        // must therefore come back as the initial value, while VIGENCIA, which was left empty, is
        // asked for empty again.
        QVERIFY(cena.Carregar(Resumo("bruno", "Bruno")));
        QCOMPARE(cena.Pagina.Escolhido()->Titulo(), QStringLiteral("Procuração"));
        cena.Pagina.Emitir();
        QCOMPARE(pedidos, (QStringList{rg + "=7654321 SSP/AL", vigencia + "="}));
        QVERIFY(cena.Impressos.constLast().contains(QStringLiteral("Bruno Lima")));

        // Cancelling prints nothing.
        const int impressos = int(cena.Impressos.size());
        // Replaces the handler, so the next dialog is cancelled. The count taken just before shows
        // that no document was added.
        cena.Responder([](TFormCompletar&) { return int(QDialog::Rejected); });
        cena.Pagina.Emitir();
        QCOMPARE(cena.Impressos.size(), impressos);
    }

    void recursoPreenchido() {
        // The template is written before the scene is built, since the page must already list it
        // when its titles are read. In the XML, &#34; stands for a double quote, so the first
        // expression reads [frxDBdsSocios."motivoRecurso"]. The " / " between the two expressions
        // explains the joined text expected at the end.
        GravarProprio(TRepositorioModelos(TRepositorioModelos::PastaDoPrograma()),
                      QStringLiteral("Recurso"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage "
                      "Name=\"P\"><TfrxReportTitle Name=\"T\" Height=\"200\"><TfrxMemoView "
                      "Name=\"M\" Width=\"600\" Height=\"60\" Text=\"[frxDBdsSocios.&#34;"
                      "motivoRecurso&#34;] / [frxDBdsSocios.&#34;razaoRecurso&#34;]\"/>"
                      "</TfrxReportTitle></TfrxReportPage></TfrxReport>");
        TCena cena;
        QVERIFY(cena.Titulos().contains(QStringLiteral("Recurso")));
        QVERIFY(cena.Carregar(Resumo("ana", "Ana")));
        QVERIFY(cena.Pagina.EscolherDocumento(QStringLiteral("Recurso")));
        QStringList pedidos;
        bool longos = true;
        cena.Responder([&](TFormCompletar& AForm) {
            for (TCampoBase* campo : AForm.Campos()) {
                pedidos << campo->Caption() + QLatin1Char('=') + campo->Texto();
                // Once one field turns out not to be a multi-line editor, this stays false for the
                // remaining ones.
                longos = longos && qobject_cast<QPlainTextEdit*>(campo->Editor());
            }
            return int(QDialog::Accepted);
        });
        cena.Pagina.Emitir();
        QCOMPARE(pedidos, (QStringList{"Motivo do recurso=Sem RGP no período",
                                       "Razões do recurso=O RGP foi pedido em 2025."}));
        QVERIFY(longos);
        QVERIFY(cena.Impressos.constLast().contains(
            QStringLiteral("Sem RGP no período / O RGP foi pedido em 2025.")));
        // Another member has no appeal of his own.
        pedidos.clear();
        QVERIFY(cena.Carregar(Resumo("bruno", "Bruno")));
        // The handler accepts without typing, so the empty values recorded here show that ana's
        // texts were not carried over, unlike the RG in procuracao.
        cena.Pagina.Emitir();
        QCOMPARE(pedidos, (QStringList{"Motivo do recurso=", "Razões do recurso="}));
    }

    void dataInvalida() {
        TCena cena;
        QVERIFY(cena.Carregar(Resumo("ana", "Ana")));
        // The text has the right shape, dd/mm/yyyy, but February has no day 31. The check must
        // therefore look at the calendar and not just at the format.
        cena.Pagina.CampoData()->SetTexto(QStringLiteral("31/02/2026"));
        cena.Pagina.Emitir();
        QCOMPARE(cena.Caixas->Avisos(),
                 QStringList{QStringLiteral("Data inválida. Use o formato dd/mm/aaaa.")});
        QVERIFY(cena.Impressos.isEmpty());
    }

    void falhaAoCarregar() {
        TCena cena;
        // No record has the id "ninguem". The failure has to show in two places: a general message
        // on the page and the specific reason in a warning box.
        QVERIFY(cena.Carregar(Resumo("ninguem", "Ninguém")));
        QCOMPARE(cena.Pagina.Aviso()->text(),
                 QStringLiteral("Não foi possível carregar os dados."));
        QCOMPARE(cena.Caixas->Avisos(), QStringList{QStringLiteral("Sócio não encontrado.")});
        QVERIFY(!cena.Pagina.BotaoEmitir()->isEnabled());
    }

    void intencao() {
        TCena cena;
        TChegada chegada;
        // The intent names the document and the arrival carries the member; the page has to apply
        // both.
        chegada.Intencao = TIntencao::Nova(TDestino::dsDocumento, QStringLiteral("Procuração"),
                                           QString(), QString());
        chegada.Socio = Resumo("bruno", "Bruno");
        cena.Pagina.Receber(chegada);
        // Receber starts the load by itself, so the case waits here and does not call Carregar,
        // which would prepare the member a second time.
        QVERIFY(QTest::qWaitFor([&] { return !cena.Pagina.Carregando(); }, 20000));
        QCOMPARE(cena.Pagina.Escolhido()->Titulo(), QStringLiteral("Procuração"));
        QCOMPARE(cena.Pagina.SocioAtual()->Id, QStringLiteral("bruno"));
        QCOMPARE(cena.Pagina.ListaVisivel(), cena.Pagina.Socios());
    }
};

QTEST_MAIN(TTestePaginaDocumentos)
#include "tPaginaDocumentos.moc"
