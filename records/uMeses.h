#pragma once

// Months of fees of one member and the entity-wide fee summary.

#include "backend/uJson.h"
#include "records/uModelos.h"
#include "records/uMoeda.h"

#include <QList>
#include <QString>
#include <QStringList>

enum TSituacaoMes {
    smLivre,     // no month document: nothing charged, nothing paid
    smAberta,    // "aberta"
    smParcial,   // "parcial"
    smVencida,   // "vencida"
    smPaga,      // "paga"
    smIsenta,    // "isenta"
    smCancelada, // "cancelada"
    smOutra      // any other status text, an empty one included
};

// The state of a month document's "status" text, matched without regard to case.
TSituacaoMes SituacaoDoStatus(const QString& AStatus);
// The "status" text of a state; empty for smLivre and smOutra.
QString StatusDaSituacao(TSituacaoMes ASituacao);

// An amount read from a document number (or numeric text), rounded to four decimals; a value
// that is not a number or is beyond what Currency holds reads as zero.
Currency ValorDoDocumento(const TJson& ADados, const QString& AChave);
// An amount as a document number: whole amounts as integers (12, not 12.0).
TJson ValorJson(Currency AValor);

// Local calendar date of today as yyyy-mm-dd.
QString HojeTexto();

// One month of one member.
struct TMes {
    QString Referencia; // "yyyy-mm"
    QString Vencimento; // as stored, may be empty
    TSituacaoMes Situacao = smLivre;
    Currency Valor;
    Currency Saldo;      // still owed
    QString Recebimento; // id of the last payment

    static TMes Livre(const QString& AReferencia);
    // From a month document ("referencia", "status", "vencimento", "valor", "saldo",
    // "ultimoRecebimentoId").
    static TMes Ler(const TJson& ADados);

    bool Deve() const;
    // Owed, and overdue by status or by a due date before AHoje (yyyy-mm-dd).
    bool Atrasado(const QString& AHoje) const;
    bool Atrasado() const { return Atrasado(HojeTexto()); }
    bool PodeReceber() const;
    // The balance of an existing month; AValorDoMes for a month without a document.
    Currency AReceber(Currency AValorDoMes) const;
};

struct TMeses {
    QList<TMes> Itens;

    // The first item with that reference, else a free month.
    TMes Mes(const QString& AReferencia) const;
    // The amount of the latest month with an amount; zero when none. The default monthly value.
    Currency UltimoValor() const;
};

// Entity-wide fee summary.
struct TResumoFinanceiro {
    int Abertas = 0;  // months with something owed
    int Vencidas = 0; // of those, the overdue ones
    Currency Recebido;
    Currency EmAberto;

    // Adds one month document; exempted and cancelled months do not count.
    void Somar(const TJson& ADados, const QString& AHoje);
    void Somar(const TJson& ADados) { Somar(ADados, HojeTexto()); }
};

// A request to receive months.
struct TPedidoMeses {
    QString SocioId;
    QStringList Meses;
    Currency ValorDoMes;
    Currency Total; // the total the user saw
    TDate Data;
    QString Forma;
    QString Observacao;
};

// One non-monthly fee payment.
struct TTaxa {
    QString Id;
    QString Nome;
    QString Forma;
    QString Recibo;
    TDate Data;
    Currency Valor;
};
