#pragma once

// The "Gráfica" page: the entity's ID cards, registration forms and documents and the official
// designs it has not replaced, each previewed with example data; new designs, editing and
// personalising in the designer, deleting or going back to the official design, and printing a
// design for a member. TPrevia draws one face of the selected design.

#include "app/uPagina.h"
#include "designer/uGraficaDesenho.h"
#include "designer/uGraficaEmissao.h"
#include "designer/uGraficaServico.h"
#include "platform/uDialogos.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TListaCartoes;
class TSeletor;

class TPrevia : public TControleTema {
public:
    explicit TPrevia(QWidget* APai = nullptr);

    // Shows a face of AModelo drawn by APintor (neither owned); nothing with no design. Drops
    // the cached picture and repaints.
    void Exibir(const TModeloGrafico* AModelo, TFace AFace, TPintor* APintor);
    const TModeloGrafico* Modelo() const { return FModelo; }
    TFace Face() const { return FFace; }
    // The face's picture as painted (built on demand; null without a design or when too small).
    const QImage& Arte() const;

    void Desenhar(QPainter& ACanvas) const override;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    TPintor* FPintor = nullptr;
    const TModeloGrafico* FModelo = nullptr;
    TFace FFace = TFace::fcFrente;
    mutable QImage FArte;
};

class TPaginaGrafica : public TPagina {
public:
    // Opens a design in the designer; true when anything was stored. AGravado: the stored
    // version (empty for a new design).
    using TEditar = std::function<bool(std::unique_ptr<TModeloGrafico> AModelo,
                                       const QString& AGravado, bool ANovo)>;

    TPaginaGrafica(QWidget* APai, TContexto& AContexto);
    // Frees the runners first: a late result must find nothing of the page.
    ~TPaginaGrafica() override;

    // Reloads the list (the selection survives).
    void Mostrar() override;
    void Selecionar(int AIndice);
    const QList<TItemGrafica>& Itens() const { return FItens; }
    const std::shared_ptr<IDadosGrafica>& Exemplo() const { return FExemplo; }
    // The selected row, -1 for none.
    int Selecionado() const;
    // The loaded design of the selected row.
    const TModeloGrafico* Modelo() const { return FModelo.get(); }

    // "Tipo - origem" of a row.
    static QString Origem(const TItemGrafica& AItem);

    // The buttons' actions.
    void NovoModelo(TTipoModelo ATipo);
    void ClicouEditar();
    void ClicouExcluir();
    void ClicouGerar();

    // Opens a design in the designer; by default TFormGrafica::Editar through the context's
    // dialogs.
    TEditar AoEditar;
    // Shows a prepared report; by default the preview window through the context's dialogs.
    std::function<void(const TRelatorio& ARelatorio)> AoMostrar;

    bool Carregando() const override { return FCarregando; }
    // A failed reload also says so in the notice when nothing was listed.
    void MostrarFalha(const EErro& AErro) override;
    // A print for a member is being prepared.
    bool Gerando() const { return FGerando; }
    // Fetching the preview's images.
    bool Baixando() const { return FBaixando; }

    TListaCartoes* Lista() const { return FLista; }
    TRotulo* Aviso() const { return FAviso; }
    TRotulo* Nome() const { return FNome; }
    TRotulo* Estado() const { return FEstado; }
    TSeletor* Faces() const { return FFaces; }
    TPrevia* Previa() const { return FPrevia; }
    TBotao* Carteirinha() const { return FCarteirinha; }
    TBotao* Ficha() const { return FFicha; }
    TBotao* Gerar() const { return FGerar; }
    TBotao* Editar() const { return FEditar; }
    TBotao* Excluir() const { return FExcluir; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    using TAcao = std::function<void(IGraficaServico&)>;
    void Recarregar(TAcao AAcao = {}, std::function<void()> ADepois = {});
    void MostrarLista();
    void Detalhar();
    void MostrarFace();
    void BaixarImagens();
    void Abrir(std::unique_ptr<TModeloGrafico> AModelo, const QString& AGravado, bool ANovo);
    void AbrirItem(const TItemGrafica& AItem);
    const TItemGrafica* Atual() const;
    void Organizar();

    QList<TItemGrafica> FItens;
    std::shared_ptr<IDadosGrafica> FExemplo;
    TAcervo FAcervo;
    TPintor FPintor;
    std::unique_ptr<TModeloGrafico> FModelo;
    TEmissorGrafica FEmissor;
    QString FMarcar;
    bool FCarregando = false;
    bool FGerando = false;
    bool FBaixando = false;
    // Set while a failure of the image or print runner is shown (it is no failed reload).
    bool FOutraFalha = false;

    TCartao* FCartao;
    TBotao* FCarteirinha;
    TBotao* FFicha;
    TListaCartoes* FLista;
    TRotulo* FAviso;
    TCartao* FPainel;
    TRotulo* FNome;
    TRotulo* FEstado;
    TSeletor* FFaces;
    TPrevia* FPrevia;
    TBotao* FGerar;
    TBotao* FEditar;
    TBotao* FExcluir;

    // Preview images; printing for a member has its own runner, so that a reload and a print
    // never drop each other.
    std::unique_ptr<TExecutor> FDownload;
    std::unique_ptr<TExecutor> FGeracao;
};

// The capture command's pictures of the page ("grafica", the demonstration card selected), the
// field chooser ("grafica-campo") and the member chooser ("grafica-socio").
void CapturarPaginaGrafica(
    const std::shared_ptr<ISessao>& ASessao, const std::shared_ptr<IDialogos>& ADialogos,
    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
