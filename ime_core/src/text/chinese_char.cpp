#include "text/chinese_char.h"

#include <bit>
#include <cstddef>

#include "text/chinese_char_ranges.h"

namespace ime {

bool is_chinese_char(char32_t c) {
  // Branch-free search for the last range starting at or below c: the same
  // number of steps for every value.
  static_assert(kChineseCharRanges.size() > 0);
  constexpr std::size_t kTopStep = std::bit_floor(kChineseCharRanges.size());
  std::size_t at = 0;
  for (std::size_t step = kTopStep; step > 0; step /= 2) {
    const std::size_t probe = at + step;
    if (probe < kChineseCharRanges.size() && kChineseCharRanges[probe].first <= c) at = probe;
  }
  return kChineseCharRanges[at].first <= c && c <= kChineseCharRanges[at].last;
}

}  // namespace ime
