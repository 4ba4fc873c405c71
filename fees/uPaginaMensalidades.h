#pragma once

// The fees page ("Mensalidades"): the member list on the left; on the card to the right the
// chosen member's name and two tabs, the months panel and the fees panel. While a panel writes
// (a receipt, a reversal, a fee) the list, the tabs and every change of member wait for it, so
// its outcome is always shown for the member it was made for.

#include "app/uPagina.h"
#include "platform/uDialogos.h"
#include "records/uModelos.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TAbas;
class TBuscaSocio;
class TPainelCobranca;
class TPainelMeses;
class TPainelTaxas;

class TPaginaMensalidades : public TPagina {
public:
    TPaginaMensalidades(QWidget* APai, TContexto& AContexto);
    ~TPaginaMensalidades() override;

    // Unless a panel is busy: the list again with an empty filter, focused, and the member
    // brought by Trazer loaded.
    void Mostrar() override;
    // True while either panel writes.
    bool Pendente() const override { return Ocupado(); }
    bool Ocupada() const override { return Ocupado(); }
    TListaSocios* ListaVisivel() const override;
    std::optional<TSocioResumo> SocioAtual() const override;
    // The member that came along is brought; an intent of the months or fees picks its tab.
    // Ignored while a panel is busy.
    void Receber(const TChegada& AChegada) override;
    bool Carregando() const override;
    void MostrarFalha(const EErro& AErro) override;

    // Brings a member from elsewhere: loaded now when the page is visible, else when shown.
    void Trazer(const TSocioResumo& ASocio);
    // Tab "Taxas" when true, "Mensalidades" when false.
    void MostrarTaxas(bool ATaxas);
    // Loads a member as a choice in the list does (nothing while a panel is busy).
    void Escolher(const QString& AId, const QString& ANome);

    // Either panel is writing.
    bool Ocupado() const;
    // The member shown (no id when none).
    const TSocio& Atual() const { return FSocio; }
    TBuscaSocio* Lista() const { return FSocios; }
    TRotulo* Nome() const { return FNome; }
    TRotulo* Aviso() const { return FAviso; }
    TAbas* Abas() const { return FAbas; }
    TPainelMeses* Meses() const { return FMeses; }
    TPainelTaxas* Taxas() const { return FTaxas; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    TPainelCobranca* PainelAtual() const;
    void Carregou(const TSocio& ASocio);
    void AbrirAba();
    void MudouOcupacao();
    void Gravou(const QString& AResultado);
    void AtualizarVista();
    void Organizar();

    TBuscaSocio* FSocios;
    TCartao* FCartao;
    TRotulo* FNome;
    TRotulo* FAviso;
    TAbas* FAbas;
    TPainelMeses* FMeses;
    TPainelTaxas* FTaxas;
    TSocio FSocio;
    std::optional<TSocioResumo> FTrazido;
    bool FCarregando = false;
};

// The capture command's fees screens, as the session sees them for a member with a paid month
// (one with a fee, too, when there is one): months marked across two years
// ("mensalidades-meses"), a consulted paid month with its receipt summary
// ("mensalidades-recibo"), the reversal question ("mensalidades-estorno"), the fees tab
// ("mensalidades-taxas") and the page of a user who may see but not receive
// ("mensalidades-consulta"); AGravar writes one picture under the name given. Beside them in
// APasta the receipt of the consulted month as "recibo-mensalidade.pdf" and that of a fee as
// "recibo-taxa.pdf". Nothing is written to the store: the marks and the question are shown,
// not carried out. Raises EErro when a screen cannot be made.
void CapturarMensalidades(
    const std::shared_ptr<ISessao>& ASessao, const std::shared_ptr<IDialogos>& ADialogos,
    const QString& APasta,
    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
