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
    // "Buscar portaria da cidade".
    void BuscarPortaria();

    void MostrarFalha(const EErro& AErro) override;
    bool Carregando() const override { return FCarregando; }

protected:
    std::function<void()> Gravar(std::shared_ptr<IRegistro> ARegistro) override;
    void Gravou(const std::shared_ptr<IRegistro>& ARegistro) override;
    void Cancelou() override;
    void EscolheuImagem(const QString& AArquivo) override;

private:
    void Abrir(const QString& AAviso);

    bool FIrAoDefeso = false;
    bool FCarregando = false;
};

// Offscreen pictures of the entity screens for the capture command: the page on its
// closed-season tab and the ordinance chooser for the entity's city, as the session sees them;
// the page asks through ADialogos. AGravar writes one picture under the name given.
void CapturarEntidade(const std::shared_ptr<ISessao>& ASessao,
                      const std::shared_ptr<IDialogos>& ADialogos,
                      const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
