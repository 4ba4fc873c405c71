/*
 * Lets the user pick months in the year grid to receive them, or consult a paid month to print its
 * receipt or reverse the payment. A load brings the member's months and receipts together; the
 * grid keeps the marks and the consulted month, and ReciboConsultado links that month to its
 * receipt. A change in the grid or the value field runs AtualizarEstado, which chooses between the
 * receiving and the consulting fields and ends in Organizar. Receber and Estornar hand their work
 * to the base's Gravar, whose reload comes back through Carregou.
 */
#include "fees/uPainelMeses.h"

#include "app/uContexto.h"
#include "fees/uGradeMeses.h"
#include "fees/uMensalidades.h"
#include "records/uServicos.h"
#include "ui/uCampos.h"
#include "ui/uMensagem.h"

#include <QDate>
#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int AnoMinimo = 1990;
constexpr int AnosAdiante = 5;
constexpr int MaximoDeMeses = 60;

constexpr int AlturaCampo = 64;
constexpr int AlturaBotao = 42;
constexpr int AlturaBarra = 36;
constexpr int AlturaResumo = 40;
constexpr int AlturaGrade = 228;
constexpr int Espaco = 8;

// ATexto in as many whole lines of ARotulo's width as fit its height, the last one ending with
// an ellipsis when the text goes on.
QString CaberNoRotulo(const QString& ATexto, const QLabel& ARotulo) {
    const QFontMetrics medidas(ARotulo.font());
    const int largura = std::max(1, ARotulo.width());
    auto cabe = [&](const QString& AParte) {
        return medidas.boundingRect(QRect(0, 0, largura, 100000), Qt::TextWordWrap, AParte)
                   .height() <= ARotulo.height();
    };
    if (cabe(ATexto))
        return ATexto;
    QStringList palavras = ATexto.split(QLatin1Char(' '));
    // Words go from the end until the rest fits: a text of five words that is too tall is tried
    // with four and the ellipsis, then with three. When even the first word with the ellipsis is
    // too tall, the whole text is cut by width to a single line.
    while (palavras.size() > 1) {
        palavras.removeLast();
        const QString parte = palavras.join(QLatin1Char(' ')) + QStringLiteral("…");
        if (cabe(parte))
            return parte;
    }
    return medidas.elidedText(ATexto, Qt::ElideRight, largura);
}

} // namespace

TPainelMeses::TPainelMeses(QWidget* APai, TContexto& AContexto)
    : TPainelCobranca(APai, AContexto), FVoltar(new TBotaoIcone(this, TIcone::SetaEsquerda)),
      FAvancar(new TBotaoIcone(this, TIcone::SetaDireita)),
      FAno(TRotulo::Novo(this, QString(), 13, CorTexto, true)),
      FMarcarAno(new TBotao(this, QStringLiteral("Marcar o ano"), ebSecundario)),
      FGrade(new TGradeMeses(this)), FResumo(TRotulo::Novo(this, QString(), 10, CorTexto, false)),
      FValor(new TCampoNumero(this, QStringLiteral("Valor do mês"))),
      FObservacao(new TCampo(this, QStringLiteral("Observação"))),
      FMotivo(new TCampo(this, QStringLiteral("Motivo, se for estornar"))),
      FEstornar(new TBotao(this, QStringLiteral("Estornar"), ebSecundario)),
      FImprimir(new TBotao(this, QStringLiteral("Imprimir recibo"), ebPrincipal)) {
    FVoltar->setToolTip(QStringLiteral("Ano anterior"));
    FAvancar->setToolTip(QStringLiteral("Próximo ano"));
    FVoltar->AoClicar = [this] { MudarAno(-1); };
    FAvancar->AoClicar = [this] { MudarAno(+1); };
    FAno->setAlignment(Qt::AlignCenter);
    FMarcarAno->AoClicar = [this] { FGrade->AlternarAno(); };
    FGrade->AoMudar = [this] { AtualizarEstado(); };
    FResumo->setWordWrap(true);
    FResumo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FValor->SetModo(mnRegistro);
    FValor->AoMudar = [this] { AtualizarEstado(); };
    FEstornar->AoClicar = [this] { Estornar(); };
    FImprimir->AoClicar = [this] { ImprimirConsultado(); };

    // Tab order: the year, the grid, what is received, then the buttons.
    QWidget::setTabOrder(FVoltar, FAvancar);
    QWidget::setTabOrder(FAvancar, FMarcarAno);
    QWidget::setTabOrder(FMarcarAno, FGrade);
    QWidget::setTabOrder(FGrade, FValor);
    QWidget::setTabOrder(FValor, FData);
    QWidget::setTabOrder(FData, FForma);
    QWidget::setTabOrder(FForma, FObservacao);
    QWidget::setTabOrder(FObservacao, FReceber);
    QWidget::setTabOrder(FReceber, FMotivo);
    QWidget::setTabOrder(FMotivo, FEstornar);
    QWidget::setTabOrder(FEstornar, FImprimir);
    // Called once all the widgets exist, this hides them until a member is loaded. The base
    // constructor can't do it, because the override isn't reached from there.
    AtualizarEstado();
}

void TPainelMeses::Abrir(const TSocio& ASocio) {
    // What belongs to the previous member is cleared before the base starts the load. The value
    // must be empty for Carregou to fill in the new member's last value, and a leftover receipt
    // number would make it look for another member's receipt.
    FGrade->Exibir(TMeses());
    FGrade->SetAno(QDate::currentDate().year());
    FObservacao->SetTexto(QString());
    FValor->SetTexto(QString());
    FNumeroNovo.clear();
    TPainelCobranca::Abrir(ASocio);
}

void TPainelMeses::Carregar() {
    const std::shared_ptr<IMensalidadeServico> mensalidades = Contexto().Mensalidades();
    const std::shared_ptr<IReciboServico> recibos = Contexto().Recibos();
    const QString id = Socio().Id;
    Ler<TCarga>(
        [mensalidades, recibos, id] {
            TCarga carga;
            carga.Meses = mensalidades->DoSocio(id);
            carga.Recibos = recibos->DoSocio(id);
            return carga;
        },
        [this](TCarga ACarga) { Carregou(std::move(ACarga)); });
}

void TPainelMeses::Carregou(TCarga ACarga) {
    // The receipts are stored before the grid is filled, because a change raised by the grid runs
    // AtualizarEstado, which looks up the consulted month's receipt in FRecibos.
    FRecibos = std::move(ACarga.Recibos);
    FMotivo->SetTexto(QString());
    const Currency ultimo = ACarga.Meses.UltimoValor();
    // Filled only when empty, so a value the user typed survives the reload after a write.
    if (FValor->Texto().isEmpty() && ultimo.Positivo())
        FValor->SetTexto(FormatarDecimal(ultimo, 2));
    FGrade->SetRecebe(Recebe());
    FGrade->Exibir(ACarga.Meses);
    if (!FNumeroNovo.isEmpty()) {
        // The new receipt shown ready to print: its last month, in its year.
        for (const TRecibo& recibo : FRecibos) {
            if (recibo.Numero != FNumeroNovo || recibo.Meses.isEmpty())
                continue;
            const QString ultimoMes = *std::max_element(recibo.Meses.cbegin(), recibo.Meses.cend());
            FGrade->SetAno(AnoDaReferencia(ultimoMes));
            FGrade->Consultar(ultimoMes);
            break;
        }
    }
    FNumeroNovo.clear();
    TPainelCobranca::Carregou();
}

void TPainelMeses::MudarAno(int APasso) {
    // At either end the arrow leaves the year as it is: in 2025, a step forward from 2030 gives
    // 2031 and is clamped back to 2030.
    const int ano =
        std::clamp(FGrade->Ano() + APasso, AnoMinimo, QDate::currentDate().year() + AnosAdiante);
    FGrade->SetAno(ano);
}

// Returns zero for an unreadable, non-positive or too large value instead of giving a notice,
// because AtualizarEstado calls it at each change of the field. Receber uses ConferirValor when
// the user has to be told.
Currency TPainelMeses::ValorDoMes() const {
    const std::optional<Currency> valor = LerValor(FValor);
    if (!valor || !valor->Positivo() || *valor >= Currency::DeReais(1000000))
        return Currency();
    return valor->ArredondarCentavos();
}

std::optional<TRecibo> TPainelMeses::ReciboConsultado() const {
    // The link is the consulted payment's entry in the receipt's own list, so when one receipt
    // lists several payments, consulting the month of each finds that same receipt. With no match
    // the result is empty, and callers must expect it.
    const QString recebimento = FGrade->RecebimentoConsultado();
    if (recebimento.isEmpty())
        return std::nullopt;
    for (const TRecibo& recibo : FRecibos)
        if (recibo.Recebimentos.contains(recebimento))
            return recibo;
    return std::nullopt;
}

// The first case that applies wins: the consulted receipt, a consulted month without one, the
// marked months, then a hint that depends on whether the user may receive. A receipt with no
// number starts at its value, without the "Recibo" part.
QString TPainelMeses::TextoDoResumo() const {
    if (const std::optional<TRecibo> recibo = ReciboConsultado()) {
        QStringList meses = recibo->Meses;
        std::sort(meses.begin(), meses.end());
        return QStringLiteral("%1%2, %3 em %4: %5")
            .arg(recibo->Numero.isEmpty()
                     ? QString()
                     : QStringLiteral("Recibo ") + recibo->Numero + QStringLiteral(", "),
                 FormatarValor(recibo->Valor), recibo->FormaPagamento, ExibirData(recibo->Data),
                 MesesPorExtenso(meses));
    }
    if (!FGrade->Consultado().isEmpty())
        return QStringLiteral("O recibo deste pagamento não foi encontrado.");
    if (!FGrade->Marcados().isEmpty())
        return MesesPorExtenso(FGrade->Marcados());
    if (FGrade->Recebe())
        return QStringLiteral(
            "Clique nos meses que o sócio vai pagar, ou num mês pago para ver o recibo.");
    return QStringLiteral("Clique num mês pago para ver o recibo.");
}

void TPainelMeses::AtualizarEstado() {
    // The base goes first because it shows the date, the form and the button whenever the panel is
    // loaded and the user may receive; the lines below hide them again while a paid month is
    // consulted.
    TPainelCobranca::AtualizarEstado();
    const bool carregado = Carregado();
    const bool consultando = carregado && !FGrade->Consultado().isEmpty();
    const bool recebendo = carregado && FGrade->Recebe() && !consultando;

    for (QWidget* w : std::initializer_list<QWidget*>{FVoltar, FAvancar, FAno, FGrade, FResumo})
        w->setVisible(carregado);
    FMarcarAno->setVisible(carregado && FGrade->Recebe() && FGrade->TemAReceber());
    FMarcarAno->SetCaption(FGrade->AnoMarcado() ? QStringLiteral("Desmarcar o ano")
                                                : QStringLiteral("Marcar o ano"));
    FAno->setText(QString::number(FGrade->Ano()));
    const QString resumo = TextoDoResumo();
    // The label may show the text cut short by Organizar, so the whole of it is kept in the
    // accessible name and the tooltip.
    FResumo->setAccessibleName(resumo);
    FResumo->setToolTip(resumo);

    for (QWidget* w : std::initializer_list<QWidget*>{FData, FForma, FValor, FObservacao, FReceber})
        w->setVisible(recebendo);
    FReceber->setEnabled(!FGrade->Marcados().isEmpty() && !Ocupado());
    const Currency total = FGrade->Total(ValorDoMes());
    FReceber->SetCaption(total.Positivo() ? QStringLiteral("Receber ") + FormatarValor(total)
                                          : QStringLiteral("Receber"));
    // FImprimir takes the same place as FReceber in Organizar, which works because FReceber is
    // hidden while a month is consulted.
    FImprimir->setVisible(ReciboConsultado().has_value());
    FMotivo->setVisible(consultando && FGrade->Recebe());
    FEstornar->setVisible(consultando && FGrade->Recebe());
    Organizar();
}

void TPainelMeses::Organizar() {
    const int w = width();
    const int h = height();
    FVoltar->setGeometry(0, 0, Escala(34), Escala(AlturaBarra));
    FAno->setGeometry(Escala(34), 0, Escala(60), Escala(AlturaBarra));
    FAvancar->setGeometry(Escala(94), 0, Escala(34), Escala(AlturaBarra));
    FMarcarAno->setGeometry(w - Escala(150), 0, Escala(150), Escala(AlturaBarra));

    // Rows are placed from the bottom up and the grid takes what is left, up to AlturaGrade. At
    // scale 1 and a height of 400, yBaixo is 336, yLinha 264 and yResumo 216, so the grid gets 216
    // - 8 - 48 = 160. At 500 there would be 260 and it stops at 228; in a very low panel the clamp
    // gives 0 instead of a negative height.
    const int yBaixo = h - Escala(AlturaCampo);
    const int yBotao = h - Escala(AlturaBotao);
    const int yLinha = yBaixo - Escala(Espaco) - Escala(AlturaCampo);
    const int yResumo = yLinha - Escala(Espaco) - Escala(AlturaResumo);

    const int topoGrade = Escala(AlturaBarra) + Escala(12);
    FGrade->setGeometry(0, topoGrade, w,
                        std::clamp(yResumo - Escala(Espaco) - topoGrade, 0, Escala(AlturaGrade)));
    FResumo->setGeometry(0, yResumo, w, Escala(AlturaResumo));
    FResumo->setText(CaberNoRotulo(TextoDoResumo(), *FResumo));

    const int larguraValor = Escala(86);
    const int larguraData = Escala(110);
    const int espaco = Escala(12);
    FValor->setGeometry(0, yLinha, larguraValor, Escala(AlturaCampo));
    FData->setGeometry(larguraValor + espaco, yLinha, larguraData, Escala(AlturaCampo));
    const int xForma = larguraValor + larguraData + 2 * espaco;
    FForma->setGeometry(xForma, yLinha, std::max(0, w - xForma), Escala(AlturaCampo));

    const int larguraBotao = Escala(180);
    FObservacao->setGeometry(0, yBaixo, std::max(0, w - larguraBotao - espaco),
                             Escala(AlturaCampo));
    FReceber->setGeometry(w - larguraBotao, yBotao, larguraBotao, Escala(AlturaBotao));
    FImprimir->setGeometry(w - larguraBotao, yBotao, larguraBotao, Escala(AlturaBotao));

    const int larguraEstornar = Escala(112);
    FMotivo->setGeometry(0, yLinha, std::max(0, w - larguraEstornar - espaco), Escala(AlturaCampo));
    FEstornar->setGeometry(w - larguraEstornar, yLinha + Escala(AlturaCampo - AlturaBotao),
                           larguraEstornar, Escala(AlturaBotao));
}

void TPainelMeses::Receber() {
    IDialogos& dialogos = *Contexto().Dialogos();
    if (FGrade->Marcados().isEmpty())
        return;
    // May be zero here. That is accepted when no marked month is free, as nothing is then charged
    // by the month's value.
    Currency valor = ValorDoMes();
    // Months with a document charge their balance; only free months need the month's value.
    if (FGrade->TemLivre() &&
        !ConferirValor(FValor, QStringLiteral("o valor da mensalidade"), valor))
        return;
    TDate data;
    if (!ConferirData(data))
        return;
    if (FGrade->Marcados().size() > MaximoDeMeses) {
        Avisar(dialogos, QStringLiteral("Um recibo leva até 60 meses. Receba em duas vezes."));
        return;
    }
    TPedidoMeses pedido;
    pedido.SocioId = Socio().Id;
    pedido.Meses = FGrade->Marcados();
    pedido.ValorDoMes = valor;
    // Computed from the same marks and value as the button's caption, so the request carries the
    // amount the user read on it.
    pedido.Total = FGrade->Total(valor);
    pedido.Data = data;
    pedido.Forma = FForma->Texto();
    pedido.Observacao = FObservacao->Texto();
    const std::shared_ptr<IMensalidadeServico> servico = Contexto().Mensalidades();
    Gravar([servico, pedido] { return servico->Receber(pedido); },
           [this](const QString& ARecibo) {
               // Kept for Carregou: Gravar starts the reload right after this, and the new receipt
               // is then opened ready to print. The note is cleared here and not earlier, so a
               // failed write leaves it in place.
               FNumeroNovo = ARecibo;
               FObservacao->SetTexto(QString());
           },
           [](const QString& ARecibo) {
               return QStringLiteral("Recibo %1 registrado.").arg(ARecibo);
           });
}

void TPainelMeses::Estornar() {
    // A consulted month is enough to go on: when its receipt isn't found the payment can still be
    // reversed, with a more general question.
    if (Ocupado() || FGrade->Consultado().isEmpty())
        return;
    IDialogos& dialogos = *Contexto().Dialogos();
    const QString motivo = FMotivo->Texto();
    if (motivo.isEmpty()) {
        Avisar(dialogos, QStringLiteral("Escreva o motivo do estorno."));
        FMotivo->setFocus();
        return;
    }
    const std::optional<TRecibo> recibo = ReciboConsultado();
    QString pergunta = recibo ? QStringLiteral("Estornar %1, %2?")
                                    .arg(FormatarValor(recibo->Valor), recibo->Descricao())
                              : QStringLiteral("Estornar este pagamento?");
    pergunta +=
        QStringLiteral(" Os meses voltam a ficar sem pagamento e o caixa registra a saída.");
    if (!Confirmar(dialogos, pergunta))
        return;
    const std::shared_ptr<IMensalidadeServico> servico = Contexto().Mensalidades();
    const QString socio = Socio().Id;
    const QString referencia = FGrade->Consultado();
    const QString recebimento = FGrade->RecebimentoConsultado();
    Gravar(
        [servico, socio, referencia, recebimento, motivo] {
            servico->Estornar(socio, referencia, recebimento, motivo);
            // Gravar expects a text from the work; a reversal has none to give, so the outcome
            // shown ignores it.
            return QString();
        },
        {}, [](const QString&) { return QStringLiteral("Pagamento estornado."); });
}

void TPainelMeses::ImprimirConsultado() {
    if (const std::optional<TRecibo> recibo = ReciboConsultado())
        Imprimir(*recibo);
}
