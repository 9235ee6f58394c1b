/*
 * Checks a set of score intervals and then moves the defaults and overrides into a QueryBounds.
 * All checks run in create(), while the global map is still at hand; the constructor takes the
 * maps over unchecked.
 */
#include "certified/proof_recent/query_bounds.h"

#include <cmath>
#include <utility>

#include "certified/proof_numeric/outward.h"

namespace ime::proof_recent {
namespace {

constexpr const char* kReversed = "domain_error: reversed score interval";

Status check_interval(const ScoreInterval& interval) {
  // Must come before the comparison, because lo > hi is false when either end is NaN. Equal ends
  // pass as a single point.
  if (!std::isfinite(interval.lo) || !std::isfinite(interval.hi)) return fail(proof_numeric::kNonfinite);
  if (interval.lo > interval.hi) return fail(kReversed);
  return {};
}

bool inside(const ScoreInterval& inner, const ScoreInterval& outer) {
  // Shared ends count as inside: [1, 2] lies in [1, 3], but [0, 2] does not.
  return outer.lo <= inner.lo && inner.hi <= outer.hi;
}

}  // namespace

QueryBounds::QueryBounds(const RecentSource& source, ScoreBounds bounds)
    : source_(&source),
      defaults_(std::move(bounds.defaults)),
      overrides_(std::move(bounds.overrides)),
      log_evaluations_(bounds.log_evaluations) {}

Result<QueryBounds> QueryBounds::create(const RecentSource& source, ScoreBounds bounds,
                                        const ImeQueryToken* token) {
  if (cancelled(token)) return fail("cancelled");
  for (const auto& [word, interval] : bounds.defaults) {
    if (cancelled(token)) return fail("cancelled");
    IME_TRY(check_interval(interval));
    const auto global = bounds.global.find(word);
    if (global == bounds.global.end()) return fail("missing global score interval");
    IME_TRY(check_interval(global->second));
    if (!inside(interval, global->second))
      return fail("domain_error: global score interval excludes default");
  }
  // Every default has found its global by now, so equal sizes prove that both maps name the same
  // words. Two defaults against three globals would mean a word without a default.
  if (bounds.global.size() != bounds.defaults.size()) return fail("incomplete score-bound vocabulary");
  for (const auto& [key, interval] : bounds.overrides) {
    if (cancelled(token)) return fail("cancelled");
    IME_TRY(check_interval(interval));
    // The second half of the key is the word. Its global interval needs no second
    // check_interval(), since the loop over the defaults has covered every global.
    const auto global = bounds.global.find(key.second);
    if (global == bounds.global.end()) return fail("score override outside complete domain");
    if (!inside(interval, global->second))
      return fail("domain_error: global score interval excludes override");
  }
  return QueryBounds(source, std::move(bounds));
}

}  // namespace ime::proof_recent
