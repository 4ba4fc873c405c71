/*
 * Extends the member list with a choice of relations and, for those that go by month, buttons to
 * step through months. FRelacao and FMes decide what is shown: null means the plain list, and each
 * override then defers to TListaSocios. Choosing, stepping or losing permission changes that state
 * and calls Atualizar; Fonte supplies the rows, and DepoisDeCarregar writes the summary from the
 * loaded items.
 */
#include "members/uListaRelacoes.h"

#include "app/uContexto.h"
#include "lists/uRelacoes.h"
#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"

namespace {

// FMes is kept on day 1, so months compare with a plain == and addMonths has no day to shorten, as
// it would from the 31st.
QDate InicioDoMes(const QDate& AData) {
    return QDate(AData.year(), AData.month(), 1);
}

} // namespace

TListaRelacoes::TListaRelacoes(QWidget* APai, TContexto& AContexto)
    : TListaSocios(APai, AContexto),
      FEscolha(new TCampoOpcao(this, QStringLiteral("Mostrar"), {Todos()})),
      FVoltar(new TBotaoIcone(this, TIcone::SetaEsquerda)),
      FAvancar(new TBotaoIcone(this, TIcone::SetaDireita)),
      FResumo(TRotulo::Novo(this, QString(), 11, CorTexto, true)),
      FMes(InicioDoMes(QDate::currentDate())) {
    FEscolha->SetObrigatorio(true);
    FEscolha->SetTexto(Todos());
    FEscolha->AoMudar = [this] { Escolheu(); };
    FVoltar->setToolTip(QStringLiteral("Mês anterior"));
    FVoltar->AoClicar = [this] { Avancar(-1); };
    FVoltar->hide();
    FAvancar->setToolTip(QStringLiteral("Próximo mês"));
    FAvancar->AoClicar = [this] { Avancar(1); };
    FAvancar->hide();
    FResumo->setAlignment(Qt::AlignCenter);
    FResumo->hide();
    setTabOrder(FEscolha, Cartoes());
    Liberar();
    Organizar();
}

// Both label and value: Escolheu recognises the plain list by comparing with this text.
const QString& TListaRelacoes::Todos() {
    static const QString todos = QStringLiteral("Todos os sócios");
    return todos;
}

QString TListaRelacoes::TextoDoMes(const QDate& AMes) {
    return QStringLiteral("%1 de %2").arg(NomeDoMes(AMes.month())).arg(AMes.year());
}

bool TListaRelacoes::PorMes() const {
    return FRelacao != nullptr && FRelacao->PorMes();
}

// Refills the choices from the session's permissions. If the current relation is no longer among
// them, the list returns to all members; with none chosen there is nothing to lose. Relations are
// compared by address, not by title.
void TListaRelacoes::Liberar() {
    QStringList opcoes{Todos()};
    bool continua = FRelacao == nullptr;
    for (const TRelacao* relacao :
         Servicos().EmRelacao()->Relacoes().Liberadas(*Servicos().Sessao())) {
        opcoes << relacao->Titulo();
        continua = continua || relacao == FRelacao;
    }
    FEscolha->SetOpcoes(opcoes);
    if (!continua)
        SetRelacao(nullptr);
}

void TListaRelacoes::Escolheu() {
    const QString titulo = FEscolha->Texto();
    SetRelacao(titulo == Todos() ? nullptr : Servicos().EmRelacao()->Relacoes().Achar(titulo));
}

// FRelacao is set first because PorMes, Topo and Fonte read it. Going from no relation to none
// does nothing, but choosing the same relation again reloads it and returns to the current month.
void TListaRelacoes::SetRelacao(const TRelacao* ARelacao) {
    if (ARelacao == nullptr && FRelacao == nullptr)
        return;
    FRelacao = ARelacao;
    FMes = InicioDoMes(QDate::currentDate());
    FEscolha->SetTexto(ARelacao != nullptr ? ARelacao->Titulo() : Todos());
    FVoltar->setVisible(PorMes());
    FAvancar->setVisible(PorMes());
    FResumo->clear();
    FResumo->setVisible(ARelacao != nullptr);
    Esvaziar();
    Organizar();
    Atualizar();
}

void TListaRelacoes::Avancar(int APasso) {
    FMes = FMes.addMonths(APasso);
    Atualizar();
}

// The extra 40 units hold the month row, whose buttons end at 84 + 36 = 120.
int TListaRelacoes::Topo() const {
    return Escala(FRelacao != nullptr ? 126 : 86);
}

// The work captures the relation, month and text by value, so later choices don't alter a load
// already created. AUltimo is unused for a relation: Listar's result goes into a single batch.
TListaSocios::TFonte TListaRelacoes::Fonte(const QString& ATexto,
                                           const TSocioResumo& AUltimo) const {
    if (FRelacao == nullptr)
        return TListaSocios::Fonte(ATexto, AUltimo);
    // The catalogue lives as long as the service the work holds.
    return [servico = Servicos().EmRelacao(), relacao = FRelacao, mes = FMes, ATexto] {
        TLoteSocios lote;
        lote.Itens = servico->Listar(*relacao, mes, ATexto);
        return lote;
    };
}

void TListaRelacoes::Linha(const TSocioResumo& ASocio, QString& ADescricao, QString& AAvatar,
                           QString& ASelo, QColor& ACor) const {
    TListaSocios::Linha(ASocio, ADescricao, AAvatar, ASelo, ACor);
    if (FRelacao == nullptr)
        return;
    const QString apoio = FRelacao->Apoio(ASocio, FMes);
    // An empty support text keeps the description the base class wrote.
    if (!apoio.isEmpty())
        ADescricao = apoio;
    if (!PorMes() || !ASocio.Nascimento.isValid())
        return;
    AAvatar = QString::number(ASocio.Nascimento.day());
    const QDate hoje = QDate::currentDate();
    // Only the day is compared, so this counts on the listed members having their birthday in
    // FMes. The month test keeps "Hoje" off the same day in other months.
    if (FMes == InicioDoMes(hoje) && ASocio.Nascimento.day() == hoje.day()) {
        ASelo = QStringLiteral("Hoje");
        ACor = CorDestaque;
    }
}

QString TListaRelacoes::MensagemVazia() const {
    if (PorMes())
        return QStringLiteral("Ninguém em ") + TextoDoMes(FMes) + QLatin1Char('.');
    return TListaSocios::MensagemVazia();
}

void TListaRelacoes::DepoisDeCarregar() {
    if (FRelacao == nullptr)
        return;
    // Counts the loaded items: 1 reads "1 sócio", while 0 and 2 take the plural.
    const int n = static_cast<int>(Itens().size());
    if (PorMes())
        FResumo->setText(QStringLiteral("%1 (%2)").arg(TextoDoMes(FMes)).arg(n));
    else
        FResumo->setText(QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("sócio")
                                                                   : QStringLiteral("sócios")));
}

void TListaRelacoes::resizeEvent(QResizeEvent* AEvento) {
    TListaSocios::resizeEvent(AEvento);
    const int w = width();
    FEscolha->setGeometry(Escala(12), Escala(10), std::max(0, w - Escala(24)), Escala(64));
    FVoltar->setGeometry(Escala(12), Escala(84), Escala(34), Escala(36));
    FAvancar->setGeometry(w - Escala(46), Escala(84), Escala(34), Escala(36));
    // Fits between the buttons: the left one ends at 46 and the right one starts at w - 46,
    // leaving 2 units on each side.
    FResumo->setGeometry(Escala(48), Escala(91), std::max(0, w - Escala(96)), Escala(26));
}
