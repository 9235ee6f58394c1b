/*
 * Turns a host into a Root: the interval lattice is taken from or rebuilt over the source's slot,
 * root_sums adds up its masses, and the result is copied into the Root with support counts. Only
 * explicit characters are stored; the unigram part stays a scale and a shared frequency list until
 * full_characters expands it.
 */
#include "certified/zh_prediction/kernel/prepare.h"

#include <utility>

#include "base/nanoseconds.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/kernel/lattice.h"
#include "certified/zh_prediction/kernel/root_sums.h"
#include "certified/zh_prediction/numeric/arithmetic.h"

namespace ime::zh_prediction::kernel {
namespace {

using scaled::Interval;

// Such an interval cannot serve as a divisor, because the quotient would have no finite upper
// bound. An exact zero is not caught here; full_characters answers it with an empty map.
bool lower_zero_upper_not(const Interval& x) { return x.lo.is_zero() && !x.hi.is_zero(); }

// The support counters of a root: the base counts, less each explicit
// character already counted there, plus each explicit character with mass.
Status account_support(KernelSource& source, Root& root, const ImeQueryToken* token) {
  // With a zero scale, characters that are not explicit have no mass, so counting starts from
  // nothing.
  const bool implicit_unigram = !Interval::is_zero(root.unigram_scale);
  const SupportCounts base = implicit_unigram ? source.base_support() : SupportCounts{};
  root.bmp_support = base.bmp;
  root.astral_support = base.astral;
  for (const auto& [character, mass] : root.explicit_masses) {
    IME_TRY(check(token));
    std::uint64_t& counter = character < 0x10000 ? root.bmp_support : root.astral_support;
    // The base already counts this character, so it is taken out before its explicit mass decides.
    // From a base of 100, a counted character with zero mass gives 99; an uncounted one with
    // positive mass then gives 100.
    if (implicit_unigram && source.first_frequency(character) > 0) {
      // Keeps the unsigned counter from wrapping below zero.
      if (counter == 0) return fail(kInvalidSupport);
      --counter;
    }
    if (!Interval::is_zero(mass)) ++counter;
  }
  if (Interval::is_zero(root.total) && (root.bmp_support > 0 || root.astral_support > 0))
    return fail(kZeroMassSupport);
  return {};
}

}  // namespace

Result<Root> prepare(KernelSource& source, const Host& host, KernelStats& stats, const ImeQueryToken* token) {
  const ElapsedInto timer(stats.prepare_ns);
  ++stats.prepare_calls;
  // A moved-from optional still holds a value, so the exchange is what really empties the slot.
  std::optional<Observation> cached = std::exchange(source.observation_slot(), std::nullopt);
  IME_TRY(check(token));
  IME_TRY_ASSIGN(lattice, interval_lattice(source, std::move(cached), LatticeInput::of(host), stats, token));
  numeric::ExactStats unused;
  numeric::Arithmetic arithmetic(unused, token);
  IME_TRY_ASSIGN(sums, root_sums<Interval>(source, lattice, std::nullopt, stats, arithmetic));
  source.observation_slot() = std::move(lattice);

  Root root;
  root.unigram_scale = sums.unigram_scale;
  root.unigram_total = source.total_unigram_frequency();
  for (auto& entry : sums.projection.entries()) root.explicit_masses.emplace(entry.character, entry.mass);
  root.anchor = sums.anchor;
  root.total = sums.total;
  root.at_boundary = sums.at_boundary;
  if (lower_zero_upper_not(root.total)) return fail(scaled::kZeroDenominatorLowerBound);
  IME_TRY(account_support(source, root, token));
  stats.support_characters += root.bmp_support + root.astral_support;
  stats.explicit_characters += root.explicit_masses.size();
  root.first_characters = source.first_descending();
  return root;
}

// For frequency 5 of 100, scale 0.4 and total 0.8 this is 0.05 × 0.4 / 0.8 = 0.025. The total must
// not be zero.
Result<Interval> Root::implicit_probability(std::uint64_t frequency) const {
  IME_TRY_ASSIGN(share, Interval::ratio_u64(frequency, unigram_total));
  return Interval::div(Interval::mul(share, unigram_scale), total);
}

Result<std::map<char32_t, Interval>> Root::full_characters(const ImeQueryToken* token) const {
  std::map<char32_t, Interval> probabilities;
  if (Interval::is_zero(total)) return probabilities;
  if (!Interval::is_zero(unigram_scale)) {
    for (const auto& [character, frequency] : *first_characters) {
      IME_TRY(check(token));
      // An explicit mass replaces the implicit one even when it is zero, so such a character ends
      // up absent from the result.
      if (explicit_masses.contains(character)) continue;
      IME_TRY_ASSIGN(probability, implicit_probability(frequency));
      probabilities.emplace(character, probability);
    }
  }
  for (const auto& [character, mass] : explicit_masses) {
    IME_TRY(check(token));
    if (Interval::is_zero(mass)) continue;
    IME_TRY_ASSIGN(probability, Interval::div(mass, total));
    probabilities.emplace(character, probability);
  }
  return probabilities;
}

}  // namespace ime::zh_prediction::kernel
