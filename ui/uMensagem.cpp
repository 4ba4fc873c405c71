/*
 * Shows messages, questions and file, colour and print dialogs, and turns exceptions into text for
 * the user. Code can pass its own IDialogos to the free functions or use the overloads that take
 * the shared DialogosPadrao. TDialogos sends plain messages through a replaceable presenter but
 * opens its other dialogs directly. Proteger catches what an action throws and hands it to
 * MostrarErro, which gets the wording and the kind of box from TextoDoErro.
 */
#include "ui/uMensagem.h"

#include "platform/uErro.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>

#include <stdexcept>

namespace {

// Also the prefix by which TextoDoErro recognises a failure that is already worded, so a change
// here must match the code that produces those messages.
const QString Inesperado = QStringLiteral("Ocorreu um erro inesperado.");

bool CaixaPadrao(TCaixa ACaixa, const QString& ATexto) {
    QMessageBox caixa;
    caixa.setWindowTitle(QGuiApplication::applicationDisplayName());
    caixa.setText(ATexto);
    // Message text can hold file names or error details, and markup in them is to appear as typed.
    caixa.setTextFormat(Qt::PlainText);
    // Stays null for Aviso and Erro, so those boxes return false; a question returns true only for
    // Sim.
    QPushButton* sim = nullptr;
    switch (ACaixa) {
    case TCaixa::Aviso:
        caixa.setIcon(QMessageBox::Warning);
        caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case TCaixa::Erro:
        caixa.setIcon(QMessageBox::Critical);
        caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case TCaixa::Pergunta:
        caixa.setIcon(QMessageBox::Question);
        sim = caixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        caixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        caixa.setDefaultButton(sim);
        break;
    }
    caixa.adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        caixa.move(tela->availableGeometry().center() - caixa.rect().center());
    caixa.exec();
    return sim != nullptr && caixa.clickedButton() == sim;
}

void Centrar(QMessageBox& ACaixa) {
    // The size has to be settled first, because the position is worked out from the centre of the
    // box.
    ACaixa.adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        ACaixa.move(tela->availableGeometry().center() - ACaixa.rect().center());
}

// Created on first use and shared by the whole process; DefinirApresentador keeps it from being
// left empty, as calling an empty function would throw.
TApresentador& Apresentador() {
    static TApresentador atual = CaixaPadrao;
    return atual;
}

} // namespace

// Hands back the previous presenter so that the caller can restore it later. An empty argument
// brings back the standard box.
TApresentador DefinirApresentador(TApresentador AApresentador) {
    TApresentador anterior = std::move(Apresentador());
    Apresentador() = AApresentador ? std::move(AApresentador) : TApresentador(CaixaPadrao);
    return anterior;
}

bool TDialogos::Mensagem(TCaixa ACaixa, const QString& ATexto) {
    return Apresentador()(ACaixa, ATexto);
}

// Opens its own box and does not pass through the presenter, whose bool could not carry three
// answers. The answer is read from the button's role, and whatever is neither yes nor no counts as
// Cancelar.
TResposta TDialogos::Perguntar(const QString& ATexto) {
    QMessageBox caixa;
    MontarPergunta(caixa, ATexto);
    Centrar(caixa);
    caixa.exec();
    switch (caixa.buttonRole(caixa.clickedButton())) {
    case QMessageBox::YesRole:
        return TResposta::Sim;
    case QMessageBox::NoRole:
        return TResposta::Nao;
    default:
        return TResposta::Cancelar;
    }
}

// Only fills the box; placing and running it is left to the caller. Perguntar depends on the roles
// assigned here.
void MontarPergunta(QMessageBox& ACaixa, const QString& ATexto) {
    ACaixa.setWindowTitle(QGuiApplication::applicationDisplayName());
    ACaixa.setText(ATexto);
    ACaixa.setTextFormat(Qt::PlainText);
    ACaixa.setIcon(QMessageBox::Question);
    QPushButton* sim = ACaixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    ACaixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    // Closing the box (Escape, the title bar) is Cancelar as well.
    ACaixa.setEscapeButton(ACaixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
    ACaixa.setDefaultButton(sim);
}

TResposta PerguntarOuCancelar(IDialogos& ADialogos, const QString& ATexto) {
    return ADialogos.Perguntar(ATexto);
}

bool TDialogos::EscolherCor(QColor& ACor, QWidget* APai) {
    const QColor escolhida = QColorDialog::getColor(ACor, APai);
    // Qt returns an invalid colour when the user cancels, and ACor then keeps its value.
    if (!escolhida.isValid())
        return false;
    ACor = escolhida;
    return true;
}

QString TDialogos::AbrirArquivo(QWidget* APai, const QString& ATitulo, const QString& AFiltro) {
    // Qt returns an empty string when the user cancels, here and in SalvarArquivo.
    return QFileDialog::getOpenFileName(APai, ATitulo, QString(), AFiltro);
}

QString TDialogos::SalvarArquivo(QWidget* APai, const QString& ATitulo, const QString& ASugerido,
                                 const QString& AFiltro) {
    return QFileDialog::getSaveFileName(APai, ATitulo, ASugerido, AFiltro);
}

bool TDialogos::Imprimir(QPrinter& AImpressora, QWidget* APai) {
    QPrintDialog dialogo(&AImpressora, APai);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    return dialogo.exec() == QDialog::Accepted;
}

int TDialogos::Executar(QDialog& AJanela) {
    return AJanela.exec();
}

const std::shared_ptr<IDialogos>& DialogosPadrao() {
    static const std::shared_ptr<IDialogos> padrao = std::make_shared<TDialogos>();
    return padrao;
}

void Avisar(IDialogos& ADialogos, const QString& ATexto) {
    ADialogos.Mensagem(TCaixa::Aviso, ATexto);
}

void Avisar(const QString& ATexto) {
    Avisar(*DialogosPadrao(), ATexto);
}

bool Confirmar(IDialogos& ADialogos, const QString& ATexto) {
    return ADialogos.Mensagem(TCaixa::Pergunta, ATexto);
}

bool Confirmar(const QString& ATexto) {
    return Confirmar(*DialogosPadrao(), ATexto);
}

// The flag is true for an expected error, whose message is shown as it is in a warning, and false
// for an unexpected one. For example, "Ocorreu um erro inesperado. Disco cheio" comes back as the
// fixed sentence, a blank line and "Disco cheio", with false.
std::pair<QString, bool> TextoDoErro(std::exception_ptr AErro) {
    try {
        // Rethrowing is how the type behind the pointer is found. A null pointer may not be
        // rethrown and falls through to the bare sentence at the end.
        if (AErro)
            std::rethrow_exception(AErro);
    } catch (const EErro& erro) {
        // The task runner hands unexpected failures over already worded as such, on one line;
        // the box puts the detail after a blank line like the others.
        const QString mensagem = erro.Mensagem();
        if (!mensagem.startsWith(Inesperado))
            return {mensagem, true};
        const QString detalhe = mensagem.mid(Inesperado.size()).trimmed();
        return {detalhe.isEmpty() ? Inesperado : Inesperado + QStringLiteral("\n\n") + detalhe,
                false};
    } catch (const std::exception& erro) {
        // Decoded with the local encoding, the one TImagem::DoArquivo uses when it builds its
        // runtime_error, so accented letters survive.
        return {Inesperado + QStringLiteral("\n\n") + QString::fromLocal8Bit(erro.what()), false};
    } catch (...) {
    }
    return {Inesperado, false};
}

void MostrarErro(IDialogos& ADialogos, std::exception_ptr AErro) {
    try {
        const auto [texto, aviso] = TextoDoErro(AErro);
        ADialogos.Mensagem(aviso ? TCaixa::Aviso : TCaixa::Erro, texto);
    } catch (...) {
        // The last line of defence has nowhere further to report to.
    }
}

void MostrarErro(IDialogos& ADialogos, const std::exception& AErro) {
    try {
        if (const auto* erro = dynamic_cast<const EErro*>(&AErro)) {
            // The copy is a plain EErro even if the object was of a derived class; TextoDoErro
            // tells no finer types apart.
            MostrarErro(ADialogos, std::make_exception_ptr(*erro));
            return;
        }
        // Copying AErro as std::exception would lose the derived class and its text, so what() is
        // carried over in a runtime_error.
        MostrarErro(ADialogos, std::make_exception_ptr(std::runtime_error(AErro.what())));
    } catch (...) {
    }
}

void MostrarErro(std::exception_ptr AErro) {
    MostrarErro(*DialogosPadrao(), std::move(AErro));
}

void MostrarErro(const std::exception& AErro) {
    MostrarErro(*DialogosPadrao(), AErro);
}

// An exception ends here and the caller carries on as if the action had finished, so a result set
// inside the action needs a starting value, as consumida has in keyPressEvent. An empty action
// does nothing.
void Proteger(IDialogos& ADialogos, const std::function<void()>& AAcao) {
    try {
        if (AAcao)
            AAcao();
    } catch (...) {
        MostrarErro(ADialogos, std::current_exception());
    }
}

void Proteger(const std::function<void()>& AAcao) {
    Proteger(*DialogosPadrao(), AAcao);
}
