/*
 * Tests optimality and infeasibility proofs in exact arithmetic, from the cuts and the proof
 * alone, so a mistake in the search that built them ends as a failed Status. Both checks sum cut
 * rows weighted by nonnegative multipliers: for an optimum the sum must equal the point, for
 * infeasibility it must vanish.
 */
#include "learning/choice_projection/cut.h"

#include <unordered_set>

namespace ime::choice_projection {

SparseEntries sparse_entries(const std::vector<std::int64_t>& coefficients) {
  SparseEntries entries;
  for (std::size_t j = 0; j < coefficients.size(); ++j) {
    if (coefficients[j] != 0) entries.emplace_back(j, coefficients[j]);
  }
  return entries;
}

Rat sparse_dot(const SparseEntries& entries, const std::vector<Rat>& x) {
  Rat sum;
  for (const auto& [index, value] : entries) {
    if (x[index].is_zero()) continue;
    sum = add(sum, mul_i64(x[index], value));
  }
  return sum;
}

// The gradient of half the squared norm at x is x itself and the problem is convex, so tight
// active cuts, multipliers ≥ 0, stationarity and feasibility together suffice. For the single cut
// x0 + x1 ≥ 2 the point (1, 1) passes with multiplier 1.
Status verify_kkt(const std::vector<Cut>& cuts, const Certificate& certificate, const TimePoll& poll) {
  const auto& x = certificate.x;
  if (certificate.active.size() != certificate.multipliers.size()) return fail("invalid dual multipliers");
  for (const auto& multiplier : certificate.multipliers) {
    if (multiplier.sign() < 0) return fail("invalid dual multipliers");
  }
  std::unordered_set<std::size_t> seen;
  bool dimensions_ok = true;
  for (const auto& cut : cuts) dimensions_ok = dimensions_ok && cut.coefficients.size() == x.size();
  for (const auto index : certificate.active) dimensions_ok = dimensions_ok && seen.insert(index).second;
  if (!dimensions_ok) return fail("invalid KKT dimensions or duplicate active IDs");

  std::vector<Rat> gradient(x.size());
  for (std::size_t i = 0; i < certificate.active.size(); ++i) {
    IME_TRY(poll());
    const std::size_t c = certificate.active[i];
    if (c >= cuts.size()) return fail("invalid active constraint");
    const SparseEntries row = sparse_entries(cuts[c].coefficients);
    if (!(sparse_dot(row, x) == cuts[c].bound)) return fail("complementarity failure");
    const Rat& multiplier = certificate.multipliers[i];
    // Tightness has been tested by now, so a cut with a zero multiplier can be left out of the sum
    // alone.
    if (multiplier.is_zero()) continue;
    for (const auto& [j, value] : row) gradient[j] = add(gradient[j], mul_i64(multiplier, value));
  }
  if (gradient != x) return fail("KKT stationarity failure");
  for (const auto& cut : cuts) {
    IME_TRY(poll());
    if (sparse_dot(sparse_entries(cut.coefficients), x) < cut.bound)
      return fail("KKT primal feasibility failure");
  }
  return poll();
}

// Adding the weighted cuts gives 0 ≥ rhs, which rhs > 0 contradicts. With x ≥ 1 and -x ≥ 0,
// multipliers 1 and 1 give 0 ≥ 1. An empty ray fails because rhs stays 0.
Status verify_ray(const std::vector<Cut>& cuts, const FarkasRay& ray, std::size_t n) {
  for (const auto& cut : cuts) {
    if (cut.coefficients.size() != n) return fail("invalid Farkas dimensions");
  }
  std::vector<Rat> sum(n);
  Rat rhs;
  for (const auto& [c, y] : ray) {
    if (y.sign() < 0) return fail("invalid negative Farkas multiplier");
    if (c >= cuts.size()) return fail("invalid Farkas constraint");
    rhs = add(rhs, mul(y, cuts[c].bound));
    for (std::size_t j = 0; j < n; ++j) sum[j] = add(sum[j], mul_i64(y, cuts[c].coefficients[j]));
  }
  for (const auto& component : sum) {
    if (!component.is_zero()) return fail("invalid Farkas ray");
  }
  if (rhs.sign() <= 0) return fail("invalid Farkas ray");
  return {};
}

}  // namespace ime::choice_projection
