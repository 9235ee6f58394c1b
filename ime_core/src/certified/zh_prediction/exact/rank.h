#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"

namespace ime::zh_prediction::exact {

// The field of two ranks that settled their order.
enum class DecidingKey { kGain, kUtility, kProbability, kUnicodeSurface };

// "gain", "utility", "probability" or "unicode_surface".
std::string_view deciding_key_name(DecidingKey key);

// The exact standing of a word relative to the words already accepted.
// Character counts are Unicode scalar values, not bytes.
struct Rank {
  // The outcome of comparing two ranked words: greater when the left word
  // ranks above the right one.
  struct Decision {
    std::strong_ordering order;
    DecidingKey key;
  };

  // (probability − probabilities of the shortest accepted texts extending
  // the word) × (characters beyond the longest accepted text it extends).
  numeric::Rational gain;
  numeric::Rational utility;      // probability × characters
  numeric::Rational probability;  // of the word right after the host text

  // Gain, then utility, then probability decide; on a full tie the
  // byte-wise smaller text ranks higher, so a prefix ranks above its
  // extensions and the order is total. Counts one comparison per field
  // examined; errors are those of the rational comparison.
  static Result<Decision> compare(const Rank& left, std::string_view left_text, const Rank& right,
                                  std::string_view right_text, numeric::Arithmetic& arithmetic);

  // {"gain":…,"utility":…,"probability":…}, each a rational's JSON.
  std::string json() const;

  friend bool operator==(const Rank&, const Rank&) = default;
};

}  // namespace ime::zh_prediction::exact
