#pragma once

// The base of the pages that edit one record with the record editor: the save flow with its
// confirmations, cancel and the picture button.

#include "app/uPagina.h"
#include "members/uEditor.h"

#include <QString>

#include <functional>
#include <memory>

class TPaginaEdicao : public TPagina {
public:
    TPaginaEdicao(QWidget* APai, TContexto& AContexto, const QString& ATitulo,
                  const QString& ASubtitulo, const QString& ATituloImagem);

    TEditorRegistro* Editor() const { return FEditor; }
    // The editor is visible and holds changes.
    bool Pendente() const override;
    // Enables the editor again, then the base behaviour.
    void MostrarFalha(const EErro& AErro) override;
    // While a save runs.
    bool Ocupada() const override { return FGravando; }

    // The buttons' actions (public so the flows can be driven directly). The picture file is
    // chosen through the context's dialogs.
    void ClicouSalvar();
    void ClicouCancelar();
    void ClicouTrocar();

protected:
    // The work that stores the record; it runs on the page's runner, so it captures services
    // and the record, never widgets.
    virtual std::function<void()> Gravar(std::shared_ptr<IRegistro> ARegistro) = 0;
    // After a successful store (interface thread).
    virtual void Gravou(const std::shared_ptr<IRegistro>& ARegistro) = 0;
    // Leave the editor without storing.
    virtual void Cancelou() = 0;
    // Replace the record's picture with the chosen file; what it raises is shown.
    virtual void EscolheuImagem(const QString& AArquivo) = 0;

    // Where the editor goes; by default the content area.
    virtual void OrganizarEditor();
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    TEditorRegistro* FEditor;
    bool FGravando = false;
};
