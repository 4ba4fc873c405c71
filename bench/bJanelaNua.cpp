// The reference of bench_inicio: a bare Qt window of the given size, which writes
// "janela LARGURAxALTURA" to standard output once it has been painted for the first time, as the
// program does under TARVELIM_BANCADA.
//   bench_janela_nua LARGURA ALTURA

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class TSinal : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override {
        if (AEvento->type() != QEvent::Expose || !AObjeto->isWindowType() || FVista)
            return false;
        auto* janela = static_cast<QWindow*>(AObjeto);
        if (!janela->isExposed())
            return false;
        FVista = true;
        // Queued: the window paints while the exposure is delivered, after this filter.
        QMetaObject::invokeMethod(
            this,
            [janela] {
                std::printf("janela %dx%d\n", janela->width(), janela->height());
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool FVista = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication aplicacao(argc, argv);
    aplicacao.installEventFilter(new TSinal(&aplicacao));
    QWidget janela;
    janela.setWindowTitle(QStringLiteral("janela"));
    janela.resize(argc > 2 ? std::atoi(argv[1]) : 860, argc > 2 ? std::atoi(argv[2]) : 560);
    janela.show();
    return QApplication::exec();
}
