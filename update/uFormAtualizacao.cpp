/*
 * Drives the update dialog as a handful of screens laid out by Exibir: searching, up to date,
 * newer version found, downloading and failed. Blocking work goes to the runner, whose results
 * come back to Consultou or to the handler given in Baixar, and whose failures come to Falhou.
 * FPublicada decides what the action button does next, FAndamento carries progress and cancelling
 * between the window and the download, and FPronto receives the installer's path just before the
 * dialog is accepted.
 */
#include "update/uFormAtualizacao.h"

#include "app/uPrograma.h"
#include "app/uTarefa.h"
#include "ui/uComponentes.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// Must match the runner's wording: Falhou looks for this prefix, and a difference would show the
// general sentence twice.
const QString Inesperado = QStringLiteral("Ocorreu um erro inesperado.");

QString UmaCasa(double AValor) {
    return QString::number(AValor, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

int PosicaoDaBarra(qint64 ARecebido, qint64 ATotal) {
    if (ATotal <= 0 || ARecebido <= 0)
        return 0;
    if (ARecebido >= ATotal)
        return 100;
    // Adding half the total before the integer division rounds to the nearest: 1 of 3 gives 33 and
    // 2 of 3 gives 67. It can reach 100 slightly early, as with 199 of 200. The exits above keep a
    // zero total away from the division.
    return int((ARecebido * 100 + ATotal / 2) / ATotal);
}

// Negative counts are shown as zero. For example, 13107200 of 50331648 bytes gives "12,5 de 48,0
// MB".
QString TextoDoAndamento(qint64 ARecebido, qint64 ATotal) {
    const double mb = 1048576.0;
    return UmaCasa(double(std::max<qint64>(ARecebido, 0)) / mb) + QStringLiteral(" de ") +
           UmaCasa(double(std::max<qint64>(ATotal, 0)) / mb) + QStringLiteral(" MB");
}

TFormAtualizacao::TFormAtualizacao(QWidget* APai, bool AConferirAoAbrir)
    : QDialog(APai),
      FExecutor(std::make_unique<TExecutor>([this](const EErro& AErro) { Falhou(AErro); })),
      FConferirAoAbrir(AConferirAoAbrir) {
    setWindowTitle(QStringLiteral("Atualizar sistema"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Escala(500), Escala(340));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorBranca);
    setPalette(paleta);
    setAutoFillBackground(true);

    const int largura = width() - Escala(48);
    FTitulo = TRotulo::Novo(this, QString(), 15, CorTexto, true);
    FTitulo->setGeometry(Escala(24), Escala(20), largura, Escala(32));
    FTexto = TRotulo::Novo(this, QString(), 10, CorApoio, false);
    FTexto->setWordWrap(true);
    FTexto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FTexto->setGeometry(Escala(24), Escala(60), largura, Escala(172));

    FBarra = new QProgressBar(this);
    FBarra->setRange(0, 100);
    FBarra->setTextVisible(false);
    FBarra->setGeometry(Escala(24), Escala(240), largura, Escala(14));
    FBarra->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: %1px; background: %2; }"
                       "QProgressBar::chunk { border-radius: %1px; background: %3; }")
            .arg(Escala(7))
            .arg(HexDaCor(CorSelecao), HexDaCor(CorDestaque)));
    FBarra->hide();

    // The download only stores a counter; the window polls it on this timer, so the downloading
    // thread never touches a widget.
    FRelogio = new QTimer(this);
    FRelogio->setInterval(150);
    QObject::connect(FRelogio, &QTimer::timeout, this, [this] { AtualizarAndamento(); });

    FAtualizar = new TBotao(this, QString(), ebPrincipal);
    FAtualizar->AoClicar = [this] { ClicouAcao(); };
    FFechar = new TBotao(this, QStringLiteral("Fechar"), ebSecundario);
    // Goes through reject, the same path as Esc and the title bar's close button, so each of them
    // cancels running work.
    FFechar->AoClicar = [this] { reject(); };

    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    // Only paints the first screen; the check itself starts in showEvent. It comes last because
    // Exibir uses every widget created above.
    Exibir(QStringLiteral("Procurando atualização..."),
           QStringLiteral("Versão deste computador: ") + VersaoDoPrograma(), QString());
}

TFormAtualizacao::~TFormAtualizacao() {
    // The flag is raised first so that a running transfer can stop at its next progress report.
    // The runner is then freed explicitly, while the members its callbacks use still exist.
    if (FAndamento)
        FAndamento->Cancelar();
    FExecutor.reset();
}

QString TFormAtualizacao::Pedir(QWidget* APai) {
    TFormAtualizacao janela(APai);
    janela.exec();
    return janela.Pronto();
}

void TFormAtualizacao::PosicionarBotoes() {
    const int topo = height() - Escala(62);
    const int acao = width() - Escala(24) - Escala(170);
    FAtualizar->setGeometry(acao, topo, Escala(170), Escala(42));
    // isVisibleTo, not isVisible: the constructor already lays out the buttons, and before the
    // dialog is shown isVisible would be false for every child. At scale 1 "Fechar" sits at x 174
    // beside the action button at 306, or at 356 when alone.
    if (FAtualizar->isVisibleTo(this))
        FFechar->setGeometry(acao - Escala(132), topo, Escala(120), Escala(42));
    else
        FFechar->setGeometry(width() - Escala(24) - Escala(120), topo, Escala(120), Escala(42));
}

// Also hides the bar, stops the timer and resets the close caption, so a caller wanting any of
// these otherwise must set it after this call. The buttons are placed last because their layout
// depends on the action button's visibility.
void TFormAtualizacao::Exibir(const QString& ATitulo, const QString& ATexto, const QString& AAcao) {
    FTitulo->setText(ATitulo);
    FTexto->setText(ATexto);
    FBarra->hide();
    FRelogio->stop();
    FAtualizar->SetCaption(AAcao);
    FAtualizar->setVisible(!AAcao.isEmpty());
    FFechar->SetCaption(QStringLiteral("Fechar"));
    PosicionarBotoes();
}

void TFormAtualizacao::Conferir() {
    // With no publication held, a failed check leaves the action button meaning "check again"
    // rather than "download".
    FPublicada.reset();
    FAndamento.reset();
    Exibir(QStringLiteral("Procurando atualização..."),
           QStringLiteral("Versão deste computador: ") + VersaoDoPrograma(), QString());
    FExecutor->Executar([] { return ConsultarPublicacao(); },
                        [this](TPublicada APublicada) { Consultou(APublicada); });
}

void TFormAtualizacao::Consultou(const TPublicada& APublicada) {
    const QString versao = VersaoDoPrograma();
    if (!APublicada.Nova()) {
        Exibir(QStringLiteral("O sistema está atualizado"),
               QStringLiteral("Versão ") + versao + QStringLiteral(". Não há versão mais nova."),
               QString());
        return;
    }
    // From here on ClicouAcao downloads instead of checking.
    FPublicada = APublicada;
    QString texto = QStringLiteral("Este computador usa a ") + versao +
                    QStringLiteral(". O programa fecha, atualiza e abre de novo sozinho.");
    if (!APublicada.Novidades.isEmpty()) {
        texto += QLatin1Char('\n');
        for (const QString& item : APublicada.Novidades)
            texto += QStringLiteral("\n•  ") + item;
    }
    Exibir(QStringLiteral("Versão ") + APublicada.Versao + QStringLiteral(" disponível"), texto,
           QStringLiteral("Atualizar agora"));
    FFechar->SetCaption(QStringLiteral("Agora não"));
}

void TFormAtualizacao::MostrarBaixando(const TPublicada& APublicada,
                                       std::shared_ptr<IAndamento> AAndamento) {
    // Both members are set before AtualizarAndamento, which does nothing without them; the bar and
    // the timer are started after Exibir, which turns them off.
    FPublicada = APublicada;
    FAndamento = std::move(AAndamento);
    Exibir(QStringLiteral("Baixando a versão ") + APublicada.Versao, QString(), QString());
    FFechar->SetCaption(QStringLiteral("Cancelar"));
    FBarra->setValue(0);
    FBarra->show();
    FRelogio->start();
    AtualizarAndamento();
}

void TFormAtualizacao::Baixar() {
    if (!FPublicada)
        return;
    // The task works on its own copy of the publication and shares ownership of the progress
    // object, so it stays valid even if the window drops or replaces its members.
    const TPublicada publicada = *FPublicada;
    auto andamento = std::make_shared<TAndamento>();
    MostrarBaixando(publicada, andamento);
    FExecutor->Executar([publicada, andamento] { return BaixarPublicacao(publicada, andamento); },
                        [this](QString AArquivo) {
                            FRelogio->stop();
                            // Stored before accept, which ends the modal loop after which Pedir
                            // reads it.
                            FPronto = AArquivo;
                            accept();
                        });
}

void TFormAtualizacao::AtualizarAndamento() {
    if (!FAndamento || !FPublicada)
        return;
    const qint64 recebido = FAndamento->Recebido();
    FBarra->setValue(PosicaoDaBarra(recebido, FPublicada->Tamanho));
    FTexto->setText(TextoDoAndamento(recebido, FPublicada->Tamanho));
}

void TFormAtualizacao::Falhou(const EErro& AErro) {
    QString texto = AErro.Mensagem();
    // EAtualizacao texts are already written for the user and are shown as they are. Other
    // failures get the general sentence on the first line and the detail on the next; the final
    // trimmed removes the empty line left when there is no detail.
    if (dynamic_cast<const EAtualizacao*>(&AErro) == nullptr) {
        // The runner words other failures as "Ocorreu um erro inesperado. <detail>".
        if (texto.startsWith(Inesperado))
            texto = Inesperado + QLatin1Char('\n') + texto.mid(Inesperado.size()).trimmed();
        else
            texto = Inesperado + QLatin1Char('\n') + texto;
    }
    // FPublicada is kept, so "Tentar de novo" repeats the download after a failed download and the
    // check after a failed check.
    FAndamento.reset();
    Exibir(QStringLiteral("Não foi possível atualizar"), texto.trimmed(),
           QStringLiteral("Tentar de novo"));
}

void TFormAtualizacao::ClicouAcao() {
    if (FPublicada)
        Baixar();
    else
        Conferir();
}

void TFormAtualizacao::reject() {
    if (FAndamento)
        FAndamento->Cancelar();
    FExecutor->Cancelar();
    FRelogio->stop();
    QDialog::reject();
}

void TFormAtualizacao::showEvent(QShowEvent* AEvento) {
    QDialog::showEvent(AEvento);
    // A window can receive several show events; only the first one starts a check.
    if (FConferirAoAbrir && !FConferiu) {
        FConferiu = true;
        Conferir();
    }
}
