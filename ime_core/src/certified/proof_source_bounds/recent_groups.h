#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"

namespace ime::format {
class Lexicon;
}

namespace ime::proof_source_bounds {

// The context word of a trigram-context record that has no second word.
inline constexpr std::uint32_t kNoContextWord = 0xFFFFFFFF;

// The lexicon's trigram-context records grouped by their second (context)
// word: group b < V lists the records whose context word is b, group V those
// without one, each in increasing record order. Built by one counting sort
// in which every disagreement between counts and records is an error.
class RecentGroups {
 public:
  // The record's context word as it is stored.
  using ContextWordAt = std::function<std::uint32_t(std::uint64_t record)>;

  // The group of a context word among V words.
  static Result<std::uint64_t> bucket(std::uint32_t context_word, std::uint64_t vocabulary);

  static Result<RecentGroups> create(const format::Lexicon& lexicon, const ImeQueryToken* token);
  // The same over any table of `records` records among `vocabulary` words.
  static Result<RecentGroups> from_records(std::uint64_t vocabulary, std::uint64_t records,
                                           const ContextWordAt& context_word, const ImeQueryToken* token);

  // V + 2 values; group b is contexts()[offsets()[b], offsets()[b + 1]).
  std::span<const std::uint64_t> offsets() const { return offsets_; }
  // Record indices, grouped.
  std::span<const std::uint32_t> contexts() const { return contexts_; }
  std::uint64_t offsets_capacity() const { return offsets_.capacity(); }
  std::uint64_t contexts_capacity() const { return contexts_.capacity(); }
  // Bytes reserved while building: the contexts, the offsets and the cursors.
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::vector<std::uint64_t> offsets_;
  std::vector<std::uint32_t> contexts_;
  std::uint64_t bytes_ = 0;
};

}  // namespace ime::proof_source_bounds
