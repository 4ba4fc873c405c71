#pragma once

// The base of every page of the main window: a band with a title and a subtitle, its own
// background runner and what the main window hands it when it shows it (an intent, the
// current member and relation). Also what a widget library exports for each of its pages: the
// page's menu entry and how to build it.

#include "app/uSessao.h"
#include "app/uTarefa.h"
#include "members/uIntencoes.h"
#include "ui/uComponentes.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TContexto;
class TListaSocios;
class TPagina;

// What the main window hands a page it shows.
struct TChegada {
    // What the page was shown for; none for a plain visit (the menu, another page).
    std::optional<TIntencao> Intencao;
    // The member chosen with the intent, or the current member of the page left.
    std::optional<TSocioResumo> Socio;
    // The title of the relation the page left shows (empty: all members).
    std::optional<QString> Relacao;
};

// Which of the current member and relation go along when the user changes pages.
struct TCarga {
    bool Socio = false;
    bool Relacao = false;
};

// How a page sends the user elsewhere without knowing the main window.
class INavegador {
public:
    virtual ~INavegador() = default;
    // Shows the page APagina (an id of a definition); AAtualizar also refreshes it.
    virtual void Exibir(const QString& APagina, bool AAtualizar) = 0;
    // Takes the user where AIntencao leads, with the member chosen for it, if any; a relation
    // or document goes by the intent's title.
    virtual void Conduzir(const TIntencao& AIntencao,
                          const std::optional<TSocioResumo>& ASocio) = 0;
    // Whether an intent to ADestino may go ahead: when it would leave a member with unsaved
    // changes, that page is shown and the user asked.
    virtual bool PodeSeguir(TDestino ADestino) = 0;
};

// One entry of the main window's menu and the page behind it.
struct TDefinicaoPagina {
    QString Id;
    QString Caption;
    TIcone Icone = TIcone::Nenhum;
    bool Restrita = false; // visible only when the session allows Modulo
    TModulo Modulo = TModulo::mdSocios;
    QString Titulo; // header of the page
    QString Subtitulo;
    TCarga Entrega; // what goes along when the user leaves this page
    TCarga Recebe;  // what it takes from the page left
    // Builds the page; when empty the entry shows a TPaginaAusente with Titulo and Subtitulo.
    std::function<TPagina*(QWidget* APai, TContexto& AContexto, INavegador& ANavegador)> Criar;
};

class TPagina : public TFaixa {
public:
    TPagina(QWidget* APai, TContexto& AContexto, const QString& ATitulo, const QString& ASubtitulo);
    // Frees the runner first: a late delivery must find nothing of the page.
    ~TPagina() override;

    TContexto& Contexto() const { return *FContexto; }
    TExecutor& Executor() const { return *FExecutor; }
    TRotulo* Titulo() const { return FTitulo; }
    TRotulo* Subtitulo() const { return FSubtitulo; }

    // Raised when the member list the page shows changes, so that the global search follows it.
    std::function<void()> AoTrocarLista;

    // Places the title and the subtitle.
    virtual void OrganizarCabecalho();
    // What a failure of the page's work goes through (the page's runner uses it; the page's
    // other runners should too): a session the backend no longer accepts goes back to the login
    // window, anything else to MostrarFalha.
    void TratarFalha(const EErro& AErro);
    // Shows a failure of the page's work; by default with MostrarErro, through the context's
    // dialogs.
    virtual void MostrarFalha(const EErro& AErro);
    // The page became visible: refresh.
    virtual void Mostrar() {}
    // The page holds changes not yet saved.
    virtual bool Pendente() const { return false; }
    // The member list the page shows, or none.
    virtual TListaSocios* ListaVisivel() const { return nullptr; }
    // The member the page has chosen, when it has one to hand to another page.
    virtual std::optional<TSocioResumo> SocioAtual() const;
    // The title of the relation the page's list shows (empty: all members).
    virtual QString RelacaoAtual() const { return {}; }
    // The main window has just shown the page (before refreshing it) and hands it the intent,
    // member and relation that came along; nothing to do by default.
    virtual void Receber(const TChegada& AChegada);
    // True while the page is still loading what it shows (the captures wait for it).
    virtual bool Carregando() const { return false; }
    // True while the page's work is storing its changes or loading what replaces them; closing
    // the window or leaving the page waits for it.
    virtual bool Ocupada() const { return false; }

    // The content area below the header.
    QRect AreaUtil() const;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    TContexto* FContexto;
    TRotulo* FTitulo;
    TRotulo* FSubtitulo;
    std::unique_ptr<TExecutor> FExecutor;
};

// The page shown for a menu entry whose screen is not part of this version yet: its header and
// a card that says so.
class TPaginaAusente : public TPagina {
public:
    TPaginaAusente(QWidget* APai, TContexto& AContexto, const QString& ATitulo,
                   const QString& ASubtitulo, TIcone AIcone);
    void Desenhar(QPainter& ACanvas) const override;

private:
    TIcone FIcone;
};
