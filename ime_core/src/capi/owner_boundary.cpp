/*
 * Turns raw C input into checked C++ values, and C++ texts and refusals back into C strings and
 * status codes. Where input is refused, the message goes to set_error first and the caller then
 * gets an empty optional, false or a code, so it can simply pass the refusal on. owner_tokens runs
 * each element through owner_text, so a null or badly encoded element keeps the message recorded
 * there.
 */
#include "capi/owner_boundary.h"

#include <cstring>

#include "capi/c_text.h"
#include "capi/last_error.h"
#include "text/utf8.h"

namespace ime::capi {
namespace {

using Kind = engine_owner::OwnerError::Kind;

// An array of more pointers than this would not have a byte size that fits a
// signed 64-bit integer.
constexpr std::uint64_t kMaxArrayCount = (std::uint64_t{1} << 60) - 1;

}  // namespace

std::optional<std::string_view> owner_text(const char* text) {
  if (text == nullptr) {
    set_error("null UTF-8 string");
    return std::nullopt;
  }
  std::string_view view(text);
  if (!utf8::is_valid(view)) {
    set_error("invalid UTF-8 string");
    return std::nullopt;
  }
  return view;
}

std::optional<std::vector<std::string>> owner_tokens(const char* const* array, std::uint64_t count) {
  // Checked before reserve uses the count. A null array with count 0 is accepted and gives an
  // empty vector.
  if (count > kMaxArrayCount || (array == nullptr && count != 0)) {
    set_error("invalid token array");
    return std::nullopt;
  }
  std::vector<std::string> tokens;
  tokens.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    auto token = owner_text(array[i]);
    if (!token) return std::nullopt;
    if (token->empty() || token->find('\x1f') != std::string_view::npos) {
      set_error("invalid token");
      return std::nullopt;
    }
    tokens.emplace_back(*token);
  }
  return tokens;
}

std::vector<std::string> owner_context(std::string_view text) {
  std::vector<std::string> words;
  if (text.empty()) return words;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\x1f', start);
    // With no separator left, end is npos and end - start covers at least the remainder, so substr
    // takes the rest. "a", U+001F, U+001F, "b" gives "a", "", "b"; a trailing separator adds a
    // last empty word.
    words.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return words;
    start = end + 1;
  }
}

std::string owner_cstring(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}

char* owner_new_cstring(std::string_view text) { return to_c_string(owner_cstring(text)); }

std::int32_t owner_error_code(const engine_owner::OwnerError& error) {
  switch (error.kind) {
    case Kind::kStaleQuery:
      return 3;
    case Kind::kClosed:
      return -2;
    case Kind::kWrongOwner:
    case Kind::kWrongOrder:
      return -3;
    case Kind::kReadOnly:
      return -6;
    // Kinds without a case of their own, kQuery among them, share -4. The header's -1 and -5 are
    // not produced here.
    default:
      return -4;
  }
}

std::int32_t owner_failure(const engine_owner::OwnerError& error) {
  set_error("engine owner: " + error.debug_text());
  return owner_error_code(error);
}

std::int32_t owner_bad_argument(std::string_view message) {
  set_error(message);
  return kOwnerBadArgument;
}

bool report_slot_in_use() {
  set_error("output must point to an empty handle slot");
  return false;
}

}  // namespace ime::capi
