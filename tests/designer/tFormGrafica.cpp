// The designer window against the local backend: saving (a new design, an existing one, a
// second click while saving), the version conflict with its "por cima" question, editing an
// entity's copy of an official design, uploading pictures for an element and a background,
// fetching the pictures a design needs, the back face question and closing with unsaved
// changes.

#include "backend/uLote.h"
#include "designer/uFormEscolha.h"
#include "designer/uFormGrafica.h"
#include "designer/uGraficaDados.h"
#include "designer/uGraficaDesenho.h"
#include "designer/uGraficaEdicao.h"
#include "designer/uGraficaServico.h"
#include "designer/uTelaGrafica.h"
#include "report/ui/uFormPrevia.h"
#include "tests/apoio/uDialogosTeste.h"
#include "tests/designer/uApoioGrafica.h"
#include "tests/records/uAmbienteServidor.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Milliseconds, used as the upper bound for each QTest::qWaitFor below. A wait ends as soon as its
// condition holds, so the full 30 seconds pass only when a test is about to fail.
constexpr int Espera = 30000;
// Both the stamp inside the stored design and the version AbrirM1 tells the window it was opened
// from. The two must be equal for a first save to pass without the conflict question.
const QString Aberto = QStringLiteral("2025-01-10T14:00:00.000");

// The tests lean on these values: the single front element starts at x 0.1 (personalizado moves it
// to 0.2), elementosVerso is null so that verso can be asked to create a back, and atualizadoEm is
// the version that saves are checked against.
TJson Desenho(const QString& ANome) {
    return TJson{{"nome", ANome.toStdString()},
                 {"tipo", "carteirinha"},
                 {"versao", 1},
                 {"atualizadoEm", Aberto.toStdString()},
                 {"pagina", {{"larguraMm", 95}, {"alturaMm", 54}}},
                 {"elementosFrente", TJson::array({{{"id", "t1"},
                                                    {"tipo", "texto"},
                                                    {"x", 0.1},
                                                    {"y", 0.1},
                                                    {"largura", 0.3},
                                                    {"altura", 0.1},
                                                    {"conteudo", "Olá"},
                                                    {"estilo", TJson::object()}}})},
                 {"elementosVerso", nullptr}};
}

// A window on a design of the tenant (or a new one), with test dialogs.
struct TCena {
    // Declared first because Servico is built from its Sessao. Members are destroyed in reverse
    // order, so the window goes first, then the dialogs and the service, and the environment last;
    // keep this order when adding members.
    TAmbienteServidor Ambiente;
    std::shared_ptr<TGraficaServico> Servico;
    // Shared with every window the scene opens and not reset between them, so Mostradas,
    // Perguntas() and Avisos() accumulate over a whole test. That is why later checks expect
    // counts such as 3 or 5.
    std::shared_ptr<TDialogosTeste> Dialogos = std::make_shared<TDialogosTeste>();
    // Null until Abrir or AbrirM1 runs; the helpers below dereference it without checking.
    std::unique_ptr<TFormGrafica> Janela;

    // By default the backend starts with one design, m1, stamped with Aberto. Tests that create
    // their own documents pass an empty array instead.
    explicit TCena(const TJson& ADocumentos = TJson::array({Documento(
                       QStringLiteral("templates_grafica/m1"), Desenho(QStringLiteral("Cartão")))}))
        : Ambiente(ADocumentos),
          Servico(std::make_shared<TGraficaServico>(
              Ambiente.Sessao, std::make_shared<TEntidadeServico>(Ambiente.Sessao))) {}

    // AGravado is the version the window believes it was opened from; a new design passes an empty
    // one with ANovo true. Calling this again replaces the window: the new one is built first,
    // then the old one is destroyed, so pointers taken from the old window or its design are dead
    // afterwards.
    void Abrir(const QString& AId, const QString& AConteudo, const QString& AGravado, bool ANovo) {
        Janela = std::make_unique<TFormGrafica>(
            Servico, std::make_unique<TModeloGrafico>(AId, AConteudo), AGravado, ANovo,
            TDadosGrafica::Exemplo(TEntidade()), Dialogos);
    }
    // Opens the fixed content of Desenho with the stamp Aberto, not what the backend holds at that
    // moment. After a save in the same test, the reopened window is therefore out of date, which
    // fechar uses to provoke a conflict.
    void AbrirM1() {
        Abrir(QStringLiteral("m1"), QString::fromStdString(Desenho("Cartão").dump()), Aberto,
              false);
    }

    TEdicao& Edicao() { return Janela->Edicao(); }
    QString Estado() const { return Janela->Estado()->text(); }
    // Types into the name field as the user does.
    void Digitar(const QString& ATexto) {
        // Real key events go to the inner line edit because QLineEdit::setText does not emit
        // textEdited, so setting the text would not act like a user typing.
        QLineEdit* edicao = Janela->Nome()->Edicao();
        // With everything selected, one Backspace empties the field. An empty ATexto then sends no
        // further keys, which leaves the name blank.
        edicao->selectAll();
        QTest::keyClick(edicao, Qt::Key_Backspace);
        QTest::keyClicks(edicao, ATexto);
    }
    // Runs the event loop until the window is no longer busy, and returns at once if it already is
    // idle. True means only that the work ended, not that it succeeded, so callers go on to check
    // the document, the state or the dialogs. Uploads set the same busy flag, so it serves for
    // them too.
    bool EsperarGravacao() {
        return QTest::qWaitFor([this] { return !Janela->Gravando(); }, Espera);
    }
    // Reads the document from the backend, not from the window, so it proves what was really
    // stored. A document that does not exist comes back as a null value, which the tests check
    // with is_null().
    TJson Gravado(const QString& AId = QStringLiteral("m1")) {
        return Ambiente.Ler(QStringLiteral("templates_grafica/") + AId);
    }
};

// The design service with a fetch of pictures that fails (as a lost connection would) and,
// when asked, an upload that fails with "aborted".
class TServicoSemImagens : public IGraficaServico {
public:
    // Wraps a working service and passes on everything except the failures under test, so a window
    // built on it can still list and save.
    explicit TServicoSemImagens(std::shared_ptr<IGraficaServico> AServico)
        : FServico(std::move(AServico)) {}
    // Switched on by the test after the window is open, so only uploads made from then on fail.
    bool EnvioAbortado = false;
    QList<TItemGrafica> Listar() override { return FServico->Listar(); }
    // Throws for any list of addresses without reaching the wrapped service, so no network is
    // involved in the failure.
    QList<QPair<QString, QByteArray>> Imagens(const QStringList&) override {
        throw EZuviErro("sem_conexao", QStringLiteral("Sem conexão com o servidor."));
    }
    std::shared_ptr<IDadosGrafica> Exemplo() override { return FServico->Exemplo(); }
    std::shared_ptr<IDadosGrafica> DoSocio(const QString& AId) override {
        return FServico->DoSocio(AId);
    }
    void Gravar(const QString& AId, const QString& AConteudo, const QString& AGravado,
                bool ASobrepor) override {
        FServico->Gravar(AId, AConteudo, AGravado, ASobrepor);
    }
    void Personalizar(const TItemGrafica& AItem) override { FServico->Personalizar(AItem); }
    void Excluir(const QString& AId) override { FServico->Excluir(AId); }
    // The check comes before forwarding, so an aborted upload leaves nothing in the backend.
    QString EnviarImagem(const QByteArray& AImagem, const QString& ANome, bool AFundo) override {
        if (EnvioAbortado)
            throw EZuviErro("aborted", QStringLiteral("Envio interrompido."));
        return FServico->EnviarImagem(AImagem, ANome, AFundo);
    }

private:
    std::shared_ptr<IGraficaServico> FServico;
};

QString Nome(const TJson& ADocumento) {
    return JsonTexto(ADocumento, "nome");
}

} // namespace

// QtTest runs each private slot as one test. Each slot builds its own TCena, so no window, dialog
// list or design carries over from one to the next.
class TTesteFormGrafica : public QObject {
    Q_OBJECT

private slots:
    // The toolbar, the nine tiles and the first state of an existing design.
    void montagem() {
        TCena cena;
        cena.AbrirM1();
        QCOMPARE(cena.Janela->windowTitle(), QStringLiteral("Gráfica - Cartão"));
        QCOMPARE(cena.Janela->Nome()->Texto(), QStringLiteral("Cartão"));
        // One digit per face, front first: "10" means the front is pressed and the back is not.
        // The verso test sees "01" after switching.
        QCOMPARE(cena.Janela->Faces()->Texto(), QStringLiteral("10"));
        QCOMPARE(cena.Estado(), QStringLiteral("Salvo"));
        QVERIFY(!cena.Janela->BotaoSalvar()->isEnabled());
        QVERIFY(!cena.Janela->BotaoDesfazer()->isEnabled());
        QStringList tiles;
        // A star marks the tiles whose element gets a floating caption, so the comparison below
        // covers the Suspenso flag as well as the captions.
        for (const TFormGrafica::TInsercao& i : cena.Janela->Insercoes())
            tiles << i.Opcao->Caption() + (i.Suspenso ? QStringLiteral("*") : QString());
        // The order matters beyond looks: other tests pick tiles by position, such as 1 for "Campo
        // do cadastro", 2 for "Campo com título" and 5 for "Imagem". Reordering the tiles means
        // updating those indexes.
        QCOMPARE(tiles.join(QLatin1Char('|')),
                 QStringLiteral("Texto|Campo do cadastro|Campo com título*|Retângulo|Linha|"
                                "Imagem|Logo da entidade|Foto do sócio|QR Code"));
        cena.Janela->ClicouInserir(cena.Janela->Insercoes()[3]);
        QCOMPARE(cena.Edicao().Unico()->Tipo(), TTipoElemento::teRetangulo);
        QCOMPARE(cena.Estado(), QStringLiteral("Alterações não salvas"));
        QVERIFY(cena.Janela->BotaoSalvar()->isEnabled());
        QVERIFY(cena.Janela->BotaoDesfazer()->isEnabled());
        // Typing the name is one undo step; undo puts the old name back into the field.
        cena.Digitar(QStringLiteral("Outro"));
        QCOMPARE(cena.Edicao().Modelo().Nome(), QStringLiteral("Outro"));
        // The opening state, the inserted rectangle and the new name make 3. The Backspace and the
        // five letters of "Outro" together add just one step.
        QCOMPARE(cena.Edicao().TamanhoHistorico(), 3);
        cena.Edicao().Desfazer();
        QCOMPARE(cena.Janela->Nome()->Texto(), QStringLiteral("Cartão"));
    }

    // An existing design is saved against the version it was opened from, then against the
    // one it saved; a second click while saving does nothing.
    void salvar() {
        TCena cena;
        cena.AbrirM1();
        cena.Digitar(QStringLiteral("Cartao novo"));
        // The click only starts the save; its end arrives through the event loop. That is why the
        // busy state can be checked on the next lines before any waiting.
        cena.Janela->BotaoSalvar()->Clicar();
        QVERIFY(cena.Janela->Gravando());
        QCOMPARE(cena.Estado(), QStringLiteral("Salvando..."));
        QVERIFY(!cena.Janela->BotaoSalvar()->isEnabled());
        cena.Janela->Salvar(true); // ignored while busy
        QVERIFY(cena.EsperarGravacao());
        QVERIFY(cena.Dialogos->Mostradas.isEmpty());
        const TJson gravado = cena.Gravado();
        QCOMPARE(Nome(gravado), QStringLiteral("Cartao novo"));
        // The window must take over the stamp its own save wrote. If it kept Aberto, the next save
        // in this test would be compared with an outdated version and ask the conflict question.
        QCOMPARE(JsonTexto(gravado, "atualizadoEm"), cena.Janela->Gravado());
        QVERIFY(cena.Janela->Gravado() != Aberto);
        // Tells whether something was stored during the life of the window. It stays false when a
        // save is refused, as conflito checks.
        QVERIFY(cena.Janela->MudouAlgo());
        QCOMPARE(cena.Estado(), QStringLiteral("Salvo"));
        QVERIFY(!cena.Janela->BotaoSalvar()->isEnabled());
        QVERIFY(!cena.Edicao().Pendente());

        // Ctrl+S does nothing while "Salvar" is disabled, and saves once it is enabled.
        cena.Janela->show();
        // Qt delivers shortcuts only to the active window, so the key presses below would be lost
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(cena.Janela.get()));
        // A save that starts sets Gravando at once, so checking right after the key press is
        // enough to show that nothing began.
        QTest::keyClick(cena.Janela->Nome()->Edicao(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!cena.Janela->Gravando());
        cena.Digitar(QStringLiteral("Cartao atalho"));
        QTest::keyClick(cena.Janela->Nome()->Edicao(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(cena.Janela->Gravando());
        QVERIFY(cena.EsperarGravacao());
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Cartao atalho"));

        cena.Digitar(QStringLiteral("Cartao 3"));
        cena.Janela->SalvarAgora();
        QVERIFY(cena.EsperarGravacao());
        // Three saves in a row without a dialog show that each one was checked against the stamp
        // left by the save before it.
        QVERIFY(cena.Dialogos->Mostradas.isEmpty());
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Cartao 3"));
    }

    // A new design needs a name; its first save skips the version check.
    void salvarNovo() {
        TCena cena(TJson::array());
        std::unique_ptr<TModeloGrafico> novo =
            TModeloGrafico::Novo(TTipoModelo::tmCarteirinha, cena.Ambiente.Tenant.TenantId);
        // The name is blanked before Json() is taken, so the window opens on a design that cannot
        // be saved yet.
        novo->Raiz().Definir(QStringLiteral("nome"), QString());
        // The id exists before the first save, so the test knows which document to look for both
        // before and after it.
        const QString id = novo->Id();
        cena.Abrir(id, novo->Json(), QString(), true);
        QCOMPARE(cena.Estado(), QStringLiteral("Alterações não salvas"));
        QVERIFY(cena.Janela->BotaoSalvar()->isEnabled());
        cena.Janela->SalvarAgora();
        // The name is checked before any background work starts, so the window is idle as soon as
        // SalvarAgora returns.
        QVERIFY(!cena.Janela->Gravando());
        QCOMPARE(cena.Dialogos->Avisos(), QStringList{QStringLiteral("Dê um nome ao modelo.")});
        QVERIFY(cena.Gravado(id).is_null());

        cena.Digitar(QStringLiteral("Minha carteirinha"));
        cena.Janela->SalvarAgora();
        QVERIFY(cena.EsperarGravacao());
        // The one dialog is the earlier warning about the name; the successful save added none.
        QCOMPARE(cena.Dialogos->Mostradas.size(), 1);
        QCOMPARE(Nome(cena.Gravado(id)), QStringLiteral("Minha carteirinha"));
        QVERIFY(!cena.Janela->Novo());
        QCOMPARE(cena.Estado(), QStringLiteral("Salvo"));
    }

    // Someone else saved meanwhile: the question; no keeps theirs, yes saves over it.
    void conflito() {
        TCena cena;
        cena.AbrirM1();
        // Changes the stored stamp to 2025-02-01T08:00 while the window still holds
        // 2025-01-10T14:00, so the versions differ and the save must ask.
        cena.Ambiente.Mesclar(QStringLiteral("templates_grafica/m1"),
                              {{"nome", "Deles"}, {"atualizadoEm", "2025-02-01T08:00:00.000"}});
        cena.Digitar(QStringLiteral("Nosso"));
        // Answers are queued before the action because the question comes up while the test is
        // waiting for the save. False is "no".
        cena.Dialogos->Respostas = {false};
        cena.Janela->SalvarAgora();
        QVERIFY(cena.EsperarGravacao());
        const QString pergunta =
            TGraficaServico::MensagemConflito +
            QStringLiteral("\n\nSalvar mesmo assim, por cima da outra versão?");
        QCOMPARE(cena.Dialogos->Perguntas(), QStringList{pergunta});
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Deles"));
        QCOMPARE(cena.Estado(), QStringLiteral("Alterações não salvas"));
        // After a "no" the edit is still pending, so saving again must remain possible.
        QVERIFY(cena.Janela->BotaoSalvar()->isEnabled());
        QVERIFY(!cena.Janela->MudouAlgo());

        cena.Dialogos->Respostas = {true};
        cena.Janela->SalvarAgora();
        // Overwriting takes a refused save followed by a second one. MudouAlgo turns true only
        // when a save succeeds, so waiting on it cannot mistake a pause between the two for the
        // end.
        QVERIFY(QTest::qWaitFor([&cena] { return cena.Janela->MudouAlgo(); }, Espera));
        QVERIFY(cena.EsperarGravacao());
        // Declining did not move the window to the other version, so the second attempt meets the
        // same conflict and the same text.
        QCOMPARE(cena.Dialogos->Perguntas(), (QStringList{pergunta, pergunta}));
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Nosso"));
        QCOMPARE(cena.Estado(), QStringLiteral("Salvo"));

        // A design someone deleted is the same conflict.
        cena.Ambiente.Servidor.Gravar(TJson::array(
            {{{"tipo", "delete"},
              {"caminho", cena.Ambiente.Tenant.Caminho(QStringLiteral("templates_grafica/m1"))
                              .toStdString()}}}));
        cena.Digitar(QStringLiteral("Sozinho"));
        cena.Dialogos->Respostas = {false};
        cena.Janela->SalvarAgora();
        QVERIFY(cena.EsperarGravacao());
        // The two questions from above plus this one.
        QCOMPARE(cena.Dialogos->Perguntas().size(), 3);
        // Declining must not bring the deleted document back.
        QVERIFY(cena.Gravado().is_null());
    }

    // The entity's copy of an official design is edited and saved like its own designs, and
    // stays a copy of that design.
    void personalizado() {
        TCena cena(TJson::array());
        // Official designs are written outside the tenant's path, as the line with
        // "grafica_oficiais/" shows, so a fresh id keeps this one apart from those left by other
        // runs.
        const QString oficial = QStringLiteral("of_") + TLote::NovoId().left(8);
        TJson desenho = Desenho(QStringLiteral("Carteirinha padrão"));
        // Desenho sets versao to 1. Using 4 here makes the later check of baseOficialVersao prove
        // that the number was copied from this official design.
        desenho["versao"] = 4;
        cena.Ambiente.Servidor.Gravar(
            TJson::array({{{"tipo", "set"},
                           {"caminho", ("grafica_oficiais/" + oficial).toStdString()},
                           {"dados", desenho}}}));
        TItemGrafica item;
        // The official design and the entity's copy appear under the same id. Before Personalizar
        // the entry is Padrao; listed again afterwards, it is Personalizado.
        for (const TItemGrafica& i : cena.Servico->Listar())
            if (i.Id == oficial)
                item = i;
        QVERIFY(item.Padrao);
        cena.Servico->Personalizar(item);
        TItemGrafica copia;
        for (const TItemGrafica& i : cena.Servico->Listar())
            if (i.Id == oficial)
                copia = i;
        QVERIFY(copia.Personalizado);

        // The copy is already a stored document, so it is opened as an existing design with its
        // own stamp and goes through the normal version check.
        cena.Abrir(copia.Id, copia.Conteudo, copia.Gravado, false);
        // Mover acts on the selection, so the element has to be selected first.
        cena.Edicao().Selecionar(cena.Edicao().Modelo().GetFace(TFace::fcFrente).front().get());
        cena.Edicao().Mover(0.1, 0);
        cena.Janela->SalvarAgora();
        QVERIFY(cena.EsperarGravacao());
        QVERIFY(cena.Dialogos->Mostradas.isEmpty());
        const TJson gravado = cena.Gravado(oficial);
        QCOMPARE(JsonTexto(gravado, "baseOficialId"), oficial);
        QCOMPARE(JsonNumero(gravado, "baseOficialVersao"), 4.0);
        // The element moved from 0.1 by 0.1. The sum is compared within 1e-9 because binary
        // floating point does not represent these fractions exactly.
        QVERIFY(std::abs(gravado.at("elementosFrente").at(0).at("x").get<double>() - 0.2) < 1e-9);
        // Entries with other ids pass through the first half of the condition; only the copy has
        // to be Personalizado still.
        for (const TItemGrafica& i : cena.Servico->Listar())
            QVERIFY(i.Id != oficial || i.Personalizado);
    }

    // A picture for a new element, for an element's content and for the face's background:
    // uploaded, kept in the images, and one undo step each; an unreadable file stops early.
    void enviarImagens() {
        TCena cena;
        QTemporaryDir pasta;
        // The space and the accent in the name make the upload cope with more than plain ASCII
        // file names.
        const QString png = pasta.filePath(QStringLiteral("foto do sócio.png"));
        const QByteArray bytes = Colunas({Qt::red, Qt::blue}, 4, 4);
        {
            // The inner block closes the file, which flushes it to disk before the window reads
            // it.
            QFile arquivo(png);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(bytes);
        }
        const QString ruim = pasta.filePath(QStringLiteral("ruim.png"));
        {
            QFile arquivo(ruim);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            // The name ends in .png but the content is text, so the refusal has to come from
            // reading the picture, not from its extension.
            arquivo.write("isto não é imagem");
        }
        // The handler below captures this by reference, so changing it later changes what the next
        // file dialog returns: first a good file, then the unreadable one, then an empty path for
        // a cancelled dialog.
        QString escolhido = png;
        QStringList filtros;
        cena.Dialogos->AoAbrirArquivo = [&](const QString& AFiltro) {
            filtros << AFiltro;
            return escolhido;
        };
        cena.AbrirM1();
        const TFormGrafica::TInsercao imagem = cena.Janela->Insercoes()[5];
        QCOMPARE(imagem.Tipo, TTipoElemento::teImagem);

        cena.Janela->ClicouInserir(imagem);
        // An upload makes the window busy in the same way as a save, which is why EsperarGravacao
        // can wait for it.
        QVERIFY(cena.Janela->Gravando());
        QCOMPARE(cena.Estado(), QStringLiteral("Enviando a imagem..."));
        QVERIFY(cena.EsperarGravacao());
        QVERIFY(cena.Dialogos->Mostradas.isEmpty());
        QCOMPARE(filtros.size(), 1);
        QVERIFY(filtros.front().contains(QStringLiteral("*.png")));
        // The inserted element ends up as the only selected one, and TrocarImagem below depends on
        // that selection.
        TElemento* novo = cena.Edicao().Unico();
        QVERIFY(novo != nullptr);
        QCOMPARE(novo->Tipo(), TTipoElemento::teImagem);
        // The element stores the address of the uploaded picture, not its bytes.
        const QString endereco = novo->Conteudo();
        QVERIFY(endereco.startsWith(QStringLiteral("https://")));
        QVERIFY(cena.Janela->Acervo().Obter(endereco) != nullptr);
        QCOMPARE(cena.Servico->Imagens({endereco}).front().second, bytes);
        // Baseline for the undo steps: replacing the picture must give passos + 1 and the
        // background passos + 2, while the refused and cancelled attempts add nothing.
        const int passos = cena.Edicao().TamanhoHistorico();

        cena.Janela->TrocarImagem();
        QVERIFY(cena.EsperarGravacao());
        const QString trocado = cena.Edicao().Unico()->Conteudo();
        // The same file is chosen again, yet each upload gets its own address, so the replacement
        // can be told from the first picture.
        QVERIFY(trocado.startsWith(QStringLiteral("https://")) && trocado != endereco);
        QCOMPARE(cena.Edicao().TamanhoHistorico(), passos + 1);

        // With nothing selected, the picture can only go to the face itself.
        cena.Edicao().Selecionar(nullptr);
        cena.Janela->TrocarFundo();
        QVERIFY(cena.EsperarGravacao());
        const QString fundo =
            cena.Edicao().Modelo().Fundo(TFace::fcFrente).Texto(QStringLiteral("fundoImagem"));
        QVERIFY(fundo.startsWith(QStringLiteral("https://")) && fundo != trocado);
        QVERIFY(cena.Janela->Acervo().Obter(fundo) != nullptr);
        QCOMPARE(cena.Edicao().TamanhoHistorico(), passos + 2);
        QVERIFY(cena.Dialogos->Mostradas.isEmpty());

        // Unreadable, and cancelled: nothing uploaded, nothing changed.
        escolhido = ruim;
        cena.Janela->TrocarFundo();
        // Checked without waiting: the file is rejected before any upload starts.
        QVERIFY(!cena.Janela->Gravando());
        QCOMPARE(cena.Dialogos->Avisos(),
                 QStringList{QStringLiteral("Esta imagem não pôde ser lida. Use um arquivo JPG ou "
                                            "PNG.")});
        escolhido.clear();
        cena.Janela->ClicouInserir(imagem);
        QVERIFY(!cena.Janela->Gravando());
        QCOMPARE(cena.Edicao().TamanhoHistorico(), passos + 2);

        // Saved, the design keeps the addresses.
        cena.Janela->SalvarAgora();
        QVERIFY(cena.EsperarGravacao());
        // The front's background is kept under "pagina", not among the elements.
        QCOMPARE(JsonTexto(cena.Gravado().at("pagina"), "fundoImagem"), fundo);
    }

    // The pictures a design names are fetched when the window opens, and again for one added
    // later.
    void baixarImagens() {
        TCena cena;
        const QByteArray bytes = Colunas({Qt::green}, 2, 2);
        // Uploaded directly through the service, so the window's Acervo cannot already hold it and
        // has to fetch it.
        const QString endereco = cena.Servico->EnviarImagem(bytes, QStringLiteral("a.png"), false);
        TJson desenho = Desenho(QStringLiteral("Com imagem"));
        desenho["elementosFrente"].push_back({{"id", "i1"},
                                              {"tipo", "imagem"},
                                              {"x", 0.5},
                                              {"y", 0.5},
                                              {"largura", 0.2},
                                              {"altura", 0.2},
                                              {"conteudo", endereco.toStdString()},
                                              {"estilo", TJson::object()}});
        // The picture exists only in the content handed to the window; the stored m1 does not have
        // it. The fetch must therefore follow the open design, not the document in the backend.
        cena.Abrir(QStringLiteral("m1"), QString::fromStdString(desenho.dump()), Aberto, false);
        QVERIFY(cena.Janela->Baixando());
        QVERIFY(QTest::qWaitFor([&cena] { return !cena.Janela->Baixando(); }, Espera));
        QVERIFY(cena.Janela->Acervo().Obter(endereco) != nullptr);

        const QString outro = cena.Servico->EnviarImagem(bytes, QStringLiteral("b.png"), true);
        // Changing the model directly does not tell the window. Registrar on the next line records
        // the change, and that is what makes the window look for new pictures.
        cena.Edicao().Modelo().Fundo(TFace::fcFrente).Definir(QStringLiteral("fundoImagem"), outro);
        cena.Edicao().Registrar();
        // The fetch starts within Registrar and finishes through the event loop, so it can be seen
        // running here.
        QVERIFY(cena.Janela->Baixando());
        QVERIFY(QTest::qWaitFor([&cena] { return !cena.Janela->Baixando(); }, Espera));
        QVERIFY(cena.Janela->Acervo().Obter(outro) != nullptr);
        QVERIFY(cena.Dialogos->Mostradas.isEmpty());
    }

    // A failed fetch shows its error once; the pictures stay placeholders and are not asked
    // for again on every change. A failed upload shows its error.
    void falhas() {
        TCena cena;
        TJson desenho = Desenho(QStringLiteral("Com imagem"));
        // The address is never contacted, since the wrapper throws first; it only has to be one
        // the window does not hold yet.
        desenho["pagina"]["fundoImagem"] = "https://exemplo.invalid/fundo.png";
        auto servico = std::make_shared<TServicoSemImagens>(cena.Servico);
        // Built by hand because Abrir would pass the scene's own service. Declared after cena, it
        // is destroyed before the service and the dialogs it uses.
        auto janela = std::make_unique<TFormGrafica>(
            servico,
            std::make_unique<TModeloGrafico>(QStringLiteral("m1"),
                                             QString::fromStdString(desenho.dump())),
            Aberto, false, TDadosGrafica::Exemplo(TEntidade()), cena.Dialogos);
        QVERIFY(janela->Baixando());
        QVERIFY(QTest::qWaitFor([&janela] { return !janela->Baixando(); }, Espera));
        QCOMPARE(cena.Dialogos->Avisos(),
                 QStringList{QStringLiteral("Sem conexão com o servidor.")});
        // An unrelated change, recorded to give the window a reason to look for missing pictures
        // again.
        janela->Edicao().Modelo().Raiz().Definir(QStringLiteral("nome"), QStringLiteral("Outro"));
        janela->Edicao().Registrar();
        QVERIFY(!janela->Baixando());
        // The failed address no longer counts as missing, although no picture was received. This
        // is what stops a new request, and a new warning, on each edit.
        QVERIFY(janela->Acervo().Faltam(janela->Edicao().Modelo().Imagens()).isEmpty());
        QCOMPARE(cena.Dialogos->Avisos().size(), 1);

        // An upload that fails, even with "aborted", is no conflict: its error is shown and
        // nothing is added.
        QTemporaryDir pasta;
        const QString png = pasta.filePath(QStringLiteral("a.png"));
        QFile arquivo(png);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(Colunas({Qt::red}));
        // The file object lives until the end of the test, so it must be closed here for the bytes
        // to be on disk when the window reads them.
        arquivo.close();
        cena.Dialogos->AoAbrirArquivo = [&png](const QString&) { return png; };
        servico->EnvioAbortado = true;
        const std::size_t antes = janela->Edicao().Modelo().GetFace(TFace::fcFrente).size();
        janela->ClicouInserir(janela->Insercoes()[5]);
        QVERIFY(QTest::qWaitFor([&janela] { return !janela->Gravando(); }, Espera));
        // A save conflict would show up here as a question; a failed upload must produce only a
        // warning, whatever its error code.
        QVERIFY(cena.Dialogos->Perguntas().isEmpty());
        QCOMPARE(cena.Dialogos->Avisos().last(), QStringLiteral("Envio interrompido."));
        QCOMPARE(janela->Edicao().Modelo().GetFace(TFace::fcFrente).size(), antes);
        // The pending change is the rename made above, not the upload. Once the upload fails, the
        // label must go back from the upload message to the real state.
        QCOMPARE(janela->Estado()->text(), QStringLiteral("Alterações não salvas"));
    }

    // "Verso" on a card without a back face asks; no leaves everything as it was; yes creates
    // it as one undo step, and undo returns to the front.
    void verso() {
        TCena cena;
        cena.AbrirM1();
        // Used in order: "no" for the first click on the back, "yes" for the second. No third
        // answer is queued because no third question may come.
        cena.Dialogos->Respostas = {false, true};
        // Faces are numbered from 0: 0 is the front and 1 the back.
        cena.Janela->Faces()->Alternar(1);
        QCOMPARE(cena.Dialogos->Perguntas(),
                 QStringList{QStringLiteral("Este modelo só tem a frente. Criar o verso?")});
        // The click pressed "Verso", so after a "no" the selector has to be put back on the front
        // to match the design.
        QCOMPARE(cena.Janela->Faces()->Texto(), QStringLiteral("10"));
        QVERIFY(!cena.Edicao().Modelo().TemVerso());
        QVERIFY(!cena.Edicao().PodeDesfazer());

        cena.Janela->Faces()->Alternar(1);
        QVERIFY(cena.Edicao().Modelo().TemVerso());
        QCOMPARE(cena.Edicao().Face(), TFace::fcVerso);
        QCOMPARE(cena.Janela->Faces()->Texto(), QStringLiteral("01"));
        cena.Janela->Faces()->Alternar(0);
        QCOMPARE(cena.Edicao().Face(), TFace::fcFrente);
        cena.Janela->Faces()->Alternar(1);
        // The back exists now, so returning to it asks nothing and the count stays at 2.
        QCOMPARE(cena.Dialogos->Perguntas().size(), 2);
        QCOMPARE(cena.Edicao().Face(), TFace::fcVerso);

        // One undo removes the back even though the faces were switched twice since, so switching
        // is not a step of its own. The face being shown disappears, and the window must fall back
        // to the front.
        cena.Janela->BotaoDesfazer()->Clicar();
        QVERIFY(!cena.Edicao().Modelo().TemVerso());
        QCOMPARE(cena.Edicao().Face(), TFace::fcFrente);
        QCOMPARE(cena.Janela->Faces()->Texto(), QStringLiteral("10"));
    }

    // Closing with unsaved changes asks: Cancelar stays, Não closes without saving, Sim closes
    // once the save succeeded; Sim that meets a conflict the user will not overwrite stays.
    void fechar() {
        const QString pergunta = QStringLiteral("Salvar as alterações deste modelo?");
        {
            // A scene of its own, so the dialog list of the main scene below starts empty.
            TCena cena;
            cena.AbrirM1();
            cena.Janela->show();
            QVERIFY(cena.Janela->close()); // nothing to save: no question
            QVERIFY(cena.Dialogos->Mostradas.isEmpty());
        }
        TCena cena;
        cena.AbrirM1();
        cena.Janela->show();
        cena.Digitar(QStringLiteral("Mudado"));
        // Three-way answers have their own queue, apart from the yes/no one in Respostas. The
        // first is used by close() and the second by Escape.
        cena.Dialogos->RespostasTres = {TResposta::Cancelar, TResposta::Nao};
        QVERIFY(!cena.Janela->close());
        QVERIFY(cena.Janela->isVisible());
        QCOMPARE(cena.Dialogos->Perguntas(), QStringList{pergunta});
        QTest::keyClick(cena.Janela.get(), Qt::Key_Escape); // Escape asks as well
        QVERIFY(!cena.Janela->isVisible());
        QCOMPARE(cena.Dialogos->Perguntas(), (QStringList{pergunta, pergunta}));
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Cartão"));

        // Nothing has been stored so far, so the backend still carries Aberto and this save meets
        // no conflict.
        cena.AbrirM1();
        cena.Janela->show();
        cena.Digitar(QStringLiteral("Salvo ao fechar"));
        cena.Dialogos->RespostasTres = {TResposta::Sim};
        // Even with Sim, close() returns false: the save has only begun, and the window closes
        // itself once it succeeds.
        QVERIFY(!cena.Janela->close());
        QVERIFY(cena.Janela->Gravando());
        QVERIFY(cena.Janela->isVisible());
        QVERIFY(!cena.Janela->close()); // busy: refused without asking
        // Waits for the window to disappear rather than for the save to end, because closing is
        // the last step.
        QVERIFY(QTest::qWaitFor([&cena] { return !cena.Janela->isVisible(); }, Espera));
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Salvo ao fechar"));
        QVERIFY(cena.Janela->MudouAlgo());
        QCOMPARE(cena.Dialogos->Perguntas().size(), 3);

        // Opened from the old version: the save conflicts; declining leaves the window open.
        cena.AbrirM1();
        cena.Janela->show();
        cena.Digitar(QStringLiteral("Conflitante"));
        cena.Dialogos->RespostasTres = {TResposta::Sim};
        // Two dialogs are expected here: the three-way question about closing, then the yes/no
        // question about overwriting.
        cena.Dialogos->Respostas = {false};
        QVERIFY(!cena.Janela->close());
        QVERIFY(cena.EsperarGravacao());
        QVERIFY(cena.Janela->isVisible());
        // The three earlier questions plus those two.
        QCOMPARE(cena.Dialogos->Perguntas().size(), 5);
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Salvo ao fechar"));
        // Accepting to overwrite then closes it.
        cena.Dialogos->RespostasTres = {TResposta::Sim};
        cena.Dialogos->Respostas = {true};
        QVERIFY(!cena.Janela->close());
        QVERIFY(QTest::qWaitFor([&cena] { return !cena.Janela->isVisible(); }, Espera));
        QCOMPARE(Nome(cena.Gravado()), QStringLiteral("Conflitante"));

        // Sim on a design without a name: nothing saved, the window stays and may close later.
        cena.AbrirM1();
        cena.Janela->show();
        // Only the Backspace is sent, which leaves the name empty.
        cena.Digitar(QString());
        cena.Dialogos->RespostasTres = {TResposta::Sim, TResposta::Nao};
        QVERIFY(!cena.Janela->close());
        // The name check stops the save before it reaches the backend, so this window's outdated
        // version raises no conflict question.
        QVERIFY(!cena.Janela->Gravando());
        // QStringList::endsWith compares the last entry of the list, which is the newest warning.
        QVERIFY(cena.Dialogos->Avisos().endsWith(QStringLiteral("Dê um nome ao modelo.")));
        // Uses the queued Nao. The failed Sim must not leave the window waiting to close or
        // refusing to.
        QVERIFY(cena.Janela->close());
    }

    // A field tile asks for the field (a floating caption for "Campo com título"); "Trocar
    // campo" starts from the field's key; "Visualizar" shows the prepared card.
    void camposEPrevia() {
        TCena cena;
        cena.AbrirM1();
        QStringList iniciais;
        QString busca = QStringLiteral("cpf");
        // Takes the place of running a modal dialog, which would otherwise block the test. The
        // returned value is what the window receives as the dialog's result.
        cena.Dialogos->AoExecutar = [&](QDialog& AJanela) {
            if (auto* campo = dynamic_cast<TFormCampo*>(&AJanela)) {
                // Recorded before the search changes the choice, so it shows which field the
                // dialog was opened with.
                iniciais << campo->Escolhido();
                campo->Busca()->SetTexto(busca);
                campo->Filtrar();
                // Accepts only when the search left a field chosen. The int casts give all the
                // returns one type, which the lambda needs to deduce its result.
                return campo->Escolhido().isEmpty() ? int(QDialog::Rejected)
                                                    : int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        cena.Janela->ClicouInserir(cena.Janela->Insercoes()[2]);
        TElemento* campo = cena.Edicao().Unico();
        QVERIFY(campo != nullptr);
        QCOMPARE(campo->Tipo(), TTipoElemento::teCampo);
        QCOMPARE(campo->Conteudo(), QStringLiteral("{{cpf}}"));
        QVERIFY(campo->Suspenso());
        // Captured by reference, so from here on the dialog finds no field and is rejected.
        busca = QStringLiteral("nada combina com isto");
        const int passos = cena.Edicao().TamanhoHistorico();
        cena.Janela->TrocarCampo();
        QCOMPARE(cena.Edicao().TamanhoHistorico(), passos);
        // Inserting opens the dialog with no field chosen; changing opens it on the current one.
        QCOMPARE(iniciais, (QStringList{QString(), QStringLiteral("{{cpf}}")}));
        cena.Janela->ClicouInserir(cena.Janela->Insercoes()[1]);
        // The rejected dialog adds nothing, so the earlier field is still the single selection.
        QCOMPARE(cena.Edicao().Unico(), campo);

        // Stays at -1 if no preview opens, which tells that apart from a preview without pages.
        int paginas = -1;
        cena.Dialogos->AoExecutar = [&paginas](QDialog& AJanela) {
            if (auto* previa = dynamic_cast<TFormPrevia*>(&AJanela))
                paginas = previa->TotalPaginas();
            return int(QDialog::Rejected);
        };
        cena.Janela->BotaoVer()->Clicar();
        // The design has only a front, which gives one page.
        QCOMPARE(paginas, 1);
        QVERIFY(cena.Dialogos->Mostradas.isEmpty());
    }

    // A new selection is drawn over the canvas's picture; a change of the design, of the face
    // or of the pictures rebuilds it.
    void quadroDaTela() {
        TCena cena;
        cena.AbrirM1();
        TPrancha* prancha = cena.Janela->Tela()->Prancha();
        // Painting into an image is what builds the cached picture, so the window does not need to
        // be shown.
        DesenharEmImagem(*prancha);
        QVERIFY(prancha->TemArte());
        cena.Edicao().Selecionar(cena.Edicao().Modelo().GetFace(TFace::fcFrente).front().get());
        QVERIFY(prancha->TemArte());
        cena.Edicao().Mover(0.01, 0);
        QVERIFY(!prancha->TemArte());
        // The move dropped the picture. It is painted again so that the next check can tell
        // whether the selection alone would drop it.
        DesenharEmImagem(*prancha);
        cena.Edicao().Selecionar(nullptr);
        QVERIFY(prancha->TemArte());
        cena.Edicao().Modelo().CriarVerso();
        cena.Edicao().Registrar();
        // Creating the back counts as a change of the design, so the picture is rebuilt here;
        // otherwise the check after DefinirFace would prove nothing about the face.
        DesenharEmImagem(*prancha);
        cena.Edicao().DefinirFace(TFace::fcVerso);
        QVERIFY(!prancha->TemArte());
    }

    // "+" and "-" step the zoom by 1.25 and the label follows.
    void zoom() {
        TCena cena;
        cena.AbrirM1();
        QCOMPARE(cena.Janela->ZoomTexto()->text(), QStringLiteral("100%"));
        cena.Janela->BotaoMais()->Clicar();
        // 100% times 1.25 is 125%, and dividing by 1.25 returns exactly to 100%.
        QCOMPARE(cena.Janela->ZoomTexto()->text(), QStringLiteral("125%"));
        cena.Janela->BotaoMenos()->Clicar();
        QCOMPARE(cena.Janela->ZoomTexto()->text(), QStringLiteral("100%"));
    }
};

// Provides main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TTesteFormGrafica)
#include "tFormGrafica.moc"
