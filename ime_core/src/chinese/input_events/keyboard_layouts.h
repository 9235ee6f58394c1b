#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ime::input_events {

// Chinese keyboard layout codes, an unsigned 32-bit value in every interface;
// codes from kLayoutCount on name no layout.
inline constexpr std::uint32_t kLayoutFull = 0;  // one letter per key
inline constexpr std::uint32_t kLayoutT9 = 1;    // phone keypad digits 2-9
inline constexpr std::uint32_t kLayoutDual =
    2;  // two letters per key (qw er ty ui op as df gh jk l zx cv bn m)
inline constexpr std::uint32_t kLayoutCount = 3;

// The key of each letter a to z on each layout, in letter order: the letter
// itself, its keypad digit, the first letter of its shared key.
inline constexpr std::array<std::string_view, kLayoutCount> kLetterKeys = {
    "abcdefghijklmnopqrstuvwxyz", "22233344455566677778889999", "abcdedggujjlmbooqeatucqztz"};

// The key string typed for `spelling` on `layout`: the spelling itself for
// the full keyboard (and any unknown layout), else each byte mapped, a byte
// without a key becoming a zero byte so lengths always match.
inline std::string keys_of(std::string_view spelling, std::uint32_t layout) {
  if (layout != kLayoutT9 && layout != kLayoutDual) return std::string(spelling);
  std::string keys;
  keys.reserve(spelling.size());
  for (char c : spelling) keys.push_back(c >= 'a' && c <= 'z' ? kLetterKeys[layout][c - 'a'] : '\0');
  return keys;
}

}  // namespace ime::input_events
