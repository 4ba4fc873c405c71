#pragma once

// The server's clock: UTC milliseconds, shifted by the test control API when it sets the time.

#include <cstdint>
#include <string>

namespace zuvi {

std::int64_t AgoraMs();
// Shifts the clock so that it reads AMs now (tests only); Restaurar goes back to real time.
void AjustarRelogio(std::int64_t AMs);
void RestaurarRelogio();
// Fixed-width UTC text that sorts as text: 2025-03-05T13:45:10.123Z.
std::string TextoUtc(std::int64_t AMs);
// The inverse of TextoUtc (also without the milliseconds); false when it does not parse.
bool LerUtc(const std::string& ATexto, std::int64_t& AMs);

} // namespace zuvi
