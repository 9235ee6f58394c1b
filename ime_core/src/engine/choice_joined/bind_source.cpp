#include "engine/choice_joined/bind_source.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "text/utf8.h"

namespace ime::choice_joined {
namespace {

using zh_composition::CrossRole;
using zh_composition::SpanKind;

// The last edit that starts at or before the source position, if any. A
// scan, not a search: the edits come from outside and may be out of order.
const InputEdit* edit_at_or_before(const EditedInput& input, std::uint64_t position) {
  const InputEdit* found = nullptr;
  for (const InputEdit& edit : input.edits)
    if (edit.source_start <= position) found = &edit;
  return found;
}

// A source position in the final keys. Inside an edit a start maps to the
// edit's final start and an end to its final end; after an edit a position
// moves by the edit's change of length. None when that leaves the keys.
std::optional<std::uint64_t> mapped(const EditedInput& input, std::uint64_t position, bool end) {
  const InputEdit* edit = edit_at_or_before(input, position);
  if (edit == nullptr) return position;
  if (position == edit->source_start) return edit->final_start;
  if (position < edit->source_end) return end ? edit->final_end : edit->final_start;
  const std::uint64_t shifted = position - edit->source_end;
  if (edit->final_end > input.final_keys.size() || shifted > input.final_keys.size() - edit->final_end)
    return std::nullopt;
  return edit->final_end + shifted;
}

bool only_apostrophes(std::string_view keys, std::uint64_t from, std::uint64_t to) {
  return std::all_of(keys.begin() + static_cast<std::ptrdiff_t>(from),
                     keys.begin() + static_cast<std::ptrdiff_t>(to), [](char c) { return c == '\''; });
}

bool same_spelling(const zh_composition::InputPiece& final_piece,
                   const choice_receipt::OwnedInputPiece& source) {
  const bool same_kind = final_piece.kind == source.kind ||
                         (source.kind == SpanKind::kOpen && final_piece.kind == SpanKind::kAbbreviated);
  return same_kind && final_piece.layout == source.layout && final_piece.text &&
         *final_piece.text == source.text;
}

}  // namespace

bool bind_source(const zh_composition::InputPiece& final_piece, const choice_receipt::OwnedInputPiece& source,
                 std::uint64_t offset, std::uint64_t selection, CrossBindings& bindings,
                 const EditedInput& input) {
  if (source.start > source.end || offset > input.source_text.size() ||
      source.end > input.source_text.size() - offset)
    return false;
  const std::uint64_t start = offset + source.start;
  const std::uint64_t end = offset + source.end;
  const std::optional<std::uint64_t> from = mapped(input, start, false);
  const std::optional<std::uint64_t> to = mapped(input, end, true);
  if (!from || !to) return false;

  const bool edited = std::any_of(input.edits.begin(), input.edits.end(), [&](const InputEdit& edit) {
    return edit.source_start < end && start < edit.source_end;
  });
  if (edited) {
    const std::string_view keys = input.final_keys;
    return *from <= final_piece.raw_start && final_piece.raw_start <= final_piece.raw_end &&
           final_piece.raw_end <= *to && *to <= keys.size() && utf8::is_char_boundary(keys, *from) &&
           utf8::is_char_boundary(keys, *to) && only_apostrophes(keys, *from, final_piece.raw_start) &&
           only_apostrophes(keys, final_piece.raw_end, *to);
  }

  if (final_piece.raw_start != *from || final_piece.raw_end != *to || !same_spelling(final_piece, source))
    return false;
  if (source.role == CrossRole::kNone) return final_piece.role == CrossRole::kNone;
  if (final_piece.role != source.role) return false;
  const auto key = std::pair(selection, source.cross);
  if (const auto bound = bindings.find(key); bound != bindings.end())
    return bound->second == final_piece.cross;
  const bool taken = std::any_of(bindings.begin(), bindings.end(),
                                 [&](const auto& binding) { return binding.second == final_piece.cross; });
  if (taken) return false;
  bindings.emplace(key, final_piece.cross);
  return true;
}

}  // namespace ime::choice_joined
