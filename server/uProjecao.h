#pragma once

// Projection of stored documents to the fields a query names. Stored text is the JSON
// library's compact dump, so the kept members can be copied as they are instead of parsing the
// whole document and writing it again.

#include <string>
#include <string_view>
#include <vector>

namespace zuvi {

// The document with only the named members, in its own order, as the library writes it, in
// two forms that answer alike. The copying form appends it to ASaida; false, with ASaida as it
// was, when ADados is not the compact dump it relies on (the parsing form then answers).
bool ProjetarTexto(std::string_view ADados, const std::vector<std::string>& ACampos,
                   std::string& ASaida);
// The parsing form: the whole document parsed, filtered and written again.
std::string ProjetarJson(const std::string& ADados, const std::vector<std::string>& ACampos);

} // namespace zuvi
