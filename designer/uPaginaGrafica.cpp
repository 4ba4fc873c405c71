/*
 * Shows the list of card, form and document designs beside a drawn preview of the chosen one, and
 * starts creating, editing, customising, deleting and generating them. Changes to the list go
 * through Recarregar, which runs an optional service action, reads the list again and ends in
 * MostrarLista, Selecionar and Detalhar. Detalhar builds the model of the selected item and hands
 * it to TPrevia, which keeps plain pointers and renders when painted. List loading, image
 * downloads and generation for a member use separate executors, and FOutraFalha tells failures of
 * the other work from failures of the list. FMarcar carries the id to select across a reload. The
 * last function drives the page and two dialogs to capture them as pictures.
 */
#include "designer/uPaginaGrafica.h"

#include "app/uContexto.h"
#include "designer/uFormEscolha.h"
#include "designer/uFormGrafica.h"
#include "members/uListaSocios.h"
#include "report/ui/uFormPrevia.h"
#include "ui/uCampos.h"
#include "ui/uCaptura.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString Frente = QStringLiteral("Frente");
const QString Verso = QStringLiteral("Verso");

// The last kind leaves the switch with a break, so it shares the final return with a value outside
// the enumeration.
QString NomeDoTipo(TTipoModelo ATipo) {
    switch (ATipo) {
    case TTipoModelo::tmCarteirinha:
        return QStringLiteral("Carteirinha");
    case TTipoModelo::tmFicha:
        return QStringLiteral("Ficha de matrícula");
    case TTipoModelo::tmOficial:
        break;
    }
    return QStringLiteral("Documento");
}

} // namespace

// ---- TPrevia ---------------------------------------------------------------------------------

TPrevia::TPrevia(QWidget* APai) : TControleTema(APai) {}

// Keeps the pointers without taking ownership, so the model and the painter must outlive their
// display or be replaced first by a call with null. The cached picture is dropped even when the
// arguments are the same, which is how newly downloaded images become visible.
void TPrevia::Exibir(const TModeloGrafico* AModelo, TFace AFace, TPintor* APintor) {
    FModelo = AModelo;
    FFace = AFace;
    FPintor = APintor;
    FArte = QImage();
    update();
}

// Renders on first use and then returns the cached picture until Exibir or a resize drops it. A
// missing model, painter or data, or too small a control, gives a null image. That result is not
// remembered as final, so the next paint tries again.
const QImage& TPrevia::Arte() const {
    if (!FArte.isNull() || FModelo == nullptr || FPintor == nullptr ||
        FPintor->Dados() == nullptr || width() < Escala(50) || height() < Escala(50))
        return FArte;
    const double largura = FModelo->LarguraMm();
    const double altura = FModelo->AlturaMm();
    if (largura <= 0 || altura <= 0)
        return FArte;
    // Pixels per millimetre, taking the tighter direction so the whole face fits with its
    // proportions kept. If Escala(32) is 32, a face of 86 x 54 mm in a control of 632 x 432 gives
    // min(600/86, 400/54) = 6.98, and a picture of 600 x 377 pixels.
    const double s = std::min((width() - Escala(32)) / largura, (height() - Escala(32)) / altura);
    if (s <= 0)
        return FArte;
    // At least one pixel each way, because a QImage with a zero side is null and would be taken
    // for a picture not yet rendered. A new QImage has undefined contents, hence the white fill
    // before drawing.
    QImage arte(std::max(1, int(std::lround(largura * s))), std::max(1, int(std::lround(altura * s))),
                QImage::Format_RGB888);
    arte.fill(Qt::white);
    QPainter pincel(&arte);
    TPintor::Preparar(pincel);
    // From here on the painter works in millimetres, the unit of the face rectangle passed below.
    pincel.scale(s, s);
    FPintor->Face(pincel, *FModelo, FFace, QRectF(0, 0, largura, altura));
    // The painter must let go of the image before it is moved into the cache.
    pincel.end();
    FArte = std::move(arte);
    return FArte;
}

void TPrevia::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    ACanvas.setRenderHint(QPainter::Antialiasing);
    PintarCaixa(ACanvas, rect(), Escala(10), QColor(0xEA, 0xF3, 0xFB), CorBorda);
    const QImage& arte = Arte();
    if (arte.isNull())
        return;
    // The picture is centred in whole pixels and drawn at its own size, so it is not resampled
    // here.
    const QPoint canto((width() - arte.width()) / 2, (height() - arte.height()) / 2);
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    ACanvas.drawImage(canto, arte);
    ACanvas.setPen(Misturar(CorApoio, CorBranca, 130));
    ACanvas.setBrush(Qt::NoBrush);
    // Without antialiasing, a QRect outline covers one pixel more than its width and height.
    // Starting one pixel up and left and growing the size by one puts the frame just outside the
    // picture: for a picture over x 16 to 615, the lines fall on 15 and 616.
    ACanvas.drawRect(QRect(canto - QPoint(1, 1), arte.size() + QSize(1, 1)));
}

// The scale depends on the control's size, so the picture has to be rendered again at the next
// paint.
void TPrevia::resizeEvent(QResizeEvent* AEvento) {
    TControleTema::resizeEvent(AEvento);
    FArte = QImage();
}

// ---- TPaginaGrafica --------------------------------------------------------------------------

TPaginaGrafica::TPaginaGrafica(QWidget* APai, TContexto& AContexto)
    : TPagina(APai, AContexto, QStringLiteral("Gráfica"),
              QStringLiteral("Carteirinhas, fichas e documentos. São os mesmos modelos do app ZUVI")),
      FPintor(nullptr, &FAcervo), FCartao(new TCartao(this)),
      FCarteirinha(new TBotao(FCartao, QStringLiteral("Nova carteirinha"), ebSecundario)),
      FFicha(new TBotao(FCartao, QStringLiteral("Nova ficha"), ebSecundario)),
      FLista(new TListaCartoes(FCartao)),
      FAviso(TRotulo::Novo(FCartao, QString(), 10, CorApoio, false)), FPainel(new TCartao(this)),
      FNome(TRotulo::Novo(FPainel, QString(), 15, CorTexto, true)),
      FEstado(TRotulo::Novo(FPainel, QString(), 10, CorApoio, false)),
      FFaces(new TSeletor(FPainel)), FPrevia(new TPrevia(FPainel)),
      FGerar(new TBotao(FPainel, QStringLiteral("Gerar para um sócio"), ebPrincipal)),
      FEditar(new TBotao(FPainel, QStringLiteral("Editar"), ebSecundario)),
      FExcluir(new TBotao(FPainel, QStringLiteral("Excluir"), ebSecundario)) {
    // The flag is up only while this failure is handled, so MostrarFalha can tell a failed
    // download or generation from a failed list load and leave the list's state alone.
    const auto falhou = [this](const EErro& AErro) {
        FOutraFalha = true;
        TratarFalha(AErro);
        FOutraFalha = false;
    };
    FDownload = std::make_unique<TExecutor>([this, falhou](const EErro& AErro) {
        FBaixando = false;
        falhou(AErro);
    });
    FGeracao = std::make_unique<TExecutor>([this, falhou](const EErro& AErro) {
        FGerando = false;
        falhou(AErro);
    });

    FAviso->setWordWrap(true);
    FAviso->setAlignment(Qt::AlignCenter);
    // The order matters: MostrarFace takes index 1 as the back.
    FFaces->SetOpcoes({Frente, Verso});
    FFaces->SetTexto(TSeletor::So(0, 2));
    FFaces->setAccessibleName(QStringLiteral("Face"));
    FFaces->AoMudar = [this] { MostrarFace(); };

    FLista->SetAlturaItem(Escala(52));
    // The index is checked because Recarregar replaces FItens before MostrarLista gives the
    // control its new count; until then the two can differ.
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) {
        if (AIndice >= 0 && AIndice < FItens.size())
            DesenharItem(ACanvas, AArea, FItens[AIndice].Nome, Origem(FItens[AIndice]), AMarcado);
    };
    FLista->AoDescrever = [this](int AIndice) {
        return AIndice >= 0 && AIndice < FItens.size()
                   ? FItens[AIndice].Nome + QStringLiteral(", ") + Origem(FItens[AIndice])
                   : QString();
    };
    FLista->AoClicar = [this] { Detalhar(); };

    FCarteirinha->AoClicar = [this] { NovoModelo(TTipoModelo::tmCarteirinha); };
    FFicha->AoClicar = [this] { NovoModelo(TTipoModelo::tmFicha); };
    FEditar->AoClicar = [this] { ClicouEditar(); };
    FExcluir->AoClicar = [this] { ClicouExcluir(); };
    FGerar->AoClicar = [this] { ClicouGerar(); };

    // The result tells Abrir whether to reload the list: false leaves the list as it is.
    AoEditar = [this](std::unique_ptr<TModeloGrafico> AModelo, const QString& AGravado,
                      bool ANovo) {
        // The example data comes with the list; without it there is nothing to draw with.
        if (!FExemplo)
            return false;
        return TFormGrafica::Editar(Contexto().Grafica(), std::move(AModelo), AGravado, ANovo,
                                    FExemplo, Contexto().Dialogos(), window());
    };
    AoMostrar = [this](const TRelatorio& ARelatorio) {
        TFormPrevia::Mostrar(ARelatorio, {}, this, Contexto().Dialogos());
    };
    // Puts the panel in its empty state. It has to come after the executors are created, since
    // Detalhar cancels FDownload.
    Detalhar();
}

// The callbacks of both executors use the page's members, so the executors are destroyed first,
// while those members still exist.
TPaginaGrafica::~TPaginaGrafica() {
    FDownload.reset();
    FGeracao.reset();
}

// Padrao is tested first, so an item with both flags set is described as an untouched standard.
QString TPaginaGrafica::Origem(const TItemGrafica& AItem) {
    QString origem = NomeDoTipo(AItem.Tipo);
    if (AItem.Padrao)
        origem += QStringLiteral(" - padrão da ZUVI");
    else if (AItem.Personalizado)
        origem += QStringLiteral(" - padrão alterado pela entidade");
    else
        origem += QStringLiteral(" - da entidade");
    return origem;
}

void TPaginaGrafica::Mostrar() {
    Recarregar();
}

int TPaginaGrafica::Selecionado() const {
    return FLista->Selecionado();
}

// The pointer goes into FItens and is valid only until the list is replaced. It is null when
// nothing is selected or the index is past the end.
const TItemGrafica* TPaginaGrafica::Atual() const {
    const int i = FLista->Selecionado();
    return i >= 0 && i < FItens.size() ? &FItens[i] : nullptr;
}

void TPaginaGrafica::Selecionar(int AIndice) {
    FLista->SetSelecionado(AIndice);
    Detalhar();
}

// Runs AAcao, if given, and then reads the example and the list in the same task, so the list
// already reflects the action. ADepois runs once the new list is shown, and not when the task
// fails.
void TPaginaGrafica::Recarregar(TAcao AAcao, std::function<void()> ADepois) {
    // Keeps the current selection across the reload, unless a caller has already named another
    // item in FMarcar.
    if (const TItemGrafica* item = Atual(); item != nullptr && FMarcar.isEmpty())
        FMarcar = item->Id;
    FAviso->setText(FItens.isEmpty() ? QStringLiteral("Carregando...") : QString());
    FAviso->setVisible(FItens.isEmpty());
    FCarregando = true;
    struct TCarga {
        std::shared_ptr<IDadosGrafica> Exemplo;
        QList<TItemGrafica> Itens;
    };
    const std::shared_ptr<IGraficaServico> servico = Contexto().Grafica();
    // The first function works on the captured service and no page member; its result reaches the
    // page's fields only in the second.
    Executor().Executar(
        [servico, AAcao]() {
            if (AAcao)
                AAcao(*servico);
            TCarga carga;
            carga.Exemplo = servico->Exemplo();
            carga.Itens = servico->Listar();
            return carga;
        },
        [this, ADepois](TCarga ACarga) {
            FCarregando = false;
            FExemplo = std::move(ACarga.Exemplo);
            // The example data and its images go in before the list is shown, because MostrarLista
            // selects an item and so hands the preview this painter.
            FPintor.DefinirDados(FExemplo);
            if (FExemplo)
                FAcervo.Incluir(*FExemplo);
            FItens = std::move(ACarga.Itens);
            MostrarLista();
            if (ADepois)
                ADepois();
        });
}

// A failure of other work goes straight to the base class. For a list load, the loading state and
// the pending mark are cleared too, so that a later reload does not select an item meant for this
// one. Items already listed stay, and the notice appears only over an empty list.
void TPaginaGrafica::MostrarFalha(const EErro& AErro) {
    if (FOutraFalha) {
        TPagina::MostrarFalha(AErro);
        return;
    }
    FCarregando = false;
    FMarcar.clear();
    if (FItens.isEmpty()) {
        FAviso->setText(QStringLiteral("Não foi possível carregar os modelos."));
        FAviso->setVisible(true);
    }
    TPagina::MostrarFalha(AErro);
}

void TPaginaGrafica::MostrarLista() {
    // Falls back to the first item when FMarcar is empty or its id is no longer listed, and to -1
    // when the list is empty.
    int escolhido = FItens.isEmpty() ? -1 : 0;
    for (int i = 0; i < FItens.size(); ++i)
        if (!FMarcar.isEmpty() && FItens[i].Id == FMarcar)
            escolhido = i;
    // Used once: Recarregar notes the current selection only while this is empty.
    FMarcar.clear();
    FLista->SetQuantidade(int(FItens.size()));
    FLista->viewport()->update();
    if (FItens.isEmpty()) {
        FAviso->setText(QStringLiteral("Nenhum modelo ainda. Crie uma carteirinha ou uma ficha."));
        FAviso->setVisible(true);
        FAviso->raise();
    } else {
        FAviso->clear();
        FAviso->setVisible(false);
    }
    Selecionar(escolhido);
}

// Rebuilds the right-hand panel from the selected item. It starts by undoing everything tied to
// the previous one, so each early return leaves a consistent panel with no model.
void TPaginaGrafica::Detalhar() {
    // Images still on their way belong to the previous selection. The flag is lowered here because
    // a cancelled download cannot be relied on to lower it.
    FDownload->Cancelar();
    FBaixando = false;
    // The preview holds a plain pointer to the model, so it must let go before FModelo is reset.
    FPrevia->Exibir(nullptr, TFace::fcFrente, nullptr);
    FModelo.reset();
    FFaces->SetTexto(TSeletor::So(0, 2));
    const TItemGrafica* item = Atual();
    for (QWidget* w : std::initializer_list<QWidget*>{FGerar, FEditar, FExcluir, FFaces})
        w->setVisible(item != nullptr);
    if (item == nullptr) {
        FNome->setText(QStringLiteral("Escolha um modelo"));
        FNome->setToolTip(QString());
        FEstado->clear();
        Organizar();
        return;
    }
    // The tooltip keeps the full name, and Organizar writes the label from it, shortened to fit. A
    // change of name therefore needs a call to Organizar afterwards.
    FNome->setToolTip(item->Nome);
    QString estado = Origem(*item);
    if (item->PadraoMudou)
        estado += QStringLiteral(". O padrão da ZUVI mudou depois desta cópia.");
    FEstado->setText(estado);
    FEditar->SetCaption(item->Padrao ? QStringLiteral("Personalizar") : QStringLiteral("Editar"));
    FExcluir->setVisible(!item->Padrao);
    FExcluir->SetCaption(item->Personalizado ? QStringLiteral("Voltar ao padrão")
                                             : QStringLiteral("Excluir"));
    // Content that cannot be read raises EErro. The item stays selected with its name and buttons,
    // but there is no preview, and ClicouGerar returns early without a model.
    try {
        FModelo = std::make_unique<TModeloGrafico>(item->Id, item->Conteudo);
    } catch (const EErro& erro) {
        FModelo.reset();
        FFaces->setVisible(false);
        Organizar();
        FOutraFalha = true;
        TratarFalha(erro);
        FOutraFalha = false;
        return;
    }
    FFaces->setVisible(FModelo->VersoImprimivel());
    Organizar();
    // The face is shown at once with the images at hand, and drawn again when the missing ones
    // arrive.
    MostrarFace();
    BaixarImagens();
}

// The back is shown only when it is selected and the model has a printable one; otherwise the
// front is used, also when there is no model.
void TPaginaGrafica::MostrarFace() {
    const TFace face = FFaces->Indice() == 1 && FModelo && FModelo->VersoImprimivel()
                           ? TFace::fcVerso
                           : TFace::fcFrente;
    FPrevia->Exibir(FModelo.get(), face, &FPintor);
}

void TPaginaGrafica::BaixarImagens() {
    if (!FModelo)
        return;
    // FAcervo is kept from one selection to the next, so only addresses it does not hold yet are
    // requested, and none at all when it has them.
    const QStringList faltam = FAcervo.Faltam(FModelo->Imagens());
    if (faltam.isEmpty())
        return;
    FBaixando = true;
    const std::shared_ptr<IGraficaServico> servico = Contexto().Grafica();
    FDownload->Executar([servico, faltam]() { return servico->Imagens(faltam); },
                        [this](QList<QPair<QString, QByteArray>> AImagens) {
                            FBaixando = false;
                            FAcervo.Incluir(AImagens);
                            MostrarFace();
                        });
}

// A new model has no saved content, hence the empty string. Without the example data the editor
// has nothing to draw with, so the click does nothing.
void TPaginaGrafica::NovoModelo(TTipoModelo ATipo) {
    if (!FExemplo)
        return;
    Abrir(TModeloGrafico::Novo(ATipo, Contexto().Sessao()->TenantId()), QString(), true);
}

void TPaginaGrafica::Abrir(std::unique_ptr<TModeloGrafico> AModelo, const QString& AGravado,
                           bool ANovo) {
    // Read before the move below, which leaves AModelo empty.
    const QString id = AModelo->Id();
    if (AoEditar && AoEditar(std::move(AModelo), AGravado, ANovo)) {
        // After the reload the edited or newly created model is the one selected.
        FMarcar = id;
        Recarregar();
    }
}

void TPaginaGrafica::AbrirItem(const TItemGrafica& AItem) {
    // A copy: opening runs a modal window, during which the list may be replaced.
    const TItemGrafica item = AItem;
    Abrir(std::make_unique<TModeloGrafico>(item.Id, item.Conteudo), item.Gravado, false);
}

// The entity's own item opens directly. A standard one is first copied by the service, after
// confirmation, and the copy opens only when the reloaded list has arrived.
void TPaginaGrafica::ClicouEditar() {
    const TItemGrafica* item = Atual();
    if (item == nullptr)
        return;
    if (!item->Padrao) {
        AbrirItem(*item);
        return;
    }
    if (!Confirmar(*Contexto().Dialogos(),
                   QStringLiteral("Este é um documento padrão da ZUVI. Criar uma cópia só da "
                                  "entidade para alterar?\r\nO app ZUVI também passará a usar a "
                                  "cópia.")))
        return;
    const TItemGrafica oficial = *item;
    FMarcar = oficial.Id;
    Recarregar([oficial](IGraficaServico& AServico) { AServico.Personalizar(oficial); },
               [this, id = oficial.Id] {
                   const TItemGrafica* atual = Atual();
                   // MostrarLista may have fallen back to the first item, or the item may still be
                   // the standard one. The editor opens only if the same id is selected and is now
                   // the entity's own.
                   if (atual != nullptr && atual->Id == id && !atual->Padrao)
                       AbrirItem(*atual);
               });
}

// The same service call removes an own model and the entity's changes to a standard one; only the
// question differs. Recarregar then looks for the same id, so an item that returns under it stays
// selected, and otherwise the first is.
void TPaginaGrafica::ClicouExcluir() {
    const TItemGrafica* item = Atual();
    if (item == nullptr || item->Padrao)
        return;
    QString texto = item->Personalizado
                        ? QStringLiteral("Voltar ao padrão da ZUVI? As alterações da entidade em "
                                         "\"%1\" serão apagadas.")
                        : QStringLiteral("Excluir o modelo \"%1\"?");
    texto = texto.arg(item->Nome) +
            QStringLiteral("\r\nVale também para o app ZUVI e não dá para desfazer.");
    if (!Confirmar(*Contexto().Dialogos(), texto))
        return;
    Recarregar([id = item->Id](IGraficaServico& AServico) { AServico.Excluir(id); });
}

void TPaginaGrafica::ClicouGerar() {
    const TItemGrafica* atual = Atual();
    if (atual == nullptr || !FModelo)
        return;
    // The item and the image addresses are copied before the member dialog opens, because the list
    // and FModelo may be replaced while it is up.
    const TItemGrafica item = *atual;
    const QStringList enderecos = FModelo->Imagens();
    TSocioResumo socio;
    if (!TFormSocio::Pedir(Contexto(), socio, window()))
        return;
    struct TGeracao {
        std::shared_ptr<IDadosGrafica> Dados;
        QList<QPair<QString, QByteArray>> Imagens;
    };
    FGerando = true;
    const std::shared_ptr<IGraficaServico> servico = Contexto().Grafica();
    FGeracao->Executar(
        [servico, id = socio.Id, enderecos]() {
            TGeracao geracao;
            geracao.Dados = servico->DoSocio(id);
            geracao.Imagens = servico->Imagens(enderecos);
            return geracao;
        },
        [this, item](TGeracao AGeracao) {
            FGerando = false;
            // A collection of its own keeps the member's photo out of FAcervo, which serves the
            // preview with the example data.
            TAcervo acervo;
            // The member's photo and the entity's logo come with the member's data.
            acervo.Incluir(*AGeracao.Dados);
            acervo.Incluir(AGeracao.Imagens);
            TPintor pintor(AGeracao.Dados, &acervo);
            try {
                // The model is built again from the copied item, since the selection may have
                // changed while the data was being fetched.
                const TModeloGrafico modelo(item.Id, item.Conteudo);
                FEmissor.Preparar(modelo, pintor,
                                  item.Nome + QStringLiteral(" - ") + AGeracao.Dados->Nome());
            } catch (const EErro& erro) {
                FOutraFalha = true;
                TratarFalha(erro);
                FOutraFalha = false;
                return;
            }
            if (AoMostrar)
                AoMostrar(FEmissor.Relatorio());
        });
}

void TPaginaGrafica::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    Organizar();
}

// Places everything from the page's usable area. It runs on each resize and whenever Detalhar
// changes the name, since the shortened name depends on the label's width.
void TPaginaGrafica::Organizar() {
    const QRect area = AreaUtil();
    const int larguraCartao =
        std::clamp(int(area.width() * 0.36), Escala(300), Escala(380));
    FCartao->setGeometry(area.left(), area.top(), larguraCartao, area.height());
    // Two equal buttons with margins of 16 and a gap of 12, together 44. With unscaled units and a
    // card of 360, each gets 158: 16 + 158 + 12 + 158 + 16 = 360.
    const int botao = (larguraCartao - Escala(44)) / 2;
    FCarteirinha->setGeometry(Escala(16), Escala(16), botao, Escala(42));
    // QRect::right() is the last pixel inside, so 1 is added to get the edge before the gap.
    FFicha->setGeometry(FCarteirinha->geometry().right() + 1 + Escala(12), Escala(16), botao,
                        Escala(42));
    const int topoLista = FCarteirinha->geometry().bottom() + 1 + Escala(12);
    FLista->setGeometry(Escala(8), topoLista, larguraCartao - Escala(16),
                        std::max(0, area.height() - Escala(16) - topoLista));
    FAviso->setGeometry(Escala(24), topoLista + Escala(24), larguraCartao - Escala(48),
                        Escala(60));

    const int esquerda = FCartao->geometry().right() + 1 + Escala(20);
    FPainel->setGeometry(esquerda, area.top(), std::max(0, area.right() + 1 - esquerda),
                         area.height());
    const int w = FPainel->width() - Escala(48);
    const int h = FPainel->height();
    FNome->setGeometry(Escala(24), Escala(16), std::max(0, w - Escala(180)), Escala(30));
    // Shortening starts from the full name in the tooltip, so a wider panel brings back letters
    // cut earlier.
    const QString nome = FNome->toolTip().isEmpty() ? FNome->text() : FNome->toolTip();
    FNome->setText(QFontMetrics(FNome->font()).elidedText(nome, Qt::ElideRight, FNome->width()));
    FEstado->setGeometry(Escala(24), Escala(48), std::max(0, w - Escala(180)), Escala(22));
    FFaces->setGeometry(Escala(24) + w - Escala(170), Escala(24), Escala(170), Escala(36));
    // Top of the button row, 42 high and 18 above the panel's bottom edge; the preview takes the
    // height between the heading and this row.
    const int linha = h - Escala(18) - Escala(42);
    FPrevia->setGeometry(Escala(24), Escala(82), std::max(0, w),
                         std::max(0, linha - Escala(16) - Escala(82)));
    // The buttons share b as 40, 28 and 32 percent, and the two gaps of 12 come on top, hence the
    // 24 taken off. With unscaled units and w = 400, b is 376 and the widths are 150, 105 and 120;
    // with the gaps that makes 399.
    const int b = std::min(Escala(470), w - Escala(24));
    FGerar->setGeometry(Escala(24), linha, int(b * 0.40), Escala(42));
    FEditar->setGeometry(FGerar->geometry().right() + 1 + Escala(12), linha, int(b * 0.28),
                         Escala(42));
    FExcluir->setGeometry(FEditar->geometry().right() + 1 + Escala(12), linha, int(b * 0.32),
                          Escala(42));
}

// Captures the page, the field chooser and the member chooser in turn, each in its own block so
// that one is destroyed before the next is built. The context is declared outside them because the
// page and the member dialog use it.
void CapturarPaginaGrafica(
    const std::shared_ptr<ISessao>& ASessao, const std::shared_ptr<IDialogos>& ADialogos,
    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar) {
    TContexto contexto(ASessao);
    contexto.DefinirDialogos(ADialogos);
    {
        TPaginaGrafica pagina(nullptr, contexto);
        pagina.resize(Escala(1050), Escala(704));
        pagina.Mostrar();
        // The list arrives through an executor, so the items can be read only after this wait.
        if (!EsperarCaptura([&] { return !pagina.Carregando(); }))
            throw EErro(QStringLiteral("A lista de modelos não carregou."));
        if (pagina.Itens().isEmpty())
            throw EErro(QStringLiteral("Não há modelos para mostrar."));
        // The first ID card, preferably one with a printable back (the face selector shows).
        int escolhido = -1;
        for (int i = 0; i < pagina.Itens().size(); ++i) {
            const TItemGrafica& item = pagina.Itens()[i];
            if (item.Tipo != TTipoModelo::tmCarteirinha)
                continue;
            if (escolhido < 0)
                escolhido = i;
            // The first card with a printable back ends the search; failing that, the first card
            // found above stays chosen.
            if (TModeloGrafico(item.Id, item.Conteudo).VersoImprimivel()) {
                escolhido = i;
                break;
            }
        }
        // With no card in the list, the first item is shown. Selecting it also starts the download
        // of any missing images, which the next line waits for.
        pagina.Selecionar(std::max(0, escolhido));
        EsperarCaptura([&] { return !pagina.Baixando(); });
        AGravar(&pagina, QStringLiteral("grafica"));
    }
    {
        TFormCampo campo{QString()};
        campo.Busca()->SetTexto(QStringLiteral("nome"));
        AGravar(&campo, QStringLiteral("grafica-campo"));
    }
    {
        TFormSocio socio(contexto);
        // Lets show() run the dialog's normal showing and layout without a window appearing on the
        // screen.
        socio.setAttribute(Qt::WA_DontShowOnScreen, true);
        socio.show();
        if (!EsperarCaptura([&] { return !socio.Busca()->Carregando(); }))
            throw EErro(QStringLiteral("A busca de sócios não terminou."));
        // Picks the first result, so the picture shows the dialog with a choice made.
        socio.Busca()->Escolher(0);
        AGravar(&socio, QStringLiteral("grafica-socio"));
        socio.hide();
    }
}
