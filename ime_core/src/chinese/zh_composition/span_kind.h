#pragma once

#include <cstdint>

namespace ime::zh_composition {

// What a stretch of the keys is to the composition: the syllable graph makes
// the first four kinds, the keys between its pieces are raw or separators.
enum class SpanKind : std::uint8_t {
  kSyllable = 0,
  kOpen = 1,
  kAbbreviated = 2,
  kCorrected = 3,
  kRaw = 4,
  kSeparator = 5,
};

}  // namespace ime::zh_composition
