/*
 * Maps spelling letters to the keys that type them on each layout, and normalises typed input.
 */
#include "pinyin/keys.h"

namespace ime::pinyin {
namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::optional<char> t9_digit(char c) {
  if (!is_lower(c)) return std::nullopt;
  // Each bound is the last letter of a key's group, so the ascending order matters; 7 carries p to
  // s and 9 carries w to z.
  if (c <= 'c') return '2';
  if (c <= 'f') return '3';
  if (c <= 'i') return '4';
  if (c <= 'l') return '5';
  if (c <= 'o') return '6';
  if (c <= 's') return '7';
  if (c <= 'v') return '8';
  return '9';
}

std::optional<char> dual_rep(char c) {
  // Indexed by distance from 'a': 'w' is entry 22, which holds 'q', the first letter of the qw
  // key.
  static constexpr std::string_view kKeyOfLetter = "abcdedggujjlmbooqeatucqztz";
  if (!is_lower(c)) return std::nullopt;
  return kKeyOfLetter[static_cast<std::size_t>(c - 'a')];
}

std::string keys_of(std::string_view spelling, std::uint32_t layout) {
  if (layout != kLayoutT9 && layout != kLayoutDual) return std::string(spelling);
  std::string keys;
  keys.reserve(spelling.size());
  for (char c : spelling) {
    const auto key = layout == kLayoutT9 ? t9_digit(c) : dual_rep(c);
    keys.push_back(key.value_or('\0'));
  }
  return keys;
}

std::string canonical_input(std::string_view text) {
  std::string out(text);
  // Starting at 1 leaves a leading v alone.
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char before = text[i - 1];
    if (text[i] == 'v' && (before == 'j' || before == 'q' || before == 'x' || before == 'y')) out[i] = 'u';
  }
  return out;
}

}  // namespace ime::pinyin
