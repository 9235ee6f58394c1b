/*
 * Decides whether a piece of the final input can stand for a piece recorded with an earlier
 * selection. The source piece is shifted to its place in the whole source text, and both ends are
 * mapped through the edits. A piece touched by an edit is then judged by position alone, an
 * untouched one also by spelling and crossed pair. The edits must ascend by source start, because
 * the mapping bisects them. The caller's bindings change only as the last step of an acceptance,
 * so a refusal leaves them as they were.
 */
#include "engine/choice_joined/source_binding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace ime::choice_joined {
namespace {

using zh_composition::CrossRole;
using zh_composition::SpanKind;

// A position of the source text in the final keys. A position at or inside
// an edited stretch maps to the start of its replacement (an end strictly
// inside one to the replacement's end); one after it moves by the
// replacement's change of length. None when that leaves the 64-bit range.
std::optional<std::uint64_t> map_position(const std::vector<EditSegment>& edits, std::uint64_t position,
                                          bool end) {
  // The edit before this one is the last that starts at or before the position. Its final end
  // already includes the shifts of earlier edits, so no other is needed.
  const auto after =
      std::upper_bound(edits.begin(), edits.end(), position,
                       [](std::uint64_t at, const EditSegment& s) { return at < s.source_start; });
  if (after == edits.begin()) return position;
  const EditSegment& segment = *std::prev(after);
  // For an edit of source 3 to 5 into final 3 to 6, position 3 gives 3 even as an end, 4 gives 3
  // as a start and 6 as an end, and 7 gives 8.
  if (position == segment.source_start) return segment.final_start;
  if (position < segment.source_end) return end ? segment.final_end : segment.final_start;
  // Growth and shrinkage are handled apart because the difference is unsigned and would wrap.
  if (segment.final_end >= segment.source_end) {
    const std::uint64_t grown = segment.final_end - segment.source_end;
    if (position > UINT64_MAX - grown) return std::nullopt;
    return position + grown;
  }
  const std::uint64_t shrunk = segment.source_end - segment.final_end;
  if (position < shrunk) return std::nullopt;
  return position - shrunk;
}

// The keys from `from` to `to` are apostrophes only, both ends lying on
// character boundaries.
bool only_separators(std::string_view keys, std::uint64_t from, std::uint64_t to) {
  // The range is checked before `substr` and the boundary tests use it. An empty range passes.
  if (from > to || to > keys.size() || !utf8::is_char_boundary(keys, from) ||
      !utf8::is_char_boundary(keys, to))
    return false;
  const std::string_view between = keys.substr(from, to - from);
  return std::all_of(between.begin(), between.end(), [](char c) { return c == '\''; });
}

// Works one way only: an abbreviated source doesn't match a final piece that is still open.
bool same_kind(SpanKind source, SpanKind final_kind) {
  return source == final_kind || (source == SpanKind::kOpen && final_kind == SpanKind::kAbbreviated);
}

}  // namespace

bool bind_source(const zh_composition::InputPiece& final_piece, const choice_receipt::OwnedInputPiece& source,
                 std::uint64_t offset, std::size_t selection, Bindings& bindings, const JoinedInput& input) {
  // Both sums are checked before they are formed, so `a` and `b` can't wrap and `a` is at most
  // `b`.
  if (source.start > source.end || source.start > UINT64_MAX - offset || source.end > UINT64_MAX - offset)
    return false;
  const std::uint64_t a = offset + source.start;
  const std::uint64_t b = offset + source.end;
  if (b > input.source_text.size()) return false;
  const std::optional<std::uint64_t> mapped_a = map_position(input.edits, a, false);
  const std::optional<std::uint64_t> mapped_b = map_position(input.edits, b, true);
  if (!mapped_a || !mapped_b) return false;

  // Half-open overlap: an edit that merely touches an end of the piece doesn't count, while an
  // insertion strictly inside it does.
  const bool edited = std::any_of(input.edits.begin(), input.edits.end(), [&](const EditSegment& segment) {
    return segment.source_start < b && a < segment.source_end;
  });
  if (edited) {
    // With a mapped range of 2 to 7, a piece at 3 to 6 fits if bytes 2 and 6 are apostrophes.
    // Text, kind and role aren't compared, and nothing is bound.
    return *mapped_a <= final_piece.raw_start && final_piece.raw_end <= *mapped_b &&
           only_separators(input.final_keys, *mapped_a, final_piece.raw_start) &&
           only_separators(input.final_keys, final_piece.raw_end, *mapped_b);
  }

  if (final_piece.raw_start != *mapped_a || final_piece.raw_end != *mapped_b) return false;
  if (final_piece.text == nullptr || *final_piece.text != source.text ||
      final_piece.layout != source.layout || !same_kind(source.kind, final_piece.kind))
    return false;
  if (source.role == CrossRole::kNone) return final_piece.role == CrossRole::kNone;
  if (final_piece.role != source.role) return false;
  // The selection index is part of the key, so equal cross positions in two selections stay
  // separate pairs.
  const auto key = std::pair(selection, source.cross);
  if (const auto bound = bindings.find(key); bound != bindings.end())
    return bound->second == final_piece.cross;
  // The map is keyed by source, so finding a final pair already in use takes a scan of its values.
  const bool taken = std::any_of(bindings.begin(), bindings.end(),
                                 [&](const auto& binding) { return binding.second == final_piece.cross; });
  if (taken) return false;
  bindings.emplace(key, final_piece.cross);
  return true;
}

}  // namespace ime::choice_joined
