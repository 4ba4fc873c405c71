#pragma once

// The ordinance chooser: the closed-season ordinances of the entity's municipality as a list of
// cards, one per ordinance and period.

#include "entity/uDefeso.h"
#include "platform/uDialogos.h"

#include <QDialog>

#include <functional>

class TBotao;
class TListaCartoes;
class TRotulo;

class TFormPortaria : public QDialog {
public:
    explicit TFormPortaria(const TDefesoDaCidade& ADefeso, QWidget* APai = nullptr);

    // Runs the chooser modally through ADialogos; true and APortaria set when the user chose
    // one.
    static bool Pedir(const TDefesoDaCidade& ADefeso, TPortaria& APortaria, IDialogos& ADialogos,
                      QWidget* APai = nullptr);

    // Selects row AIndice (-1: none) as a click does.
    void Escolher(int AIndice);
    // The selected ordinance, or nullptr.
    const TPortaria* Escolhida() const;

    TRotulo* Titulo() const { return FTitulo; }
    TRotulo* Apoio() const { return FApoio; }
    TListaCartoes* Lista() const { return FLista; }
    TBotao* Usar() const { return FUsar; }
    TBotao* Cancelar() const { return FCancelar; }

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    void Organizar();
    void Selecionou();
    void Desenhar(QPainter& ACanvas, const QRect& AArea, int AIndice, bool ASelecionado) const;

    TDefesoDaCidade FDefeso;
    TRotulo* FTitulo;
    TRotulo* FApoio;
    TListaCartoes* FLista;
    TBotao* FUsar;
    TBotao* FCancelar;
};
