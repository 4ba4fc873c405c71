#pragma once

// The member list of the members page: all members, or one chosen relation (a month's
// birthdays, defaulters, …) with month stepping and a summary line.

#include "members/uListaSocios.h"

#include <QDate>
#include <QString>

class TBotaoIcone;
class TCampoOpcao;

class TListaRelacoes : public TListaSocios {
public:
    TListaRelacoes(QWidget* APai, TContexto& AContexto);

    // The caption of the choice that shows every member.
    static const QString& Todos();

    // Rebuilds the options after a change of permissions.
    void Liberar();
    TCampoOpcao* Escolha() const { return FEscolha; }
    TRotulo* Resumo() const { return FResumo; }
    TBotaoIcone* Voltar() const { return FVoltar; }
    TBotaoIcone* Avancar() const { return FAvancar; }

protected:
    int Topo() const override;
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void Escolheu();

    TCampoOpcao* FEscolha;
    TBotaoIcone* FVoltar;
    TBotaoIcone* FAvancar;
    TRotulo* FResumo;
    QDate FMes;
};
