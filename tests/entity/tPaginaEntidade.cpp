// The entity page and the ordinance chooser against the local backend.

#include "app/uContexto.h"
#include "entity/uFormPortaria.h"
#include "entity/uPaginaEntidade.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uImagem.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the settings page against a test server and checks what it shows, asks and stores. A TCena
// seeds one settings document, opens the page on it and waits for the load. A test then types or
// clicks, waits again with Esperar because loads, saves and lookups finish later, and compares the
// fields, the notice, the recorded boxes and the stored document. Dialogs are answered from a
// script, so the answers must be set before the click that raises them. The ordinance form is also
// driven alone, without page or server.
const char* const CAtoCaranguejo =
    "Portaria Interministerial MPA/MMA (andadas do caranguejo-uçá, 2025)";
const char* const CAtoIn48 = "Instrução Normativa IBAMA nº 48, de 9 de novembro de 2005";

// The seed that the expected values below rely on. BAIRRO and LOGO_URL are left out on purpose of
// several tests: an absent BAIRRO shows as an empty field, and without LOGO_URL the page has no
// picture.
TJson Configuracoes() {
    return {{"EMPRESA", "Associação dos Pescadores de Bragança"},
            {"CEP", "68600-000"},
            {"FONE", "(91) 3425-1187"},
            {"INI", CAtoCaranguejo},
            {"PUBLICACAO", "D.O.U. de 20/12/2024"},
            {"INICIO", "29/01"},
            {"FIM", "03/02"},
            {"BACIA", "Costa Norte"},
            {"ESPECIE", "Caranguejo-uçá (Ucides cordatus)"}};
}

// A page on a tenant of its own, loaded.
struct TCena {
    // Members are built in this order and destroyed in reverse: the context takes the session of
    // Ambiente and the page takes the context, so moving one up would use an object that does not
    // exist yet.
    TAmbienteServidor Ambiente;
    TContexto Contexto;
    TPaginaEntidade Pagina;
    // The context's dialogs: boxes answered Yes unless told otherwise.
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();

    // Takes the settings by value so that a test can change one key of Configuracoes() and move
    // the result in. When it returns, the page is shown, loaded and ready for input.
    explicit TCena(TJson AConfiguracoes = Configuracoes())
        : Ambiente(TJson::array(
              {Documento(QStringLiteral("settings/configuracoes"), std::move(AConfiguracoes))})),
          Contexto(Ambiente.Sessao), Pagina(nullptr, Contexto) {
        // Must come before any action that can raise a box, so that the box is recorded in Caixas
        // instead of waiting for a person.
        Contexto.DefinirDialogos(Caixas);
        Pagina.resize(1050, 704);
        Pagina.show();
        Pagina.Mostrar();
        Esperar();
    }
    TEditorRegistro& Editor() { return *Pagina.Editor(); }
    // Until the page has nothing pending in the background.
    void Esperar() {
        // Both conditions count: a save disables the editor too, so looking at Carregando alone
        // could end the wait early. The macro leaves with a plain return on failure, so this has
        // to stay a void function.
        QTRY_VERIFY_WITH_TIMEOUT(!Pagina.Carregando() && Editor().isEnabled(), 20000);
    }
    QString Campo(const char* AChave) {
        // A key without a visual gives a marker text, so a missing field cannot be mistaken for an
        // empty one when a test expects an empty string.
        TCampoBase* visual = Editor().Visual(QString::fromLatin1(AChave));
        return visual != nullptr ? visual->Texto() : QStringLiteral("<sem campo>");
    }
    // The key must belong to an existing field, as the visual is used without a null test. The
    // text is set directly, without key events; digitarDuranteARecarga sends real keys instead.
    void Digitar(const char* AChave, const QString& ATexto) {
        Editor().Visual(QString::fromLatin1(AChave))->SetTexto(ATexto);
    }
    // Reads the document from the backend, not from the page, so it tells what was really stored.
    TJson Gravado() { return Ambiente.Ler(QStringLiteral("settings/configuracoes")); }
    // Searches the path and the serialized body of each logged request, so both a path such as
    // "/v1/store/get" and a function name sent in the body can be found. The log also holds
    // earlier requests; call LimparRegistro first when only new ones should count.
    bool Enviou(const char* AFuncao) {
        for (const TJson& p : Ambiente.Servidor.Registro())
            if (p.at("corpo").dump().find(AFuncao) != std::string::npos ||
                p.at("caminho").get<std::string>().find(AFuncao) != std::string::npos)
                return true;
        return false;
    }
};

// Returns the path of the file written in APasta. The file lives only as long as that folder, so
// the folder must outlive every use of the path. A failed open or a short write aborts the run,
// since the test would mean nothing without its file.
QString Arquivo(const QTemporaryDir& APasta, const char* ANome, const QByteArray& AConteudo) {
    const QString caminho = APasta.filePath(QString::fromLatin1(ANome));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(AConteudo) != AConteudo.size())
        qFatal("cannot write %s", qPrintable(caminho));
    return caminho;
}

QByteArray Png(int ALado) {
    QImage imagem(ALado, ALado, QImage::Format_RGB32);
    // Colours vary from pixel to pixel and depend only on the position, so each run gets the same
    // picture: (0, 0) is black, (1, 0) is (239, 1, 0) and (0, 1) is (25, 1, 1).
    for (int y = 0; y < ALado; ++y)
        for (int x = 0; x < ALado; ++x)
            imagem.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x ^ y) % 256, y % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// _data slot of the same name. No state is kept in the class, so the tests don't depend on one
// another.
class TTestePaginaEntidade : public QObject {
    Q_OBJECT

private slots:
    void carregar();
    void editarSalvar();
    void semMudancas();
    void problemas_data();
    void problemas();
    void falhaAoSalvar();
    void desfazer_data();
    void desfazer();
    void mostrarComPendencia();
    void digitarDuranteARecarga();
    void mostrarDefeso_data();
    void mostrarDefeso();
    void portaria_data();
    void portaria();
    void portariaSemEspecies();
    void portariaFalha();
    void escolhaDePortaria();
    void logo_data();
    void logo();
};

// The title comes from EMPRESA, and loading alone must not count as a change. FONE is read while
// the first tab is current, though it need not be on that tab.
void TTestePaginaEntidade::carregar() {
    TCena cena;
    QVERIFY(cena.Editor().isVisible());
    QCOMPARE(cena.Editor().Titulo()->text(),
             QStringLiteral("Associação dos Pescadores de Bragança"));
    QCOMPARE(cena.Editor().Aviso(), TPaginaEntidade::AvisoPadrao());
    QCOMPARE(cena.Editor().Cancelar()->Caption(), QStringLiteral("Desfazer"));
    QCOMPARE(cena.Editor().Trocar()->Caption(), QStringLiteral("Trocar logo"));
    QCOMPARE(cena.Editor().Abas()->Titulos(),
             (QStringList{"Identificação", "Contato e endereço", "Gestão", "Defeso"}));
    QCOMPARE(cena.Editor().Abas()->Atual(), 0);
    QCOMPARE(cena.Campo("FONE"), QStringLiteral("(91) 3425-1187"));
    QVERIFY(!cena.Pagina.Pendente());
}

void TTestePaginaEntidade::editarSalvar() {
    TCena cena;
    cena.Digitar("FONE", QStringLiteral("(91) 98888-7777"));
    cena.Digitar("BAIRRO", QStringLiteral("Aldeia"));
    QVERIFY(cena.Pagina.Pendente());
    cena.Pagina.ClicouSalvar();
    // Checked right after the click, before events are processed: the editor must be locked within
    // ClicouSalvar itself, or the user could type while the save is running.
    QVERIFY(!cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Aviso(), QStringLiteral("Salvando..."));
    QTRY_COMPARE_WITH_TIMEOUT(cena.Editor().Aviso(), QStringLiteral("Dados salvos."), 20000);
    // The success notice may appear while the page is still reloading, so the wait is needed
    // before the fields are compared.
    cena.Esperar();
    const TJson c = cena.Gravado();
    QCOMPARE(JsonTexto(c, QStringLiteral("FONE")), QStringLiteral("(91) 98888-7777"));
    QCOMPARE(JsonTexto(c, QStringLiteral("BAIRRO")), QStringLiteral("Aldeia"));
    // The seed has no updatedAt, so finding it shows that the save added it.
    QVERIFY(JsonValor(c, QStringLiteral("updatedAt")) != nullptr);
    // Reloaded from the backend, nothing pending.
    QVERIFY(!cena.Pagina.Pendente());
    QCOMPARE(cena.Campo("BAIRRO"), QStringLiteral("Aldeia"));
    QVERIFY(cena.Caixas->Mostradas.isEmpty());
}

void TTestePaginaEntidade::semMudancas() {
    TCena cena;
    // Drops the requests of the first load, so that a commit found below could come only from this
    // click.
    cena.Ambiente.Servidor.LimparRegistro();
    cena.Pagina.ClicouSalvar();
    QCOMPARE(cena.Editor().Aviso(), QStringLiteral("Nenhum dado foi alterado."));
    QVERIFY(cena.Editor().isEnabled());
    QVERIFY(!cena.Enviou("commit"));
}

void TTestePaginaEntidade::problemas_data() {
    QTest::addColumn<bool>("resposta");
    QTest::newRow("save anyway") << true;
    QTest::newRow("go back") << false;
}

// The question is raised inside ClicouSalvar, so the box is compared at once, with no wait. A year
// in INICIO is a warning and not a refusal: yes stores "15/03/2024" as typed, no leaves the seeded
// "29/01" in the store.
void TTestePaginaEntidade::problemas() {
    QFETCH(bool, resposta);
    TCena cena;
    cena.Digitar("INICIO", QStringLiteral("15/03/2024"));
    cena.Caixas->Respostas = {resposta};
    cena.Pagina.ClicouSalvar();
    QCOMPARE(cena.Caixas->Textos(),
             QStringList{QStringLiteral(
                 "Confira antes de salvar:\n\nInício do defeso (dia/mês): use só dia e mês, no "
                 "formato dd/mm. Com ano, o REAP da ZUVI não reconhece.\n\nSalvar assim mesmo?")});
    QCOMPARE(cena.Caixas->Mostradas[0].first, TCaixa::Pergunta);
    cena.Esperar();
    QCOMPARE(JsonTexto(cena.Gravado(), QStringLiteral("INICIO")),
             resposta ? QStringLiteral("15/03/2024") : QStringLiteral("29/01"));
    // After yes the page matches the store again; after no the typed date is still there as an
    // unsaved change.
    QCOMPARE(cena.Pagina.Pendente(), !resposta);
}

void TTestePaginaEntidade::falhaAoSalvar() {
    TCena cena;
    cena.Digitar("FONE", QStringLiteral("(91) 98888-7777"));
    // Makes the commit request answer with status 500 and an error body, while the other paths
    // keep working.
    cena.Ambiente.Servidor.Falha(
        {{"caminho", "/v1/store/commit"},
         {"status", 500},
         {"corpo", {{"error", {{"code", "internal"}, {"message", "Falha no servidor."}}}}}});
    cena.Pagina.ClicouSalvar();
    QTRY_VERIFY_WITH_TIMEOUT(!cena.Caixas->Mostradas.isEmpty(), 20000);
    // The scripted failure is removed before the second save below, which has to reach the store.
    cena.Ambiente.Servidor.LimparFalhas();
    QVERIFY(cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Aviso(), TPaginaEntidade::AvisoPadrao());
    // The change is kept, so saving can be tried again.
    QVERIFY(cena.Pagina.Pendente());
    cena.Pagina.ClicouSalvar();
    QTRY_COMPARE_WITH_TIMEOUT(cena.Editor().Aviso(), QStringLiteral("Dados salvos."), 20000);
    QCOMPARE(JsonTexto(cena.Gravado(), QStringLiteral("FONE")), QStringLiteral("(91) 98888-7777"));
}

// The third row answers yes too, but changes nothing first, so no question may appear and the
// answer stays unused.
void TTestePaginaEntidade::desfazer_data() {
    QTest::addColumn<bool>("mudar");
    QTest::addColumn<bool>("resposta");
    QTest::addColumn<QString>("bairro");
    QTest::addColumn<int>("perguntas");
    QTest::newRow("discard") << true << true << "" << 1;
    QTest::newRow("keep") << true << false << "Aldeia" << 1;
    QTest::newRow("nothing to discard") << false << true << "" << 0;
}

void TTestePaginaEntidade::desfazer() {
    QFETCH(bool, mudar);
    QFETCH(bool, resposta);
    QFETCH(QString, bairro);
    QFETCH(int, perguntas);
    TCena cena;
    if (mudar)
        cena.Digitar("BAIRRO", QStringLiteral("Aldeia"));
    cena.Caixas->Respostas = {resposta};
    cena.Editor().Cancelar()->Clicar();
    // Discarding can start a reload, so the fields are compared only once the page is idle.
    cena.Esperar();
    QCOMPARE(cena.Caixas->Mostradas.size(), perguntas);
    if (perguntas > 0)
        QCOMPARE(cena.Caixas->Mostradas[0].second, QStringLiteral("Descartar o que foi alterado?"));
    QCOMPARE(cena.Campo("BAIRRO"), bairro);
    QCOMPARE(cena.Editor().Aviso(), TPaginaEntidade::AvisoPadrao());
    // Holds in all rows: neither discarding nor keeping a change writes to the store.
    QVERIFY(!cena.Gravado().contains("BAIRRO"));
}

void TTestePaginaEntidade::mostrarComPendencia() {
    TCena cena;
    cena.Digitar("BAIRRO", QStringLiteral("Aldeia"));
    // Changes the store behind the page, so the field tells whether a reload took place: "Aldeia"
    // means it did not, "Centro" means it did.
    cena.Ambiente.Mesclar(QStringLiteral("settings/configuracoes"), {{"BAIRRO", "Centro"}});
    cena.Pagina.Mostrar();
    // A reload sets Carregando before Mostrar returns, so testing it without waiting is enough to
    // show that none began. The unsaved text would be lost otherwise.
    QVERIFY(!cena.Pagina.Carregando());
    QCOMPARE(cena.Campo("BAIRRO"), QStringLiteral("Aldeia"));
    // Without changes it reloads.
    cena.Digitar("BAIRRO", QString());
    cena.Pagina.Mostrar();
    cena.Esperar();
    QCOMPARE(cena.Campo("BAIRRO"), QStringLiteral("Centro"));
}

void TTestePaginaEntidade::digitarDuranteARecarga() {
    TCena cena;
    cena.Pagina.hide();
    cena.Ambiente.Mesclar(QStringLiteral("settings/configuracoes"), {{"BAIRRO", "Centro"}});
    // Coming back reloads; the answer comes late, while the user types.
    cena.Ambiente.Servidor.LimparRegistro();
    // Only a delay is set, with no error status, so the request succeeds late and the checks below
    // run while it is still open.
    cena.Ambiente.Servidor.Falha({{"caminho", "/v1/store/get"}, {"atraso", 1500}});
    cena.Pagina.show();
    cena.Pagina.Mostrar();
    // Waits until the request has reached the server. The log was cleared above, as a get from the
    // first load would satisfy this at once.
    QTRY_VERIFY_WITH_TIMEOUT(cena.Enviou("/v1/store/get"), 10000);
    QVERIFY(cena.Pagina.Carregando());
    QVERIFY(!cena.Editor().isEnabled());
    // The same visual is used before and after the reload, so this test also needs the page to
    // keep its field objects when it loads new values.
    TCampoBase* bairro = cena.Editor().Visual(QStringLiteral("BAIRRO"));
    // A disabled widget ignores key events. Were these keys accepted, the late answer would
    // overwrite what the user had just typed.
    QTest::keyClicks(bairro->Editor(), QStringLiteral("Aldeia"));
    QCOMPARE(bairro->Texto(), QString());
    cena.Esperar();
    QCOMPARE(cena.Campo("BAIRRO"), QStringLiteral("Centro"));
    QVERIFY(!cena.Pagina.Pendente());
    // Afterwards typing works again.
    QTest::keyClick(bairro->Editor(), Qt::Key_End);
    QTest::keyClicks(bairro->Editor(), QStringLiteral(" Velho"));
    QCOMPARE(cena.Campo("BAIRRO"), QStringLiteral("Centro Velho"));
    QVERIFY(cena.Pagina.Pendente());
}

void TTestePaginaEntidade::mostrarDefeso_data() {
    QTest::addColumn<bool>("pendente");
    QTest::newRow("nothing pending: reload, then the ordinance") << false;
    QTest::newRow("pending: only the ordinance") << true;
}

// The stored phone differs from both the seeded and the typed one, so the text left in FONE shows
// whether the page reloaded. Going to the Defeso tab must work either way, and unsaved input must
// survive it.
void TTestePaginaEntidade::mostrarDefeso() {
    QFETCH(bool, pendente);
    TCena cena;
    if (pendente)
        cena.Digitar("FONE", QStringLiteral("(91) 98888-7777"));
    cena.Ambiente.Mesclar(QStringLiteral("settings/configuracoes"), {{"FONE", "(91) 1111-2222"}});
    // Starts from the tab before Defeso, index 2 of 0 to 3, so that the move to index 3 can be
    // seen.
    cena.Editor().Abas()->SetAtual(2);
    cena.Pagina.MostrarDefeso();
    QCOMPARE(cena.Pagina.Carregando(), !pendente);
    cena.Esperar();
    QCOMPARE(cena.Editor().Abas()->Atual(), 3);
    QVERIFY(cena.Editor().PainelAtual()->isVisibleTo(&cena.Pagina));
    QCOMPARE(cena.Campo("FONE"),
             pendente ? QStringLiteral("(91) 98888-7777") : QStringLiteral("(91) 1111-2222"));
}

void TTestePaginaEntidade::portaria_data() {
    QTest::addColumn<QString>("ini");      // INI before the lookup
    QTest::addColumn<int>("linha");        // row chosen; -1 cancels
    QTest::addColumn<QString>("esperado"); // INI|PUBLICACAO|INICIO|FIM|BACIA|ESPECIE

    // The names have accented letters and must be read as UTF-8; read as Latin-1 they would never
    // equal the text in the field.
    const QString caranguejo = QString::fromUtf8(CAtoCaranguejo);
    const QString in48 = QString::fromUtf8(CAtoIn48);
    QTest::newRow("same act keeps the publication")
        << caranguejo << 1
        << caranguejo + "|D.O.U. de 20/12/2024|27/02|04/03|Costa Norte|Caranguejo-uçá (Ucides "
                        "cordatus)";
    // The act is compared without regard to case, so the publication stays, but INI takes the
    // spelling of the chosen act, not the upper-case text it had.
    QTest::newRow("same act in another case keeps it too")
        << caranguejo.toUpper() << 2
        << caranguejo + "|D.O.U. de 20/12/2024|29/03|03/04|Costa Norte|Caranguejo-uçá (Ucides "
                        "cordatus)";
    // A publication belongs to one act, so it can't stay when the act changes. Row 3 also replaces
    // basin and species, the species joined with commas into one text.
    QTest::newRow("another act empties the publication")
        << caranguejo << 3
        << in48 + "||15/11|15/03|Amazônica|Aracu (Schizodon spp., Leporinus spp.), Curimatã "
                  "(Prochilodus nigricans), Mapará (Hypophthalmus spp.), Pacu (Mylossoma spp., "
                  "Myleus spp.), Sardinha (Triportheus spp.)";
    QTest::newRow("cancelled")
        << caranguejo << -1
        << caranguejo + "|D.O.U. de 20/12/2024|29/01|03/02|Costa Norte|Caranguejo-uçá (Ucides "
                        "cordatus)";
}

void TTestePaginaEntidade::portaria() {
    QFETCH(QString, ini);
    QFETCH(int, linha);
    QFETCH(QString, esperado);
    TJson c = Configuracoes();
    c["INI"] = ini.toStdString();
    TCena cena(c);
    QString titulo;
    bool usarAntes = true;
    int linhas = 0;
    // Runs in place of showing the dialog and returns its result code. The cast to a reference
    // throws if some other dialog is opened, and the locals captured by reference must live until
    // the lookup ends.
    cena.Caixas->AoExecutar = [&](QDialog& AJanela) {
        auto& AForm = dynamic_cast<TFormPortaria&>(AJanela);
        titulo = AForm.Titulo()->text();
        // Read before Escolher, because choosing a row enables the button.
        usarAntes = AForm.Usar()->isEnabled();
        linhas = AForm.Lista()->Quantidade();
        if (linha < 0)
            return int(QDialog::Rejected);
        AForm.Escolher(linha);
        return int(QDialog::Accepted);
    };
    // Called for its effect, not its result: the next line searches the current panel for the
    // card, and the page opens on the first tab.
    cena.Editor().Visual(QStringLiteral("INI"));
    TCartaoGrupo* cartao = cena.Editor().PainelAtual()->Cartao(QStringLiteral("Defeso da cidade"));
    QVERIFY(cartao != nullptr && cartao->Acao() != nullptr);
    QCOMPARE(cartao->Acao()->Caption(), QStringLiteral("Buscar portaria da cidade"));
    cartao->Acao()->Clicar();
    QVERIFY(!cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Aviso(), QStringLiteral("Buscando as portarias da cidade..."));
    cena.Esperar();
    // The city is not in the seeded settings as such; it is looked up from the CEP, as
    // portariaFalha shows from the other side.
    QCOMPARE(titulo, QStringLiteral("Defeso em Bragança - PA"));
    QVERIFY(!usarAntes);
    QCOMPARE(linhas, 4);
    QCOMPARE(cena.Editor().Aviso(),
             linha < 0 ? TPaginaEntidade::AvisoPadrao()
                       : QStringLiteral("Portaria preenchida. Confira a publicação e a bacia, e "
                                        "clique em Salvar."));
    QStringList campos;
    for (const char* chave : {"INI", "PUBLICACAO", "INICIO", "FIM", "BACIA", "ESPECIE"})
        campos << cena.Campo(chave);
    QCOMPARE(campos.join(QLatin1Char('|')), esperado);
    // Nothing is stored until Save.
    QCOMPARE(JsonTexto(cena.Gravado(), QStringLiteral("INICIO")), QStringLiteral("29/01"));
    QVERIFY(cena.Caixas->Mostradas.isEmpty());
}

// An ordinance may come without species or basin. Usar then keeps what the fields have, while the
// act and the dates are replaced and the publication is emptied because the act is another one.
void TTestePaginaEntidade::portariaSemEspecies() {
    TCena cena;
    TPortaria p;
    p.Ato = QStringLiteral("Portaria sem espécies");
    p.Inicio = QStringLiteral("01/11");
    p.Fim = QStringLiteral("28/02");
    cena.Pagina.Usar(p);
    QCOMPARE(cena.Campo("ESPECIE"), QStringLiteral("Caranguejo-uçá (Ucides cordatus)"));
    QCOMPARE(cena.Campo("BACIA"), QStringLiteral("Costa Norte"));
    QCOMPARE(cena.Campo("INI"), p.Ato);
    QCOMPARE(cena.Campo("PUBLICACAO"), QString());
    QCOMPARE(cena.Campo("INICIO"), QStringLiteral("01/11"));
    QVERIFY(cena.Pagina.Pendente());
}

void TTestePaginaEntidade::portariaFalha() {
    TJson c = Configuracoes();
    c["CEP"] = "70150-900"; // a postal code without municipal code
    TCena cena(c);
    bool abriu = false;
    // Only notes that a dialog was opened; the lookup must fail before it gets that far.
    cena.Caixas->AoExecutar = [&](QDialog&) {
        abriu = true;
        return int(QDialog::Rejected);
    };
    cena.Pagina.BuscarPortaria();
    QTRY_VERIFY_WITH_TIMEOUT(!cena.Caixas->Mostradas.isEmpty(), 20000);
    QVERIFY(!abriu);
    QCOMPARE(cena.Caixas->Mostradas[0].first, TCaixa::Aviso);
    QCOMPARE(cena.Caixas->Mostradas[0].second,
             QStringLiteral("Preencha o CEP da entidade, na aba Contato e endereço, para saber "
                            "qual é a cidade."));
    QVERIFY(cena.Editor().isEnabled());
    QCOMPARE(cena.Editor().Aviso(), TPaginaEntidade::AvisoPadrao());
    QVERIFY(!cena.Pagina.Pendente());
}

// The first half drives the form itself, the second the static Pedir, which returns true only when
// the dialog is accepted and hands the chosen ordinance back through its second argument.
void TTestePaginaEntidade::escolhaDePortaria() {
    TDefesoDaCidade defeso;
    defeso.Cidade = QStringLiteral("Cametá - PA");
    TPortaria a;
    a.Ato = QStringLiteral("Ato A");
    a.Inicio = QStringLiteral("15/11");
    a.Fim = QStringLiteral("15/03");
    // A copy that differs only in Ato, so the name alone tells which row was chosen.
    TPortaria b = a;
    b.Ato = QStringLiteral("Ato B");
    defeso.Portarias = {a, b};
    TFormPortaria form(defeso);
    QCOMPARE(form.windowTitle(), QStringLiteral("Portaria do defeso"));
    QCOMPARE(form.size(), QSize(Escala(720), Escala(540)));
    QCOMPARE(form.Titulo()->text(), QStringLiteral("Defeso em Cametá - PA"));
    QCOMPARE(form.Lista()->Selecionado(), -1);
    QVERIFY(!form.Usar()->isEnabled());
    // Enter does nothing while no row is chosen.
    QTest::keyClick(form.Lista(), Qt::Key_Return);
    // Rejected is also the result a new QDialog starts with, so this shows that Enter did not
    // accept the form.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    form.Escolher(1);
    QVERIFY(form.Usar()->isEnabled());
    QCOMPARE(form.Escolhida()->Ato, QStringLiteral("Ato B"));
    QCOMPARE(a.Periodo(), QStringLiteral("15/11 a 15/03"));
    QTest::keyClick(form.Lista(), Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));

    TDialogosTeste dialogos;
    dialogos.AoExecutar = [](QDialog& AJanela) {
        dynamic_cast<TFormPortaria&>(AJanela).Escolher(0);
        return int(QDialog::Accepted);
    };
    TPortaria escolhida;
    QVERIFY(TFormPortaria::Pedir(defeso, escolhida, dialogos));
    QCOMPARE(escolhida.Ato, QStringLiteral("Ato A"));
    dialogos.AoExecutar = [](QDialog& AJanela) {
        // A row is chosen and then the dialog is rejected: the result code decides, not the
        // selection.
        dynamic_cast<TFormPortaria&>(AJanela).Escolher(0);
        return int(QDialog::Rejected);
    };
    QVERIFY(!TFormPortaria::Pedir(defeso, escolhida, dialogos));
}

void TTestePaginaEntidade::logo_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("caixa"); // the box shown; empty: none
    QTest::newRow("a small picture") << "png"
                                     << "";
    QTest::newRow("unsaved changes") << "pendente"
                                     << "Salve ou desfaça as alterações antes de trocar o logo.";
    QTest::newRow("too big") << "grande"
                             << "A imagem é muito grande. Use um arquivo de até 2 MB.";
    QTest::newRow("not a picture") << "texto"
                                   << "Esta imagem não pôde ser lida. Use um arquivo JPG ou PNG.";
    QTest::newRow("no file chosen") << "nenhum"
                                    << "";
}

// Only the small picture may reach the upload. The pending case gets the same valid file, so
// nothing but the unsaved change can stop it.
void TTestePaginaEntidade::logo() {
    QFETCH(QString, caso);
    QFETCH(QString, caixa);
    // Declared before the scene and so destroyed after it, which keeps the file on disk while the
    // page can still read it.
    QTemporaryDir pasta;
    TCena cena;
    QString arquivo;
    if (caso == QLatin1String("png") || caso == QLatin1String("pendente"))
        arquivo = Arquivo(pasta, "logo.png", Png(64));
    else if (caso == QLatin1String("grande"))
        arquivo = Arquivo(pasta, "grande.png", QByteArray(2 * 1048576 + 1, '\x89'));
    else if (caso == QLatin1String("texto"))
        arquivo = Arquivo(pasta, "logo.jpg", "isto não é uma imagem");
    if (caso == QLatin1String("pendente"))
        cena.Digitar("BAIRRO", QStringLiteral("Aldeia"));
    // An empty path, as in the "nenhum" case, stands for a chooser closed without a file.
    cena.Caixas->AoAbrirArquivo = [&](const QString&) { return arquivo; };
    cena.Ambiente.Servidor.LimparRegistro();

    cena.Editor().Trocar()->Clicar();
    cena.Esperar();
    QCOMPARE(cena.Caixas->Textos(), caixa.isEmpty() ? QStringList() : QStringList{caixa});
    const bool enviou = cena.Enviou("uploadEntityLogo");
    QCOMPARE(enviou, caso == QLatin1String("png"));
    if (caso == QLatin1String("png")) {
        QCOMPARE(cena.Editor().Aviso(), QStringLiteral("Logo atualizado."));
        QVERIFY(JsonTexto(cena.Gravado(), QStringLiteral("LOGO_URL"))
                    .startsWith(QLatin1String("https://")));
        QVERIFY(cena.Editor().Imagem()->Imagem() != nullptr);
        // The width is that of the picture made by Png(64).
        QCOMPARE(cena.Editor().Imagem()->Imagem()->Largura(), 64);
    } else {
        QVERIFY(cena.Editor().Imagem()->Imagem() == nullptr);
        QCOMPARE(cena.Editor().Aviso(), TPaginaEntidade::AvisoPadrao());
        QCOMPARE(cena.Pagina.Pendente(), caso == QLatin1String("pendente"));
    }
}

// Creates the application object that widgets need. The moc include below is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TTestePaginaEntidade)
#include "tPaginaEntidade.moc"
