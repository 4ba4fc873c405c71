#pragma once

// The update window: checks the publication as soon as it opens, tells whether a newer version
// exists and what it brings, downloads it with a progress bar on request and closes with the
// path of the verified installer.

#include "update/uAtualizacao.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QProgressBar;
class QTimer;
class TBotao;
class TExecutor;
class TRotulo;

class TFormAtualizacao : public QDialog {
public:
    // AConferirAoAbrir: check as soon as the window is shown (the captures set the states
    // themselves).
    explicit TFormAtualizacao(QWidget* APai = nullptr, bool AConferirAoAbrir = true);
    // Cancels a running download and frees the runner, so no late result reaches the window.
    ~TFormAtualizacao() override;

    // Shows the window modally; the verified installer's path, or empty unless a download
    // finished.
    static QString Pedir(QWidget* APai = nullptr);

    // Heading, body and action caption (no action button when empty); the close button reads
    // "Fechar".
    void Exibir(const QString& ATitulo, const QString& ATexto, const QString& AAcao);
    // Checks the publication server again.
    void Conferir();
    // What the check found.
    void Consultou(const TPublicada& APublicada);
    // Downloads the publication found.
    void Baixar();
    // The downloading state over AAndamento, without starting anything.
    void MostrarBaixando(const TPublicada& APublicada, std::shared_ptr<IAndamento> AAndamento);
    // Refreshes the bar and the body from the download's progress.
    void AtualizarAndamento();
    // Failure of the check or of the download.
    void Falhou(const EErro& AErro);
    // What the action button does.
    void ClicouAcao();

    TRotulo* Titulo() const { return FTitulo; }
    TRotulo* Texto() const { return FTexto; }
    QProgressBar* Barra() const { return FBarra; }
    TBotao* Atualizar() const { return FAtualizar; }
    TBotao* Fechar() const { return FFechar; }
    const QString& Pronto() const { return FPronto; }
    const std::optional<TPublicada>& Publicada() const { return FPublicada; }

    void reject() override;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    void PosicionarBotoes();

    std::unique_ptr<TExecutor> FExecutor;
    TRotulo* FTitulo;
    TRotulo* FTexto;
    QProgressBar* FBarra;
    QTimer* FRelogio;
    TBotao* FAtualizar;
    TBotao* FFechar;
    std::optional<TPublicada> FPublicada;
    std::shared_ptr<IAndamento> FAndamento;
    QString FPronto;
    bool FConferirAoAbrir;
    bool FConferiu = false;
};

// The bar's position for the bytes received: a percentage rounded to the nearest, 0 to 100.
int PosicaoDaBarra(qint64 ARecebido, qint64 ATotal);
// "12,5 de 48,0 MB": the bytes received and the total in mebibytes with one decimal.
QString TextoDoAndamento(qint64 ARecebido, qint64 ATotal);
