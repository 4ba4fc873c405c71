/*
 * Renders a widget to a PNG without needing it on screen, and waits for a condition while events
 * keep being handled; both functions pump the event loop, so slots and timers may run inside them.
 */
#include "ui/uCaptura.h"

#include "platform/uErro.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QThread>
#include <QWidget>

void CapturarWidget(QWidget* AWidget, const QString& AArquivoPng) {
    // A widget never shown has no laid-out children yet; show it where nobody sees it.
    const bool mostrar = !AWidget->isVisible() && AWidget->isWindow();
    if (mostrar) {
        AWidget->setAttribute(Qt::WA_DontShowOnScreen, true);
        AWidget->show();
    }
    QApplication::processEvents();
    const QPixmap foto = AWidget->grab();
    if (mostrar) {
        AWidget->hide();
        AWidget->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    QDir().mkpath(QFileInfo(AArquivoPng).absolutePath());
    if (!foto.save(AArquivoPng, "PNG"))
        throw EErro(QStringLiteral("Não foi possível gravar a imagem \"%1\".").arg(AArquivoPng));
}

bool EsperarCaptura(const std::function<bool()>& ACondicao, int AMs) {
    const QDeadlineTimer prazo(AMs);
    while (!ACondicao()) {
        // The condition is tested before the deadline, so one that already holds gives true even
        // when AMs is 0.
        if (prazo.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}
