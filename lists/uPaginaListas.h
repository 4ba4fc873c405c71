#pragma once

// The lists page: the office ticks member fields on the left, orders the chosen columns on the
// right, gives the list a title, chooses who enters and the order, then previews and prints it,
// saves it as PDF or as a spreadsheet. The chosen columns are remembered in the settings file.

#include "app/uPagina.h"
#include "lists/uListaEmissao.h"
#include "lists/uListaGeral.h"
#include "platform/uDialogos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBotao;
class TBotaoIcone;
class TCampo;
class TCampoOpcao;
class TCartao;
class TListaCartoes;
class TRotulo;

class TPaginaListas : public TPagina {
public:
    enum TSaida { saTela, saPdf, saExcel };

    // A row of the fields list: a group heading (Campo null) or a field.
    struct TItem {
        QString Grupo;
        const TCampoRegistro* Campo = nullptr;
    };

    // The remembered columns: section "lista", key "campos", keys joined with ",".
    static const QString ColunasPadrao; // "nome,matricula,cpf,rg,nascimento,celular"
    static const QString TodosOsSocios; // "Todos os sócios"
    static const QString TituloPadrao;  // "Lista geral de sócios"

    TPaginaListas(QWidget* APai, TContexto& AContexto);
    ~TPaginaListas() override;

    // Offers the relations the user may see; a choice no longer offered goes back to all
    // members. The fields list takes the focus.
    void Mostrar() override;
    // A relation that came from the page left (by its title) presets the page for it.
    void Receber(const TChegada& AChegada) override;
    bool Carregando() const override { return FGerando; }

    // Presets who enters, the order and the suggested title for a relation (none: every
    // member); a title the user typed stays.
    void Trazer(const TRelacao* ARelacao);
    // The chosen columns become the given keys that name an offered field, once each, in order.
    void Escolher(const QStringList& AChaves);
    // Ticks or unticks the row as a click does (a heading: its whole group).
    void Marcar(int ALinha);
    // The three buttons: builds the table in the background, then previews it, or writes it to
    // the file the user chooses and opens that file.
    void Gerar(TSaida ASaida);

    const QStringList& Escolhidos() const { return FEscolhidos; }
    const QList<TItem>& Itens() const { return FItens; }
    const QString& Sugerido() const { return FSugerido; }
    bool Gerando() const { return FGerando; }
    TListaCartoes* Lista() const { return FLista; }
    TListaCartoes* Colunas() const { return FColunas; }
    TCampo* CampoTitulo() const { return FTitulo; }
    TCampoOpcao* Quem() const { return FQuem; }
    TCampoOpcao* Ordem() const { return FOrdem; }
    TBotao* Ver() const { return FVer; }
    TBotao* Excel() const { return FExcel; }
    TBotao* Pdf() const { return FPdf; }
    TBotao* Limpar() const { return FLimpar; }
    TBotaoIcone* Subir() const { return FSubir; }
    TBotaoIcone* Descer() const { return FDescer; }
    TBotaoIcone* Tirar() const { return FTirar; }
    TRotulo* Vazio() const { return FVazio; }
    TRotulo* TituloColunas() const { return FTituloColunas; }
    const TEmissorLista& Emissor() const { return *FEmissor; }
    // The file name the save dialog proposes for a title: every character a file name may not
    // hold becomes "-".
    static QString NomeDeArquivo(const QString& ATitulo);

    // Opens a written file with the system's program for it; tests and the capture command
    // put their own in place.
    std::function<void(const QString& AArquivo)> AoAbrirArquivo;
    // Keeps the chosen keys (joined with ",") for the next session; by default in the settings
    // file, a failure ignored.
    std::function<void(const QString& AChaves)> AoGuardarColunas;

    void MostrarFalha(const EErro& AErro) override;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void Organizar();
    void Atualizar();
    void AtualizarBotoes();
    void Mover(int ADe, int APara);
    void DesenharCampo(QPainter& ACanvas, const QRect& AArea, int AIndice, bool ASelecionado) const;
    void DesenharColuna(QPainter& ACanvas, const QRect& AArea, int AIndice, bool ASelecionado) const;
    const TCampoRegistro* Campo(const QString& AChave) const;
    const TRelacao* RelacaoEscolhida() const;
    void Terminar();

    std::shared_ptr<IListaGeralServico> FServico;
    std::unique_ptr<TEmissorLista> FEmissor;
    QList<const TCampoRegistro*> FCampos;
    QList<TItem> FItens;
    QStringList FEscolhidos;
    QString FSugerido;
    bool FGerando = false;

    TCartao* FEsquerda;
    TCartao* FDireita;
    TRotulo* FTituloCampos;
    TBotao* FLimpar;
    TListaCartoes* FLista;
    TCampo* FTitulo;
    TCampoOpcao* FQuem;
    TCampoOpcao* FOrdem;
    TRotulo* FTituloColunas;
    TBotaoIcone* FSubir;
    TBotaoIcone* FDescer;
    TBotaoIcone* FTirar;
    TListaCartoes* FColunas;
    TRotulo* FVazio;
    TBotao* FVer;
    TBotao* FExcel;
    TBotao* FPdf;
};

// Offscreen pictures of the lists page for the capture command, as the session sees it: with
// the remembered columns ("listas"), with many columns so that the print splits into parts
// ("listas-partes"), and the preview ("listas-previa"); beside them, in APasta, the list of
// every member with the default columns as "lista.xlsx" and "lista.pdf" and the wide one as
// "lista-partes.pdf". Nothing is written to the store or to the settings file.
void CapturarListas(const std::shared_ptr<ISessao>& ASessao,
                    const std::shared_ptr<IDialogos>& ADialogos, const QString& APasta,
                    const std::function<void(QWidget* AJanela, const QString& ANome)>& AGravar);
