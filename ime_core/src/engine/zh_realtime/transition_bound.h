#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "engine/zh_joint_lm/joint_lm.h"

namespace ime::zh_realtime {

// Added to every bound: it covers the rounding of the model's products and
// of the certified logarithm, which are far smaller.
inline constexpr double kBoundMargin = 1e-6;

// How a model's transitions are bounded by its words' static scores, so that
// the decoder scores only the pairs that can still enter a beam. A model
// without a specialisation has every pair scored.
// What the bound needs of one word, whatever the context.
struct WordBound {
  double static_score = 0;  // ln of the word's floored unigram share
  // The bound does not hold for the word after any context.
  bool exceptional = false;
};

template <class T>
struct TransitionBounds {
  static constexpr bool kAvailable = false;
};

// For a word w that is not `exceptional` and that a context does not
// support (`CachedLm::supported`), the transition after the context is at
// most  L + max(S(w), F − min(L, L')) + kBoundMargin,  where L is the
// context's `log_factor`, L' ≤ L any smaller factor, S the word's static
// score and F the score of the static floor: the context scales an unlisted
// word's share by at most e^L, the personal rows and non-positive word
// weights only lower it, and the floor lifts shares the scale took below it.
template <>
struct TransitionBounds<zh_joint_lm::ProofLm> {
  static constexpr bool kAvailable = true;

  // Exceptional: a user word, a word of the user's dictionary or one with
  // a positive (or not finite) word weight.
  static Result<WordBound> word(const zh_joint_lm::ProofLm& lm, std::uint32_t id);
  // ln of the most the context multiplies an unlisted word's share by, or
  // none when its rows hold a weight the bound cannot take (negative or not
  // finite).
  static std::optional<double> log_factor(const zh_joint_lm::PreparedLmContext& context);
  // The static score of a share at or below the floor.
  static Result<double> floor_score();
};

}  // namespace ime::zh_realtime
