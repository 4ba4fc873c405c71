#pragma once

// Prints a general-list table on A4 pages with the report engine: each column as wide as its
// texts need (within limits), portrait when the list fits, and, when the columns do not fit
// across one landscape page, parts printed one after the other, each repeating the first column.
// Interface thread only (the engine's measuring is not thread-safe).

#include "lists/uListaGeral.h"
#include "report/uRelatorio.h"

#include <QList>
#include <QString>

#include <memory>

class TEmissorLista {
public:
    // Units of the report (1/96 inch).
    static constexpr int LarguraNumero = 34; // the row-number column
    static constexpr int IdealMaximo = 200;
    static constexpr int MinimoLargo = 110;

    TEmissorLista();
    ~TEmissorLista();
    TEmissorLista(const TEmissorLista&) = delete;
    TEmissorLista& operator=(const TEmissorLista&) = delete;

    TRelatorio& Relatorio() const { return *FRelatorio; }

    // Builds and prepares the report; EListaGeral when the engine cannot.
    void Preparar(const TTabela& ATabela);
    // Writes the prepared report as PDF (title and author from the table); the old file stays
    // as it was on any failure (EListaGeral with the write message).
    void Pdf(const QString& AArquivo) const;

    // What Preparar worked out, for the table it was given.
    struct TParte {
        QList<int> Colunas; // indices into the table's columns, the first column always first
        bool Paisagem = false;
        QList<int> Larguras; // one per entry of Colunas; they add up to the available width
    };
    const QList<int>& Ideais() const { return FIdeais; }
    const QList<int>& Palavras() const { return FPalavras; }
    int Minimo(int AColuna) const;
    QList<TParte> Partes() const;
    // The width left for the data columns: 684 in portrait, 1012 in landscape.
    static int LarguraUtil(bool APaisagem);

private:
    class TLinhas;
    void Medir();
    QList<int> Larguras(const QList<int>& AColunas, int AUtil) const;
    void MontarPagina(const TParte& AParte, int ANumero, int ATotal);

    std::unique_ptr<TRelatorio> FRelatorio;
    std::shared_ptr<TLinhas> FLinhas;
    TTabela FTabela;
    QList<int> FIdeais;
    QList<int> FPalavras;
};
