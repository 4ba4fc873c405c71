#pragma once

// The column beside the design canvas where the user reads and changes the properties of the
// selected element, or of the page and the edited face's background when nothing is selected.
// A fixed list of rows built once; each row has a control, a rule that says when it is shown,
// and a reader and a writer bound to one key of the design. Every change is written into the
// design and registered in the editing state's history under a group per row, so typing in one
// field is a single undo step.

#include "designer/uGrafica.h"
#include "ui/uComponentes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IDialogos;
class TCampoLongo;
class TEdicao;
class TRotulo;

// One row of the panel.
class TPropriedade {
public:
    using TLer = std::function<QString()>;
    using TGravar = std::function<void(const QString& ATexto)>;

    // AControle: the row's control (a child of the panel, hidden until laid out); APartes: its
    // share of the width in twelfths; AAltura: its height at 96 dpi.
    TPropriedade(QWidget* AControle, int APartes, int AAltura, std::function<bool()> AQuando);

    // Binds the reader and the writer; returns the row.
    TPropriedade& Ligar(TLer ALer, TGravar AGravar);
    // Whether the row is shown now.
    bool Aparece() const { return !FQuando || FQuando(); }

    // The control's text: a selector's "0"/"1" string, a memo's text with line feeds, else the
    // field's text as typed.
    QString Texto() const;
    // Changes the control only when the text differs.
    void SetTexto(const QString& ATexto);

    QWidget* Controle() const { return FControle; }
    int Partes() const { return FPartes; }
    int Altura() const { return FAltura; }
    const TLer& Ler() const { return FLer; }
    const TGravar& Gravar() const { return FGravar; }

private:
    QWidget* FControle;
    int FPartes;
    int FAltura;
    std::function<bool()> FQuando;
    TLer FLer;
    TGravar FGravar;
};

class TPainelPropriedades : public TRolagem {
public:
    // AEdicao must outlive the panel.
    TPainelPropriedades(QWidget* APai, TEdicao& AEdicao);
    ~TPainelPropriedades() override;

    // Refreshes the heading, which rows are shown and their values (the row being written
    // keeps what the user typed). The window calls it whenever the editing state changes.
    void Sincronizar();
    // A selected text: focus its text field with all selected; a field: AoTrocarCampo; an
    // image: AoTrocarImagem.
    void EditarTexto();
    // The shown control whose caption is ATitulo, else null.
    QWidget* Visual(const QString& ATitulo) const;
    // The heading's text.
    QString Titulo() const;
    // The dialogs the colour fields open the colour dialog through; none: the standard ones.
    void SetDialogos(std::shared_ptr<IDialogos> ADialogos);

    const std::vector<std::unique_ptr<TPropriedade>>& Itens() const { return FItens; }

    // "Trocar campo": the window opens the field chooser and calls TEdicao::TrocarCampo.
    std::function<void()> AoTrocarCampo;
    // "Trocar imagem": the window asks for a picture for the selected image element.
    std::function<void()> AoTrocarImagem;
    // "Escolher imagem": the window asks for a background picture of the edited face.
    std::function<void()> AoTrocarFundo;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    // Row builders.
    TPropriedade& Adicionar(QWidget* AControle, int APartes, int AAltura,
                            std::function<bool()> AQuando);
    TPropriedade& Numero(const QString& ATitulo, int APartes, double AMinimo, double AMaximo,
                         std::function<bool()> AQuando, std::function<double()> ALer,
                         std::function<void(double)> AGravar);
    TPropriedade& NumeroDoEstilo(const QString& ATitulo, int APartes, const QString& AChave,
                                 double AMinimo, double AMaximo, std::function<bool()> AQuando);
    TPropriedade& Cor(const QString& ATitulo, int APartes, std::function<TAtributos()> AAlvo,
                      const QString& AChave, std::function<bool()> AQuando);
    TPropriedade& Escolha(const QString& ATitulo, const QStringList& AOpcoes,
                          const QStringList& AValores, std::function<TAtributos()> AAlvo,
                          const QString& AChave, std::function<bool()> AQuando);
    TPropriedade& Marcas(const QString& ATitulo, const QStringList& AOpcoes,
                         const QStringList& AChaves, std::function<TAtributos()> AAlvo,
                         std::function<bool()> AQuando);
    TPropriedade& Secao(const QString& ATitulo, std::function<bool()> AQuando);
    TPropriedade& Botao(const QString& ATitulo, int APartes, std::function<void()> AAcao,
                        std::function<bool()> AQuando);

    void MontarElemento();
    void MontarTexto();
    void MontarAparencia();
    void MontarPagina();
    void MontarFundo();

    // Visibility rules.
    bool Nenhum() const;
    bool Um() const;
    bool Algum() const;
    bool DoTipo(std::initializer_list<TTipoElemento> ATipos) const;
    bool Suspenso() const;

    TElemento& Elemento() const;
    TAtributos Estilo() const;
    // The sheet rule of an ID card: left margin and gap fill the A4 width with both faces.
    void Folha(double AEsquerda, double AEntre);

    // The user changed the control of row AIndice.
    void Mudou(int AIndice);
    // The user left a field.
    void Saiu(QWidget* AControle);
    void Organizar();

    TEdicao& FEdicao;
    QWidget* FConteudo;
    TRotulo* FTitulo;
    TCampoLongo* FTexto = nullptr;
    std::vector<std::unique_ptr<TPropriedade>> FItens;
    const TPropriedade* FGravando = nullptr;
    bool FQuieto = false;
    QString FVisiveis;
};
