#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "data/format/lexicon.h"

namespace ime::zh_prediction::source {

inline constexpr const char* kMissingBigramRow = "missing observed bigram row";
inline constexpr const char* kMissingTrigramRow = "missing observed trigram row";
inline constexpr const char* kRetainedExceedsScale = "stored retained coefficient mass exceeds source scale";
inline constexpr const char* kNonVocabularyTarget = "observed source row has a non-vocabulary target";
inline constexpr const char* kUnorderedTarget = "unordered or duplicate target in observed source row";
inline constexpr const char* kCoefficientSumOverflow = "observed coefficient sum overflow";
inline constexpr const char* kRetainedMismatch = "retained mass differs from the full stored coefficient row";
inline constexpr const char* kNegativeBackoff = "negative source backoff mass";

// An observed bigram or trigram row of the lexicon, checked against its
// retained mass: a target's probability is (its coefficient + backoff × the
// lower order's probability) / total. Immutable, shared by handle.
class Row {
 public:
  // `entries` must be validated: strictly ascending targets below V whose
  // coefficients sum to total − backoff.
  Row(std::span<const format::Row> entries, std::uint64_t total, std::uint64_t backoff)
      : entries_(entries), total_(total), backoff_(backoff) {}

  // A view into the lexicon's data, which outlives every source.
  std::span<const format::Row> entries() const { return entries_; }
  std::uint64_t total() const { return total_; }
  // The mass left for the lower order.
  std::uint64_t backoff() const { return backoff_; }

 private:
  std::span<const format::Row> entries_;
  std::uint64_t total_;
  std::uint64_t backoff_;
};

// The rows of one two-word context, lower order first; none where the
// lexicon observed no row.
struct ContextRows {
  std::shared_ptr<const Row> bigram;
  std::shared_ptr<const Row> trigram;
};

}  // namespace ime::zh_prediction::source
