// The lists page against the local backend with the demonstration members: the remembered
// columns, ticking fields and groups, the column buttons and the button states, presetting for
// a relation, the relations offered, and each output (preview, spreadsheet, PDF) with the save
// dialog, including a save that fails and keeps the file already there.

#include "app/uContexto.h"
#include "lists/uPaginaListas.h"
#include "platform/uCaminhos.h"
#include "platform/uIni.h"
#include "report/ui/uFormPrevia.h"
#include "server/uDemo.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/lists/uLeitorXlsx.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Builds the members and fees the tests list, generated relative to today's date. Documents under
// other paths are dropped, so the tenant holds just the two collections kept here.
TJson DocumentosDemo() {
    const QDate hoje = QDate::currentDate();
    const TDemo demo = GerarDemo(5, TDataDemo{hoje.year(), hoje.month(), hoje.day()});
    TJson docs = TJson::array();
    // Calling rfind with position 0 can match only at the start of the path, so this is a prefix
    // test: "representados/1" passes and "outros/representados/1" does not.
    for (const TDocumentoDemo& d : demo.Documentos)
        if (d.Caminho.rfind("representados/", 0) == 0 || d.Caminho.rfind("mensalidades/", 0) == 0)
            docs.push_back(Documento(QString::fromStdString(d.Caminho), d.Dados));
    return docs;
}

// One server and one tenant for the tests that use the demonstration members. Servidor is declared
// before Tenant because the tenant is created on the running server.
struct TAmbienteDemo {
    TServidorTeste Servidor;
    TTenantTeste Tenant;

    TAmbienteDemo() {
        // qFatal ends the whole program, so a missing backend gives one clear message instead of a
        // failure in each test.
        if (!Servidor.Disponivel())
            qFatal("local backend not available: %s", qPrintable(Servidor.Erro()));
        // This user holds only the permission to read members. relacoesOferecidas relies on that
        // to check that the relations about fees are held back.
        TUsuarioPedido semTaxas{QStringLiteral("semtaxas"),
                                QStringLiteral("operador"),
                                {QStringLiteral("representados.ler")}};
        Tenant = Servidor.NovoTenant({{QStringLiteral("admin"), QStringLiteral("administrador")}, semTaxas},
                                     DocumentosDemo(), QStringLiteral("Colônia Z-19"));
    }
    // Each call makes a new API client and a new session for the login, so two scenes do not share
    // a session object even when they use the same user.
    std::shared_ptr<ISessao> Sessao(const char* ALogin) {
        auto api = std::make_shared<TZuviApi>(Servidor.Endereco(), Servidor.ArquivoCa());
        const TUsuarioTeste& u = Tenant.Usuario(QString::fromLatin1(ALogin));
        return std::make_shared<TSessao>(api, Tenant.Codigo, u.Login, u.Senha);
    }
};

// The static is built at the first call, which initTestCase makes, and is then reused, so the
// server and tenant are set up once for the run.
TAmbienteDemo& Ambiente() {
    static TAmbienteDemo ambiente;
    return ambiente;
}

// A page of its own, with the test's dialogs and a file opener that only takes note.
struct TCena {
    // Contexto has to stay above Pagina: members are built in the order they are declared, and the
    // page takes the context in its constructor. Destruction runs the other way, so the page goes
    // first.
    TContexto Contexto;
    std::shared_ptr<TDialogosTeste> Caixas = std::make_shared<TDialogosTeste>();
    TPaginaListas Pagina;
    QStringList Abertos;

    explicit TCena(const char* ALogin = "admin") : TCena(Ambiente().Sessao(ALogin)) {}
    explicit TCena(std::shared_ptr<ISessao> ASessao)
        : Contexto(std::move(ASessao)), Pagina(nullptr, Contexto) {
        // The test's dialogs and file opener are put in place before the page is shown, so that
        // whatever it asks for from then on reaches the test and not the desktop.
        Contexto.DefinirDialogos(Caixas);
        Pagina.AoAbrirArquivo = [this](const QString& AArquivo) { Abertos << AArquivo; };
        Pagina.resize(1050, 704);
        Pagina.show();
        Pagina.Mostrar();
    }
    // Runs the event loop until the page has finished, for up to 30 seconds. On a timeout the
    // macro records the failure and returns from this helper only, so the calling test goes on to
    // its next line.
    void Esperar() { QTRY_VERIFY_WITH_TIMEOUT(!Pagina.Gerando(), 30000); }
    // The row of the fields list of AChave, or of the heading of AGrupo.
    int Linha(const QString& AChave, const QString& AGrupo = {}) const {
        // An item without Campo is a group heading. With AGrupo empty the search is for a field by
        // its key, otherwise for the heading of that group; -1 means the page does not offer it.
        const auto& itens = Pagina.Itens();
        for (int i = 0; i < itens.size(); ++i)
            if (AGrupo.isEmpty() ? itens[i].Campo && itens[i].Campo->Chave() == AChave
                                 : !itens[i].Campo && itens[i].Grupo == AGrupo)
                return i;
        return -1;
    }
};

// The tests share one configuration file, and making a list stores its columns there. A test that
// depends on the default columns therefore deletes the file before it builds its scene.
void ApagarConfiguracao() {
    QFile::remove(ArquivoDeConfiguracao());
}

// Asks whether the control would show if its window did, so the answer depends on what the page
// hid and not on whether the window system has already displayed the window.
bool Visivel(QWidget* AControle) {
    return AControle->isVisibleTo(AControle->window());
}

} // namespace

class TTestePaginaListas : public QObject {
    Q_OBJECT

private slots:
    // The backend comes first, so that a failure to start it ends the run before any test has
    // begun.
    void initTestCase() {
        Ambiente();
        ApagarConfiguracao();
    }
    void colunasDoPrimeiroUso();
    void colunasLembradas();
    void marcarCampoEGrupo();
    void botoesDasColunas();
    void estadoDosBotoes();
    void trazerRelacao();
    void relacoesOferecidas();
    void nomeDeArquivo_data();
    void nomeDeArquivo();
    void previa();
    void excel();
    void pdfNumaPastaTravada();
    void cancelarOSalvamento();
    void listaVazia();
};

void TTestePaginaListas::colunasDoPrimeiroUso() {
    ApagarConfiguracao();
    TCena cena;
    QCOMPARE(cena.Pagina.Escolhidos(),
             (QStringList{"nome", "matricula", "cpf", "rg", "nascimento", "celular"}));
    QCOMPARE(cena.Pagina.TituloColunas()->text(), QStringLiteral("Colunas da lista (6)"));
    QCOMPARE(cena.Pagina.CampoTitulo()->Texto(), TPaginaListas::TituloPadrao);
    QCOMPARE(cena.Pagina.Quem()->Texto(), TPaginaListas::TodosOsSocios);
    QCOMPARE(cena.Pagina.Ordem()->Texto(), QStringLiteral("Nome (A-Z)"));
    // Group headings come before their fields; no secret is offered.
    QVERIFY(cena.Pagina.Itens().first().Campo == nullptr);
    QCOMPARE(cena.Pagina.Itens().first().Grupo, QStringLiteral("Identificação"));
    // The secret field is known to the code but has no row here, so the search by key ends at -1.
    QCOMPARE(cena.Linha(QStringLiteral("senha")), -1);
}

void TTestePaginaListas::colunasLembradas() {
    // Of the six stored keys, "desconhecido", "senha" and the second "celular" are dropped. The
    // other three keep the order in which they were stored. The file is written before the scene,
    // since the page takes its columns from it on opening.
    GravarConfiguracao(QStringLiteral("lista"), QStringLiteral("campos"),
                       QStringLiteral("celular,desconhecido,nome,senha,celular,bairro"));
    TCena cena;
    // Unknown keys, secrets and repetitions are skipped.
    QCOMPARE(cena.Pagina.Escolhidos(), (QStringList{"celular", "nome", "bairro"}));
    // Removed so that the tests that follow do not start with these columns.
    ApagarConfiguracao();
}

void TTestePaginaListas::marcarCampoEGrupo() {
    ApagarConfiguracao();
    TCena cena;
    // Escolher replaces the whole choice, so each step below starts from a known list whatever was
    // ticked before.
    cena.Pagina.Escolher({QStringLiteral("cep"), QStringLiteral("cidade")});
    // A field row toggles its key.
    cena.Pagina.Marcar(cena.Linha(QStringLiteral("cidade")));
    QCOMPARE(cena.Pagina.Escolhidos(), QStringList{"cep"});
    cena.Pagina.Marcar(cena.Linha(QStringLiteral("uf")));
    QCOMPARE(cena.Pagina.Escolhidos(), (QStringList{"cep", "uf"}));
    // A heading with some fields chosen adds the missing ones at the end, in catalogue order;
    // ticked again, it removes the whole group.
    const QString grupo = QStringLiteral("Endereço e contato");
    // The keys of the group are read from the page's own items, in the order shown, so the
    // expected result follows the catalogue when a field is added to it.
    QStringList doGrupo;
    for (const TPaginaListas::TItem& item : cena.Pagina.Itens())
        if (item.Campo && item.Grupo == grupo)
            doGrupo << item.Campo->Chave();
    cena.Pagina.Escolher({QStringLiteral("nome"), QStringLiteral("cidade"), QStringLiteral("cep")});
    cena.Pagina.Marcar(cena.Linha({}, grupo));
    // "cidade" stands before "cep" on purpose: columns already chosen must keep their places, and
    // only the missing ones of the group go to the end.
    QStringList esperados = {"nome", "cidade", "cep"};
    for (const QString& chave : doGrupo)
        if (!esperados.contains(chave))
            esperados << chave;
    QCOMPARE(cena.Pagina.Escolhidos(), esperados);
    // The group is now complete, so the same tick takes it out. "nome" belongs to another group
    // and stays.
    cena.Pagina.Marcar(cena.Linha({}, grupo));
    QCOMPARE(cena.Pagina.Escolhidos(), QStringList{"nome"});
    // A click on a row ticks it; Space on the selected row too.
    TListaCartoes* lista = cena.Pagina.Lista();
    // The row is scrolled to the top first, so that the centre of its rectangle lies inside the
    // viewport and the simulated click lands on it.
    const int linha = cena.Linha(QStringLiteral("email"));
    lista->SetTopo(linha);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->Item(linha).center());
    QCOMPARE(cena.Pagina.Escolhidos(), (QStringList{"nome", "email"}));
    // The key press acts on the row the click has just selected, so it undoes that tick and leaves
    // "nome" alone.
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Space);
    QCOMPARE(cena.Pagina.Escolhidos(), QStringList{"nome"});
}

void TTestePaginaListas::botoesDasColunas() {
    TCena cena;
    cena.Pagina.Escolher({QStringLiteral("nome"), QStringLiteral("cpf"), QStringLiteral("rg")});
    TListaCartoes* colunas = cena.Pagina.Colunas();
    // The selection has to follow the column that moves. "nome" goes from row 0 to row 1 and stays
    // selected, which is why pressing Subir straight afterwards brings it back.
    colunas->SetSelecionado(0);
    cena.Pagina.Descer()->Clicar();
    QCOMPARE(cena.Pagina.Escolhidos(), (QStringList{"cpf", "nome", "rg"}));
    QCOMPARE(colunas->Selecionado(), 1);
    cena.Pagina.Subir()->Clicar();
    QCOMPARE(cena.Pagina.Escolhidos(), (QStringList{"nome", "cpf", "rg"}));
    QCOMPARE(colunas->Selecionado(), 0);
    // Removing the last row moves the selection back onto the new last one.
    colunas->SetSelecionado(2);
    cena.Pagina.Tirar()->Clicar();
    QCOMPARE(cena.Pagina.Escolhidos(), (QStringList{"nome", "cpf"}));
    QCOMPARE(colunas->Selecionado(), 1);
    QCOMPARE(colunas->Quantidade(), 2);
    // With no columns left the title counts zero and the notice for an empty list appears.
    cena.Pagina.Limpar()->Clicar();
    QVERIFY(cena.Pagina.Escolhidos().isEmpty());
    QCOMPARE(cena.Pagina.TituloColunas()->text(), QStringLiteral("Colunas da lista (0)"));
    QVERIFY(Visivel(cena.Pagina.Vazio()));
}

void TTestePaginaListas::estadoDosBotoes() {
    TCena cena;
    // The rules behind the table, for n columns: Subir needs a selected row above 0, Descer one
    // from 0 to n-2, Tirar any selected row, and the three output buttons just one column. With
    // three columns and row 2 selected, Subir shows and Descer does not.
    struct TCaso {
        QStringList Chaves;
        int Selecionado;
        bool Subir, Descer, Tirar, Gerar;
    };
    const QList<TCaso> casos = {
        {{}, -1, false, false, false, false},
        {{"nome", "cpf", "rg"}, -1, false, false, false, true},
        {{"nome", "cpf", "rg"}, 0, false, true, true, true},
        {{"nome", "cpf", "rg"}, 1, true, true, true, true},
        {{"nome", "cpf", "rg"}, 2, true, false, true, true},
        {{"nome"}, 0, false, false, true, true},
    };
    for (const TCaso& caso : casos) {
        cena.Pagina.Escolher(caso.Chaves);
        cena.Pagina.Colunas()->SetSelecionado(caso.Selecionado);
        // The click handler is called by hand, so that the page brings its buttons up to date with
        // the row just selected in code.
        cena.Pagina.Colunas()->AoClicar();
        // Names the case in a failure message, for example "nome,cpf,rg @1".
        const QString nome = caso.Chaves.join(QLatin1Char(',')) + QStringLiteral(" @%1").arg(caso.Selecionado);
        // The column buttons are hidden when they do not apply, while the three output buttons
        // stay in view and are disabled.
        QVERIFY2(Visivel(cena.Pagina.Subir()) == caso.Subir, qPrintable(nome));
        QVERIFY2(Visivel(cena.Pagina.Descer()) == caso.Descer, qPrintable(nome));
        QVERIFY2(Visivel(cena.Pagina.Tirar()) == caso.Tirar, qPrintable(nome));
        for (TBotao* botao : {cena.Pagina.Ver(), cena.Pagina.Excel(), cena.Pagina.Pdf()})
            QVERIFY2(botao->isEnabled() == caso.Gerar, qPrintable(nome));
        QVERIFY2(Visivel(cena.Pagina.Vazio()) == caso.Chaves.isEmpty(), qPrintable(nome));
    }
    // While a list is made, none of the three is available and the PDF button says so.
    cena.Pagina.Escolher({QStringLiteral("nome")});
    // Gerar returns while the list is still being made. The busy state must be checked here,
    // before Esperar lets the event loop finish the work.
    cena.Pagina.Gerar(TPaginaListas::saTela);
    QVERIFY(cena.Pagina.Gerando());
    QCOMPARE(cena.Pagina.Pdf()->Caption(), QStringLiteral("Gerando..."));
    for (TBotao* botao : {cena.Pagina.Ver(), cena.Pagina.Excel(), cena.Pagina.Pdf()})
        QVERIFY(!botao->isEnabled());
    cena.Esperar();
    QCOMPARE(cena.Pagina.Pdf()->Caption(), QStringLiteral("Gerar PDF"));
    QVERIFY(cena.Pagina.Pdf()->isEnabled());
}

void TTestePaginaListas::trazerRelacao() {
    TCena cena;
    const QDate hoje = QDate::currentDate();
    cena.Pagina.Quem()->Escolher(QStringLiteral("Aniversariantes do mês"));
    // Built from today's month and year, because the page's suggestion changes with the calendar.
    const QString sugestao = QStringLiteral("Aniversariantes do mês: %1 de %2")
                                 .arg(NomeDoMes(hoje.month()))
                                 .arg(hoje.year());
    QCOMPARE(cena.Pagina.CampoTitulo()->Texto(), sugestao);
    // Choosing a relation presets the order as well as the title, and the next choice puts the
    // order back to the name.
    QCOMPARE(cena.Pagina.Ordem()->Texto(), QStringLiteral("Dia do aniversário"));
    cena.Pagina.Quem()->Escolher(QStringLiteral("Inadimplentes"));
    QCOMPARE(cena.Pagina.CampoTitulo()->Texto(), QStringLiteral("Inadimplentes"));
    QCOMPARE(cena.Pagina.Ordem()->Texto(), QStringLiteral("Nome (A-Z)"));
    // The title still holds the last suggestion, so it counts as untouched and is replaced.
    cena.Pagina.Quem()->Escolher(TPaginaListas::TodosOsSocios);
    QCOMPARE(cena.Pagina.CampoTitulo()->Texto(), TPaginaListas::TituloPadrao);
    // A title the user typed stays whoever enters.
    cena.Pagina.CampoTitulo()->SetTexto(QStringLiteral("Reunião de março"));
    cena.Pagina.Quem()->Escolher(QStringLiteral("Aniversariantes do mês"));
    QCOMPARE(cena.Pagina.CampoTitulo()->Texto(), QStringLiteral("Reunião de março"));
    // The typed title is kept, yet the suggestion behind it moves on to the new relation.
    QCOMPARE(cena.Pagina.Sugerido(), sugestao);
    // The relation of the page left comes by its title; all members by an empty one.
    cena.Pagina.CampoTitulo()->SetTexto(QString());
    TChegada chegada;
    // Written in lower case to check that the match ignores case: it must find "RGP ativo".
    chegada.Relacao = QStringLiteral("rgp ativo");
    cena.Pagina.Receber(chegada);
    QCOMPARE(cena.Pagina.Quem()->Texto(), QStringLiteral("RGP ativo"));
    QCOMPARE(cena.Pagina.CampoTitulo()->Texto(), QStringLiteral("RGP ativo"));
    chegada.Relacao = QString();
    cena.Pagina.Receber(chegada);
    QCOMPARE(cena.Pagina.Quem()->Texto(), TPaginaListas::TodosOsSocios);
}

void TTestePaginaListas::relacoesOferecidas() {
    TCena admin;
    // The expected options are all members first, then the relations in the order the context
    // gives them. The administrator must be offered the complete list.
    QStringList todas = {TPaginaListas::TodosOsSocios};
    for (const auto& r : admin.Contexto.EmRelacao()->Relacoes().Itens())
        todas << r->Titulo();
    QCOMPARE(admin.Pagina.Quem()->Opcoes(), todas);
    // A platform without a focused window cannot give the list the focus, so the check counts only
    // where there is one.
    QVERIFY(admin.Pagina.Lista()->hasFocus() || !QApplication::focusWindow());

    TCena semTaxas("semtaxas");
    QStringList semFinanceiras = todas;
    semFinanceiras.removeAll(QStringLiteral("Adimplentes"));
    semFinanceiras.removeAll(QStringLiteral("Inadimplentes"));
    QCOMPARE(semTaxas.Pagina.Quem()->Opcoes(), semFinanceiras);
    // A relation no longer offered gives way to all members.
    semTaxas.Pagina.Quem()->SetTexto(QStringLiteral("Inadimplentes"));
    semTaxas.Pagina.Mostrar();
    QCOMPARE(semTaxas.Pagina.Quem()->Texto(), TPaginaListas::TodosOsSocios);
}

void TTestePaginaListas::nomeDeArquivo_data() {
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("nome");
    // Each character not allowed in a file name becomes one hyphen, and its neighbours stay as
    // they are. That is why "mês: março" keeps its space and turns into "mês- março".
    QTest::newRow("barra") << "Sócios 2024/2025" << "Sócios 2024-2025";
    QTest::newRow("proibidos") << "a\\b:c*d?e\"f<g>h|i" << "a-b-c-d-e-f-g-h-i";
    QTest::newRow("comum") << "Aniversariantes do mês: março" << "Aniversariantes do mês- março";
}

void TTestePaginaListas::nomeDeArquivo() {
    QFETCH(QString, titulo);
    QFETCH(QString, nome);
    QCOMPARE(TPaginaListas::NomeDeArquivo(titulo), nome);
}

void TTestePaginaListas::previa() {
    TCena cena;
    QString janela;
    int paginas = 0;
    // Runs in place of showing the dialog. The class name and page count are copied here, while
    // the window exists, and returning 0 ends it at once.
    cena.Caixas->AoExecutar = [&](QDialog& AJanela) {
        janela = QString::fromLatin1(AJanela.metaObject()->className());
        if (auto* previa = qobject_cast<TFormPrevia*>(&AJanela))
            paginas = previa->TotalPaginas();
        return 0;
    };
    QStringList salvos;
    // An empty path means the user cancelled. It is set here only to notice a save dialog that a
    // preview should not ask for.
    cena.Caixas->AoSalvarArquivo = [&](const QString& ASugerido) {
        salvos << ASugerido;
        return QString();
    };
    cena.Pagina.Escolher({QStringLiteral("nome"), QStringLiteral("cpf")});
    cena.Pagina.Ver()->Clicar();
    cena.Esperar();
    QCOMPARE(janela, QStringLiteral("TFormPrevia"));
    QVERIFY(paginas > 1);
    // No file is asked for or opened.
    QVERIFY(salvos.isEmpty());
    QVERIFY(cena.Abertos.isEmpty());
    QVERIFY(cena.Caixas->Mostradas.isEmpty());
    // The columns are remembered.
    QCOMPARE(LerConfiguracao(QStringLiteral("lista"), QStringLiteral("campos")), QStringLiteral("nome,cpf"));
    QCOMPARE(cena.Pagina.Emissor().Relatorio().Nome, TPaginaListas::TituloPadrao);
}

void TTestePaginaListas::excel() {
    TCena cena;
    QTemporaryDir pasta;
    // The name has no extension on purpose, as when the user types one without it.
    const QString arquivo = pasta.filePath(QStringLiteral("lista"));
    QString sugerido;
    cena.Caixas->AoSalvarArquivo = [&](const QString& ASugerido) {
        sugerido = ASugerido;
        return arquivo;
    };
    cena.Pagina.CampoTitulo()->SetTexto(QStringLiteral("Sócios 2024/2025"));
    // These become columns A, B and C: a text, a date and an amount. Headings are in row 4 and
    // members start in row 5, hence the cells checked below.
    cena.Pagina.Escolher({QStringLiteral("nome"), QStringLiteral("nascimento"), QStringLiteral("debitoAtual")});
    cena.Pagina.Excel()->Clicar();
    cena.Esperar();
    QCOMPARE(QFileInfo(sugerido).fileName(), QStringLiteral("Sócios 2024-2025.xlsx"));
    QVERIFY2(cena.Caixas->Mostradas.isEmpty(), qPrintable(cena.Caixas->Textos().join('\n')));
    // The extension the dialog did not add is added; the written file is opened.
    QCOMPARE(cena.Abertos, QStringList{arquivo + QStringLiteral(".xlsx")});
    QString erro;
    const TJson lido = LerComOpenpyxl(arquivo + QStringLiteral(".xlsx"), erro);
    QVERIFY2(lido.is_object(), qPrintable(erro));
    // Only the file name has its slash replaced; the title inside the sheet keeps it.
    QCOMPARE(lido["celulas"]["A1"]["valor"], "Sócios 2024/2025");
    QCOMPARE(lido["celulas"]["C4"]["valor"], "Débito atual");
    // A2 goes on after the entity with " - " and more text. The hyphen in "Z-19" has no spaces
    // around it, so the cut does not fall there.
    QCOMPARE(QString::fromStdString(lido["celulas"]["A2"]["valor"].get<std::string>()).section(" - ", 0, 0),
             QStringLiteral("Colônia Z-19"));
    // This is the name openpyxl gives to the built-in date format number 14.
    QCOMPARE(lido["celulas"]["B5"]["formato"], "mm-dd-yy");
    QCOMPARE(lido["celulas"]["C5"]["tipo"], "n");
}

void TTestePaginaListas::pdfNumaPastaTravada() {
    TCena cena;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.pdf"));
    {
        // The inner block closes the old file, so its content is on disk before the folder is
        // locked.
        QFile antigo(arquivo);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("a lista anterior");
    }
    cena.Caixas->AoSalvarArquivo = [&](const QString&) { return arquivo; };
    cena.Pagina.Escolher({QStringLiteral("nome")});
    // Read-only for its owner and, for the superuser, immutable.
    QFile::setPermissions(pasta.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop the superuser, so the immutable flag is tried as well. Whether
    // it was set is remembered, to be undone below.
    const bool imutavel =
        geteuid() == 0 && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), pasta.path()}) == 0;
    // Trying to create a file shows whether the lock works here, since neither way holds on all
    // file systems.
    QFile teste(pasta.filePath(QStringLiteral("teste")));
    const bool travada = !teste.open(QIODevice::WriteOnly);
    if (travada) {
        cena.Pagina.Pdf()->Clicar();
        cena.Esperar();
    }
    // The folder is unlocked before anything is checked, because a failed check or a skip returns
    // at once and the temporary folder could then not be removed. The flag goes first: while it is
    // set, permissions cannot be changed.
    if (imutavel)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), pasta.path()});
    QFile::setPermissions(pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!travada)
        QSKIP("no way to make a folder read-only here");
    QCOMPARE(cena.Caixas->Avisos(), QStringList{MensagemGravacao});
    QVERIFY(cena.Abertos.isEmpty());
    QFile antigo(arquivo);
    QVERIFY(antigo.open(QIODevice::ReadOnly));
    QCOMPARE(antigo.readAll(), QByteArray("a lista anterior"));
    QVERIFY(cena.Pagina.Pdf()->isEnabled());
    // Once the folder takes it, the same button writes the PDF and opens it.
    cena.Pagina.Pdf()->Clicar();
    cena.Esperar();
    QCOMPARE(cena.Abertos, QStringList{arquivo});
    QFile novo(arquivo);
    QVERIFY(novo.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes, so the old text has really been replaced.
    QCOMPARE(novo.read(5), QByteArray("%PDF-"));
}

void TTestePaginaListas::cancelarOSalvamento() {
    TCena cena;
    // Deleted after the page is built, so a file found at the end could only come from the two
    // cancelled saves.
    ApagarConfiguracao();
    QStringList filtros;
    cena.Caixas->AoSalvarArquivo = [&](const QString& ASugerido) {
        filtros << QFileInfo(ASugerido).suffix();
        return QString();
    };
    cena.Pagina.Escolher({QStringLiteral("nome")});
    // There is no wait between the clicks: a cancelled save starts no work, so the second button
    // answers at once.
    cena.Pagina.Pdf()->Clicar();
    cena.Pagina.Excel()->Clicar();
    QCOMPARE(filtros, (QStringList{"pdf", "xlsx"}));
    QVERIFY(!cena.Pagina.Gerando());
    // Nothing was made, so nothing was remembered either.
    QVERIFY(!QFile::exists(ArquivoDeConfiguracao()));
}

void TTestePaginaListas::listaVazia() {
    // A tenant without members.
    TAmbienteServidor vazio;
    TCena cena(vazio.Sessao);
    cena.Pagina.Escolher({QStringLiteral("nome")});
    cena.Pagina.Ver()->Clicar();
    cena.Esperar();
    // With nobody to list, the user gets one notice and the button can be used again.
    QCOMPARE(cena.Caixas->Avisos(), QStringList{MensagemSemSocios});
    QVERIFY(cena.Pagina.Ver()->isEnabled());
}

QTEST_MAIN(TTestePaginaListas)
#include "tPaginaListas.moc"
