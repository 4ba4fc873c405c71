#pragma once

// The member list of the members page: all members, or one chosen relation (a month's
// birthdays, defaulters, …) with month stepping and a summary line.

#include "members/uListaSocios.h"

#include <QDate>
#include <QString>

class TBotaoIcone;
class TCampoOpcao;
class TRelacao;

class TListaRelacoes : public TListaSocios {
public:
    TListaRelacoes(QWidget* APai, TContexto& AContexto);

    // The caption of the choice that shows every member.
    static const QString& Todos();
    // "novembro de 2026".
    static QString TextoDoMes(const QDate& AMes);

    // The relation shown; none: all members.
    const TRelacao* Relacao() const { return FRelacao; }
    // Shows ARelacao from the current month and reloads (nothing when both are none).
    void SetRelacao(const TRelacao* ARelacao);
    // Rebuilds the options after a change of permissions; a relation no longer allowed goes
    // back to all members.
    void Liberar();
    // Moves the month shown by APasso months and reloads.
    void Avancar(int APasso);
    // The first day of the month shown.
    const QDate& Mes() const { return FMes; }

    TCampoOpcao* Escolha() const { return FEscolha; }
    TRotulo* Resumo() const { return FResumo; }
    TBotaoIcone* Voltar() const { return FVoltar; }
    TBotaoIcone* Proximo() const { return FAvancar; }

protected:
    int Topo() const override;
    TFonte Fonte(const QString& ATexto, const TSocioResumo& AUltimo) const override;
    void Linha(const TSocioResumo& ASocio, QString& ADescricao, QString& AAvatar, QString& ASelo,
               QColor& ACor) const override;
    QString MensagemVazia() const override;
    void DepoisDeCarregar() override;
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void Escolheu();
    bool PorMes() const;

    TCampoOpcao* FEscolha;
    TBotaoIcone* FVoltar;
    TBotaoIcone* FAvancar;
    TRotulo* FResumo;
    const TRelacao* FRelacao = nullptr;
    QDate FMes;
};
