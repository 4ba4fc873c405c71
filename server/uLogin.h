#pragma once

// Logins as people read them: two logins that look the same on screen are the same login.

#include <string>

namespace zuvi {

// The login in NFC form, trimmed. Refuses (400) fewer than 3 characters, spaces, and control,
// format and other invisible characters.
std::string LoginValidado(const std::string& ALogin);

// The form in which logins are compared: compatibility forms folded, letter case folded,
// invisible characters dropped and the common look-alikes of Latin letters from other scripts
// (Cyrillic, Greek) mapped onto them. Plain ASCII logins only lose their letter case.
std::string ChaveDeLogin(const std::string& ALogin);

} // namespace zuvi
