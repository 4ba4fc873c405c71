#pragma once

// The demonstration's pictures, drawn on a small palette canvas and written as PNG files.

#include "server/uDemoSorteio.h"

#include <string>

namespace zuvi::demo {

// A member's portrait, 96 × 120.
std::string FotoSocio(TSorteio& ARng, bool AMulher);
// The association's logo, 160 × 160.
std::string Logotipo();
// The background of the association's member card, 380 × 216.
std::string FundoCarteirinha();

} // namespace zuvi::demo
