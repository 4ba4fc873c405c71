#pragma once

// The documents page: the member list on the left; on the card to the right the document, the
// signature answer or the witnesses, the date or (for a receipt) one of the member's payments,
// and "Visualizar e imprimir", which asks for the fields the register lacks, prepares the
// document and opens the preview.

#include "app/uPagina.h"
#include "documents/uDocumentos.h"
#include "platform/uDialogos.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TBuscaSocio;
class TCampo;
class TListaCartoes;

// What the page loaded for the chosen member.
struct TDadosEmissao {
    TSocio Socio;
    TEntidade Entidade;
    QList<TRecibo> Recibos; // empty without access to the fees
    TComplementos Complementos;
};

class TPaginaDocumentos : public TPagina {
public:
    TPaginaDocumentos(QWidget* APai, TContexto& AContexto);
    ~TPaginaDocumentos() override;

    // Reloads the catalogue, rebuilds the visible documents and lists every member.
    void Mostrar() override;
    // Loads the member as if chosen in the list.
    void Preparar(const TSocioResumo& ASocio);
    // Chooses the visible document with exactly this title; false when there is none.
    bool EscolherDocumento(const QString& ATitulo);
    // Chooses a document (kept by its title across reloads) and the signature answer.
    void Selecionar(const QString& ATitulo, bool ASabeAssinar);
    // "Visualizar e imprimir".
    void Emitir();

    TListaSocios* ListaVisivel() const override;
    std::optional<TSocioResumo> SocioAtual() const override;
    // A member handed along is loaded; a document intent chooses its document.
    void Receber(const TChegada& AChegada) override;
    bool Carregando() const override { return FCarregando; }
    void MostrarFalha(const EErro& AErro) override;

    // Shows the prepared document; by default the preview window through the context's
    // dialogs. Tests and the capture command put their own.
    std::function<void(const TRelatorio& ARelatorio)> AoMostrar;

    // What the page shows, for tests and the capture command.
    const TDadosEmissao& Dados() const { return FDados; }
    bool Carregado() const { return !FDados.Socio.Id.isEmpty(); }
    const QList<std::shared_ptr<TDocumento>>& Visiveis() const { return FVisiveis; }
    std::shared_ptr<TDocumento> Escolhido() const { return FEscolhido; }
    bool SabeAssinar() const { return FSabeAssinar; }
    TBuscaSocio* Socios() const { return FSocios; }
    TRotulo* Nome() const { return FNome; }
    TRotulo* Aviso() const { return FAviso; }
    TRotulo* TituloOpcoes() const { return FTituloOpcoes; }
    TListaCartoes* Documentos() const { return FDocumentos; }
    TOpcao* Assinatura(int ATag) const { return FAssinaturas[size_t(ATag)]; }
    TCampo* CampoData() const { return FCampoData; }
    // Witness AI (0 or 1), field AJ: 0 name, 1 RG, 2 CPF.
    TCampo* Testemunha(int AI, int AJ) const { return FTestemunhas[size_t(AI * 3 + AJ)]; }
    TListaCartoes* Pagamentos() const { return FLista; }
    TBotao* BotaoEmitir() const { return FEmitir; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void RefazerVisiveis();
    void Carregar(const QString& AId, const QString& ANome);
    void Carregou(TDadosEmissao ADados);
    void AtualizarVista();
    void Organizar();
    bool PedeTestemunhas() const;
    TPedido Pedido() const;
    void DesenharPagamento(QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) const;

    TBuscaSocio* FSocios;
    TCartao* FPainel;
    TRotulo* FNome;
    TRotulo* FAviso;
    TListaCartoes* FDocumentos;
    QList<std::shared_ptr<TDocumento>> FVisiveis;
    TRotulo* FTituloOpcoes;
    std::array<TOpcao*, 2> FAssinaturas;
    TCampo* FCampoData;
    std::array<TCampo*, 6> FTestemunhas;
    TListaCartoes* FLista;
    TBotao* FEmitir;
    TDadosEmissao FDados;
    std::shared_ptr<TDocumento> FEscolhido;
    QString FTituloEscolhido; // the choice survives a reload by title
    bool FSabeAssinar = true;
    bool FCarregando = false;
};

// The capture command's documents screens, as the session sees them for its first member with
// a payment (in name order; the first member when none has one): the documents page with that
// member chosen ("documentos"), the completion dialog of the proxy ("documentos-completar"), a
// preview ("documentos-previa") and the templates page ("modelos"); AGravar writes one picture
// under the name given. Beside them in APasta, each built-in document issued for that member as
// "documento-" + the template's name + ".pdf" (the receipt for the member's latest payment,
// complements with example values). Raises EErro when a document cannot be made.
void CapturarDocumentos(const std::shared_ptr<ISessao>& ASessao,
                        const std::shared_ptr<IDialogos>& ADialogos, const QString& APasta,
                        const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
