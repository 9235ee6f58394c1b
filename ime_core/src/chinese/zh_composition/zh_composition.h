#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_composition/input_piece.h"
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

  // The composition of the keys as the decoder's pieces spell them, the keys
  // between pieces as raw and separator spans. Every piece must lie after the
  // previous one on character boundaries, and its spelling must type exactly
  // its keys on its layout; a crossed pair (head, then tail) becomes one
  // corrected span. Fails with the first broken rule, or "cancelled".
  static Result<ZhComposition> from_trace(std::string_view keys, std::span<const InputPiece> pieces,
                                          const ImeQueryToken* token);
  // The composition of keys nothing was decoded for.
  static Result<ZhComposition> raw(std::string_view keys, const ImeQueryToken* token);

  // Appends the keys in [from, to) as runs: a run of apostrophes is a
  // separator span, a run of anything else a raw span. Both offsets lie on
  // character boundaries.
  Status raw_range(std::size_t from, std::size_t to, const ImeQueryToken* token);
};

}  // namespace ime::zh_composition
