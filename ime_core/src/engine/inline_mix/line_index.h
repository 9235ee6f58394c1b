#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/inline_mix/key_folds.h"

namespace ime::inline_mix {

// One line of a table text: the key before the first TAB and the value after
// it, up to the line feed (a carriage return stays in the value). A line
// without TAB is all key with an empty value.
struct Line {
  std::string_view key;
  std::string_view value;
};

// The line that starts at `offset` of `text`.
Line line_at(std::string_view text, std::uint32_t offset);

// The rank in the value's last TAB field: an unsigned 32-bit decimal number,
// optionally after one "+". A value without TAB, an empty field or anything
// unreadable ranks last (4294967295).
std::uint32_t rank(std::string_view value);

// An open-addressing hash index from the keys of a line table to their lines,
// kept as 32-bit line offsets into the text it indexes and never copying it.
// Keys are stored folded, so a query must already be in the folded form (T9
// digits, dual representatives). Two lines whose folded keys are equal keep
// the one of smaller rank, the earlier on a tie. Immutable once built; the
// text must outlive the index and stay under 4 GiB.
class LineIndex {
 public:
  // Indexes every line that is neither blank nor a "#" comment.
  LineIndex(std::string_view text, KeyFold fold);

  // The value of the line whose folded key equals `query`.
  std::optional<std::string_view> get(std::string_view query) const;

  // The lines taken as entries, and the cells of the index: a power of two,
  // at least 8 and at least one and a half times the entries.
  std::size_t entry_count() const { return entry_count_; }
  std::size_t slot_count() const { return slots_.size(); }

 private:
  std::uint64_t folded_hash(std::string_view key) const;
  bool same_folded_key(std::string_view stored, std::string_view key) const;

  std::string_view text_;
  std::vector<std::uint32_t> slots_;  // 0 empty, else a line's offset + 1
  std::size_t entry_count_ = 0;
  KeyFold fold_;
};

}  // namespace ime::inline_mix
