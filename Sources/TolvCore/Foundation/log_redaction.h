#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// Masks what must never reach a log even when a caller lets it slip: bearer
// credentials, the values of keys named like a token, password or secret
// ("token=…", "\"access_token\":\"…\""), and phone numbers (a run of 11 or
// more digits, optionally after "+" and grouped by single blanks or hyphens).
// Each becomes "<redacted>"; all other text is kept byte for byte.
std::string redactLogText(std::string_view text);

}  // namespace tolv::core
