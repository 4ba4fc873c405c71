/*
 * Shows the login window and turns code, user and password into a session. ClicouEntrar checks the
 * fields, marks the window busy and hands the login to FExecutor; the result comes back wrapped in
 * a TSessaoNova, and the success step saves code and user, keeps the session and accepts the
 * dialog. A failure goes to Falhou, which opens the fields for another try. Whether a login is
 * running is not stored separately: it is read from the enabled state of the Entrar button. Pedir
 * wraps all this in one modal call.
 */
#include "app/uFormEntrada.h"

#include "app/uContexto.h"
#include "app/uPrograma.h"
#include "app/uTarefa.h"
#include "platform/uIni.h"
#include "ui/uCampos.h"
#include "ui/uComponentes.h"
#include "ui/uMensagem.h"
#include "update/uAtualizacao.h"
#include "update/uFormAtualizacao.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

namespace {

const QColor CorDaFaixa{0x00, 0x33, 0x99};
const QString SecaoEntrada = QStringLiteral("entrada");

// A fresh session on its way to the window. When the window is gone before it arrives (the
// delivery is dropped), the session is logged out instead of being left open at the backend.
class TSessaoNova {
public:
    explicit TSessaoNova(std::shared_ptr<ISessao> ASessao) : FSessao(std::move(ASessao)) {}
    ~TSessaoNova() {
        // Tomar leaves FSessao null, so a session that reached the window is not logged out here.
        if (FSessao)
            EncerrarSessao(std::move(FSessao));
    }
    TSessaoNova(const TSessaoNova&) = delete;
    TSessaoNova& operator=(const TSessaoNova&) = delete;
    std::shared_ptr<ISessao> Tomar() { return std::exchange(FSessao, nullptr); }

private:
    std::shared_ptr<ISessao> FSessao;
};

} // namespace

QString TFormEntrada::SemServidor() {
    return QStringLiteral("Nenhum servidor configurado. Use --servidor ENDEREÇO ou "
                          "TARVELIM_SERVIDOR.");
}

TFormEntrada::TFormEntrada(QWidget* APai, std::shared_ptr<IZuviApi> AApi, const QString& AAviso)
    : QDialog(APai), FApi(std::move(AApi)),
      FExecutor(std::make_unique<TExecutor>([this](const EErro& AErro) { Falhou(AErro); })) {
    setWindowTitle(QStringLiteral("Tarvelim"));
    // CustomizeWindowHint switches off the default title bar, so just the parts listed here
    // appear: no maximize button on a window of fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Escala(860), Escala(560));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorBranca);
    setPalette(paleta);
    setAutoFillBackground(true);

    FLateral = new TFaixa(this);
    FLateral->SetColor(CorDaFaixa);
    FPainel = new TFaixa(this);
    FPainel->SetColor(CorBranca);

    FMarca = new TMarca(FLateral);
    FNome = TRotulo::Novo(FLateral, QStringLiteral("Tarvelim"), 28, CorBranca, true);
    FFrase = TRotulo::Novo(FLateral, QStringLiteral("Sócios, mensalidades e documentos."), 11,
                           Misturar(CorBranca, CorDaFaixa, 45), false);
    QString rodape = QStringLiteral("Para entidades de pescadores e agricultores");
    rodape += QLatin1Char('\n') + QStringLiteral("Versão ") + VersaoDoPrograma();
    FRodape = TRotulo::Novo(FLateral, rodape, 9, Misturar(CorBranca, CorDaFaixa, 70), false);
    FRodape->setWordWrap(true);
    FRodape->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FAtualizar =
        TRotulo::Novo(FLateral, QStringLiteral("Procurar atualização"), 9, CorBranca, false);
    QFont sublinhada = FAtualizar->font();
    sublinhada.setUnderline(true);
    FAtualizar->setFont(sublinhada);
    FAtualizar->setCursor(Qt::PointingHandCursor);
    // A label has no click of its own; eventFilter picks up the mouse release.
    FAtualizar->installEventFilter(this);

    FTitulo = TRotulo::Novo(FPainel, QStringLiteral("Entrar"), 22, CorTexto, true);
    FApoio = TRotulo::Novo(FPainel, QStringLiteral("Use o mesmo acesso do app da ZUVI."), 10,
                           CorApoio, false);
    FErro = new TAviso(FPainel);
    FCodigo = new TCampo(FPainel, QStringLiteral("Código da entidade"), TIcone::Banco);
    FUsuario = new TCampo(FPainel, QStringLiteral("Usuário"), TIcone::Pessoa);
    FSenha = new TCampoSenha(FPainel);
    FSenha->SetIcone(TIcone::Cadeado);
    FEntrar = new TBotao(FPainel, QStringLiteral("Entrar"), ebPrincipal);
    FEntrar->AoClicar = [this] { ClicouEntrar(); };

    for (TCampo* campo : {FCodigo, FUsuario, static_cast<TCampo*>(FSenha)})
        campo->Edicao()->installEventFilter(this);
    // Each call starts from the widget that ended the one before, which is how Qt chains a tab
    // order. Enter follows it too, through focusNextChild in eventFilter.
    setTabOrder(FCodigo->Edicao(), FUsuario->Edicao());
    setTabOrder(FUsuario->Edicao(), FSenha->Edicao());
    setTabOrder(FSenha->Edicao(), FEntrar);

    // Without an API the missing server is the message, and AAviso is not shown.
    FErro->SetTexto(FApi ? AAviso : SemServidor());
    // Code and user come from the last login that succeeded here; the password is not among the
    // saved values.
    FCodigo->SetTexto(LerConfiguracao(SecaoEntrada, QStringLiteral("codigo")));
    FUsuario->SetTexto(LerConfiguracao(SecaoEntrada, QStringLiteral("usuario")));
    Organizar();

    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

TFormEntrada::~TFormEntrada() {
    // Ends the executor while the widgets that its callbacks reach through this still exist.
    FExecutor.reset();
}

std::shared_ptr<ISessao> TFormEntrada::Pedir(std::shared_ptr<IZuviApi> AApi,
                                             const QString& AAviso) {
    TFormEntrada janela(nullptr, std::move(AApi), AAviso);
    janela.exec();
    // The result of exec is not needed: the session is set in the success step alone, so closing
    // the window any other way returns null.
    return janela.Sessao();
}

void TFormEntrada::Organizar() {
    const int faixa = Escala(360);
    const int altura = height();
    FLateral->setGeometry(0, 0, faixa, altura);
    FPainel->setGeometry(faixa, 0, width() - faixa, altura);

    FMarca->Posicionar(Escala(40), Escala(130), Escala(170));
    FNome->adjustSize();
    FNome->move(Escala(43), Escala(326));
    FFrase->setGeometry(Escala(64), Escala(382), faixa - Escala(64), Escala(26));
    FRodape->setGeometry(Escala(40), altura - Escala(82), faixa - Escala(40), Escala(40));
    FAtualizar->adjustSize();
    FAtualizar->move(Escala(40), altura - Escala(40));

    const int margem = Escala(64);
    // Unscaled: 860 - 360 = 500 for the panel, less two margins of 64, leaves 372.
    const int largura = FPainel->width() - 2 * margem;
    FTitulo->adjustSize();
    FTitulo->move(margem, Escala(52));
    FApoio->setGeometry(margem, Escala(96), largura, QFontMetrics(FApoio->font()).height() + 4);
    int topo = Escala(144);
    for (TCampo* campo : {FCodigo, FUsuario, static_cast<TCampo*>(FSenha)}) {
        campo->setGeometry(margem, topo, largura, Escala(64));
        topo += campo->height() + Escala(16);
    }
    // topo has already moved one gap past the password field, so 16 is taken back and 10 added.
    // With fields 64 high, unscaled, they start at 144, 224 and 304, topo ends at 384 and the
    // button sits at 378.
    const int botao = topo - Escala(16) + Escala(10);
    FEntrar->setGeometry(margem, botao, largura, Escala(46));
    FErro->setGeometry(margem, botao + Escala(62), largura, Escala(52));
}

bool TFormEntrada::Ocupada() const {
    return !FEntrar->isEnabled();
}

void TFormEntrada::Ocupar(bool AOcupada) {
    for (TCampo* campo : {FCodigo, FUsuario, static_cast<TCampo*>(FSenha)})
        campo->Edicao()->setEnabled(!AOcupada);
    FEntrar->setEnabled(!AOcupada);
    FEntrar->SetCaption(AOcupada ? QStringLiteral("Entrando...") : QStringLiteral("Entrar"));
}

void TFormEntrada::ClicouEntrar() {
    const QString codigo = FCodigo->Texto();
    const QString usuario = FUsuario->Texto();
    // Spaces around the password are dropped, so one made of spaces alone counts as empty.
    QString senha = FSenha->Edicao()->text().trimmed();
    if (codigo.isEmpty() || usuario.isEmpty() || senha.isEmpty()) {
        FErro->SetTexto(QStringLiteral("Preencha o código, o usuário e a senha."));
        return;
    }
    // The password field's Enter and the capture command also call this method, so it checks for a
    // running login itself and does not rely on the disabled button.
    if (Ocupada())
        return;
    if (!FApi) {
        FErro->SetTexto(SemServidor());
        return;
    }
    FErro->SetTexto(QString());
    FSenha->Ocultar();
    Ocupar(true);
    // The first lambda, the login itself, holds copies and no this, so it touches no widget; the
    // second one updates the window.
    FExecutor->Executar(
        [api = FApi, codigo, usuario, senha = std::move(senha)]() {
            return std::make_shared<TSessaoNova>(
                std::make_shared<TSessao>(api, codigo, usuario, senha));
        },
        [this, codigo, usuario](std::shared_ptr<TSessaoNova> ANova) {
            // Saved after the login succeeded, so a mistyped code does not replace the stored one.
            GravarConfiguracao(SecaoEntrada, QStringLiteral("codigo"), codigo);
            GravarConfiguracao(SecaoEntrada, QStringLiteral("usuario"), usuario);
            // Taking the session out keeps ANova from logging it out when it is destroyed.
            FSessao = ANova->Tomar();
            accept();
        });
}

void TFormEntrada::Falhou(const EErro& AErro) {
    // Comes first because a disabled field cannot take the focus requested below.
    Ocupar(false);
    FErro->SetTexto(AErro.Mensagem());
    FSenha->Limpar();
    FSenha->setFocus();
}

void TFormEntrada::ClicouAtualizar() {
    if (Ocupada())
        return;
    const QString instalador = TFormAtualizacao::Pedir(this);
    if (instalador.isEmpty())
        return;
    // The window closes without a session, so Pedir returns null to its caller.
    AtualizarAoSair(instalador);
    reject();
}

void TFormEntrada::showEvent(QShowEvent* AEvento) {
    QDialog::showEvent(AEvento);
    // A remembered code sends the focus straight to the password.
    if (!FCodigo->Texto().isEmpty())
        FSenha->setFocus();
    else
        FCodigo->setFocus();
}

bool TFormEntrada::eventFilter(QObject* AObjeto, QEvent* AEvento) {
    if (AObjeto == FAtualizar) {
        if (AEvento->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(AEvento)->button() == Qt::LeftButton) {
            // Proteger surrounds the call because an exception must not travel through Qt's event
            // delivery.
            Proteger([this] { ClicouAtualizar(); });
            return true;
        }
        return false;
    }
    if (AEvento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(AEvento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // Enter logs in from the password field and moves on from the others. It is consumed
            // in both cases, so QDialog does not also press a default button.
            if (AObjeto == FSenha->Edicao())
                Proteger([this] { ClicouEntrar(); });
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}
