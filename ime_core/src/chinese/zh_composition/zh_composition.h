#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chinese/zh_composition/span_kind.h"

namespace ime::zh_composition {

// One span of a composition: its text and the byte range of the keys it
// covers, end exclusive.
struct ZhCompositionSpan {
  std::string text;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  SpanKind kind = SpanKind::kSyllable;
};

// The pre-edit text of a Chinese composition: a copy of the typed keys and
// the spans that cover them in key order, without gaps or overlaps.
struct ZhComposition {
  std::string keys;
  std::vector<ZhCompositionSpan> spans;
};

}  // namespace ime::zh_composition
