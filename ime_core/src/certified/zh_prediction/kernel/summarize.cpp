/*
 * Computes an upper bound for the likeliest next character without holding any per-character
 * masses. It walks the same end and partial states as root_sums, but beside the total it sums each
 * state's largest explicit mass and each position's largest unigram share, then divides that sum
 * by the total. It shares the observation slot with prepare, so either can reuse the other's
 * lattice.
 */
#include "certified/zh_prediction/kernel/summarize.h"

#include <utility>

#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/kernel/lattice.h"
#include "certified/zh_prediction/scaled/interval.h"

namespace ime::zh_prediction::kernel {
namespace {

using scaled::Interval;

void add_product(Interval& target, const Interval& a, const Interval& b) {
  target = Interval::add(target, Interval::mul(a, b));
}

}  // namespace

Result<Summary> summarize(KernelSource& source, const Host& host, KernelStats& stats,
                          const ImeQueryToken* token) {
  std::optional<Observation> cached = std::exchange(source.observation_slot(), std::nullopt);
  IME_TRY(check(token));
  IME_TRY_ASSIGN(lattice, interval_lattice(source, std::move(cached), LatticeInput::of(host), stats, token));
  const std::uint64_t total_frequency = source.total_unigram_frequency();
  const std::size_t n = lattice.last_position();
  const std::size_t anchor = lattice.anchors[n];
  const std::string_view run = lattice.text;

  Interval end_unigram;
  Interval end_explicit;
  // A sum of maxima is never below the maximum of the sums. Two states of mass 0.5 whose best
  // characters have 0.6 and 0.4 give 0.5, even if those characters differ and neither reaches it.
  Interval best;  // C: the best next character's mass, summed over states
  std::uint64_t end_frequency = 0;
  std::uint64_t end_largest = 0;
  for (const auto& [state, mass] : lattice.masses[n]) {
    IME_TRY(check(token));
    IME_TRY_ASSIGN(factors, source.factor_summary(lattice.evidence[n], state, {}, run, token));
    add_product(end_unigram, mass, factors.unigram_weight);
    add_product(end_explicit, mass, factors.mass);
    add_product(best, mass, factors.max_mass);
    // Overwritten by each state and read once after the loop, which relies on the unigram figures
    // being equal for all states of one position.
    end_frequency = factors.unigram_mass;
    end_largest = factors.unigram_max;
  }

  Interval partial;
  for (std::size_t p = anchor; p < n; ++p) {
    Interval position_unigram;
    std::uint64_t position_largest = 0;
    for (const auto& [state, mass] : lattice.masses[p]) {
      IME_TRY(check(token));
      IME_TRY_ASSIGN(factors,
                     source.factor_summary(lattice.evidence[p], state, lattice.remainder(p), run, token));
      IME_TRY_ASSIGN(share, Interval::ratio_u64(factors.unigram_mass, total_frequency));
      add_product(partial, mass, Interval::add(factors.mass, Interval::mul(factors.unigram_weight, share)));
      add_product(best, mass, factors.max_mass);
      add_product(position_unigram, mass, factors.unigram_weight);
      position_largest = factors.unigram_max;
    }
    IME_TRY_ASSIGN(largest_share, Interval::ratio_u64(position_largest, total_frequency));
    // The largest unigram share is added on top of the explicit maxima although they may belong to
    // different characters; this can loosen the bound but not break it.
    add_product(best, position_unigram, largest_share);
  }

  Interval total = Interval::add(end_explicit, partial);
  if (!lattice.masses[n].empty()) {
    IME_TRY_ASSIGN(share, Interval::ratio_u64(end_frequency, total_frequency));
    add_product(total, end_unigram, share);
    IME_TRY_ASSIGN(largest_share, Interval::ratio_u64(end_largest, total_frequency));
    add_product(best, end_unigram, largest_share);
  }
  // Tested before the division, which needs a lower bound above zero. An exactly zero total passes
  // and leaves the default bound in the summary.
  if (total.lo.is_zero() && !total.hi.is_zero()) return fail(scaled::kZeroDenominatorLowerBound);

  Summary summary;
  if (!Interval::is_zero(total)) {
    IME_TRY_ASSIGN(bound, Interval::div(best, total));
    summary.next_character_bound = bound.hi;
  }
  summary.at_boundary = anchor < n && !lattice.masses[n].empty();
  // Comes last, so the failed total check above also leaves the slot empty, unlike in prepare,
  // which stores the lattice before that check.
  source.observation_slot() = std::move(lattice);
  return summary;
}

}  // namespace ime::zh_prediction::kernel
