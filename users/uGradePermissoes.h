#pragma once

// The permission grid of the users page: one row per area of the catalogue with a read cell
// and, where the area has one, a write cell, each a check box the keyboard and the mouse
// toggle. Cells whose key the logged-in user may not give are shown but locked.

#include "ui/uTema.h"
#include "users/uUsuarios.h"

#include <functional>

class TGradePermissoes : public TAcionavel {
public:
    explicit TGradePermissoes(QWidget* APai = nullptr);

    // After every toggle made through the grid.
    std::function<void()> AoMudar;

    const TUsuario& Usuario() const { return FUsuario; }
    void SetUsuario(const TUsuario& AUsuario);
    // Whether the key may be changed in the grid; unset: every key may.
    void SetLiberada(std::function<bool(const QString& AChave)> ALiberada);

    int Linha() const { return FLinha; }
    bool ColunaAlterar() const { return FAlterar; }
    // Moves the focus to a cell; the write column only where the row has one.
    void Focar(int ALinha, bool AAlterar);
    // Acts on a cell as a click on it does: nothing for a missing or locked cell.
    void Acionar(int AIndice, bool AAlterar);
    // Whether the cell exists and may be changed now.
    bool Livre(int AIndice, bool AAlterar) const;

    // Row AIndice, and its read or write cell (empty when the row has no write key).
    QRect Fileira(int AIndice) const;
    QRect Celula(int AIndice, bool AAlterar) const;

    void Desenhar(QPainter& ACanvas) const override;

    QAccessible::Role PapelAcessivel() const override { return QAccessible::Table; }
    QString NomeAcessivel() const override { return QStringLiteral("Permissões"); }
    bool TemAcaoAcessivel() const override { return false; }
    int QuantasPartesAcessiveis() const override;
    TParteAcessivel ParteAcessivel(int AIndice) const override;
    void AcionarParteAcessivel(int AIndice) override;

protected:
    void mousePressEvent(QMouseEvent* AEvento) override;
    void mouseReleaseEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    // The cells as accessibility sees them, in order: (row, write column).
    QList<std::pair<int, bool>> Celulas() const;

    TUsuario FUsuario;
    std::function<bool(const QString&)> FLiberada;
    int FLinha = 0;
    bool FAlterar = false;
};
