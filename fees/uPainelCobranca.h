#pragma once

// The base of the fees page's billing panels: the member, the payment date and form, "Receber",
// a background runner and the busy state. All store work goes through the fee service in the
// panel's runner; receipts print through the built-in receipt document.

#include "app/uTarefa.h"
#include "documents/uDocumentos.h"
#include "records/uMeses.h"
#include "records/uModelos.h"
#include "ui/uComponentes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TBotao;
class TCampoMascara;
class TCampoNumero;
class TCampoOpcao;
class TContexto;
class TRelatorio;

class TPainelCobranca : public TFaixa {
public:
    TPainelCobranca(QWidget* APai, TContexto& AContexto);
    // Frees the runner first: a late delivery must find nothing of the panel.
    ~TPainelCobranca() override;

    // Keeps the member, sets the date to today and the form to "Dinheiro", reloads.
    virtual void Abrir(const TSocio& ASocio);
    // Drops the pending work and the member.
    void Fechar();

    // Raised when the busy state changes.
    std::function<void()> AoOcupar;
    // Raised after a write and its reload were started, with the outcome as the user reads it.
    std::function<void(const QString& AResultado)> AoGravar;
    // Shows a prepared receipt; by default the preview window (print or save as PDF) through
    // the context's dialogs. Tests and the capture command put their own.
    std::function<void(const TRelatorio& ARelatorio)> AoMostrar;

    const TSocio& Socio() const { return FSocio; }
    // From the start of a write to its completion or failure.
    bool Ocupado() const { return FOcupado; }
    bool Carregado() const { return FCarregado; }
    // A load or a receipt being printed is on its way.
    bool Esperando() const { return FEsperando; }
    TCampoMascara* Data() const { return FData; }
    TCampoOpcao* Forma() const { return FForma; }
    TBotao* BotaoReceber() const { return FReceber; }

    // Prints ARecibo of the panel's member: the entity is read in the runner, then the
    // receipt document is prepared and shown.
    void Imprimir(const TRecibo& ARecibo);
    // "Receber": the panel's receipt, after its checks (nothing while busy).
    void ClicouReceber();

protected:
    virtual void Carregar() = 0;
    virtual void Receber() = 0;
    // The fields' visibility and enabling after the base state.
    virtual void AtualizarEstado();
    virtual void Organizar() = 0;

    // Marks not loaded and starts the panel's load.
    void Recarregar();
    // Marks loaded, updates the state and the layout.
    void Carregou();
    // Runs a load in the runner; ACarregou on the interface thread.
    template <typename T> void Ler(std::function<T()> ALer, std::function<void(T)> ACarregou) {
        FEsperando = true;
        FExecutor->Executar<T>(std::move(ALer), [this, ACarregou](T AValor) {
            FEsperando = false;
            ACarregou(std::move(AValor));
        });
    }
    // The common path of every write: busy, the work in the runner, then (on success) the
    // relation cache renewed, AConcluiu with the work's text, a reload and AoGravar with
    // AResultado of that text. A failure is shown and the panel reloads.
    void Gravar(std::function<QString()> ATrabalho,
                std::function<void(const QString& ATexto)> AConcluiu,
                std::function<QString(const QString& ATexto)> AResultado);
    // The payment date typed, after today or unreadable refused with a notice.
    bool ConferirData(TDate& AData);
    // An amount of ACampo from 0,01 to below 1.000.000, rounded to cents; otherwise a notice
    // naming ANome and the field focused.
    bool ConferirValor(TCampoNumero* ACampo, const QString& ANome, Currency& AValor);
    // The amount of a field as the office types it (dots grouping thousands or marking the
    // decimals by the record rule), or none.
    static std::optional<Currency> LerValor(const TCampoNumero* ACampo);
    bool Recebe() const;

    TContexto& Contexto() const { return *FContexto; }
    void resizeEvent(QResizeEvent* AEvento) override;

    TCampoMascara* FData;
    TCampoOpcao* FForma;
    TBotao* FReceber;

private:
    void SetOcupado(bool AOcupado);
    void Falhou(const EErro& AErro);
    void Mostrar(const TRecibo& ARecibo, const TEntidade& AEntidade);

    TContexto* FContexto;
    std::unique_ptr<TExecutor> FExecutor;
    TSocio FSocio;
    // What the user typed for the receipt's blank fields, offered again at the next print.
    TComplementos FComplementos;
    bool FOcupado = false;
    bool FCarregado = false;
    bool FEsperando = false;
};
