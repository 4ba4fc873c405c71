/*
 * Implements labelled form fields that paint a caption and a rounded box themselves and lay a
 * hosted Qt edit over that box. The base paints, filters the editor's events and passes focus
 * changes on to a virtual handler; the derived fields add layout, buttons and their own reading of
 * keys and text. Edits made by code are told apart from the user's by a quiet flag raised around
 * setText, because textChanged fires for both. Constructors that add a button lay the field out
 * again, since the base constructor cannot reach their overrides. The Caps Lock reader and the
 * state guessed from typing are shared by the password fields.
 */
#include "ui/uCampos.h"

#include "records/uModelos.h"
#include "records/uMoeda.h"
#include "ui/uMensagem.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScrollBar>

#include <cmath>
#include <optional>

namespace {

// ---- Geometry of the fields (lengths at 96 dpi, scaled with Escala where used) ---------------

// One-line and multi-line fields, caption band included.
constexpr int AlturaCampo = 64;
constexpr int AlturaCampoLongo = 170;
// One-line field: the edit starts 12 into the box, or 42 after an icon drawn at 14 in a column
// of 28; 12 stay free at its right unless a button sits there.
constexpr int EntradaEdicao = 12;
// The icon column ends at 14 + 28 = 42, exactly where the edit starts, so a change to one of these
// three needs the others checked.
constexpr int EdicaoAposIcone = 42;
constexpr int EntradaIcone = 14;
constexpr int LarguraIcone = 28;
constexpr int SaidaEdicao = 12;
// Multi-line field: the memo keeps 10 from the box's sides and 8 from its top and bottom.
constexpr int RecuoMemoX = 10;
constexpr int RecuoMemoY = 8;
// A button inside the box at the right (the eye, the arrow) keeps 5 clear of the box's top and
// bottom, so its hover shape never covers the border. Each one: its left edge counted from the
// field's right edge, its width, and the room kept free for it at the edit's right.
constexpr int RecuoBotaoNaCaixa = 5;
// The eye spans from 40 to 6 short of the field's right edge (40 - 34), and the edit stops at 46,
// which leaves a gap of 6 between them.
constexpr int OlhoDaDireita = 40;
constexpr int LarguraOlho = 34;
constexpr int SaidaSenha = 46;
// The arrow also ends 6 short of the right edge (36 - 30); the edit stops at 40, 4 before it.
constexpr int SetaDaDireita = 36;
constexpr int LarguraSeta = 30;
constexpr int SaidaOpcao = 40;
// The choice menu opens just under the field.
constexpr int DescidaMenu = 2;
// Colour field: a 24-pixel swatch whose left edge is 34 from the field's right edge.
constexpr int LadoAmostra = 24;
// The swatch ends 10 short of the right edge (34 - 24) and keeps 6 from the edit (40 - 34).
constexpr int AmostraDaDireita = 34;
constexpr int SaidaCor = 40;

// Colours of the hosted Qt edits, the same in every state, so the box stays one white shape.
void AjustarEditor(QWidget* AEditor, qreal ATamanho) {
    AEditor->setFont(FonteTema(ATamanho));
    QPalette paleta = AEditor->palette();
    // Qt picks colours by group, so each one has to be set; otherwise an inactive window or a
    // disabled field would bring the style's own background into the white box. Only the text
    // colour differs, when disabled.
    for (const QPalette::ColorGroup grupo :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paleta.setColor(grupo, QPalette::Base, CorBranca);
        paleta.setColor(grupo, QPalette::Window, CorBranca);
        paleta.setColor(grupo, QPalette::Text, grupo == QPalette::Disabled ? CorApoio : CorTexto);
        paleta.setColor(grupo, QPalette::Highlight, CorSelecao);
        paleta.setColor(grupo, QPalette::HighlightedText, CorTexto);
        paleta.setColor(grupo, QPalette::PlaceholderText, Misturar(CorApoio, CorBranca, 90));
    }
    AEditor->setPalette(paleta);
}

// Shows every hidden character of a password as a black circle, whatever the style's choice.
class TEstiloSenha : public QProxyStyle {
public:
    int styleHint(StyleHint AHint, const QStyleOption* AOpcao, const QWidget* AWidget,
                  QStyleHintReturn* ARetorno) const override {
        // The hint's result is the code point of the masking character; 0x25CF is the black
        // circle. Other hints fall through to the proxied style.
        if (AHint == SH_LineEdit_PasswordCharacter)
            return 0x25CF;
        return QProxyStyle::styleHint(AHint, AOpcao, AWidget, ARetorno);
    }
};

// Caps Lock state as the letters typed last showed it, for keyboards without a readable LED.
bool& CapsDeduzido() {
    // Returned by reference, so the password field's key filter writes the same value that
    // CapsPelosLeds reads. It stays false until a letter is typed in a password field.
    static bool ligado = false;
    return ligado;
}

bool CapsPelosLeds() {
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList nomes = leds.entryList({QStringLiteral("*capslock")}, QDir::Dirs);
    // Without any Caps Lock LED entry, the state guessed from typed letters is the only source
    // left.
    if (nomes.isEmpty())
        return CapsDeduzido();
    // Several keyboards may each publish an LED; one that is lit is enough.
    for (const QString& nome : nomes) {
        QFile brilho(leds.filePath(nome + QStringLiteral("/brightness")));
        if (brilho.open(QIODevice::ReadOnly) && brilho.readAll().trimmed() != "0")
            return true;
    }
    return false;
}

// Gives access to the one reader in use by reference, so that DefinirLeitorCapsLock can replace it
// by plain assignment.
std::function<bool()>& LeitorCaps() {
    static std::function<bool()> leitor = CapsPelosLeds;
    return leitor;
}

} // namespace

// ---- TCampoBase ------------------------------------------------------------------------------

TCampoBase::TCampoBase(QWidget* APai, const QString& ACaption)
    : TControleTema(APai), FCaption(ACaption) {}

void TCampoBase::SetCaption(const QString& ACaption) {
    // The password field calls this on each key release, mostly with the same caption; returning
    // here spares a repaint each time.
    if (FCaption == ACaption)
        return;
    FCaption = ACaption;
    // The accessible name was copied from the caption in Vigiar, so it has to be renewed with it.
    if (QWidget* editor = Editor())
        editor->setAccessibleName(FCaption);
    update();
}

QString TCampoBase::Texto() const {
    return TextoBruto().trimmed();
}

bool TCampoBase::EmFoco() const {
    return Editor() != nullptr && Editor()->hasFocus();
}

QRect TCampoBase::Caixa() const {
    const int topo = Escala(AlturaDaLegenda);
    // The height is held at 0 when the field is shorter than its caption band, so the box is never
    // negative.
    return QRect(0, topo, width(), std::max(0, height() - topo));
}

void TCampoBase::Desenhar(QPainter& ACanvas) const {
    ACanvas.fillRect(rect(), CorDoFundo());
    DesenharLegenda(ACanvas, FCaption, width());
    PintarCaixa(ACanvas, Caixa(), Escala(RaioControle), CorBranca,
                EmFoco() ? CorDestaque : CorBorda);
}

// Runs on both gain and loss of focus, so AoSair fires on entering too. Qt has already moved the
// focus when it sends these events, so a handler can call EmFoco to tell the two apart.
void TCampoBase::MudouFoco() {
    update();
    if (AoSair)
        AoSair();
}

void TCampoBase::AvisarMudanca() {
    if (AoMudar)
        AoMudar();
}

void TCampoBase::Vigiar(QWidget* AEditor) {
    // The filter sees the editor's events before the editor does; the derived eventFilter
    // overrides rely on this to take keys and clicks away from it.
    AEditor->installEventFilter(this);
    setFocusProxy(AEditor);
    // Screen readers and UI tests find the edit by the caption painted above it.
    AEditor->setAccessibleName(FCaption);
}

bool TCampoBase::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    // Focus changes are only observed: the event goes on to the base filter, and the editor still
    // needs it to show its caret.
    if (AObjeto == Editor() &&
        (AEvento->type() == QEvent::FocusIn || AEvento->type() == QEvent::FocusOut))
        Proteger([this] { MudouFoco(); });
    return TControleTema::eventFilter(AObjeto, AEvento);
}

// ---- TCampo ----------------------------------------------------------------------------------

TCampo::TCampo(QWidget* APai, const QString& ACaption, TIcone AIcone)
    : TCampoBase(APai, ACaption), FEdicao(new QLineEdit(this)), FIcone(AIcone) {
    FEdicao->setFrame(false);
    AjustarEditor(FEdicao, TamanhoEdicao);
    Vigiar(FEdicao);
    // Only the height is imposed; the width stays as it was, for the owner to set.
    resize(width(), Escala(AlturaCampo));
    // Inside this constructor the virtual call reaches TCampo's own version, with the plain right
    // margin. Derived fields that override Organizar or MargemDireita therefore call it again in
    // their constructors.
    Organizar();
}

QWidget* TCampo::Editor() const {
    return FEdicao;
}

void TCampo::SetIcone(TIcone AIcone) {
    FIcone = AIcone;
    // The edit's left edge moves between 12 and 42 as an icon goes or comes.
    Organizar();
    update();
}

void TCampo::SetTexto(const QString& ATexto) {
    FEdicao->setText(ATexto);
}

QString TCampo::TextoBruto() const {
    return FEdicao->text();
}

int TCampo::MargemDireita() const {
    return Escala(SaidaEdicao);
}

// At 96 dpi, in a field 300 wide and 64 high with its band of 22, the eye gets left edge 300 - 40
// = 260, width 34, top 22 + 5 = 27 and height 42 - 10 = 32.
QRect TCampo::BotaoNaCaixa(int ADaDireita, int ALargura) const {
    const QRect caixa = Caixa();
    const int recuo = Escala(RecuoBotaoNaCaixa);
    return QRect(width() - Escala(ADaDireita), caixa.top() + recuo, Escala(ALargura),
                 std::max(0, caixa.height() - 2 * recuo));
}

void TCampo::Organizar() {
    const QRect caixa = Caixa();
    const int x = Escala(FIcone != TIcone::Nenhum ? EdicaoAposIcone : EntradaEdicao);
    // The edit keeps its natural height and is centred in the box, so the text stays in the middle
    // at any font size or scale.
    const int altura = FEdicao->sizeHint().height();
    // A field 300 wide at 96 dpi gives the edit 300 - 12 - 12 = 276, or 300 - 12 - 42 = 246 with
    // an icon. The width is held at 0 in very narrow fields.
    FEdicao->setGeometry(x, caixa.top() + (caixa.height() - altura) / 2,
                         std::max(0, width() - MargemDireita() - x), altura);
}

void TCampo::resizeEvent(QResizeEvent* AEvento) {
    TCampoBase::resizeEvent(AEvento);
    // A virtual call, so the eye, arrow or swatch of a derived field moves along with the edit.
    Organizar();
}

void TCampo::Desenhar(QPainter& ACanvas) const {
    TCampoBase::Desenhar(ACanvas);
    if (FIcone == TIcone::Nenhum)
        return;
    const QRect caixa = Caixa();
    DesenharIcone(ACanvas, FIcone,
                  QRect(Escala(EntradaIcone), caixa.top(), Escala(LarguraIcone), caixa.height()),
                  ftCentroV, TamanhoIcone, EmFoco() ? CorDestaque : CorApoio);
}

// ---- TCampoLongo -----------------------------------------------------------------------------

TCampoLongo::TCampoLongo(QWidget* APai, const QString& ACaption)
    : TCampoBase(APai, ACaption), FMemo(new QPlainTextEdit(this)) {
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the memo, as it leaves every other field.
    FMemo->setTabChangesFocus(true);
    AjustarEditor(FMemo, TamanhoPadrao);
    // The text is painted on the viewport, a widget of its own inside the memo, so it gets the
    // same font and colours.
    AjustarEditor(FMemo->viewport(), TamanhoPadrao);
    AjustarBarraDeRolagem(FMemo->verticalScrollBar());
    Vigiar(FMemo);
    resize(width(), Escala(AlturaCampoLongo));
}

QWidget* TCampoLongo::Editor() const {
    return FMemo;
}

void TCampoLongo::SetTexto(const QString& ATexto) {
    QString texto = ATexto;
    // The pairs go first: replacing lone CRs before them would turn each CR LF into two line
    // feeds. "a\r\nb\rc" becomes "a\nb\nc".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FMemo->setPlainText(texto);
}

QString TCampoLongo::TextoBruto() const {
    return FMemo->toPlainText();
}

void TCampoLongo::resizeEvent(QResizeEvent* AEvento) {
    TCampoBase::resizeEvent(AEvento);
    const int x = Escala(RecuoMemoX);
    const int y = Escala(RecuoMemoY);
    // At the default height the box is 170 - 22 = 148, which leaves the memo 148 - 2 * 8 = 132 at
    // 96 dpi.
    FMemo->setGeometry(Caixa().adjusted(x, y, -x, -y));
}

// ---- TCampoSenha -----------------------------------------------------------------------------

TCampoSenha::TCampoSenha(QWidget* APai)
    : TCampo(APai, QStringLiteral("Senha")), FOlho(new TBotaoIcone(this)),
      FRotulo(QStringLiteral("Senha")) {
    // QWidget::setStyle does not take ownership of the style, which is why it is given a parent.
    auto* estilo = new TEstiloSenha;
    estilo->setParent(FEdicao); // freed with the edit
    FEdicao->setStyle(estilo);
    // A click on the eye must not take the focus from the edit, which would fire AoSair in the
    // middle of typing.
    FOlho->setFocusPolicy(Qt::NoFocus);
    FOlho->AoClicar = [this] { AlternarOlho(); };
    AplicarEstado();
    // Applies the wider right margin and places the eye, neither of which the TCampo constructor
    // could do.
    Organizar();
}

void TCampoSenha::SetRotulo(const QString& ARotulo) {
    // FRotulo holds the label without the Caps Lock note; FCaption is derived from it, so
    // SetCaption called directly lasts only until the next AtualizarRotulo.
    FRotulo = ARotulo;
    AtualizarRotulo();
}

void TCampoSenha::Ocultar() {
    FVisivel = false;
    AplicarEstado();
}

void TCampoSenha::Limpar() {
    FEdicao->clear();
    Ocultar();
}

void TCampoSenha::AlternarOlho() {
    FVisivel = !FVisivel;
    AplicarEstado();
    FEdicao->setFocus(Qt::OtherFocusReason);
    // Moves the caret to the end; false means without selecting the text on the way.
    FEdicao->end(false);
}

// Replaces the reader for every password field at once. A caption already shown changes only at
// its field's next focus change, key release or SetRotulo.
void TCampoSenha::DefinirLeitorCapsLock(std::function<bool()> ALeitor) {
    LeitorCaps() = ALeitor ? std::move(ALeitor) : std::function<bool()>(CapsPelosLeds);
}

void TCampoSenha::AplicarEstado() {
    FEdicao->setEchoMode(FVisivel ? QLineEdit::Normal : QLineEdit::Password);
    // Icon and hint name what a click will do, not the present state: visible characters show the
    // "hide" icon.
    FOlho->SetIcone(FVisivel ? TIcone::EsconderSenha : TIcone::MostrarSenha);
    FOlho->setToolTip(FVisivel ? QStringLiteral("Esconder a senha")
                               : QStringLiteral("Mostrar a senha"));
}

void TCampoSenha::AtualizarRotulo() {
    // Starting from the bare label each time keeps the note from being added twice and drops it
    // once Caps Lock is off.
    QString caption = FRotulo;
    // The focus is tested first, so the reader, which may open LED files, is not run for a field
    // without it.
    if (EmFoco() && LeitorCaps()())
        caption += QStringLiteral("  (Caps Lock ligado)");
    SetCaption(caption);
}

int TCampoSenha::MargemDireita() const {
    return Escala(SaidaSenha);
}

void TCampoSenha::Organizar() {
    TCampo::Organizar();
    if (FOlho == nullptr)
        return;
    FOlho->setGeometry(BotaoNaCaixa(OlhoDaDireita, LarguraOlho));
}

void TCampoSenha::MudouFoco() {
    // The base repaints and fires AoSair first; the label follows, so the note goes away when the
    // focus leaves.
    TCampo::MudouFoco();
    AtualizarRotulo();
}

bool TCampoSenha::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (AObjeto == FEdicao) {
        if (AEvento->type() == QEvent::KeyPress) {
            // A letter typed tells the Caps Lock state where no LED can be read.
            const auto* tecla = static_cast<QKeyEvent*>(AEvento);
            const QString texto = tecla->text();
            // Letters without case, as in many scripts, say nothing about Caps Lock and leave the
            // last guess alone.
            if (texto.size() == 1 && texto[0].isLetter() &&
                texto[0].toUpper() != texto[0].toLower()) {
                const bool shift = tecla->modifiers().testFlag(Qt::ShiftModifier);
                // Case and Shift disagree only under Caps Lock: "A" without Shift gives true !=
                // false, so on; "A" with Shift gives true != true, so off; "a" with Shift gives
                // false != true, so on.
                CapsDeduzido() = texto[0].isUpper() != shift;
            }
        } else if (AEvento->type() == QEvent::KeyRelease) {
            // By the release, the press has already updated the guess above. Releasing the Caps
            // Lock key itself also refreshes the note.
            Proteger([this] { AtualizarRotulo(); });
        }
    }
    return TCampo::eventFilter(AObjeto, AEvento);
}

// ---- TCampoMascara ---------------------------------------------------------------------------

TCampoMascara::TCampoMascara(QWidget* APai, const QString& ACaption, const QString& AMascara,
                             TIcone AIcone)
    : TCampo(APai, ACaption, AIcone), FMascara(AMascara) {
    connect(FEdicao, &QLineEdit::textChanged, this, [this] { Proteger([this] { Mudou(); }); });
}

void TCampoMascara::SetTexto(const QString& ATexto) {
    // textChanged is emitted inside setText, so the flag has to be up during the call for Mudou to
    // ignore it.
    FQuieto = true;
    FEdicao->setText(ATexto);
    FQuieto = false;
}

void TCampoMascara::Mudou() {
    if (FQuieto)
        return;
    const QString texto = FEdicao->text();
    // A free text (a name typed where a number was expected) is left as typed.
    for (const QChar c : texto)
        if (c.isLetter())
            return;
    // Formats the whole text again after each change, so digits inserted or removed in the middle
    // also fall into place.
    const QString formatado = AplicarMascara(texto, FMascara);
    if (formatado != texto) {
        // The caret is remembered as a count of digits before it, because the mask may add or drop
        // separators. If 12345 becomes 123.45 with four digits before the caret, the loop below
        // passes "123." and "4" and stops at position 5.
        const QString antes = texto.left(FEdicao->cursorPosition());
        const qsizetype digitos = SoDigitos(antes).size();
        // Without the flag, this setText would enter Mudou again and AoMudar would fire twice for
        // one keystroke.
        FQuieto = true;
        FEdicao->setText(formatado);
        FQuieto = false;
        qsizetype posicao = 0;
        for (qsizetype vistos = 0; posicao < formatado.size() && vistos < digitos; ++posicao)
            if (formatado[posicao].isDigit())
                ++vistos;
        FEdicao->setCursorPosition(int(posicao));
    }
    // Reached after the caret is restored, so a handler sees the final text and position.
    AvisarMudanca();
}

// ---- TCampoOpcao -----------------------------------------------------------------------------

TCampoOpcao::TCampoOpcao(QWidget* APai, const QString& ACaption, const QStringList& AOpcoes,
                         TIcone AIcone)
    : TCampo(APai, ACaption, AIcone), FSeta(new TBotaoIcone(this, TIcone::SetaBaixo)),
      FOpcoes(AOpcoes) {
    FSeta->setFocusPolicy(Qt::NoFocus);
    FSeta->AoClicar = [this] { AbrirMenu(); };
    // Called even though FLivre is already false, because it also makes the edit read-only and
    // gives it the hand cursor.
    SetLivre(false);
    // Lays out again, now with the arrow and its right margin.
    Organizar();
}

void TCampoOpcao::SetLivre(bool ALivre) {
    FLivre = ALivre;
    FEdicao->setReadOnly(!ALivre);
    FEdicao->setCursor(ALivre ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void TCampoOpcao::Escolher(const QString& AOpcao) {
    FEdicao->setText(AOpcao);
    // Fired here, not from textChanged, so choosing the value already shown also counts, while
    // text typed in a free field does not.
    AvisarMudanca();
}

void TCampoOpcao::AbrirMenu() {
    // Focus goes to the edit before the popup opens, so the field is the one in use even when the
    // arrow was clicked.
    FEdicao->setFocus(Qt::PopupFocusReason);
    // The menu object is created once and kept; only its items are rebuilt, so changes to the
    // options or to FObrigatorio show at the next opening.
    if (FMenu == nullptr) {
        FMenu = new QMenu(this);
        FMenu->setFont(FonteTema(TamanhoPadrao));
        FMenu->setStyleSheet(
            QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 4px; }"
                           "QMenu::item { color: %3; padding: 7px 24px 7px 28px; }"
                           "QMenu::item:selected { background: %4; border-radius: 6px; }")
                .arg(HexDaCor(CorBranca), HexDaCor(CorBorda), HexDaCor(CorTexto),
                     HexDaCor(CorSelecao)));
    }
    // clear() removes the actions but not the group, a child of the menu; without this line each
    // opening would leave one more group behind.
    qDeleteAll(FMenu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    FMenu->clear();
    auto* grupo = new QActionGroup(FMenu); // owned by the menu
    grupo->setExclusive(true);
    QStringList itens = FOpcoes;
    if (!FObrigatorio)
        itens.prepend(QString());
    const QString atual = FEdicao->text();
    for (const QString& opcao : itens) {
        // The empty option needs a visible label, but the value handed to Escolher remains the
        // empty string.
        QAction* acao = FMenu->addAction(opcao.isEmpty() ? QStringLiteral("(em branco)") : opcao);
        acao->setCheckable(true);
        acao->setActionGroup(grupo);
        // Case is ignored, as in Tecla. A free text that matches no option leaves every item
        // unchecked.
        acao->setChecked(opcao.compare(atual, Qt::CaseInsensitive) == 0);
        // The option is captured by value because the action is triggered after this loop has
        // ended.
        connect(acao, &QAction::triggered, this,
                [this, opcao] { Proteger([this, &opcao] { Escolher(opcao); }); });
    }
    FMenu->setMinimumWidth(width());
    // popup() returns at once; the choice arrives later through triggered.
    FMenu->popup(mapToGlobal(QPoint(0, height() + Escala(DescidaMenu))));
}

int TCampoOpcao::MargemDireita() const {
    return Escala(SaidaOpcao);
}

void TCampoOpcao::Organizar() {
    TCampo::Organizar();
    if (FSeta == nullptr)
        return;
    FSeta->setGeometry(BotaoNaCaixa(SetaDaDireita, LarguraSeta));
}

bool TCampoOpcao::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (AObjeto == FEdicao) {
        if (AEvento->type() == QEvent::MouseButtonPress && !FLivre) {
            Proteger([this] { AbrirMenu(); });
            // The click is consumed, so the read-only edit does not start a selection under the
            // menu.
            return true;
        }
        if (AEvento->type() == QEvent::KeyPress) {
            bool consumida = false;
            Proteger([&] { consumida = Tecla(static_cast<QKeyEvent*>(AEvento)); });
            // A consumed key never reaches the edit; the others go on, so Tab still leaves the
            // field.
            if (consumida)
                return true;
        }
    }
    return TCampo::eventFilter(AObjeto, AEvento);
}

// Returns true when the key was dealt with and must not reach the edit. Down and F4 work in both
// modes; the rest applies only to the closed list.
bool TCampoOpcao::Tecla(QKeyEvent* AEvento) {
    const int tecla = AEvento->key();
    if (tecla == Qt::Key_Down || tecla == Qt::Key_F4) {
        AbrirMenu();
        return true;
    }
    if (FLivre)
        return false;
    switch (tecla) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!FObrigatorio)
            Escolher(QString());
        // Consumed even when the field is mandatory, where the key changes nothing.
        return true;
    case Qt::Key_Space:
        AbrirMenu();
        return true;
    default:
        break;
    }
    // A single letter or digit jumps to the next option that starts with it.
    const QString texto = AEvento->text();
    if (texto.size() != 1 || !texto[0].isLetterOrNumber())
        return false;
    const int n = int(FOpcoes.size());
    // Stays -1 when the text is empty or is not among the options; the search then starts at the
    // first one.
    int atual = -1;
    for (int i = 0; i < n; ++i) {
        if (FOpcoes[i].compare(FEdicao->text(), Qt::CaseInsensitive) == 0) {
            atual = i;
            break;
        }
    }
    for (int passo = 1; passo <= n; ++passo) {
        // Goes round the list from the option after the current one and tries the current one
        // last. With "Casa", "Carro", "Dado" and "Casa" chosen, "c" gives (0 + 1 + 3) % 3 = 1,
        // "Carro"; another "c" passes "Dado" and returns to "Casa". With no options the loop does
        // not run, so there is no division by zero.
        const int i = ((atual < 0 ? -1 : atual) + passo + n) % n;
        if (FOpcoes[i].startsWith(texto, Qt::CaseInsensitive)) {
            Escolher(FOpcoes[i]);
            break;
        }
    }
    // Consumed even without a match.
    return true;
}

// ---- TCampoNumero ----------------------------------------------------------------------------

TCampoNumero::TCampoNumero(QWidget* APai, const QString& ACaption, TIcone AIcone)
    : TCampo(APai, ACaption, AIcone) {
    connect(FEdicao, &QLineEdit::textChanged, this, [this] { Proteger([this] { Mudou(); }); });
}

void TCampoNumero::SetTexto(const QString& ATexto) {
    if (FEdicao->text() == ATexto)
        return;
    FQuieto = true;
    FEdicao->setText(ATexto);
    FQuieto = false;
}

void TCampoNumero::Mudou() {
    if (!FQuieto)
        AvisarMudanca();
}

bool TCampoNumero::Ler(double& AValor) const {
    return LerNumero(FEdicao->text(), AValor, FModo);
}

// AValor is written only on success, so a caller may preset a default and keep it when the text is
// refused.
bool TCampoNumero::LerNumero(const QString& ATexto, double& AValor, TModoNumero AModo) {
    QString texto;
    if (AModo == mnRegistro) {
        const std::optional<QString> invariante = NumeroInvariante(ATexto);
        if (!invariante)
            return false;
        texto = *invariante;
    } else {
        texto = ATexto.trimmed();
        // With every comma turned into a point, "1,5" reads as 1.5, while "1.234,50" becomes
        // "1.234.50" and is refused below.
        texto.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    if (texto.isEmpty())
        return false;
    // The C locale keeps the point as decimal mark whatever the system's language; the option
    // stops it from accepting commas as thousands separators.
    QLocale invariante = QLocale::c();
    invariante.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double valor = invariante.toDouble(texto, &ok);
    if (!ok || !std::isfinite(valor))
        return false;
    AValor = valor;
    return true;
}

QString TCampoNumero::Escrever(double AValor) {
    // Halves away from zero, as the two-decimal format of the stored designs expects.
    QString texto = QString::number(std::round(AValor * 100) / 100, 'f', 2);
    if (texto.contains(QLatin1Char('.'))) {
        // Stops at the point, so zeros of the whole part survive: "1.50" gives "1.5", while
        // "100.00" gives "100." and then "100".
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    // A tiny negative such as -0.001 rounds to negative zero, which must not show a sign.
    if (texto == QStringLiteral("-0"))
        texto = QStringLiteral("0");
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto;
}

// ---- TCampoCor -------------------------------------------------------------------------------

TCampoCor::TCampoCor(QWidget* APai, const QString& ACaption)
    : TCampo(APai, ACaption), FAmostra(new TAmostra(this)) {
    FEdicao->setPlaceholderText(QStringLiteral("Sem cor"));
    // Exactly the length of "#RRGGBB".
    FEdicao->setMaxLength(7);
    FAmostra->AoClicar = [this] { EscolherCor(); };
    connect(FEdicao, &QLineEdit::textChanged, this, [this] { Proteger([this] { Mudou(); }); });
    Organizar();
}

void TCampoCor::SetDialogos(std::shared_ptr<IDialogos> ADialogos) {
    FDialogos = std::move(ADialogos);
}

void TCampoCor::SetTexto(const QString& ATexto) {
    if (FEdicao->text() == ATexto)
        return;
    FQuieto = true;
    FEdicao->setText(ATexto);
    FQuieto = false;
}

void TCampoCor::EscolherCor() {
    QColor cor;
    // An empty or unreadable text opens the dialog on white.
    if (!CorDeHex(FEdicao->text(), cor))
        cor = CorBranca;
    IDialogos& dialogos = FDialogos ? *FDialogos : *DialogosPadrao();
    // On false the text stays as it was and AoMudar does not fire.
    if (!dialogos.EscolherCor(cor, window()))
        return;
    // Set quietly, then one AoMudar for the choice.
    FQuieto = true;
    FEdicao->setText(HexDaCor(cor));
    FQuieto = false;
    // Fired directly, so choosing the colour already in the text, which causes no textChanged, is
    // reported too.
    AvisarMudanca();
}

int TCampoCor::MargemDireita() const {
    return Escala(SaidaCor);
}

void TCampoCor::Organizar() {
    TCampo::Organizar();
    if (FAmostra == nullptr)
        return;
    const QRect caixa = Caixa();
    const int lado = Escala(LadoAmostra);
    // The swatch is a square centred in the box: at 96 dpi and the default height, its top is 22 +
    // (42 - 24) / 2 = 31.
    FAmostra->setGeometry(width() - Escala(AmostraDaDireita),
                          caixa.top() + (caixa.height() - lado) / 2, lado, lado);
}

void TCampoCor::Mudou() {
    // The swatch follows every change, the quiet ones too.
    FAmostra->SetCaption(FEdicao->text());
    FAmostra->update();
    if (!FQuieto)
        AvisarMudanca();
}
