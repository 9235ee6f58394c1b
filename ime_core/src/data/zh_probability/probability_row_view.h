#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "data/format/lexicon.h"
#include "data/zh_probability/probability_row.h"

namespace ime::zh_probability {

// Where a borrowed row reads its estimates from.
enum class RowSource : std::uint32_t {
  // (word, count) pairs in no order, read from the last; a count of 0 is no
  // estimate. Estimate: count / denominator.
  kCounts = 0,
  // The same pairs, where a count of 0 is one. Estimate:
  // max(count − discount, 0) / denominator.
  kDiscountedCounts = 1,
  // Pairs ascending by word, each word once. Estimate: count / total.
  kSortedCounts = 2,
};

using WordIds = std::vector<std::uint32_t>;

// A row read in place from the lexicon's n-gram rows. It borrows the pairs
// from the lexicon's mapping and must not outlive the lexicon.
struct ZhProbabilityRowView {
  RowMode mode = RowMode::kAbsent;
  double weight = 0.0;
  RowSource source = RowSource::kCounts;
  format::RowList pairs;
  double discount = 0.0;     // kDiscountedCounts
  double denominator = 1.0;  // kCounts and kDiscountedCounts
  std::uint32_t total = 1;   // kSortedCounts
  // Multiplies every estimate of the row.
  double scale = 1.0;

  Result<double, QueryCancelled> probability_controlled(std::uint32_t word, double base,
                                                        const ImeQueryToken* token) const;
  // The words the row has an estimate for, ascending, each once.
  Result<WordIds, QueryCancelled> observed_words_controlled(const ImeQueryToken* token) const;
  // The candidates (ascending, each once) the row has an estimate for.
  Result<WordIds, QueryCancelled> observed_intersection_controlled(std::span<const std::uint32_t> candidates,
                                                                   const ImeQueryToken* token) const;
  // The owned row of the same mode and weight holding exactly the estimates
  // this view has, with the same values.
  Result<ZhProbabilityRow, QueryCancelled> materialize_controlled(const ImeQueryToken* token) const;
};

// The kinds of the lower step of a context probability for a word the lower
// row does not list (see `factor_recent`).
enum class RecentKind : std::uint8_t {
  kIdentity = 0,         // the base passes unchanged
  kScaled = 1,           // weight × base
  kScaledWithFloor = 2,  // weight × base when above 0, else 0.15 × base
};

// The lower step of a context: its kind, its weight and the words it lists.
struct RecentFactorization {
  RecentKind kind = RecentKind::kIdentity;
  double weight = 0.0;
  double floor_factor = 0.15;
  WordIds observed;
  WordIds second;  // always empty here
};

// The context's own step: whether it interpolates, its weight and the words
// it lists.
struct ContextFactor {
  bool interpolated = false;
  double weight = 0.0;
  WordIds observed;
};

// ZhProbabilityContext over borrowed rows, for callers that evaluate many
// words of one context: same flags, same numbers, and cancellable.
struct ZhProbabilityContextView {
  ZhProbabilityRowView context_row;
  std::shared_ptr<const ZhProbabilityRowView> lower;
  bool skip = false;
  bool direct = false;

  Result<double, QueryCancelled> probability_controlled(std::uint32_t word, double base,
                                                        const ImeQueryToken* token) const;
  // The candidates that either row lists, ascending.
  Result<WordIds, QueryCancelled> observed_intersection_controlled(std::span<const std::uint32_t> candidates,
                                                                   const ImeQueryToken* token) const;
  Result<RecentFactorization, QueryCancelled> factor_recent(const ImeQueryToken* token) const;
  Result<ContextFactor, QueryCancelled> factor_context(const ImeQueryToken* token) const;
};

// The ascending union of two ascending lists, each id once.
Result<WordIds, QueryCancelled> merge_sorted_word_ids_controlled(std::span<const std::uint32_t> a,
                                                                 std::span<const std::uint32_t> b,
                                                                 const ImeQueryToken* token);

}  // namespace ime::zh_probability
