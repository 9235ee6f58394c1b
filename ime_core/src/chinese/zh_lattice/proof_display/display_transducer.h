#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_lattice/zh_s2t.h"

namespace ime::zh_lattice::proof_display {

// Scalars read but not yet rewritten, kept by the caller between pushes.
using PendingBuffer = std::u32string;

// Rewrites decoded simplified text into its display form by greedy
// leftmost-longest matching, streaming: push() emits as soon as no longer key
// can start at the front. Only reads its table, which must outlive it.
// Every operation takes an absent transducer (no table, or an empty one) and
// then passes the text through unchanged.
class DisplayTransducer {
 public:
  // Present when the table exists and has at least one entry.
  static std::optional<DisplayTransducer> create(const ZhS2T* table);

  // The display text that is final so far; leaves fewer than max_key_chars
  // scalars pending. A cancelled push leaves pending half-consumed; callers
  // drop it.
  static Result<std::string> push(const DisplayTransducer* transducer, PendingBuffer& pending, std::string_view text,
                                  const ImeQueryToken* token);
  // The display text of what is pending; the buffer itself is left unchanged.
  static Result<std::string> finish(const DisplayTransducer* transducer, const PendingBuffer& pending,
                                    const ImeQueryToken* token);
  // push() of the whole text into a fresh buffer followed by finish().
  static Result<std::string> whole(const DisplayTransducer* transducer, std::string_view text,
                                   const ImeQueryToken* token);

  // One rewriting step on a non-empty pending buffer: the longest key at its
  // front is replaced, or its first scalar is copied.
  Status emit_one(PendingBuffer& pending, std::string& out, const ImeQueryToken* token) const;

  std::size_t max_key_chars() const { return max_key_chars_; }

 private:
  DisplayTransducer(const ZhS2T& table, std::size_t max_key_chars) : table_(&table), max_key_chars_(max_key_chars) {}

  const ZhS2T* table_;
  std::size_t max_key_chars_;
};

}  // namespace ime::zh_lattice::proof_display
