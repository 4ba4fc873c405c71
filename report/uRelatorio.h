#pragma once

// The report object: a template (loaded from .fr3 bytes or built in code), the data sets it
// may see, silent preparation into prepared pages, PDF export and printing. Used on the
// interface thread only.

#include "report/uPaginaPreparada.h"
#include "report/uRelatorioDados.h"
#include "report/uRelatorioErro.h"
#include "report/uRelatorioObjetos.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <vector>

class QPagedPaintDevice;

// The whole file at ACaminho for the command-line programs; raises ERelatorio when it cannot be
// read or passes AMaximo bytes.
QByteArray LerArquivoLimitado(const QString& ACaminho, qint64 AMaximo);

class TRelatorio {
public:
    TRelatorio();
    ~TRelatorio();
    TRelatorio(const TRelatorio&) = delete;
    TRelatorio& operator=(const TRelatorio&) = delete;

    // Empties the template (pages, options, name) and the prepared result; the data sets stay.
    void Limpar();
    // Replaces the template with one read from .fr3 bytes; throws ERelatorio when it cannot be
    // read (the report is then empty).
    void CarregarModelo(const QByteArray& AXml);

    // Built in code.
    TPaginaRelatorio& NovaPagina();
    const std::vector<std::unique_ptr<TPaginaRelatorio>>& Paginas() const { return FPaginas; }

    // The print-job name, the PDF title and the suggested file name.
    QString Nome;
    // "Default" is the system's default printer, whatever the template names.
    QString Impressora = QStringLiteral("Default");
    bool DuploPasso = false;
    QString Autor = QStringLiteral("Tarvelim");
    // The date and time [Date] and [Time] print; today when null.
    QDate Data;
    QTime Hora;

    // Only the data sets given here are visible to the template.
    void AdicionarConjunto(std::shared_ptr<IConjuntoDados> AConjunto);
    void LimparConjuntos();
    const std::vector<std::shared_ptr<IConjuntoDados>>& Conjuntos() const { return FConjuntos; }

    // Objects on the bands, by name ignoring case; null when absent.
    TObjetoRelatorio* Objeto(const QString& ANome) const;
    TMemo* Memo(const QString& ANome) const;
    TFigura* Figura(const QString& ANome) const;
    std::vector<TObjetoRelatorio*> Objetos() const;

    // Lays the template out with the data sets, clearing any previous result. Never throws
    // for template or data problems: false with the reasons in Erros(). A template that
    // depends on its script fails here.
    bool Preparar();
    const QStringList& Erros() const { return FErros; }
    const std::vector<TPaginaPreparada>& PaginasPreparadas() const { return FPreparadas; }

    // Writes the prepared pages to a PDF (title = Nome, author = Autor) through a temporary
    // file in the same folder that is renamed at the end; throws ERelatorio when nothing is
    // prepared or the file cannot be written (no partial or empty file is left).
    void ExportarPdf(const QString& AArquivo) const;
    // The PDF as bytes.
    QByteArray Pdf() const;
    // Paints the prepared pages on a printer (or any paged device already set up by the
    // caller) at their true size in millimetres from the paper's corner, never scaled into the
    // printable area; throws ERelatorio on failure.
    void Imprimir(QPagedPaintDevice& ADispositivo) const;

private:
    std::vector<std::unique_ptr<TPaginaRelatorio>> FPaginas;
    std::vector<std::shared_ptr<IConjuntoDados>> FConjuntos;
    QStringList FScripts;
    QStringList FErros;
    std::vector<TPaginaPreparada> FPreparadas;
};
