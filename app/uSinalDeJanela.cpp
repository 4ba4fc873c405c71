/*
 * Watches the whole application's expose events and, for each window newly exposed, queues one
 * call that prints its size. That call also delivers the pending text to the window's focused
 * widget, and drops it once typed, so it is typed at most once. Any text is read before the filter
 * is installed, so start-up blocks until the line arrives.
 */
#include "app/uSinalDeJanela.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

class TSinal : public QObject {
public:
    TSinal(QObject* APai, QString ATexto) : QObject(APai), FTexto(std::move(ATexto)) {}

    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override {
        if (AEvento->type() != QEvent::Expose || !AObjeto->isWindowType())
            return false;
        auto* janela = static_cast<QWindow*>(AObjeto);
        // An expose event also arrives when a window stops being visible, so the event type alone
        // does not prove that it is on screen.
        if (!janela->isExposed() || FVistas.contains(janela))
            return false;
        // Recorded before the call is queued, so a second exposure arriving meanwhile does not
        // print the window twice.
        FVistas.insert(janela);
        // Queued: the window paints while the exposure is delivered, after this filter.
        QMetaObject::invokeMethod(
            this, [this, janela] { Pintada(janela); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Pintada(QWindow* AJanela) {
        std::printf("janela %dx%d\n", AJanela->width(), AJanela->height());
        std::fflush(stdout);
        if (FTexto.isEmpty())
            return;
        for (QWidget* topo : QApplication::topLevelWidgets()) {
            // The event names a QWindow but focus belongs to a QWidget; a window with no match or
            // no focus leaves the text for a later one.
            QWidget* foco = topo->windowHandle() == AJanela ? topo->focusWidget() : nullptr;
            if (!foco)
                continue;
            // One event with no key code carries the whole text, and sendEvent returns after it is
            // handled, so Enter finds the field filled.
            QKeyEvent texto(QEvent::KeyPress, 0, Qt::NoModifier, FTexto);
            QCoreApplication::sendEvent(foco, &texto);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(foco, &enter);
            FTexto.clear();
            return;
        }
    }

    QString FTexto;
    QSet<QWindow*> FVistas;
};

} // namespace

void PrepararSinalDeJanela() {
    const QByteArray modo = qgetenv("TARVELIM_BANCADA");
    if (modo.isEmpty())
        return;
    QString texto;
    // Any other non-empty value only prints sizes; an empty line or end of input also types
    // nothing.
    if (modo == "entrar") {
        std::string linha;
        std::getline(std::cin, linha);
        texto = QString::fromStdString(linha).trimmed();
    }
    qApp->installEventFilter(new TSinal(qApp, texto)); // owned by the application
}
