/*
 * Lays out one text field per name it is given, stacked under a title, and turns the typed texts
 * back into name and value pairs. Pedir is the route for callers: it builds the dialog on the
 * stack, lets ADialogos run it and copies Resultado out after acceptance. FNomes and FCampos run
 * in parallel from the constructor on, and Resultado relies on the shared index.
 */
#include "documents/uFormCompletar.h"

#include "ui/uCampos.h"
#include "ui/uComponentes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

namespace {

// Sizes before scaling; each use passes through Escala.
constexpr int Largura = 520;
constexpr int Margem = 28;

} // namespace

TFormCompletar::TFormCompletar(const QStringList& ANomes, const TComplementos& AIniciais,
                               QWidget* APai)
    : QDialog(APai),
      FTitulo(TRotulo::Novo(this, QStringLiteral("Completar o documento"), 16, CorTexto, true)),
      FApoio(TRotulo::Novo(
          this,
          QStringLiteral("Estes dados não estão no cadastro. O que ficar vazio sai em branco."), 10,
          CorApoio, false)),
      FNomes(ANomes), FIniciais(AIniciais),
      FContinuar(new TBotao(this, QStringLiteral("Continuar"), ebPrincipal)),
      FCancelar(new TBotao(this, QStringLiteral("Cancelar"), ebSecundario)) {
    setWindowTitle(QStringLiteral("Completar o documento"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorBranca);
    setPalette(paleta);
    setAutoFillBackground(true);

    const int largura = Escala(Largura);
    FTitulo->setGeometry(Escala(Margem), Escala(20), largura - 2 * Escala(Margem), Escala(32));
    FApoio->setGeometry(Escala(Margem), Escala(54), largura - 2 * Escala(Margem), Escala(22));
    int y = Escala(90);
    for (const QString& nome : FNomes) {
        TCampoBase* campo = nullptr;
        int altura = 0;
        if (ComplementoLongo(nome)) {
            campo = new TCampoLongo(this, RotuloDoComplemento(nome));
            altura = Escala(170);
        } else {
            campo = new TCampo(this, RotuloDoComplemento(nome));
            altura = Escala(64);
        }
        campo->SetTexto(FIniciais.Valor(nome));
        campo->setGeometry(Escala(Margem), y, largura - 2 * Escala(Margem), altura);
        FCampos << campo;
        y += altura + Escala(12);
    }
    // The last field leaves a gap of 12 that is taken back here. With one short and one long
    // field, unscaled, y goes 90, 166, 348, so the buttons start at 348 - 12 + 8 = 344 and the
    // dialog is 410 high. With no fields there is no gap to remove.
    const int topo = (FCampos.isEmpty() ? y : y - Escala(12)) + Escala(8);
    FContinuar->setGeometry(largura - Escala(Margem) - Escala(150), topo, Escala(150), Escala(42));
    FCancelar->setGeometry(FContinuar->x() - Escala(132), topo, Escala(120), Escala(42));
    setFixedSize(largura, topo + Escala(66));
    // rect() has its final size only after setFixedSize, so the centring comes last.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    FContinuar->AoClicar = [this] { accept(); };
    FCancelar->AoClicar = [this] { reject(); };
}

bool TFormCompletar::Pedir(const QStringList& ANomes, TComplementos& ACampos, IDialogos& ADialogos,
                           QWidget* APai) {
    if (ANomes.isEmpty())
        return true;
    TFormCompletar form(ANomes, ACampos, APai);
    if (ADialogos.Executar(form) != QDialog::Accepted)
        return false;
    ACampos = form.Resultado();
    return true;
}

TComplementos TFormCompletar::Resultado() const {
    // Starting from the initial set keeps the pairs that have no field here.
    TComplementos resultado = FIniciais;
    for (qsizetype i = 0; i < FNomes.size(); ++i)
        resultado.Definir(FNomes[i], FCampos[i]->Texto());
    return resultado;
}

// Enter in a single-line field confirms the whole form, whichever field it is; with the focus
// elsewhere the key goes on to QDialog.
void TFormCompletar::keyPressEvent(QKeyEvent* AEvento) {
    // A multi-line field keeps Enter for a new line; it never reaches the dialog.
    if ((AEvento->key() == Qt::Key_Return || AEvento->key() == Qt::Key_Enter) &&
        qobject_cast<QLineEdit*>(focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(AEvento); // Escape cancels
}

void TFormCompletar::showEvent(QShowEvent* AEvento) {
    QDialog::showEvent(AEvento);
    if (!FCampos.isEmpty())
        FCampos.constFirst()->setFocus();
}
