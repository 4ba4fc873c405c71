/*
 * Tests the main window: which pages a session may open, how a move between them carries the
 * chosen member or relation along, and how the window closes, waits for a save or returns to the
 * login. Many cases swap the program's pages for TPaginaTeste, which records what it receives, and
 * use a session without an API; the others talk to a local backend whose delays and faults are set
 * just before the action under test. Where questions or notices are expected, a TDialogosTeste
 * usually answers and records them, so its answers must be in place before the click.
 */
#include "app/uContexto.h"
#include "app/uFormEntrada.h"
#include "app/uFormPrincipal.h"
#include "app/uPagina.h"
#include "backend/uZuviApi.h"
#include "entity/uFormPortaria.h"
#include "entity/uPaginaEntidade.h"
#include "fees/uPaginaMensalidades.h"
#include "members/uBusca.h"
#include "members/uListaSocios.h"
#include "members/uPaginaSocios.h"
#include "records/uModelos.h"
#include "records/uServicos.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/apoio/uServidorLocal.h"
#include "tests/server/apoio/uServidorTeste.h"
#include "ui/uComponentes.h"
#include "ui/uMensagem.h"
#include "update/uAtualizacao.h"
#include "update/uFormAtualizacao.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <QThreadPool>

#include <array>
#include <memory>
#include <vector>

namespace {

// A page that has what the real pages will have: a member, a relation, unsaved changes, an
// edit field; and that notes what the window hands it.
class TPaginaTeste : public TPagina {
public:
    // The edit field is a child of the page, which deletes it. It gives the keyboard cases a place
    // where typed letters belong to the page and not to the search bar.
    TPaginaTeste(QWidget* APai, TContexto& AContexto, const QString& ATitulo,
                 INavegador& ANavegador)
        : TPagina(APai, AContexto, ATitulo, QStringLiteral("teste")), FNavegador(&ANavegador),
          FEdicao(new QLineEdit(this)) {
        FEdicao->setGeometry(40, 120, 200, 30);
    }
    std::optional<TSocioResumo> SocioAtual() const override { return FSocio; }
    QString RelacaoAtual() const override { return FRelacao; }
    // Copies only what the arrival holds, so an optional left empty means that nothing was handed
    // over; the tables write this as "-". An empty relation is still a relation handed over, which
    // is why FRelacaoTrazida is an optional and not a plain string.
    void Receber(const TChegada& AChegada) override {
        if (AChegada.Intencao)
            FIntencoes << *AChegada.Intencao;
        if (AChegada.Socio)
            FTrazido = AChegada.Socio->Id;
        if (AChegada.Relacao)
            FRelacaoTrazida = *AChegada.Relacao;
    }
    bool Pendente() const override { return FPendente; }
    void Mostrar() override { ++FMostrada; }

    std::optional<TSocioResumo> FSocio;
    QString FRelacao;
    bool FPendente = false;
    // Tests compare this with the value taken just before a move, because the page may have been
    // shown earlier while the case was set up.
    int FMostrada = 0;
    std::optional<QString> FTrazido;
    std::optional<QString> FRelacaoTrazida;
    QList<TIntencao> FIntencoes;
    INavegador* FNavegador;
    QLineEdit* FEdicao;
};

// Replaces only the factory and keeps the rest of each definition, so the menu, ids and access
// rules under test are the program's own. The title is copied into the lambda because the window
// calls it later, when the loop's reference no longer exists.
QList<TDefinicaoPagina> PaginasDeTeste() {
    QList<TDefinicaoPagina> paginas = PaginasDoPrograma();
    for (TDefinicaoPagina& definicao : paginas)
        definicao.Criar = [titulo = definicao.Titulo](QWidget* APai, TContexto& AContexto,
                                                      INavegador& ANavegador) -> TPagina* {
            return new TPaginaTeste(APai, AContexto, titulo, ANavegador);
        };
    return paginas;
}

TPaginaTeste* Teste(TFormPrincipal& AJanela, const QString& AId) {
    // The cast is unchecked: it holds only for a window built with PaginasDeTeste(). A window on
    // the program's own pages needs the cast to the real page type instead.
    return static_cast<TPaginaTeste*>(AJanela.Pagina(AId));
}

// Builds the session straight from a credential, with no login and no request. Permissions and
// profile are separate inputs because the menu depends on both; the names given here are the ones
// the title and user label are compared with.
std::shared_ptr<ISessao> SessaoDe(const QString& APerfil, const QStringList& APermissoes) {
    TCredencial credencial;
    credencial.TenantId = QStringLiteral("t1");
    credencial.UsuarioId = QStringLiteral("u1");
    credencial.Nome = QStringLiteral("Ana Souza");
    credencial.Perfil = APerfil;
    credencial.Permissoes = APermissoes;
    return std::make_shared<TSessao>(nullptr, credencial, QStringLiteral("Colônia Z-1"));
}

// These open the entries that depend on a permission. "Usuários" is not among them: it follows the
// profile, so an operator with this whole list still does not see it.
const QStringList Todas = {"representados.ler", "representados.editar", "documentos.gerar",
                           "mensalidades.ler",  "mensalidades.editar",  "configuracoes.ler"};

QStringList Visiveis(const TFormPrincipal& AJanela) {
    QStringList captions;
    // isVisibleTo() tells whether an entry was hidden by the menu itself, whatever the state of
    // the window. The captions come out in menu order, so comparing the lists checks the order
    // too.
    for (const TFormPrincipal::TItemMenu& item : AJanela.Itens())
        if (item.Opcao->isVisibleTo(&AJanela))
            captions << item.Opcao->Caption();
    return captions;
}

// The name is the same for whatever id is given, because the cases follow the member by id alone.
TSocioResumo Socio(const QString& AId) {
    TSocioResumo socio;
    socio.Id = AId;
    socio.Nome = QStringLiteral("Maria da Silva");
    return socio;
}

// The window's dialogs replaced by a test set; unanswered questions get No.
std::shared_ptr<TDialogosTeste> DialogosDe(TFormPrincipal& AJanela) {
    auto dialogos = std::make_shared<TDialogosTeste>();
    dialogos->Padrao = false;
    // The context shares the set with the test, which can therefore add answers later and read the
    // questions and notices after the action.
    AJanela.Contexto().DefinirDialogos(dialogos);
    return dialogos;
}

// Lets every background task end and delivers what it posted.
void Assentar() {
    // The order matters: a task may post its result as its last act, so the pool has to be empty
    // before the posted events are delivered. The other way round, a result posted late would stay
    // in the queue and the check after it would prove nothing.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

// The ids of the program's pages.
const QString PgInicio = QStringLiteral("inicio");
const QString PgSocios = QStringLiteral("socios");
const QString PgMensalidades = QStringLiteral("mensalidades");
const QString PgListas = QStringLiteral("listas");
const QString PgDocumentos = QStringLiteral("documentos");
const QString PgEntidade = QStringLiteral("entidade");

const QString Descartar = QStringLiteral("Há alterações que não foram salvas. Sair e descartar?");
const QString Expirou = QStringLiteral("Sua sessão expirou. Entre novamente.");
// The body the backend gives for a refused renewal. It carries a message, so the notice shown at
// the login can be compared with Expirou word for word.
const TJson Recusa = {{"error", {{"code", "unauthenticated"}, {"message", Expirou.toStdString()}}}};

// Whether the server has received a request for ACaminho; it logs a request as it arrives,
// before any delay it was told to add.
bool Recebeu(TServidorTeste& AServidor, const std::string& ACaminho) {
    // Compares the whole path, so a longer path that merely contains ACaminho does not count.
    for (const TJson& pedido : AServidor.Registro())
        if (pedido.value("caminho", std::string()) == ACaminho)
            return true;
    return false;
}

// A logged-in session of a tenant of its own on the local backend.
std::shared_ptr<ISessao> SessaoNoServidor(TServidorTeste& AServidor,
                                          const TJson& ADocumentos = TJson::array()) {
    // The documents are given when the tenant is created, so they are already stored when the
    // session logs in and a page first reads.
    const TTenantTeste tenant = AServidor.NovoTenant({}, ADocumentos);
    auto api = std::make_shared<TZuviApi>(AServidor.Endereco(), AServidor.ArquivoCa());
    return std::make_shared<TSessao>(api, tenant.Codigo, QStringLiteral("admin"),
                                     tenant.Usuario(QStringLiteral("admin")).Senha);
}

// Search entries of four members, as the member save writes them.
TJson IndiceDeSocios() {
    TJson docs = TJson::array();
    // Two of the names begin with "Maria", which lets a case check which of several matches is
    // taken. The numbers differ from the first digits on, so a few digits are enough to single out
    // one member.
    const std::vector<std::array<const char*, 3>> socios = {{"s1", "Maria da Silva", "11122233344"},
                                                            {"s2", "Maria Souza", "55566677788"},
                                                            {"s3", "José Pereira", "99988877766"},
                                                            {"s4", "Luzia Ramos", "12312312312"}};
    for (const auto& [id, nome, cpf] : socios) {
        const QString busca = FormaDeBusca(QString::fromUtf8(nome));
        TJson partes = TJson::array();
        // Cuts the search form at its spaces, so nomeParts holds the words of nomeBusca in the
        // same order and the two cannot drift apart.
        for (const QString& parte : busca.split(QLatin1Char(' ')))
            partes.push_back(parte.toStdString());
        docs.push_back({{"caminho", std::string("search_index_representados/") + id},
                        {"dados",
                         {{"nome", nome},
                          {"nomeBusca", busca.toStdString()},
                          {"nomeParts", partes},
                          {"cpfDigits", cpf}}}});
    }
    return docs;
}

// The entity's data as stored on the backend.
TJson Configuracoes() {
    // fecharDuranteAGravacao() edits FONE and, after a failed save, expects to read back the value
    // given here; change both together.
    return {{"EMPRESA", "Associação dos Pescadores de Bragança"},
            {"CEP", "68600-000"},
            {"FONE", "(91) 3425-1187"}};
}

// The program's own pages on a tenant with the entity's data, the entity page shown and loaded.
struct TJanelaReal {
    // Members are destroyed in reverse order, so the server outlives the window and the session
    // that talk to it. Entidade belongs to the window and is not to be used once Janela is reset.
    TServidorTeste Servidor;
    std::shared_ptr<ISessao> Sessao;
    std::unique_ptr<TFormPrincipal> Janela;
    TPaginaEntidade* Entidade = nullptr;

    TJanelaReal() {
        // QVERIFY would only return from this constructor, and the test would go on with null
        // pointers; qFatal stops the whole run instead.
        if (!Servidor.Disponivel())
            qFatal("local backend not available: %s", qPrintable(Servidor.Erro()));
        Sessao = SessaoNoServidor(Servidor, TJson::array({{{"caminho", "settings/configuracoes"},
                                                           {"dados", Configuracoes()}}}));
        Janela = std::make_unique<TFormPrincipal>(nullptr, Sessao);
        Janela->show();
        Entidade = static_cast<TPaginaEntidade*>(Janela->Pagina(PgEntidade));
        Janela->MostrarPagina(Entidade, true);
    }
    // Faults are cleared first, so closing the window and logging out do not meet a delay or an
    // error meant for the test. The window goes before the session ends, because its pages still
    // use that session.
    ~TJanelaReal() {
        Servidor.LimparFalhas();
        Janela.reset();
        EncerrarSessao(Sessao);
    }
    // The page loads in the background after it is shown, so tests poll this before they touch a
    // field. The editor must also be enabled: it is locked at times when the page must not be
    // edited.
    bool Carregada() const { return !Entidade->Carregando() && Entidade->Editor()->isEnabled(); }
    // Reads the document from the backend, past the page and its editor, so it shows what was
    // really saved and not what is on screen. A missing document gives an empty text.
    QString Gravado(const char* AChave) {
        const std::optional<TJson> d =
            Sessao->Api()->Ler(Sessao->Caminho(QStringLiteral("settings/configuracoes")));
        return d ? JsonTexto(*d, QString::fromLatin1(AChave)) : QString();
    }
};

// Answers a dialog left open, as a user who gives up waiting would: "Sim" in a question box,
// cancel anywhere else. Notes that it had to.
struct TUsuarioImpaciente {
    // A modal dialog runs its own event loop inside the click that opened it, so the test's next
    // line cannot act on it; a timer can. Being a member, the timer stops with the object, and its
    // lambda cannot outlive the pointer it captured.
    QTimer Relogio;
    bool Respondeu = false;
    explicit TUsuarioImpaciente(const QWidget* AJanela) {
        Relogio.setSingleShot(true);
        QObject::connect(&Relogio, &QTimer::timeout, [this, AJanela] {
            QWidget* aberta = QApplication::activeModalWidget();
            // With no dialog open, or only the main window itself, there is nothing to answer and
            // Respondeu stays false.
            if (aberta == nullptr || aberta == AJanela)
                return;
            Respondeu = true;
            // QMessageBox is also a QDialog, so it has to be tried first; the general branch would
            // reject the box instead of pressing "Sim".
            if (auto* caixa = qobject_cast<QMessageBox*>(aberta)) {
                for (QAbstractButton* botao : caixa->buttons())
                    if (botao->text() == QStringLiteral("Sim"))
                        botao->click();
            } else if (auto* dialogo = qobject_cast<QDialog*>(aberta)) {
                dialogo->reject();
            }
        });
        // Far longer than the 1.5 seconds after which the refusal arrives, so the timer acts only
        // if the window failed to close its dialog. Without it, such a failure would hang the test
        // instead of failing it.
        Relogio.start(20000);
    }
};

} // namespace

class TTesteFormPrincipal : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the access rules. representados.ler opens both "Sócios" and "Listas", and
    // documentos.gerar opens three entries, in capitals too. The right to edit fees without the
    // right to read them opens nothing. "Usuários" goes by profile: "administrador", "Gestor" and
    // "owner" see it, while "operador" and "gerente" do not, whatever their permissions.
    void permissoes_data() {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("administrador com tudo")
            << "administrador" << Todas
            << QStringList{"Início",  "Sócios",  "Mensalidades", "Listas",  "Documentos",
                           "Gráfica", "Modelos", "Entidade",     "Usuários"};
        QTest::newRow("operador com tudo não vê usuários")
            << "operador" << Todas
            << QStringList{"Início",     "Sócios",  "Mensalidades", "Listas",
                           "Documentos", "Gráfica", "Modelos",      "Entidade"};
        QTest::newRow("gestor sem permissões vê usuários")
            << "Gestor" << QStringList{} << QStringList{"Início", "Usuários"};
        QTest::newRow("gerente não é gestão")
            << "gerente" << QStringList{} << QStringList{"Início"};
        QTest::newRow("só ler sócios") << "operador" << QStringList{"representados.ler"}
                                       << QStringList{"Início", "Sócios", "Listas"};
        QTest::newRow("documentos em maiúsculas abre três")
            << "operador" << QStringList{"DOCUMENTOS.GERAR"}
            << QStringList{"Início", "Documentos", "Gráfica", "Modelos"};
        QTest::newRow("receber sem ler não mostra mensalidades")
            << "operador" << QStringList{"mensalidades.editar"} << QStringList{"Início"};
        QTest::newRow("mensalidades e entidade")
            << "owner" << QStringList{"mensalidades.ler", "configuracoes.ler"}
            << QStringList{"Início", "Mensalidades", "Entidade", "Usuários"};
    }
    void permissoes() {
        QFETCH(QString, perfil);
        QFETCH(QStringList, permissoes);
        QFETCH(QStringList, menu);
        TFormPrincipal janela(nullptr, SessaoDe(perfil, permissoes), PaginasDeTeste());
        janela.show();
        QCOMPARE(Visiveis(janela), menu);
        QCOMPARE(janela.PaginaVisivel(), janela.Inicio());
        // The visible entries are stacked without gaps, one slot each.
        int y = Escala(104);
        // Hidden entries take no room: y moves on by height plus Escala(6) only for a visible one.
        // For a manager without permissions, "Usuários" therefore sits right under "Início",
        // though seven entries lie between them in the full menu.
        for (const TFormPrincipal::TItemMenu& item : janela.Itens()) {
            if (!item.Opcao->isVisibleTo(&janela))
                continue;
            QCOMPARE(item.Opcao->y(), y);
            y += item.Opcao->height() + Escala(6);
        }
        // The stack must end above the user's name. The row with the full menu of nine entries is
        // the tight one.
        QVERIFY(y <= janela.RotuloUsuario()->y());
        // A module the session does not allow does not open.
        janela.AbrirModulo(TModulo::mdMensalidades);
        // One comparison covers both outcomes: with the entry in the menu the page must have
        // opened, and without it the window must have stayed where it was.
        const bool mensalidades = menu.contains(QStringLiteral("Mensalidades"));
        QCOMPARE(janela.PaginaVisivel() == janela.Pagina(PgMensalidades), mensalidades);
    }

    // The same access rules, but with the profile and permissions coming from a real login instead
    // of a credential built by hand, so their way through the backend and client is covered as
    // well.
    void permissoesDoServidor_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("administrador")
            << "adm" << QStringList{"Início",  "Sócios",  "Mensalidades", "Listas",  "Documentos",
                                    "Gráfica", "Modelos", "Entidade",     "Usuários"};
        QTest::newRow("operador que lê sócios")
            << "op" << QStringList{"Início", "Sócios", "Listas"};
        QTest::newRow("gestor de documentos")
            << "ges" << QStringList{"Início", "Documentos", "Gráfica", "Modelos", "Usuários"};
        QTest::newRow("consulta de mensalidades e entidade")
            << "con" << QStringList{"Início", "Mensalidades", "Entidade"};
    }
    void permissoesDoServidor() {
        QFETCH(QString, login);
        QFETCH(QStringList, menu);
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        static const TTenantTeste tenant = servidor.NovoTenant({
            {QStringLiteral("adm"), QStringLiteral("administrador")},
            {QStringLiteral("op"), QStringLiteral("operador"), {"representados.ler"}},
            {QStringLiteral("ges"), QStringLiteral("gestor"), {"documentos.gerar"}},
            {QStringLiteral("con"),
             QStringLiteral("consulta"),
             {"mensalidades.ler", "configuracoes.ler"}},
        });
        auto api = std::make_shared<TZuviApi>(servidor.Endereco(), servidor.ArquivoCa());
        auto sessao =
            std::make_shared<TSessao>(api, tenant.Codigo, login, tenant.Usuario(login).Senha);
        {
            // The inner block destroys the window and its pages before the session they use is
            // ended.
            TFormPrincipal janela(nullptr, sessao, PaginasDeTeste());
            janela.show();
            QCOMPARE(Visiveis(janela), menu);
        }
        sessao->Encerrar();
    }

    void cabecalhoDaJanela() {
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        // The title joins the program's name with the entity's name held by the session; the label
        // below shows the entity alone.
        QCOMPARE(janela.windowTitle(), QStringLiteral("Tarvelim - Colônia Z-1"));
        QCOMPARE(janela.RotuloEntidade()->text(), QStringLiteral("Colônia Z-1"));
        QCOMPARE(janela.RotuloUsuario()->text(), QStringLiteral("Ana Souza"));
        QCOMPARE(janela.OpcaoAtualizar()->Caption(), QStringLiteral("Atualizar sistema"));
    }

    // The expected sizes go through Escala(), as the dialogs' own do, so the rows hold at whatever
    // scale the screen has.
    void dialogosDeTamanhoFixo_data() {
        QTest::addColumn<QString>("dialogo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("entrada") << "entrada"
                                 << "Tarvelim" << QSize(Escala(860), Escala(560));
        QTest::newRow("atualização") << "atualizacao"
                                     << "Atualizar sistema" << QSize(Escala(500), Escala(340));
        QTest::newRow("portaria") << "portaria"
                                  << "Portaria do defeso" << QSize(Escala(720), Escala(540));
    }
    void dialogosDeTamanhoFixo() {
        QFETCH(QString, dialogo);
        QFETCH(QString, titulo);
        QFETCH(QSize, tamanho);
        std::unique_ptr<QDialog> janela;
        if (dialogo == QLatin1String("entrada"))
            janela = std::make_unique<TFormEntrada>(nullptr, nullptr, QString());
        else if (dialogo == QLatin1String("atualizacao"))
            janela = std::make_unique<TFormAtualizacao>(nullptr, false);
        else
            janela = std::make_unique<TFormPortaria>(TDefesoDaCidade());
        // The dialog is never shown here, so title and size must already be set by its
        // constructor.
        QCOMPARE(janela->windowTitle(), titulo);
        QCOMPARE(janela->size(), tamanho);
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog; the
        // right size alone would not show that.
        QCOMPARE(janela->minimumSize(), tamanho);
        QCOMPARE(janela->maximumSize(), tamanho);
    }

    // Only two moves carry something. From "Sócios" to "Mensalidades" goes the chosen member, and
    // from "Sócios" to "Listas" goes the relation. In the relation column an empty text means the
    // relation of all members, which is handed over, while "-" means that none was.
    void trocarDePagina_data() {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("socio"); // member chosen on the origin page
        QTest::addColumn<QString>("relacao");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("socioTrazido"); // "-": none handed over
        QTest::addColumn<QString>("relacaoTrazida");
        QTest::newRow("sócio escolhido vai para mensalidades") << PgSocios << "s1"
                                                               << "" << PgMensalidades << "s1"
                                                               << "-";
        QTest::newRow("sócio de mensalidades fica lá") << PgMensalidades << "s2"
                                                       << "" << PgSocios << "-"
                                                       << "-";
        QTest::newRow("sem sócio escolhido") << PgSocios << ""
                                             << "" << PgMensalidades << "-"
                                             << "-";
        QTest::newRow("outra página não leva sócio") << PgDocumentos << "s3"
                                                     << "" << PgMensalidades << "-"
                                                     << "-";
        QTest::newRow("relação vai para listas") << PgSocios << "s1"
                                                 << "Aniversariantes do mês" << PgListas << "-"
                                                 << "Aniversariantes do mês";
        QTest::newRow("todos os sócios vão para listas") << PgSocios << ""
                                                         << "" << PgListas << "-"
                                                         << "";
        QTest::newRow("de mensalidades para listas não leva relação")
            << PgMensalidades << "s2"
            << "Devedores" << PgListas << "-"
            << "-";
    }
    void trocarDePagina() {
        QFETCH(QString, origem);
        QFETCH(QString, socio);
        QFETCH(QString, relacao);
        QFETCH(QString, destino);
        QFETCH(QString, socioTrazido);
        QFETCH(QString, relacaoTrazida);
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        janela.show();
        TPaginaTeste* de = Teste(janela, origem);
        TPaginaTeste* para = Teste(janela, destino);
        if (!socio.isEmpty())
            de->FSocio = Socio(socio);
        de->FRelacao = relacao;
        // The origin is shown only after its member and relation are set; the move that follows
        // must find them on the page being left.
        janela.MostrarPagina(de, false);
        // The bar gets a text so that the check further down can tell that a change of page
        // empties it.
        janela.Barra()->SetTexto(QStringLiteral("maria"));
        // Read after the origin is in place, so the difference of one belongs to the move under
        // test alone.
        const int mostrada = para->FMostrada;

        janela.MostrarPagina(para, true);
        QCOMPARE(para->FTrazido.value_or(QStringLiteral("-")), socioTrazido);
        QCOMPARE(para->FRelacaoTrazida.value_or(QStringLiteral("-")), relacaoTrazida);
        QCOMPARE(janela.PaginaVisivel(), para);
        QCOMPARE(para->FMostrada, mostrada + 1);
        QVERIFY(janela.Barra()->Texto().isEmpty());
        // Goes through the whole menu, so a second marked entry or a page left visible under the
        // new one would be caught.
        for (const TFormPrincipal::TItemMenu& item : janela.Itens()) {
            QCOMPARE(item.Opcao->Marcada(), item.Pagina == para);
            QCOMPARE(item.Pagina->isVisibleTo(&janela), item.Pagina == para);
        }
    }

    // The page in "visivel" is both the one that must be showing in the end and the one whose
    // records are read. "recebida" and "atualizada" are separate because an intent can reach a
    // page without Mostrar() being called: the member, relation and season routes open their page
    // and leave the rest to Receber().
    void conduzir_data() {
        QTest::addColumn<QStringList>("permissoes");
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("socio"); // member chosen on the origin page
        QTest::addColumn<bool>("pendente"); // the members page holds changes
        QTest::addColumn<int>("destino");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("escolhido"); // member chosen with the intent
        QTest::addColumn<QList<bool>>("respostas");
        QTest::addColumn<QString>("visivel");
        QTest::addColumn<bool>("recebida");        // the target page got the intent
        QTest::addColumn<QString>("socioTrazido"); // "-": none
        QTest::addColumn<bool>("atualizada");
        using enum TDestino;
        const QString nenhum;
        QTest::newRow("início") << Todas << PgDocumentos << nenhum << false << int(dsInicio)
                                << nenhum << nenhum << QList<bool>{} << PgInicio << true << "-"
                                << true;
        QTest::newRow("ficha do sócio escolhido")
            << Todas << PgInicio << nenhum << false << int(dsFicha) << nenhum << "s9"
            << QList<bool>{} << PgSocios << true << "s9" << false;
        QTest::newRow("ficha com cadastro pendente, descarta")
            << Todas << PgInicio << nenhum << true << int(dsFicha) << nenhum << "s9"
            << QList<bool>{true} << PgSocios << true << "s9" << false;
        // The answer is No, so the intent is dropped. The window still ends on the members page
        // and not on the home page it started from, which leaves the user in front of the unsaved
        // record.
        QTest::newRow("novo sócio com cadastro pendente, fica")
            << Todas << PgInicio << nenhum << true << int(dsNovoSocio) << nenhum << nenhum
            << QList<bool>{false} << PgSocios << false << "-" << false;
        // A member chosen on the fees page counts as the current one for editing. The next row
        // starts from the documents page, whose member does not, so the intent arrives alone.
        QTest::newRow("editar leva o sócio de mensalidades")
            << Todas << PgMensalidades << "s2" << false << int(dsEditarSocio) << nenhum << nenhum
            << QList<bool>{} << PgSocios << true << "s2" << false;
        QTest::newRow("editar sem sócio atual")
            << Todas << PgDocumentos << "s3" << false << int(dsEditarSocio) << nenhum << nenhum
            << QList<bool>{} << PgSocios << true << "-" << false;
        QTest::newRow("relação") << Todas << PgInicio << nenhum << false << int(dsRelacao)
                                 << "Aniversariantes do mês" << nenhum << QList<bool>{} << PgSocios
                                 << true << "-" << false;
        QTest::newRow("documento para o sócio de sócios")
            << Todas << PgSocios << "s1" << false << int(dsDocumento) << "Procuração" << nenhum
            << QList<bool>{} << PgDocumentos << true << "s1" << true;
        QTest::newRow("mensalidades leva o sócio de sócios")
            << Todas << PgSocios << "s1" << false << int(dsMensalidades) << nenhum << nenhum
            << QList<bool>{} << PgMensalidades << true << "s1" << true;
        // The target is already in view, so there is no move: the intent is delivered, but the
        // member is not handed over and Mostrar() is not called again.
        QTest::newRow("taxas com mensalidades à vista")
            << Todas << PgMensalidades << "s2" << false << int(dsTaxas) << nenhum << nenhum
            << QList<bool>{} << PgMensalidades << true << "-" << false;
        QTest::newRow("defeso") << Todas << PgInicio << nenhum << false << int(dsDefeso) << nenhum
                                << nenhum << QList<bool>{} << PgEntidade << true << "-" << false;
        // With only the right to read members, the fees page is hidden and the intent goes
        // nowhere: the members page stays, without an intent or a refresh.
        QTest::newRow("página que a sessão esconde")
            << QStringList{"representados.ler"} << PgSocios << "s1" << false << int(dsMensalidades)
            << nenhum << nenhum << QList<bool>{} << PgSocios << false << "-" << false;
    }
    void conduzir() {
        QFETCH(QStringList, permissoes);
        QFETCH(QString, origem);
        QFETCH(QString, socio);
        QFETCH(bool, pendente);
        QFETCH(int, destino);
        QFETCH(QString, titulo);
        QFETCH(QString, escolhido);
        QFETCH(QList<bool>, respostas);
        QFETCH(QString, visivel);
        QFETCH(bool, recebida);
        QFETCH(QString, socioTrazido);
        QFETCH(bool, atualizada);
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("operador"), permissoes),
                              PaginasDeTeste());
        const auto caixas = DialogosDe(janela);
        caixas->Respostas = respostas;
        janela.show();
        TPaginaTeste* de = Teste(janela, origem);
        if (!socio.isEmpty())
            de->FSocio = Socio(socio);
        // The flag is put on the members page whatever the origin, because it is that page's
        // unsaved record the question is about.
        Teste(janela, PgSocios)->FPendente = pendente;
        janela.MostrarPagina(de, false);
        TPaginaTeste* para = Teste(janela, visivel);
        const int mostrada = para->FMostrada;

        TIntencao intencao;
        intencao.Destino = TDestino(destino);
        intencao.Titulo = titulo;
        // An empty id means that no member came with the intent, which leaves the window to look
        // at the current member of the page in view.
        janela.Conduzir(intencao, escolhido.isEmpty() ? std::optional<TSocioResumo>()
                                                      : std::optional(Socio(escolhido)));
        QCOMPARE(janela.PaginaVisivel(), para);
        // As many questions as prepared answers: a row without answers thus also proves that
        // nothing was asked.
        QCOMPARE(caixas->Perguntas().size(), respostas.size());
        for (const QString& pergunta : caixas->Perguntas())
            QCOMPARE(
                pergunta,
                QStringLiteral("Há um cadastro com alterações que não foram salvas. Descartar?"));
        QCOMPARE(para->FIntencoes.size(), recebida ? 1 : 0);
        // The count above must come first, as first() may not be called on an empty list.
        if (recebida) {
            QCOMPARE(int(para->FIntencoes.first().Destino), destino);
            QCOMPARE(para->FIntencoes.first().Titulo, titulo);
        }
        QCOMPARE(para->FTrazido.value_or(QStringLiteral("-")), socioTrazido);
        QCOMPARE(para->FMostrada, mostrada + (atualizada ? 1 : 0));
    }

    // An intent chosen in the search with a name beside it takes the member of that name where
    // its route acts on a member; without one found, the current member goes, as without a name.
    void conduzirPeloNome_data() {
        // The look-up works on the entries of IndiceDeSocios(). "maria" fits s1 and s2 and the
        // first one wins, while the full name "Maria Souza" gives s2. "555.666" finds s2 by the
        // first digits of its number, with the dot ignored. A name that is found beats the current
        // member s9; one that is not found falls back to s9.
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("socio"); // member chosen on the origin page
        QTest::addColumn<int>("destino");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("visivel");
        QTest::addColumn<QString>("socioTrazido"); // "-": none
        using enum TDestino;
        QTest::newRow("mensalidades pelo nome exato")
            << PgInicio << "" << int(dsMensalidades) << "Maria Souza" << PgMensalidades << "s2";
        QTest::newRow("pelo começo do nome, o primeiro")
            << PgInicio << "" << int(dsMensalidades) << "maria" << PgMensalidades << "s1";
        QTest::newRow("taxas pelo CPF")
            << PgInicio << "" << int(dsTaxas) << "555.666" << PgMensalidades << "s2";
        QTest::newRow("o nome vence o sócio atual")
            << PgSocios << "s9" << int(dsDocumento) << "Luzia" << PgDocumentos << "s4";
        QTest::newRow("ninguém com o nome: o sócio atual")
            << PgSocios << "s9" << int(dsDocumento) << "Zé Ninguém" << PgDocumentos << "s9";
        QTest::newRow("ninguém com o nome nem sócio atual")
            << PgInicio << "" << int(dsMensalidades) << "Zé Ninguém" << PgMensalidades << "-";
        QTest::newRow("editar pelo nome")
            << PgInicio << "" << int(dsEditarSocio) << "luzia ramos" << PgSocios << "s4";
        // The route to the members page acts on no member, so the name is not looked up: the page
        // gets the intent with "Maria" in it, but no member.
        QTest::newRow("rota que não procura")
            << PgInicio << "" << int(dsSocios) << "Maria" << PgSocios << "-";
    }
    void conduzirPeloNome() {
        QFETCH(QString, origem);
        QFETCH(QString, socio);
        QFETCH(int, destino);
        QFETCH(QString, nome);
        QFETCH(QString, visivel);
        QFETCH(QString, socioTrazido);
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        const auto sessao = SessaoNoServidor(servidor, IndiceDeSocios());
        TFormPrincipal janela(nullptr, sessao, PaginasDeTeste());
        const auto caixas = DialogosDe(janela);
        janela.show();
        TPaginaTeste* de = Teste(janela, origem);
        if (!socio.isEmpty())
            de->FSocio = Socio(socio);
        janela.MostrarPagina(de, false);
        TPaginaTeste* para = Teste(janela, visivel);

        TIntencao intencao;
        intencao.Destino = TDestino(destino);
        intencao.Nome = nome;
        janela.Conduzir(intencao, std::nullopt);
        // The look-up runs in the background and the page changes only after its answer. The
        // arrival of the intent is therefore the sign that the rest can be checked.
        QTRY_COMPARE_WITH_TIMEOUT(para->FIntencoes.size(), 1, 20000);
        QCOMPARE(janela.PaginaVisivel(), para);
        // The name travels on in the intent even when it has already been turned into a member.
        QCOMPARE(para->FIntencoes.first().Nome, nome);
        QCOMPARE(para->FTrazido.value_or(QStringLiteral("-")), socioTrazido);
        // A name that fits nobody is no error, so the user gets no notice about it.
        QVERIFY(caixas->Avisos().isEmpty());
        EncerrarSessao(sessao);
    }

    // A look-up that fails shows why and goes nowhere; a newer intent drops a look-up still
    // running.
    void conduzirPeloNomeFalha() {
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        const auto sessao = SessaoNoServidor(servidor, IndiceDeSocios());
        TFormPrincipal janela(nullptr, sessao, PaginasDeTeste());
        const auto caixas = DialogosDe(janela);
        janela.show();
        TIntencao mensalidades;
        mensalidades.Destino = TDestino::dsMensalidades;
        mensalidades.Nome = QStringLiteral("maria");
        // The fault has a message of its own, and the notice must repeat it exactly; a general
        // text in its place would fail the comparison.
        servidor.Falha(
            {{"caminho", "/v1/store/query"},
             {"status", 400},
             {"corpo", {{"error", {{"code", "invalid-argument"}, {"message", "Consulta ruim."}}}}},
             {"vezes", 2}});
        janela.Conduzir(mensalidades, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(caixas->Avisos(), QStringList{QStringLiteral("Consulta ruim.")},
                                  20000);
        // A failed look-up does not fall back to the current member as an empty result does: the
        // window stays on the home page and the fees page gets no intent.
        QCOMPARE(janela.PaginaVisivel(), janela.Inicio());
        QVERIFY(Teste(janela, PgMensalidades)->FIntencoes.isEmpty());
        // Removes what may be left of the first fault, so the second part meets only the delay.
        servidor.LimparFalhas();

        // The delay of 400 ms keeps the look-up running while the second intent is given.
        servidor.Falha({{"caminho", "/v1/store/query"}, {"atraso", 400}, {"vezes", 2}});
        janela.Conduzir(mensalidades, std::nullopt);
        TIntencao inicio;
        inicio.Destino = TDestino::dsDefeso;
        janela.Conduzir(inicio, std::nullopt);
        QCOMPARE(janela.PaginaVisivel(), janela.Pagina(PgEntidade));
        // The late answer has to be in before the last checks. Without this step they would pass
        // even if the dropped look-up still changed the page afterwards.
        Assentar();
        QCOMPARE(janela.PaginaVisivel(), janela.Pagina(PgEntidade));
        QVERIFY(Teste(janela, PgMensalidades)->FIntencoes.isEmpty());
        servidor.LimparFalhas();
        EncerrarSessao(sessao);
    }

    // The search of the program's window: a member typed on the home page opens the members
    // page on that member, whose list the bar then filters; "mensalidade" and the member's name
    // chosen there open the fees page on that member.
    void buscaNaJanela() {
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        const auto sessao = SessaoNoServidor(servidor);
        TFormPrincipal janela(nullptr, sessao);
        const auto caixas = DialogosDe(janela);
        // Saved through the context's own service, so the member is stored the way the program
        // stores it before the search looks for it.
        const std::shared_ptr<IRegistro> luzia = janela.Contexto().Socios()->Novo();
        luzia->Definir(QStringLiteral("nome"), QStringLiteral("Luzia Ramos"));
        luzia->Definir(QStringLiteral("cpf"), QStringLiteral("529.982.247-25"));
        janela.Contexto().Socios()->Gravar(*luzia);
        janela.show();
        QCOMPARE(janela.PaginaVisivel(), janela.Inicio());
        TBusca& busca = *janela.Busca();
        // The home page has no list of its own for the bar to filter, so results go to the
        // drop-down list. Once the members page opens, Lista() changes to that page's list.
        QCOMPARE(busca.Lista(), busca.Suspensa());

        janela.Barra()->SetTexto(QStringLiteral("luzia"));
        // Applies the text now, so the result does not hang on when the typed text would be
        // applied by itself.
        busca.AplicarAgora();
        QTRY_VERIFY_WITH_TIMEOUT(!busca.Suspensa()->Carregando(), 20000);
        QVERIFY(busca.Suspensa()->isVisible());
        QCOMPARE(busca.Suspensa()->Itens().size(), 1);
        QTest::keyClick(janela.Barra()->Edicao(), Qt::Key_Return);
        auto* socios = static_cast<TPaginaSocios*>(janela.Pagina(PgSocios));
        QCOMPARE(janela.PaginaVisivel(), socios);
        // The page is in view as soon as the key is handled, but its member is loaded in the
        // background, hence a plain check for the first and a wait for the second.
        QTRY_COMPARE_WITH_TIMEOUT(socios->Atual().Id, luzia->Id(), 20000);
        // The members page shows its own list: the bar's text filters it.
        QCOMPARE(janela.Barra()->Texto(), QStringLiteral("luzia"));
        QCOMPARE(busca.Lista(), socios->ListaVisivel());
        QTRY_COMPARE_WITH_TIMEOUT(socios->ListaVisivel()->Filtro().Texto, QStringLiteral("luzia"),
                                  20000);
        QVERIFY(!busca.Suspensa()->isVisible());

        // One text with two parts: the first word picks an action and the rest names the member it
        // is for. The action must head the list, because Return takes the first entry.
        janela.Barra()->SetTexto(QStringLiteral("mensalidade Luzia"));
        busca.AplicarAgora();
        QTRY_VERIFY_WITH_TIMEOUT(!socios->ListaVisivel()->Carregando(), 20000);
        QCOMPARE(socios->ListaVisivel()->Acoes().first().Titulo, QStringLiteral("Mensalidades"));
        QTest::keyClick(janela.Barra()->Edicao(), Qt::Key_Return);
        auto* mensalidades = static_cast<TPaginaMensalidades*>(janela.Pagina(PgMensalidades));
        // Here the page itself is waited for: the name has to be looked up first, and the window
        // moves only when the answer is there.
        QTRY_COMPARE_WITH_TIMEOUT(janela.PaginaVisivel(), mensalidades, 20000);
        // The fees page on the member named beside the action.
        QTRY_COMPARE_WITH_TIMEOUT(mensalidades->Atual().Id, luzia->Id(), 20000);
        QVERIFY(janela.Barra()->Texto().isEmpty());
        QVERIFY(caixas->Avisos().isEmpty());
        EncerrarSessao(sessao);
    }

    // Every destination leads to a page of the menu, so an intent never falls into nothing.
    void rotas() {
        QStringList ids;
        for (const TDefinicaoPagina& definicao : PaginasDoPrograma())
            ids << definicao.Id;
        // A set drops duplicates, so equal sizes mean that no two pages share an id; Pagina()
        // looks pages up by it.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        const QList<TRota> rotas = RotasDoPrograma();
        // Walks the enum by number, which needs its values to follow one another from dsInicio to
        // dsUsuarios. A destination added after dsUsuarios would not be checked until this end is
        // moved.
        for (int d = int(TDestino::dsInicio); d <= int(TDestino::dsUsuarios); ++d) {
            int achadas = 0;
            for (const TRota& rota : rotas)
                if (rota.Destino == TDestino(d)) {
                    ++achadas;
                    QVERIFY2(ids.contains(rota.Pagina), qPrintable(rota.Pagina));
                }
            // Exactly one route each: none would lose the intent, and two would leave the target
            // to the order of the list.
            QCOMPARE(achadas, 1);
        }
    }

    // The program's own pages carry the header of their definition (the home page greets the
    // user instead); a page gets the window as its navigator.
    void paginasDoPrograma() {
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas));
        const QList<TDefinicaoPagina> definicoes = PaginasDoPrograma();
        QCOMPARE(janela.Itens().size(), definicoes.size());
        // The greeting follows the time of day, so the three forms are accepted and the test does
        // not depend on the clock.
        const QStringList saudacoes = {QStringLiteral("Bom dia, Ana Souza"),
                                       QStringLiteral("Boa tarde, Ana Souza"),
                                       QStringLiteral("Boa noite, Ana Souza")};
        // The same index is used for both lists: the menu keeps the order of the definitions, and
        // the final check of each round shows that a page's id leads to the same page as its
        // entry.
        for (int i = 0; i < definicoes.size(); ++i) {
            const TFormPrincipal::TItemMenu& item = janela.Itens().at(i);
            QCOMPARE(item.Opcao->Caption(), definicoes[i].Caption);
            if (item.Pagina == janela.Inicio())
                QVERIFY2(saudacoes.contains(item.Pagina->Titulo()->text()),
                         qPrintable(item.Pagina->Titulo()->text()));
            else
                QCOMPARE(item.Pagina->Titulo()->text(), definicoes[i].Titulo);
            QCOMPARE(item.Pagina->Subtitulo()->text(), definicoes[i].Subtitulo);
            QCOMPARE(janela.Pagina(definicoes[i].Id), item.Pagina);
        }

        TFormPrincipal teste(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        teste.show();
        TPaginaTeste* inicio = Teste(teste, PgInicio);
        // The window is compared as an INavegador, the type the page holds. The call to Exibir()
        // below then goes through that pointer, as a page would make it.
        QCOMPARE(inicio->FNavegador, static_cast<INavegador*>(&teste));
        inicio->FNavegador->Exibir(PgListas, true);
        QCOMPARE(teste.PaginaVisivel(), teste.Pagina(PgListas));
        QCOMPARE(Teste(teste, PgListas)->FMostrada, 1);
    }

    // Pages built in any order, when first needed, take the place in the tab order they would
    // have had built with the window: each one's fields just before its menu entry.
    void ordemDeTabDasPaginas() {
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas));
        const QList<TDefinicaoPagina> definicoes = PaginasDoPrograma();
        // Built from last to first, the reverse of the menu. If new widgets were simply added at
        // the end of the tab order, the pages would come out in the wrong order here.
        for (qsizetype i = definicoes.size() - 1; i >= 0; --i)
            QVERIFY(janela.Pagina(definicoes[i].Id) != nullptr);
        QList<QWidget*> cadeia;
        // The focus chain is a ring, so the walk ends when it is back at the window. Widgets that
        // take no focus are left out, as they do not matter to someone using the keyboard.
        for (QWidget* w = janela.nextInFocusChain(); w != &janela; w = w->nextInFocusChain())
            if (w->focusPolicy() != Qt::NoFocus)
                cadeia << w;
        qsizetype anterior = -1;
        for (const TFormPrincipal::TItemMenu& item : janela.Itens()) {
            const qsizetype opcao = cadeia.indexOf(item.Opcao);
            QVERIFY(opcao > anterior);
            // A page's fields must lie between the previous entry and its own. With one entry at
            // place 4 and the next at 9, the fields of the second page may only be at 5 to 8; for
            // the first entry, -1 stands in as the previous place.
            for (qsizetype i = 0; i < cadeia.size(); ++i)
                if (item.Pagina->isAncestorOf(cadeia[i]))
                    QVERIFY2(i > anterior && i < opcao, qPrintable(item.Id));
            anterior = opcao;
        }
    }

    void cliqueNoMenu() {
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        janela.show();
        for (const TFormPrincipal::TItemMenu& item : janela.Itens()) {
            item.Opcao->Clicar();
            QCOMPARE(janela.PaginaVisivel(), item.Pagina);
            QVERIFY(item.Opcao->Marcada());
        }
    }

    void focoNoMenu() {
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        janela.show();
        // QApplication::focusWidget() gives a widget only while a window of the program is active,
        // so the focus checks need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        TOpcao* inicio = janela.Itens().at(0).Opcao;
        // With full permissions the menu starts with "Início", "Sócios" and "Mensalidades", which
        // makes this entry number 2.
        TOpcao* mensalidades = janela.Itens().at(2).Opcao;
        inicio->setFocus(Qt::TabFocusReason);
        // A mouse click moves the focus to the chosen entry.
        QTest::mouseClick(mensalidades, Qt::LeftButton);
        QCOMPARE(janela.PaginaVisivel(), janela.Pagina(PgMensalidades));
        QCOMPARE(QApplication::focusWidget(), mensalidades);
        QVERIFY(!inicio->hasFocus());
        // The keyboard goes on as before: Tab and Shift+Tab move the focus, Enter chooses.
        QTest::keyClick(mensalidades, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != mensalidades);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab. It is sent to whichever widget
        // Tab has reached, since the test does not know which one comes next.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), mensalidades);
        inicio->setFocus(Qt::TabFocusReason);
        QTest::keyClick(inicio, Qt::Key_Return);
        QCOMPARE(janela.PaginaVisivel(), janela.Pagina(PgInicio));
        QCOMPARE(QApplication::focusWidget(), inicio);
    }

    // Pages with changes are asked about one by one, and the first No ends the closing. In "duas,
    // a segunda segura" both are asked and the entity page holds the window open; in the last row
    // the first No means that the second question is never put. The page asked about is brought
    // into view, so the user sees what would be lost.
    void fechar_data() {
        QTest::addColumn<QStringList>("pendentes");
        QTest::addColumn<QList<bool>>("respostas");
        QTest::addColumn<int>("perguntas");
        QTest::addColumn<bool>("fecha");
        QTest::addColumn<QString>("visivel");
        QTest::newRow("nada pendente") << QStringList{} << QList<bool>{} << 0 << true << PgInicio;
        QTest::newRow("descarta") << QStringList{PgSocios} << QList<bool>{true} << 1 << true
                                  << PgSocios;
        QTest::newRow("não descarta")
            << QStringList{PgSocios} << QList<bool>{false} << 1 << false << PgSocios;
        QTest::newRow("duas, a segunda segura")
            << QStringList{PgSocios, PgEntidade} << QList<bool>{true, false} << 2 << false
            << PgEntidade;
        QTest::newRow("duas, a primeira segura")
            << QStringList{PgSocios, PgEntidade} << QList<bool>{false} << 1 << false << PgSocios;
    }
    void fechar() {
        QFETCH(QStringList, pendentes);
        QFETCH(QList<bool>, respostas);
        QFETCH(int, perguntas);
        QFETCH(bool, fecha);
        QFETCH(QString, visivel);
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        const auto caixas = DialogosDe(janela);
        caixas->Respostas = respostas;
        janela.show();
        // The flags are set without showing the pages, so the window has to look for changes
        // beyond the page in view.
        for (const QString& id : pendentes)
            Teste(janela, id)->FPendente = true;
        janela.OpcaoSair()->Clicar();
        QCOMPARE(caixas->Perguntas().size(), perguntas);
        for (const QString& pergunta : caixas->Perguntas())
            QCOMPARE(pergunta, Descartar);
        QCOMPARE(janela.isVisible(), !fecha);
        QCOMPARE(janela.PaginaVisivel(), janela.Pagina(visivel));
        // Rejected marks a plain exit. A return to the login ends with ResultadoVoltar instead,
        // and that difference is how the caller can tell them apart.
        if (fecha)
            QCOMPARE(janela.result(), int(QDialog::Rejected));
    }

    void fecharPeloBotaoDaJanela() {
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        const auto caixas = DialogosDe(janela);
        caixas->Respostas = {false};
        janela.show();
        Teste(janela, PgDocumentos)->FPendente = true;
        // close() returns false when the window refuses the close event, so the frame's button
        // goes through the same question as the "Sair" entry.
        QVERIFY(!janela.close());
        QVERIFY(janela.isVisible());
        QCOMPARE(caixas->Perguntas(), QStringList{Descartar});
        // Escape does not close the main window.
        QTest::keyClick(&janela, Qt::Key_Escape);
        // A QDialog rejects itself on Escape by default, which would end the program without
        // asking about the changes.
        QVERIFY(janela.isVisible());
    }

    void sessaoRecusadaVoltaAoLogin() {
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        const TTenantTeste tenant = servidor.NovoTenant();
        auto api = std::make_shared<TZuviApi>(servidor.Endereco(), servidor.ArquivoCa());
        auto sessao = std::make_shared<TSessao>(api, tenant.Codigo, QStringLiteral("admin"),
                                                tenant.Usuario(QStringLiteral("admin")).Senha);
        TFormPrincipal janela(nullptr, sessao, PaginasDeTeste());
        const auto caixas = DialogosDe(janela);
        janela.show();
        TPaginaTeste* pagina = Teste(janela, PgSocios);
        pagina->FPendente = true; // a refused session leaves without asking

        // A read that works, then one the server no longer accepts (token expired, renewal
        // refused).
        const QString tenantPath = sessao->Caminho(QString());
        bool lido = false;
        // The session and path are captured by copy because the first function runs on a
        // background thread. The second one gets the result back on the window's thread, so it may
        // set a local by reference.
        pagina->Executor().Executar([sessao, tenantPath] { return sessao->Api()->Ler(tenantPath); },
                                    [&](std::optional<TJson>) { lido = true; });
        // The working read has to be over before the access is expired; otherwise it could be the
        // one that meets the refusal.
        QTRY_VERIFY_WITH_TIMEOUT(lido, 20000);
        const TJson recusa = {
            {"error",
             {{"code", "unauthenticated"}, {"message", "Sua sessão terminou. Entre de novo."}}}};
        // Two steps are needed for a refused session. An expired access alone would be renewed
        // without the user noticing, so the renewal is made to fail with 401 as well.
        servidor.ExpirarAcessos();
        servidor.Falha({{"caminho", "/auth/renovar"}, {"status", 401}, {"corpo", recusa}});
        pagina->Executor().Executar([sessao, tenantPath] { return sessao->Api()->Ler(tenantPath); },
                                    [](std::optional<TJson>) {});
        // If the window stays open, the failure prints the notices collected so far, which may
        // name the cause.
        QTRY_VERIFY2_WITH_TIMEOUT(!janela.isVisible(), qPrintable(caixas->Avisos().join('|')),
                                  20000);
        QCOMPARE(janela.result(), TFormPrincipal::ResultadoVoltar);
        QVERIFY(!janela.Aviso().isEmpty());
        // Neither a question about the unsaved changes nor a notice box: the text leaves through
        // Aviso(), for the login window to show.
        QVERIFY(caixas->Perguntas().isEmpty());
        QVERIFY(caixas->Avisos().isEmpty());
        servidor.LimparFalhas();
    }

    // Each row opens a different kind of dialog, and the refusal must get the user out of all
    // three.
    void recusaComDialogoAberto_data() {
        QTest::addColumn<QString>("dialogo");
        QTest::newRow("janela de atualização") << "atualizacao";
        QTest::newRow("pergunta de sair e descartar") << "pergunta";
        QTest::newRow("escolha de portaria") << "portaria";
    }
    void recusaComDialogoAberto() {
        QFETCH(QString, dialogo);
        TServidorTeste servidor;
        QVERIFY2(servidor.Disponivel(), qPrintable(servidor.Erro()));
        const std::shared_ptr<ISessao> sessao = SessaoNoServidor(servidor);
        // The standard dialogs stay in place here. A test set would answer at once and leave
        // nothing open for the refusal to close.
        TFormPrincipal janela(nullptr, sessao, PaginasDeTeste());
        janela.show();
        TPaginaTeste* pagina = Teste(janela, PgSocios);
        // Needed for the row with the question: without unsaved changes, "Sair" would close the
        // window without asking.
        pagina->FPendente = true;

        // A read whose renewal is refused late, while the dialog is open.
        servidor.LimparRegistro();
        servidor.ExpirarAcessos();
        servidor.Falha(
            {{"caminho", "/auth/renovar"}, {"atraso", 1500}, {"status", 401}, {"corpo", Recusa}});
        const QString caminho = sessao->Caminho(QString());
        pagina->Executor().Executar([sessao, caminho] { return sessao->Api()->Ler(caminho); },
                                    [](std::optional<TJson>) {});
        // The server logs the renewal on arrival and holds the answer back for 1.5 seconds.
        // Waiting for the log entry means that the refusal is already on its way when the dialog
        // opens.
        QTRY_VERIFY_WITH_TIMEOUT(Recebeu(servidor, "/auth/renovar"), 10000);

        // Has to exist before the dialog does, because the calls below return only when their
        // dialog is closed.
        TUsuarioImpaciente usuario(&janela);
        if (dialogo == QLatin1String("atualizacao")) {
            janela.OpcaoAtualizar()->Clicar();
        } else if (dialogo == QLatin1String("pergunta")) {
            janela.OpcaoSair()->Clicar();
        } else {
            TDefesoDaCidade defeso;
            defeso.Cidade = QStringLiteral("Bragança - PA");
            TPortaria escolhida;
            // Closed from outside, the chooser reports the same as when it is cancelled: no
            // ordinance was chosen.
            QVERIFY(
                !TFormPortaria::Pedir(defeso, escolhida, *janela.Contexto().Dialogos(), &janela));
        }
        // The refusal closed the dialog itself and went back to the login with its notice.
        QVERIFY(!usuario.Respondeu);
        QVERIFY(!janela.isVisible());
        QCOMPARE(janela.result(), TFormPrincipal::ResultadoVoltar);
        QCOMPARE(janela.Aviso(), Expirou);
        // Shows that no dialog was left behind over the closed window.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        servidor.LimparFalhas();
        EncerrarSessao(sessao);
    }

    void recusaAntesDaRespostaNaoViraSaida() {
        // The session is refused while the question is open and the user then answers "Sim":
        // the window still goes back to the login.
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        janela.show();
        Teste(janela, PgEntidade)->FPendente = true;
        // Plays both events in one call: the session is refused while the question is still open,
        // and then the question is answered with Yes. VoltarParaEntrada() thus runs inside the
        // handling of the click on "Sair".
        const TApresentador anterior = DefinirApresentador([&janela](TCaixa, const QString&) {
            janela.VoltarParaEntrada(Expirou);
            return true;
        });
        janela.OpcaoSair()->Clicar();
        // The presenter is shared by the whole program, and this one refers to a local window, so
        // the previous one must be back before the test ends.
        DefinirApresentador(anterior);
        QVERIFY(!janela.isVisible());
        // The Yes comes after the refusal and must not turn its result into that of a plain exit.
        QCOMPARE(janela.result(), TFormPrincipal::ResultadoVoltar);
        QCOMPARE(janela.Aviso(), Expirou);
    }

    // Leaving waits for a running save in each row; what follows depends on how it ends. On exit,
    // a failure leaves changes that would be lost, so the question is asked, and the prepared No
    // keeps the window open. On a change of page nothing is lost, since the page keeps its
    // changes, so there is only the notice.
    void fecharDuranteAGravacao_data() {
        QTest::addColumn<QString>("acao"); // what the user does while the save runs
        QTest::addColumn<bool>("falha");   // the save fails
        QTest::addColumn<QStringList>("perguntas");
        QTest::addColumn<bool>("aberta");
        QTest::addColumn<QString>("visivel");
        QTest::newRow("sair: a gravação termina e nada fica pendente")
            << "sair" << false << QStringList{} << false << PgEntidade;
        QTest::newRow("sair: a gravação falha e a pergunta vem depois")
            << "sair" << true << QStringList{Descartar} << true << PgEntidade;
        QTest::newRow("trocar de página: espera a gravação")
            << "inicio" << false << QStringList{} << true << PgInicio;
        QTest::newRow("trocar de página: a falha aparece antes")
            << "inicio" << true << QStringList{} << true << PgInicio;
    }
    void fecharDuranteAGravacao() {
        QFETCH(QString, acao);
        QFETCH(bool, falha);
        QFETCH(QStringList, perguntas);
        QFETCH(bool, aberta);
        QFETCH(QString, visivel);
        TJanelaReal real;
        const auto caixas = DialogosDe(*real.Janela);
        caixas->Respostas = {false};
        QTRY_VERIFY_WITH_TIMEOUT(real.Carregada(), 20000);
        TEditorRegistro* editor = real.Entidade->Editor();
        editor->Visual(QStringLiteral("FONE"))->SetTexto(QStringLiteral("(91) 98888-7777"));

        // The delay applies to both outcomes, so the save is still running when the user clicks. A
        // failure adds a status and a body to the same fault.
        TJson atraso = {{"caminho", "/v1/store/commit"}, {"atraso", 1500}};
        if (falha) {
            atraso["status"] = 500;
            atraso["corpo"] = {
                {"error", {{"code", "internal"}, {"message", "Falha no servidor."}}}};
        }
        real.Servidor.Falha(atraso);
        real.Entidade->ClicouSalvar();
        QCOMPARE(editor->Aviso(), QStringLiteral("Salvando..."));

        // What the window shows while it waits.
        QString avisoDuranteAEspera;
        bool ampulheta = false;
        // The click below does not return until the save is over, so this timer fires inside that
        // wait. 300 ms lies well within the 1500 ms of the save. The locals captured by reference
        // are still alive then.
        QTimer::singleShot(300, [&] {
            avisoDuranteAEspera = editor->Aviso();
            ampulheta = QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        if (acao == QLatin1String("sair"))
            real.Janela->OpcaoSair()->Clicar();
        else
            real.Janela->Itens().first().Opcao->Clicar();
        // Had the click returned without waiting, this text would still be empty.
        QCOMPARE(avisoDuranteAEspera, QStringLiteral("Salvando..."));
        QVERIFY(ampulheta);
        // The waiting cursor covers the whole program, so it must be taken off whether the save
        // worked or not.
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        QCOMPARE(caixas->Avisos(),
                 falha ? QStringList{QStringLiteral("Falha no servidor.")} : QStringList{});
        QCOMPARE(caixas->Perguntas(), perguntas);
        QCOMPARE(real.Janela->isVisible(), aberta);
        QCOMPARE(real.Janela->PaginaVisivel(), real.Janela->Pagina(visivel));
        // Asks the backend itself: after a failure the old number must still be stored, although
        // the editor shows the new one.
        QCOMPARE(real.Gravado("FONE"),
                 falha ? QStringLiteral("(91) 3425-1187") : QStringLiteral("(91) 98888-7777"));
        // A failed save keeps the changes for another try.
        QCOMPARE(editor->Pendente(), falha);
    }

    void intencaoDuranteAGravacao_data() {
        QTest::addColumn<bool>("falha"); // the save fails
        QTest::addColumn<QStringList>("perguntas");
        QTest::addColumn<bool>("editando"); // still in the editor afterwards
        QTest::newRow("a gravação termina e a ficha pedida abre")
            << false << QStringList{} << false;
        QTest::newRow("a gravação falha: pergunta, e o cadastro fica")
            << true
            << QStringList{QStringLiteral("Há um cadastro com alterações que não foram "
                                          "salvas. Descartar?")}
            << true;
    }
    void intencaoDuranteAGravacao() {
        // A member chosen in the search while the members page saves waits for the save.
        QFETCH(bool, falha);
        QFETCH(QStringList, perguntas);
        QFETCH(bool, editando);
        TJanelaReal real;
        const auto caixas = DialogosDe(*real.Janela);
        // Only the row with the failed save asks anything. If the other one did, the comparison of
        // the questions would show it.
        caixas->Respostas = {false};
        ISocioServico& servico = *real.Janela->Contexto().Socios();
        // Two members are needed: the first is edited, and the second is the one asked for while
        // the save runs.
        QString ids[2];
        for (int i = 0; i < 2; ++i) {
            const std::shared_ptr<IRegistro> r = servico.Novo();
            r->Definir(QStringLiteral("nome"),
                       i == 0 ? QStringLiteral("Ana") : QStringLiteral("Bia"));
            r->Definir(QStringLiteral("cpf"),
                       i == 0 ? QStringLiteral("52998224725") : QStringLiteral("11144477735"));
            servico.Gravar(*r);
            ids[i] = r->Id();
        }
        auto* socios = static_cast<TPaginaSocios*>(real.Janela->Pagina(QStringLiteral("socios")));
        real.Janela->MostrarPagina(socios, true);
        socios->Editar(ids[0]);
        // The record loads in the background. Typing before it has arrived could be lost when the
        // loaded values fill the editor.
        QTRY_VERIFY_WITH_TIMEOUT(socios->Editando() && !socios->Carregando(), 20000);
        // A field that was not set when the member was created, so after a failed save it reads
        // back as an empty text.
        socios->Editor()->Visual(QStringLiteral("bairro"))->SetTexto(QStringLiteral("Aldeia"));
        // Set only now, so the two saves that prepared the members are neither delayed nor failed
        // by it.
        TJson atraso = {{"caminho", "/v1/store/commit"}, {"atraso", 800}};
        if (falha) {
            atraso["status"] = 500;
            atraso["corpo"] = {
                {"error", {{"code", "internal"}, {"message", "Falha no servidor."}}}};
        }
        real.Servidor.Falha(atraso);
        socios->ClicouSalvar();
        // Makes sure that the save is really under way; otherwise the case would pass without
        // testing the wait.
        QVERIFY(socios->Salvando());
        TSocioResumo outro;
        outro.Id = ids[1];
        real.Janela->Conduzir(TIntencao::Ficha(), outro);
        // A plain check and not a wait: Conduzir() itself returns only after the save has ended.
        QVERIFY(!socios->Salvando());
        QCOMPARE(caixas->Perguntas(), perguntas);
        QCOMPARE(caixas->Avisos(),
                 falha ? QStringList{QStringLiteral("Falha no servidor.")} : QStringList{});
        // After a failure the No keeps the user in the editor with the changes. After a good save
        // there is nothing to ask, and the record gives way to the member asked for.
        QCOMPARE(socios->Editando(), editando);
        if (!falha) {
            QTRY_VERIFY_WITH_TIMEOUT(!socios->Carregando(), 20000);
            QCOMPARE(socios->Atual().Id, ids[1]);
        }
        const std::optional<TJson> gravado = real.Sessao->Api()->Ler(
            real.Sessao->Caminho(QStringLiteral("representados/") + ids[0]));
        QCOMPARE(JsonTexto(*gravado, "bairro"), falha ? QString() : QStringLiteral("Aldeia"));
    }

    // The user may wait, press Escape or leave the page while the ordinances are being fetched.
    // Only waiting may open the chooser; otherwise it would appear over something the user has
    // already turned to.
    void desistirDaPortaria_data() {
        QTest::addColumn<QString>("acao"); // what the user does while the ordinances load
        QTest::addColumn<bool>("abre");    // the chooser opens afterwards
        QTest::addColumn<QString>("visivel");
        QTest::newRow("espera") << "" << true << PgEntidade;
        QTest::newRow("Escape") << "escape" << false << PgEntidade;
        QTest::newRow("sai da página") << "inicio" << false << PgInicio;
    }
    void desistirDaPortaria() {
        QFETCH(QString, acao);
        QFETCH(bool, abre);
        QFETCH(QString, visivel);
        TJanelaReal real;
        const auto caixas = DialogosDe(*real.Janela);
        QTRY_VERIFY_WITH_TIMEOUT(real.Carregada(), 20000);
        bool abriu = false;
        // Takes the place of running the dialog: it notes that the chooser was to open and answers
        // as if it had been cancelled, so the test does not stop there.
        caixas->AoExecutar = [&abriu](QDialog&) {
            abriu = true;
            return int(QDialog::Rejected);
        };
        real.Servidor.LimparRegistro();
        real.Servidor.Falha({{"caminho", "/v1/fn/lookupDefesosByMunicipio"}, {"atraso", 1500}});
        real.Entidade->BuscarPortaria();
        // The search must have reached the server before the user acts, so that giving up meets a
        // request already on its way.
        QTRY_VERIFY_WITH_TIMEOUT(Recebeu(real.Servidor, "/v1/fn/lookupDefesosByMunicipio"), 20000);
        QVERIFY(!real.Entidade->Editor()->isEnabled());

        if (acao == QLatin1String("escape")) {
            // Nothing may have the focus at this point, as the editor is disabled during the
            // search; the key then goes to the window.
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco != nullptr ? foco : real.Janela.get(), Qt::Key_Escape);
        } else if (acao == QLatin1String("inicio")) {
            real.Janela->Itens().first().Opcao->Clicar();
        }
        // Giving up takes effect at once: these are plain checks, made while the server is still
        // holding its answer back.
        if (!abre) {
            QVERIFY(!real.Entidade->Buscando());
            QVERIFY(real.Entidade->Editor()->isEnabled());
            QCOMPARE(real.Entidade->Editor()->Aviso(), TPaginaEntidade::AvisoPadrao());
        }
        // The answer arrives and is delivered, or dropped.
        QTRY_VERIFY_WITH_TIMEOUT(abriu || !real.Entidade->Buscando(), 20000);
        // For a search given up, the wait above is already satisfied, so this is the step that
        // lets the late answer come in. Only after it does abriu show whether that answer was
        // dropped.
        Assentar();
        QCOMPARE(abriu, abre);
        QVERIFY(real.Janela->isVisible());
        QCOMPARE(real.Janela->PaginaVisivel(), real.Janela->Pagina(visivel));
        QVERIFY(caixas->Avisos().isEmpty());
    }

    void outraFalhaDaPaginaMostraOErro() {
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        const auto caixas = DialogosDe(janela);
        janela.show();
        TPaginaTeste* pagina = Teste(janela, PgSocios);
        // The error is thrown on a background thread and has to reach the window through the
        // page's runner. Its code is not the one for a refused session, so it becomes a notice and
        // the window stays open.
        pagina->Executor().Executar(
            []() -> int {
                throw EZuviErro(QStringLiteral("not-found"), QStringLiteral("Não encontrado."));
            },
            [](int) {});
        QTRY_COMPARE_WITH_TIMEOUT(caixas->Avisos(), QStringList{QStringLiteral("Não encontrado.")},
                                  10000);
        QVERIFY(janela.isVisible());
        // The window's own runner ignores what is not a refused session.
        janela.Executor().Executar(
            []() -> int { throw EZuviErro(QStringLiteral("internal"), QStringLiteral("Falhou.")); },
            [](int) {});
        // An ignored error leaves no sign to wait for, so the task is run to its end before the
        // checks.
        Assentar();
        QVERIFY(janela.isVisible());
        // Still the one notice from the page's task; the window's own added none.
        QCOMPARE(caixas->Avisos().size(), 1);
    }

    // Outside an edit field, a letter or digit moves the focus to the search bar and is also typed
    // there, while the slash only moves the focus. Ctrl+K works from an edit field too. Other
    // shortcuts and the space bar are left alone, since space is what presses a focused entry.
    void teclado_data() {
        QTest::addColumn<bool>("naEdicao"); // focus in an edit field of the page
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("naBusca");
        QTest::addColumn<QString>("textoDaBusca");
        QTest::newRow("Ctrl+K") << false << int(Qt::Key_K) << int(Qt::ControlModifier) << "" << true
                                << "";
        QTest::newRow("Ctrl+K na edição")
            << true << int(Qt::Key_K) << int(Qt::ControlModifier) << "" << true << "";
        QTest::newRow("letra") << false << int(Qt::Key_M) << 0 << "m" << true << "m";
        QTest::newRow("dígito") << false << int(Qt::Key_1) << 0 << "1" << true << "1";
        QTest::newRow("barra só foca") << false << int(Qt::Key_Slash) << 0 << "/" << true << "";
        QTest::newRow("letra na edição fica nela")
            << true << int(Qt::Key_M) << 0 << "m" << false << "";
        // A read-only edit (a choice field) keeps its letters to pick options.
        QTest::newRow("letra em edição só de leitura fica nela")
            << true << int(Qt::Key_S) << 0 << "" << false << "";
        QTest::newRow("Ctrl+C não busca")
            << false << int(Qt::Key_C) << int(Qt::ControlModifier) << "" << false << "";
        QTest::newRow("espaço não busca") << false << int(Qt::Key_Space) << 0 << " " << false << "";
    }
    void teclado() {
        QFETCH(bool, naEdicao);
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(QString, texto);
        QFETCH(bool, naBusca);
        QFETCH(QString, textoDaBusca);
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        TPaginaTeste* inicio = Teste(janela, PgInicio);
        // The row's name decides this: only the one containing "leitura" makes the field
        // read-only, so renaming that row would change what it tests.
        inicio->FEdicao->setReadOnly(QByteArray(QTest::currentDataTag()).contains("leitura"));
        // Outside the edit field, the focus goes to a menu entry, the second one, so the key
        // starts from a widget that does not take text.
        QWidget* foco = naEdicao ? static_cast<QWidget*>(inicio->FEdicao)
                                 : static_cast<QWidget*>(janela.Itens().at(1).Opcao);
        foco->setFocus();
        QCOMPARE(QApplication::focusWidget(), foco);
        QTest::keyClick(foco, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        QCOMPARE(QApplication::focusWidget() == janela.Barra()->Edicao(), naBusca);
        QCOMPARE(janela.Barra()->Texto(), textoDaBusca);
        // Checked only where the letter should have stayed in the page. A normal field then holds
        // "m", and the read-only one stays empty.
        if (naEdicao && !naBusca)
            QCOMPARE(inicio->FEdicao->text(), texto);
    }

    void versaoNovaNaAbertura_data() {
        QTest::addColumn<QByteArray>("versao");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("marcada");
        QTest::newRow("mais nova") << QByteArray("99.0.1") << "Atualizar para 99.0.1" << true;
        QTest::newRow("a mesma") << QByteArray(TARVELIM_VERSAO) << "Atualizar sistema" << false;
        QTest::newRow("sem resposta") << QByteArray() << "Atualizar sistema" << false;
    }
    void versaoNovaNaAbertura() {
        QFETCH(QByteArray, versao);
        QFETCH(QString, caption);
        QFETCH(bool, marcada);
        TServidorDeCaminhos servidor;
        // Without a version no reply is set up. The request still arrives and is counted, but
        // brings no usable answer, and the entry keeps its usual caption.
        if (!versao.isEmpty())
            servidor.Responder("/versao.json",
                               {200, R"({"versao":")" + versao +
                                         R"(","arquivo":"t.run","sha256":")" + QByteArray(64, 'a') +
                                         R"(","tamanho":10})"});
        // Has to be set before the window exists, because the window asks for the version by
        // itself when it opens.
        DefinirUrlDeAtualizacao(servidor.Base());
        TFormPrincipal janela(nullptr, SessaoDe(QStringLiteral("admin"), Todas), PaginasDeTeste());
        janela.show();
        QTRY_VERIFY_WITH_TIMEOUT(servidor.Pedidos("/versao.json") == 1, 10000);
        // The count goes up when the request arrives, before the window has dealt with the reply,
        // so the background work must end before the caption is read.
        Assentar();
        QCOMPARE(janela.OpcaoAtualizar()->Caption(), caption);
        QCOMPARE(janela.OpcaoAtualizar()->Marcada(), marcada);
        // The address is shared by the whole program and this server ends with the test, so later
        // windows must not go on asking it.
        DefinirUrlDeAtualizacao(QString());
    }
};

QTEST_MAIN(TTesteFormPrincipal)
#include "tFormPrincipal.moc"
