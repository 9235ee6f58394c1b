#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tolv::app {

// One pair of pinyin sounds the Chinese analysis may treat as the same: bit
// `bit` of the fuzzy mask turns it on. The labels are shown as they are in
// every interface language.
struct ZhFuzzyPair {
  int bit;
  std::string_view label;
};

inline constexpr std::array<ZhFuzzyPair, 11> kZhFuzzyPairs{{
    {0, "zh = z"},
    {1, "ch = c"},
    {2, "sh = s"},
    {3, "n = l"},
    {4, "f = h"},
    {5, "r = l"},
    {6, "an = ang"},
    {7, "en = eng"},
    {8, "in = ing"},
    {9, "ian = iang"},
    {10, "uan = uang"},
}};

// Whether bit `bit` of `mask` is on; false for bits beyond the mask.
constexpr bool zhFuzzyPairOn(std::uint32_t mask, int bit) {
  return bit >= 0 && bit < 32 && ((mask >> bit) & 1U) != 0;
}

// `mask` with only bit `bit` changed: bits without a pair are kept as they
// are, so a mask written by a newer version survives a toggle.
constexpr std::uint32_t withZhFuzzyPair(std::uint32_t mask, int bit, bool on) {
  const std::uint32_t flag = std::uint32_t{1} << bit;
  return on ? (mask | flag) : (mask & ~flag);
}

}  // namespace tolv::app
