#pragma once

// The completion dialog: one field per template field the register does not hold, captioned
// with its label and pre-filled with the value typed before, asked before a document is
// prepared.

#include "documents/uDocumentos.h"
#include "platform/uDialogos.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class TBotao;
class TCampoBase;
class TRotulo;

class TFormCompletar : public QDialog {
public:
    TFormCompletar(const QStringList& ANomes, const TComplementos& AIniciais,
                   QWidget* APai = nullptr);

    // With no names, true at once (no dialog). Otherwise runs the dialog through ADialogos; on
    // confirmation ACampos becomes the initial complements followed by one pair per name with
    // the text typed (later pairs win) and the answer is true; on cancel ACampos is unchanged.
    static bool Pedir(const QStringList& ANomes, TComplementos& ACampos, IDialogos& ADialogos,
                      QWidget* APai = nullptr);

    // The initial complements followed by the typed values.
    TComplementos Resultado() const;

    const QStringList& Nomes() const { return FNomes; }
    const QList<TCampoBase*>& Campos() const { return FCampos; }
    TBotao* Continuar() const { return FContinuar; }
    TBotao* Cancelar() const { return FCancelar; }

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    TRotulo* FTitulo;
    TRotulo* FApoio;
    QList<TCampoBase*> FCampos;
    QStringList FNomes;
    TComplementos FIniciais;
    TBotao* FContinuar;
    TBotao* FCancelar;
};
