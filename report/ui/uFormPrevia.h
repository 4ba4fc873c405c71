#pragma once

// The preview window of a prepared report: print, export to PDF, zoom, find and page
// navigation. Modal and maximised when shown with Mostrar. Any button can be hidden.

#include "platform/uDialogos.h"
#include "report/uRelatorio.h"

#include <QDialog>
#include <QFlags>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

enum class TBotaoPrevia : unsigned {
    Imprimir = 1 << 0,
    ExportarPdf = 1 << 1,
    DiminuirZoom = 1 << 2,
    AumentarZoom = 1 << 3,
    LarguraPagina = 1 << 4,
    PaginaInteira = 1 << 5,
    Localizar = 1 << 6,
    PrimeiraPagina = 1 << 7,
    PaginaAnterior = 1 << 8,
    NumeroPagina = 1 << 9,
    ProximaPagina = 1 << 10,
    UltimaPagina = 1 << 11,
};
Q_DECLARE_FLAGS(TBotoesPrevia, TBotaoPrevia)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBotoesPrevia)

// All zoom buttons, and all navigation controls, for hiding a group at once.
constexpr TBotoesPrevia BotoesZoom = TBotoesPrevia::fromInt(
    unsigned(TBotaoPrevia::DiminuirZoom) | unsigned(TBotaoPrevia::AumentarZoom) |
    unsigned(TBotaoPrevia::LarguraPagina) | unsigned(TBotaoPrevia::PaginaInteira));
constexpr TBotoesPrevia BotoesNavegacao = TBotoesPrevia::fromInt(
    unsigned(TBotaoPrevia::PrimeiraPagina) | unsigned(TBotaoPrevia::PaginaAnterior) |
    unsigned(TBotaoPrevia::NumeroPagina) | unsigned(TBotaoPrevia::ProximaPagina) |
    unsigned(TBotaoPrevia::UltimaPagina));

class TVistaPagina;

class TFormPrevia : public QDialog {
    Q_OBJECT
public:
    // ARelatorio must be prepared and outlive the window.
    explicit TFormPrevia(const TRelatorio& ARelatorio, TBotoesPrevia AOcultos = {},
                         QWidget* AParent = nullptr);
    ~TFormPrevia() override;

    // Opens the window modally and maximised; ADialogos as for SetDialogos, and the window
    // itself runs through them.
    static void Mostrar(const TRelatorio& ARelatorio, TBotoesPrevia AOcultos = {},
                        QWidget* AParent = nullptr, std::shared_ptr<IDialogos> ADialogos = {});

    // What the window asks through: the PDF file to write (empty: cancelled), the print dialog
    // (false: cancelled) and its error messages (warning boxes). None: the window's own
    // standard dialogs.
    void SetDialogos(std::shared_ptr<IDialogos> ADialogos);
    IDialogos& Dialogos() const { return *FDialogos; }

    int PaginaAtual() const { return FPagina; } // 0-based
    int TotalPaginas() const;
    void IrPara(int APagina);
    double Zoom() const { return FZoom; } // screen pixels per report unit
    void DefinirZoom(double AZoom);
    void AumentarZoom();
    void DiminuirZoom();
    void AjustarLargura();
    void AjustarPagina();
    // Finds ATexto (ignoring case) from the start; returns how many fragments match and shows
    // the first. LocalizarProximo moves to the next match, wrapping around.
    int Localizar(const QString& ATexto);
    void LocalizarProximo();
    QString Situacao() const;
    // The widget that shows the sheet, and where a box of the current page (in report units)
    // lies on it.
    QWidget* Vista() const;
    QRect AreaNaVista(const QRectF& AArea) const;
    void Imprimir();
    void ExportarPdf();
    bool BotaoVisivel(TBotaoPrevia ABotao) const;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    struct TAchado {
        int Pagina;
        QRectF Area;
    };
    QToolButton* Botao(TBotaoPrevia ABotao, const QString& ATexto, const QString& ADica,
                       std::function<void()> AAcao);
    void Atualizar();
    void Erro(const QString& AMensagem);
    void Proteger(const std::function<void()>& AAcao);

    const TRelatorio& FRelatorio;
    TBotoesPrevia FOcultos;
    std::shared_ptr<IDialogos> FDialogos;
    int FPagina = 0;
    double FZoom = 1;
    bool FAjustado = false;
    QList<TAchado> FAchados;
    int FAchado = -1;
    QList<QPair<TBotaoPrevia, QWidget*>> FBotoes;
    QScrollArea* FRolagem = nullptr;
    TVistaPagina* FVista = nullptr;
    QSpinBox* FNumero = nullptr;
    QLabel* FTotal = nullptr;
    QLineEdit* FBusca = nullptr;
    QLabel* FSituacao = nullptr;
};

// Renders a sample preview window (a member list) offscreen to a PNG, for the capture command;
// needs a QApplication; throws ERelatorio when the PNG cannot be written.
void CapturarPrevia(const QString& AArquivoPng);
