#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every failure meant for the user: it carries a ready-to-show Portuguese message.
// Anything else that is thrown is an unexpected error and is shown as such.
class EErro : public std::exception {
public:
    explicit EErro(QString AMensagem)
        : FMensagem(std::move(AMensagem)), FUtf8(FMensagem.toUtf8()) {}
    const QString& Mensagem() const noexcept { return FMensagem; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMensagem;
    QByteArray FUtf8;
};
