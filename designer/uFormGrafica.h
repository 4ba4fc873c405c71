#pragma once

// The designer window: one design edited in a modal, maximised window with a toolbar (name,
// face, undo and redo, zoom, preview, save), a strip of element types to insert, the canvas and
// the properties panel. It owns the editing state (and with it the design), the images, the
// renderer with the example data and the print output; it stores the design with the version
// check of the design service, uploads pictures and fetches the pictures the design needs, each
// in a background task (one runner for saving and uploading, one for fetching).

#include "designer/uGrafica.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EErro;
class IDadosGrafica;
class IDialogos;
class IGraficaServico;
class QLabel;
class TAcervo;
class TBotao;
class TBotaoIcone;
class TCampo;
class TEdicao;
class TEmissorGrafica;
class TExecutor;
class TFaixa;
class TOpcao;
class TPainelPropriedades;
class TPintor;
class TRotulo;
class TSeletor;
class TTelaGrafica;

class TFormGrafica : public QDialog {
public:
    struct TInsercao {
        TOpcao* Opcao = nullptr;
        TTipoElemento Tipo = TTipoElemento::teTexto;
        bool Suspenso = false; // a field with a floating caption
    };

    // The window for AModelo (owned from here on). AGravado: the stored "atualizadoEm" the
    // design was opened from (empty for a new design); AExemplo: the example field data.
    // Questions, file dialogs and errors go through ADialogos (the standard set when null).
    TFormGrafica(std::shared_ptr<IGraficaServico> AServico, std::unique_ptr<TModeloGrafico> AModelo,
                 const QString& AGravado, bool ANovo, std::shared_ptr<IDadosGrafica> AExemplo,
                 std::shared_ptr<IDialogos> ADialogos = {}, QWidget* APai = nullptr);
    ~TFormGrafica() override;

    // Shows the window maximised and modal through ADialogos; whether anything was stored.
    static bool Editar(std::shared_ptr<IGraficaServico> AServico,
                       std::unique_ptr<TModeloGrafico> AModelo, const QString& AGravado, bool ANovo,
                       std::shared_ptr<IDadosGrafica> AExemplo,
                       std::shared_ptr<IDialogos> ADialogos = {}, QWidget* APai = nullptr);

    // Stores the design (nothing while busy; a warning without a name). Unless ASobrepor, the
    // stored version must still be the one the window started from or last saved.
    void Salvar(bool ASobrepor);
    // The "Salvar" button's action: overwrites only a design never stored.
    void SalvarAgora();
    // An insert tile's action.
    void ClicouInserir(const TInsercao& AInsercao);
    // The panel's "Trocar campo", "Trocar imagem" and "Escolher imagem".
    void TrocarCampo();
    void TrocarImagem();
    void TrocarFundo();
    // Fetches the pictures the design needs and has not got yet.
    void BaixarImagens();
    void Visualizar();

    TEdicao& Edicao() const { return *FEdicao; }
    TAcervo& Acervo() const { return *FAcervo; }
    TTelaGrafica* Tela() const { return FTela; }
    TPainelPropriedades* Painel() const { return FPainel; }
    TCampo* Nome() const { return FNome; }
    TSeletor* Faces() const { return FFaces; }
    TBotaoIcone* BotaoDesfazer() const { return FDesfazer; }
    TBotaoIcone* BotaoRefazer() const { return FRefazer; }
    TBotao* BotaoMenos() const { return FMenos; }
    TBotao* BotaoMais() const { return FMais; }
    TBotao* BotaoSalvar() const { return FSalvar; }
    TBotao* BotaoVer() const { return FVer; }
    QLabel* Estado() const { return FEstado; }
    QLabel* ZoomTexto() const { return FZoom; }
    const QList<TInsercao>& Insercoes() const { return FInsercoes; }
    const QString& Gravado() const { return FGravado; }
    bool Novo() const { return FNovo; }
    bool MudouAlgo() const { return FMudouAlgo; }
    bool Gravando() const { return FGravando; }
    bool Baixando() const { return FBaixando; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;
    void reject() override;

private:
    void Montar();
    void Organizar();
    void Atualizar();
    void MudouNome();
    void MudouFace();
    // Picks a picture file, checks it and uploads it; AContinuar gets the stored address.
    void Enviar(bool AFundo, std::function<void(const QString&)> AContinuar);
    void Ocupar(const QString& AEstado);
    void Desocupar();
    void FalhouGravacao(const EErro& AErro);
    // The close question; true when the window may close now.
    bool PodeFechar();

    std::shared_ptr<IGraficaServico> FServico;
    std::shared_ptr<IDialogos> FDialogos;
    std::unique_ptr<TEdicao> FEdicao;
    std::unique_ptr<TAcervo> FAcervo;
    std::unique_ptr<TPintor> FPintor;
    std::unique_ptr<TEmissorGrafica> FEmissor;

    QString FGravado;
    bool FNovo = false;
    bool FMudouAlgo = false;
    bool FGravando = false;
    bool FBaixando = false;
    bool FFechar = false;
    bool FSalvando = false; // the busy state is a save (not an upload): its "aborted" is a conflict
    bool FLiberado = false; // closing was already allowed
    QStringList FBaixadas;  // the addresses of the fetch in flight
    // What the canvas's picture was last built from.
    QString FDesenhado;
    TFace FFaceDesenhada = TFace::fcFrente;

    TFaixa* FBarra = nullptr;
    TCampo* FNome = nullptr;
    TSeletor* FFaces = nullptr;
    TBotaoIcone* FDesfazer = nullptr;
    TBotaoIcone* FRefazer = nullptr;
    TBotao* FMenos = nullptr;
    TBotao* FMais = nullptr;
    QLabel* FZoom = nullptr;
    QLabel* FEstado = nullptr;
    TBotao* FVer = nullptr;
    TBotao* FSalvar = nullptr;
    TFaixa* FElementos = nullptr;
    QLabel* FTituloIncluir = nullptr;
    QList<TInsercao> FInsercoes;
    TTelaGrafica* FTela = nullptr;
    TPainelPropriedades* FPainel = nullptr;

    // Last: destroyed first, so no late result reaches a half-destroyed window.
    std::unique_ptr<TExecutor> FGravacao;
    std::unique_ptr<TExecutor> FDownload;
};
