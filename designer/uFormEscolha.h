#pragma once

// The designer's small modal choosers: the base (a white dialog with an action button and
// "Cancelar", Escape cancels, Enter confirms), the field chooser over the placeholder
// catalogue, and the member chooser over the member search.

#include "designer/uGraficaDados.h"
#include "platform/uDialogos.h"
#include "records/uModelos.h"

#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

class TBotao;
class TBuscaSocio;
class TCampo;
class TContexto;
class TListaCartoes;

class TFormEscolha : public QDialog {
public:
    // ATitulo: the window's title; AAcao: the action button's caption.
    TFormEscolha(const QString& ATitulo, const QString& AAcao, QWidget* APai = nullptr);
    ~TFormEscolha() override;

    TBotao* Confirmar() const { return FConfirmar; }
    TBotao* Cancelar() const { return FCancelar; }

protected:
    // From (16, 14) to 16 from the right and 14 above the buttons.
    QRect Conteudo() const;
    // Lays out the content in Conteudo(); called on every resize.
    virtual void Organizar() {}
    void resizeEvent(QResizeEvent* AEvento) override;
    // Keyboard preview: Escape and Enter for the whole dialog.
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void OrganizarBotoes();

    TBotao* FConfirmar;
    TBotao* FCancelar;
};

// "Campo do cadastro": picks one entry of the placeholder catalogue.
class TFormCampo : public TFormEscolha {
public:
    // AChave: the placeholder selected at start.
    explicit TFormCampo(const QString& AChave, QWidget* APai = nullptr);

    // Runs the chooser through ADialogos with AChave preselected; on confirmation AChave becomes
    // the chosen placeholder and the result is true.
    static bool Pedir(QString& AChave, IDialogos& ADialogos, QWidget* APai = nullptr);

    TCampo* Busca() const { return FBusca; }
    TListaCartoes* Lista() const { return FLista; }
    // The entries shown, in catalogue order.
    const QList<TCampoGrafica>& Achados() const { return FAchados; }
    // The selected entry's placeholder, empty when none is selected.
    QString Escolhido() const;
    // Rebuilds the list for the search text.
    void Filtrar();

protected:
    void Organizar() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Selecionou();

    TCampo* FBusca = nullptr;
    TListaCartoes* FLista = nullptr;
    QList<TCampoGrafica> FAchados;
};

// "Gerar para qual sócio?": picks a member through the member search.
class TFormSocio : public TFormEscolha {
public:
    explicit TFormSocio(TContexto& AContexto, QWidget* APai = nullptr);

    // Runs the chooser through the context's dialogs; true and ASocio set on confirmation.
    static bool Pedir(TContexto& AContexto, TSocioResumo& ASocio, QWidget* APai = nullptr);

    TBuscaSocio* Busca() const { return FBusca; }
    // The member chosen so far (no id: none).
    const TSocioResumo& Socio() const { return FSocio; }

protected:
    void Organizar() override;
    void showEvent(QShowEvent* AEvento) override;

private:
    TBuscaSocio* FBusca = nullptr;
    TSocioResumo FSocio;
};
