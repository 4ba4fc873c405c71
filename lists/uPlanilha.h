#pragma once

// Writes a general-list table as a one-sheet spreadsheet workbook (a ZIP package of six XML
// parts): a title, a subtitle, a frozen and filtered header row, then one row per member with
// dates and amounts as real numbers. The package is written by hand, without a spreadsheet
// library.

#include "lists/uListaGeral.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TPlanilha {
public:
    // Cell styles, by index in the style sheet.
    enum TEstilo { esNumero = 0, esTitulo, esSubtitulo, esCabecalho, esData, esValor, esTexto };

    explicit TPlanilha(TTabela ATabela);

    // Writes the package into a temporary file beside AArquivo and puts it in place only when
    // it is complete: on any failure (EListaGeral with the write message) the old file stays
    // as it was.
    void Gravar(const QString& AArquivo);

    // The column letters of a 0-based index: 0 is A, 25 is Z, 26 is AA, 702 is AAA.
    static QString Letras(int AColuna);
    // Appends the text as UTF-8 with the XML specials escaped and the characters XML forbids
    // (controls other than tab and line feed, U+FFFE, U+FFFF) dropped.
    static void Escapar(QByteArray& ASaida, const QString& ATexto);
    // The width of each column in characters.
    QList<int> Larguras() const;
    // The cell of a data row as the sheet holds it: a number in invariant form with its style,
    // or the text with the text style. Dates from 1 March 1900 on become serial days.
    struct TCelula {
        bool Numero = false;
        QByteArray Valor; // the number; unused for text
        TEstilo Estilo = esTexto;
    };
    static TCelula Celula(TTipoCampo ATipo, const QString& ATexto);

    // The parts of the package, in the order they are written.
    static QByteArray TiposDeConteudo();
    static QByteArray RelacoesDoPacote();
    QByteArray Pasta() const;
    static QByteArray RelacoesDaPasta();
    static QByteArray Estilos();

private:
    // The sheet, handed out in pieces of about ABloco bytes as it is built.
    template <typename TEntregar>
    void EscreverPlanilha(TEntregar&& AEntregar, qsizetype ABloco);

    QString UltimaColuna() const { return Letras(int(FTabela.Colunas.size()) - 1); }
    int UltimaLinha() const { return int(FTabela.Linhas.size()) + 4; }

    TTabela FTabela;
    QByteArray FTexto; // reused for the sheet
};
