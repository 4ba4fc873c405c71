// libFuzzer target: a loaded template is laid out with a small data set and its first page
// painted; any input must end in pages or error lines, within the bounds.

#include "report/uPintorRelatorio.h"
#include "report/uRelatorio.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* AArgc, char*** AArgv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the fuzzer exits from inside its own loop, after Qt's thread storage
    // is gone, and a static application would crash while tearing down its fonts.
    static auto* aplicacao = std::make_unique<QGuiApplication>(*AArgc, *AArgv).release();
    Q_UNUSED(aplicacao);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(AData), qsizetype(ATamanho));
    TRelatorio relatorio;
    try {
        relatorio.CarregarModelo(bytes);
    } catch (const ERelatorio&) {
        return 0;
    }
    auto lista = std::make_shared<TConjuntoDados>(QStringLiteral("Lista"));
    for (int i = 0; i < 3; ++i) {
        const int n = lista->NovoRegistro();
        lista->Definir(n, QStringLiteral("c0"), QStringLiteral("linha %1 [Page#]").arg(i));
        lista->Definir(n, QStringLiteral("texto"), QStringLiteral("um\ndois\ntrês"));
    }
    relatorio.AdicionarConjunto(lista);
    relatorio.Preparar();
    if (!relatorio.PaginasPreparadas().empty()) {
        QImage imagem(60, 80, QImage::Format_ARGB32_Premultiplied);
        QPainter pintor(&imagem);
        pintor.scale(0.05, 0.05);
        TPintorRelatorio::Pintar(pintor, relatorio.PaginasPreparadas().front());
    }
    return 0;
}
