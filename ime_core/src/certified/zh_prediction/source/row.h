#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "certified/zh_prediction/source/filtered_prefix.h"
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

// A row's coefficient mass of the words that strictly extend a prefix, by
// the character after the prefix: ascending characters, no zero mass.
// Immutable and shared, so a cached projection is handed out uncopied.
using ProjectedRow = std::shared_ptr<const std::vector<PrefixIndex::Group>>;

// An observed bigram or trigram row of the lexicon, checked against its
// retained mass: a target's probability is (its coefficient + backoff × the
// lower order's probability) / total. Immutable apart from its projection
// cache, shared by handle; one thread at a time uses it.
class Row {
 public:
  // `entries` must be validated: strictly ascending targets below V whose
  // coefficients sum to total − backoff. Plain rows are read in place; a
  // block of the pair table is decoded into the row.
  Row(const format::RowList& entries, std::uint64_t total, std::uint64_t backoff)
      : total_(total), backoff_(backoff) {
    if (const auto plain = entries.plain()) {
      entries_ = *plain;
    } else {
      decoded_.assign(entries.begin(), entries.end());
      entries_ = decoded_;
    }
  }
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;

  // A view into the lexicon's data, which outlives every source, or into
  // the rows decoded here.
  std::span<const format::Row> entries() const { return entries_; }
  std::uint64_t total() const { return total_; }
  // The mass left for the lower order.
  std::uint64_t backoff() const { return backoff_; }

  // The unfiltered projection cached for a prefix text, null when none.
  ProjectedRow cached_projection(std::string_view prefix) const {
    const auto found = projections_.find(prefix);
    return found == projections_.end() ? nullptr : found->second;
  }
  // Replaces any projection cached for the prefix text.
  void cache_projection(std::string prefix, ProjectedRow projection) const {
    projections_.insert_or_assign(std::move(prefix), std::move(projection));
  }

 private:
  // Looks prefix texts up without copying them.
  struct PrefixHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view prefix) const { return std::hash<std::string_view>{}(prefix); }
  };

  std::vector<format::Row> decoded_;
  std::span<const format::Row> entries_;
  std::uint64_t total_;
  std::uint64_t backoff_;
  // A cache of values derived from the entries alone, so filling it leaves
  // the row's meaning unchanged; it lives as long as the row.
  mutable std::unordered_map<std::string, ProjectedRow, PrefixHash, std::equal_to<>> projections_;
};

// The rows of one two-word context, lower order first; none where the
// lexicon observed no row.
struct ContextRows {
  std::shared_ptr<const Row> bigram;
  std::shared_ptr<const Row> trigram;
};

}  // namespace ime::zh_prediction::source
