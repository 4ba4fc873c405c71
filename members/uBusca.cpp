/*
 * Joins a search bar to a member list, which is either the list of the current page or a drop-down
 * shown above the bar. Typing restarts a short wait; when it ends, or at once on Enter or an arrow
 * key, Aplicar turns the text into a filter and hands it to the list in use. Choosing a result
 * clears the bar before the choice is reported, and then the page's list is brought in line with
 * the bar. FCalado marks text changes made by the program, which must not start a search.
 */
#include "members/uBusca.h"

#include "app/uContexto.h"
#include "lists/uRelacoes.h"
#include "members/uListaSocios.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

namespace {

// Given before scaling; Posicionar passes it through Escala.
constexpr int AlturaMaximaDaSuspensa = 384;
constexpr int MaximoDeAcoes = 5;

} // namespace

// ---- TBarraBusca -----------------------------------------------------------------------------

TBarraBusca::TBarraBusca(QWidget* APai) : TControleTema(APai) {
    setCursor(Qt::IBeamCursor);
    FEdicao = new QLineEdit(this);
    FEdicao->setFrame(false);
    FEdicao->setFont(FonteTema(TamanhoEdicao));
    FEdicao->setPlaceholderText(QStringLiteral("Buscar sócio por nome ou CPF, ou uma ação"));
    FEdicao->setAccessibleName(QStringLiteral("Buscar"));
    QPalette paleta = FEdicao->palette();
    // All three colour groups are set so that the edit keeps its look when the window is inactive
    // or the edit is disabled.
    for (const QPalette::ColorGroup grupo :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paleta.setColor(grupo, QPalette::Base, CorFundo);
        paleta.setColor(grupo, QPalette::Text, CorTexto);
        paleta.setColor(grupo, QPalette::Highlight, CorSelecao);
        paleta.setColor(grupo, QPalette::HighlightedText, CorTexto);
        paleta.setColor(grupo, QPalette::PlaceholderText, Misturar(CorApoio, CorFundo, 60));
    }
    FEdicao->setPalette(paleta);
    // The bar, not the edit, paints the border that shows focus, so it has to hear when the edit
    // gains or loses it.
    FEdicao->installEventFilter(this);
    QObject::connect(FEdicao, &QLineEdit::textChanged, this, [this] { MudouTexto(); });

    FLimpar = new TBotaoIcone(this, TIcone::Cancelar);
    FLimpar->SetFundo(CorFundo);
    FLimpar->setFocusPolicy(Qt::NoFocus);
    FLimpar->setToolTip(QStringLiteral("Limpar a busca"));
    FLimpar->AoClicar = [this] {
        FEdicao->clear();
        FEdicao->setFocus();
    };
    FLimpar->hide();
    setFocusProxy(FEdicao);
}

QString TBarraBusca::Texto() const {
    return FEdicao->text().trimmed();
}

// Unless FCalado is set, a changed text also reaches TBusca::Digitou through textChanged. Setting
// an equal text emits no signal, so the direct MudouTexto call keeps the clear button right in
// that case too.
void TBarraBusca::SetTexto(const QString& ATexto) {
    FEdicao->setText(ATexto);
    FEdicao->end(false);
    MudouTexto();
}

// Centred, at most 760 wide, with at least 16 on each side. Unscaled, a width of 1000 gives 760
// starting at 120, and a width of 500 gives 468 starting at 16. Painting, layout and the drop-down
// all use this rectangle.
QRect TBarraBusca::Caixa() const {
    const int largura = std::max(0, std::min(Escala(760), width() - Escala(32)));
    const int altura = Escala(40);
    return QRect((width() - largura) / 2, (height() - altura) / 2, largura, altura);
}

void TBarraBusca::MudouTexto() {
    FLimpar->setVisible(!FEdicao->text().isEmpty());
    update();
}

void TBarraBusca::resizeEvent(QResizeEvent* AEvento) {
    TControleTema::resizeEvent(AEvento);
    const QRect caixa = Caixa();
    const int altura = FEdicao->sizeHint().height();
    // The 118 taken off the width is 48 on the left for the icon and 70 on the right for the clear
    // button or the shortcut hint.
    FEdicao->setGeometry(caixa.left() + Escala(48), caixa.top() + (caixa.height() - altura) / 2,
                         std::max(0, caixa.width() - Escala(118)), altura);
    // QRect::right() is the last pixel inside, hence the + 1. The button starts 44 before the edge
    // and is 32 wide, which leaves 12.
    FLimpar->setGeometry(caixa.right() + 1 - Escala(44), caixa.top() + Escala(4), Escala(32),
                         Escala(32));
    if (AoRedimensionar)
        AoRedimensionar();
}

void TBarraBusca::mousePressEvent(QMouseEvent* AEvento) {
    TControleTema::mousePressEvent(AEvento);
    AEvento->accept();
    // A handler replaces the plain focus change. TBusca sets one that also selects the text
    // already there.
    if (AoClicar)
        AoClicar();
    else
        FEdicao->setFocus(Qt::MouseFocusReason);
}

bool TBarraBusca::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (AObjeto == FEdicao &&
        (AEvento->type() == QEvent::FocusIn || AEvento->type() == QEvent::FocusOut))
        update();
    return TControleTema::eventFilter(AObjeto, AEvento);
}

void TBarraBusca::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorBranca);
    ACanvas.fillRect(QRect(0, 0, width(), 1), CorBorda);
    const QRect caixa = Caixa();
    PintarCaixa(ACanvas, caixa, caixa.height() / 2, CorFundo,
                FEdicao->hasFocus() ? CorDestaque : CorBorda);
    DesenharIcone(ACanvas, TIcone::Buscar, caixa.adjusted(Escala(18), 0, 0, 0),
                  ftCentroV | ftUmaLinha, TamanhoIcone, CorDestaque);
    // The hint uses the place of the clear button, which is visible only when there is text, so
    // the two do not overlap.
    if (FEdicao->text().isEmpty())
        EscreverTexto(ACanvas, QStringLiteral("Ctrl K"), caixa.adjusted(0, 0, -Escala(18), 0),
                      ftCentroV | ftDireita | ftUmaLinha, FonteTema(TamanhoApoio, true), CorApoio);
}

// ---- TBusca ----------------------------------------------------------------------------------

TBusca::TBusca(TBarraBusca* ABarra, TContexto& AContexto, TListaDaPagina AListaDaPagina,
               TAoEscolherIntencao AAoEscolher, TFonteDocumentos ADocumentos)
    : QObject(ABarra->parentWidget()), FBarra(ABarra), FContexto(&AContexto),
      FListaDaPagina(std::move(AListaDaPagina)), FAoEscolher(std::move(AAoEscolher)),
      FIntencoes(std::make_unique<TIntencoes>(
          AContexto.Sessao(), std::move(ADocumentos),
          // The catalogue of relations lives as long as its service, which this holds.
          std::shared_ptr<const TRelacoes>(AContexto.EmRelacao(),
                                           &AContexto.EmRelacao()->Relacoes()))),
      FSuspensa(new TListaSocios(ABarra->parentWidget(), AContexto)), FEspera(new QTimer(this)) {
    FSuspensa->hide();
    FSuspensa->setAccessibleName(QStringLiteral("Resultados da busca"));
    // The edit keeps the focus while the drop-down is open; the keys move its selection.
    FSuspensa->setFocusPolicy(Qt::NoFocus);
    FSuspensa->Cartoes()->setFocusPolicy(Qt::NoFocus);
    FSuspensa->AoEscolher = [this](const TSocioResumo& ASocio) { EscolheuSocio(ASocio); };
    FSuspensa->AoMudar = [this] { Posicionar(); };
    // Single shot, and started again at each change of the text, so the search runs once after a
    // pause and not once per letter.
    FEspera->setSingleShot(true);
    FEspera->setInterval(Espera);
    QObject::connect(FEspera, &QTimer::timeout, this, [this] { Aplicar(); });
    QObject::connect(FBarra->Edicao(), &QLineEdit::textChanged, this, [this] { Digitou(); });
    FBarra->Edicao()->installEventFilter(this);
    FBarra->AoRedimensionar = [this] { Posicionar(); };
    FBarra->AoClicar = [this] { Focar(QString()); };
    // Watching the whole application is what lets a press on any other widget close the drop-down.
    qApp->installEventFilter(this);
}

TBusca::~TBusca() {
    // The filter goes first, because it reads FSuspensa and would otherwise still be called while
    // that is being destroyed.
    qApp->removeEventFilter(this);
    delete FSuspensa;
}

// Asked again at each use, since the page may have changed; the answer must not be kept between
// events.
TListaSocios* TBusca::Lista() const {
    TListaSocios* daPagina = FListaDaPagina ? FListaDaPagina() : nullptr;
    return daPagina != nullptr ? daPagina : FSuspensa;
}

bool TBusca::Esperando() const {
    return FEspera->isActive();
}

void TBusca::AplicarAgora() {
    if (FEspera->isActive())
        Aplicar();
}

// The length decides what is searched: up to 1 character only the text is passed on, 2 characters
// allow names, and 3 or more add up to five actions.
TFiltroSocios TBusca::Filtro(const QString& ATexto) const {
    TFiltroSocios filtro;
    filtro.Texto = ATexto;
    if (ATexto.size() <= 1)
        return filtro;
    if (ATexto.size() > 2)
        filtro.Acoes = FIntencoes->Ordenar(ATexto).mid(0, MaximoDeAcoes);
    // A text that looks like a person is kept whole; from others the command words are taken out,
    // so that the rest can serve as the name.
    filtro.Nome = ParecePessoa(ATexto) ? ATexto : TirarComandos(ATexto);
    // With fewer than 2 characters of name left, or without the members module, only actions are
    // asked for.
    filtro.SemSocios = !(filtro.Nome.size() >= 2 && FContexto->Sessao()->Libera(TModulo::mdSocios));
    return filtro;
}

void TBusca::Digitou() {
    if (FCalado)
        return;
    FEspera->stop();
    // The page of the text before this one is never shown.
    Lista()->Cancelar();
    // Emptying the edit takes effect at once; there is nothing more to wait for.
    if (!FBarra->Edicao()->text().isEmpty())
        FEspera->start();
    else
        Aplicar();
}

void TBusca::Aplicar() {
    FEspera->stop();
    TListaSocios* lista = Lista();
    // Set on each run because the list may belong to a page that has not had this handler yet.
    lista->AoEscolherAcao = [this](const TIntencao& AIntencao) { EscolheuAcao(AIntencao); };
    const QString texto = FBarra->Texto();
    if (lista == FSuspensa) {
        // The short-text rule is for the drop-down alone: a page's list is filtered with any text,
        // and an empty one must reach it to undo the last filter.
        if (texto.size() < 2) {
            FSuspensa->hide();
            FSuspensa->Esvaziar();
            return;
        }
        FSuspensa->Marcar(QString());
        // Shown before it is placed, because Posicionar does nothing while it is hidden.
        FSuspensa->show();
        Posicionar();
        FSuspensa->raise();
    }
    lista->Filtrar(Filtro(texto));
}

void TBusca::Posicionar() {
    if (!FSuspensa->isVisible())
        return;
    const QRect caixa = FBarra->Caixa();
    const int altura = std::min(FSuspensa->AlturaIdeal(), Escala(AlturaMaximaDaSuspensa));
    // The drop-down and the bar have the same parent, so their coordinates can be mixed. It grows
    // upwards, its lower edge staying 4 above the bar whatever its height.
    FSuspensa->setGeometry(FBarra->x() + caixa.left(), FBarra->y() - altura - Escala(4),
                           caixa.width(), altura);
    QPainterPath forma;
    forma.addRoundedRect(QRectF(FSuspensa->rect()), Escala(12), Escala(12));
    // The mask cuts the rounded corners from the current size, so it has to be made again whenever
    // the size changes.
    FSuspensa->setMask(QRegion(forma.toFillPolygon().toPolygon()));
}

void TBusca::Focar(const QString& ATexto) {
    FBarra->Edicao()->setFocus(Qt::ShortcutFocusReason);
    if (!ATexto.isEmpty())
        FBarra->SetTexto(ATexto);
    else
        FBarra->Edicao()->selectAll();
}

// Silent, so the page's list keeps its filter until Sincronizar or a new search. The stop also
// drops a search still waiting from earlier typing.
void TBusca::Limpar() {
    FCalado = true;
    FBarra->SetTexto(QString());
    FCalado = false;
    FEspera->stop();
    FSuspensa->hide();
    FSuspensa->Esvaziar();
}

void TBusca::Sincronizar() {
    FSuspensa->hide();
    TListaSocios* daPagina = FListaDaPagina ? FListaDaPagina() : nullptr;
    // The comparison spares a second search when the page already shows the text in the bar.
    if (daPagina != nullptr && daPagina->Filtro().Texto != FBarra->Texto())
        Aplicar();
}

void TBusca::EscolheuAcao(const TIntencao& AIntencao) {
    TIntencao intencao = AIntencao;
    // The name must be read before Limpar empties the bar, and the copy is used from here on
    // because Limpar also empties the list the action came from.
    intencao.Nome = NomeNaBusca(FBarra->Texto(), AIntencao);
    Limpar();
    if (FAoEscolher)
        FAoEscolher(intencao, TSocioResumo());
    Sincronizar();
}

void TBusca::EscolheuSocio(const TSocioResumo& ASocio) {
    // Kept before Limpar wipes it, for the case where the page that opens has a list of its own.
    const QString texto = FBarra->Edicao()->text();
    Limpar();
    if (FAoEscolher)
        FAoEscolher(TIntencao::Ficha(), ASocio);
    // The page now shows its own list: the text goes on filtering it.
    if (FListaDaPagina && FListaDaPagina() != nullptr) {
        FCalado = true;
        FBarra->SetTexto(texto);
        FCalado = false;
        Sincronizar();
    }
}

bool TBusca::Tecla(QKeyEvent* AEvento) {
    const int tecla = AEvento->key();
    // Clearing the text goes through textChanged to Digitou, which applies the empty text at once
    // and so hides the drop-down.
    if (tecla == Qt::Key_Escape) {
        FBarra->SetTexto(QString());
        return true;
    }
    const bool confirmar = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (!confirmar && tecla != Qt::Key_Up && tecla != Qt::Key_Down)
        return false;
    // Runs a search still waiting, so that Enter and the arrows act on the list for the text now
    // in the bar and not on the one before.
    AplicarAgora();
    TListaSocios* lista = Lista();
    if (!lista->isVisible())
        return false;
    if (confirmar) {
        // Selected before confirming, since a choice may go on to replace the text in the bar.
        FBarra->Edicao()->selectAll();
        lista->Confirmar();
    } else {
        lista->Andar(tecla == Qt::Key_Up ? -1 : 1);
    }
    return true;
}

bool TBusca::Fora(const QObject* AObjeto, const QPoint& AGlobal) const {
    if (!AObjeto->isWidgetType())
        return false;
    // By the place pressed, not the receiver: a press that a child ignores reaches its parents.
    if (static_cast<const QWidget*>(AObjeto)->window() != FBarra->window())
        return true;
    for (const QWidget* dentro :
         {static_cast<const QWidget*>(FSuspensa), static_cast<const QWidget*>(FBarra)})
        if (QRect(dentro->mapToGlobal(QPoint(0, 0)), dentro->size()).contains(AGlobal))
            return false;
    return true;
}

bool TBusca::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (AObjeto == FBarra->Edicao() && AEvento->type() == QEvent::KeyPress) {
        bool consumida = false;
        // consumida stays false if Tecla is cut short by an exception, and the key then goes on to
        // the edit.
        Proteger(*FContexto->Dialogos(),
                 [&] { consumida = Tecla(static_cast<QKeyEvent*>(AEvento)); });
        if (consumida)
            return true;
    }
    // A press elsewhere closes the drop-down before what was pressed acts.
    if (AEvento->type() == QEvent::MouseButtonPress && FSuspensa->isVisible() &&
        static_cast<QMouseEvent*>(AEvento)->button() == Qt::LeftButton &&
        Fora(AObjeto, static_cast<QMouseEvent*>(AEvento)->globalPosition().toPoint()))
        Limpar();
    // The press that closed the drop-down is not consumed and still reaches its target.
    return QObject::eventFilter(AObjeto, AEvento);
}
