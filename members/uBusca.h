#pragma once

// The global search at the foot of the main window: the bar (a pill with the search icon, the
// edit and a clear button) and the controller that ties it to a member list. While the visible
// page shows a member list of its own, the bar filters that list; otherwise a drop-down opens
// above the bar with up to five actions the text asks for, then the members it finds. Member
// look-ups run in the background through the list's runner: typing never waits, the latest text
// wins, and the page of an older text is never shown.

#include "members/uIntencoes.h"
#include "ui/uTema.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QTimer;
class TBotaoIcone;
class TContexto;
class TListaSocios;

class TBarraBusca : public TControleTema {
public:
    explicit TBarraBusca(QWidget* APai = nullptr);

    // Raised after every resize (the drop-down follows the bar).
    std::function<void()> AoRedimensionar;
    // A press on the bar outside its edit; without a handler the edit takes the focus.
    std::function<void()> AoClicar;

    QLineEdit* Edicao() const { return FEdicao; }
    // The clear button: empties the text and focuses the bar.
    TBotaoIcone* Limpar() const { return FLimpar; }
    // The edit's text without surrounding blanks.
    QString Texto() const;
    // Sets the text with the caret at the end (the edit reports the change as typing does).
    void SetTexto(const QString& ATexto);
    // The rounded input box.
    QRect Caixa() const;
    // The clear button only with text; repaints.
    void MudouTexto();

    void Desenhar(QPainter& ACanvas) const override;
    QAccessible::Role PapelAcessivel() const override { return QAccessible::ToolBar; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    QLineEdit* FEdicao;
    TBotaoIcone* FLimpar;
};

class TBusca : public QObject {
public:
    // The member list the visible page shows, or none.
    using TListaDaPagina = std::function<TListaSocios*()>;
    // How long typing must pause before the search is applied.
    static constexpr int Espera = 300;

    // Owned by the bar's owner (its parent), where the drop-down is placed too. AAoEscolher gets
    // every choice: an action with the name typed beside it (TIntencao::Nome), or
    // TIntencao::Ficha with the member chosen. ADocumentos: the documents to offer as actions.
    TBusca(TBarraBusca* ABarra, TContexto& AContexto, TListaDaPagina AListaDaPagina,
           TAoEscolherIntencao AAoEscolher, TFonteDocumentos ADocumentos = {});
    ~TBusca() override;

    TBarraBusca* Barra() const { return FBarra; }
    // The drop-down list.
    TListaSocios* Suspensa() const { return FSuspensa; }
    // The list the bar drives now: the page's own, else the drop-down.
    TListaSocios* Lista() const;
    const TIntencoes& Intencoes() const { return *FIntencoes; }

    // Focuses the bar; a text becomes the bar's (and waits to be applied), else the text is
    // selected.
    void Focar(const QString& ATexto);
    // Empties the bar without a search and hides the drop-down.
    void Limpar();
    // Hides the drop-down; the page's own list is filtered by the bar's text when it is not.
    void Sincronizar();
    // What a member list is asked to show for ATexto (already trimmed).
    TFiltroSocios Filtro(const QString& ATexto) const;
    // Applies the text now when the wait is still running.
    void AplicarAgora();
    bool Esperando() const;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Digitou();
    void Aplicar();
    void Posicionar();
    bool Tecla(QKeyEvent* AEvento);
    // A press at AGlobal (screen coordinates) received by AObjeto lands outside the bar and the
    // drop-down.
    bool Fora(const QObject* AObjeto, const QPoint& AGlobal) const;
    void EscolheuAcao(const TIntencao& AIntencao);
    void EscolheuSocio(const TSocioResumo& ASocio);

    TBarraBusca* FBarra;
    TContexto* FContexto;
    TListaDaPagina FListaDaPagina;
    TAoEscolherIntencao FAoEscolher;
    std::unique_ptr<TIntencoes> FIntencoes;
    TListaSocios* FSuspensa;
    QTimer* FEspera;
    // Set while the bar's text changes without a search.
    bool FCalado = false;
};
