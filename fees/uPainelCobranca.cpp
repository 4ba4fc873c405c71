/*
 * Carries a fee payment from the typed fields to the store and back to the screen, and prints
 * receipts. Loads and writes share one runner and one failure handler, Falhou, which tells them
 * apart by the busy flag. A derived panel supplies Carregar and Receber: its load must end in
 * Carregou, or the receiving fields stay hidden, and its checks must pass before it calls Gravar.
 * FCarregado and FOcupado feed AtualizarEstado, which has to run after either changes.
 */
#include "fees/uPainelCobranca.h"

#include "app/uContexto.h"
#include "documents/uFormCompletar.h"
#include "fees/uMensalidades.h"
#include "lists/uRelacoes.h"
#include "records/uServicos.h"
#include "report/ui/uFormPrevia.h"
#include "ui/uCampos.h"
#include "ui/uMensagem.h"

#include <QDate>

namespace {

// The amount limits of the office's typed amounts: from one cent to below a million.
const Currency ValorMinimo = Currency::DeCentavos(1);
const Currency ValorLimite = Currency::DeReais(1000000);

} // namespace

TPainelCobranca::TPainelCobranca(QWidget* APai, TContexto& AContexto)
    : TFaixa(APai),
      FData(new TCampoMascara(this, QStringLiteral("Data"), QStringLiteral("00/00/0000"))),
      FForma(new TCampoOpcao(this, QStringLiteral("Forma"), FormasDePagamento())),
      FReceber(new TBotao(this, QStringLiteral("Receber"), ebPrincipal)), FContexto(&AContexto),
      FExecutor(std::make_unique<TExecutor>([this](const EErro& AErro) { Falhou(AErro); })) {
    SetColor(CorBranca);
    FForma->SetObrigatorio(true);
    FReceber->AoClicar = [this] { ClicouReceber(); };
    AoMostrar = [this](const TRelatorio& ARelatorio) {
        TFormPrevia::Mostrar(ARelatorio, {}, this, Contexto().Dialogos());
    };
}

TPainelCobranca::~TPainelCobranca() {
    FExecutor.reset();
}

bool TPainelCobranca::Recebe() const {
    return FContexto->Sessao()->Libera(TModulo::mdReceber);
}

void TPainelCobranca::Abrir(const TSocio& ASocio) {
    FSocio = ASocio;
    FData->SetTexto(ExibirData(QDate::currentDate()));
    FForma->SetTexto(FormasDePagamento().constFirst());
    Recarregar();
}

void TPainelCobranca::Fechar() {
    // A write in flight is never dropped: its outcome still has to be shown.
    if (FOcupado)
        return;
    FExecutor->Cancelar();
    FSocio = TSocio();
    FCarregado = false;
    FEsperando = false;
    AtualizarEstado();
}

// The loaded mark falls before the load starts, so the receiving fields stay hidden while the data
// on screen may be out of date.
void TPainelCobranca::Recarregar() {
    FCarregado = false;
    AtualizarEstado();
    Carregar();
}

void TPainelCobranca::Carregou() {
    FCarregado = true;
    AtualizarEstado();
}

void TPainelCobranca::AtualizarEstado() {
    const bool receber = FCarregado && Recebe();
    FData->setVisible(receber);
    FForma->setVisible(receber);
    FReceber->setVisible(receber);
    FReceber->setEnabled(!FOcupado);
}

// Disables the whole panel, fields included, while a write runs. AoOcupar comes last, so a
// listener that asks Ocupado gets the new value.
void TPainelCobranca::SetOcupado(bool AOcupado) {
    FOcupado = AOcupado;
    setEnabled(!AOcupado);
    AtualizarEstado();
    if (AoOcupar)
        AoOcupar();
}

void TPainelCobranca::ClicouReceber() {
    // The derived panel may disable the button for its own reasons, such as no month marked, and a
    // call made from code has to respect that as a click does.
    if (FOcupado || !FReceber->isEnabled())
        return;
    Receber();
}

void TPainelCobranca::Gravar(std::function<QString()> ATrabalho,
                             std::function<void(const QString&)> AConcluiu,
                             std::function<QString(const QString&)> AResultado) {
    SetOcupado(true);
    FEsperando = true;
    FExecutor->Executar<QString>(std::move(ATrabalho),
                                 [this, AConcluiu, AResultado](QString ATexto) {
                                     // The order counts: the panel is released before the relation
                                     // cache is renewed, and AConcluiu runs before Recarregar so
                                     // that what it stores, such as a new receipt number, is there
                                     // when the reload delivers. AoGravar is raised once the
                                     // reload has started, not when it has finished.
                                     FEsperando = false;
                                     SetOcupado(false);
                                     if (const auto& relacoes = Contexto().EmRelacao())
                                         relacoes->Renovar();
                                     if (AConcluiu)
                                         AConcluiu(ATexto);
                                     Recarregar();
                                     if (AoGravar)
                                         AoGravar(AResultado ? AResultado(ATexto) : QString());
                                 });
}

void TPainelCobranca::Falhou(const EErro& AErro) {
    // Read first, because SetOcupado below clears the flag that tells a failed write from a failed
    // load or print. Only a failed write reloads: repeating a failed load from here could fail
    // again and go round without end.
    const bool gravava = FOcupado;
    FEsperando = false;
    if (gravava)
        SetOcupado(false);
    if (!Contexto().SessaoRecusada(AErro))
        MostrarErro(*Contexto().Dialogos(), AErro);
    // After a failed write the screen shows what the store holds now.
    if (gravava && !FSocio.Id.isEmpty())
        Recarregar();
    else
        AtualizarEstado();
}

bool TPainelCobranca::ConferirData(TDate& AData) {
    const TDate data = LerData(FData->Texto());
    if (!data.isValid() || data > QDate::currentDate()) {
        Avisar(*Contexto().Dialogos(),
               QStringLiteral("Informe a data do pagamento, até hoje, no formato dd/mm/aaaa."));
        FData->setFocus();
        return false;
    }
    AData = data;
    return true;
}

std::optional<Currency> TPainelCobranca::LerValor(const TCampoNumero* ACampo) {
    return Currency::DeTexto(ACampo->Texto());
}

bool TPainelCobranca::ConferirValor(TCampoNumero* ACampo, const QString& ANome, Currency& AValor) {
    const std::optional<Currency> valor = LerValor(ACampo);
    // Zero and negative amounts fall below the one cent minimum, and 1.000.000,00 is refused
    // because the limit itself is excluded, while 999.999,99 passes. AValor is left untouched on
    // refusal.
    if (!valor || *valor < ValorMinimo || *valor >= ValorLimite) {
        Avisar(*Contexto().Dialogos(),
               QStringLiteral("Informe ") + ANome + QStringLiteral(". Exemplo: 30,00."));
        ACampo->setFocus();
        return false;
    }
    AValor = valor->ArredondarCentavos();
    return true;
}

void TPainelCobranca::Imprimir(const TRecibo& ARecibo) {
    const std::shared_ptr<IEntidadeServico> entidade = Contexto().Entidade();
    Ler<TEntidade>([entidade] { return entidade->Carregar(); },
                   [this, ARecibo](TEntidade AEntidade) { Mostrar(ARecibo, AEntidade); });
}

void TPainelCobranca::Mostrar(const TRecibo& ARecibo, const TEntidade& AEntidade) {
    IDialogos& dialogos = *Contexto().Dialogos();
    const std::shared_ptr<TDocumento> documento = Contexto().Catalogo()->Recibo();
    if (!documento) {
        Avisar(dialogos, QStringLiteral("O modelo do recibo não foi encontrado."));
        return;
    }
    TPedido pedido;
    pedido.Entidade = AEntidade;
    pedido.Socio = FSocio;
    pedido.Recibo = ARecibo;
    pedido.Data = ARecibo.Data;
    pedido.Complementos = FComplementos;
    TEmissor& emissor = *Contexto().Emissor();
    try {
        const QStringList nomes = emissor.ParaCompletar(*documento, pedido);
        if (!TFormCompletar::Pedir(nomes, FComplementos, dialogos, this))
            return;
        // The request took its copy of the complements before the question was asked, so it has to
        // be refreshed with what was typed just now.
        pedido.Complementos = FComplementos;
        emissor.Preparar(*documento, pedido);
    } catch (const std::exception& erro) {
        MostrarErro(dialogos, erro);
        return;
    }
    if (AoMostrar)
        AoMostrar(emissor.Relatorio());
}

void TPainelCobranca::resizeEvent(QResizeEvent* AEvento) {
    TFaixa::resizeEvent(AEvento);
    Organizar();
}
