/*
 * Shows the entity's numbers as tiles and fills them from two background reads. Montar builds the
 * tiles the session's permissions allow and FRelacoes beside them: entry i is what tile i counts,
 * and the four fee tiles follow. Mostrar builds, lays out and then calls Contar, which starts the
 * counts on the page's executor and the fee summary on FCaixa, so one read can fail while the
 * other still fills its tiles. Counts are written by position, amounts by caption. FContando and
 * FSomando are raised in Contar and lowered when an answer or failure is handled.
 */
#include "lists/uPaginaInicio.h"

#include "app/uContexto.h"
#include "fees/uMensalidades.h"
#include "lists/uRelacoes.h"
#include "records/uMeses.h"
#include "ui/uComponentes.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int AlturaDoIndicador = 84;
constexpr int LarguraMaxima = 260;
constexpr int PorLinha = 5;
constexpr int Vao = 12;
constexpr int AlturaDoCabecalho = 28;
constexpr int EntreGrupos = 18;
constexpr int LadoDoBotao = 36;
constexpr qreal MaiorValor = 18;
constexpr qreal MenorValor = 10;

const QString Lendo = QStringLiteral("...");
const QString Falhou = QStringLiteral("-");

// Somou finds the fee tiles by these captions and CorDoValor looks for word stems in them, so new
// wording can also change a colour.
const QString CaptionSocios = QStringLiteral("Sócios cadastrados");
const QString CaptionAbertas = QStringLiteral("Cobranças abertas");
const QString CaptionVencidas = QStringLiteral("Cobranças vencidas");
const QString CaptionRecebido = QStringLiteral("Total recebido");
const QString CaptionEmAberto = QStringLiteral("Saldo em aberto");

// The permissions the tiles depend on.
QString ChaveDe(const ISessao& ASessao) {
    // A permission that decides which tiles exist belongs in this text, or Montar keeps the old
    // tiles when it changes.
    return QStringLiteral("%1/%2").arg(ASessao.Libera(TModulo::mdSocios) ? "true" : "false",
                                       ASessao.Libera(TModulo::mdMensalidades) ? "true" : "false");
}

} // namespace

// ---- TIndicador ------------------------------------------------------------------------------

TIndicador::TIndicador(QWidget* APai) : TAcionavel(APai) {
    // FAbre is false already; the call is for the focus policy and cursor that go with it.
    SetAbre(false);
}

void TIndicador::SetValor(const QString& AValor) {
    if (FValor == AValor)
        return;
    FValor = AValor;
    update();
}

void TIndicador::SetAbre(bool AAbre) {
    FAbre = AAbre;
    setFocusPolicy(AAbre ? Qt::TabFocus : Qt::NoFocus);
    setCursor(AAbre ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QRect TIndicador::Interior() const {
    return rect().adjusted(Escala(12), Escala(8), -Escala(12), -Escala(8));
}

qreal TIndicador::TamanhoDoValor() const {
    const int largura = Interior().width();
    qreal tamanho = MaiorValor;
    // Measures with the same font Desenhar uses. A value that first fits at 15 takes three steps
    // down from 18; at 10 the loop stops even if the text is still too wide.
    while (tamanho > MenorValor &&
           QFontMetrics(FonteTema(tamanho, true)).horizontalAdvance(FValor) > largura)
        tamanho -= 1;
    return tamanho;
}

QColor TIndicador::CorDoValor() const {
    // "Cobranças vencidas" holds "vencid" and "Total recebido" holds "recebid". Relation titles
    // pass through the same tests, so one with either stem is coloured alike.
    if (FCaption.contains(QStringLiteral("vencid"), Qt::CaseInsensitive))
        return CorErro;
    if (FCaption.contains(QStringLiteral("recebid"), Qt::CaseInsensitive))
        return CorSucesso;
    return CorDaSituacao(FCaption);
}

void TIndicador::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    ACanvas.setRenderHint(QPainter::Antialiasing);
    PintarCaixa(ACanvas, rect(), Escala(10), FAbre && Sobre() ? CorSelecao : CorBranca,
                hasFocus() ? CorBordaSelecao : CorBorda);
    const QRect interior = Interior();
    const QFont fonte = FonteTema(TamanhoDoValor(), true);
    EscreverTexto(
        ACanvas, FValor,
        QRect(interior.left(), interior.top(), interior.width(), QFontMetrics(fonte).height()),
        ftUmaLinha, fonte, CorDoValor());
    // The caption starts at a fixed distance from the top, not under the value, so captions in a
    // row line up when values have different sizes. The + 1 is there because QRect's bottom() is
    // the last row inside the rectangle.
    EscreverTexto(ACanvas, FCaption,
                  QRect(interior.left(), interior.top() + Escala(36), interior.width(),
                        std::max(0, interior.bottom() + 1 - interior.top() - Escala(36))),
                  ftQuebra, FonteTema(TamanhoApoio), CorTexto);
}

QString TIndicador::NomeAcessivel() const {
    return FCaption + QStringLiteral(": ") + FValor;
}

QAccessible::Role TIndicador::PapelAcessivel() const {
    return FAbre ? QAccessible::Button : QAccessible::StaticText;
}

// ---- TPaginaInicio ---------------------------------------------------------------------------

TPaginaInicio::TPaginaInicio(QWidget* APai, TContexto& AContexto, TAoNavegar AAoNavegar)
    : TPagina(APai, AContexto,
              Saudacao(QTime::currentTime()) + QStringLiteral(", ") + AContexto.Sessao()->Usuario(),
              QStringLiteral("Resumo da entidade")),
      FCaixa(std::make_unique<TExecutor>([this](const EErro& AErro) {
          if (!Contexto().SessaoRecusada(AErro))
              FalhouResumo(AErro);
      })),
      FAviso(TRotulo::Novo(this, QString(), TamanhoPadrao, CorErro, false)),
      FAtualizar(new TBotaoIcone(this, TIcone::Atualizar)), FAoNavegar(std::move(AAoNavegar)) {
    FAviso->setWordWrap(true);
    FAviso->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FAtualizar->setToolTip(QStringLiteral("Atualizar os números"));
    FAtualizar->SetFundo(CorFundo);
    FAtualizar->AoClicar = [this] { Atualizar(); };
    // Needs FAviso and FAtualizar to exist, since it raises one and shows or hides the other.
    Montar();
}

TPaginaInicio::~TPaginaInicio() {
    // The callbacks of FCaixa use the page. In the automatic order it would outlive the members
    // declared after it, such as FGrupos and FAoNavegar.
    FCaixa.reset();
}

QString TPaginaInicio::Saudacao(const QTime& AHora) {
    // Only the hour counts: 11:59 is still "Bom dia". An invalid time has hour -1 and gets "Boa
    // noite".
    const int hora = AHora.hour();
    if (hora >= 5 && hora <= 11)
        return QStringLiteral("Bom dia");
    if (hora >= 12 && hora <= 17)
        return QStringLiteral("Boa tarde");
    return QStringLiteral("Boa noite");
}

QString TPaginaInicio::Inteiro(int AValor) {
    // Widened before qAbs because the smallest int has no positive counterpart in int.
    QString digitos = QString::number(qAbs(qint64(AValor)));
    // Goes from right to left so that an insertion does not shift the places still to come:
    // 1234567 gets its points at 4 and then at 1. Stopping above 0 keeps 123 from becoming ".123".
    for (int i = int(digitos.size()) - 3; i > 0; i -= 3)
        digitos.insert(i, QLatin1Char('.'));
    return AValor < 0 ? QLatin1Char('-') + digitos : digitos;
}

TIndicador* TPaginaInicio::Indicador(const QString& ACaption) const {
    for (TIndicador* indicador : FIndicadores)
        if (indicador->Caption() == ACaption)
            return indicador;
    return nullptr;
}

TIndicador* TPaginaInicio::NovoIndicador(const QString& ACaption, const QString& AGrupo, bool AAbre,
                                         const QString& ALista) {
    auto* indicador = new TIndicador(this);
    indicador->SetCaption(ACaption);
    indicador->SetGrupo(AGrupo);
    indicador->SetAbre(AAbre);
    indicador->SetLista(ALista);
    indicador->SetValor(Lendo);
    indicador->AoClicar = [this, indicador] { Clicou(indicador); };
    // Qt does not show a child added to a parent that is already visible, as happens when the
    // tiles are rebuilt.
    indicador->show();
    FIndicadores << indicador;
    return indicador;
}

void TPaginaInicio::Montar() {
    const ISessao& sessao = *Contexto().Sessao();
    const QString chave = ChaveDe(sessao);
    // The key contains a slash, so it differs from the empty initial FMontadoPara and the first
    // call builds.
    if (chave == FMontadoPara)
        return;
    FMontadoPara = chave;
    // Both reads stop before their tiles go. A late answer would write old counts into the new
    // tiles by position, or look for fee tiles that no longer exist.
    Executor().Cancelar();
    FCaixa->Cancelar();
    FContando = FSomando = false;
    qDeleteAll(FIndicadores);
    FIndicadores.clear();
    qDeleteAll(FGrupos);
    FGrupos.clear();
    FRelacoes.clear();

    const bool socios = sessao.Libera(TModulo::mdSocios);
    if (socios) {
        NovoIndicador(CaptionSocios, QStringLiteral("Sócios"), true, QString());
        FRelacoes << nullptr;
    }
    for (const TRelacao* relacao : Contexto().EmRelacao()->Relacoes().Liberadas(sessao)) {
        NovoIndicador(relacao->Titulo(), relacao->Grupo(), true, relacao->Titulo());
        FRelacoes << relacao;
    }
    FFinanceiro = sessao.Libera(TModulo::mdMensalidades);
    if (FFinanceiro) {
        const QString grupo = QStringLiteral("Financeiro");
        NovoIndicador(CaptionAbertas, grupo, false, QString());
        // This tile leads to a relation on the members page, so it opens only when the members
        // module is allowed too.
        NovoIndicador(CaptionVencidas, grupo, socios,
                      socios ? QStringLiteral("Inadimplentes") : QString());
        NovoIndicador(CaptionRecebido, grupo, false, QString());
        NovoIndicador(CaptionEmAberto, grupo, false, QString());
    }
    // A heading is made where the group differs from the previous tile's, so tiles of one group
    // have to be added together. Organizar repeats this test and takes the headings in order; the
    // two conditions must stay the same.
    for (int i = 0; i < FIndicadores.size(); ++i)
        if (i == 0 || FIndicadores[i]->Grupo() != FIndicadores[i - 1]->Grupo()) {
            TRotulo* cabecalho =
                TRotulo::Novo(this, FIndicadores[i]->Grupo(), TamanhoPadrao, CorDestaque, true);
            cabecalho->show();
            FGrupos << cabecalho;
        }
    FAtualizar->setVisible(!FIndicadores.isEmpty());
    // The tiles and headings just made are younger siblings and would otherwise lie above the
    // label.
    FAviso->raise();
}

void TPaginaInicio::Organizar() {
    const QRect area = AreaUtil();
    const int vao = Escala(Vao);
    // Unscaled, an area 1000 wide gives (1000 - 4 × 12) / 5 = 190 per tile; from 1348 on the
    // maximum of 260 holds.
    const int largura = std::max(
        0, std::min(Escala(LarguraMaxima), (area.width() - (PorLinha - 1) * vao) / PorLinha));
    const int altura = Escala(AlturaDoIndicador);
    FAtualizar->setGeometry(area.right() + 1 - Escala(LadoDoBotao), Escala(30), Escala(LadoDoBotao),
                            Escala(LadoDoBotao));
    int y = area.top();
    int coluna = 0;
    int grupo = -1;
    // Bottom of the last row placed. Without tiles it stays at the top of the area, and the error
    // label goes there.
    int fimDaLinha = area.top();
    for (int i = 0; i < FIndicadores.size(); ++i) {
        TIndicador* indicador = FIndicadores[i];
        if (i == 0 || indicador->Grupo() != FIndicadores[i - 1]->Grupo()) {
            if (i > 0)
                y = fimDaLinha + vao + Escala(EntreGrupos);
            TRotulo* cabecalho = FGrupos.value(++grupo);
            if (cabecalho != nullptr)
                cabecalho->setGeometry(area.left(), y, area.width(), Escala(AlturaDoCabecalho));
            y += Escala(AlturaDoCabecalho);
            coluna = 0;
        } else if (coluna == PorLinha) {
            // The sixth tile of a group starts a second row without a heading.
            y += altura + vao;
            coluna = 0;
        }
        indicador->setGeometry(area.left() + coluna * (largura + vao), y, largura, altura);
        fimDaLinha = y + altura;
        ++coluna;
    }
    FAviso->setGeometry(area.left(), fimDaLinha + Escala(14), area.width(), Escala(44));
}

void TPaginaInicio::resizeEvent(QResizeEvent* AEvento) {
    TPagina::resizeEvent(AEvento);
    Organizar();
}

void TPaginaInicio::Mostrar() {
    Titulo()->setText(Saudacao(QTime::currentTime()) + QStringLiteral(", ") +
                      Contexto().Sessao()->Usuario());
    OrganizarCabecalho();
    // New tiles have no geometry until Organizar runs, and Contar reads the FRelacoes and
    // FFinanceiro set by Montar. Unlike Atualizar, tiles that were kept show their old numbers
    // until the new ones arrive.
    Montar();
    Organizar();
    Contar();
}

void TPaginaInicio::Atualizar() {
    for (TIndicador* indicador : FIndicadores)
        indicador->SetValor(Lendo);
    Contexto().EmRelacao()->Renovar();
    Contexto().Mensalidades()->RenovarResumo();
    Contar();
}

void TPaginaInicio::Contar() {
    // Anotar only adds lines, so the failures of the previous read are removed here.
    FAviso->clear();
    if (!FRelacoes.isEmpty()) {
        FContando = true;
        // The work takes the service and a copy of the list, not the page, so a rebuild of
        // FRelacoes meanwhile does not touch it.
        Executor().Executar(
            [servico = Contexto().EmRelacao(), relacoes = FRelacoes] {
                return servico->Contar(relacoes, QDate::currentDate());
            },
            [this](QList<int> AContagens) { Contou(AContagens); });
    }
    if (FFinanceiro) {
        FSomando = true;
        FCaixa->Executar([servico = Contexto().Mensalidades()] { return servico->Resumo(); },
                         [this](TResumoFinanceiro AResumo) { Somou(AResumo); });
    }
}

void TPaginaInicio::Contou(const QList<int>& AContagens) {
    FContando = false;
    // Bounded by both lists: with fewer counts than tiles, the remaining tiles stay as they were.
    for (int i = 0; i < FRelacoes.size() && i < AContagens.size(); ++i)
        FIndicadores[i]->SetValor(Inteiro(AContagens[i]));
}

void TPaginaInicio::Somou(const TResumoFinanceiro& AResumo) {
    FSomando = false;
    // Relies on the four tiles being there: Contar starts this read only with FFinanceiro, and
    // Montar cancels it before a rebuild.
    Indicador(CaptionAbertas)->SetValor(Inteiro(AResumo.Abertas));
    Indicador(CaptionVencidas)->SetValor(Inteiro(AResumo.Vencidas));
    Indicador(CaptionRecebido)->SetValor(FormatarValor(AResumo.Recebido));
    Indicador(CaptionEmAberto)->SetValor(FormatarValor(AResumo.EmAberto));
}

void TPaginaInicio::MostrarFalha(const EErro& AErro) {
    FContando = false;
    for (int i = 0; i < FRelacoes.size(); ++i)
        FIndicadores[i]->SetValor(Falhou);
    Anotar(AErro.Mensagem());
}

void TPaginaInicio::FalhouResumo(const EErro& AErro) {
    FSomando = false;
    // The fee tiles are the last four: of seven tiles, positions 3 to 6. Without them the same
    // positions would belong to relations or fall below zero.
    if (FFinanceiro)
        for (int i = int(FIndicadores.size()) - 4; i < FIndicadores.size(); ++i)
            FIndicadores[i]->SetValor(Falhou);
    Anotar(AErro.Mensagem());
}

void TPaginaInicio::Anotar(const QString& ATexto) {
    // Both reads may fail; each says why on a line of its own.
    QStringList linhas = FAviso->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The same reason from both reads is written once.
    if (!linhas.contains(ATexto))
        linhas << ATexto;
    FAviso->setText(linhas.join(QLatin1Char('\n')));
}

void TPaginaInicio::Clicou(const TIndicador* AIndicador) {
    // Calling an empty std::function would throw.
    if (!AIndicador->Abre() || !FAoNavegar)
        return;
    if (!AIndicador->Lista().isEmpty())
        FAoNavegar(TDestino::dsRelacao, AIndicador->Lista());
    else
        FAoNavegar(TDestino::dsSocios, QString());
}
