#pragma once

// The month grid: the twelve months of one year as a 4 × 3 grid of rounded cells, each with the
// month's name and its state. Clicking a month that can be received marks or unmarks it;
// clicking a paid month consults it (its receipt, reprint, reversal). The marks are month
// references, so months marked in different years stay marked together.

#include "records/uMeses.h"
#include "ui/uTema.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class TGradeMeses : public TAcionavel {
public:
    explicit TGradeMeses(QWidget* APai = nullptr);

    // After every change of the months, the marks, the consulted month or the year.
    std::function<void()> AoMudar;

    // Takes the months; clears the marks and the consulted month.
    void Exibir(const TMeses& AMeses);
    const TMeses& Meses() const { return FMeses; }

    int Ano() const { return FAno; }
    // A new year clears the consulted month; the marks stay.
    void SetAno(int AAno);
    // Month 1..12 of the shown year.
    int Cursor() const { return FCursor; }
    // Whether marking is allowed.
    bool Recebe() const { return FRecebe; }
    void SetRecebe(bool ARecebe);
    // Sorted ascending.
    const QStringList& Marcados() const { return FMarcados; }
    // The paid month being consulted, or empty.
    const QString& Consultado() const { return FConsultado; }

    // A click on month AMes (1..12) of the shown year.
    void Acionar(int AMes);
    // Marks every receivable month of the shown year, or unmarks them when all are marked.
    void AlternarAno();
    // The shown year has a receivable month and every one of them is marked.
    bool AnoMarcado() const;
    // Some month of the shown year can be received.
    bool TemAReceber() const;
    // What the marked months charge: the balance of an existing month, AValorDoMes for a free one.
    Currency Total(Currency AValorDoMes) const;
    // Some marked month has no document.
    bool TemLivre() const;
    // Consults AReferencia when it is paid; otherwise nothing is consulted.
    void Consultar(const QString& AReferencia);
    // The payment id of the consulted month; empty when none.
    QString RecebimentoConsultado() const;

    // The reference of month AMes of the shown year.
    QString Referencia(int AMes) const;
    // The month AMes of the shown year as held (a free month when it has no document).
    TMes Mes(int AMes) const;
    // The cell of month AMes in the control.
    QRect Celula(int AMes) const;
    // The month under a point of the control, 0 for none.
    int MesEm(const QPoint& APonto) const;

    // What a cell says of its month, and in which colour, on the day AHoje (yyyy-mm-dd).
    static QString TextoDoMes(const TMes& AMes, const QString& AHoje);
    static QColor CorDoMes(const TMes& AMes, const QString& AHoje);

    void Desenhar(QPainter& ACanvas) const override;

    QAccessible::Role PapelAcessivel() const override { return QAccessible::Grouping; }
    QString NomeAcessivel() const override;
    bool TemAcaoAcessivel() const override { return false; }
    int QuantasPartesAcessiveis() const override { return 12; }
    TParteAcessivel ParteAcessivel(int AIndice) const override;
    void AcionarParteAcessivel(int AIndice) override { Acionar(AIndice + 1); }

protected:
    void mousePressEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    bool Marcado(const QString& AReferencia) const;
    void Alternar(const QString& AReferencia);
    void Mudou();

    TMeses FMeses;
    int FAno;
    int FCursor = 1;
    bool FRecebe = true;
    QStringList FMarcados;
    QString FConsultado;
};
