#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "TolvCore/Account/account_session_state.h"

namespace tolv::core {

// Readable failure messages for the account types.
void PrintTo(const AccountSessionState& state, std::ostream* out);
void PrintTo(const AiError& error, std::ostream* out);

namespace testing {

// A bearer token whose payload segment is `payloadJson` in unpadded
// URL-safe Base64, between a fixed header and signature.
std::string jwt(std::string_view payloadJson);

// A folder of the current test's own below HOME (a fresh folder for every
// test process), not yet created.
std::filesystem::path testFolder(std::string_view name);

}  // namespace testing
}  // namespace tolv::core
