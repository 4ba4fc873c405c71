/*
 * Runs the main window of a session: a side menu that picks the page, a search bar along the
 * bottom, and pages of which one shows at a time. Changing page goes through Levar, which waits
 * for a running save and carries the current member and relation over. Requests from the search
 * enter at Conduzir, which checks the permission, may look a member up in the background, and
 * continues in Seguir. A non-empty FAviso marks a refused session: waits and questions then end
 * early, and done turns the result into ResultadoVoltar, which sends the caller back to the login.
 */
#include "app/uFormPrincipal.h"

#include "app/uContexto.h"
#include "app/uPagina.h"
#include "app/uTarefa.h"
#include "documents/uDocumentos.h"
#include "members/uBusca.h"
#include "members/uListaSocios.h"
#include "platform/uMemoria.h"
#include "records/uModelos.h"
#include "records/uServicos.h"
#include "ui/uComponentes.h"
#include "ui/uMensagem.h"
#include "update/uAtualizacao.h"
#include "update/uFormAtualizacao.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

namespace {

const QColor CorDoMenu = CorTexto;
constexpr int AlturaDaBarra = 56;
constexpr int LarguraDoMenu = 230;
// How long the end of a session may hold the interface before it is left to itself.
constexpr int EsperaDoEncerramento = 1500;

// With no focused widget the answer is false, so Tecla may still send a typed letter to the
// search.
bool EditorDeTexto(const QWidget* AWidget) {
    if (AWidget == nullptr)
        return false;
    // A read-only edit counts too: a choice field takes typed letters to pick its options.
    return qobject_cast<const QLineEdit*>(AWidget) != nullptr ||
           qobject_cast<const QTextEdit*>(AWidget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(AWidget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(AWidget) != nullptr;
}

// Closes the menus and dialogs open over AJanela: each one's modal loop returns as cancelled,
// so the code that opened it goes on as if the user had dismissed it.
void FecharDialogosSobre(const QWidget* AJanela) {
    // The bound keeps a popup that refuses to close from holding this loop forever.
    for (int i = 0; i < 16 && QApplication::activePopupWidget() != nullptr; ++i)
        QApplication::activePopupWidget()->close();
    // The windows are collected before the first is closed, and through QPointer, because closing
    // one can hide or destroy another in the list.
    QList<QPointer<QWidget>> abertas;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != AJanela && janela->isVisible() &&
            (qobject_cast<QDialog*>(janela) != nullptr || janela->isModal()))
            abertas << janela;
    for (const QPointer<QWidget>& janela : abertas) {
        if (janela.isNull() || !janela->isVisible())
            continue;
        if (auto* dialogo = qobject_cast<QDialog*>(janela.data()))
            dialogo->reject();
        else
            janela->close();
    }
}

// Waits while APagina stores its changes (a save and the reload after it), its busy state
// showing; what the user types or clicks meanwhile waits too. A refused session (AAviso set)
// ends the wait.
void EsperarGravacao(const TPagina& APagina, const QString& AAviso) {
    // A page that is busy without pending changes is only loading, and a load may be abandoned, so
    // there is no wait for it.
    if (!APagina.Ocupada() || !APagina.Pendente())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // AAviso refers to the window's own FAviso, so a refusal handled inside processEvents is seen
    // at the next turn. WaitForMoreEvents sleeps between events instead of spinning, and the
    // excluded input stays queued rather than lost.
    while (APagina.Ocupada() && AAviso.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}

// The member a name typed in the search stands for: the one of that very name, else the first
// the search finds (a CPF finds by its digits); none when nobody is found.
std::optional<TSocioResumo> SocioDoNome(ISocioServico& ASocios, const QString& ANome) {
    const TLoteSocios lote = ASocios.Buscar(ANome, TSocioResumo());
    // The typed name is brought to the same search form as NomeBusca, so the comparison is between
    // two normalised texts.
    const QString busca = FormaDeBusca(ANome);
    for (const TSocioResumo& socio : lote.Itens)
        if (socio.NomeBusca == busca)
            return socio;
    if (lote.Itens.isEmpty())
        return std::nullopt;
    return lote.Itens.constFirst();
}

// Moves the widgets of APagina that can take the focus, in their order, to just before
// AProxima in the tab order: where they would be had the page been built with the window.
void PorNaOrdemDeTab(QWidget& APagina, QWidget* AProxima) {
    // Walks back to the nearest widget that takes the focus, stopping at the window itself so that
    // the circular chain cannot be followed for ever.
    QWidget* anterior = AProxima->previousInFocusChain();
    while (anterior != nullptr && anterior->focusPolicy() == Qt::NoFocus &&
           anterior != AProxima->window())
        anterior = anterior->previousInFocusChain();
    if (anterior == nullptr || anterior->focusPolicy() == Qt::NoFocus)
        return;
    // Collected first, because setTabOrder rewires the very chain this loop follows.
    QList<QWidget*> widgets;
    for (QWidget* w = APagina.nextInFocusChain(); w != &APagina && APagina.isAncestorOf(w);
         w = w->nextInFocusChain())
        widgets << w;
    for (QWidget* w : widgets) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        // Each widget goes right after the one placed before it: with A before AProxima and a page
        // holding w1 and w2, the order becomes A, w1, w2, AProxima.
        QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
}

} // namespace

// ---- TFormPrincipal --------------------------------------------------------------------------

TFormPrincipal::TFormPrincipal(QWidget* APai, std::shared_ptr<ISessao> ASessao,
                               const QList<TDefinicaoPagina>& APaginas, const QList<TRota>& ARotas)
    : QDialog(APai), FContexto(std::make_unique<TContexto>(ASessao)), FRotas(ARotas),
      FExecutor(std::make_unique<TExecutor>([this](const EErro& AErro) {
          // Only a refused session matters here; the window's own work has nothing to show.
          FContexto->SessaoRecusada(AErro);
      })),
      FProcura(std::make_unique<TExecutor>([](const EErro&) {})),
      FConducao(std::make_unique<TExecutor>([this](const EErro& AErro) {
          // SessaoRecusada answers true when it has dealt with the error as a refused session; the
          // window is then on its way out, and a message box would only stand in the way.
          if (!FContexto->SessaoRecusada(AErro))
              MostrarErro(*FContexto->Dialogos(), AErro);
      })) {
    FContexto->AoRecusarSessao = [this](const QString& AMensagem) { VoltarParaEntrada(AMensagem); };
    setWindowTitle(QStringLiteral("Tarvelim - ") + ASessao->NomeEntidade());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorFundo);
    setPalette(paleta);
    setAutoFillBackground(true);
    setMinimumSize(Escala(1120), Escala(720));
    resize(Escala(1280), Escala(760));

    FMenu = new TFaixa(this);
    FMenu->SetColor(CorDoMenu);
    FEntidade = TRotulo::Novo(FMenu, ASessao->NomeEntidade(), 12, CorBranca, true);
    FEntidade->setWordWrap(true);
    FEntidade->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FUsuario =
        TRotulo::Novo(FMenu, ASessao->Usuario(), 9, Misturar(CorBranca, CorDoMenu, 90), false);
    FUsuario->setToolTip(ASessao->Usuario());

    // Only the home page is built now, in its place in the tab order; the others when first
    // needed.
    const TRota* rotaDoInicio = Rota(TDestino::dsInicio);
    // Must be filled before the loop, since Construir reads the definition at the same index as
    // the entry in FItens. The two lists have to keep the same order and length.
    FDefinicoes = APaginas;
    for (const TDefinicaoPagina& definicao : APaginas) {
        const qsizetype indice = FItens.size();
        // The entry is appended with neither page nor option, so that Construir can already find
        // it; the option is filled in further down.
        FItens.append({nullptr, nullptr, definicao.Restrita, definicao.Modulo, definicao.Id,
                       definicao.Entrega, definicao.Recebe});
        // Before its entry, where the tab order puts every page.
        if (rotaDoInicio != nullptr && definicao.Id == rotaDoInicio->Pagina)
            Construir(indice);
        auto* opcao = new TOpcao(FMenu, definicao.Caption, definicao.Icone);
        opcao->SetEscura(true);
        // The entry chosen with the mouse takes the focus, so no other keeps its ring.
        opcao->setFocusPolicy(Qt::StrongFocus);
        // Captures the index and not the page, which may not exist yet: the first click builds it
        // and later clicks get the same one back.
        opcao->AoClicar = [this, indice] { MostrarPagina(Construir(indice), true); };
        FItens[indice].Opcao = opcao;
    }
    FAtualizar = new TOpcao(FMenu, QStringLiteral("Atualizar sistema"), TIcone::Atualizar);
    FAtualizar->SetEscura(true);
    FAtualizar->setFocusPolicy(Qt::StrongFocus);
    FAtualizar->AoClicar = [this] { ClicouAtualizar(); };
    FSair = new TOpcao(FMenu, QStringLiteral("Sair"), TIcone::Sair);
    FSair->SetEscura(true);
    FSair->setFocusPolicy(Qt::StrongFocus);
    FSair->AoClicar = [this] { ClicouSair(); };

    // Created last, so it is the last stop of the tab order.
    FBarra = new TBarraBusca(this);
    FBusca = new TBusca(
        FBarra, *FContexto,
        [this]() -> TListaSocios* {
            // Asked anew at each call, so the search follows whichever page is showing; no visible
            // page means no list.
            const TPagina* visivel = PaginaVisivel();
            return visivel != nullptr ? visivel->ListaVisivel() : nullptr;
        },
        [this](const TIntencao& AIntencao, const TSocioResumo& ASocio) {
            // The search reports "no member" as a summary with an empty Id; Conduzir expects that
            // as an absent optional, which is what lets it look the member up by name.
            Proteger(*FContexto->Dialogos(), [&] {
                Conduzir(AIntencao, ASocio.Id.isEmpty() ? std::nullopt : std::optional(ASocio));
            });
        },
        [catalogo = FContexto->Catalogo()] {
            QList<TDocumentoBuscavel> documentos;
            for (int i = 0; i < catalogo->Quantidade(); ++i) {
                const std::shared_ptr<TDocumento> documento = catalogo->Item(i);
                documentos << TDocumentoBuscavel{documento->Titulo(), documento->Descricao(),
                                                 documento->Modulo()};
            }
            return documentos;
        });
    // The home page was built before FBusca existed, so Construir could not connect it. Pages
    // built from here on are connected there.
    for (const TItemMenu& item : FItens)
        if (item.Pagina != nullptr)
            item.Pagina->AoTrocarLista = [this] { FBusca->Sincronizar(); };

    // Installed on the application because a key press goes to the focused child, not to this
    // window; eventFilter then picks out the keys that belong here.
    qApp->installEventFilter(this);
    // Comes after the menu, the search and the bar are created, since it lays them all out and may
    // change page, which clears the search.
    AplicarPermissoes();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

TFormPrincipal::~TFormPrincipal() {
    // Removed before anything is destroyed: the filter uses FBusca and FContexto, and events still
    // arrive during the teardown.
    qApp->removeEventFilter(this);
    // The search goes first: it follows the pages and asks them for their lists.
    delete std::exchange(FBusca, nullptr);
    // The runners go before the pages because their deliveries hold pointers to them, as the one
    // started in Conduzir does.
    FConducao.reset();
    FProcura.reset();
    FExecutor.reset();
    // The pages go before the bundle of services they were built on.
    for (TItemMenu& item : FItens)
        delete std::exchange(item.Pagina, nullptr);
    FItens.clear();
    FContexto.reset();
}

// Returns true when the program should show the login again, with AAviso as the notice to show
// there. The inner block destroys the window, and with it the pages and services, before the
// session is ended.
bool TFormPrincipal::Usar(std::shared_ptr<ISessao> ASessao, QString& AAviso) {
    bool voltar = false;
    {
        TFormPrincipal janela(nullptr, ASessao);
        voltar = janela.exec() == ResultadoVoltar;
        AAviso = janela.Aviso();
    }
    // The backend is told in the background; a slow or absent server never holds the program.
    EncerrarSessao(std::move(ASessao));
    EsperarEncerramentos(EsperaDoEncerramento);
    return voltar;
}

// Asking for the whole list forces every page into existence, unlike the internal loops over
// FItens, which have to allow for a null Pagina.
const QList<TFormPrincipal::TItemMenu>& TFormPrincipal::Itens() const {
    for (qsizetype i = 0; i < FItens.size(); ++i)
        Construir(i);
    return FItens;
}

qsizetype TFormPrincipal::Indice(const QString& AId) const {
    for (qsizetype i = 0; i < FItens.size(); ++i)
        if (FItens[i].Id == AId)
            return i;
    return -1;
}

// Returns the page at AIndice, building it at most once. A definition without a Criar function
// gets a TPaginaAusente with its title, subtitle and icon. AIndice must be a valid position;
// callers with an id go through Pagina, which handles an unknown one.
TPagina* TFormPrincipal::Construir(qsizetype AIndice) const {
    TItemMenu& item = FItens[AIndice];
    if (item.Pagina != nullptr)
        return item.Pagina;
    auto* janela = const_cast<TFormPrincipal*>(this);
    const TDefinicaoPagina& definicao = FDefinicoes[AIndice];
    TPagina* pagina = definicao.Criar ? definicao.Criar(janela, *FContexto, *janela)
                                      : new TPaginaAusente(janela, *FContexto, definicao.Titulo,
                                                           definicao.Subtitulo, definicao.Icone);
    // Without this a page built before the window is shown would appear together with it, and
    // ItemVisivel would take it for the current one.
    pagina->hide();
    item.Pagina = pagina;
    if (FBusca != nullptr)
        pagina->AoTrocarLista = [janela] { janela->FBusca->Sincronizar(); };
    const int faixa = Escala(LarguraDoMenu);
    pagina->setGeometry(faixa, 0, width() - faixa, height() - Escala(AlturaDaBarra));
    // While the constructor runs there is no search and the entry has no option yet; creation
    // order alone then gives the right tab order. Later pages would land at the end of the chain
    // and have to be moved.
    if (FBusca != nullptr)
        PorNaOrdemDeTab(*pagina, item.Opcao);
    return pagina;
}

TPagina* TFormPrincipal::Pagina(const QString& AId) const {
    const qsizetype indice = Indice(AId);
    return indice >= 0 ? Construir(indice) : nullptr;
}

TPagina* TFormPrincipal::PaginaVisivel() const {
    const TItemMenu* item = ItemVisivel();
    return item != nullptr ? item->Pagina : nullptr;
}

TPagina* TFormPrincipal::Inicio() const {
    const TRota* rota = Rota(TDestino::dsInicio);
    return rota != nullptr ? Pagina(rota->Pagina) : nullptr;
}

const TFormPrincipal::TItemMenu* TFormPrincipal::Item(const TPagina* APagina) const {
    if (APagina == nullptr)
        return nullptr;
    for (const TItemMenu& item : FItens)
        if (item.Pagina == APagina)
            return &item;
    return nullptr;
}

// isVisibleTo(this) tells which page is chosen even while the window itself is not on screen, for
// instance during construction, where isVisible would be false for them all.
const TFormPrincipal::TItemMenu* TFormPrincipal::ItemVisivel() const {
    for (const TItemMenu& item : FItens)
        if (item.Pagina != nullptr && item.Pagina->isVisibleTo(this))
            return &item;
    return nullptr;
}

const TRota* TFormPrincipal::Rota(TDestino ADestino) const {
    for (const TRota& rota : FRotas)
        if (rota.Destino == ADestino)
            return &rota;
    return nullptr;
}

// Only a page declared to hand over a member is asked for one; for the others the answer is none.
std::optional<TSocioResumo> TFormPrincipal::SocioAtual() const {
    const TItemMenu* visivel = ItemVisivel();
    if (visivel == nullptr || !visivel->Entrega.Socio)
        return std::nullopt;
    return visivel->Pagina->SocioAtual();
}

void TFormPrincipal::MostrarPagina(TPagina* APagina, bool AAtualizar) {
    Levar(APagina, TChegada(), AAtualizar);
}

void TFormPrincipal::Exibir(const QString& APagina, bool AAtualizar) {
    MostrarPagina(Pagina(APagina), AAtualizar);
}

// Shows APagina and gives it AChegada; a null page or one that is not in the menu is ignored.
// AAtualizar also calls Mostrar on it once it has received the arrival.
void TFormPrincipal::Levar(TPagina* APagina, TChegada AChegada, bool AAtualizar) {
    const TItemMenu* alvo = Item(APagina);
    if (alvo == nullptr)
        return;
    if (const TItemMenu* visivel = ItemVisivel(); visivel != nullptr && visivel != alvo) {
        EsperarGravacao(*visivel->Pagina, FAviso);
        // The session was refused during the wait and the window is already closing, so the page
        // stays as it is.
        if (!FAviso.isEmpty())
            return;
    }
    // Looked up again, since the wait above ran the event loop and the visible page may have
    // changed. What the caller already put in AChegada wins; the visible page only fills the gaps,
    // and only with what it hands over and the target accepts.
    if (const TItemMenu* visivel = ItemVisivel()) {
        if (!AChegada.Socio && alvo->Recebe.Socio && visivel->Entrega.Socio)
            AChegada.Socio = visivel->Pagina->SocioAtual();
        if (!AChegada.Relacao && alvo->Recebe.Relacao && visivel->Entrega.Relacao)
            AChegada.Relacao = visivel->Pagina->RelacaoAtual();
    }

    for (const TItemMenu& item : FItens) {
        item.Opcao->SetMarcada(item.Pagina == APagina);
        if (item.Pagina != nullptr && item.Pagina != APagina)
            item.Pagina->hide();
    }
    FBusca->Limpar();
    APagina->setGeometry(Escala(LarguraDoMenu), 0, width() - Escala(LarguraDoMenu),
                         height() - Escala(AlturaDaBarra));
    APagina->show();
    APagina->raise();
    // Given before Mostrar, so the page already knows which member or intention it was opened for
    // when it refreshes.
    APagina->Receber(AChegada);
    if (AAtualizar)
        APagina->Mostrar();
}

// Carries out a request from the search. An unknown destination, or a restricted page whose module
// the session does not have, ends it without a message.
void TFormPrincipal::Conduzir(const TIntencao& AIntencao,
                              const std::optional<TSocioResumo>& ASocio) {
    // A lookup still running for an earlier request is dropped, or its late answer would move the
    // user away from the newer one.
    FConducao->Cancelar();
    const TRota* rota = Rota(AIntencao.Destino);
    const qsizetype indice = rota != nullptr ? Indice(rota->Pagina) : -1;
    if (indice < 0)
        return;
    const TItemMenu& item = FItens[indice];
    if (item.Restrita && !FContexto->Sessao()->Libera(item.Modulo))
        return;
    TPagina* pagina = Construir(indice);
    TChegada chegada;
    chegada.Intencao = AIntencao;
    chegada.Socio = ASocio;
    // The name is looked up only when no member was picked, the route asks for it and the session
    // may see members. Otherwise the page gets the intention with the name alone.
    if (!chegada.Socio && rota->SocioPeloNome && !AIntencao.Nome.isEmpty() &&
        FContexto->Sessao()->Libera(TModulo::mdSocios)) {
        // The work holds its own copies of the service and the name and does not touch the window.
        // The delivery copies the route as well, while the page pointer stays good because the
        // destructor frees this runner before the pages.
        FConducao->Executar(
            [socios = FContexto->Socios(), nome = AIntencao.Nome] {
                return SocioDoNome(*socios, nome);
            },
            [this, rota = *rota, pagina, chegada](std::optional<TSocioResumo> ASocio) mutable {
                chegada.Socio = std::move(ASocio);
                Seguir(rota, pagina, std::move(chegada));
            });
        return;
    }
    Seguir(*rota, pagina, std::move(chegada));
}

void TFormPrincipal::Seguir(const TRota& ARota, TPagina* APagina, TChegada AChegada) {
    // Taken before the guard, which may show another page.
    if (!AChegada.Socio && ARota.ComSocioAtual)
        AChegada.Socio = SocioAtual();
    if (!PodeSeguir(ARota.Destino))
        return;
    // A route marked SeOculta leaves a page that is already showing in place: it receives the
    // arrival without the search being cleared or the page refreshed.
    if (ARota.SeOculta && APagina->isVisibleTo(this))
        APagina->Receber(AChegada);
    else
        Levar(APagina, std::move(AChegada), ARota.Atualizar);
}

// Only routes marked Guardada can hold the user back; with no route or no page there is nothing to
// protect and the way is free.
bool TFormPrincipal::PodeSeguir(TDestino ADestino) {
    const TRota* rota = Rota(ADestino);
    if (rota == nullptr || !rota->Guardada)
        return true;
    TPagina* pagina = Pagina(rota->Pagina);
    return pagina == nullptr || PodeSairDoCadastro(pagina);
}

void TFormPrincipal::AbrirModulo(TModulo AModulo) {
    if (!FContexto->Sessao()->Libera(AModulo))
        return;
    // Entries that are not restricted are skipped even if their Modulo matches, as the field
    // carries a permission only for restricted ones.
    for (qsizetype i = 0; i < FItens.size(); ++i)
        if (FItens[i].Restrita && FItens[i].Modulo == AModulo) {
            MostrarPagina(Construir(i), true);
            return;
        }
}

void TFormPrincipal::AplicarPermissoes() {
    const std::shared_ptr<ISessao>& sessao = FContexto->Sessao();
    TPagina* inicio = Inicio();
    for (const TItemMenu& item : FItens) {
        if (!item.Restrita)
            continue;
        const bool libera = sessao->Libera(item.Modulo);
        item.Opcao->setVisible(libera);
        // The page on screen may belong to a module the session lacks; the home page then takes
        // its place.
        if (!libera && item.Pagina != nullptr && item.Pagina->isVisibleTo(this) &&
            inicio != nullptr)
            MostrarPagina(inicio, false);
    }
    if (inicio != nullptr && inicio->isVisibleTo(this))
        inicio->Mostrar();
    // Comes after the visibility changes, because the height of each entry depends on how many are
    // visible.
    OrganizarMenu();
}

void TFormPrincipal::OrganizarMenu() {
    const int faixa = Escala(LarguraDoMenu);
    const int altura = height() - Escala(AlturaDaBarra);
    FMenu->setGeometry(0, 0, faixa, altura);
    FBarra->setGeometry(0, altura, width(), Escala(AlturaDaBarra));
    for (const TItemMenu& item : FItens)
        if (item.Pagina != nullptr)
            item.Pagina->setGeometry(faixa, 0, width() - faixa, altura);

    // The fixed items are placed from the bottom up: Sair, then Atualizar above it, then the
    // user's name. The entries share what is left between the entity's name and the user.
    FEntidade->setGeometry(Escala(20), Escala(24), faixa - Escala(40), Escala(64));
    FSair->setGeometry(Escala(14), altura - Escala(58), faixa - Escala(28), Escala(42));
    FAtualizar->setGeometry(Escala(14), FSair->y() - Escala(48), faixa - Escala(28), Escala(42));
    FUsuario->setGeometry(Escala(20), FAtualizar->y() - Escala(26), faixa - Escala(40), Escala(20));
    // Shortened from the session's full name and not from the label's text, which an earlier,
    // narrower layout may have cut already.
    const QString usuario = FContexto->Sessao()->Usuario();
    FUsuario->setText(
        QFontMetrics(FUsuario->font()).elidedText(usuario, Qt::ElideRight, FUsuario->width()));

    int visiveis = 0;
    for (const TItemMenu& item : FItens)
        if (item.Opcao->isVisibleTo(FMenu))
            ++visiveis;
    const int topo = Escala(104);
    const int espaco = FUsuario->y() - Escala(6) - topo;
    // Entries get 48 units each, or less when they do not fit. At scale 1 and a height of 720,
    // altura is 664, the user's name sits at 532 and espaco is 422: eight entries keep 48, ten get
    // 42 and are drawn 36 high. The inner max avoids dividing by zero, the outer one a negative
    // height.
    const int vaga = std::max(0, std::min(Escala(48), espaco / std::max(1, visiveis)));
    int y = topo;
    for (const TItemMenu& item : FItens) {
        if (!item.Opcao->isVisibleTo(FMenu))
            continue;
        item.Opcao->setGeometry(Escala(14), y, faixa - Escala(28), std::max(0, vaga - Escala(6)));
        y += vaga;
    }
}

// Decides whether the window may close, asking about each page with unsaved changes in turn; the
// first "no" keeps the window open. A refused session or an update already agreed to skips the
// questions.
bool TFormPrincipal::PodeFechar() {
    if (!FAviso.isEmpty() || FTrocando)
        return true;
    for (const TItemMenu& item : FItens) {
        // A page never built holds nothing.
        if (item.Pagina == nullptr)
            continue;
        if (item.Pagina->Ocupada() && item.Pagina->Pendente()) {
            MostrarPagina(item.Pagina, false);
            EsperarGravacao(*item.Pagina, FAviso);
            // True although nothing was asked: the session is gone, and done will send the user to
            // the login.
            if (!FAviso.isEmpty())
                return true;
        }
        // Checked again after the wait: a save that worked leaves nothing pending, while one that
        // failed still leads to the question.
        if (!item.Pagina->Pendente())
            continue;
        MostrarPagina(item.Pagina, false);
        if (!Confirmar(*FContexto->Dialogos(),
                       QStringLiteral("Há alterações que não foram salvas. Sair e descartar?")))
            return false;
    }
    return true;
}

// Shows the page first, so the user sees what the question is about. Unlike PodeFechar, a refused
// session gives false here, since there is no longer a page to move on to.
bool TFormPrincipal::PodeSairDoCadastro(TPagina* ACadastro) {
    MostrarPagina(ACadastro, false);
    // A member being saved is neither left nor asked about before the save ends.
    EsperarGravacao(*ACadastro, FAviso);
    if (!FAviso.isEmpty())
        return false;
    if (!ACadastro->Pendente())
        return true;
    return Confirmar(
        *FContexto->Dialogos(),
        QStringLiteral("Há um cadastro com alterações que não foram salvas. Descartar?"));
}

void TFormPrincipal::VoltarParaEntrada(const QString& AMensagem) {
    // Several requests can be refused at about the same time; only the first refusal closes the
    // window and sets the notice.
    if (!FAviso.isEmpty())
        return;
    // Never left empty, because a non-empty FAviso is itself the mark of a refused session that
    // the waits, PodeFechar and done test for.
    FAviso = AMensagem.isEmpty() ? QStringLiteral("Entre para continuar.") : AMensagem;
    // Whatever the pages still have running is dropped, not awaited.
    FProcura->Cancelar();
    FExecutor->Cancelar();
    FecharDialogosSobre(this);
    // Calls done directly and not reject, so no question about unsaved changes comes up.
    done(ResultadoVoltar);
}

void TFormPrincipal::ProcurarAtualizacao() {
    // Without a server the check could only fail, which goes unshown.
    if (UrlDeAtualizacao().isEmpty())
        return;
    FProcura->Executar([] { return ConsultarPublicacao(); },
                       [this](TPublicada APublicada) { Publicou(APublicada); });
}

// A new version only renames and marks the menu entry; nothing is fetched or installed until the
// user clicks it.
void TFormPrincipal::Publicou(const TPublicada& APublicada) {
    if (!APublicada.Nova())
        return;
    FAtualizar->SetCaption(QStringLiteral("Atualizar para ") + APublicada.Versao);
    FAtualizar->SetMarcada(true);
}

void TFormPrincipal::ClicouAtualizar() {
    const QString instalador = TFormAtualizacao::Pedir(this);
    // The session may have been refused while the update dialog was open, hence the second test.
    // PodeFechar comes last, so the user is asked about unsaved changes only when there is an
    // installer to run.
    if (instalador.isEmpty() || !FAviso.isEmpty() || !PodeFechar())
        return;
    AtualizarAoSair(instalador);
    // Set so that the PodeFechar inside reject does not repeat the questions just answered.
    FTrocando = true;
    reject();
}

void TFormPrincipal::ClicouSair() {
    reject();
}

void TFormPrincipal::done(int AResultado) {
    // A refused session goes back to the login even when a dialog that was open at the time
    // ends in a way that would close the window for good.
    QDialog::done(FAviso.isEmpty() ? AResultado : ResultadoVoltar);
}

// The menu's exit, the title bar's close button and the update all pass here, so the check for
// unsaved work sits in one place.
void TFormPrincipal::reject() {
    if (PodeFechar())
        QDialog::reject();
}

void TFormPrincipal::showEvent(QShowEvent* AEvento) {
    QDialog::showEvent(AEvento);
    // Show events come again, for example when a minimised window is restored; the first load and
    // the update check must run once.
    if (FMostrada)
        return;
    FMostrada = true;
    if (TPagina* inicio = Inicio())
        MostrarPagina(inicio, true);
    ProcurarAtualizacao();
    DevolverAoCarregar();
}

void TFormPrincipal::DevolverAoCarregar() {
    // What the login and the first load of the home page freed goes back to the system once
    // that load is over (or after a while, should it still be running).
    auto* espera = new QTimer(this);
    espera->setInterval(100);
    // Shared, because the slot is a lambda that cannot change its own captures, yet the count must
    // last from one tick to the next.
    auto voltas = std::make_shared<int>(0);
    connect(espera, &QTimer::timeout, this, [this, espera, voltas] {
        const TPagina* inicio = Inicio();
        // Gives up waiting at the fiftieth tick that finds the page loading: 50 times 100 ms,
        // about five seconds.
        if (inicio != nullptr && inicio->Carregando() && ++*voltas < 50)
            return;
        // The timer is deleted later because this code runs inside its own timeout signal.
        espera->deleteLater();
        DevolverMemoriaLivre();
    });
    espera->start();
}

void TFormPrincipal::resizeEvent(QResizeEvent* AEvento) {
    QDialog::resizeEvent(AEvento);
    OrganizarMenu();
}

// The event is ignored so that Qt does not close the window by itself; if reject agrees, it is
// done that hides it and ends exec.
void TFormPrincipal::closeEvent(QCloseEvent* AEvento) {
    // Every way out goes through reject(), which asks about unsaved pages.
    AEvento->ignore();
    reject();
}

void TFormPrincipal::keyPressEvent(QKeyEvent* AEvento) {
    // Escape must not close the main window.
    if (AEvento->key() == Qt::Key_Escape) {
        AEvento->accept();
        return;
    }
    QDialog::keyPressEvent(AEvento);
}

// Turns a key press into a use of the search and tells whether it was consumed. Ctrl+K works even
// inside a text field; plain characters do not, or typing there would be impossible.
bool TFormPrincipal::Tecla(QKeyEvent* AEvento) {
    // The keypad flag is dropped so that digits typed there count as plain ones.
    const Qt::KeyboardModifiers modificadores =
        AEvento->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (AEvento->key() == Qt::Key_K && modificadores == Qt::ControlModifier) {
        FBusca->Focar(QString());
        return true;
    }
    if (modificadores & ~Qt::ShiftModifier)
        return false;
    const QString texto = AEvento->text();
    // Keys such as the arrows or F5 give no printable character and fall out here, as do spaces
    // and punctuation other than the slash.
    if (texto.size() != 1 || !(texto[0].isLetterOrNumber() || texto[0] == QLatin1Char('/')))
        return false;
    if (EditorDeTexto(QApplication::focusWidget()))
        return false;
    // The typed character is passed along so it is not lost: "m" opens the search with "m" already
    // in it, while "/" opens it empty.
    FBusca->Focar(texto[0] == QLatin1Char('/') ? QString() : texto);
    return true;
}

bool TFormPrincipal::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    // The filter sees the events of the whole application. Comparing window() leaves out keys
    // typed in dialogs and popups, which are windows of their own, and the widget test makes the
    // cast valid.
    if (AEvento->type() == QEvent::KeyPress && AObjeto->isWidgetType() &&
        static_cast<QWidget*>(AObjeto)->window() == this) {
        bool consumida = false;
        Proteger(*FContexto->Dialogos(),
                 [&] { consumida = Tecla(static_cast<QKeyEvent*>(AEvento)); });
        // Returning true stops the key here; otherwise the focused widget would act on it as well.
        if (consumida)
            return true;
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}
