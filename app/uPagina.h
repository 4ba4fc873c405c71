#pragma once

// The base of every page of the main window: a band with a title and a subtitle, its own
// background runner and the hooks the main window uses to carry the current member and relation
// from one page to another.

#include "app/uTarefa.h"
#include "ui/uComponentes.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TContexto;
class TListaSocios;
struct TSocioResumo;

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
    // Shows a failure of the page's work; by default with MostrarErro.
    virtual void MostrarFalha(const EErro& AErro);
    // The page became visible: refresh.
    virtual void Mostrar() {}
    // The page holds changes not yet saved.
    virtual bool Pendente() const { return false; }
    // The member list the page shows, or none.
    virtual TListaSocios* ListaVisivel() const { return nullptr; }
    // The member the page has chosen, when it has one to hand to another page.
    virtual std::optional<TSocioResumo> SocioAtual() const;
    // A member brought from another page (the fees page takes it).
    virtual void TrazerSocio(const TSocioResumo& ASocio);
    // The title of the relation the page's list shows (empty: all members).
    virtual QString RelacaoAtual() const { return {}; }
    // A relation brought from another page (the lists page takes it; empty: all members).
    virtual void TrazerRelacao(const QString& ATitulo);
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
