#pragma once

// The main window of a session: the dark menu band with one entry per page the user may open,
// the pages (each created when first needed, one visible at a time), the search bar at the
// bottom, and the "Atualizar sistema" and "Sair" options.

#include "app/uPaginas.h"
#include "app/uSessao.h"
#include "ui/uTema.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TBarraBusca;
class TBusca;
class TContexto;
class TExecutor;
class TFaixa;
class TOpcao;
class TPagina;
class TRotulo;
struct TPublicada;

class TFormPrincipal : public QDialog, public INavegador {
public:
    // The result of a window closed because the session is no longer accepted.
    static constexpr int ResultadoVoltar = 2;

    struct TItemMenu {
        TOpcao* Opcao;
        TPagina* Pagina;
        bool Restrita;
        TModulo Modulo;
        QString Id;
        TCarga Entrega;
        TCarga Recebe;
    };

    // The menu and pages are built from APaginas, in that order; ARotas say where each intent
    // leads (the page of dsInicio is the home page).
    TFormPrincipal(QWidget* APai, std::shared_ptr<ISessao> ASessao,
                   const QList<TDefinicaoPagina>& APaginas = PaginasDoPrograma(),
                   const QList<TRota>& ARotas = RotasDoPrograma());
    ~TFormPrincipal() override;

    // Runs the window modally, then ends the session (waiting for the backend only briefly).
    // True when the program is to show the login window again, with AAviso as its notice.
    static bool Usar(std::shared_ptr<ISessao> ASessao, QString& AAviso);

    TContexto& Contexto() const { return *FContexto; }
    // The entries with every page built.
    const QList<TItemMenu>& Itens() const;
    // The page of the definition AId (built now if it was not yet), or nullptr.
    TPagina* Pagina(const QString& AId) const;
    TPagina* PaginaVisivel() const;
    // The page dsInicio leads to.
    TPagina* Inicio() const;
    TOpcao* OpcaoAtualizar() const { return FAtualizar; }
    TOpcao* OpcaoSair() const { return FSair; }
    TBarraBusca* Barra() const { return FBarra; }
    TBusca* Busca() const { return FBusca; }
    TRotulo* RotuloEntidade() const { return FEntidade; }
    TRotulo* RotuloUsuario() const { return FUsuario; }
    const QString& Aviso() const { return FAviso; }
    bool Trocando() const { return FTrocando; }

    // Shows APagina, carrying the current member or relation where the target takes it;
    // AAtualizar also refreshes the page. A save running on the visible page is waited for.
    void MostrarPagina(TPagina* APagina, bool AAtualizar);
    void Exibir(const QString& APagina, bool AAtualizar) override;
    // Follows the route of the intent's destination; an intent never opens a page whose menu
    // entry the session hides. Where the route takes the member named in the search, that
    // member is looked up first (in the background; a newer intent drops the look-up).
    void Conduzir(const TIntencao& AIntencao, const std::optional<TSocioResumo>& ASocio) override;
    bool PodeSeguir(TDestino ADestino) override;
    // Opens the page of the first restricted entry of AModulo, when the session allows it.
    void AbrirModulo(TModulo AModulo);
    // Shows exactly the entries the session allows.
    void AplicarPermissoes();
    // Whether the window may close: a page still saving is shown and waited for, then unsaved
    // pages are shown and confirmed one by one.
    bool PodeFechar();
    // Closes the window back to the login window with AMensagem as its notice; the dialogs open
    // over it are closed first.
    void VoltarParaEntrada(const QString& AMensagem);
    // The background check for a newer version and what it found.
    void ProcurarAtualizacao();
    void Publicou(const TPublicada& APublicada);
    void ClicouAtualizar();
    void ClicouSair();
    // Runs work on the window's own runner; a refused session goes back to the login window.
    TExecutor& Executor() const { return *FExecutor; }

    void done(int AResultado) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void resizeEvent(QResizeEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    qsizetype Indice(const QString& AId) const;
    // The page of entry AIndice, built on first use.
    TPagina* Construir(qsizetype AIndice) const;
    const TItemMenu* Item(const TPagina* APagina) const;
    const TItemMenu* ItemVisivel() const;
    const TRota* Rota(TDestino ADestino) const;
    // The member the visible page hands on, if it hands one.
    std::optional<TSocioResumo> SocioAtual() const;
    // The rest of Conduzir, once the member that goes along is known.
    void Seguir(const TRota& ARota, TPagina* APagina, TChegada AChegada);
    // Shows APagina and hands it AChegada with what the page left carries.
    void Levar(TPagina* APagina, TChegada AChegada, bool AAtualizar);
    // Whether the member being edited on ACadastro may be left: shows the page and asks when
    // it holds changes.
    bool PodeSairDoCadastro(TPagina* ACadastro);
    void OrganizarMenu();
    // Returns the memory left free by the start of the session once the home page has loaded.
    void DevolverAoCarregar();
    bool Tecla(QKeyEvent* AEvento);

    std::unique_ptr<TContexto> FContexto;
    TFaixa* FMenu;
    TRotulo* FEntidade;
    TRotulo* FUsuario;
    TOpcao* FAtualizar;
    TOpcao* FSair;
    // A page is built on first use: until then its entry's Pagina is null.
    mutable QList<TItemMenu> FItens;
    QList<TDefinicaoPagina> FDefinicoes;
    QList<TRota> FRotas;
    TBarraBusca* FBarra;
    TBusca* FBusca = nullptr; // none while the pages built with the window are made
    std::unique_ptr<TExecutor> FExecutor;
    std::unique_ptr<TExecutor> FProcura;
    // Looks up the member an intent names; its failures are shown.
    std::unique_ptr<TExecutor> FConducao;
    bool FTrocando = false;
    QString FAviso;
    bool FMostrada = false;
};
