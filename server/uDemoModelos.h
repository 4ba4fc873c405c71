#pragma once

// The demonstration's card and form designs in the exchange format: positions in fractions of
// the page, sizes in points.

#include "backend/uJson.h"
#include "server/uDemoSorteio.h"

#include <string>

namespace zuvi::demo {

// A member card (95 × 54 mm, both faces) of the entity AEntidade ("" for an official design);
// AFundo: the address of a background picture, or "".
TJson Carteirinha(TSorteio& R, const std::string& AEntidade, const std::string& ANome, int AVersao,
                  const std::string& ACriado, const std::string& AFundo);
// The registration form (A4, front only).
TJson Ficha(TSorteio& R, const std::string& AEntidade, int AVersao, const std::string& ACriado);

} // namespace zuvi::demo
