#pragma once

// The editing state of one open design: the face being edited, the selected elements, the undo
// history of whole-design snapshots, the window's own clipboard and the mark of unsaved
// changes. The canvas, the properties panel and the designer window change the design through
// it, or change element objects directly and then call Registrar. Positions and sizes are page
// fractions. Interface thread only.

#include "designer/uGrafica.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TEdicao {
public:
    // Most snapshots kept: the current one and 50 steps back.
    static constexpr int CMaximoHistorico = 51;

    explicit TEdicao(std::unique_ptr<TModeloGrafico> AModelo);
    TEdicao(const TEdicao&) = delete;
    TEdicao& operator=(const TEdicao&) = delete;

    TModeloGrafico& Modelo() { return *FModelo; }
    const TModeloGrafico& Modelo() const { return *FModelo; }

    // The edited face; changing it closes the group and clears the selection.
    TFace Face() const { return FFace; }
    void DefinirFace(TFace AFace);

    // --- Selection ---
    // The selected elements of the edited face, in face-list order.
    std::vector<TElemento*> Selecionados() const;
    // The selected element when exactly one is selected, else null.
    TElemento* Unico() const;
    bool Selecionado(const TElemento* AElemento) const;
    // With ASomar, toggles AElemento (null keeps the selection); without, selects it alone
    // (null clears the selection).
    void Selecionar(TElemento* AElemento, bool ASomar = false);
    // Adds every element whose box overlaps AArea strictly (page fractions); without ASomar
    // the selection is cleared first.
    void SelecionarArea(const QRectF& AArea, bool ASomar = false);
    void SelecionarTudo();
    // The selected ids in selection order.
    const QStringList& Selecao() const { return FSelecao; }

    // --- History ---
    // Takes a snapshot of the design. Consecutive calls with the same non-empty group make a
    // single undo step; an unchanged design only notifies.
    void Registrar(const QString& AGrupo = QString());
    void FecharGrupo() { FGrupo.clear(); }
    bool PodeDesfazer() const { return FPosicao > 0; }
    bool PodeRefazer() const { return FPosicao < int(FHistorico.size()) - 1; }
    void Desfazer();
    void Refazer();
    // Throws away edits not yet registered: back to the current snapshot.
    void Descartar();
    // The current snapshot differs from the one last stored (key order does not count).
    bool Pendente() const;
    // AJson is what was stored.
    void Salvou(const QString& AJson);
    int Posicao() const { return FPosicao; }
    int TamanhoHistorico() const { return int(FHistorico.size()); }
    const QString& Grupo() const { return FGrupo; }

    // --- Edits ---
    // A new element of the type on the edited face, above all others, selected alone. A
    // non-empty AConteudo replaces the default content; ASuspenso makes a field with a
    // floating caption.
    TElemento* Adicionar(TTipoElemento ATipo, const QString& AConteudo = QString(),
                         bool ASuspenso = false);
    // Sets the placeholder of the one selected field, its caption and a suggested width.
    void TrocarCampo(const QString& AConteudo);
    // The boxes (left, top, right, bottom) of the selected elements, face-list order.
    QList<QRectF> Areas() const;
    // Moves the selection to AOrigens (boxes from Areas) shifted by a common offset that keeps
    // the group inside the page; registers nothing.
    void Posicionar(const QList<QRectF>& AOrigens, double ADx, double ADy);
    // Posicionar from the current boxes, registered in the group "mover".
    void Mover(double ADx, double ADy);
    void Remover();
    // Copies the selection to the clipboard; false when nothing is selected.
    bool Copiar();
    void Colar();
    void Duplicar();
    void ParaFrente();
    void ParaTras();
    bool TemCopiados() const { return !FCopiados.empty(); }

    // Called after every change, and after Registrar, a selection, Salvou, undo, redo and a
    // change of face even when nothing changed.
    std::function<void(TEdicao& AEdicao)> AoMudar;

private:
    struct TFoto {
        QString Json;
        QString Canonico; // keys sorted: the form snapshots are compared in
    };

    TListaElementos& Lista() { return FModelo->GetFace(FFace); }
    const TListaElementos& Lista() const { return FModelo->GetFace(FFace); }
    TElemento* Achar(const QString& AId) const;
    void IrPara(int AIndice);
    void Notificar();

    std::unique_ptr<TModeloGrafico> FModelo;
    TFace FFace = TFace::fcFrente;
    QStringList FSelecao;
    std::vector<TFoto> FHistorico;
    int FPosicao = 0;
    QString FGrupo;
    QString FSalvo; // canonical form
    TListaElementos FCopiados;
    int FColagens = 0;
};

// A design document with every object's keys sorted, so that two snapshots that differ only
// in key order compare equal.
QString JsonCanonico(const QString& AJson);
