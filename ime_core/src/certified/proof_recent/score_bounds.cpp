/*
 * Converts upper bounds on word probabilities into natural-log intervals: one per word by default,
 * one per overriding context and word, and one global interval per word. into_scores consumes its
 * maps, checks all of them and only then evaluates logarithms. Global intervals are entered first
 * and then widened by the default and override intervals, so that order matters. A failure or
 * cancellation returns an error and drops the partial scores.
 */
#include "certified/proof_recent/score_bounds.h"

#include <algorithm>
#include <cmath>

#include "certified/proof_numeric/counter_json.h"
#include "certified/proof_numeric/outward.h"

namespace ime::proof_recent {
namespace {

Error cancellation() { return fail("cancelled"); }

// The probability's log interval above the floor, counting its two logarithms.
Result<ScoreInterval> log_interval(double floor, double p, const proof_numeric::Envelope& envelope,
                                   std::uint64_t& log_evaluations) {
  // Raising p to at least the floor keeps the second argument positive and no smaller than the
  // first: with floor 0.001, p = 0 becomes 0.001 and p = 0.2 stays.
  IME_TRY_ASSIGN(bounds, envelope.bounds(floor, std::max(floor, p)));
  proof_numeric::saturating_add(log_evaluations, 2);
  return ScoreInterval{bounds.first, bounds.second};
}

}  // namespace

void ScoreBounds::enclose_global(std::uint32_t word, double lo, double hi) {
  const auto [slot, inserted] = global.try_emplace(word, ScoreInterval{lo, hi});
  if (inserted) return;
  slot->second.lo = std::fmin(slot->second.lo, lo);
  slot->second.hi = std::fmax(slot->second.hi, hi);
}

Result<ScoreBounds> ProbabilityBounds::into_scores(double floor, const proof_numeric::Envelope& envelope,
                                                   const ImeQueryToken* token) && {
  // Moving into a local takes the maps out of the caller's object and frees them on return, after
  // a failure too.
  const ProbabilityBounds bounds = std::move(*this);
  for (const auto& [word, p] : bounds.defaults) {
    if (cancelled(token)) return cancellation();
    // Tested before the comparisons below, which are false for a NaN and would let it through.
    if (!std::isfinite(p)) return fail(proof_numeric::kNonfinite);
    if (p < 0) return fail("domain_error: negative default probability bound");
    const auto global = bounds.global.find(word);
    if (global == bounds.global.end()) return fail("missing global probability bound");
    if (!std::isfinite(global->second)) return fail(proof_numeric::kNonfinite);
    if (p > global->second) return fail("domain_error: reversed global/default probability bounds");
  }
  // Each default word was found in the global map above, so equal sizes mean both hold the same
  // words; three globals against two defaults fail here.
  if (bounds.global.size() != bounds.defaults.size()) return fail("incomplete probability-bound vocabulary");
  for (const auto& [key, p] : bounds.recent) {
    if (cancelled(token)) return cancellation();
    if (!std::isfinite(p)) return fail(proof_numeric::kNonfinite);
    if (p < 0) return fail("domain_error: negative recent probability bound");
    const auto global = bounds.global.find(key.second);
    if (global == bounds.global.end()) return fail("recent bound word outside complete domain");
    if (p > global->second) return fail("domain_error: reversed global/recent probability bounds");
  }
  if (!std::isfinite(floor)) return fail(proof_numeric::kNonfinite);
  if (floor <= 0) return fail("domain_error: nonpositive probability floor");

  ScoreBounds scores;
  for (const auto& [word, g] : bounds.global) {
    if (cancelled(token)) return cancellation();
    IME_TRY_ASSIGN(interval, log_interval(floor, g, envelope, scores.log_evaluations));
    scores.global.emplace(word, interval);
  }
  for (const auto& [word, p] : bounds.defaults) {
    if (cancelled(token)) return cancellation();
    IME_TRY_ASSIGN(interval, log_interval(floor, p, envelope, scores.log_evaluations));
    scores.defaults.emplace(word, interval);
    // Though p is at most the global bound, the two log intervals are computed separately, so the
    // global one is widened to hold this one whatever the rounding.
    scores.enclose_global(word, interval.lo, interval.hi);
  }
  for (const auto& [key, p] : bounds.recent) {
    if (cancelled(token)) return cancellation();
    IME_TRY_ASSIGN(interval, log_interval(floor, p, envelope, scores.log_evaluations));
    scores.overrides.emplace(key, interval);
    scores.enclose_global(key.second, interval.lo, interval.hi);
  }
  return scores;
}

}  // namespace ime::proof_recent
