/*
 * Turns decoded pieces into spans that cover the keys without a hole, or fails. from_trace walks
 * the pieces with a byte cursor: a piece, or a crossed pair joined by crossed_span, becomes a
 * PieceSpan, check_span verifies it against the keys, raw_range fills the stretch before it, and
 * then the cursor moves to its end. A last raw_range covers what follows the final piece, so an
 * empty list of pieces yields nothing but raw and separator spans, which is all that raw() relies
 * on.
 */
#include "chinese/zh_composition/zh_composition.h"

#include <algorithm>
#include <optional>

#include "chinese/input_events/keyboard_layouts.h"
#include "text/utf8.h"

namespace ime::zh_composition {
namespace {

constexpr std::string_view kCancelled = "cancelled";

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One span of the composition made from a piece or a crossed pair.
struct PieceSpan {
  ZhCompositionSpan span;
  // Kept beside the span because the finished span has no layout, and check_span needs one to
  // encode the text.
  std::uint32_t layout = 0;
};

// Joins a crossed pair: the two letters at the joint change places, so head
// "xi" and tail "na" read "xnia".
Result<PieceSpan> crossed_span(const InputPiece& head, const InputPiece* tail) {
  if (tail == nullptr) return fail("input progress has an unpaired cross head");
  // The halves must touch, be non-empty and share one layout, since the joined span is checked
  // against the keys as a single text on a single layout.
  const bool paired = tail->role == CrossRole::kRight && tail->cross == head.cross &&
                      tail->raw_start == head.raw_end && tail->layout == head.layout &&
                      head.raw_start < head.raw_end && head.raw_end < tail->raw_end;
  if (!paired) return fail("input progress has mismatched cross pieces");
  const std::string_view left = head.text ? std::string_view(*head.text) : std::string_view{};
  const std::string_view right = tail->text ? std::string_view(*tail->text) : std::string_view{};
  // The swap below moves single bytes, so a multi-byte character at the joint would be torn apart.
  if (left.size() < 2 || right.size() < 2 || !is_ascii(left) || !is_ascii(right))
    return fail("input progress has invalid cross source spelling");
  std::string text(left.substr(0, left.size() - 1));
  text += right.front();
  text += left.back();
  text += right.substr(1);
  return PieceSpan{{std::move(text), head.raw_start, tail->raw_end, SpanKind::kCorrected}, head.layout};
}

Status check_span(std::string_view keys, const PieceSpan& piece, std::size_t cursor) {
  const ZhCompositionSpan& span = piece.span;
  // A start before the cursor would overlap the previous span. The bounds are tested before the
  // boundary lookups and before substr below uses them.
  const bool in_range = span.start >= cursor && span.end <= keys.size() && span.start < span.end &&
                        utf8::is_char_boundary(keys, span.start) && utf8::is_char_boundary(keys, span.end) &&
                        !span.text.empty();
  if (!in_range) return fail("input progress source range is invalid");
  const std::string encoded = input_events::keys_of(span.text, piece.layout);
  std::string typed(keys.substr(span.start, span.end - span.start));
  // Only the copy is lowered: keys "Ni" are compared as "ni", while the composition keeps the
  // capitals.
  std::transform(typed.begin(), typed.end(), typed.begin(), lower_ascii);
  if (encoded != typed) return fail("input progress source spelling does not encode to its keys");
  return {};
}

}  // namespace

Result<ZhComposition> ZhComposition::from_trace(std::string_view keys, std::span<const InputPiece> pieces,
                                                const ImeQueryToken* token) {
  ZhComposition composition{std::string(keys), {}};
  std::size_t cursor = 0;
  // No step in the header, as a crossed pair consumes two pieces and a plain one consumes one.
  for (std::size_t i = 0; i < pieces.size();) {
    if (cancelled(token)) return fail(std::string(kCancelled));
    const InputPiece& piece = pieces[i];
    std::optional<PieceSpan> made;
    switch (piece.role) {
      case CrossRole::kNone:
        made =
            PieceSpan{{piece.text ? *piece.text : std::string(), piece.raw_start, piece.raw_end, piece.kind},
                      piece.layout};
        i += 1;
        break;
      case CrossRole::kRight:
        return fail("input progress has an unpaired cross tail");
      case CrossRole::kLeft: {
        IME_TRY_ASSIGN(joined, crossed_span(piece, i + 1 < pieces.size() ? &pieces[i + 1] : nullptr));
        made = std::move(joined);
        i += 2;
        break;
      }
    }
    // Must precede raw_range, which needs ordered offsets on character boundaries. The gap is then
    // appended before the piece to keep key order: for "ni'hao" with pieces at 0-2 and 3-6, the
    // second turn adds the separator 2-3 first.
    IME_TRY(check_span(keys, *made, cursor));
    IME_TRY(composition.raw_range(cursor, made->span.start, token));
    cursor = made->span.end;
    composition.spans.push_back(std::move(made->span));
  }
  IME_TRY(composition.raw_range(cursor, keys.size(), token));
  if (cancelled(token)) return fail(std::string(kCancelled));
  return composition;
}

Result<ZhComposition> ZhComposition::raw(std::string_view keys, const ImeQueryToken* token) {
  return from_trace(keys, {}, token);
}

Status ZhComposition::raw_range(std::size_t from, std::size_t to, const ImeQueryToken* token) {
  const std::string_view text = keys;
  while (from < to) {
    if (cancelled(token)) return fail(std::string(kCancelled));
    // The first character decides the kind of the whole run: "ab''c" gives raw 0-2, separator 2-4
    // and raw 4-5.
    const bool separators = text[from] == '\'';
    std::size_t end = from;
    utf8::next(text, end);
    while (end < to && (text[end] == '\'') == separators) {
      if (cancelled(token)) return fail(std::string(kCancelled));
      utf8::next(text, end);
    }
    end = std::min(end, to);
    spans.push_back({std::string(text.substr(from, end - from)), from, end,
                     separators ? SpanKind::kSeparator : SpanKind::kRaw});
    from = end;
  }
  return {};
}

}  // namespace ime::zh_composition
