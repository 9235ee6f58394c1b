#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ime::zh_probability {

// How a row combines its own estimate of a word with the base estimate
// handed to it.
enum class RowMode : std::uint32_t {
  // The row's estimate where it has one, else the base.
  kReplace = 0,
  // base × weight + the row's estimate (0 where it has none).
  kInterpolate = 1,
  // There is no row: only a context's own row can be absent.
  kAbsent = 2,
};

// A row whose estimates are worked out in advance: word id -> probability.
struct ZhProbabilityRow {
  RowMode mode = RowMode::kAbsent;
  double weight = 0.0;
  std::unordered_map<std::uint32_t, double> probabilities;

  double probability(std::uint32_t word, double base) const;
};

// The probability of a word after up to two previous words: a lower
// (previous-word) row and the context's own (two-word) row applied on top of
// a base estimate the caller supplies. Both rows hold finished estimates.
struct ZhProbabilityContext {
  ZhProbabilityRow context_row;
  std::shared_ptr<const ZhProbabilityRow> lower;
  // Set when there is neither a previous word nor a sentence-start row: the
  // base passes through unchanged.
  bool skip = false;
  // Set under a probability lexicon, whose rows interpolate down to the
  // base; clear under a count lexicon, which backs off to 0.15 × base.
  bool direct = false;

  double probability(std::uint32_t word, double base) const;
};

}  // namespace ime::zh_probability
