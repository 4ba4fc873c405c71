#pragma once

// A set of dialogs for tests, given to a context, a window or a control in place of the
// standard one: nothing waits for a click. Every message box is noted; questions are answered
// from Respostas in order, then with Padrao (those with Cancelar from RespostasTres, then with
// PadraoTres). The other dialogs run what the test sets, or are cancelled.

#include "platform/uDialogos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class TDialogosTeste : public IDialogos {
public:
    QList<std::pair<TCaixa, QString>> Mostradas;
    QList<bool> Respostas;
    bool Padrao = true;
    // The answers to the questions with Sim, Não and Cancelar, in order, then PadraoTres.
    QList<TResposta> RespostasTres;
    TResposta PadraoTres = TResposta::Cancelar;

    std::function<bool(QColor& ACor)> AoEscolherCor;
    std::function<QString(const QString& AFiltro)> AoAbrirArquivo;
    std::function<QString(const QString& ASugerido)> AoSalvarArquivo;
    std::function<bool(QPrinter& AImpressora)> AoImprimir;
    std::function<int(QDialog& AJanela)> AoExecutar; // none: rejected (0)

    bool Mensagem(TCaixa ACaixa, const QString& ATexto) override {
        Mostradas.append({ACaixa, ATexto});
        if (ACaixa != TCaixa::Pergunta)
            return true;
        return Respostas.isEmpty() ? Padrao : Respostas.takeFirst();
    }
    TResposta Perguntar(const QString& ATexto) override {
        Mostradas.append({TCaixa::Pergunta, ATexto});
        return RespostasTres.isEmpty() ? PadraoTres : RespostasTres.takeFirst();
    }
    bool EscolherCor(QColor& ACor, QWidget*) override {
        return AoEscolherCor && AoEscolherCor(ACor);
    }
    QString AbrirArquivo(QWidget*, const QString&, const QString& AFiltro) override {
        return AoAbrirArquivo ? AoAbrirArquivo(AFiltro) : QString();
    }
    QString SalvarArquivo(QWidget*, const QString&, const QString& ASugerido,
                          const QString&) override {
        return AoSalvarArquivo ? AoSalvarArquivo(ASugerido) : QString();
    }
    bool Imprimir(QPrinter& AImpressora, QWidget*) override {
        return AoImprimir && AoImprimir(AImpressora);
    }
    int Executar(QDialog& AJanela) override { return AoExecutar ? AoExecutar(AJanela) : 0; }

    // The texts of every box, of the questions, and of the other boxes.
    QStringList Textos() const {
        return Filtrados([](TCaixa) { return true; });
    }
    QStringList Perguntas() const {
        return Filtrados([](TCaixa ACaixa) { return ACaixa == TCaixa::Pergunta; });
    }
    QStringList Avisos() const {
        return Filtrados([](TCaixa ACaixa) { return ACaixa != TCaixa::Pergunta; });
    }

private:
    QStringList Filtrados(const std::function<bool(TCaixa)>& AQuais) const {
        QStringList textos;
        for (const auto& [caixa, texto] : Mostradas)
            if (AQuais(caixa))
                textos << texto;
        return textos;
    }
};
