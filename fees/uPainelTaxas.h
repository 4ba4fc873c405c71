#pragma once

// The fees panel of the fees page: the member's other fees as cards, a form to receive a new
// one, and the reprint of a chosen fee's receipt.

#include "fees/uPainelCobranca.h"

class TListaCartoes;

class TPainelTaxas : public TPainelCobranca {
public:
    struct TCarga {
        QList<TTaxa> Taxas;
        std::optional<QStringList> Nomes; // read only when they were not yet
    };

    TPainelTaxas(QWidget* APai, TContexto& AContexto);

    void Abrir(const TSocio& ASocio) override;

    TListaCartoes* Lista() const { return FLista; }
    TRotulo* Vazio() const { return FVazio; }
    TCampoOpcao* Nome() const { return FNome; }
    TCampoNumero* Valor() const { return FValor; }
    const QList<TTaxa>& Taxas() const { return FTaxas; }
    TBotao* BotaoNova() const { return FNova; }
    TBotao* BotaoImprimir() const { return FImprimir; }
    // The id the next receipt goes with.
    const QString& IdNova() const { return FIdNova; }

    // The selected fee, if any.
    std::optional<TTaxa> Selecionada() const;
    // Selects fee AIndice as a click on its card does (-1: none).
    void Selecionar(int AIndice);
    // "Nova taxa": no selection, the form back, "Taxa" focused.
    void NovaTaxa();
    // "Imprimir recibo": the selected fee's receipt.
    void ImprimirSelecionada();

protected:
    void Carregar() override;
    void Receber() override;
    void AtualizarEstado() override;
    void Organizar() override;

private:
    void Carregou(TCarga ACarga);
    void DesenharTaxa(QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) const;

    TListaCartoes* FLista;
    TRotulo* FVazio;
    TCampoOpcao* FNome;
    TCampoNumero* FValor;
    QList<TTaxa> FTaxas;
    bool FNomesLidos = false;
    QString FIdNova;
    // The fee last sent that did not come back as received: sent again unchanged it keeps its
    // id (the ledger then answers with the receipt it may already hold); changed, it is another
    // payment and takes a new id.
    std::optional<TTaxa> FEnviada;
    TBotao* FNova;
    TBotao* FImprimir;
    QString FNumeroNovo;
};
