#pragma once

// The entity page: the association's own data (identification, contact and address,
// management, closed season) in the record editor, its logo, and the ordinance of its city
// looked up from the list and copied into the record.

#include "entity/uDefeso.h"
#include "members/uPaginaEdicao.h"

#include <QString>

#include <functional>
#include <memory>

class TPaginaEntidade : public TPaginaEdicao {
public:
    TPaginaEntidade(QWidget* APai, TContexto& AContexto);

    static const QString& AvisoPadrao();

    // Reloads unless the editor holds changes.
    void Mostrar() override;
    // dsDefeso goes to the closed-season fields.
    void Receber(const TChegada& AChegada) override;
    // Brings the closed-season fields into view (after a reload when nothing is pending).
    void MostrarDefeso();
    // Copies the ordinance into the record; nothing is stored until Save.
    void Usar(const TPortaria& APortaria);
    // "Buscar portaria da cidade". Escape, or leaving the page, while it runs gives it up.
    void BuscarPortaria();
    void CancelarBusca();
    bool Buscando() const { return FBuscando; }

    void MostrarFalha(const EErro& AErro) override;
    bool Carregando() const override { return FCarregando; }
    // A save, and the reload that follows it, or any other load.
    bool Ocupada() const override { return TPaginaEdicao::Ocupada() || FCarregando; }

protected:
    void hideEvent(QHideEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    std::function<void()> Gravar(std::shared_ptr<IRegistro> ARegistro) override;
    void Gravou(const std::shared_ptr<IRegistro>& ARegistro) override;
    void Cancelou() override;
    void EscolheuImagem(const QString& AArquivo) override;

private:
    void Abrir(const QString& AAviso);

    void TerminarBusca();

    bool FIrAoDefeso = false;
    bool FCarregando = false;
    bool FBuscando = false;
};

// Offscreen pictures of the entity screens for the capture command: the page on its
// closed-season tab and the ordinance chooser for the entity's city, as the session sees them;
// the page asks through ADialogos. AGravar writes one picture under the name given.
void CapturarEntidade(const std::shared_ptr<ISessao>& ASessao,
                      const std::shared_ptr<IDialogos>& ADialogos,
                      const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
