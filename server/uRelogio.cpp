/*
 * Keeps the server's clock as real time plus one atomic offset, and converts instants to and from
 * UTC text. Setting the clock stores a difference, so time goes on running from the new instant,
 * and every thread that asks for the time sees the shift.
 */
#include "server/uRelogio.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace zuvi {

namespace {
std::atomic<std::int64_t> GDeslocamento{0};

std::int64_t Real() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

std::int64_t AgoraMs() {
    return Real() + GDeslocamento.load();
}

void AjustarRelogio(std::int64_t AMs) {
    GDeslocamento.store(AMs - Real());
}

void RestaurarRelogio() {
    GDeslocamento.store(0);
}

std::string TextoUtc(std::int64_t AMs) {
    std::int64_t segundos = AMs / 1000;
    int milis = static_cast<int>(AMs % 1000);
    // Division rounds toward zero, so instants before 1970 need a correction: -1 ms becomes second
    // -1 and 999 ms, written 1969-12-31T23:59:59.999Z.
    if (milis < 0) {
        milis += 1000;
        --segundos;
    }
    std::time_t t = static_cast<std::time_t>(segundos);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char texto[64];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milis);
    return texto;
}

bool LerUtc(const std::string& ATexto, std::int64_t& AMs) {
    int ano, mes, dia, hora, minuto, segundo, milis = 0;
    char fim = 0;
    int lidos = std::sscanf(ATexto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &ano, &mes, &dia,
                            &hora, &minuto, &segundo, &milis, &fim);
    // Eight items are seven numbers and the final letter. Otherwise the form without milliseconds
    // is tried, which has seven items.
    if (lidos != 8) {
        milis = 0;
        lidos = std::sscanf(ATexto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &ano, &mes, &dia, &hora,
                            &minuto, &segundo, &fim);
        if (lidos != 7)
            return false;
    }
    if (fim != 'Z' || mes < 1 || mes > 12 || dia < 1 || dia > 31 || hora > 23 || minuto > 59 ||
        segundo > 60)
        return false;
    std::tm tm{};
    tm.tm_year = ano - 1900;
    tm.tm_mon = mes - 1;
    tm.tm_mday = dia;
    tm.tm_hour = hora;
    tm.tm_min = minuto;
    tm.tm_sec = segundo;
    // timegm reads the fields as UTC whatever the local time zone. Second 60 is let through and
    // becomes second 0 of the next minute.
    AMs = static_cast<std::int64_t>(timegm(&tm)) * 1000 + milis;
    return true;
}

} // namespace zuvi
