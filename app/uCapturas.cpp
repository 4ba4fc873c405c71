/*
 * Produces a numbered series of PNG pictures of the program's windows from one unattended run
 * against a backend. Capturar pictures the login window first, logs in through it, stores the
 * resulting session in a TCapturas and walks the main window's menu, then runs the list from
 * CapturasDoPrograma. That TCapturas is the shared state: it carries session, dialogs and folder,
 * and its list of written files supplies the next number. Failures gather in a TFalhas that the
 * dialogs also feed, so a warning box in mid-picture ends in exit code 1. DefinirSessao has to
 * come before the registered captures, which read the session from it.
 */
#include "app/uCapturas.h"

#include "app/uContexto.h"
#include "app/uFormEntrada.h"
#include "app/uFormPrincipal.h"
#include "app/uPagina.h"
#include "app/uPrograma.h"
#include "designer/uFormGrafica.h"
#include "designer/uGraficaEdicao.h"
#include "designer/uGraficaEmissao.h"
#include "designer/uGraficaServico.h"
#include "designer/uPaginaGrafica.h"
#include "documents/uPaginaDocumentos.h"
#include "entity/uPaginaEntidade.h"
#include "fees/uPaginaMensalidades.h"
#include "lists/uPaginaInicio.h"
#include "lists/uPaginaListas.h"
#include "members/uBusca.h"
#include "members/uListaSocios.h"
#include "members/uPaginaSocios.h"
#include "records/uModelos.h"
#include "records/uServicos.h"
#include "report/ui/uFormPrevia.h"
#include "ui/uCampos.h"
#include "ui/uCaptura.h"
#include "ui/uComponentes.h"
#include "ui/uMensagem.h"
#include "update/uFormAtualizacao.h"
#include "users/uPaginaUsuarios.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// A page still loading after this long is captured as it is.
constexpr int EsperaDaPagina = 20000;
// Also in milliseconds: a login gets a full minute, three times what a page gets.
constexpr int EsperaDoLogin = 60000;

// Makes a file name part from a menu caption: a caption whose search form is "lista geral" gives
// "lista-geral". What FormaDeBusca leaves in place other than spaces goes into the name unchanged.
QString Apelido(const QString& ACaption) {
    QString apelido = FormaDeBusca(ACaption);
    apelido.replace(QLatin1Char(' '), QLatin1Char('-'));
    return apelido;
}

// Dialogs for a run without anyone at the screen: a box's text goes to the terminal and every
// chooser is cancelled. A warning or an error goes to AoFalhar as well: the picture being made
// does not show what it should.
class TDialogosCaptura : public IDialogos {
public:
    explicit TDialogosCaptura(std::function<void(const QString& ATexto)> AAoFalhar)
        : FAoFalhar(std::move(AAoFalhar)) {}

    // Answers true at once for whatever kind of box, so the caller goes on without a click.
    bool Mensagem(TCaixa ACaixa, const QString& ATexto) override {
        std::fprintf(stderr, "tarvelim: %s\n", ATexto.toLocal8Bit().constData());
        // A question is a normal part of a flow and is not reported; the other kinds are. An empty
        // FAoFalhar is allowed and leaves just the terminal line.
        if (ACaixa != TCaixa::Pergunta && FAoFalhar)
            FAoFalhar(ATexto);
        return true;
    }
    // From here down the answers are those of a user who backs out: false, an empty path or
    // Rejected. The colour passed by reference stays as it was, and Executar does not open the
    // dialog it gets.
    bool EscolherCor(QColor&, QWidget*) override { return false; }
    QString AbrirArquivo(QWidget*, const QString&, const QString&) override { return {}; }
    QString SalvarArquivo(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool Imprimir(QPrinter&, QWidget*) override { return false; }
    int Executar(QDialog&) override { return QDialog::Rejected; }

private:
    std::function<void(const QString&)> FAoFalhar;
};

// Sample release shared by the update window's states and by the main window's new-version
// picture, so both show the same version and size.
TPublicada PublicacaoDeExemplo() {
    TPublicada publicada;
    publicada.Versao = QStringLiteral("9.4.0");
    publicada.Arquivo = QStringLiteral("tarvelim-9.4.0.run");
    // As many characters as a SHA-256 digest has when written in hexadecimal.
    publicada.Sha256 = QString(64, QLatin1Char('0'));
    // 48 MiB in bytes: 48 * 1048576 = 50331648.
    publicada.Tamanho = 48 * 1048576;
    publicada.Novidades = {QStringLiteral("Recibos com o nome do tesoureiro."),
                           QStringLiteral("Lista de aniversariantes do mês mais rápida."),
                           QStringLiteral("Correções na emissão da procuração.")};
    return publicada;
}

// The update window in each of its states, without a server.
void CapturarAtualizacao(TCapturas& ACapturas) {
    {
        // Each state gets a window of its own, destroyed at the end of its block, so nothing left
        // by one state shows in the next picture.
        TFormAtualizacao janela(nullptr, false);
        ACapturas.Gravar(&janela, QStringLiteral("atualizacao-procurando"));
    }
    {
        TFormAtualizacao janela(nullptr, false);
        TPublicada mesma = PublicacaoDeExemplo();
        // The sample takes the running program's own version, the case with nothing newer to
        // offer. A build without a version gets 0.0.0 instead of an empty text.
        mesma.Versao = VersaoDoPrograma().isEmpty() ? QStringLiteral("0.0.0") : VersaoDoPrograma();
        janela.Consultou(mesma);
        ACapturas.Gravar(&janela, QStringLiteral("atualizacao-atualizado"));
    }
    {
        TFormAtualizacao janela(nullptr, false);
        janela.Consultou(PublicacaoDeExemplo());
        ACapturas.Gravar(&janela, QStringLiteral("atualizacao-disponivel"));
    }
    {
        TFormAtualizacao janela(nullptr, false);
        auto andamento = std::make_shared<TAndamento>();
        // 12.5 MiB received, 13107200 bytes, of the sample's 48 MiB: a little over a quarter.
        andamento->Receber(qint64(12.5 * 1048576));
        janela.MostrarBaixando(PublicacaoDeExemplo(), andamento);
        ACapturas.Gravar(&janela, QStringLiteral("atualizacao-baixando"));
        // Cancelled while the window still exists, because no download stands behind this progress
        // that could end it.
        andamento->Cancelar();
    }
    {
        TFormAtualizacao janela(nullptr, false);
        janela.Falhou(EAtualizacao(QStringLiteral(
            "Sem conexão com o servidor de atualização. Verifique a internet e tente novamente.")));
        ACapturas.Gravar(&janela, QStringLiteral("atualizacao-falhou"));
    }
}

// Qt's own file dialog (the non-native one, as on a desktop without a platform theme) and the
// context menu of a field, which speak Portuguese when Qt's translations are loaded.
void CapturarTextosDoQt(TCapturas& ACapturas) {
    // Holds the two images that the file dialog lists. The folder is deleted with them when the
    // function ends, by an exception as well, so it has to live until the dialog's picture is
    // written.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw EErro(QStringLiteral("Não foi possível criar uma pasta temporária."));
    QImage amostra(Escala(64), Escala(64), QImage::Format_RGB32);
    amostra.fill(CorDestaque);
    // save takes the format from the suffix, so the one image becomes a PNG and a JPEG, and both
    // pass the dialog's name filter.
    for (const char* nome : {"logo-da-entidade.png", "foto-do-socio.jpg"})
        if (!amostra.save(pasta.filePath(QString::fromLatin1(nome))))
            throw EErro(QStringLiteral("Não foi possível gravar a imagem de exemplo."));
    {
        QFileDialog dialogo(nullptr, QString(), pasta.path(),
                            QStringLiteral("Imagens (*.jpg *.jpeg *.png)"));
        // Without this option Qt may open the platform's own dialog, which is not drawn by a
        // QWidget and so cannot be captured as one.
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setFileMode(QFileDialog::ExistingFile);
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        dialogo.resize(Escala(760), Escala(480));
        ACapturas.Gravar(&dialogo, QStringLiteral("dialogo-de-arquivo"));
    }

    TCartao cartao;
    cartao.resize(Escala(360), Escala(300));
    auto* campo = new TCampo(&cartao, QStringLiteral("Nome da entidade"));
    // In unscaled units 16 + 328 + 16 = 360, the card's width, so the margins on both sides are
    // equal.
    campo->setGeometry(Escala(16), Escala(16), Escala(328), campo->height());
    campo->SetTexto(QStringLiteral("Associação dos Pescadores"));
    // Has to come before the menu is created: Qt decides then, from the selection, whether Cut,
    // Copy and Delete are enabled.
    campo->Edicao()->selectAll();
    // Qt treats the widget as shown and lays it out, yet no window appears on a display.
    cartao.setAttribute(Qt::WA_DontShowOnScreen, true);
    cartao.show();
    // The caller owns this menu although the line edit is its parent. Declared after cartao, it is
    // destroyed first and leaves the parent's list of children; in the opposite order it would be
    // deleted twice.
    const std::unique_ptr<QMenu> menu(campo->Edicao()->createStandardContextMenu());
    menu->setAttribute(Qt::WA_DontShowOnScreen, true);
    // popup returns at once, where exec would wait for a choice nobody can make.
    menu->popup(QPoint(0, 0));
    // Lets the pending layout and show events of card and menu run before the two are grabbed.
    QApplication::processEvents();
    // The field with its menu open below the text, in one picture.
    ACapturas.GravarCom(
        [&](const QString& AArquivo) {
            const QPixmap fundo = cartao.grab();
            const QPixmap lista = menu->grab();
            // As wide as the card, and taller than it when the menu hangs below. Unscaled, the
            // menu starts at 16 + 56 = 72, so the 80 leaves 8 under it: a menu 250 high needs 330,
            // more than the card's 300.
            QPixmap foto(fundo.width(), std::max(fundo.height(), Escala(80) + lista.height()));
            foto.fill(CorFundo);
            QPainter pintor(&foto);
            pintor.drawPixmap(0, 0, fundo);
            pintor.drawPixmap(campo->x() + Escala(60), campo->y() + Escala(56), lista);
            // Painting has to be finished before the pixmap is saved, and pintor itself lives
            // until the lambda ends.
            pintor.end();
            if (!foto.save(AArquivo, "PNG"))
                throw EErro(
                    QStringLiteral("Não foi possível gravar a imagem \"%1\".").arg(AArquivo));
        },
        QStringLiteral("menu-de-contexto"));
    menu->hide();
    cartao.hide();
}

// The main window on the home page with its numbers read, then the search's drop-down for a
// member's name, for "mensalidade" and for a document of the catalogue. Only reads: the member
// typed is the first the search finds.
void CapturarBusca(TCapturas& ACapturas) {
    TFormPrincipal janela(nullptr, ACapturas.Sessao());
    // Set before show, so a box raised from then on goes to this run's dialogs instead of waiting
    // for a click.
    janela.Contexto().DefinirDialogos(ACapturas.Dialogos());
    janela.setAttribute(Qt::WA_DontShowOnScreen, true);
    janela.show();
    TPagina* inicio = janela.Inicio();
    // Here a page that is still loading fails the capture, unlike the menu walk in Capturar, which
    // notes it and takes the picture anyway.
    if (!TCapturas::Esperar([&] { return !inicio->Carregando(); }, EsperaDaPagina))
        throw EErro(QStringLiteral("a página inicial não terminou de contar"));
    ACapturas.Gravar(&janela, QStringLiteral("inicio"));
    // A failed read shows on the page itself, never in a box: it fails the picture here.
    if (const auto* pagina = dynamic_cast<const TPaginaInicio*>(inicio);
        pagina != nullptr && !pagina->Aviso()->text().isEmpty())
        throw EErro(pagina->Aviso()->text());

    // Asked of the service directly, to borrow a name that exists in whatever data the backend
    // has.
    const TLoteSocios lote = janela.Contexto().Socios()->Buscar(QString(), TSocioResumo());
    if (lote.Itens.isEmpty())
        throw EErro(QStringLiteral("não há sócios para buscar"));
    // The part before the first space: "Um Dois" gives "Um", and a name of one word is used whole.
    const QString primeiroNome = lote.Itens.constFirst().Nome.section(QLatin1Char(' '), 0, 0);
    TBusca& busca = *janela.Busca();
    // The bar shows itself focused, as it is while the user types.
    QApplication::setActiveWindow(&janela);
    // Puts a text in the bar, applies it, waits for the result list and takes the picture. The bar
    // is emptied last, so the next text starts from a clean search. A search that does not finish
    // in time throws, which also drops the searches after it.
    const auto buscar = [&](const QString& ATexto, const QString& ANome) {
        busca.Focar(ATexto);
        busca.AplicarAgora();
        if (!TCapturas::Esperar([&] { return !busca.Lista()->Carregando(); }, EsperaDaPagina))
            throw EErro(QStringLiteral("a busca não terminou"));
        ACapturas.Gravar(&janela, ANome);
        busca.Limpar();
    };
    buscar(primeiroNome, QStringLiteral("busca-socio"));
    buscar(QStringLiteral("mensalidade"), QStringLiteral("busca-mensalidade"));
    buscar(QStringLiteral("procuração"), QStringLiteral("busca-documento"));
    janela.hide();
}

// The demonstration card printed for the first member ("grafica-cartao.pdf" and its faces at
// 300 dpi) and the registration form for the same member ("grafica-ficha.pdf"), written beside
// the pictures as the print output makes them.
void CapturarGrafica(TCapturas& ACapturas) {
    const std::shared_ptr<ISessao>& sessao = ACapturas.Sessao();
    // No window is built here, so the services are created on the session directly and not taken
    // from a TContexto.
    TGraficaServico servico(sessao, std::make_shared<TEntidadeServico>(sessao));
    const QList<TItemGrafica> itens = servico.Listar();
    // Gives a copy of the first item of the type in the order of Listar, whether Padrao is set or
    // not; the editor capture below is stricter. AQue just words the error.
    auto primeiro = [&itens](TTipoModelo ATipo, const QString& AQue) {
        for (const TItemGrafica& item : itens)
            if (item.Tipo == ATipo)
                return item;
        throw EErro(QStringLiteral("Não há %1 entre os modelos.").arg(AQue));
    };
    const TLoteSocios socios = TSocioServico(sessao).Buscar(QString(), TSocioResumo());
    if (socios.Itens.isEmpty())
        throw EErro(QStringLiteral("Não há sócios para imprimir a carteirinha."));
    const std::shared_ptr<IDadosGrafica> dados = servico.DoSocio(socios.Itens.front().Id);
    const QDir pasta(ACapturas.Pasta());
    // Writes one model as a PDF and, with AFaces, its faces as PNG files. These files go straight
    // to the folder and not through GravarCom, so they take no number and are absent from
    // Gravadas.
    auto imprimir = [&](const TItemGrafica& AItem, const QString& ANome, bool AFaces) {
        const TModeloGrafico modelo(AItem.Id, AItem.Conteudo);
        // Needs both the member's data and the pictures the model refers to before anything is
        // drawn. The painter receives its address, so it is declared first and destroyed after the
        // painter.
        TAcervo acervo;
        acervo.Incluir(*dados);
        acervo.Incluir(servico.Imagens(modelo.Imagens()));
        TPintor pintor(dados, &acervo);
        TEmissorGrafica emissor;
        // Fills the report that the next statement exports, so the two cannot change places.
        emissor.Preparar(modelo, pintor, AItem.Nome + QStringLiteral(" - ") + dados->Nome());
        emissor.Relatorio().ExportarPdf(pasta.filePath(ANome + QStringLiteral(".pdf")));
        if (!AFaces)
            return;
        for (TFace face : {TFace::fcFrente, TFace::fcVerso}) {
            // The back is last in the list, so leaving the loop here skips nothing else: a model
            // without a printable back yields the "-frente.png" file and no "-verso.png".
            if (face == TFace::fcVerso && !modelo.VersoImprimivel())
                break;
            const QString arquivo =
                pasta.filePath(ANome + (face == TFace::fcFrente ? QStringLiteral("-frente.png")
                                                                : QStringLiteral("-verso.png")));
            if (!ImagemDaFace(pintor, modelo, face).save(arquivo, "PNG"))
                throw EErro(
                    QStringLiteral("Não foi possível gravar a imagem \"%1\".").arg(arquivo));
        }
    };
    // The order matters on failure: without a tmCarteirinha model primeiro throws, and the form is
    // not printed either.
    imprimir(primeiro(TTipoModelo::tmCarteirinha, QStringLiteral("carteirinha")),
             QStringLiteral("grafica-cartao"), true);
    imprimir(primeiro(TTipoModelo::tmFicha, QStringLiteral("ficha de matrícula")),
             QStringLiteral("grafica-ficha"), false);
}

// ---- Designer window --------------------------------------------------------------------------

// Another set of dialogs with the questions with Sim, Não and Cancelar handed to AoPerguntar
// (then cancelled).
class TDialogosComPergunta : public TDialogosRepassados {
public:
    using TDialogosRepassados::TDialogosRepassados;
    std::function<void(const QString& ATexto)> AoPerguntar;

    TResposta Perguntar(const QString& ATexto) override {
        // The handler runs inside the call, before the answer goes back, so the window that asked
        // is still open while its question is pictured. With no handler the answer is Cancelar all
        // the same.
        if (AoPerguntar)
            AoPerguntar(ATexto);
        return TResposta::Cancelar;
    }
};

// The designer window on the entity's demonstration card, its pictures fetched and one field
// selected ("grafica-editor"), and the question when it is closed with unsaved changes
// ("grafica-fechar").
void CapturarEditorGrafica(TCapturas& ACapturas) {
    const std::shared_ptr<ISessao>& sessao = ACapturas.Sessao();
    auto servico =
        std::make_shared<TGraficaServico>(sessao, std::make_shared<TEntidadeServico>(sessao));
    TItemGrafica cartao;
    for (const TItemGrafica& item : servico->Listar())
        if (item.Tipo == TTipoModelo::tmCarteirinha && !item.Padrao) {
            cartao = item;
            break;
        }
    // cartao keeps its default value when the loop finds no match, and the empty Id tells so.
    if (cartao.Id.isEmpty())
        throw EErro(QStringLiteral("Não há carteirinha da entidade entre os modelos."));
    // Kept in a variable as well as handed to the window, since its handler is set and cleared
    // further down while the window is open.
    auto perguntas = std::make_shared<TDialogosComPergunta>(ACapturas.Dialogos());
    TFormGrafica janela(servico, std::make_unique<TModeloGrafico>(cartao.Id, cartao.Conteudo),
                        cartao.Gravado, false, servico->Exemplo(), perguntas);
    janela.resize(Escala(1400), Escala(860));
    janela.setAttribute(Qt::WA_DontShowOnScreen, true);
    janela.show();
    // The result is not used: if the downloads outlast the limit, the window is pictured as it
    // stands.
    TCapturas::Esperar([&] { return !janela.Baixando(); }, EsperaDaPagina);
    TEdicao& edicao = janela.Edicao();
    // Ends on the widest field of the front face. The strict comparison keeps the earlier one on a
    // tie: widths 30, 50, 50 choose the second. It stays null when the front has no field.
    TElemento* escolhido = nullptr;
    for (TElemento* e : edicao.Modelo().EmOrdem(TFace::fcFrente))
        if (e->Tipo() == TTipoElemento::teCampo &&
            (escolhido == nullptr || e->Largura() > escolhido->Largura()))
            escolhido = e;
    edicao.Selecionar(escolhido);
    // Lets the window react to the selection before it is pictured.
    QApplication::processEvents();
    ACapturas.Gravar(&janela, QStringLiteral("grafica-editor"));

    // The window's own close question, pictured as the box it shows, then cancelled.
    edicao.Mover(0.01, 0);
    // The move by 0.01 just made is the unsaved change that makes close ask. The handler builds an
    // equal box and hands it to Gravar, so no modal loop starts.
    perguntas->AoPerguntar = [&ACapturas](const QString& ATexto) {
        QMessageBox caixa;
        MontarPergunta(caixa, ATexto);
        ACapturas.Gravar(&caixa, QStringLiteral("grafica-fechar"));
    };
    // close returns false when the window refuses to go. Perguntar answers Cancelar, so true here
    // means the question did not come up.
    if (janela.close())
        throw EErro(QStringLiteral("A janela de gráfica fechou sem perguntar."));
    // The handler is cleared first, so a later question makes no second picture. Undoing the move
    // leaves nothing to save; if the window asked all the same, Cancelar would keep it open and
    // the check below would throw.
    perguntas->AoPerguntar = nullptr;
    edicao.Desfazer();
    if (!janela.close())
        throw EErro(QStringLiteral("A janela de gráfica não fechou depois de desfazer."));
}
} // namespace

// ASessao may be null: Capturar builds the object before the login and adds the session later with
// DefinirSessao.
TCapturas::TCapturas(QString APasta, std::shared_ptr<IZuviApi> AApi,
                     std::shared_ptr<ISessao> ASessao, std::shared_ptr<IDialogos> ADialogos)
    : FPasta(std::move(APasta)), FApi(std::move(AApi)), FSessao(std::move(ASessao)),
      FDialogos(std::move(ADialogos)) {}

// Goes through GravarCom, so window pictures and composed ones share a single numbering.
void TCapturas::Gravar(QWidget* AWidget, const QString& ANome) {
    GravarCom([AWidget](const QString& AArquivo) { CapturarWidget(AWidget, AArquivo); }, ANome);
}

void TCapturas::GravarCom(const std::function<void(const QString&)>& AGerar, const QString& ANome) {
    // The number has at least two digits: after four pictures the next is "05-nome.png", and the
    // hundredth simply takes three.
    const QString arquivo = QDir(FPasta).filePath(
        QStringLiteral("%1-%2.png").arg(FGravadas.size() + 1, 2, 10, QLatin1Char('0')).arg(ANome));
    // The path is recorded after AGerar returns. A picture that throws is therefore not listed,
    // and its number goes to the next one.
    AGerar(arquivo);
    FGravadas << arquivo;
}

bool TCapturas::Esperar(const std::function<bool()>& ACondicao, int AMs) {
    return EsperarCaptura(ACondicao, AMs);
}

// The order here fixes the order of the numbers in the file names. Nome labels failures in the
// final message; the file names are chosen by the captures themselves.
QList<TCaptura> CapturasDoPrograma() {
    return {
        {QStringLiteral("busca"), CapturarBusca},
        {QStringLiteral("atualizacao"), CapturarAtualizacao},
        {QStringLiteral("previa"),
         [](TCapturas& C) { C.GravarCom(CapturarPrevia, QStringLiteral("previa-relatorio")); }},
        {QStringLiteral("qt"), CapturarTextosDoQt},
        {QStringLiteral("grafica"), CapturarGrafica},
        {QStringLiteral("grafica-editor"), CapturarEditorGrafica},
        {QStringLiteral("socios"),
         [](TCapturas& C) {
             // Takes session, dialogs and a picture function instead of a TCapturas, and the
             // lambda adapts it to the TCaptura form, as in the entries that follow. C is borrowed
             // by reference, so the picture function must not be kept after the call.
             CapturarSocios(C.Sessao(), C.Dialogos(),
                            [&C](QWidget* J, const QString& N) { C.Gravar(J, N); });
         }},
        {QStringLiteral("entidade"),
         [](TCapturas& C) {
             CapturarEntidade(C.Sessao(), C.Dialogos(),
                              [&C](QWidget* J, const QString& N) { C.Gravar(J, N); });
         }},
        {QStringLiteral("mensalidades"),
         [](TCapturas& C) {
             CapturarMensalidades(C.Sessao(), C.Dialogos(), C.Pasta(),
                                  [&C](QWidget* J, const QString& N) { C.Gravar(J, N); });
         }},
        {QStringLiteral("listas"),
         [](TCapturas& C) {
             CapturarListas(C.Sessao(), C.Dialogos(), C.Pasta(),
                            [&C](QWidget* J, const QString& N) { C.Gravar(J, N); });
         }},
        {QStringLiteral("documentos"),
         [](TCapturas& C) {
             CapturarDocumentos(C.Sessao(), C.Dialogos(), C.Pasta(),
                                [&C](QWidget* J, const QString& N) { C.Gravar(J, N); });
         }},
        {QStringLiteral("usuarios"),
         [](TCapturas& C) {
             CapturarUsuarios(C.Sessao(), C.Dialogos(),
                              [&C](QWidget* J, const QString& N) { C.Gravar(J, N); });
         }},
        // The designs page and its choosers.
        {QStringLiteral("grafica-pagina"),
         [](TCapturas& C) {
             CapturarPaginaGrafica(C.Sessao(), C.Dialogos(),
                                   [&C](QWidget* J, const QString& N) { C.Gravar(J, N); });
         }},
    };
}

int Capturar(const QString& APasta, const std::shared_ptr<IZuviApi>& AApi, const QString& ACodigo,
             const QString& AUsuario, const QString& ASenha, QString& AErro) {
    // mkpath creates missing parent folders too and succeeds when the folder already exists.
    if (!QDir().mkpath(APasta)) {
        AErro = QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(APasta);
        return 2;
    }
    // What went wrong while making each picture; any of it makes the command fail. Shared with
    // the dialogs, which outlive this call (a late result may still show a box).
    struct TFalhas {
        // Names what is being made, and so must be updated before each step. A note reads
        // "principal-x (motivo)"; "entrada" covers the run up to the menu walk.
        QString Atual = QStringLiteral("entrada");
        QStringList Lista;
        void Anotar(const QString& AMotivo) {
            const QString falha = QStringLiteral("%1 (%2)").arg(Atual, AMotivo);
            // The same reason for the same picture is listed once, however often a box repeats it.
            if (!Lista.contains(falha))
                Lista << falha;
        }
    };
    const auto falhas = std::make_shared<TFalhas>();
    // A box would wait for a click nobody can give. The windows of the session get these
    // dialogs; what runs before a session (the login window) goes to the presenter, which ends
    // in them too.
    const auto dialogos = std::make_shared<TDialogosCaptura>(
        [falhas](const QString& ATexto) { falhas->Anotar(ATexto); });
    DefinirApresentador([dialogos](TCaixa ACaixa, const QString& ATexto) {
        return dialogos->Mensagem(ACaixa, ATexto);
    });
    try {
        TCapturas capturas(APasta, AApi, nullptr, dialogos);
        {
            TFormEntrada semServidor(nullptr, nullptr, QString());
            // The window fills these two fields from the saved configuration. Emptied, they make
            // the picture independent of who last logged in on this machine.
            semServidor.Codigo()->SetTexto(QString());
            semServidor.Usuario()->SetTexto(QString());
            capturas.Gravar(&semServidor, QStringLiteral("entrada-sem-servidor"));
        }

        TFormEntrada entrada(nullptr, AApi, QString());
        entrada.Codigo()->SetTexto(QString());
        entrada.Usuario()->SetTexto(QString());
        capturas.Gravar(&entrada, QStringLiteral("entrada-vazia"));

        // A login that does not exist: the real refusal of the server, without counting a
        // failure against the user that logs in next.
        entrada.Codigo()->SetTexto(ACodigo);
        entrada.Usuario()->SetTexto(QStringLiteral("ninguem.captura"));
        entrada.Senha()->Edicao()->setText(QStringLiteral("nao-existe"));
        entrada.ClicouEntrar();
        // Falhou frees the button once the refusal arrives, and the button is what Ocupada looks
        // at.
        TCapturas::Esperar([&] { return !entrada.Ocupada(); }, EsperaDoLogin);
        capturas.Gravar(&entrada, QStringLiteral("entrada-erro"));

        entrada.Usuario()->SetTexto(AUsuario);
        // The refusal made Falhou empty this field, so the password is set after it; the entity's
        // code is still in place.
        entrada.Senha()->Edicao()->setText(ASenha);
        entrada.ClicouEntrar();
        // ClicouEntrar comes back with the fields disabled and the button reading "Entrando...",
        // the state this picture is for.
        capturas.Gravar(&entrada, QStringLiteral("entrada-entrando"));
        // Two ways out are needed: a failure frees the window, but a success leaves it busy and
        // just sets the session.
        TCapturas::Esperar([&] { return !entrada.Ocupada() || entrada.Sessao(); }, EsperaDoLogin);
        const std::shared_ptr<ISessao> sessao = entrada.Sessao();
        if (!sessao) {
            // Without a session, a window still busy means that the time ran out; otherwise the
            // refusal is already written on it.
            AErro = entrada.Ocupada() ? QStringLiteral("O login não terminou a tempo.")
                                      : entrada.Erro()->Texto();
            return 1;
        }
        capturas.DefinirSessao(sessao);

        {
            TFormPrincipal janela(nullptr, sessao);
            janela.Contexto().DefinirDialogos(capturas.Dialogos());
            janela.setAttribute(Qt::WA_DontShowOnScreen, true);
            janela.show();
            QApplication::processEvents();
            for (const TFormPrincipal::TItemMenu& item : janela.Itens()) {
                // An option hidden from the menu gets no picture. isVisibleTo asks about the
                // option within this window, whatever the state of the window itself.
                if (!item.Opcao->isVisibleTo(&janela))
                    continue;
                // Serves as failure label and as file name, so a note leads straight to its
                // picture.
                falhas->Atual = QStringLiteral("principal-") + Apelido(item.Opcao->Caption());
                janela.MostrarPagina(item.Pagina, true);
                if (!TCapturas::Esperar([&] { return !item.Pagina->Carregando(); }, EsperaDaPagina))
                    falhas->Anotar(QStringLiteral("a página não terminou de carregar"));
                capturas.Gravar(&janela, falhas->Atual);
            }
            falhas->Atual = QStringLiteral("principal-versao-nova");
            TPublicada nova = PublicacaoDeExemplo();
            // Delivered after the menu walk, so the pictures of the pages are taken before the
            // window learns of a new version.
            janela.Publicou(nova);
            janela.MostrarPagina(janela.Inicio(), false);
            capturas.Gravar(&janela, QStringLiteral("principal-versao-nova"));
            janela.hide();
        }

        // One capture that fails does not keep the others from being made.
        for (const TCaptura& captura : CapturasDoPrograma()) {
            falhas->Atual = captura.Nome;
            try {
                captura.Fazer(capturas);
            } catch (...) {
                // The handler takes any exception type, not just EErro, and TextoDoErro turns the
                // current one into text for the note.
                falhas->Anotar(TextoDoErro(std::current_exception()).first);
            }
        }
        // Starts the logout; the call after it gives that a limited time to finish before the
        // process can exit.
        EncerrarSessao(sessao);
        EsperarEncerramentos(5000);
        // The list goes to standard output, apart from the messages on stderr, and is printed even
        // when some captures failed.
        for (const QString& arquivo : capturas.Gravadas())
            std::printf("%s\n", arquivo.toLocal8Bit().constData());
    } catch (const EErro& erro) {
        // Reached by an EErro from outside the registered captures, such as a login picture that
        // cannot be written; it ends the run.
        AErro = erro.Mensagem();
        return 1;
    }
    // Checked last, so one message covers the menu pages and the registered captures: "a (x); b
    // (y)".
    if (!falhas->Lista.isEmpty()) {
        AErro = QStringLiteral("Imagens que não saíram como deviam: ") +
                falhas->Lista.join(QStringLiteral("; "));
        return 1;
    }
    return 0;
}
