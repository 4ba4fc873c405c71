#pragma once

// The templates page: every template of every document with its state; preview one filled
// with example data, save a copy to edit, replace it with the edited file, go back to the
// built-in one or take an entity template out of the list, and add new templates.

#include "app/uPagina.h"
#include "documents/uDocumentos.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TListaCartoes;

class TPaginaModelos : public TPagina {
public:
    struct TItem {
        std::shared_ptr<TDocumento> Documento;
        TModeloEditavel Modelo;
    };

    TPaginaModelos(QWidget* APai, TContexto& AContexto);

    // Reloads and selects the first row.
    void Mostrar() override;
    void Selecionar(int AIndice);
    // Reloads the catalogue and the rows and selects the last row of AChave (row 0 when none).
    void Recarregar(const QString& AChave);

    // The buttons' actions.
    void Incluir();
    void ClicouVer();
    void SalvarCopia();
    void Trocar();
    void Voltar();

    bool Carregando() const override { return FCarregando; }
    void MostrarFalha(const EErro& AErro) override;

    // Shows the prepared example; by default the preview window through the context's dialogs.
    std::function<void(const TRelatorio& ARelatorio)> AoMostrar;

    const QList<TItem>& Itens() const { return FItens; }
    // The selected row, -1 for none.
    int Selecionado() const;
    QString Estado(const TItem& AItem) const;
    TListaCartoes* Lista() const { return FLista; }
    TRotulo* Nome() const { return FNome; }
    TRotulo* EstadoAtual() const { return FEstado; }
    TRotulo* Campos() const { return FCampos; }
    TRotulo* Notas() const { return FNotas; }
    TBotao* BotaoIncluir() const { return FIncluir; }
    TBotao* BotaoVer() const { return FVer; }
    TBotao* BotaoCopia() const { return FCopia; }
    TBotao* BotaoTrocar() const { return FTrocar; }
    TBotao* BotaoVoltar() const { return FVoltar; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void Exibir();
    void Organizar();
    const TItem* Atual() const;
    // Runs a file operation; a failure is shown and the page keeps its state.
    bool Tentar(const std::function<void()>& AAcao);

    TCartao* FCartao;
    TBotao* FIncluir;
    TListaCartoes* FLista;
    TCartao* FPainel;
    TRotulo* FNome;
    TRotulo* FEstado;
    TRotulo* FCampos;
    TBotao* FVer;
    TBotao* FCopia;
    TBotao* FTrocar;
    TBotao* FVoltar;
    TRotulo* FNotas;
    QList<TItem> FItens;
    bool FCarregando = false;
};
