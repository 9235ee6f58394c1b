#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// Masks what must never reach a log even when a caller lets it slip: bearer
// credentials; the value of a key named like a token, password, secret, API
// key or authorization ("token=…", "\"access_token\":\"…\"", "api_key: …"),
// a quoted value up to its closing quote, an authorization value after its
// scheme ("Authorization: Token <redacted>"); and phone numbers (a run of 11
// or more digits, ASCII or full-width, optionally after "+" and grouped by
// spaces or hyphens). Each becomes "<redacted>"; all other text is kept byte
// for byte.
std::string redactLogText(std::string_view text);

}  // namespace tolv::core
