/*
 * Maps letters to layout keys by table lookup, and normalizes or splits pinyin text.
 */
#include "chinese/pinyin/keys.h"

namespace ime::pinyin {
namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::optional<char> t9_digit(char c) {
  if (!is_lower(c)) return std::nullopt;
  return input_events::kLetterKeys[kLayoutT9][static_cast<std::size_t>(c - 'a')];
}

std::optional<char> dual_rep(char c) {
  if (!is_lower(c)) return std::nullopt;
  return input_events::kLetterKeys[kLayoutDual][static_cast<std::size_t>(c - 'a')];
}

std::string canonical_input(std::string_view text) {
  std::string out(text);
  // Starts at 1, as the first character has nothing before it.
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char before = text[i - 1];
    if (text[i] == 'v' && (before == 'j' || before == 'q' || before == 'x' || before == 'y')) out[i] = 'u';
  }
  return out;
}

std::vector<std::string_view> split_reading(std::string_view reading) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = reading.find('\'', start);
    // For the last piece end is npos and substr clamps the oversized count: "xi'an" gives "xi" and
    // "an", an empty reading one empty piece.
    pieces.push_back(reading.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace ime::pinyin
