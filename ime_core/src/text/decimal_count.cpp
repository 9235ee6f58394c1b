/*
 * Parses unsigned decimal counts through one template, so both widths share the same syntax.
 */
#include "text/decimal_count.h"

#include <charconv>

namespace ime {
namespace {

template <class T>
std::optional<T> parse_count(std::string_view field) {
  // Only one plus is dropped; "++5" fails the digit check.
  if (field.starts_with('+')) field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  for (const char c : field)
    if (c < '0' || c > '9') return std::nullopt;
  T value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Overflow ends here: 4294967296 is refused in 32 bits and accepted in 64.
  if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint32_t> parse_count32(std::string_view field) {
  return parse_count<std::uint32_t>(field);
}
std::optional<std::uint64_t> parse_count64(std::string_view field) {
  return parse_count<std::uint64_t>(field);
}

}  // namespace ime
