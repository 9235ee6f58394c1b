/*
 * Orders two words by their exact ranks and writes ranks and deciding keys as text. The comparison
 * walks the rational fields in a fixed priority and stops at the first that differs, so the texts
 * matter only when all three tie.
 */
#include "certified/zh_prediction/exact/rank.h"

#include <array>
#include <utility>

#include "base/fatal.h"

namespace ime::zh_prediction::exact {

std::string_view deciding_key_name(DecidingKey key) {
  switch (key) {
    case DecidingKey::kGain:
      return "gain";
    case DecidingKey::kUtility:
      return "utility";
    case DecidingKey::kProbability:
      return "probability";
    case DecidingKey::kUnicodeSurface:
      return "unicode_surface";
  }
  fatal("unknown deciding key");
}

// On a full tie, left "ab" against right "abc" evaluates "abc" <=> "ab", which is greater, so the
// left word wins; identical texts give equal.
Result<Rank::Decision> Rank::compare(const Rank& left, std::string_view left_text, const Rank& right,
                                     std::string_view right_text, numeric::Arithmetic& arithmetic) {
  const std::array<std::pair<DecidingKey, numeric::Rational Rank::*>, 3> fields = {{
      {DecidingKey::kGain, &Rank::gain},
      {DecidingKey::kUtility, &Rank::utility},
      {DecidingKey::kProbability, &Rank::probability},
  }};
  for (const auto& [key, field] : fields) {
    // With equal gains and utilities 3/2 against 1, this returns {greater, kUtility} without
    // comparing probability.
    IME_TRY_ASSIGN(order, (left.*field).compare(right.*field, arithmetic));
    if (order != std::strong_ordering::equal) return Decision{order, key};
  }
  // Reversed: the smaller text is the better one.
  return Decision{right_text <=> left_text, DecidingKey::kUnicodeSurface};
}

std::string Rank::json() const {
  return "{\"gain\":" + gain.json() + ",\"utility\":" + utility.json() +
         ",\"probability\":" + probability.json() + "}";
}

}  // namespace ime::zh_prediction::exact
