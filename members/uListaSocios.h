#pragma once

// The one card-shaped list of members to pick from: a few action rows first (when the filter
// brings them), then member rows fetched from the backend a page at a time as the user scrolls,
// with one member marked as the current one. TBuscaSocio adds its own search field; it knows
// nothing of the page that holds it, so any page or dialog can use it.

#include "app/uTarefa.h"
#include "members/uIntencoes.h"
#include "records/uModelos.h"
#include "ui/uComponentes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class TCampo;
class TContexto;
class TListaCartoes;

// The icon of an action row leading to ADestino.
TIcone IconeDoDestino(TDestino ADestino);

class TListaSocios : public TCartao {
public:
    // One page of members; runs on a worker, so it holds services and values only.
    using TFonte = std::function<TLoteSocios()>;

    TListaSocios(QWidget* APai, TContexto& AContexto);
    // Frees the runner first: a late page must find nothing of the list.
    ~TListaSocios() override;

    // A member row was chosen.
    std::function<void(const TSocioResumo& ASocio)> AoEscolher;
    // An action row was chosen.
    std::function<void(const TIntencao& AIntencao)> AoEscolherAcao;
    // The rows changed (after every load, failed ones included).
    std::function<void()> AoMudar;

    const TFiltroSocios& Filtro() const { return FFiltro; }
    // Keeps the filter and reloads from the first page.
    void Filtrar(const TFiltroSocios& AFiltro);
    // Keeps the filter without reloading (a reload follows).
    void DefinirFiltro(const TFiltroSocios& AFiltro) { FFiltro = AFiltro; }
    // Reloads from the first page.
    void Atualizar();
    // Drops the page in flight; the rows shown stay (a newer filter is about to follow).
    void Cancelar();
    // Empties the actions and members at once and drops a page in flight (no load).
    void Esvaziar();
    // Chooses row AIndice (ignored outside the rows).
    void Escolher(int AIndice);
    // Marks the member with that id (no row when it is not loaded; it is marked when its page
    // arrives).
    void Marcar(const QString& AId);
    // Moves the selection by APasso rows, loading the next page near the end.
    void Andar(int APasso);
    // Enter: chooses the selected row, or the only member, or selects the first member.
    void Confirmar();
    // Topo + 12 + the rows (at least one) at the item height.
    int AlturaIdeal() const;

    // The selected row, -1 for none.
    int Marcado() const;
    const QString& IdMarcado() const { return FMarcado; }
    const QList<TIntencao>& Acoes() const { return FAcoes; }
    const QList<TSocioResumo>& Itens() const { return FItens; }
    // Actions and members.
    int Linhas() const;
    bool TemMais() const { return FTemMais; }
    bool Carregando() const { return FCarregando; }
    // The notice over the list ("Buscando...", nothing found, an error); empty when hidden.
    QString Aviso() const;
    TListaCartoes* Cartoes() const { return FLista; }
    // A row as a screen reader reads it: title, second line and badge.
    QString Descrever(int AIndice) const;

protected:
    // Where the card list starts.
    virtual int Topo() const;
    // The work that fetches one page for ATexto after AUltimo (no id: the first page).
    virtual TFonte Fonte(const QString& ATexto, const TSocioResumo& AUltimo) const;
    // The second line, the avatar text, the badge and its colour of a member row.
    virtual void Linha(const TSocioResumo& ASocio, QString& ADescricao, QString& AAvatar,
                       QString& ASelo, QColor& ACor) const;
    // The notice of an empty list without a filter text.
    virtual QString MensagemVazia() const;
    // After every load.
    virtual void DepoisDeCarregar() {}

    TContexto& Servicos() const { return *FServicos; }
    // Lays out the card list and the notice.
    void Organizar();
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    struct TTextosLinha {
        bool Acao = false;
        QString Titulo, Descricao, Avatar, Selo;
        QColor Cor;
    };
    TTextosLinha Textos(int AIndice) const;
    void MostrarAviso(const QString& ATexto);
    void Carregar(const TSocioResumo& AUltimo);
    void CarregarMais();
    void Aplicar(const TLoteSocios& ALote, bool AAcrescentar);
    void Falhou(const EErro& AErro);
    void MarcarAtual();
    void Clicou();
    bool Teclou(QKeyEvent* AEvento);
    void DesenharLinha(QPainter& ACanvas, const QRect& AArea, int AIndice, bool AMarcado) const;

    TContexto* FServicos;
    TListaCartoes* FLista;
    TRotulo* FAviso;
    std::unique_ptr<TExecutor> FExecutor;
    TFiltroSocios FFiltro;
    QList<TIntencao> FAcoes;
    QList<TSocioResumo> FItens;
    QString FMarcado;
    bool FTemMais = false;
    bool FCarregando = false;
    bool FAndou = false;
    bool FConfirmar = false;
};

// A member list with its own search field ("Buscar por nome ou CPF"); the list follows the
// field 300 ms after the last keystroke.
class TBuscaSocio : public TListaSocios {
public:
    TBuscaSocio(QWidget* APai, TContexto& AContexto);

    TCampo* Campo() const { return FCampo; }
    // Applies the field's text now when the wait is still running.
    void AplicarAgora();
    bool Esperando() const;

protected:
    int Topo() const override;
    void resizeEvent(QResizeEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Aplicar();
    bool TeclaDoCampo(QKeyEvent* AEvento);

    TCampo* FCampo;
    QTimer* FEspera;
};
