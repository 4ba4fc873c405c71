// The members page against the local backend: the card, registering and editing, a change by
// another client meanwhile, a save in flight, the photo, the intents and the permissions.

#include "app/uContexto.h"
#include "lists/uRelacoes.h"
#include "members/uListaRelacoes.h"
#include "members/uPaginaSocios.h"
#include "records/uServicos.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uImagem.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Stored with the punctuation and compared as is in ficha, so the card has to show a CPF in
// exactly this form.
const QString CpfAna = QStringLiteral("529.982.247-25");
const QString CpfBruno = QStringLiteral("111.444.777-35");

// Stores a member through the member service (document and search entry), returns its id.
QString Cadastrar(ISocioServico& AServico, const QList<std::pair<QString, QString>>& ACampos) {
    // Saving through the service, rather than writing JSON to the backend, gives the scene members
    // that the page's list and search can find as well as their cards.
    const std::shared_ptr<IRegistro> r = AServico.Novo();
    for (const auto& [chave, valor] : ACampos)
        r->Definir(chave, valor);
    AServico.Gravar(*r);
    return r->Id();
}

// A page on a tenant of its own with two members, shown offscreen.
struct TCena {
    // Members are built in declaration order, and that order matters: Contexto takes the session
    // from Ambiente, the two ids come from saves made through Contexto, and Pagina needs Contexto
    // and may append to Emitidos. Destruction runs in reverse, so the page goes before the context
    // and session it uses.
    TAmbienteServidor Ambiente;
    TContexto Contexto;
    QString Ana, Bruno;
    QList<TSocioResumo> Emitidos;
    TPaginaSocios Pagina;
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();
    // Counts AoTrocarLista calls; novo expects one on entering the editor and a second on
    // returning to the list.
    int Trocas = 0;

    // With AComEmissao false the page receives an empty TAoEmitir, the case in which ficha expects
    // the BotaoEmitir button to be hidden.
    explicit TCena(bool AComEmissao = false)
        : Contexto(Ambiente.Sessao),
          Ana(Cadastrar(*Contexto.Socios(), {{"nome", "Ana Beatriz Souza"},
                                             {"cpf", CpfAna},
                                             {"bairro", "Centro"},
                                             {"statusMatricula", "Ativo"}})),
          Bruno(Cadastrar(*Contexto.Socios(), {{"nome", "Bruno Lima"}, {"cpf", CpfBruno}})),
          Pagina(nullptr, Contexto,
                 AComEmissao
                     ? TPaginaSocios::TAoEmitir([this](const TSocioResumo& S) { Emitidos << S; })
                     : TPaginaSocios::TAoEmitir()) {
        // Installed before the first load, so a message from the page is recorded in Caixas, where
        // tests read it with Textos(), instead of opening a modal box that would block the run.
        Contexto.DefinirDialogos(Caixas);
        Pagina.AoTrocarLista = [this] { ++Trocas; };
        Pagina.resize(1050, 704);
        Pagina.show();
        // Mostrar starts an asynchronous load; the wait that follows gives tests a filled list to
        // begin with.
        Pagina.Mostrar();
        Esperar();
    }
    // Runs the event loop until neither a load nor a save is pending. On timeout the macro marks
    // the test as failed but returns from Esperar alone, so the calling test carries on with its
    // next line.
    void Esperar() { QTRY_VERIFY_WITH_TIMEOUT(!Pagina.Carregando() && !Pagina.Salvando(), 20000); }
    // Dereferences without a check, so call it while the page is editing.
    TEditorRegistro& Editor() { return *Pagina.Editor(); }
    // AChave is the record's field key, such as "bairro", not the label on screen. The text goes
    // in through the field's widget, so the page sees it as an edit and Pendente() becomes true.
    void Digitar(const char* AChave, const QString& ATexto) {
        Editor().Visual(QString::fromLatin1(AChave))->SetTexto(ATexto);
    }
    void Abrir(const QString& AId) {
        Pagina.Exibir(AId);
        Esperar();
    }
    // Waits for the record to load before returning, so what a test does next happens with the
    // editor already holding its starting values.
    void Editar(const QString& AId) {
        Pagina.Editar(AId);
        Esperar();
        QVERIFY(Pagina.Editando());
    }
    // Reads the stored document straight from the backend, which lets a test tell what was saved
    // from what the page displays. The result is null when the document is gone, as
    // removidoPorOutro checks.
    TJson Ficha(const QString& AId) { return Ambiente.Ler(QStringLiteral("representados/") + AId); }
    // Returns the first entry with this label in any section. The marker at the end keeps a
    // missing entry apart from one that is present but empty, such as the E-mail of a member
    // stored without one.
    QString Valor(const QString& ARotulo) const {
        for (const TFicha::TSecao& secao : Pagina.Ficha()->SecoesAtuais())
            for (const TFicha::TDado& dado : secao.Dados)
                if (dado.Rotulo == ARotulo)
                    return dado.Valor;
        return QStringLiteral("<sem dado>");
    }
};

// Encodes a plain one-colour picture in memory; the size is what fotoSalva needs, to work out the
// cropped portrait.
QByteArray Png(int ALargura, int AAltura) {
    QImage imagem(ALargura, AAltura, QImage::Format_RGB32);
    imagem.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// The file lives as long as APasta, which deletes its folder when destroyed, so the caller must
// keep that object until the page has read the path.
QString Arquivo(const QTemporaryDir& APasta, const char* ANome, const QByteArray& AConteudo) {
    const QString caminho = APasta.filePath(QString::fromLatin1(ANome));
    QFile f(caminho);
    // A helper that returns a value cannot use QVERIFY, which returns nothing, so a failed or
    // short write aborts the whole run.
    if (!f.open(QIODevice::WriteOnly) || f.write(AConteudo) != AConteudo.size())
        qFatal("cannot write %s", qPrintable(caminho));
    // The file is flushed and closed when f goes out of scope here, before the caller can hand the
    // path to the page.
    return caminho;
}

// Fills both halves of the values the card joins (street and number, city and state, RG and
// issuer) so that a data row can blank one half. Apelido stays unset for the empty value row.
TSocio SocioDeTeste() {
    TSocio s;
    s.Id = QStringLiteral("x");
    s.Nome = QStringLiteral("Maria");
    s.Cpf = QStringLiteral("529.982.247-25");
    s.Rg = QStringLiteral("123456");
    s.OrgaoRg = QStringLiteral("SSP/PA");
    s.Endereco = QStringLiteral("Rua A");
    s.Numero = QStringLiteral("12");
    s.Cidade = QStringLiteral("Bragança");
    s.Uf = QStringLiteral("PA");
    s.Rgp = QStringLiteral("PA123");
    return s;
}

} // namespace

class TTestePaginaSocios : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, including failed ones; it is not
    // run as a test itself. The slots ending in _data supply rows to the test of the same name.
    void cleanup();
    void secoes_data();
    void secoes();
    void ficha();
    void fichaDesconhecida();
    void novo();
    void editar();
    void alteradoPorOutro();
    void removidoPorOutro();
    void salvandoEmVoo_data();
    void salvandoEmVoo();
    void falhaAoSalvar();
    void foto_data();
    void foto();
    void fotoSalva();
    void cancelar_data();
    void cancelar();
    void pedirParaEditar();
    void intencoes();
    void novoComNome_data();
    void novoComNome();
    void permissoes_data();
    void permissoes();
};

void TTestePaginaSocios::cleanup() {
    // The scene that set a fault is local to its test and already destroyed by now, so the faults
    // are cleared through a new TServidorTeste. Otherwise a delay or error could carry over into
    // the next test.
    TServidorTeste().LimparFalhas();
}

void TTestePaginaSocios::secoes_data() {
    // Names the half to blank in the sample member; an empty string, or a name that secoes does
    // not know, leaves the member complete.
    QTest::addColumn<QString>("apagar");
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<QString>("valor");
    QTest::newRow("address with number") << ""
                                         << "Endereço"
                                         << "Rua A, 12";
    QTest::newRow("address without number") << "numero"
                                            << "Endereço"
                                            << "Rua A";
    QTest::newRow("city with state") << ""
                                     << "Cidade"
                                     << "Bragança - PA";
    QTest::newRow("city without state") << "uf"
                                        << "Cidade"
                                        << "Bragança";
    QTest::newRow("RG with issuer") << ""
                                    << "RG"
                                    << "123456 SSP/PA";
    QTest::newRow("RG without issuer") << "orgao"
                                       << "RG"
                                       << "123456";
    // With the RG blank the issuer must stand without a leading space: "" and "SSP/PA" give
    // "SSP/PA".
    QTest::newRow("issuer alone") << "rg"
                                  << "RG"
                                  << "SSP/PA";
    QTest::newRow("empty value") << ""
                                 << "Apelido"
                                 << "";
}

void TTestePaginaSocios::secoes() {
    QFETCH(QString, apagar);
    QFETCH(QString, rotulo);
    QFETCH(QString, valor);
    TSocio s = SocioDeTeste();
    if (apagar == QLatin1String("numero"))
        s.Numero.clear();
    else if (apagar == QLatin1String("uf"))
        s.Uf.clear();
    else if (apagar == QLatin1String("orgao"))
        s.OrgaoRg.clear();
    else if (apagar == QLatin1String("rg"))
        s.Rg.clear();
    const QList<TFicha::TSecao> secoes = TFicha::Secoes(s);
    QStringList titulos;
    // Starts as a marker, not as an empty string, because the empty value row expects "" and would
    // otherwise pass even if the Apelido entry did not exist.
    QString achado = QStringLiteral("<sem dado>");
    for (const TFicha::TSecao& secao : secoes) {
        titulos << secao.Titulo;
        for (const TFicha::TDado& dado : secao.Dados)
            if (dado.Rotulo == rotulo) {
                achado = dado.Valor;
                // The raw value stays empty while the displayed text becomes "Não informado", so
                // code that reads Valor can still tell that nothing was filled in.
                QCOMPARE(TFicha::Exibido(dado),
                         valor.isEmpty() ? QStringLiteral("Não informado") : valor);
            }
    }
    QCOMPARE(achado, valor);
    QCOMPARE(titulos, (QStringList{"Identificação", "Endereço e contato", "Pesca e previdência"}));
    // The same counts, 9 + 6 + 6 = 21 entries, are expected for every row, so blanking a field
    // must not remove its entry from the card.
    QCOMPARE(secoes.at(0).Dados.size(), 9);
    QCOMPARE(secoes.at(1).Dados.size(), 6);
    QCOMPARE(secoes.at(2).Dados.size(), 6);
}

void TTestePaginaSocios::ficha() {
    TCena cena;
    QCOMPARE(cena.Pagina.Ficha()->Aviso(), TPaginaSocios::AvisoEscolha());
    // isVisibleTo asks whether the button would show whenever the page does, so the result does
    // not depend on the state of the window.
    QVERIFY(!cena.Pagina.BotaoEditar()->isVisibleTo(&cena.Pagina));
    QVERIFY(cena.Pagina.BotaoNovo()->isVisibleTo(&cena.Pagina));
    QCOMPARE(cena.Pagina.Lista()->Itens().size(), 2);
    QCOMPARE(cena.Pagina.ListaVisivel(), cena.Pagina.Lista());
    // Choosing in the list opens the card and marks the member.
    cena.Pagina.Lista()->Escolher(0);
    // Checked before the wait: the load is still running, and this notice is gone once the event
    // loop has delivered the member.
    QCOMPARE(cena.Pagina.Ficha()->Aviso(), QStringLiteral("Abrindo a ficha..."));
    cena.Esperar();
    QCOMPARE(cena.Pagina.Atual().Id, cena.Ana);
    QCOMPARE(cena.Pagina.Ficha()->Aviso(), QString());
    QCOMPARE(cena.Valor(QStringLiteral("CPF")), CpfAna);
    QCOMPARE(cena.Valor(QStringLiteral("Bairro")), QStringLiteral("Centro"));
    // An empty string here means the entry exists without a value; a missing entry would have
    // given the marker from Valor.
    QCOMPARE(cena.Valor(QStringLiteral("E-mail")), QString());
    QCOMPARE(cena.Pagina.Lista()->IdMarcado(), cena.Ana);
    QVERIFY(cena.Pagina.BotaoEditar()->isVisibleTo(&cena.Pagina));
    // No document callback: no dead button.
    QVERIFY(!cena.Pagina.BotaoEmitir()->isVisibleTo(&cena.Pagina));
    QCOMPARE(cena.Pagina.SocioAtual()->Id, cena.Ana);
    QCOMPARE(cena.Pagina.SocioAtual()->Nome, QStringLiteral("Ana Beatriz Souza"));
    QVERIFY(cena.Caixas->Textos().isEmpty());
}

void TTestePaginaSocios::fichaDesconhecida() {
    TCena cena;
    cena.Abrir(QStringLiteral("nao-existe"));
    // Exactly one message is expected, after which the page falls back to the state with no member
    // chosen, without an edit button.
    QCOMPARE(cena.Caixas->Textos(), QStringList{"Sócio não encontrado."});
    QCOMPARE(cena.Pagina.Ficha()->Aviso(), TPaginaSocios::AvisoEscolha());
    QVERIFY(!cena.Pagina.BotaoEditar()->isVisibleTo(&cena.Pagina));
}

void TTestePaginaSocios::novo() {
    TCena cena;
    cena.Pagina.BotaoNovo()->Clicar();
    QVERIFY(cena.Pagina.Editando());
    // The editor takes the place of the list, so there is no visible list and no current member
    // until it closes.
    QCOMPARE(cena.Pagina.ListaVisivel(), nullptr);
    QVERIFY(!cena.Pagina.SocioAtual());
    QCOMPARE(cena.Trocas, 1);
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Novo sócio"));
    QCOMPARE(cena.Editor().Aviso(), TPaginaSocios::AvisoNovo());
    QVERIFY(!cena.Pagina.BotaoNovo()->isVisibleTo(&cena.Pagina));
    const QString cpf = QStringLiteral("390.533.447-05");
    cena.Digitar("nome", QStringLiteral("Carla Nova Pereira"));
    cena.Digitar("cpf", cpf);
    cena.Pagina.ClicouSalvar();
    // Holds right after the click because the save runs in the background; the state set here is
    // what makes Esperar wait for the outcome.
    QVERIFY(cena.Pagina.Salvando());
    cena.Esperar();
    // Back to the list and the card of the new member, with the outcome.
    QVERIFY(!cena.Pagina.Editando());
    QCOMPARE(cena.Trocas, 2);
    const QString id = cena.Pagina.Atual().Id;
    // The new member needs an id of its own; reusing one from the scene would mean an existing
    // record was overwritten.
    QVERIFY(!id.isEmpty() && id != cena.Ana && id != cena.Bruno);
    QCOMPARE(cena.Pagina.Atual().Nome, QStringLiteral("Carla Nova Pereira"));
    QCOMPARE(cena.Pagina.Ficha()->Nota(), QStringLiteral("Dados salvos."));
    QCOMPARE(cena.Pagina.Lista()->Itens().size(), 3);
    QCOMPARE(cena.Pagina.Lista()->IdMarcado(), id);
    QVERIFY(cena.Caixas->Textos().isEmpty());
    // Found again by name and by CPF.
    for (const QString& texto :
         {QStringLiteral("carla nova"), QStringLiteral("Carla"), cpf, QStringLiteral("390533")}) {
        // The last text is the first six digits of 390.533.447-05 without the dots, so the search
        // has to match a partial number typed without punctuation. The other two members' numbers
        // do not begin that way.
        cena.Pagina.Lista()->Filtrar({texto, texto, {}, false});
        cena.Esperar();
        QCOMPARE(cena.Pagina.Lista()->Itens().size(), 1);
        QCOMPARE(cena.Pagina.Lista()->Itens().constFirst().Id, id);
    }
    // Another member shown drops the outcome.
    cena.Abrir(cena.Ana);
    QCOMPARE(cena.Pagina.Ficha()->Nota(), QString());
}

void TTestePaginaSocios::editar() {
    TCena cena;
    cena.Abrir(cena.Ana);
    cena.Pagina.BotaoEditar()->Clicar();
    cena.Esperar();
    QVERIFY(cena.Pagina.Editando());
    QVERIFY(cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Ana Beatriz Souza"));
    QCOMPARE(cena.Editor().Aviso(), TPaginaSocios::AvisoEditar());
    cena.Digitar("bairro", QStringLiteral("Aldeia"));
    QVERIFY(cena.Pagina.Pendente());
    cena.Pagina.ClicouSalvar();
    cena.Esperar();
    QVERIFY(!cena.Pagina.Editando());
    QCOMPARE(cena.Pagina.Atual().Id, cena.Ana);
    // The card and the stored document are checked separately, since the card could show the typed
    // text even if the backend had not received it.
    QCOMPARE(cena.Valor(QStringLiteral("Bairro")), QStringLiteral("Aldeia"));
    QCOMPARE(cena.Pagina.Ficha()->Nota(), QStringLiteral("Dados salvos."));
    QCOMPARE(JsonTexto(cena.Ficha(cena.Ana), "bairro"), QStringLiteral("Aldeia"));
    // Saving unchanged only says so.
    cena.Editar(cena.Ana);
    cena.Pagina.ClicouSalvar();
    // No wait is needed: with nothing to write, the notice is set during the click and the editor
    // stays open.
    QCOMPARE(cena.Editor().Aviso(), QStringLiteral("Nenhum dado foi alterado."));
    QVERIFY(cena.Pagina.Editando());
}

void TTestePaginaSocios::alteradoPorOutro() {
    TCena cena;
    // The editor must have finished loading before the other client writes; otherwise it would
    // start from the new values and there would be no conflict to test.
    cena.Editar(cena.Ana);
    // Another client changes a field the user does not touch, while the editor is open.
    cena.Ambiente.Mesclar(QStringLiteral("representados/") + cena.Ana,
                          {{"celular", "(91) 98888-0000"}, {"bairro", "Outro"}});
    // The field bairro is changed on both sides: it was "Centro", the other client wrote "Outro"
    // and the user types "Aldeia". The user's value wins there, while celular, which the user left
    // alone, must keep the other client's value.
    cena.Digitar("bairro", QStringLiteral("Aldeia"));
    cena.Pagina.ClicouSalvar();
    cena.Esperar();
    QVERIFY(cena.Caixas->Textos().isEmpty());
    const TJson ficha = cena.Ficha(cena.Ana);
    QCOMPARE(JsonTexto(ficha, "celular"), QStringLiteral("(91) 98888-0000"));
    QCOMPARE(JsonTexto(ficha, "bairro"), QStringLiteral("Aldeia"));
    // The editor was loaded before celular changed, so seeing the number here shows that the card
    // holds the merged record and not the editor's older copy.
    QCOMPARE(cena.Valor(QStringLiteral("Celular")), QStringLiteral("(91) 98888-0000"));
}

void TTestePaginaSocios::removidoPorOutro() {
    TCena cena;
    cena.Editar(cena.Bruno);
    // Deletes the document behind the page's back. This raw server call needs the full tenant path
    // built by Caminho, whereas Ambiente.Mesclar and Ambiente.Ler take the path relative to the
    // tenant.
    cena.Ambiente.Servidor.Gravar(TJson::array(
        {{{"tipo", "delete"},
          {"caminho", cena.Ambiente.Tenant.Caminho(QStringLiteral("representados/") + cena.Bruno)
                          .toStdString()}}}));
    cena.Digitar("bairro", QStringLiteral("Aldeia"));
    cena.Pagina.ClicouSalvar();
    cena.Esperar();
    QCOMPARE(cena.Caixas->Textos(), QStringList{"Sócio não encontrado."});
    // The failed save keeps the editor open, enabled and still pending, so the typed text is not
    // lost.
    QVERIFY(cena.Pagina.Editando());
    QVERIFY(cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Aviso(), TPaginaSocios::AvisoNaoSalvos());
    QVERIFY(cena.Pagina.Pendente());
    // Saving must not bring the deleted member back as a document holding just the edited field.
    QVERIFY(cena.Ficha(cena.Bruno).is_null());
}

void TTestePaginaSocios::salvandoEmVoo_data() {
    QTest::addColumn<QString>("acao");
    QTest::newRow("another member's card") << "exibir";
    QTest::newRow("edit another member") << "editar";
    QTest::newRow("new member") << "novo";
    QTest::newRow("ask for the member to edit") << "pedir";
    QTest::newRow("refresh") << "mostrar";
}

void TTestePaginaSocios::salvandoEmVoo() {
    QFETCH(QString, acao);
    TCena cena;
    cena.Editar(cena.Ana);
    cena.Digitar("bairro", QStringLiteral("Aldeia"));
    // Delays the commit so that the save is still running when the action below arrives. It is set
    // after the scene has stored its own members, so those saves are not slowed down.
    cena.Ambiente.Servidor.Falha({{"caminho", "/v1/store/commit"}, {"atraso", 600}});
    cena.Pagina.ClicouSalvar();
    QVERIFY(cena.Pagina.Salvando());
    if (acao == QLatin1String("exibir"))
        cena.Pagina.Exibir(cena.Bruno);
    else if (acao == QLatin1String("editar"))
        cena.Pagina.Editar(cena.Bruno);
    else if (acao == QLatin1String("novo"))
        cena.Pagina.Incluir();
    else if (acao == QLatin1String("pedir"))
        cena.Pagina.PedirParaEditar();
    else
        cena.Pagina.Mostrar();
    // Ignored while the save runs: the busy state stays in view.
    QVERIFY(cena.Pagina.Editando());
    // Disabled fields keep the user from typing changes that the running save would not include.
    QVERIFY(!cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Aviso(), QStringLiteral("Salvando..."));
    cena.Esperar();
    // The save's outcome arrives and is shown.
    QVERIFY(!cena.Pagina.Editando());
    // The card shows Ana even in the rows that asked for Bruno: the request made during the save
    // is dropped, not queued for later.
    QCOMPARE(cena.Pagina.Atual().Id, cena.Ana);
    QCOMPARE(cena.Pagina.Ficha()->Nota(), QStringLiteral("Dados salvos."));
    QCOMPARE(JsonTexto(cena.Ficha(cena.Ana), "bairro"), QStringLiteral("Aldeia"));
    // The next editor is enabled.
    cena.Editar(cena.Bruno);
    // The disabled state belongs to the finished save and must not remain on the next editor
    // opened.
    QVERIFY(cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Bruno Lima"));
}

void TTestePaginaSocios::falhaAoSalvar() {
    TCena cena;
    cena.Editar(cena.Ana);
    cena.Digitar("bairro", QStringLiteral("Aldeia"));
    // The commit is answered with status 500 and an error body; the message inside that body is
    // the text the user is expected to see.
    cena.Ambiente.Servidor.Falha(
        {{"caminho", "/v1/store/commit"},
         {"status", 500},
         {"corpo", {{"error", {{"code", "internal"}, {"message", "Falha no servidor."}}}}}});
    cena.Pagina.ClicouSalvar();
    cena.Esperar();
    QCOMPARE(cena.Caixas->Textos(), QStringList{"Falha no servidor."});
    QVERIFY(cena.Pagina.Editando());
    QVERIFY(cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Aviso(), TPaginaSocios::AvisoNaoSalvos());
    QVERIFY(cena.Pagina.Pendente());
    // The backend still holds the old value, so the pending state matches what is really stored.
    QCOMPARE(JsonTexto(cena.Ficha(cena.Ana), "bairro"), QStringLiteral("Centro"));
    // Saving again works; so does a new member afterwards.
    cena.Ambiente.Servidor.LimparFalhas();
    // Nothing is typed again: the retry has to send the edit that was kept after the failure.
    cena.Pagina.ClicouSalvar();
    cena.Esperar();
    QCOMPARE(JsonTexto(cena.Ficha(cena.Ana), "bairro"), QStringLiteral("Aldeia"));
    cena.Pagina.Incluir();
    QVERIFY(cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Novo sócio"));
}

void TTestePaginaSocios::foto_data() {
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("mensagem");
    // One byte over the limit: 20 × 1048576 + 1 = 20971521. The content is not a picture either,
    // so getting the size message shows that size is checked before decoding.
    QTest::newRow("too large") << QByteArray(20 * 1048576 + 1, 'x')
                               << "A imagem é muito grande. Use um arquivo de até 20 MB.";
    QTest::newRow("not a picture") << QByteArray("não é uma imagem")
                                   << "Esta imagem não pôde ser lida. Use um arquivo JPG ou PNG.";
}

void TTestePaginaSocios::foto() {
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, mensagem);
    TCena cena;
    cena.Editar(cena.Ana);
    QTemporaryDir pasta;
    // Both rows use a .jpg name, so the second is refused for its content and not for its
    // extension.
    const QString arquivo = Arquivo(pasta, "foto.jpg", conteudo);
    // Answers the file dialog with the prepared path; it must be in place before the click that
    // asks for the file.
    cena.Caixas->AoAbrirArquivo = [arquivo](const QString&) { return arquivo; };
    cena.Pagina.ClicouTrocar();
    QCOMPARE(cena.Caixas->Textos(), QStringList{mensagem});
    // Nothing changed.
    QVERIFY(!cena.Pagina.Pendente());
    QCOMPARE(cena.Editor().Aviso(), TPaginaSocios::AvisoEditar());
}

void TTestePaginaSocios::fotoSalva() {
    TCena cena;
    cena.Editar(cena.Bruno);
    QTemporaryDir pasta;
    // Wider than the portrait on purpose: at the full height of 300 the kept width is 225, a 3:4
    // shape, so 400 - 225 = 175 columns are cut from the sides.
    const QString arquivo = Arquivo(pasta, "foto.png", Png(400, 300));
    cena.Caixas->AoAbrirArquivo = [arquivo](const QString&) { return arquivo; };
    cena.Pagina.ClicouTrocar();
    QVERIFY(cena.Caixas->Textos().isEmpty());
    QCOMPARE(cena.Editor().Aviso(), QStringLiteral("Foto trocada. Clique em Salvar para gravar."));
    // The portrait: the centre 225 × 300 of the picture, as a JPEG.
    const QByteArray retrato = cena.Editor().Registro()->Imagem();
    // FF D8 is how a JPEG begins, so the PNG chosen by the user has been encoded again rather than
    // stored as it was.
    QVERIFY(retrato.startsWith("\xFF\xD8"));
    QCOMPARE(TImagem(retrato).Largura(), 225);
    QCOMPARE(TImagem(retrato).Altura(), 300);
    QVERIFY(cena.Editor().Imagem()->Imagem() != nullptr);
    QVERIFY(cena.Pagina.Pendente());
    cena.Pagina.ClicouSalvar();
    cena.Esperar();
    // The card shows it once loaded, and the editor again on a reload.
    QTRY_VERIFY_WITH_TIMEOUT(cena.Pagina.Ficha()->Foto()->Imagem() != nullptr, 20000);
    QCOMPARE(cena.Pagina.Ficha()->Foto()->Imagem()->Largura(), 225);
    cena.Editar(cena.Bruno);
    // Checked without polling, unlike the card above: the editor must already have the photo when
    // its load ends.
    QVERIFY(cena.Editor().Imagem()->Imagem() != nullptr);
    QCOMPARE(cena.Editor().Imagem()->Imagem()->Altura(), 300);
    // A member without a photo leaves the person icon.
    cena.Pagina.ClicouCancelar();
    cena.Abrir(cena.Ana);
    // An absence cannot be polled for, so a fixed pause gives a late photo, such as the one of the
    // member shown before, time to turn up wrongly.
    QTest::qWait(200);
    QCOMPARE(cena.Pagina.Ficha()->Foto()->Imagem(), nullptr);
}

void TTestePaginaSocios::cancelar_data() {
    QTest::addColumn<bool>("mudar");
    QTest::addColumn<bool>("resposta");
    QTest::addColumn<bool>("editando");
    // The queued answer has no effect in this row, because an unchanged record closes without a
    // question.
    QTest::newRow("unchanged: leaves at once") << false << true << false;
    QTest::newRow("changed, discard") << true << true << false;
    QTest::newRow("changed, keep") << true << false << true;
}

void TTestePaginaSocios::cancelar() {
    QFETCH(bool, mudar);
    QFETCH(bool, resposta);
    QFETCH(bool, editando);
    TCena cena;
    cena.Abrir(cena.Ana);
    cena.Editar(cena.Ana);
    if (mudar)
        cena.Digitar("bairro", QStringLiteral("Aldeia"));
    // Queued before the click, because the question is answered while ClicouCancelar is still
    // running.
    cena.Caixas->Respostas.append(resposta);
    cena.Pagina.ClicouCancelar();
    QCOMPARE(cena.Caixas->Textos(),
             mudar ? QStringList{"Descartar o que foi alterado?"} : QStringList());
    QCOMPARE(cena.Pagina.Editando(), editando);
    if (!editando) {
        QCOMPARE(cena.Pagina.Atual().Id, cena.Ana);
        // After discarding, the card must show the stored value and nothing of the typed "Aldeia".
        QCOMPARE(cena.Valor(QStringLiteral("Bairro")), QStringLiteral("Centro"));
    }
}

void TTestePaginaSocios::pedirParaEditar() {
    TCena cena;
    cena.Abrir(cena.Ana);
    const TRelacao* inadimplentes =
        cena.Contexto.EmRelacao()->Relacoes().Achar(QStringLiteral("Inadimplentes"));
    // Narrows the list to one relation first, so that the test can see PedirParaEditar return it
    // to all members; a filtered list could hide the member the user wants to edit.
    cena.Pagina.Lista()->SetRelacao(inadimplentes);
    cena.Esperar();
    cena.Pagina.PedirParaEditar();
    QCOMPARE(cena.Pagina.Ficha()->Aviso(),
             QStringLiteral("Escolha na lista o sócio que vai editar."));
    QCOMPARE(cena.Pagina.Lista()->Relacao(), nullptr); // all members
    QCOMPARE(cena.Pagina.Lista()->IdMarcado(), QString());
    QVERIFY(!cena.Pagina.BotaoEditar()->isVisibleTo(&cena.Pagina));
    // The unfiltered list has to be loaded before a row is chosen by position; row 1 is Bruno in
    // the full list of two.
    cena.Esperar();
    // The next member chosen opens in the editor.
    cena.Pagina.Lista()->Escolher(1);
    cena.Esperar();
    QVERIFY(cena.Pagina.Editando());
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Bruno Lima"));
    cena.Pagina.ClicouCancelar();
    // Cancelling returns to the plain notice, not to the request to choose: the request was used
    // up by the member just opened.
    QCOMPARE(cena.Pagina.Ficha()->Aviso(), TPaginaSocios::AvisoEscolha());
    // Asked again, then the page refreshed: the choice is dropped.
    cena.Pagina.PedirParaEditar();
    cena.Pagina.Mostrar();
    cena.Esperar();
    QCOMPARE(cena.Pagina.Ficha()->Aviso(), TPaginaSocios::AvisoEscolha());
    cena.Pagina.Lista()->Escolher(0);
    cena.Esperar();
    // The refresh dropped the request, so choosing a member opens the card again instead of the
    // editor.
    QVERIFY(!cena.Pagina.Editando());
    QCOMPARE(cena.Pagina.Atual().Id, cena.Ana);
}

void TTestePaginaSocios::intencoes() {
    TCena cena;
    // Delivers an intent as the shell would and waits for the page. The calls below share one
    // page, each starting from the state the previous one left, so their order is part of the
    // test.
    const auto receber = [&](TDestino ADestino, const QString& ATitulo, const QString& ASocio) {
        TChegada chegada;
        chegada.Intencao = TIntencao::Nova(ADestino, ATitulo, QString(), QString());
        if (!ASocio.isEmpty()) {
            TSocioResumo s;
            // Just the id is filled in, so the name shown later has to come from the page's own
            // load.
            s.Id = ASocio;
            chegada.Socio = s;
        }
        cena.Pagina.Receber(chegada);
        cena.Esperar();
    };
    receber(TDestino::dsRelacao, QStringLiteral("aniversariantes do mês"), {});
    // The intent's title begins in lower case and the relation's name in upper case, so the lookup
    // must ignore case and report the relation's own spelling.
    QCOMPARE(cena.Pagina.RelacaoAtual(), QStringLiteral("Aniversariantes do mês"));
    receber(TDestino::dsSocios, {}, {});
    QCOMPARE(cena.Pagina.RelacaoAtual(), QString());
    QCOMPARE(cena.Pagina.Lista()->Itens().size(), 2);
    receber(TDestino::dsFicha, {}, cena.Bruno);
    QCOMPARE(cena.Pagina.Atual().Id, cena.Bruno);
    receber(TDestino::dsEditarSocio, {}, cena.Bruno);
    QVERIFY(cena.Pagina.Editando());
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Bruno Lima"));
    receber(TDestino::dsNovoSocio, {}, {});
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Novo sócio"));
    // A member's card from the search leaves the editor for all members.
    receber(TDestino::dsFicha, {}, cena.Ana);
    QVERIFY(!cena.Pagina.Editando());
    QCOMPARE(cena.Pagina.Atual().Id, cena.Ana);
    // An edit intent without a member behaves like PedirParaEditar: it leaves the page asking for
    // a choice and opens no editor.
    receber(TDestino::dsEditarSocio, {}, {});
    QVERIFY(!cena.Pagina.Editando());
    QCOMPARE(cena.Pagina.Ficha()->Aviso(),
             QStringLiteral("Escolha na lista o sócio que vai editar."));
}

void TTestePaginaSocios::novoComNome_data() {
    QTest::addColumn<QString>("digitado"); // beside "Novo sócio" in the search
    QTest::addColumn<QString>("nome");
    QTest::newRow("nome") << "Maria da Silva"
                          << "Maria da Silva";
    QTest::newRow("brancos em volta") << "  Ana Paula "
                                      << "Ana Paula";
    QTest::newRow("nada digitado") << ""
                                   << "";
    // A CPF typed into the search must not end up in the name field, so the new record starts
    // blank.
    QTest::newRow("dígitos não são nome") << "123.456.789-00"
                                          << "";
}
void TTestePaginaSocios::novoComNome() {
    QFETCH(QString, digitado);
    QFETCH(QString, nome);
    TCena cena;
    TChegada chegada;
    chegada.Intencao =
        TIntencao::Nova(TDestino::dsNovoSocio, QStringLiteral("Novo sócio"), QString(), QString());
    chegada.Intencao->Nome = digitado;
    cena.Pagina.Receber(chegada);
    // Checked without waiting: a new record has nothing to load, so the editor opens within
    // Receber.
    QVERIFY(cena.Pagina.Editando());
    QCOMPARE(cena.Editor().Titulo()->text(), QStringLiteral("Novo sócio"));
    QVERIFY(cena.Editor().Registro()->Novo());
    QCOMPARE(cena.Editor().Registro()->Texto(QStringLiteral("nome")), nome);
    // A name filled in from the search counts as a change, while a blank start does not.
    QCOMPARE(cena.Editor().Registro()->Mudou(), !nome.isEmpty());
}

void TTestePaginaSocios::permissoes_data() {
    QTest::addColumn<QString>("perfil");
    QTest::addColumn<bool>("edita");
    QTest::addColumn<bool>("emite");
    QTest::newRow("administrator") << "administrador" << true << true;
    QTest::newRow("read only") << "consulta" << false << false;
}

void TTestePaginaSocios::permissoes() {
    QFETCH(QString, perfil);
    QFETCH(bool, edita);
    QFETCH(bool, emite);
    TServidorTeste servidor;
    TUsuarioPedido pedido;
    pedido.Login = QStringLiteral("pessoa");
    pedido.Perfil = perfil;
    // TCena is not used because the user's profile has to vary. The member is written as two
    // documents sharing the id s1, the search entry and the record itself, the pair that Cadastrar
    // gets from the service.
    const TTenantTeste tenant = servidor.NovoTenant(
        {pedido}, TJson::array({Documento(QStringLiteral("search_index_representados/s1"),
                                          {{"nome", "Ana"}, {"nomeBusca", "ana"}}),
                                Documento(QStringLiteral("representados/s1"),
                                          {{"nome", "Ana"}, {"cpf", "52998224725"}})}));
    const auto api = std::make_shared<TZuviApi>(servidor.Endereco(), servidor.ArquivoCa());
    const TUsuarioTeste& usuario = tenant.Usuario(pedido.Login);
    // Signs in with the login and password returned for the tenant's user, not with the values in
    // the request.
    TContexto contexto(std::make_shared<TSessao>(api, tenant.Codigo, usuario.Login, usuario.Senha));
    const auto caixas = std::make_shared<TDialogosTeste>();
    contexto.DefinirDialogos(caixas);
    // Declared before the page because the callback holds it by reference and must not outlive it.
    QList<TSocioResumo> emitidos;
    // The callback is supplied for both profiles, so a hidden BotaoEmitir in the read only row is
    // due to the profile and not to a missing callback.
    TPaginaSocios pagina(nullptr, contexto, [&](const TSocioResumo& S) { emitidos << S; });
    pagina.resize(1050, 704);
    pagina.show();
    pagina.Mostrar();
    QTRY_VERIFY_WITH_TIMEOUT(!pagina.Carregando(), 20000);
    QCOMPARE(pagina.BotaoNovo()->isVisibleTo(&pagina), edita);
    pagina.Lista()->Escolher(0);
    QTRY_VERIFY_WITH_TIMEOUT(!pagina.Carregando(), 20000);
    QCOMPARE(pagina.Atual().Nome, QStringLiteral("Ana"));
    QCOMPARE(pagina.BotaoNovo()->isVisibleTo(&pagina), edita);
    QCOMPARE(pagina.BotaoEditar()->isVisibleTo(&pagina), edita);
    QCOMPARE(pagina.BotaoEmitir()->isVisibleTo(&pagina), emite);
    // The visible buttons close up against the right edge.
    QCOMPARE(pagina.BotaoNovo()->geometry().right(), pagina.AreaUtil().right());
    if (emite) {
        // QRect::right() is the last column inside the rectangle, so a difference of 13 leaves 12
        // free pixels: with the left edge at 900 the other button ends at 887, and columns 888 to
        // 899 stay empty.
        QCOMPARE(pagina.BotaoEmitir()->geometry().right(),
                 pagina.BotaoNovo()->geometry().left() - 13);
        pagina.BotaoEmitir()->Clicar();
        // The callback runs during the click and receives the member whose card is open.
        QCOMPARE(emitidos.size(), 1);
        QCOMPARE(emitidos.constFirst().Id, QStringLiteral("s1"));
    }
    QVERIFY(caixas->Textos().isEmpty());
}

// Supplies main with the application object that widgets need. The moc file has to be included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TTestePaginaSocios)
#include "tPaginaSocios.moc"
