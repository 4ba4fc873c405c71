// The fees page and its billing panels against the local backend: months received and shown
// paid with the new receipt consulted, receipts printed with their fields, reversals with and
// without a reason, a receipt refused because another client changed a month, fees received
// and sent again after a lost answer, the amounts as the office types them, the checks made
// before anything is sent, what a user who may not receive sees, and a write in flight holding
// the page until its outcome is shown.

#include "app/uContexto.h"
#include "app/uFormPrincipal.h"
#include "fees/uGradeMeses.h"
#include "fees/uPaginaMensalidades.h"
#include "fees/uPainelMeses.h"
#include "fees/uPainelTaxas.h"
#include "members/uListaSocios.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/documents/uAjudaDocumentos.h"
#include "tests/fees/uLivroCaixa.h"
#include "tests/fees/uPedidos.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"

#include <QDate>
#include <QLineEdit>

namespace {

// Dates in the fixtures hang on the running year instead of a fixed one, so "January owed", "next
// year free" and "five years ahead" keep their meaning whenever the tests run.
const int Ano = QDate::currentDate().year();

// The fixtures are built from std::string because TJson takes it directly. The result is also the
// stem of a month document's id: Ref(Ano, 1) + "_ana" is Ana's January.
std::string Ref(int AAno, int AMes) {
    return Referencia(AAno, AMes).toStdString();
}

QString Hoje() {
    return ExibirData(QDate::currentDate());
}

// Ana owes January of this year (charged by the backend); Bruno has nothing. AOutros adds more.
TJson Documentos(TJson AOutros = TJson::array()) {
    // MesCobrado gets 30 twice here, a charge of 30 with 30 still owed; the paid months further
    // down pass 30 and 0. The receipts expected for January follow from this balance.
    TJson docs = TJson::array(
        {Documento(QStringLiteral("representados/ana"),
                   SocioDoc("Ana Beatriz Souza", "529.982.247-25", "Inadimplente")),
         Documento(QStringLiteral("representados/bruno"), SocioDoc("Bruno Lima", "111.444.777-35")),
         Documento(
             QString::fromStdString("mensalidades/" + Ref(Ano, 1) + "_ana"),
             MesCobrado(Ref(Ano, 1).c_str(), "ana", "vencida", 30, 30,
                        {{"representadoNome", "Ana Beatriz Souza"}, {"cpf", "529.982.247-25"}}))});
    // Elements are appended one at a time, because pushing AOutros itself would nest an array
    // inside the list of documents. The default empty array adds nothing.
    for (const TJson& d : AOutros)
        docs.push_back(d);
    return docs;
}

// March of this year paid under receipt 1 and a fee under receipt 2, with their cash and audit
// entries, as another client of the ledger leaves them.
TJson PagoEmOutroLugar() {
    // Adding "-05" to the reference gives the payment date, which semPermissaoDeReceber expects to
    // read back as 05/03 of this year.
    const std::string marco = Ref(Ano, 3);
    const std::string mes = marco + "_ana";
    // The records have to agree with each other, since ConferirLivro goes over the whole ledger.
    // The month names payment r1, r1 names the month, and the cash and audit entries name r1. The
    // fee t1 has no document in recebimentos: its cash entry carries the receipt number itself.
    // The counter stands at 2, so the next receipt issued is number 3, as
    // taxaReenviadaDepoisDeRespostaPerdida expects.
    return TJson::array(
        {Documento(QString::fromStdString("mensalidades/" + mes),
                   MesCobrado(marco.c_str(), "ana", "paga", 30, 0,
                              {{"ultimoRecebimentoId", "r1"}, {"reciboNumero", "1"}})),
         Documento(QStringLiteral("recebimentos/r1"), {{"representadoId", "ana"},
                                                       {"mensalidadeId", mes},
                                                       {"referencia", marco},
                                                       {"reciboNumero", "1"},
                                                       {"dataPagamento", marco + "-05"},
                                                       {"formaPagamento", "PIX"},
                                                       {"valorRecebido", 30},
                                                       {"estornado", false}}),
         Documento(QStringLiteral("movimentos_caixa/mensalidade_r1"),
                   {{"tipo", "entrada"},
                    {"categoria", "Mensalidades"},
                    {"data", marco + "-05"},
                    {"valor", 30},
                    {"origem", "mensalidade"},
                    {"mensalidadeId", mes},
                    {"recebimentoId", "r1"},
                    {"representadoId", "ana"}}),
         Documento(QStringLiteral("auditoria_financeira/a1"),
                   {{"tipo", "recebimento_mensalidade"}, {"recebimentoId", "r1"}}),
         Documento(QStringLiteral("movimentos_caixa/t1"), {{"tipo", "entrada"},
                                                           {"categoria", "Segunda via"},
                                                           {"data", marco + "-06"},
                                                           {"valor", 15},
                                                           {"formaPagamento", "PIX"},
                                                           {"reciboNumero", "2"},
                                                           {"origem", "manual"},
                                                           {"representadoId", "ana"}}),
         Documento(QStringLiteral("auditoria_financeira/t1"),
                   {{"tipo", "movimento_caixa_criado"}, {"movimentoId", "t1"}}),
         Documento(QStringLiteral("contadores/recibos"), {{"ultimo", 2}})});
}

// The backend starts on the first call and is then shared by the whole run. Data does not mix,
// because each scene gets its own tenant, but the request log and the injected failures belong to
// the server. That is why tests clear the log before counting and TCena clears the failures when
// it ends. Without a backend no test can run, so the process stops at once.
TServidorTeste& Servidor() {
    static TServidorTeste servidor;
    if (!servidor.Disponivel())
        qFatal("local backend not available: %s", qPrintable(servidor.Erro()));
    return servidor;
}

// What the receipt data set held for one printed receipt, and the words printed.
struct TImpresso {
    // A copy of the values taken while the receipt is being shown. It stays as it was even if the
    // context's receipt data set is filled again later.
    QMap<QString, QString> Campos;
    QString Texto;
};

// A tenant of its own with an administrator and a user who may see the fees but not receive,
// and the page shown offscreen for one of them.
struct TCena {
    // The order of these members matters. Contexto is built from a session that needs Tenant and
    // Api, and Pagina is built on Contexto. Destruction runs in reverse, so the page is gone
    // before the context it uses.
    TTenantTeste Tenant;
    std::shared_ptr<TZuviApi> Api;
    TContexto Contexto;
    // Shared with the context, so a test can queue answers in Respostas and read what was shown in
    // Mostradas. Mostradas keeps growing until the test clears it, which is why tests with several
    // steps empty it between clicks.
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();
    TPaginaMensalidades Pagina;
    QList<TImpresso> Impressos;

    // The second user gets the two read permissions alone, so whatever the page hides from
    // "consulta" is hidden for want of permission to receive. It is static so that a test can make
    // a tenant without building a scene.
    static TTenantTeste NovoTenant(const TJson& ADocumentos) {
        TUsuarioPedido consulta;
        consulta.Login = QStringLiteral("consulta");
        consulta.Perfil = QStringLiteral("consulta");
        consulta.Permissoes = {QStringLiteral("representados.ler"),
                               QStringLiteral("mensalidades.ler")};
        return Servidor().NovoTenant({TUsuarioPedido{QStringLiteral("admin")}, consulta},
                                     ADocumentos);
    }
    // The password is looked up in the tenant by login, so ALogin must be one of the users made by
    // NovoTenant: "admin" or "consulta".
    static std::shared_ptr<ISessao> Sessao(const TTenantTeste& ATenant,
                                           const std::shared_ptr<TZuviApi>& AApi,
                                           const QString& ALogin) {
        return std::make_shared<TSessao>(AApi, ATenant.Codigo, ALogin,
                                         ATenant.Usuario(ALogin).Senha);
    }

    explicit TCena(const TJson& ADocumentos = Documentos(),
                   const QString& ALogin = QStringLiteral("admin"))
        : Tenant(NovoTenant(ADocumentos)),
          Api(std::make_shared<TZuviApi>(Servidor().Endereco(), Servidor().ArquivoCa())),
          Contexto(Sessao(Tenant, Api, ALogin)), Pagina(nullptr, Contexto) {
        // Set before the page is first shown, so that a message raised by the very first load is
        // already recorded in Caixas.
        Contexto.DefinirDialogos(Caixas);
        // Both panels are cast to their common base because the braced list needs a single element
        // type. Replacing AoMostrar brings the finished report here, where its fields and its text
        // are kept for the test. The lambda holds this, so the scene must stay where it was built.
        for (TPainelCobranca* painel : {static_cast<TPainelCobranca*>(Pagina.Meses()),
                                        static_cast<TPainelCobranca*>(Pagina.Taxas())})
            painel->AoMostrar = [this](const TRelatorio& ARelatorio) {
                TImpresso impresso;
                const TFonteDados& recibo = Contexto.Emissor()->Recibo();
                for (const QString& campo : recibo.Campos())
                    impresso.Campos[campo] = recibo.Valor(campo);
                impresso.Texto = Palavras(TextoImpresso(ARelatorio));
                Impressos << impresso;
            };
        Pagina.resize(1050, 704);
        Pagina.show();
        // Several tests ask which field has the focus, and Qt gives keyboard focus to a widget
        // only in the active window. A QVERIFY would merely return from the constructor and let
        // the test go on with a half-ready scene, so failure here ends the process.
        QApplication::setActiveWindow(&Pagina);
        if (!QTest::qWaitForWindowActive(&Pagina))
            qFatal("the page never became the active window");
        // Lets the first load finish before the test body starts. The result is not looked at
        // here, because Abrir waits again and reports a timeout to its caller.
        Pagina.Mostrar();
        Esperar();
    }
    // A test may leave early at a failed check with an injected failure still pending on the
    // shared server. Clearing it here keeps it from striking the next test.
    ~TCena() { Servidor().LimparFalhas(); }

    // Waits for loads and writes alike, since a write may be followed by a reload. qWaitFor keeps
    // the event loop running, so answers can arrive meanwhile; after 20 seconds it gives up and
    // returns false.
    bool Esperar() {
        return QTest::qWaitFor([this] { return !Pagina.Carregando() && !Pagina.Ocupado(); }, 20000);
    }
    // The name is passed empty on purpose: the page must fill it from the stored record. The id is
    // compared as well because a failed load also ends the wait, but leaves the page with no
    // member.
    bool Abrir(const char* AId = "ana") {
        Pagina.Escolher(QString::fromLatin1(AId), QString());
        return Esperar() && Pagina.Atual().Id == QLatin1String(AId);
    }
    TPainelMeses& Meses() const { return *Pagina.Meses(); }
    TPainelTaxas& Taxas() const { return *Pagina.Taxas(); }
    TGradeMeses& Grade() const { return *Pagina.Meses()->Grade(); }
    // Asks whether the control would show if the page were shown, so the answer covers hidden
    // parents inside the page, such as the panel of the other tab, without depending on the page's
    // own state.
    bool Visivel(const QWidget* AControle) const { return AControle->isVisibleTo(&Pagina); }
    // Marks month AMes of AAno.
    void Marcar(int AAno, int AMes) {
        // The year goes first because Acionar takes a month number within the year on display.
        // Marks made in other years stay, so calls for different years add up.
        Grade().SetAno(AAno);
        Grade().Acionar(AMes);
    }
    // A missing document comes back as a null TJson, so is_object() on the result tells whether
    // the document exists.
    TJson Ler(const QString& ARelativo) const {
        const std::optional<TJson> d = Api->Ler(Tenant.Caminho(ARelativo));
        return d ? *d : TJson();
    }
    TJson Mes(int AAno, int AMes) const {
        return Ler(QStringLiteral("mensalidades/%1_ana").arg(Referencia(AAno, AMes)));
    }
    // Read from the store and not from the page, so it shows what was really recorded. Tests check
    // Problemas first, because the totals mean little if the entries disagree.
    TBalanco Balanco() const { return ConferirLivro(*Api, Tenant.Caminho()); }
    // A picture of the ledger as text. Two equal pictures, before and after an action, show that
    // the action left it as it was.
    QString Livro() const { return Fotografar(*Api, Tenant.Caminho()); }
};

// The commits sent since the log was cleared.
int Commits() {
    // Reads do not count, so a load going on at the same time leaves the number alone. Call
    // LimparRegistro just before the action under test, or earlier commits are counted too.
    int n = 0;
    for (const TJson& r : Servidor().Registro())
        if (r["caminho"] == "/v1/store/commit")
            ++n;
    return n;
}

} // namespace

// Qt Test runs the private slots one by one, and each test builds its own tenant, so none relies
// on what another has written. A slot ending in _data fills a table first, and the test of the
// same name then runs once for each row.
class TTestePaginaMensalidades : public QObject {
    Q_OBJECT

private slots:
    void receberMeses();
    void receberNoAnoSeguinte();
    void soMesesCobradosDispensamOValor();
    void estornar();
    void totalMudado();
    void valores_data();
    void valores();
    void recusadosAntesDeEnviar_data();
    void recusadosAntesDeEnviar();
    void taxaReenviadaDepoisDeRespostaPerdida();
    void taxaCorrigidaDepoisDeFalha_data();
    void taxaCorrigidaDepoisDeFalha();
    void semPermissaoDeReceber();
    void paginaTrazEAbas();
    void falhaAoCarregar();
    void janelaEsperaOQueEstaGravando();
};

void TTestePaginaMensalidades::receberMeses() {
    TCena cena;
    QVERIFY(cena.Abrir());
    QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Ana Beatriz Souza"));
    QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("529.982.247-25"));
    TPainelMeses& meses = cena.Meses();
    QVERIFY(meses.Carregado());
    QCOMPARE(cena.Grade().Ano(), Ano);
    // The latest monthly amount is the default.
    QCOMPARE(meses.Valor()->Texto(), QStringLiteral("30,00"));
    QCOMPARE(meses.Data()->Texto(), Hoje());
    QCOMPARE(meses.Forma()->Texto(), QStringLiteral("Dinheiro"));
    QVERIFY(!meses.BotaoReceber()->isEnabled());

    // January brings its balance of 30 and February, which has no document yet, brings the 30,00
    // in the amount field: 60,00 together.
    cena.Marcar(Ano, 1);
    cena.Marcar(Ano, 2);
    QCOMPARE(meses.BotaoReceber()->Caption(), QStringLiteral("Receber R$ 60,00"));
    QCOMPARE(meses.TextoDoResumo(), QStringLiteral("janeiro e fevereiro de %1").arg(Ano));
    meses.Forma()->Escolher(QStringLiteral("PIX"));
    meses.Observacao()->SetTexto(QStringLiteral("Pago no balcão"));
    // The click returns with the write still under way. The checks that follow must come before
    // Esperar, because waiting lets the answer in and ends the state they look at.
    meses.BotaoReceber()->Clicar();

    // In flight: the list, the tabs and every change of member wait.
    QVERIFY(cena.Pagina.Ocupado());
    QVERIFY(cena.Pagina.Pendente());
    QVERIFY(!cena.Pagina.Lista()->isEnabled());
    QVERIFY(!cena.Pagina.Abas()->isEnabled());
    TSocioResumo bruno;
    bruno.Id = QStringLiteral("bruno");
    // Three ways of moving the page elsewhere, tried during the write. They must be dropped and
    // not put off: after the wait the page still has Ana and the first tab.
    cena.Pagina.Trazer(bruno);
    cena.Pagina.MostrarTaxas(true);
    cena.Pagina.Escolher(QStringLiteral("bruno"), QStringLiteral("Bruno Lima"));
    QVERIFY(cena.Esperar());

    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
    QCOMPARE(cena.Pagina.Atual().Id, QStringLiteral("ana"));
    QCOMPARE(cena.Pagina.Abas()->Atual(), 0);
    QVERIFY(cena.Pagina.Lista()->isEnabled() && cena.Pagina.Abas()->isEnabled());
    QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("529.982.247-25   Recibo 1 registrado."));
    QCOMPARE(cena.Grade().Mes(1).Situacao, smPaga);
    QCOMPARE(cena.Grade().Mes(2).Situacao, smPaga);
    QVERIFY(cena.Grade().Marcados().isEmpty());
    // The new receipt is shown ready to print.
    QCOMPARE(cena.Grade().Consultado(), QString::fromStdString(Ref(Ano, 2)));
    QVERIFY(cena.Visivel(meses.BotaoImprimir()));
    QVERIFY(cena.Visivel(meses.BotaoEstornar()) && cena.Visivel(meses.Motivo()));
    QVERIFY(!cena.Visivel(meses.BotaoReceber()) && !cena.Visivel(meses.Valor()));
    QCOMPARE(meses.TextoDoResumo(), QStringLiteral("Recibo 1, R$ 60,00, PIX em %1: janeiro e "
                                                   "fevereiro de %2")
                                        .arg(Hoje())
                                        .arg(Ano));
    QVERIFY(meses.Observacao()->Texto().isEmpty());
    // One receipt covers two months but is kept as two payments, one a month, hence Pagamentos is
    // 2 while the receipt number is 1. Together they put 60 in the cash.
    const TBalanco b = cena.Balanco();
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    QCOMPARE(b.Pagamentos, 2);
    QCOMPARE(b.Caixa, Currency::DeReais(60));
    // February is read because the receipt itself created that document, so the note typed on the
    // panel must have reached it.
    QCOMPARE(JsonTexto(cena.Mes(Ano, 2), "observacao"), QStringLiteral("Pago no balcão"));

    // The receipt of the consulted month, through the built-in receipt document.
    meses.BotaoImprimir()->Clicar();
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Impressos.size(), 1);
    const TImpresso& impresso = cena.Impressos.constFirst();
    // Codigo is the receipt number. DataLimite is the month after the last one paid: January and
    // February are covered, so the next falls due in 03 of the same year.
    const QMap<QString, QString> esperado = {
        {"Codigo", "1"},
        {"Nome", "Ana Beatriz Souza"},
        {"CPF", "529.982.247-25"},
        {"Valor", "R$ 60,00"},
        {"ValorExtenso", "sessenta reais"},
        {"doc", "PIX"},
        {"descricao", QStringLiteral("mensalidades de janeiro e fevereiro de %1").arg(Ano)},
        {"DataLimite", QStringLiteral("03/%1").arg(Ano)},
        {"data", Hoje()}};
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        QCOMPARE(impresso.Campos.value(it.key()), it.value());
    QVERIFY(impresso.Texto.contains(QStringLiteral("Próximo Vencimento")));
    QVERIFY(impresso.Texto.contains(QStringLiteral("o valor de sessenta reais")));
}

void TTestePaginaMensalidades::receberNoAnoSeguinte() {
    // Ana has no month on record here, so there is no earlier amount to offer and the field starts
    // empty.
    TCena cena(TJson::array({Documento(QStringLiteral("representados/ana"),
                                       SocioDoc("Ana Beatriz Souza", "529.982.247-25"))}));
    QVERIFY(cena.Abrir());
    TPainelMeses& meses = cena.Meses();
    QVERIFY(meses.Valor()->Texto().isEmpty());
    // The year stays within 1990 and five years ahead.
    meses.MudarAno(-1000);
    QCOMPARE(cena.Grade().Ano(), 1990);
    meses.MudarAno(+1000);
    QCOMPARE(cena.Grade().Ano(), Ano + 5);
    // The clamping checks leave the grid five years ahead. Going back to the current year makes
    // one click on the forward button land on next year.
    cena.Grade().SetAno(Ano);
    meses.BotaoAvancar()->Clicar();
    QCOMPARE(meses.RotuloAno()->text(), QString::number(Ano + 1));
    QCOMPARE(meses.BotaoMarcarAno()->Caption(), QStringLiteral("Marcar o ano"));
    // The button works as a switch: with the year fully marked its caption changes, and a second
    // click takes the twelve marks away.
    meses.BotaoMarcarAno()->Clicar();
    QCOMPARE(cena.Grade().Marcados().size(), 12);
    QCOMPARE(meses.BotaoMarcarAno()->Caption(), QStringLiteral("Desmarcar o ano"));
    meses.BotaoMarcarAno()->Clicar();
    QVERIFY(cena.Grade().Marcados().isEmpty());
    // The grid is on next year, so these are January to March of Ano + 1. None has a balance of
    // its own, and the button shows no total until an amount is typed: 3 x 25 = 75.
    for (int m = 1; m <= 3; ++m)
        cena.Grade().Acionar(m);
    // Free months charge the month's value.
    QCOMPARE(meses.BotaoReceber()->Caption(), QStringLiteral("Receber"));
    meses.Valor()->Edicao()->setText(QStringLiteral("25"));
    QCOMPARE(meses.BotaoReceber()->Caption(), QStringLiteral("Receber R$ 75,00"));
    // The click on receive is made with the other year on display. The marks must outlive the
    // change of year, and afterwards the page must return by itself to the year of the receipt it
    // has just made.
    meses.BotaoVoltar()->Clicar();
    meses.BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
    QCOMPARE(cena.Grade().Ano(), Ano + 1);
    QCOMPARE(cena.Grade().Consultado(), QString::fromStdString(Ref(Ano + 1, 3)));
    QVERIFY(cena.Visivel(meses.BotaoImprimir()));
    // The document was created by the receipt, as its origem tells. It holds the 25 of one month
    // and not the 75 of the receipt.
    const TJson marco = cena.Mes(Ano + 1, 3);
    QCOMPARE(JsonTexto(marco, "origem"), QStringLiteral("recebimento_meses"));
    QCOMPARE(ValorDoDocumento(marco, QStringLiteral("valor")), Currency::DeReais(25));
}

void TTestePaginaMensalidades::soMesesCobradosDispensamOValor() {
    TCena cena;
    QVERIFY(cena.Abrir());
    TPainelMeses& meses = cena.Meses();
    // January's charge had filled in 30,00 by default. With the field empty, the 30,00 on the
    // button can come only from January's balance.
    meses.Valor()->Edicao()->setText(QString());
    cena.Marcar(Ano, 1);
    // The balance of a charged month is what it charges.
    QCOMPARE(meses.BotaoReceber()->Caption(), QStringLiteral("Receber R$ 30,00"));
    meses.BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
    QCOMPARE(cena.Grade().Mes(1).Situacao, smPaga);
    QCOMPARE(cena.Balanco().Caixa, Currency::DeReais(30));
}

void TTestePaginaMensalidades::estornar() {
    TCena cena;
    {
        // The receipt is made through the service before the member is opened, so the page meets
        // it as something already in the store. Total is what both months add up to: 30 owed for
        // January and 30 for February.
        TMensalidadeServico servico(cena.Contexto.Sessao());
        TPedidoMeses pedido;
        pedido.SocioId = QStringLiteral("ana");
        pedido.Meses = {Referencia(Ano, 1), Referencia(Ano, 2)};
        pedido.ValorDoMes = Currency::DeReais(30);
        pedido.Total = Currency::DeReais(60);
        pedido.Data = QDate::currentDate();
        pedido.Forma = QStringLiteral("Dinheiro");
        QCOMPARE(servico.Receber(pedido), QStringLiteral("1"));
    }
    QVERIFY(cena.Abrir());
    TPainelMeses& meses = cena.Meses();
    // On a paid month the same call that marks an open one consults its receipt instead.
    cena.Grade().Acionar(1);
    QCOMPARE(cena.Grade().Consultado(), QString::fromStdString(Ref(Ano, 1)));
    // Taken before the refused attempts, to be compared after the answer No.
    const QString antes = cena.Livro();

    // Without a reason nothing is asked.
    meses.BotaoEstornar()->Clicar();
    QCOMPARE(cena.Caixas->Textos(), QStringList{"Escreva o motivo do estorno."});
    QVERIFY(meses.Motivo()->EmFoco());

    // A reason, then No.
    cena.Caixas->Mostradas.clear();
    // The blanks at both ends are there for the last check of this test, which expects the stored
    // reason without them.
    meses.Motivo()->SetTexto(QStringLiteral("  Lançado no sócio errado.  "));
    cena.Caixas->Respostas = {false};
    meses.BotaoEstornar()->Clicar();
    // Only January was clicked, yet the question names both months and the full 60,00, because a
    // receipt is reversed as a whole.
    const QString pergunta = QStringLiteral("Estornar R$ 60,00, mensalidades de janeiro e "
                                            "fevereiro de %1? Os meses voltam a ficar sem "
                                            "pagamento e o caixa registra a saída.")
                                 .arg(Ano);
    QCOMPARE(cena.Caixas->Perguntas(), QStringList{pergunta});
    // The question is answered within the click, so after a No the page must already be free, with
    // no write begun.
    QVERIFY(!cena.Pagina.Ocupado());
    QCOMPARE(cena.Livro(), antes);

    // Yes: both months of the receipt go back.
    cena.Caixas->Mostradas.clear();
    cena.Caixas->Respostas = {true};
    meses.BotaoEstornar()->Clicar();
    QVERIFY(cena.Pagina.Ocupado());
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Caixas->Textos(), QStringList{pergunta});
    QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("529.982.247-25   Pagamento estornado."));
    // January was charged by the backend: owed again; February was made by the receipt: free.
    QCOMPARE(cena.Grade().Mes(1).Situacao, smVencida);
    QCOMPARE(cena.Grade().Mes(2).Situacao, smLivre);
    QVERIFY(cena.Grade().Consultado().isEmpty());
    QVERIFY(!cena.Visivel(meses.BotaoImprimir()) && !cena.Visivel(meses.BotaoEstornar()));
    QVERIFY(meses.Motivo()->Texto().isEmpty());
    const TBalanco b = cena.Balanco();
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    // A reversal is counted for each of the two payments. The cash is back at zero because 60 came
    // in and 60 went out.
    QCOMPARE(b.Estornos, 2);
    QCOMPARE(b.Caixa, Currency());
    // The reason is kept trimmed on each reversed payment.
    for (const auto& [id, pagamento] :
         LerColecao(*cena.Api, cena.Tenant.Caminho(QStringLiteral("recebimentos"))))
        QCOMPARE(JsonTexto(pagamento.Dados, "estornoMotivo"),
                 QStringLiteral("Lançado no sócio errado."));
}

void TTestePaginaMensalidades::totalMudado() {
    TCena cena;
    QVERIFY(cena.Abrir());
    cena.Marcar(Ano, 1);
    QCOMPARE(cena.Meses().BotaoReceber()->Caption(), QStringLiteral("Receber R$ 30,00"));
    // Another client charges more for January after the page showed it.
    Servidor().Gravar(TJson::array(
        {{{"tipo", "set"},
          {"caminho",
           cena.Tenant.Caminho(QStringLiteral("mensalidades/%1_ana").arg(Referencia(Ano, 1)))
               .toStdString()},
          {"merge", true},
          {"dados", {{"valor", 45}, {"saldo", 45}}}}}));
    cena.Meses().BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Caixas->Avisos(), QStringList{"O total mudou para R$ 45,00. Confira os meses."});
    // The grid shows the store as it is now.
    QCOMPARE(cena.Grade().Mes(1).Saldo, Currency::DeReais(45));
    QVERIFY(cena.Grade().Marcados().isEmpty());
    QVERIFY(cena.Meses().Carregado());
    QCOMPARE(cena.Balanco().Pagamentos, 0);
}

void TTestePaginaMensalidades::valores_data() {
    QTest::addColumn<bool>("taxa"); // the fees panel, else the months panel
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("valor"); // 0: refused
    // The 14 cases are laid out for both panels, 28 rows in all, so the two amount fields are held
    // to the same reading.
    for (const bool taxa : {false, true}) {
        const char* painel = taxa ? "fee" : "month";
        // AValor has two meanings: a positive number is the amount expected in the cash, while 0
        // says the text must be refused.
        auto linha = [&](const char* ACaso, const char* ATexto, double AValor) {
            QTest::addRow("%s: %s", painel, ACaso) << taxa << QString::fromUtf8(ATexto) << AValor;
        };
        // A dot followed by three digits groups thousands, so this is 1500, while in "10.50" the
        // two digits after the dot make it a decimal mark.
        linha("dots group thousands", "1.500", 1500);
        linha("dots and comma", "1.500,00", 1500);
        linha("one dot with two decimals", "10.50", 10.5);
        linha("comma", "10,5", 10.5);
        linha("currency sign", "R$ 30,00", 30);
        // 12,345 lies exactly between 12,34 and 12,35, and the tie goes to the even last digit, 4.
        linha("rounded to cents, half to even", "12,345", 12.34);
        linha("one cent", "0,01", 0.01);
        linha("just below a million", "999.999,99", 999999.99);
        linha("zero", "0,00", 0);
        // Rounded to cents this becomes 0,00, so it is refused just like a typed zero.
        linha("below a cent", "0,004", 0);
        linha("a million", "1.000.000", 0);
        linha("negative", "-5", 0);
        linha("not a number", "trinta", 0);
        linha("empty", "", 0);
    }
}

void TTestePaginaMensalidades::valores() {
    QFETCH(bool, taxa);
    QFETCH(QString, texto);
    QFETCH(double, valor);
    // With no charge and no payment on record, the cash at the end holds nothing but the amount
    // typed in this row.
    TCena cena(TJson::array({Documento(QStringLiteral("representados/ana"),
                                       SocioDoc("Ana Beatriz Souza", "529.982.247-25"))}));
    QVERIFY(cena.Abrir());
    TPainelCobranca* painel = nullptr;
    TCampoNumero* campo = nullptr;
    QString nome;
    if (taxa) {
        cena.Pagina.MostrarTaxas(true);
        QVERIFY(cena.Esperar());
        cena.Taxas().Nome()->SetTexto(QStringLiteral("Taxa de inscrição"));
        painel = &cena.Taxas();
        campo = cena.Taxas().Valor();
        nome = QStringLiteral("o valor da taxa");
    } else {
        // June of next year is free, so its price comes from the field under test and not from a
        // stored balance.
        cena.Marcar(Ano + 1, 6);
        painel = &cena.Meses();
        campo = cena.Meses().Valor();
        nome = QStringLiteral("o valor da mensalidade");
    }
    campo->Edicao()->setText(texto);
    // Loading the page and switching tabs are over by now; what Commits counts later comes from
    // the click alone.
    Servidor().LimparRegistro();
    painel->BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    // An exact comparison is fine here, because the refused rows carry the literal 0. The field
    // must also take the focus, so the user can correct the text at once, and nothing may be sent.
    if (valor == 0) {
        QCOMPARE(cena.Caixas->Avisos(),
                 QStringList{QStringLiteral("Informe %1. Exemplo: 30,00.").arg(nome)});
        QVERIFY(campo->EmFoco());
        QCOMPARE(Commits(), 0);
        return;
    }
    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
    const TBalanco b = cena.Balanco();
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    QCOMPARE(b.Caixa, Currency::DeDouble(valor));
}

void TTestePaginaMensalidades::recusadosAntesDeEnviar_data() {
    QTest::addColumn<bool>("taxa");
    QTest::addColumn<int>("meses"); // free months marked from January next year
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("nome"); // of the fee
    QTest::addColumn<QString>("aviso");
    const QString data =
        QStringLiteral("Informe a data do pagamento, até hoje, no formato dd/mm/aaaa.");
    // Tomorrow is worked out when the rows are built: the first day past the limit, as a payment
    // may be dated up to today.
    const QString amanha = ExibirData(QDate::currentDate().addDays(1));
    QTest::newRow("months, tomorrow") << false << 2 << amanha << "" << data;
    // February has no 31st in any year, so the row does not depend on the year written in it.
    QTest::newRow("months, not a date") << false << 2 << "31/02/2026"
                                        << "" << data;
    QTest::newRow("months, no date") << false << 2 << ""
                                     << "" << data;
    // One more than a receipt may hold. The date and the amount are good, so the number of months
    // is the only thing to refuse.
    QTest::newRow("61 months") << false << 61 << Hoje() << ""
                               << "Um recibo leva até 60 meses. Receba em duas vezes.";
    QTest::newRow("fee, tomorrow") << true << 0 << amanha << "Segunda via" << data;
    QTest::newRow("fee, no name") << true << 0 << Hoje() << ""
                                  << "Escolha a taxa na lista ou escreva o nome dela.";
}

void TTestePaginaMensalidades::recusadosAntesDeEnviar() {
    QFETCH(bool, taxa);
    QFETCH(int, meses);
    QFETCH(QString, data);
    QFETCH(QString, nome);
    QFETCH(QString, aviso);
    TCena cena(TJson::array({Documento(QStringLiteral("representados/ana"),
                                       SocioDoc("Ana Beatriz Souza", "529.982.247-25"))}));
    QVERIFY(cena.Abrir());
    TPainelCobranca* painel = &cena.Meses();
    if (taxa) {
        cena.Pagina.MostrarTaxas(true);
        QVERIFY(cena.Esperar());
        cena.Taxas().Nome()->SetTexto(nome);
        cena.Taxas().Valor()->SetTexto(QStringLiteral("10,00"));
        painel = &cena.Taxas();
    } else {
        // A good amount is filled in, as for the fee above, so that the refusal can come only from
        // what the row is about.
        cena.Meses().Valor()->SetTexto(QStringLiteral("20,00"));
        // Counts months across years: i = 0 is January of Ano + 1, i = 12 is January of Ano + 2,
        // and i = 60 is January of Ano + 6. That last year lies past the reach of MudarAno, but
        // the grid's own SetAno accepts it.
        for (int i = 0; i < meses; ++i)
            cena.Marcar(Ano + 1 + i / 12, i % 12 + 1);
        QCOMPARE(cena.Grade().Marcados().size(), meses);
    }
    painel->Data()->SetTexto(data);
    Servidor().LimparRegistro();
    painel->BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Caixas->Avisos(), QStringList{aviso});
    QCOMPARE(Commits(), 0);
    QVERIFY(!cena.Pagina.Ocupado());
}

void TTestePaginaMensalidades::taxaReenviadaDepoisDeRespostaPerdida() {
    TCena cena(Documentos(PagoEmOutroLugar()));
    QVERIFY(cena.Abrir());
    cena.Pagina.MostrarTaxas(true);
    QVERIFY(cena.Esperar());
    TPainelTaxas& taxas = cena.Taxas();
    QVERIFY(taxas.Carregado());
    // The fee names already in use are offered.
    QCOMPARE(taxas.Nome()->Opcoes(), QStringList{"Segunda via"});
    QCOMPARE(taxas.Taxas().size(), 1);
    taxas.Nome()->Edicao()->setText(QStringLiteral("Taxa de inscrição"));
    taxas.Valor()->Edicao()->setText(QStringLiteral("30"));
    taxas.Forma()->Escolher(QStringLiteral("PIX"));
    // The id exists before anything is sent and stays with the form through a failure. That is
    // what lets the second attempt be recognized as the same fee.
    const QString id = taxas.IdNova();

    // The commit is made but its answer never arrives.
    Servidor().Falha({{"caminho", "/v1/store/commit"}, {"perderResposta", true}});
    taxas.BotaoReceber()->Clicar();
    QVERIFY(cena.Pagina.Ocupado());
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Caixas->Avisos(),
             QStringList{"Sem conexão com o servidor. Verifique a internet e tente novamente."});
    // The panel shows the store as it is: the fee is there; the form keeps what was typed.
    QCOMPARE(taxas.Taxas().size(), 2);
    QCOMPARE(taxas.Nome()->Texto(), QStringLiteral("Taxa de inscrição"));
    QCOMPARE(taxas.IdNova(), id);

    // Sent again unchanged: the receipt already recorded.
    cena.Caixas->Mostradas.clear();
    taxas.BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
    QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("529.982.247-25   Recibo 3 registrado."));
    // Once the receipt is confirmed the id must change; if it stayed, the next fee would be taken
    // for this one.
    QVERIFY(taxas.IdNova() != id);
    QVERIFY(taxas.Nome()->Texto().isEmpty() && taxas.Valor()->Texto().isEmpty());
    const TBalanco b = cena.Balanco();
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    // Two fees and not three: the seeded one of 15 and the new one of 30 make 45. The counter at 3
    // shows that the second attempt used up no number.
    QCOMPARE(b.Taxas, 2);
    QCOMPARE(b.EmTaxas, Currency::DeReais(45));
    QCOMPARE(b.UltimoRecibo, qint64(3));

    // The new fee is selected, ready to print.
    const std::optional<TTaxa> nova = taxas.Selecionada();
    QVERIFY(nova);
    QCOMPARE(nova->Recibo, QStringLiteral("3"));
    QVERIFY(cena.Visivel(taxas.BotaoImprimir()) && cena.Visivel(taxas.BotaoNova()));
    QVERIFY(!cena.Visivel(taxas.Nome()) && !cena.Visivel(taxas.BotaoReceber()));
    taxas.BotaoImprimir()->Clicar();
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Impressos.size(), 1);
    const TImpresso& impresso = cena.Impressos.constFirst();
    const QMap<QString, QString> esperado = {{"Codigo", "3"},
                                             {"Nome", "Ana Beatriz Souza"},
                                             {"CPF", "529.982.247-25"},
                                             {"Valor", "R$ 30,00"},
                                             {"ValorExtenso", "trinta reais"},
                                             {"doc", "PIX"},
                                             {"descricao", "Taxa de inscrição"},
                                             {"DataLimite", ""},
                                             {"data", Hoje()}};
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        QCOMPARE(impresso.Campos.value(it.key()), it.value());
    // A fee has no next due date.
    QVERIFY(!impresso.Texto.contains(QStringLiteral("Próximo Vencimento")));
    QVERIFY(impresso.Texto.contains(QStringLiteral("referente a Taxa de inscrição")));

    // "Nova taxa" brings the form back, the names read again.
    taxas.BotaoNova()->Clicar();
    QVERIFY(!taxas.Selecionada());
    QVERIFY(cena.Visivel(taxas.Nome()) && cena.Visivel(taxas.BotaoReceber()));
    QVERIFY(taxas.Nome()->EmFoco());
}

void TTestePaginaMensalidades::taxaCorrigidaDepoisDeFalha_data() {
    QTest::addColumn<QString>("mudanca");
    QTest::addColumn<bool>("mesmoId");
    // An empty mudanca matches none of the branches in the test, so the form is sent again just as
    // it was.
    QTest::newRow("sent again unchanged") << "" << true;
    QTest::newRow("name") << "nome" << false;
    QTest::newRow("amount") << "valor" << false;
    QTest::newRow("date") << "data" << false;
    QTest::newRow("form") << "forma" << false;
    // The name without its outer blanks is the same name, so this counts as the same fee and keeps
    // its id.
    QTest::newRow("only blanks around the name") << "espacos" << true;
}

void TTestePaginaMensalidades::taxaCorrigidaDepoisDeFalha() {
    QFETCH(QString, mudanca);
    QFETCH(bool, mesmoId);
    TCena cena;
    QVERIFY(cena.Abrir());
    cena.Pagina.MostrarTaxas(true);
    QVERIFY(cena.Esperar());
    TPainelTaxas& taxas = cena.Taxas();
    taxas.Nome()->Edicao()->setText(QStringLiteral("Segunda via"));
    taxas.Valor()->Edicao()->setText(QStringLiteral("15"));
    // Noted before the first attempt, to find out at the end under which id the fee was recorded.
    const QString id = taxas.IdNova();
    // The connection drops before the commit reaches the store.
    Servidor().Falha({{"caminho", "/v1/store/commit"}, {"derrubar", true}});
    taxas.BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Caixas->Avisos().size(), 1);
    // Confirms that the dropped connection left nothing behind, so the single fee counted at the
    // end comes from the second attempt.
    QCOMPARE(cena.Balanco().Taxas, 0);

    if (mudanca == QLatin1String("nome"))
        taxas.Nome()->Edicao()->setText(QStringLiteral("Segunda via da carteira"));
    else if (mudanca == QLatin1String("espacos"))
        taxas.Nome()->Edicao()->setText(QStringLiteral("  Segunda via "));
    else if (mudanca == QLatin1String("valor"))
        taxas.Valor()->Edicao()->setText(QStringLiteral("16"));
    else if (mudanca == QLatin1String("data"))
        taxas.Data()->SetTexto(ExibirData(QDate::currentDate().addDays(-1)));
    else if (mudanca == QLatin1String("forma"))
        taxas.Forma()->Escolher(QStringLiteral("PIX"));
    cena.Caixas->Mostradas.clear();
    taxas.BotaoReceber()->Clicar();
    QVERIFY(cena.Esperar());
    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
    const TBalanco b = cena.Balanco();
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    QCOMPARE(b.Taxas, 1);
    // The cash entry is named by the payment's id.
    QCOMPARE(cena.Ler(QStringLiteral("movimentos_caixa/") + id).is_object(), mesmoId);
}

void TTestePaginaMensalidades::semPermissaoDeReceber() {
    // April paid, its payment gone.
    TJson docs = PagoEmOutroLugar();
    // The month says it was paid by "sumiu", but no such payment is stored. The panel must say
    // that the receipt was not found and offer nothing to print.
    docs.push_back(Documento(
        QStringLiteral("mensalidades/%1_ana").arg(Referencia(Ano, 4)),
        MesCobrado(Ref(Ano, 4).c_str(), "ana", "paga", 30, 0, {{"ultimoRecebimentoId", "sumiu"}})));
    TCena cena(Documentos(docs), QStringLiteral("consulta"));
    QVERIFY(cena.Abrir());
    TPainelMeses& meses = cena.Meses();
    QVERIFY(meses.Carregado());
    QVERIFY(cena.Visivel(meses.Grade()) && cena.Visivel(meses.Resumo()));
    QVERIFY(!meses.Grade()->Recebe());
    // The element type is spelled out because the controls are of different classes and the
    // compiler could not settle on one by itself.
    for (QWidget* w : std::initializer_list<QWidget*>{meses.Valor(), meses.Data(), meses.Forma(),
                                                      meses.Observacao(), meses.BotaoReceber(),
                                                      meses.BotaoMarcarAno()})
        QVERIFY2(!cena.Visivel(w), qPrintable(w->metaObject()->className()));
    QCOMPARE(meses.TextoDoResumo(), QStringLiteral("Clique num mês pago para ver o recibo."));
    // A free month marks nothing; a paid one is consulted, printable, not reversible.
    cena.Grade().Acionar(5);
    QVERIFY(cena.Grade().Marcados().isEmpty());
    cena.Grade().Acionar(3);
    QCOMPARE(meses.TextoDoResumo(),
             QStringLiteral("Recibo 1, R$ 30,00, PIX em 05/03/%1: março de %1").arg(Ano));
    QVERIFY(cena.Visivel(meses.BotaoImprimir()));
    QVERIFY(!cena.Visivel(meses.Motivo()) && !cena.Visivel(meses.BotaoEstornar()));
    cena.Grade().Acionar(4);
    QCOMPARE(meses.TextoDoResumo(), QStringLiteral("O recibo deste pagamento não foi encontrado."));
    QVERIFY(!cena.Visivel(meses.BotaoImprimir()));
    // April, just consulted, has no receipt to print, so the test goes back to March before
    // clicking.
    cena.Grade().Acionar(3);
    meses.BotaoImprimir()->Clicar();
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Impressos.size(), 1);
    QCOMPARE(cena.Impressos[0].Campos.value("Codigo"), QStringLiteral("1"));

    cena.Pagina.MostrarTaxas(true);
    QVERIFY(cena.Esperar());
    TPainelTaxas& taxas = cena.Taxas();
    QVERIFY(cena.Visivel(taxas.Lista()));
    QVERIFY(!cena.Visivel(taxas.Nome()) && !cena.Visivel(taxas.BotaoReceber()));
    // The seeded fee is the only one on the list. Selecting it offers the printing but not the
    // button for a new fee, which would lead to the form this user may not use.
    taxas.Selecionar(0);
    QVERIFY(cena.Visivel(taxas.BotaoImprimir()));
    QVERIFY(!cena.Visivel(taxas.BotaoNova()));
    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
}

void TTestePaginaMensalidades::paginaTrazEAbas() {
    TCena cena(Documentos(PagoEmOutroLugar()));
    QVERIFY(!cena.Pagina.SocioAtual());
    QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("Escolha um sócio na lista."));
    QVERIFY(!cena.Visivel(cena.Pagina.Abas()));
    QCOMPARE(cena.Pagina.ListaVisivel(), cena.Pagina.Lista());

    // A member that comes with the fees intent opens on that tab.
    TChegada chegada;
    chegada.Intencao =
        TIntencao::Nova(TDestino::dsTaxas, QStringLiteral("Receber taxa"), QString(), QString());
    TSocioResumo ana;
    ana.Id = QStringLiteral("ana");
    // Differs from the stored name on purpose: the page shows what it was given while it loads,
    // then replaces it with the name on the record.
    ana.Nome = QStringLiteral("Ana");
    chegada.Socio = ana;
    cena.Pagina.Receber(chegada);
    QCOMPARE(cena.Pagina.Nome()->text(), QStringLiteral("Ana"));
    QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("Carregando os dados..."));
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Pagina.Atual().Nome, QStringLiteral("Ana Beatriz Souza"));
    QCOMPARE(cena.Pagina.SocioAtual()->Id, QStringLiteral("ana"));
    QCOMPARE(cena.Pagina.Abas()->Atual(), 1);
    QVERIFY(cena.Visivel(&cena.Taxas()) && !cena.Visivel(&cena.Meses()));
    QVERIFY(cena.Taxas().Carregado());
    // The months tab opens its panel for the member shown.
    QCOMPARE(cena.Meses().Socio().Id, QString());
    cena.Pagina.MostrarTaxas(false);
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Meses().Socio().Id, QStringLiteral("ana"));
    QVERIFY(cena.Visivel(&cena.Meses()) && !cena.Visivel(&cena.Taxas()));

    // Brought while hidden, the member is loaded when the page is shown.
    cena.Pagina.hide();
    TSocioResumo bruno;
    bruno.Id = QStringLiteral("bruno");
    // With the page hidden the request is only remembered: Ana stays current until Mostrar is
    // called.
    cena.Pagina.Trazer(bruno);
    QCOMPARE(cena.Pagina.Atual().Id, QStringLiteral("ana"));
    cena.Pagina.show();
    cena.Pagina.Mostrar();
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Pagina.Atual().Id, QStringLiteral("bruno"));
    QCOMPARE(cena.Meses().Socio().Id, QStringLiteral("bruno"));
    // The other panel waits for its tab.
    QCOMPARE(cena.Taxas().Socio().Id, QString());
}

void TTestePaginaMensalidades::falhaAoCarregar() {
    TCena cena;
    QVERIFY(cena.Abrir());
    // No such document exists, so the load fails after Ana was already on the page. She must not
    // remain: the member, the tabs and the loaded months all go, so nothing can be received in her
    // name under another heading.
    cena.Pagina.Escolher(QStringLiteral("ninguem"), QStringLiteral("Ninguém"));
    QVERIFY(cena.Esperar());
    QCOMPARE(cena.Pagina.Aviso()->text(), QStringLiteral("Não foi possível carregar os dados."));
    QCOMPARE(cena.Caixas->Avisos().size(), 1);
    QVERIFY(cena.Pagina.Atual().Id.isEmpty());
    QVERIFY(!cena.Visivel(cena.Pagina.Abas()));
    QVERIFY(!cena.Meses().Carregado());
}

void TTestePaginaMensalidades::janelaEsperaOQueEstaGravando() {
    const TTenantTeste tenant = TCena::NovoTenant(Documentos());
    const auto api = std::make_shared<TZuviApi>(Servidor().Endereco(), Servidor().ArquivoCa());
    const std::shared_ptr<ISessao> sessao = TCena::Sessao(tenant, api, QStringLiteral("admin"));
    // The whole main window is used here, because what is tested is how it moves between pages.
    // The static helpers of TCena still provide the tenant and the session.
    TFormPrincipal janela(nullptr, sessao);
    const auto caixas = std::make_shared<TDialogosTeste>();
    // Set before the window is shown, so that messages of the page go to the recorder from the
    // start.
    janela.Contexto().DefinirDialogos(caixas);
    janela.show();
    auto* pagina = static_cast<TPaginaMensalidades*>(janela.Pagina(QStringLiteral("mensalidades")));
    QVERIFY(pagina);

    // The months intent with a member opens that member's months.
    TSocioResumo ana;
    ana.Id = QStringLiteral("ana");
    ana.Nome = QStringLiteral("Ana Beatriz Souza");
    janela.Conduzir(TIntencao::Nova(TDestino::dsMensalidades, QStringLiteral("Receber mensalidade"),
                                    QString(), QString()),
                    ana);
    QCOMPARE(janela.PaginaVisivel(), pagina);
    QVERIFY(QTest::qWaitFor([&] { return !pagina->Carregando(); }, 20000));
    QCOMPARE(pagina->Atual().Id, QStringLiteral("ana"));
    TGradeMeses& grade = *pagina->Meses()->Grade();
    grade.SetAno(Ano);
    grade.Acionar(1);
    pagina->Meses()->BotaoReceber()->Clicar();
    QVERIFY(pagina->Ocupado());

    // Leaving the page waits for the receipt, whose outcome the page then holds.
    janela.MostrarPagina(janela.Pagina(QStringLiteral("inicio")), false);
    QVERIFY(!pagina->Ocupado());
    QCOMPARE(pagina->Aviso()->text(), QStringLiteral("529.982.247-25   Recibo 1 registrado."));
    QVERIFY(caixas->Mostradas.isEmpty());
    // Coming back with the member the page holds keeps it.
    janela.MostrarPagina(pagina, true);
    QVERIFY(QTest::qWaitFor([&] { return !pagina->Carregando(); }, 20000));
    QCOMPARE(pagina->Atual().Id, QStringLiteral("ana"));
    QCOMPARE(pagina->Meses()->Grade()->Mes(1).Situacao, smPaga);
    QCOMPARE(pagina->SocioAtual()->Id, QStringLiteral("ana"));
    const TBalanco b = ConferirLivro(*api, tenant.Caminho());
    QVERIFY2(b.Problemas.isEmpty(), qPrintable(b.Problemas.join('\n')));
    // Leaving in the middle of the write and coming back must neither lose the receipt nor send it
    // twice: one payment is in the ledger.
    QCOMPARE(b.Pagamentos, 1);
    janela.hide();
    // The test opened this session itself and passed it to the window, so it also ends it, once
    // the window is hidden.
    EncerrarSessao(sessao);
}

// Supplies a main that creates the application and runs the class. As the class with Q_OBJECT is
// declared in a .cpp, the code moc generates for it has to be included here, after the
// declaration.
QTEST_MAIN(TTestePaginaMensalidades)
#include "tPaginaMensalidades.moc"
