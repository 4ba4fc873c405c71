/*
 * Shows the prepared pages of a report one at a time in a dialog, with zoom, search, printing and
 * PDF export. The page index, the zoom and the list of matches are the state that the actions
 * share: navigation, zoom and search change it and then call Atualizar, which hands the page and
 * its highlights to the sheet widget and brings buttons, page number and status line into step.
 * Tool bar clicks run inside a guard that turns exceptions into message boxes. Questions to the
 * user go through a replaceable dialogs object, so the window can run without the standard boxes.
 * At the end, a sample report is built and its window is saved as an image.
 */
#include "report/ui/uFormPrevia.h"

#include "report/uPintorRelatorio.h"
#include "ui/uTema.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The standard dialogs of a preview window: Qt's, and warnings titled like the window.
class TDialogosPrevia : public IDialogos {
public:
    explicit TDialogosPrevia(QWidget* AJanela) : FJanela(AJanela) {}

    // Just the question box has a meaningful answer, true for Yes. The other kinds return true
    // once the user has closed them, and a kind that is neither question nor error is shown as a
    // warning.
    bool Mensagem(TCaixa ACaixa, const QString& ATexto) override {
        if (ACaixa == TCaixa::Pergunta)
            return QMessageBox::question(FJanela, QStringLiteral("Visualização"), ATexto) ==
                   QMessageBox::Yes;
        if (ACaixa == TCaixa::Erro)
            QMessageBox::critical(FJanela, QStringLiteral("Visualização"), ATexto);
        else
            QMessageBox::warning(FJanela, QStringLiteral("Visualização"), ATexto);
        return true;
    }
    // ACor is both the colour offered first and the result. A cancelled dialog returns an invalid
    // colour, so ACor keeps its old value and the method returns false.
    bool EscolherCor(QColor& ACor, QWidget* APai) override {
        const QColor escolhida = QColorDialog::getColor(ACor, APai);
        if (escolhida.isValid())
            ACor = escolhida;
        return escolhida.isValid();
    }
    // Qt returns an empty string when the user cancels; callers take that as "no file".
    QString AbrirArquivo(QWidget* APai, const QString& ATitulo, const QString& AFiltro) override {
        return QFileDialog::getOpenFileName(APai, ATitulo, QString(), AFiltro);
    }
    QString SalvarArquivo(QWidget* APai, const QString& ATitulo, const QString& ASugerido,
                          const QString& AFiltro) override {
        return QFileDialog::getSaveFileName(APai, ATitulo, ASugerido, AFiltro);
    }
    // The dialog writes the user's choices into AImpressora itself, so the caller must print on
    // that same object afterwards.
    bool Imprimir(QPrinter& AImpressora, QWidget* APai) override {
        QPrintDialog dialogo(&AImpressora, APai);
        dialogo.setWindowTitle(QStringLiteral("Imprimir"));
        return dialogo.exec() == QDialog::Accepted;
    }
    int Executar(QDialog& AJanela) override { return AJanela.exec(); }

private:
    QWidget* FJanela;
};

// DefinirZoom clamps to these limits, so a fit on a tiny window or repeated zoom steps cannot
// leave this range.
constexpr double ZoomMinimo = 0.1;
constexpr double ZoomMaximo = 8;
// Each step multiplies or divides by this: 1 goes to 1.25 and then 1.5625, and back the same way.
// After a clamp the way back differs: 7 steps up to 8, not 8.75, and then down to 6.4.
constexpr double PassoZoom = 1.25;
// It does not grow with the zoom. Definir, paintEvent, AreaNaVista and both fit methods count on
// the same value, so the sheet, its highlights and the scrolling stay aligned.
constexpr int MargemVista = 16; // border around the sheet, in screen pixels
// A quiet blue-grey of the palette, so the white sheet stands out.
QColor CorFundoVista() {
    return Misturar(CorApoio, CorFundo, 150);
}
// The match the window is on, over the others; the text stays readable on both.
const QColor CorAchadoAtual(0xFF, 0x8C, 0x1A, 190);

// The tool bar and the status line in the theme's colours and type.
QString EstiloDaBarra() {
    // The order of the arg calls matters, because each one fills the lowest markers still left:
    // the first takes %1 to %5, the three sizes take %6, %7 and %8, and the last takes %9 to %12.
    // A new marker in the middle means renumbering the ones after it.
    return QStringLiteral(
               "QWidget#barraPrevia { background: %1; border-bottom: 1px solid %2; }"
               "QToolButton { color: %3; background: transparent; border: 1px solid transparent;"
               " border-radius: %6px; padding: %7px %8px; }"
               "QToolButton:hover { background: %4; }"
               "QToolButton:pressed { background: %4; border-color: %5; }"
               "QToolButton:focus { border-color: %5; }"
               "QToolButton:disabled { color: %2; }"
               "QToolButton#principal { background: %9; color: %1; }"
               "QToolButton#principal:hover, QToolButton#principal:pressed { background: %10; }"
               "QToolButton#principal:disabled { background: %11; color: %12; }"
               "QLineEdit, QSpinBox { background: %1; color: %3; border: 1px solid %2;"
               " border-radius: %6px; padding: %7px %8px; selection-background-color: %4;"
               " selection-color: %3; }"
               "QLineEdit:focus, QSpinBox:focus { border-color: %9; }")
        .arg(HexDaCor(CorBranca), HexDaCor(CorBorda), HexDaCor(CorTexto), HexDaCor(CorSelecao),
             HexDaCor(CorBordaSelecao))
        .arg(Escala(6))
        .arg(Escala(4))
        .arg(Escala(10))
        .arg(HexDaCor(CorDestaque), HexDaCor(Misturar(CorDestaque, CorTexto, 60)),
             HexDaCor(CorDesabilitado), HexDaCor(CorApoio));
}

} // namespace

// The sheet on screen: paints one prepared page at the window's zoom.
class TVistaPagina : public QWidget {
public:
    explicit TVistaPagina(QWidget* AParent) : QWidget(AParent) {
        // Qt fills the widget with the palette's Window colour before paintEvent runs, which is
        // what colours the border around the sheet.
        setAutoFillBackground(true);
        QPalette paleta = palette();
        paleta.setColor(QPalette::Window, CorFundoVista());
        setPalette(paleta);
    }

    // AAtual: the match the window is on, drawn apart from the other AMarcas (null: none).
    void Definir(const TPaginaPreparada* APagina, double AZoom, QList<QRectF> AMarcas,
                 QRectF AAtual) {
        // The page is borrowed, not copied: it must stay alive until the next call to Definir,
        // since later repaints read it again.
        FPagina = APagina;
        FZoom = AZoom;
        FMarcas = std::move(AMarcas);
        FAtual = AAtual;
        // The border is added after scaling. A page 700 units wide at zoom 1.25 gives 875 + 32 =
        // 907 pixels. Without a page the widget shrinks to a single pixel.
        const QSize tamanho = APagina ? QSize(int(APagina->Largura * AZoom) + 2 * MargemVista,
                                              int(APagina->Altura * AZoom) + 2 * MargemVista)
                                      : QSize(1, 1);
        setFixedSize(tamanho);
        // Needed even after the resize: a new page or new highlights at the same size would
        // otherwise not be repainted.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!FPagina)
            return;
        QPainter pintor(this);
        const QRectF folha(MargemVista, MargemVista, FPagina->Largura * FZoom,
                           FPagina->Altura * FZoom);
        // The shadow is drawn before the painter is scaled, so its 3-pixel offset stays the same
        // at any zoom; the white sheet then covers all but its edge.
        pintor.fillRect(folha.translated(3, 3), QColor(0, 0, 0, 60));
        pintor.fillRect(folha, Qt::white);
        // Moving before scaling keeps the border in screen pixels. From here on coordinates are
        // report units, and x lands on pixel 16 + x * FZoom, the same mapping as in AreaNaVista.
        pintor.translate(folha.topLeft());
        pintor.scale(FZoom, FZoom);
        // Under the page's text, like the other highlights.
        if (!FAtual.isNull())
            pintor.fillRect(FAtual.adjusted(-1, -1, 1, 1), CorAchadoAtual);
        TPintorRelatorio::Pintar(pintor, *FPagina, FMarcas);
    }

private:
    const TPaginaPreparada* FPagina = nullptr;
    double FZoom = 1;
    QList<QRectF> FMarcas;
    QRectF FAtual;
};

// Atualizar touches the view, the page number, the scroll area and the status label, so it may run
// only after all of them exist. The button lambdas call it too, but not before the user clicks.
TFormPrevia::TFormPrevia(const TRelatorio& ARelatorio, TBotoesPrevia AOcultos, QWidget* AParent)
    : QDialog(AParent), FRelatorio(ARelatorio), FOcultos(AOcultos) {
    setWindowTitle(ARelatorio.Nome.isEmpty()
                       ? QStringLiteral("Visualização")
                       : QStringLiteral("Visualização - %1").arg(ARelatorio.Nome));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Installs the window's own dialogs, so FDialogos is never null and the other methods use it
    // without a check.
    SetDialogos(nullptr);

    auto* barra = new QWidget(this);
    // The style sheet selects the bar by this name, and the main button by "principal"; changing
    // either name here loses its styling.
    barra->setObjectName(QStringLiteral("barraPrevia"));
    barra->setAttribute(Qt::WA_StyledBackground, true);
    barra->setFont(FonteTema(TamanhoPadrao));
    barra->setStyleSheet(EstiloDaBarra());
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(Escala(12), Escala(8), Escala(12), Escala(8));
    linha->setSpacing(Escala(4));
    QToolButton* imprimir =
        Botao(TBotaoPrevia::Imprimir, QStringLiteral("Imprimir"),
              QStringLiteral("Imprimir na impressora padrão"), [this] { Imprimir(); });
    imprimir->setObjectName(QStringLiteral("principal"));
    linha->addWidget(imprimir);
    linha->addWidget(Botao(TBotaoPrevia::ExportarPdf, QStringLiteral("Exportar PDF"),
                           QStringLiteral("Gravar o relatório em um arquivo PDF"),
                           [this] { ExportarPdf(); }));
    linha->addSpacing(12);
    linha->addWidget(Botao(TBotaoPrevia::DiminuirZoom, QStringLiteral("Diminuir"),
                           QStringLiteral("Diminuir o zoom"), [this] { DiminuirZoom(); }));
    linha->addWidget(Botao(TBotaoPrevia::AumentarZoom, QStringLiteral("Aumentar"),
                           QStringLiteral("Aumentar o zoom"), [this] { AumentarZoom(); }));
    linha->addWidget(Botao(TBotaoPrevia::LarguraPagina, QStringLiteral("Largura da página"),
                           QStringLiteral("Ajustar à largura da página"),
                           [this] { AjustarLargura(); }));
    linha->addWidget(Botao(TBotaoPrevia::PaginaInteira, QStringLiteral("Página inteira"),
                           QStringLiteral("Mostrar a página inteira"),
                           [this] { AjustarPagina(); }));
    linha->addSpacing(12);

    FBusca = new QLineEdit(barra);
    FBusca->setPlaceholderText(QStringLiteral("Localizar"));
    FBusca->setClearButtonEnabled(true);
    FBusca->setFixedWidth(Escala(180));
    // The first Enter searches; further ones step through the matches, because FAchados is then
    // filled. The Próximo button follows the same rule.
    connect(FBusca, &QLineEdit::returnPressed, this, [this] {
        Proteger([this] {
            if (FAchados.isEmpty())
                Localizar(FBusca->text());
            else
                LocalizarProximo();
        });
    });
    // An edited text makes the old matches stale, so the next Enter starts a new search.
    // textEdited fires for the user's edits but not for setText, so Localizar can fill the field
    // without coming through here.
    connect(FBusca, &QLineEdit::textEdited, this, [this](const QString&) {
        FAchados.clear();
        FAchado = -1;
    });
    // Registered under the same flag as the Próximo button, so hiding Localizar removes both.
    FBotoes.append({TBotaoPrevia::Localizar, FBusca});
    linha->addWidget(FBusca);
    linha->addWidget(Botao(TBotaoPrevia::Localizar, QStringLiteral("Próximo"),
                           QStringLiteral("Localizar a próxima ocorrência"), [this] {
                               if (FAchados.isEmpty())
                                   Localizar(FBusca->text());
                               else
                                   LocalizarProximo();
                           }));
    linha->addStretch(1);

    linha->addWidget(Botao(TBotaoPrevia::PrimeiraPagina, QStringLiteral("|◀"),
                           QStringLiteral("Primeira página"), [this] { IrPara(0); }));
    linha->addWidget(Botao(TBotaoPrevia::PaginaAnterior, QStringLiteral("◀"),
                           QStringLiteral("Página anterior"), [this] { IrPara(FPagina - 1); }));
    FNumero = new QSpinBox(barra);
    // The lower bound of 1 keeps the range valid for a report without pages. The page count is
    // read here once, so the report must already be prepared.
    FNumero->setRange(1, std::max(1, TotalPaginas()));
    FNumero->setSuffix(QStringLiteral(" de %1").arg(TotalPaginas()));
    FNumero->setPrefix(QStringLiteral("Página "));
    FNumero->setButtonSymbols(QAbstractSpinBox::NoButtons);
    FNumero->setAlignment(Qt::AlignCenter);
    FNumero->setMinimumWidth(Escala(130));
    // Without this, typing 12 would first jump to page 1 and then to page 12; now the value is
    // reported when the entry is finished.
    FNumero->setKeyboardTracking(false);
    // The box counts from 1 and FPagina from 0: entering 5 calls IrPara(4).
    connect(FNumero, &QSpinBox::valueChanged, this, [this](int AValor) {
        if (AValor - 1 != FPagina)
            IrPara(AValor - 1);
    });
    FBotoes.append({TBotaoPrevia::NumeroPagina, FNumero});
    linha->addWidget(FNumero);
    linha->addWidget(Botao(TBotaoPrevia::ProximaPagina, QStringLiteral("▶"),
                           QStringLiteral("Próxima página"), [this] { IrPara(FPagina + 1); }));
    linha->addWidget(Botao(TBotaoPrevia::UltimaPagina, QStringLiteral("▶|"),
                           QStringLiteral("Última página"),
                           [this] { IrPara(TotalPaginas() - 1); }));

    FTotal = nullptr;
    FSituacao = new QLabel(this);
    FSituacao->setContentsMargins(Escala(12), Escala(4), Escala(12), Escala(5));
    FSituacao->setFont(FonteTema(TamanhoApoio));
    FSituacao->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                            " border-top: 1px solid %3; }")
                                 .arg(HexDaCor(CorFundo), HexDaCor(CorApoio), HexDaCor(CorBorda)));

    FRolagem = new QScrollArea(this);
    FRolagem->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The area beside the sheet widget is painted with this role, which gets the widget's own
    // background colour below, so no seam shows between them.
    FRolagem->setBackgroundRole(QPalette::Dark);
    FVista = new TVistaPagina(FRolagem);
    FRolagem->setWidget(FVista);
    // The view sets its own size from page and zoom; if the scroll area resized it, there would be
    // nothing to scroll.
    FRolagem->setWidgetResizable(false);
    FRolagem->setFrameShape(QFrame::NoFrame);
    QPalette paleta = FRolagem->palette();
    paleta.setColor(QPalette::Dark, CorFundoVista());
    FRolagem->setPalette(paleta);
    AjustarBarraDeRolagem(FRolagem->verticalScrollBar());
    AjustarBarraDeRolagem(FRolagem->horizontalScrollBar());

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(barra);
    coluna->addWidget(FRolagem, 1);
    coluna->addWidget(FSituacao);

    // Controls must be in FBotoes before this loop to be hidden by AOcultos. Hidden ones still
    // exist, so Atualizar can go on updating them without a check.
    for (const auto& [botao, widget] : FBotoes)
        widget->setVisible(!FOcultos.testFlag(botao));
    resize(1000, 760);
    Atualizar();
}

TFormPrevia::~TFormPrevia() = default;

// The window lives on the stack and Executar is expected to return when it is done, so the report
// has to outlive just this call. The dialogs are replaced before Executar, since it runs through
// them as well.
void TFormPrevia::Mostrar(const TRelatorio& ARelatorio, TBotoesPrevia AOcultos, QWidget* AParent,
                          std::shared_ptr<IDialogos> ADialogos) {
    TFormPrevia janela(ARelatorio, AOcultos, AParent);
    janela.SetDialogos(std::move(ADialogos));
    janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
    janela.Dialogos().Executar(janela);
}

// Passing null goes back to the standard dialogs. Those keep a plain pointer to this window as
// their parent, so they must not be used after it is destroyed.
void TFormPrevia::SetDialogos(std::shared_ptr<IDialogos> ADialogos) {
    FDialogos = ADialogos ? std::move(ADialogos) : std::make_shared<TDialogosPrevia>(this);
}

// Creates the button and registers it in FBotoes, from where it is hidden and enabled. It starts
// as a child of the window; adding it to the bar's layout moves it under the bar, where the style
// sheet reaches it.
QToolButton* TFormPrevia::Botao(TBotaoPrevia ABotao, const QString& ATexto, const QString& ADica,
                                std::function<void()> AAcao) {
    auto* botao = new QToolButton(this);
    botao->setText(ATexto);
    botao->setToolTip(ADica);
    botao->setAccessibleName(ADica);
    botao->setAutoRaise(true);
    botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Qt does not support exceptions that leave a slot, so the action runs inside Proteger.
    connect(botao, &QToolButton::clicked, this,
            [this, AAcao = std::move(AAcao)] { Proteger(AAcao); });
    FBotoes.append({ABotao, botao});
    return botao;
}

// Reads the flags rather than the widget, whose isVisible would also be false while the window
// itself is not yet shown.
bool TFormPrevia::BotaoVisivel(TBotaoPrevia ABotao) const {
    return !FOcultos.testFlag(ABotao);
}

int TFormPrevia::TotalPaginas() const {
    return int(FRelatorio.PaginasPreparadas().size());
}

// An EErro is caught first and shows its message as it stands; other standard exceptions get a
// general sentence before their text. Something thrown that is neither type still passes through.
void TFormPrevia::Proteger(const std::function<void()>& AAcao) {
    try {
        AAcao();
    } catch (const EErro& erro) {
        Erro(erro.Mensagem());
    } catch (const std::exception& erro) {
        Erro(QStringLiteral("Ocorreu um erro inesperado.\n%1").arg(QString::fromUtf8(erro.what())));
    }
}

void TFormPrevia::Erro(const QString& AMensagem) {
    FDialogos->Mensagem(TCaixa::Aviso, AMensagem);
}

// Callers may pass an index out of range: with 5 pages, 5 becomes 4 and -1 becomes 0. That is why
// the page keys and buttons simply add or subtract one.
void TFormPrevia::IrPara(int APagina) {
    const int total = TotalPaginas();
    if (total == 0)
        return;
    FPagina = std::clamp(APagina, 0, total - 1);
    Atualizar();
    // Comes after Atualizar, which may itself scroll to the current match.
    FRolagem->verticalScrollBar()->setValue(0);
}

void TFormPrevia::DefinirZoom(double AZoom) {
    FZoom = std::clamp(AZoom, ZoomMinimo, ZoomMaximo);
    // Tells showEvent that a zoom has been chosen, so a zoom set before the window appears is not
    // replaced by the width fit.
    FAjustado = true;
    Atualizar();
}

void TFormPrevia::AumentarZoom() {
    DefinirZoom(FZoom * PassoZoom);
}
void TFormPrevia::DiminuirZoom() {
    DefinirZoom(FZoom / PassoZoom);
}

void TFormPrevia::AjustarLargura() {
    if (TotalPaginas() == 0)
        return;
    const TPaginaPreparada& pagina = FRelatorio.PaginasPreparadas()[size_t(FPagina)];
    // The scroll bar's width is set aside even when it is hidden, so its appearance does not force
    // sideways scrolling. With a viewport of 900 and a bar of 14, 900 - 32 - 14 = 854 pixels
    // remain, and a page 700 units wide gets zoom 1.22.
    const int largura = FRolagem->viewport()->width() - 2 * MargemVista -
                        FRolagem->verticalScrollBar()->sizeHint().width();
    // In a very small window the width can be zero or negative; it counts as 1, and DefinirZoom
    // raises the result to ZoomMinimo.
    DefinirZoom(std::max(1, largura) / pagina.Largura);
}

void TFormPrevia::AjustarPagina() {
    if (TotalPaginas() == 0)
        return;
    const TPaginaPreparada& pagina = FRelatorio.PaginasPreparadas()[size_t(FPagina)];
    const QSize area = FRolagem->viewport()->size() - QSize(2 * MargemVista, 2 * MargemVista);
    // The smaller ratio wins, so both sides fit: 868 by 668 pixels for a page of 700 by 1000 gives
    // 1.24 and 0.668, and 0.668 is used.
    DefinirZoom(std::min(std::max(1, area.width()) / pagina.Largura,
                         std::max(1, area.height()) / pagina.Altura));
}

// Matches are kept in page order and, within a page, in item order. An item counts once however
// often it contains the text, and its whole area is highlighted. Blank text clears the search and
// returns 0.
int TFormPrevia::Localizar(const QString& ATexto) {
    if (FBusca->text() != ATexto)
        FBusca->setText(ATexto);
    FAchados.clear();
    FAchado = -1;
    const QString procurado = ATexto.trimmed();
    if (!procurado.isEmpty()) {
        const auto& paginas = FRelatorio.PaginasPreparadas();
        for (size_t p = 0; p < paginas.size(); ++p)
            for (const TItemPreparado& item : paginas[p].Itens)
                if (item.Tipo == TTipoItem::Texto &&
                    item.Texto.contains(procurado, Qt::CaseInsensitive))
                    FAchados.append({int(p), item.Area});
    }
    if (FAchados.isEmpty()) {
        // Atualizar removes the old highlights but also writes its own status text, so the "not
        // found" message has to be set after it. The page shown does not change.
        Atualizar();
        FSituacao->setText(procurado.isEmpty()
                               ? QString()
                               : QStringLiteral("\"%1\" não foi encontrado.").arg(procurado));
        return 0;
    }
    FAchado = 0;
    FPagina = FAchados.first().Pagina;
    Atualizar();
    return int(FAchados.size());
}

// The remainder wraps the index: with 3 matches, 2 is followed by 0. Before a successful search
// there is nothing to step through.
void TFormPrevia::LocalizarProximo() {
    if (FAchados.isEmpty())
        return;
    FAchado = (FAchado + 1) % int(FAchados.size());
    FPagina = FAchados[FAchado].Pagina;
    Atualizar();
}

QRect TFormPrevia::AreaNaVista(const QRectF& AArea) const {
    return QRectF(MargemVista + AArea.left() * FZoom, MargemVista + AArea.top() * FZoom,
                  AArea.width() * FZoom, AArea.height() * FZoom)
        .toAlignedRect();
}

QWidget* TFormPrevia::Vista() const {
    return FVista;
}

QString TFormPrevia::Situacao() const {
    return FSituacao->text();
}

// Brings the whole window in line with FPagina, FZoom and the matches; code that changes one of
// these must call it afterwards.
void TFormPrevia::Atualizar() {
    const int total = TotalPaginas();
    const TPaginaPreparada* pagina =
        total > 0 ? &FRelatorio.PaginasPreparadas()[size_t(std::clamp(FPagina, 0, total - 1))]
                  : nullptr;
    QList<QRectF> marcas;
    QRectF atual;
    // Matches on other pages are skipped. The current one is handed over apart from the rest, so
    // it is not drawn in both colours.
    for (qsizetype i = 0; i < FAchados.size(); ++i) {
        if (FAchados[i].Pagina != FPagina)
            continue;
        if (i == FAchado)
            atual = FAchados[i].Area;
        else
            marcas.append(FAchados[i].Area);
    }
    FVista->Definir(pagina, FZoom, marcas, atual);
    {
        // The number is being set by the program here, so valueChanged is held back; its handler
        // is meant for entries made by the user.
        const QSignalBlocker bloqueio(FNumero);
        FNumero->setValue(FPagina + 1);
    }
    // On the last of 3 pages FPagina is 2, and 2 + 1 < 3 fails, which disables next and last.
    // Without pages, navigation buttons, printing and export are all disabled.
    for (const auto& [botao, widget] : FBotoes) {
        if (botao == TBotaoPrevia::PrimeiraPagina || botao == TBotaoPrevia::PaginaAnterior)
            widget->setEnabled(FPagina > 0);
        else if (botao == TBotaoPrevia::ProximaPagina || botao == TBotaoPrevia::UltimaPagina)
            widget->setEnabled(FPagina + 1 < total);
        else if (botao == TBotaoPrevia::Imprimir || botao == TBotaoPrevia::ExportarPdf)
            widget->setEnabled(total > 0);
    }
    // A current match takes precedence in the status line over the zoom.
    if (FAchado >= 0 && FAchado < FAchados.size()) {
        FSituacao->setText(
            QStringLiteral("Ocorrência %1 de %2").arg(FAchado + 1).arg(FAchados.size()));
        // The view already has its new size from Definir, so the position is right for the current
        // zoom. The match's centre is kept at least 40 pixels from the sides and 80 from the top
        // and bottom where the scroll range allows it.
        const QPoint centro = AreaNaVista(FAchados[FAchado].Area).center();
        FRolagem->ensureVisible(centro.x(), centro.y(), 40, 80);
    } else if (total == 0) {
        FSituacao->setText(QStringLiteral("O relatório não tem páginas."));
    } else {
        FSituacao->setText(QStringLiteral("Zoom %1%").arg(qRound(FZoom * 100)));
    }
}

// The width fit waits for this moment because it needs the viewport's size on screen. The fit sets
// FAjustado, so showing the window again keeps the user's zoom.
void TFormPrevia::showEvent(QShowEvent* AEvento) {
    QDialog::showEvent(AEvento);
    if (!FAjustado)
        AjustarLargura();
}

// Only keys that the focused control did not use arrive here. While the search field has the
// focus, the page and document keys are left out, so they do not turn pages during typing.
void TFormPrevia::keyPressEvent(QKeyEvent* AEvento) {
    if (AEvento->matches(QKeySequence::Find) && BotaoVisivel(TBotaoPrevia::Localizar)) {
        FBusca->setFocus();
        FBusca->selectAll();
        return;
    }
    if (!FBusca->hasFocus()) {
        if (AEvento->key() == Qt::Key_PageDown) {
            IrPara(FPagina + 1);
            return;
        }
        if (AEvento->key() == Qt::Key_PageUp) {
            IrPara(FPagina - 1);
            return;
        }
        // Ctrl is required; Home alone falls through to QDialog.
        if (AEvento->key() == Qt::Key_Home && AEvento->modifiers() & Qt::ControlModifier) {
            IrPara(0);
            return;
        }
        if (AEvento->key() == Qt::Key_End && AEvento->modifiers() & Qt::ControlModifier) {
            IrPara(TotalPaginas() - 1);
            return;
        }
    }
    if (AEvento->key() == Qt::Key_Return || AEvento->key() == Qt::Key_Enter)
        return; // Enter finds in the search field; it must not close the window
    // Escape still gets here, and QDialog closes the window on it.
    QDialog::keyPressEvent(AEvento);
}

void TFormPrevia::Imprimir() {
    if (TotalPaginas() == 0)
        return;
    QPrinter impressora(QPrinter::HighResolution);
    // "Default" (or a printer this machine does not have) means the system's default printer.
    QPrinterInfo escolhida = QPrinterInfo::printerInfo(FRelatorio.Impressora);
    if (escolhida.isNull() || FRelatorio.Impressora == QLatin1String("Default"))
        escolhida = QPrinterInfo::defaultPrinter();
    // If the system has no default printer either, the QPrinter keeps its initial setting and the
    // dialog decides.
    if (!escolhida.isNull())
        impressora.setPrinterName(escolhida.printerName());
    impressora.setDocName(FRelatorio.Nome.isEmpty() ? QStringLiteral("Relatório")
                                                    : FRelatorio.Nome);
    // Puts the painter's origin at the corner of the printable area instead of the corner of the
    // paper.
    impressora.setFullPage(false);
    // The dialog may change the printer and its settings, so the report is printed after it;
    // cancelling prints nothing.
    if (!FDialogos->Imprimir(impressora, this))
        return;
    FRelatorio.Imprimir(impressora);
}

void TFormPrevia::ExportarPdf() {
    if (TotalPaginas() == 0)
        return;
    QString nome = FRelatorio.Nome.trimmed();
    // Replaces characters that Windows refuses in file names, path separators among them: "A/B: 1"
    // is suggested as "A_B_ 1.pdf".
    nome.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|\x00-\x1F])")),
                 QStringLiteral("_"));
    if (nome.isEmpty())
        nome = QStringLiteral("Relatório");
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (pasta.isEmpty())
        pasta = QDir::homePath();
    const QString sugerido = QDir(pasta).filePath(nome + QStringLiteral(".pdf"));
    QString arquivo = FDialogos->SalvarArquivo(this, QStringLiteral("Exportar PDF"), sugerido,
                                               QStringLiteral("Documentos PDF (*.pdf)"));
    if (arquivo.isEmpty())
        return;
    // A name typed as "lista" becomes "lista.pdf"; "lista.PDF" stays as it is because case is
    // ignored.
    if (!arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".pdf");
    FRelatorio.ExportarPdf(arquivo);
    // Reached only if the export did not throw; from the button, an exception ends in Proteger's
    // message box instead.
    FSituacao->setText(QStringLiteral("PDF gravado em %1").arg(QDir::toNativeSeparators(arquivo)));
}

// Called directly and not through Proteger, so its exceptions reach the caller.
void CapturarPrevia(const QString& AArquivoPng) {
    TRelatorio relatorio;
    relatorio.Nome = QStringLiteral("Sócios ativos");
    relatorio.DuploPasso = true;
    auto lista = std::make_shared<TConjuntoDados>(QStringLiteral("Lista"));
    static const char* const nomes[] = {"MARIA DAS DORES SILVA", "JOSÉ APARECIDO SOUZA",
                                        "ANA LÚCIA PEREIRA",     "FRANCISCO DE ASSIS LIMA",
                                        "RAIMUNDA NONATA COSTA", "ANTÔNIO CARLOS ARAÚJO"};
    for (int i = 0; i < 60; ++i) {
        const int n = lista->NovoRegistro();
        lista->Definir(n, QStringLiteral("n"), QString::number(i + 1));
        lista->Definir(n, QStringLiteral("c0"), QString::fromUtf8(nomes[i % 6]));
        lista->Definir(n, QStringLiteral("c1"), QStringLiteral("%1").arg(1000 + i * 7));
        // Two rows in three get "Pescador(a)", 40 of the 60, so the search below has matches to
        // highlight.
        lista->Definir(n, QStringLiteral("c2"),
                       i % 3 ? QStringLiteral("Pescador(a)")
                             : QStringLiteral("Agricultor(a) familiar"));
    }
    relatorio.AdicionarConjunto(lista);
    TPaginaRelatorio& pagina = relatorio.NovaPagina();
    const double largura = (210 - 20) * UnidadesPorMm;
    TBanda& cabecalho =
        pagina.NovaBanda(TTipoBanda::CabecalhoPagina, QStringLiteral("Cabecalho"), 74);
    TMemo& titulo = cabecalho.NovoMemo(QStringLiteral("Titulo"), QRectF(0, 0, largura, 24),
                                       QStringLiteral("Sócios ativos"));
    titulo.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 14);
    titulo.Fonte.Negrito = true;
    titulo.Expressoes = false;
    TBanda& dados = pagina.NovaBanda(TTipoBanda::Dados, QStringLiteral("Dados"), 18);
    dados.Conjunto = QStringLiteral("Lista");
    dados.Esticar = true;
    // The first three columns take 34 + 300 + 100 = 434 units and the last takes the rest, so
    // together they fill the width; changing one of them means changing the 434.
    DisporColunas(cabecalho, 46, 28, dados,
                  {{QStringLiteral("Nº"), QStringLiteral("n"), 34},
                   {QStringLiteral("Nome"), QStringLiteral("c0"), 300},
                   {QStringLiteral("Matrícula"), QStringLiteral("c1"), 100},
                   {QStringLiteral("Categoria"), QStringLiteral("c2"), largura - 434}});
    TBanda& rodape = pagina.NovaBanda(TTipoBanda::RodapePagina, QStringLiteral("Rodape"), 20);
    TMemo& numero = rodape.NovoMemo(QStringLiteral("Pagina"), QRectF(0, 2, largura, 18),
                                    QStringLiteral("Página [Page#] de [TotalPages#]"));
    numero.Fonte = TFonteRelatorio::DePontos(QStringLiteral("Arial"), 8);
    numero.Alinhamento = TAlinhamento::Direita;
    if (!relatorio.Preparar())
        throw ERelatorio(relatorio.Erros().join(QLatin1Char('\n')));

    // Created after Preparar because the constructor reads the page count and shows the first
    // page.
    TFormPrevia janela(relatorio);
    janela.resize(1100, 800);
    janela.show();
    // Lets pending show and layout events run, so the fit below measures the real viewport.
    QApplication::processEvents();
    janela.AjustarLargura();
    janela.Localizar(QStringLiteral("Pescador"));
    QApplication::processEvents();
    if (!janela.grab().save(AArquivoPng, "PNG"))
        throw ERelatorio(
            QStringLiteral("Não foi possível gravar a captura \"%1\".").arg(AArquivoPng));
}
