#include "text/chinese_char.h"

#include <bit>
#include <cstddef>

#include "text/chinese_char_ranges.h"
#include "text/utf8.h"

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

bool is_chinese_text(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    if (!is_chinese_char(utf8::next(text, offset))) return false;
  }
  return true;
}

}  // namespace ime
