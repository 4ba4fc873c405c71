#pragma once

// The dialogs through which the program asks the user: message boxes, the colour and file
// dialogs, the print dialog and its own modal windows. The windows and pages of a session take
// the set held by its context (TContexto); tests and the capture command give a context, or a
// control, a set of their own so that nothing modal waits for a click.

#include <QString>

#include <memory>

class QColor;
class QDialog;
class QPrinter;
class QWidget;

enum class TCaixa { Aviso, Pergunta, Erro };
// The answer to a question with Sim, Não and Cancelar.
enum class TResposta { Sim, Nao, Cancelar };

class IDialogos {
public:
    virtual ~IDialogos() = default;

    // Shows a message box; true for Yes (ignored for the boxes with only OK).
    virtual bool Mensagem(TCaixa ACaixa, const QString& ATexto) = 0;
    // A question with Sim, Não and Cancelar. A set that shows no such box answers Cancelar, so
    // that nothing is done on its behalf.
    virtual TResposta Perguntar(const QString& ATexto) {
        static_cast<void>(ATexto);
        return TResposta::Cancelar;
    }
    // The colour dialog starting at ACor; true and ACor set when one was chosen.
    virtual bool EscolherCor(QColor& ACor, QWidget* APai) = 0;
    // The file to open; AFiltro as Qt's file dialogs take it. Empty when cancelled.
    virtual QString AbrirArquivo(QWidget* APai, const QString& ATitulo, const QString& AFiltro) = 0;
    // The file to write, ASugerido proposed. Empty when cancelled.
    virtual QString SalvarArquivo(QWidget* APai, const QString& ATitulo, const QString& ASugerido,
                                  const QString& AFiltro) = 0;
    // The print dialog for AImpressora; false when cancelled.
    virtual bool Imprimir(QPrinter& AImpressora, QWidget* APai) = 0;
    // Runs one of the program's modal windows; its result code.
    virtual int Executar(QDialog& AJanela) = 0;
};

// A set that hands every call to another: a set that changes a few of them derives from it and
// overrides just those.
class TDialogosRepassados : public IDialogos {
public:
    explicit TDialogosRepassados(std::shared_ptr<IDialogos> AOutros)
        : FOutros(std::move(AOutros)) {}

    bool Mensagem(TCaixa ACaixa, const QString& ATexto) override {
        return FOutros->Mensagem(ACaixa, ATexto);
    }
    TResposta Perguntar(const QString& ATexto) override { return FOutros->Perguntar(ATexto); }
    bool EscolherCor(QColor& ACor, QWidget* APai) override {
        return FOutros->EscolherCor(ACor, APai);
    }
    QString AbrirArquivo(QWidget* APai, const QString& ATitulo, const QString& AFiltro) override {
        return FOutros->AbrirArquivo(APai, ATitulo, AFiltro);
    }
    QString SalvarArquivo(QWidget* APai, const QString& ATitulo, const QString& ASugerido,
                          const QString& AFiltro) override {
        return FOutros->SalvarArquivo(APai, ATitulo, ASugerido, AFiltro);
    }
    bool Imprimir(QPrinter& AImpressora, QWidget* APai) override {
        return FOutros->Imprimir(AImpressora, APai);
    }
    int Executar(QDialog& AJanela) override { return FOutros->Executar(AJanela); }

private:
    std::shared_ptr<IDialogos> FOutros;
};
