#include "TolvCore/Account/account_session_identity.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"

namespace tolv::core {
namespace {

// The standard Base64 alphabet's value of `c`, or -1.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict standard Base64: a length that is a multiple of 4, at most two "="
// and only at the end, nothing outside the alphabet.
std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::array<int, 4> values{};
    int known = 4;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      if (c == '=' && i + j >= text.size() - padding) {
        values[j] = 0;
        known = std::min<int>(known, static_cast<int>(j));
        continue;
      }
      values[j] = base64Value(c);
      if (values[j] < 0) return std::nullopt;
    }
    const std::uint32_t group =
        (static_cast<std::uint32_t>(values[0]) << 18) | (static_cast<std::uint32_t>(values[1]) << 12) |
        (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
    bytes += static_cast<char>((group >> 16) & 0xFF);
    if (known > 2) bytes += static_cast<char>((group >> 8) & 0xFF);
    if (known > 3) bytes += static_cast<char>(group & 0xFF);
  }
  return bytes;
}

// A JSON number without a fractional part and above zero; Booleans and
// strings are refused.
std::optional<std::int64_t> positiveWholeNumber(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // Unsigned values above the signed range are no account number.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
      return std::nullopt;
    }
    const auto number = value.get<std::int64_t>();
    return number > 0 ? std::optional(number) : std::nullopt;
  }
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  // 2^63 itself is out of range; every double below it converts exactly.
  if (!(number > 0) || number >= 9223372036854775808.0 || std::trunc(number) != number) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

}  // namespace

std::optional<AccountSessionIdentity> AccountSessionIdentity::make(std::string token,
                                                                   std::uint64_t generation,
                                                                   bool cloudCredentialInvalidated) {
  const auto firstDot = token.find('.');
  if (firstDot == std::string::npos) return std::nullopt;
  const auto secondDot = token.find('.', firstDot + 1);
  if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos)
    return std::nullopt;

  std::string payload = token.substr(firstDot + 1, secondDot - firstDot - 1);
  for (char& c : payload) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (payload.size() % 4 != 0) payload += '=';
  const auto bytes = decodeBase64(payload);
  if (!bytes) return std::nullopt;

  const auto claims = parseBoundedJson(*bytes);
  if (!claims.is_object()) return std::nullopt;
  const auto userID = claims.find("user_id");
  if (userID == claims.end()) return std::nullopt;
  const auto accountID = positiveWholeNumber(*userID);
  if (!accountID) return std::nullopt;

  AccountSessionIdentity identity;
  if (const auto exp = claims.find("exp"); exp != claims.end()) {
    if (exp->is_boolean()) identity.tokenExpiresAt_ = exp->get<bool>() ? 1.0 : 0.0;
    if (exp->is_number()) identity.tokenExpiresAt_ = exp->get<double>();
  }
  identity.accountID_ = *accountID;
  identity.token_ = std::move(token);
  identity.generation_ = generation;
  identity.cloudCredentialInvalidated_ = cloudCredentialInvalidated;
  return identity;
}

bool AccountSessionIdentity::requiresReauthentication(double now) const {
  if (cloudCredentialInvalidated_) return true;
  return tokenExpiresAt_ && *tokenExpiresAt_ <= now;
}

bool AccountSessionIdentity::requiresReauthentication() const {
  return requiresReauthentication(currentEpochSeconds());
}

std::string AccountSessionIdentity::description() const {
  return "AccountSessionIdentity(accountID: " + std::to_string(accountID_) +
         ", generation: " + std::to_string(generation_) + ")";
}

double currentEpochSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace tolv::core
