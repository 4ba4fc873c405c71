#pragma once

// The months panel of the fees page: the month grid of one year with its arrows, the fields to
// receive the marked months under one receipt, and, for a consulted paid month, its receipt
// summary, the reprint and the reversal.

#include "fees/uPainelCobranca.h"

class TBotaoIcone;
class TCampo;
class TGradeMeses;

class TPainelMeses : public TPainelCobranca {
public:
    struct TCarga {
        TMeses Meses;
        QList<TRecibo> Recibos;
    };

    TPainelMeses(QWidget* APai, TContexto& AContexto);

    void Abrir(const TSocio& ASocio) override;

    TGradeMeses* Grade() const { return FGrade; }
    TCampoNumero* Valor() const { return FValor; }
    TCampo* Observacao() const { return FObservacao; }
    TCampo* Motivo() const { return FMotivo; }
    TBotao* BotaoEstornar() const { return FEstornar; }
    TBotao* BotaoImprimir() const { return FImprimir; }
    TBotao* BotaoMarcarAno() const { return FMarcarAno; }
    TBotaoIcone* BotaoVoltar() const { return FVoltar; }
    TBotaoIcone* BotaoAvancar() const { return FAvancar; }
    TRotulo* RotuloAno() const { return FAno; }
    TRotulo* Resumo() const { return FResumo; }
    const QList<TRecibo>& Recibos() const { return FRecibos; }

    // The year shown moved by APasso, kept within 1990 and five years ahead.
    void MudarAno(int APasso);
    // "Valor do mês" above 0 and below 1.000.000, rounded to cents; otherwise 0.
    Currency ValorDoMes() const;
    // The receipt of the consulted month, if it is among the member's receipts.
    std::optional<TRecibo> ReciboConsultado() const;
    QString TextoDoResumo() const;
    // "Estornar": the reason, the question, the reversal.
    void Estornar();
    // "Imprimir recibo": the consulted receipt.
    void ImprimirConsultado();

protected:
    void Carregar() override;
    void Receber() override;
    void AtualizarEstado() override;
    void Organizar() override;

private:
    void Carregou(TCarga ACarga);

    TBotaoIcone* FVoltar;
    TBotaoIcone* FAvancar;
    TRotulo* FAno;
    TBotao* FMarcarAno;
    TGradeMeses* FGrade;
    TRotulo* FResumo;
    TCampoNumero* FValor;
    TCampo* FObservacao;
    TCampo* FMotivo;
    TBotao* FEstornar;
    TBotao* FImprimir;
    QList<TRecibo> FRecibos;
    QString FNumeroNovo;
};
