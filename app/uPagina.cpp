/*
 * Places a page's header, works out the content area left below it and routes the failures of the
 * page's background work. The runner hands a failure to TratarFalha, which asks the context first
 * and passes to MostrarFalha what the context did not take. The header is placed once on
 * construction and again on each resize. TPaginaAusente builds on the same frame and paints a card
 * inside AreaUtil.
 */
#include "app/uPagina.h"

#include "app/uContexto.h"
#include "records/uModelos.h"
#include "ui/uMensagem.h"

#include <QFontMetrics>
#include <QPainter>

TPagina::TPagina(QWidget* APai, TContexto& AContexto, const QString& ATitulo,
                 const QString& ASubtitulo)
    : TFaixa(APai), FContexto(&AContexto),
      FTitulo(TRotulo::Novo(this, ATitulo, 18, CorTexto, true)),
      FSubtitulo(TRotulo::Novo(this, ASubtitulo, 10, CorApoio, false)),
      FExecutor(std::make_unique<TExecutor>([this](const EErro& AErro) { TratarFalha(AErro); })) {
    SetColor(CorFundo);
    // During construction this call reaches TPagina's own version even when a derived page
    // overrides it; an override first runs with a later resizeEvent.
    OrganizarCabecalho();
}

TPagina::~TPagina() {
    FExecutor.reset();
}

void TPagina::OrganizarCabecalho() {
    const QFontMetrics titulo(FTitulo->font());
    FTitulo->setGeometry(Escala(28), Escala(22),
                         titulo.horizontalAdvance(FTitulo->text()) + Escala(6),
                         titulo.height() + Escala(4));
    const QFontMetrics subtitulo(FSubtitulo->font());
    // The title is as wide as its text, but the subtitle gets the page's width less 28 on either
    // side; the floor of 0 keeps a very narrow page from producing a negative width.
    FSubtitulo->setGeometry(Escala(28), Escala(60), std::max(0, width() - Escala(56)),
                            subtitulo.height() + Escala(4));
}

void TPagina::TratarFalha(const EErro& AErro) {
    // The session check comes before the virtual call, so a page that overrides MostrarFalha
    // changes only how the other failures appear.
    if (!FContexto->SessaoRecusada(AErro))
        MostrarFalha(AErro);
}

void TPagina::MostrarFalha(const EErro& AErro) {
    MostrarErro(*FContexto->Dialogos(), AErro);
}

std::optional<TSocioResumo> TPagina::SocioAtual() const {
    return std::nullopt;
}

void TPagina::Receber(const TChegada&) {}

QRect TPagina::AreaUtil() const {
    const int esquerda = Escala(28);
    const int topo = Escala(100);
    return QRect(esquerda, topo, std::max(0, width() - esquerda - Escala(28)),
                 std::max(0, height() - topo - Escala(16)));
}

void TPagina::resizeEvent(QResizeEvent* AEvento) {
    TFaixa::resizeEvent(AEvento);
    OrganizarCabecalho();
}

TPaginaAusente::TPaginaAusente(QWidget* APai, TContexto& AContexto, const QString& ATitulo,
                               const QString& ASubtitulo, TIcone AIcone)
    : TPagina(APai, AContexto, ATitulo, ASubtitulo), FIcone(AIcone) {}

void TPaginaAusente::Desenhar(QPainter& ACanvas) const {
    TPagina::Desenhar(ACanvas);
    const QRect area = AreaUtil();
    if (area.width() < Escala(120) || area.height() < Escala(120))
        return;
    // A quiet card in the upper part of the content area, not a full-page warning.
    const int altura = std::min(area.height(), Escala(236));
    const QRect cartao(area.left(), area.top(), area.width(), altura);
    ACanvas.setRenderHint(QPainter::Antialiasing);
    PintarCaixa(ACanvas, cartao, Escala(12), CorBranca, CorBorda);

    // The pieces are stacked from the card's top. If Escala returned its argument unchanged, the
    // circle would cover rows 36 to 107, the title would start at 127 and the supporting text
    // would run from 158 to 197, inside the full height of 236.
    const int lado = Escala(72);
    const QRect circulo(cartao.center().x() - lado / 2, cartao.top() + Escala(36), lado, lado);
    PintarCaixa(ACanvas, circulo, lado / 2, CorSelecao, CorSelecao);
    DesenharIcone(ACanvas, FIcone, circulo, ftCentroH | ftCentroV | ftUmaLinha, 26, CorDestaque);

    const QRect titulo(cartao.left() + Escala(24), circulo.bottom() + Escala(20),
                       cartao.width() - Escala(48), Escala(26));
    EscreverTexto(ACanvas, QStringLiteral("Esta área chega numa próxima versão"), titulo,
                  ftCentroH | ftCentroV | ftUmaLinha | ftReticencias, FonteTema(13, true),
                  CorTexto);
    const QRect apoio(titulo.left(), titulo.bottom() + Escala(6), titulo.width(), Escala(40));
    EscreverTexto(ACanvas,
                  QStringLiteral("Os dados continuam guardados no servidor da entidade. "
                                 "Use o menu ao lado para ir a outra área."),
                  apoio, ftCentroH | ftQuebra, FonteTema(10), CorApoio);
}
