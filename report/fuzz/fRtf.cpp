// libFuzzer target: the RTF reader must either read or refuse with a message.

#include "report/uRelatorioErro.h"
#include "report/uRtf.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(AData), qsizetype(ATamanho));
    try {
        const auto paragrafos = LerRtf(bytes);
        (void)paragrafos;
    } catch (const ERelatorio&) {
    }
    return 0;
}
