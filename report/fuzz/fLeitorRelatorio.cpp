// libFuzzer target: the .fr3 template loader must either load or refuse with a message.

#include "report/uRelatorioErro.h"
#include "report/uRelatorioLeitor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(AData), qsizetype(ATamanho));
    try {
        const TModeloRelatorio modelo = LerModeloRelatorio(bytes);
        (void)modelo;
    } catch (const ERelatorio&) {
    }
    return 0;
}
