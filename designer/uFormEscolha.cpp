/*
 * Puts up modal choosers that hand back one choice or leave the caller's value alone. The base
 * dialog owns the two buttons and watches the application's keys for as long as it lives, acting
 * on those sent to its own window. The derived choosers place their controls inside Conteudo() and
 * enable the action button only while there is something to return. Their static Pedir() methods
 * run the dialog and copy the choice out once it was accepted.
 */
#include "designer/uFormEscolha.h"

#include "app/uContexto.h"
#include "members/uListaSocios.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uListaCartoes.h"
#include "ui/uTema.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

// ---- TFormEscolha ----------------------------------------------------------------------------

TFormEscolha::TFormEscolha(const QString& ATitulo, const QString& AAcao, QWidget* APai)
    : QDialog(APai), FConfirmar(new TBotao(this, AAcao, ebPrincipal)),
      FCancelar(new TBotao(this, QStringLiteral("Cancelar"), ebSecundario)) {
    setWindowTitle(ATitulo);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorBranca);
    setPalette(paleta);
    setAutoFillBackground(true);
    resize(Escala(520), Escala(600));
    // Centring uses rect(), so it has to follow resize().
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    FConfirmar->setEnabled(false);
    FConfirmar->AoClicar = [this] { accept(); };
    FCancelar->AoClicar = [this] { reject(); };
    OrganizarBotoes();
    // A filter on the application sees a key before the widget that has the focus, so Escape and
    // Enter work from inside the dialog's controls. The destructor takes it off again.
    qApp->installEventFilter(this);
}

TFormEscolha::~TFormEscolha() {
    qApp->removeEventFilter(this);
}

QRect TFormEscolha::Conteudo() const {
    // Measured from the button, so OrganizarBotoes() must have run. Unscaled, a 520 x 600 dialog
    // has the button at y 542, fundo at 528 and a content area of 488 x 514 from (16, 14).
    const int fundo = FConfirmar->y() - Escala(14);
    return QRect(Escala(16), Escala(14), width() - Escala(32), fundo - Escala(14));
}

void TFormEscolha::OrganizarBotoes() {
    FConfirmar->setGeometry(width() - Escala(176), height() - Escala(58), Escala(160), Escala(42));
    FCancelar->setGeometry(FConfirmar->x() - Escala(132), FConfirmar->y(), Escala(120),
                           Escala(42));
}

void TFormEscolha::resizeEvent(QResizeEvent* AEvento) {
    QDialog::resizeEvent(AEvento);
    // The buttons go first, because the overrides of Organizar() use Conteudo(), which depends on
    // where they are.
    OrganizarBotoes();
    Organizar();
}

bool TFormEscolha::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (AEvento->type() != QEvent::KeyPress || !AObjeto->isWidgetType())
        return QDialog::eventFilter(AObjeto, AEvento);
    const auto* alvo = static_cast<QWidget*>(AObjeto);
    // Another window, such as a dialog opened over this one, keeps its own keys.
    if (alvo->window() != this)
        return QDialog::eventFilter(AObjeto, AEvento);
    const auto* tecla = static_cast<QKeyEvent*>(AEvento);
    // The keypad's Enter carries KeypadModifier and must still confirm; with Shift, Ctrl or Alt
    // the key is left to the control.
    if (tecla->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(AObjeto, AEvento);
    switch (tecla->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button (the key's receiver) takes Enter itself.
        if (dynamic_cast<const TAcionavel*>(alvo) != nullptr)
            break;
        // Without a choice yet Enter goes on to the control (the member search chooses with it).
        if (!FConfirmar->isEnabled())
            break;
        FConfirmar->Clicar();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

// ---- TFormCampo ------------------------------------------------------------------------------

TFormCampo::TFormCampo(const QString& AChave, QWidget* APai)
    : TFormEscolha(QStringLiteral("Campo do cadastro"), QStringLiteral("Usar este campo"), APai) {
    // Made here, not in the initialiser list: the dialog's key filter already runs while the
    // field is being built and must find it unset.
    FBusca = new TCampo(this, QStringLiteral("Buscar campo"));
    FLista = new TListaCartoes(this);
    FLista->SetAlturaItem(Escala(52));
    FLista->AoDesenhar = [this](QPainter& ACanvas, const QRect& AArea, int AIndice,
                                bool ASelecionado) {
        if (AIndice >= 0 && AIndice < FAchados.size())
            DesenharItem(ACanvas, AArea, FAchados[AIndice].Titulo, FAchados[AIndice].Chave,
                         ASelecionado);
    };
    FLista->AoDescrever = [this](int AIndice) {
        return AIndice >= 0 && AIndice < FAchados.size()
                   ? FAchados[AIndice].Titulo + QStringLiteral(", ") + FAchados[AIndice].Chave
                   : QString();
    };
    FLista->AoClicar = [this] { Selecionou(); };
    connect(FBusca->Edicao(), &QLineEdit::textChanged, this, [this] { Filtrar(); });
    FBusca->Edicao()->installEventFilter(this);
    Organizar();
    // With no search text yet this loads the whole catalogue, which the loop below searches for
    // AChave. A placeholder that isn't found leaves nothing selected and the button disabled.
    Filtrar();
    for (int i = 0; i < FAchados.size(); ++i)
        if (FAchados[i].Chave == AChave) {
            FLista->SetSelecionado(i);
            // Keeps up to two entries in view above the selected one: entry 7 puts entry 5 at the
            // top, entry 1 gives 0.
            FLista->SetTopo(std::max(0, i - 2));
            break;
        }
    Selecionou();
    FBusca->setFocus();
}

bool TFormCampo::Pedir(QString& AChave, IDialogos& ADialogos, QWidget* APai) {
    TFormCampo form(AChave, APai);
    const int resultado = ADialogos.Executar(form);
    const QString escolhido = form.Escolhido();
    if (resultado != QDialog::Accepted || escolhido.isEmpty())
        return false;
    AChave = escolhido;
    return true;
}

QString TFormCampo::Escolhido() const {
    const int i = FLista->Selecionado();
    return i >= 0 && i < FAchados.size() ? FAchados[i].Chave : QString();
}

void TFormCampo::Filtrar() {
    const QString q = FormaDeBusca(FBusca->Edicao()->text());
    FAchados.clear();
    for (const TCampoGrafica& campo : CamposGrafica())
        if (q.isEmpty() ||
            FormaDeBusca(campo.Titulo + QLatin1Char(' ') + campo.Chave).contains(q))
            FAchados << campo;
    FLista->SetQuantidade(int(FAchados.size()));
    // A search selects its first hit, so Enter can confirm at once. An empty search selects
    // nothing, which disables the button until an entry is picked.
    FLista->SetSelecionado(!q.isEmpty() && !FAchados.isEmpty() ? 0 : -1);
    FLista->SetTopo(0);
    Selecionou();
}

void TFormCampo::Selecionou() {
    Confirmar()->setEnabled(!Escolhido().isEmpty());
}

void TFormCampo::Organizar() {
    // FLista is created after FBusca, so this one test covers a layout asked for before either
    // exists.
    if (FLista == nullptr)
        return;
    const QRect area = Conteudo();
    FBusca->setGeometry(area.left(), area.top(), area.width(), Escala(64));
    // QRect::bottom() is the last row inside the field, hence the + 1 to reach the first free one.
    const int topo = FBusca->geometry().bottom() + 1 + Escala(10);
    FLista->setGeometry(area.left(), topo, area.width(), area.bottom() + 1 - topo);
}

bool TFormCampo::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (FBusca != nullptr && AObjeto == FBusca->Edicao() && AEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && !FAchados.isEmpty()) {
            const int passo = tecla == Qt::Key_Up ? -1 : 1;
            const int atual = FLista->Selecionado();
            // With ten entries and none selected, Down gives 0 and Up gives 9; from 9, Down stays
            // at 9. The isEmpty() test above keeps the upper bound of clamp from falling below the
            // lower.
            const int novo = atual < 0 ? (passo > 0 ? 0 : int(FAchados.size()) - 1)
                                       : std::clamp(atual + passo, 0, int(FAchados.size()) - 1);
            FLista->SetSelecionado(novo);
            Selecionou();
            return true;
        }
    }
    return TFormEscolha::eventFilter(AObjeto, AEvento);
}

// ---- TFormSocio ------------------------------------------------------------------------------

TFormSocio::TFormSocio(TContexto& AContexto, QWidget* APai)
    : TFormEscolha(QStringLiteral("Gerar para qual sócio?"), QStringLiteral("Gerar"), APai) {
    FBusca = new TBuscaSocio(this, AContexto);
    // FSocio follows the latest choice in the search; one without an id disables the button again.
    FBusca->AoEscolher = [this](const TSocioResumo& ASocio) {
        FSocio = ASocio;
        Confirmar()->setEnabled(!FSocio.Id.isEmpty());
    };
    Organizar();
}

bool TFormSocio::Pedir(TContexto& AContexto, TSocioResumo& ASocio, QWidget* APai) {
    TFormSocio form(AContexto, APai);
    const int resultado = AContexto.Dialogos()->Executar(form);
    if (resultado != QDialog::Accepted || form.Socio().Id.isEmpty())
        return false;
    ASocio = form.Socio();
    return true;
}

void TFormSocio::Organizar() {
    if (FBusca != nullptr)
        FBusca->setGeometry(Conteudo());
}

// Focus and refresh wait until the dialog is shown, and happen again on a later show.
void TFormSocio::showEvent(QShowEvent* AEvento) {
    TFormEscolha::showEvent(AEvento);
    FBusca->Campo()->setFocus();
    FBusca->Atualizar();
}
