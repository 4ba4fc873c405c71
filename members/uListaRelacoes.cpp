#include "members/uListaRelacoes.h"

#include "ui/uCampos.h"
#include "ui/uListaCartoes.h"

TListaRelacoes::TListaRelacoes(QWidget* APai, TContexto& AContexto)
    : TListaSocios(APai, AContexto),
      FEscolha(new TCampoOpcao(this, QStringLiteral("Mostrar"), {Todos()})),
      FVoltar(new TBotaoIcone(this, TIcone::SetaEsquerda)),
      FAvancar(new TBotaoIcone(this, TIcone::SetaDireita)),
      FResumo(TRotulo::Novo(this, QString(), 11, CorTexto, true)) {
    const QDate hoje = QDate::currentDate();
    FMes = QDate(hoje.year(), hoje.month(), 1);
    FEscolha->SetObrigatorio(true);
    FEscolha->SetTexto(Todos());
    FEscolha->AoMudar = [this] { Escolheu(); };
    FVoltar->hide();
    FAvancar->hide();
    FResumo->setAlignment(Qt::AlignCenter);
    FResumo->hide();
    setTabOrder(FEscolha, Cartoes());
    Liberar();
    Organizar();
}

const QString& TListaRelacoes::Todos() {
    static const QString todos = QStringLiteral("Todos os sócios");
    return todos;
}

void TListaRelacoes::Liberar() {
    FEscolha->SetOpcoes({Todos()});
}

void TListaRelacoes::Escolheu() {
    FEscolha->SetTexto(Todos());
}

int TListaRelacoes::Topo() const {
    return Escala(86);
}

void TListaRelacoes::resizeEvent(QResizeEvent* AEvento) {
    TListaSocios::resizeEvent(AEvento);
    const int w = width();
    FEscolha->setGeometry(Escala(12), Escala(10), std::max(0, w - Escala(24)), Escala(64));
    FVoltar->setGeometry(Escala(12), Escala(84), Escala(34), Escala(36));
    FAvancar->setGeometry(w - Escala(46), Escala(84), Escala(34), Escala(36));
    FResumo->setGeometry(Escala(48), Escala(91), std::max(0, w - Escala(96)), Escala(26));
}
