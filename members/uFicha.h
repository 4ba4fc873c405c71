#pragma once

// A member's summary card: the photo, the name with the registration status and number, and
// three sections of labelled values in three columns. Until a member is shown, and whenever a
// notice replaces it, the card shows only that notice.

#include "records/uModelos.h"
#include "ui/uComponentes.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TFicha : public TCartao {
public:
    struct TDado {
        QString Rotulo;
        QString Valor;
        static TDado De(const QString& ARotulo, const QString& AValor) { return {ARotulo, AValor}; }
    };
    struct TSecao {
        QString Titulo;
        QList<TDado> Dados;
    };

    // Starts with the notice "Escolha um sócio na lista.".
    explicit TFicha(QWidget* APai = nullptr);

    // What an empty value reads on the card.
    static const QString& NaoInformado();
    // The sections the card shows for a member, in order.
    static QList<TSecao> Secoes(const TSocio& ASocio);

    // Empties the member and the sections and shows only ATexto.
    void Avisar(const QString& ATexto);
    // Shows the member (its photo comes separately, with ExibirFoto).
    void Exibir(const TSocio& ASocio);
    // The photo of the member shown; empty or unreadable bytes leave the person icon.
    void ExibirFoto(const QByteArray& AConteudo);
    // A short note on the status line (the outcome of a save); cleared by Exibir and Avisar.
    void Anotar(const QString& ATexto);

    // The member shown; empty (no id) while a notice is shown.
    const TSocio& Socio() const { return FSocio; }
    const QList<TSecao>& SecoesAtuais() const { return FSecoes; }
    const QString& Aviso() const { return FAviso; }
    const QString& Nota() const { return FNota; }
    TQuadroImagem* Foto() const { return FFoto; }

    void Desenhar(QPainter& ACanvas) const override;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    TSocio FSocio;
    QList<TSecao> FSecoes;
    QString FAviso;
    QString FNota;
    TQuadroImagem* FFoto;
};
