#pragma once

// The generic record editor: lays out any field catalogue as tabs of scrolling panels with one
// white card per group of fields in a three-column grid, loads an editable record into the
// fields and collects them back, shows or hides the fields of children as their number changes
// and fills the address from the postal code.

#include "app/uTarefa.h"
#include "records/uRegistro.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IEnderecoServico;

// A field control reported a change (TCampoBase::AoMudar); the control that changed.
using TAoMudarCampo = std::function<void(TCampoBase* AControle)>;

// One group of fields on a white card, with an optional button in its top-right corner.
class TCartaoGrupo : public TCartao {
public:
    struct TControle {
        const TCampoRegistro* Campo;
        TCampoBase* Visual;
        bool Visivel;
    };

    TCartaoGrupo(QWidget* APai, const QString& ATitulo);

    const QString& Titulo() const { return FTitulo; }
    // Creates the control the field's type and mask call for.
    void Incluir(const TCampoRegistro& ACampo, const TAoMudarCampo& AAoMudar);
    void IncluirAcao(const QString& ATitulo, std::function<void()> AAoClicar);
    // Lays the fields out for a card of width ALargura with AFilhos children shown; returns the
    // card's height.
    int Organizar(int ALargura, int AFilhos);
    void Carregar(const IRegistro& ARegistro);
    void Coletar(IRegistro& ARegistro) const;
    // The control of the field with exactly that key, or nullptr.
    TCampoBase* Visual(const QString& AChave) const;
    TBotao* Acao() const { return FAcao; }
    const QList<TControle>& Controles() const { return FControles; }

    void Desenhar(QPainter& ACanvas) const override;
    QString NomeAcessivel() const override { return FTitulo; }

private:
    // The control the field's type and mask call for, with the field's label as caption.
    TCampoBase* NovoControle(const TCampoRegistro& ACampo);

    QString FTitulo;
    QList<TControle> FControles;
    TBotao* FAcao = nullptr;
};

// The scrolling panel of one tab: its group cards in catalogue order.
class TPainelAba : public TRolagem {
public:
    TPainelAba(QWidget* APai, const IFormulario& AFormulario, const QString& AAba,
               const TAoMudarCampo& AAoMudar);

    int Filhos() const { return FFilhos; }
    // A new value lays the panel out again.
    void SetFilhos(int AFilhos);
    // Scrolls to the top, then loads every card.
    void Carregar(const IRegistro& ARegistro);
    void Coletar(IRegistro& ARegistro) const;
    TCampoBase* Visual(const QString& AChave) const;
    // The first card of that group, or nullptr.
    TCartaoGrupo* Cartao(const QString& AGrupo) const;
    const QList<TCartaoGrupo*>& Cartoes() const { return FCartoes; }
    void Organizar();

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    QWidget* FConteudo;
    QList<TCartaoGrupo*> FCartoes;
    int FFilhos = 0;
};

class TEditorRegistro : public TFaixa {
public:
    struct TAcao {
        QString Grupo;
        QString Titulo;
        std::function<void()> AoClicar;
    };

    // ATituloImagem: caption of the picture button ("Trocar foto", "Trocar logo").
    TEditorRegistro(QWidget* APai, std::shared_ptr<IEnderecoServico> AEnderecos,
                    const QString& ATituloImagem);
    // Frees the runner first: a late postal-code answer must find nothing.
    ~TEditorRegistro() override;

    // Shows ARegistro with the title and notice given; the panels are kept across records of
    // the same catalogue and reloaded.
    void Editar(std::shared_ptr<IRegistro> ARegistro, const QString& ATitulo,
                const QString& AApoio);
    // A button on the card of the group AGrupo, in every panel that has one.
    void IncluirAcao(const QString& AGrupo, const QString& ATitulo,
                     std::function<void()> AAoClicar);
    // Sets the field in every created panel; an empty value changes nothing.
    void Preencher(const QString& AChave, const QString& AValor);
    // The notice line.
    void Avisar(const QString& ATexto);
    QString Aviso() const { return FTextoApoio; }
    void ExibirImagem();
    // Collects every created panel into the record and returns it (none before Editar).
    std::shared_ptr<IRegistro> Registro();
    // There is a record and, once collected, it has changes.
    bool Pendente();
    // Selects the field's tab and returns its control (nullptr for a key not in the catalogue).
    TCampoBase* Visual(const QString& AChave);

    TBotao* Trocar() const { return FTrocar; }
    TBotao* Cancelar() const { return FCancelar; }
    TBotao* Salvar() const { return FSalvar; }
    TAbas* Abas() const { return FAbas; }
    TRotulo* Titulo() const { return FTitulo; }
    TRotulo* Apoio() const { return FApoio; }
    TQuadroImagem* Imagem() const { return FImagem; }
    // The panel of tab AIndice, or nullptr while it has not been shown.
    TPainelAba* Painel(int AIndice) const;
    TPainelAba* PainelAtual() const { return Painel(FAbas->Atual()); }
    TExecutor& Executor() const { return *FExecutor; }

    // A failure of the editor's own work (the postal-code lookup); true when it was dealt with,
    // otherwise its message becomes the notice.
    std::function<bool(const EErro& AErro)> AoFalhar;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void Organizar();
    void MostrarAba();
    void Mudou(TCampoBase* AControle);
    void BuscarCep(const QString& ACep);
    static int NumeroDeFilhos(const QString& ATexto);

    std::unique_ptr<TExecutor> FExecutor;
    std::vector<TAcao> FAcoes;
    std::shared_ptr<IEnderecoServico> FEnderecos;
    std::shared_ptr<IRegistro> FRegistro;
    std::shared_ptr<const IFormulario> FFormulario;
    TQuadroImagem* FImagem;
    TRotulo* FTitulo;
    TRotulo* FApoio;
    QString FTextoTitulo;
    QString FTextoApoio;
    TBotao* FTrocar;
    TBotao* FCancelar;
    TBotao* FSalvar;
    TAbas* FAbas;
    QList<TPainelAba*> FPaineis;
};
