// Generated from the fuzzy-pair table by a one-off extraction; edit with care.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ime::pinyin {

// Two sounds a speaker may confuse, enabled by `bit` of the fuzzy mask:
// two initials or two finals.
struct FuzzyPair {
  std::uint32_t bit;
  bool initial;
  std::string_view first;
  std::string_view second;
};

inline constexpr std::array<FuzzyPair, 11> kFuzzyPairs = {{
    {0x1, true, "z", "zh"},
    {0x2, true, "c", "ch"},
    {0x4, true, "s", "sh"},
    {0x8, true, "n", "l"},
    {0x10, true, "f", "h"},
    {0x20, true, "r", "l"},
    {0x40, false, "an", "ang"},
    {0x80, false, "en", "eng"},
    {0x100, false, "in", "ing"},
    {0x200, false, "ian", "iang"},
    {0x400, false, "uan", "uang"},
}};

}  // namespace ime::pinyin
