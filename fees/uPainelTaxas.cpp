/*
 * Shows the fees a member has paid as cards and takes new ones, on top of the shared charging
 * panel. Carregar reads the fees through the service, Carregou puts them in the list, and
 * AtualizarEstado turns the current selection into what is on screen: the form with no card
 * selected, the print button with one. Receber checks the form and sends the fee; the receipt
 * number that comes back waits in FNumeroNovo until the next Carregou, which selects that card.
 * FIdNova and FEnviada tie repeated attempts at one payment to one id.
 */
#include "fees/uPainelTaxas.h"

#include "app/uContexto.h"
#include "backend/uLote.h"
#include "fees/uMensalidades.h"
#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"
#include "ui/uMensagem.h"

#include <QPainter>

namespace {

constexpr int AlturaTaxa = 58;
constexpr int AlturaCampo = 64;
constexpr int AlturaBotao = 42;
constexpr int Espaco = 12;

// The same payment: what the ledger compares before it answers with a receipt it holds.
bool MesmoPagamento(const TTaxa& A, const TTaxa& B) {
    // The id takes no part, since Receber compares before it has put one in the new fee. Outer
    // spaces are ignored, but a value of 60,00 against 50,00 makes another payment.
    return A.Nome.trimmed() == B.Nome.trimmed() && A.Valor == B.Valor && A.Data == B.Data &&
           A.Forma.trimmed() == B.Forma.trimmed();
}

} // namespace

TPainelTaxas::TPainelTaxas(QWidget* APai, TContexto& AContexto)
    : TPainelCobranca(APai, AContexto), FLista(new TListaCartoes(this)),
      FVazio(TRotulo::Novo(this, QStringLiteral("Este sócio ainda não pagou nenhuma taxa."), 10,
                           CorApoio, false)),
      FNome(new TCampoOpcao(this, QStringLiteral("Taxa"))),
      FValor(new TCampoNumero(this, QStringLiteral("Valor"))), FIdNova(TLote::NovoId()),
      FNova(new TBotao(this, QStringLiteral("Nova taxa"), ebSecundario)),
      FImprimir(new TBotao(this, QStringLiteral("Imprimir recibo"), ebPrincipal)) {
    FLista->setAccessibleName(QStringLiteral("Taxas pagas"));
    FLista->SetAlturaItem(Escala(AlturaTaxa));
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) {
        DesenharTaxa(ACanvas, AArea, AIndice, AMarcado);
    };
    FLista->AoDescrever = [this](int AIndice) {
        if (AIndice < 0 || AIndice >= FTaxas.size())
            return QString();
        const TTaxa& t = FTaxas[AIndice];
        return QStringLiteral("%1, %2, %3").arg(t.Nome, FormatarValor(t.Valor), ExibirData(t.Data));
    };
    FLista->AoClicar = [this] { AtualizarEstado(); };
    FNome->SetLivre(true);
    FNome->SetObrigatorio(true);
    FValor->SetModo(mnRegistro);
    FNova->AoClicar = [this] { NovaTaxa(); };
    FImprimir->AoClicar = [this] { ImprimirSelecionada(); };

    // FData, FForma and FReceber come from the base class and so exist before FNome and FValor;
    // the chain puts the keyboard order back in the order of the form.
    QWidget::setTabOrder(FLista, FNome);
    QWidget::setTabOrder(FNome, FValor);
    QWidget::setTabOrder(FValor, FData);
    QWidget::setTabOrder(FData, FForma);
    QWidget::setTabOrder(FForma, FReceber);
    QWidget::setTabOrder(FReceber, FNova);
    QWidget::setTabOrder(FNova, FImprimir);
    // Called here because a virtual call made by the base constructor cannot reach this override,
    // and it needs all the widgets above to exist.
    AtualizarEstado();
}

// Clears what belongs to the previous member before the base opens the new one. FIdNova and
// FEnviada must go too: MesmoPagamento does not look at the member, so an equal fee for someone
// else would otherwise go out under the earlier id. FNomesLidos stays, as the fee names are read
// without a member.
void TPainelTaxas::Abrir(const TSocio& ASocio) {
    FNome->SetTexto(QString());
    FValor->SetTexto(QString());
    FIdNova = TLote::NovoId();
    FEnviada.reset();
    FNumeroNovo.clear();
    FTaxas.clear();
    FLista->SetQuantidade(0);
    TPainelCobranca::Abrir(ASocio);
}

void TPainelTaxas::Carregar() {
    const std::shared_ptr<IMensalidadeServico> servico = Contexto().Mensalidades();
    const QString id = Socio().Id;
    // The names feed the form, so they are read for a user who can receive, and again after a
    // payment has reset FNomesLidos.
    const bool nomes = Recebe() && !FNomesLidos;
    Ler<TCarga>(
        [servico, id, nomes] {
            TCarga carga;
            carga.Taxas = servico->Taxas(id);
            if (nomes)
                carga.Nomes = servico->NomesDeTaxa();
            return carga;
        },
        [this](TCarga ACarga) { Carregou(std::move(ACarga)); });
}

// Takes the result of the read into the panel. The selection is set after the new count, because
// its index refers to the new FTaxas, and the base is told last, when list and selection already
// agree.
void TPainelTaxas::Carregou(TCarga ACarga) {
    FTaxas = std::move(ACarga.Taxas);
    if (ACarga.Nomes) {
        FNome->SetOpcoes(*ACarga.Nomes);
        FNomesLidos = true;
    }
    FLista->SetQuantidade(int(FTaxas.size()));
    FLista->SetSelecionado(-1);
    if (!FNumeroNovo.isEmpty())
        for (qsizetype i = 0; i < FTaxas.size(); ++i)
            if (FTaxas[i].Recibo == FNumeroNovo) {
                FLista->SetSelecionado(int(i));
                break;
            }
    // Used once: a later reload does not bring the selection back to this receipt.
    FNumeroNovo.clear();
    TPainelCobranca::Carregou();
}

std::optional<TTaxa> TPainelTaxas::Selecionada() const {
    const int i = FLista->Selecionado();
    // The index comes from the list widget, so it is checked against FTaxas before use; during a
    // load nothing counts as selected. The caller gets a copy, which outlives a reload.
    if (!Carregado() || i < 0 || i >= FTaxas.size())
        return std::nullopt;
    return FTaxas[i];
}

// The base goes first so that the visibility set here has the last word. A user who cannot receive
// gets neither the form nor "Nova taxa", but can still print a selected fee.
void TPainelTaxas::AtualizarEstado() {
    TPainelCobranca::AtualizarEstado();
    const bool carregado = Carregado();
    const bool selecionada = Selecionada().has_value();
    FLista->setVisible(carregado && !FTaxas.isEmpty());
    FVazio->setVisible(carregado && FTaxas.isEmpty());
    const bool formulario = carregado && Recebe() && !selecionada;
    for (QWidget* w : std::initializer_list<QWidget*>{FNome, FValor, FData, FForma, FReceber})
        w->setVisible(formulario);
    FImprimir->setVisible(selecionada);
    FNova->setVisible(selecionada && Recebe());
    // Comes after the visibility changes because Organizar reads them to size the list.
    Organizar();
}

// Places the widgets from the bottom up. At scale 1 and a height of 500, the lower row starts at
// 436, the buttons at 458 and the name row at 364. Form and buttons share the same space, which
// works because AtualizarEstado does not show both.
void TPainelTaxas::Organizar() {
    const int w = width();
    const int h = height();
    const int yBaixo = h - Escala(AlturaCampo);
    const int yBotao = h - Escala(AlturaBotao);
    const int yTaxa = yBaixo - Escala(8) - Escala(AlturaCampo);
    const int espaco = Escala(Espaco);

    const int larguraValor = Escala(112);
    FNome->setGeometry(0, yTaxa, std::max(0, w - larguraValor - espaco), Escala(AlturaCampo));
    FValor->setGeometry(w - larguraValor, yTaxa, larguraValor, Escala(AlturaCampo));
    const int larguraData = Escala(110);
    const int larguraReceber = Escala(96);
    FData->setGeometry(0, yBaixo, larguraData, Escala(AlturaCampo));
    const int xForma = larguraData + espaco;
    FForma->setGeometry(xForma, yBaixo, std::max(0, w - xForma - larguraReceber - espaco),
                        Escala(AlturaCampo));
    FReceber->setGeometry(w - larguraReceber, yBotao, larguraReceber, Escala(AlturaBotao));

    const int larguraImprimir = Escala(180);
    FImprimir->setGeometry(w - larguraImprimir, yBotao, larguraImprimir, Escala(AlturaBotao));
    const int larguraNova = Escala(120);
    FNova->setGeometry(w - larguraImprimir - espaco - larguraNova, yBotao, larguraNova,
                       Escala(AlturaBotao));

    // With the heights above, the list ends at 352 over the form, at 446 over the print button and
    // at 500 otherwise. isVisibleTo gives the right answer even while the panel itself is hidden.
    int fundo = h;
    if (FNome->isVisibleTo(this))
        fundo = yTaxa - espaco;
    else if (FImprimir->isVisibleTo(this))
        fundo = yBotao - espaco;
    FLista->setGeometry(0, 0, w, std::max(0, fundo));
    FVazio->setGeometry(0, 0, w, Escala(40));
}

void TPainelTaxas::Selecionar(int AIndice) {
    FLista->SetSelecionado(AIndice);
    AtualizarEstado();
}

void TPainelTaxas::NovaTaxa() {
    FLista->SetSelecionado(-1);
    AtualizarEstado();
    FNome->setFocus();
}

void TPainelTaxas::ImprimirSelecionada() {
    const std::optional<TTaxa> taxa = Selecionada();
    if (!taxa)
        return;
    TRecibo recibo;
    recibo.Numero = taxa->Recibo;
    recibo.FormaPagamento = taxa->Forma;
    recibo.Taxa = taxa->Nome;
    recibo.Data = taxa->Data;
    recibo.Valor = taxa->Valor;
    Imprimir(recibo);
}

// Checks name, value and date in that order and stops at the first that fails, before the id or
// FEnviada is touched.
void TPainelTaxas::Receber() {
    const QString nome = FNome->Texto();
    if (nome.isEmpty()) {
        Avisar(*Contexto().Dialogos(),
               QStringLiteral("Escolha a taxa na lista ou escreva o nome dela."));
        FNome->setFocus();
        return;
    }
    Currency valor;
    if (!ConferirValor(FValor, QStringLiteral("o valor da taxa"), valor))
        return;
    TDate data;
    if (!ConferirData(data))
        return;
    TTaxa taxa;
    taxa.Nome = nome;
    taxa.Forma = FForma->Texto();
    taxa.Data = data;
    taxa.Valor = valor;
    // A fee of 50,00 that got no answer goes again under the same id; corrected to 60,00 it no
    // longer matches FEnviada and gets a new one.
    if (FEnviada && !MesmoPagamento(*FEnviada, taxa))
        FIdNova = TLote::NovoId();
    taxa.Id = FIdNova;
    FEnviada = taxa;
    const std::shared_ptr<IMensalidadeServico> servico = Contexto().Mensalidades();
    const QString socio = Socio().Id;
    Gravar([servico, socio, taxa] { return servico->ReceberTaxa(socio, taxa); },
           [this](const QString& ARecibo) {
               // Runs on success: the payment is closed, so the next needs a new id and an empty
               // form. Names are read again because a freely typed one may now be in the list.
               // After a failure all of this stays as it was, ready for a retry.
               FNumeroNovo = ARecibo;
               FIdNova = TLote::NovoId();
               FEnviada.reset();
               FNome->SetTexto(QString());
               FValor->SetTexto(QString());
               FNomesLidos = false;
           },
           [](const QString& ARecibo) {
               return QStringLiteral("Recibo %1 registrado.").arg(ARecibo);
           });
}

void TPainelTaxas::DesenharTaxa(QPainter& ACanvas, const QRect& AArea, int AIndice,
                                bool AMarcado) const {
    if (AIndice < 0 || AIndice >= FTaxas.size())
        return;
    const TTaxa& t = FTaxas[AIndice];
    const QRect caixa = AArea.adjusted(0, Escala(3), 0, -Escala(3));
    ACanvas.setRenderHint(QPainter::Antialiasing);
    PintarCaixa(ACanvas, caixa, Escala(8), AMarcado ? CorSelecao : CorBranca,
                AMarcado ? CorBordaSelecao : CorBorda);
    const QRect dentro = caixa.adjusted(Escala(14), 0, -Escala(14), 0);
    EscreverTexto(ACanvas, FormatarValor(t.Valor), dentro, ftUmaLinha | ftDireita | ftCentroV,
                  FonteTema(10, true), CorTexto);
    // The name sits above the middle line and the receipt details below it; both leave 100 units
    // on the right for the value.
    const int meio = dentro.top() + dentro.height() / 2;
    EscreverTexto(ACanvas, t.Nome,
                  QRect(dentro.left(), dentro.top(), std::max(0, dentro.width() - Escala(100)),
                        meio - dentro.top()),
                  ftUmaLinha | ftBaixo | ftReticencias, FonteTema(10, true), CorTexto);
    const QString numero =
        t.Recibo.isEmpty() ? QStringLiteral("Sem número") : QStringLiteral("Recibo ") + t.Recibo;
    EscreverTexto(ACanvas, QStringLiteral("%1   %2   %3").arg(numero, ExibirData(t.Data), t.Forma),
                  QRect(dentro.left(), meio + Escala(2), std::max(0, dentro.width() - Escala(100)),
                        dentro.bottom() - meio - Escala(2)),
                  ftUmaLinha | ftReticencias, FonteTema(9), CorApoio);
}
