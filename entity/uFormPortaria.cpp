/*
 * Shows the ordinances of a city as cards in a modal dialog and hands the chosen one back by
 * value. The list widget is given just a row count and callbacks; the form paints each card
 * itself, and the selected row is an index into its own copy of the data. Clicks and Escolher both
 * pass through Selecionou, which keeps the confirm button in step with the selection. Pedir reads
 * the choice from the form after the dialog has closed.
 */
#include "entity/uFormPortaria.h"

#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

namespace {

// The text word-wrapped into lines that fit AArea, the last one cut with an ellipsis when the
// text goes on.
QString Quebrado(const QString& ATexto, const QFont& AFonte, const QRect& AArea) {
    const QFontMetrics medida(AFonte);
    // The inner max avoids a division by zero; the outer one grants a line even to an area lower
    // than one. A height of 40 with a spacing of 15 gives 2 lines.
    const int maximo = std::max(1, AArea.height() / std::max(1, medida.lineSpacing()));
    QTextLayout layout(ATexto, AFonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opcao);
    QStringList linhas;
    layout.beginLayout();
    for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
        // Setting the width is what breaks the line, so it must come before textStart and
        // textLength are used and before the next line is created.
        linha.setLineWidth(AArea.width());
        // The last line that fits takes all the remaining text, not just its own share, so the
        // ellipsis appears only when that text is too wide. With maximo 2, the first line is added
        // as wrapped and the second ends the loop.
        if (linhas.size() == maximo - 1) {
            linhas << medida.elidedText(ATexto.mid(linha.textStart()).simplified(), Qt::ElideRight,
                                        AArea.width());
            break;
        }
        linhas << ATexto.mid(linha.textStart(), linha.textLength()).trimmed();
    }
    layout.endLayout();
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

TFormPortaria::TFormPortaria(const TDefesoDaCidade& ADefeso, QWidget* APai)
    : QDialog(APai), FDefeso(ADefeso),
      FTitulo(
          TRotulo::Novo(this, QStringLiteral("Defeso em ") + ADefeso.Cidade, 16, CorTexto, true)),
      FApoio(TRotulo::Novo(this,
                           QStringLiteral("Escolha a portaria da atividade dos sócios. Fonte: "
                                          "lista do MPA na ZUVI."),
                           10, CorApoio, false)),
      FLista(new TListaCartoes(this)),
      FUsar(new TBotao(this, QStringLiteral("Usar esta portaria"), ebPrincipal)),
      FCancelar(new TBotao(this, QStringLiteral("Cancelar"), ebSecundario)) {
    setWindowTitle(QStringLiteral("Portaria do defeso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorBranca);
    setPalette(paleta);
    setAutoFillBackground(true);
    // Fixed on every platform, not only where the dialog hint is honoured.
    setFixedSize(Escala(720), Escala(540));
    // Relies on the fixed size set above: the dialog's own centre is subtracted so that its middle
    // lands on the middle of the screen.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    FLista->SetAlturaItem(Escala(86));
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice,
                                bool ASelecionado) {
        Desenhar(ACanvas, AArea, AIndice, ASelecionado);
    };
    FLista->AoClicar = [this] { Selecionou(); };
    // Enter with no card selected does nothing, yet returns true like an Enter that accepts; other
    // keys return false.
    FLista->AoTeclar = [this](QKeyEvent* AEvento) {
        if (AEvento->key() != Qt::Key_Return && AEvento->key() != Qt::Key_Enter)
            return false;
        if (FUsar->isEnabled())
            accept();
        return true;
    };
    FLista->SetQuantidade(static_cast<int>(FDefeso.Portarias.size()));
    // Nothing is preselected, so the user has to pick a card before the button can be used.
    FLista->SetSelecionado(-1);
    FUsar->setEnabled(false);
    FUsar->AoClicar = [this] {
        if (Escolhida() != nullptr)
            accept();
    };
    FCancelar->AoClicar = [this] { reject(); };
    Organizar();
    FLista->setFocus();
}

bool TFormPortaria::Pedir(const TDefesoDaCidade& ADefeso, TPortaria& APortaria,
                          IDialogos& ADialogos, QWidget* APai) {
    TFormPortaria form(ADefeso, APai);
    const int resultado = ADialogos.Executar(form);
    const TPortaria* escolhida = form.Escolhida();
    // A cancelled dialog can still have a card selected, so the selection alone does not prove a
    // choice.
    if (resultado != QDialog::Accepted || escolhida == nullptr)
        return false;
    // Copied by value because the pointer leads into the form, which is destroyed on return.
    APortaria = *escolhida;
    return true;
}

void TFormPortaria::Escolher(int AIndice) {
    FLista->SetSelecionado(AIndice);
    Selecionou();
}

// The pointer leads into FDefeso and is valid only while the form lives.
const TPortaria* TFormPortaria::Escolhida() const {
    const int i = FLista->Selecionado();
    return i >= 0 && i < FDefeso.Portarias.size() ? &FDefeso.Portarias[i] : nullptr;
}

void TFormPortaria::Selecionou() {
    FUsar->setEnabled(Escolhida() != nullptr);
}

// Runs from the constructor and on each resize. Before scaling, a 720 by 540 dialog puts the list
// from 86 down to 460 and the buttons from 478 to 520. The confirm button starts at 512 and the
// cancel button covers 380 to 500, which leaves a gap of 12.
void TFormPortaria::Organizar() {
    const int w = width();
    const int h = height();
    FTitulo->setGeometry(Escala(28), Escala(20), w - Escala(56), Escala(32));
    FApoio->setGeometry(Escala(28), Escala(54), w - Escala(56), Escala(22));
    FLista->setGeometry(Escala(24), Escala(86), w - Escala(48), h - Escala(166));
    FUsar->setGeometry(w - Escala(28) - Escala(180), h - Escala(62), Escala(180), Escala(42));
    FCancelar->setGeometry(FUsar->x() - Escala(132), FUsar->y(), Escala(120), Escala(42));
}

void TFormPortaria::resizeEvent(QResizeEvent* AEvento) {
    QDialog::resizeEvent(AEvento);
    Organizar();
}

void TFormPortaria::Desenhar(QPainter& ACanvas, const QRect& AArea, int AIndice,
                             bool ASelecionado) const {
    if (AIndice < 0 || AIndice >= FDefeso.Portarias.size())
        return;
    const TPortaria& p = FDefeso.Portarias[AIndice];
    const QRect caixa = AArea.adjusted(Escala(4), Escala(4), -Escala(4), -Escala(4));
    ACanvas.setRenderHint(QPainter::Antialiasing);
    PintarCaixa(ACanvas, caixa, Escala(8), ASelecionado ? CorSelecao : CorBranca,
                ASelecionado ? CorBordaSelecao : CorBorda);
    const QRect dentro = caixa.adjusted(Escala(14), Escala(8), -Escala(14), -Escala(8));
    const QRect linha(dentro.left(), dentro.top(), dentro.width(), Escala(20));
    // The period, at the right, and the act, at the left, share one line; the act's area stops 120
    // units short so that a long act is cut before it reaches the period.
    EscreverTexto(ACanvas, p.Periodo(), linha, ftUmaLinha | ftDireita | ftCentroV,
                  FonteTema(10, true), CorDestaque);
    EscreverTexto(ACanvas, p.Ato, linha.adjusted(0, 0, -Escala(120), 0),
                  ftUmaLinha | ftReticencias | ftCentroV, FonteTema(10, true), CorTexto);
    QString texto = p.Especies;
    if (!p.Ambiente.isEmpty())
        texto = p.Ambiente + QStringLiteral(". ") + texto;
    // What is left under the first line: a row 86 high gives a box of 78, an inside of 62 and,
    // less 22, a height of 40 for the species.
    const QRect resto(dentro.left(), dentro.top() + Escala(22), dentro.width(),
                      dentro.height() - Escala(22));
    // The same font measures and draws the text; with different ones the lines would be broken for
    // the wrong width.
    const QFont fonte = FonteTema(9);
    EscreverTexto(ACanvas, Quebrado(texto, fonte, resto), resto, ftNenhum, fonte, CorApoio);
}
