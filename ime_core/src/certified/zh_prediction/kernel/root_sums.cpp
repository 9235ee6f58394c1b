/*
 * Adds up next-character masses over a finished lattice, from its last anchor to its end, for
 * intervals or exact rationals alike. End states contribute the start of a new word, earlier
 * positions the rest of a word that the run has only begun. Explicit masses go into one shared
 * projection, while unigram weights are collected per position and spread once for all its states.
 */
#include "certified/zh_prediction/kernel/root_sums.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/kernel/kernel_ops.h"
#include "certified/zh_prediction/kernel/kernel_source.h"

namespace ime::zh_prediction::kernel {
namespace {

using numeric::Arithmetic;
using numeric::Rational;
using scaled::Interval;

template <class N>
Result<source::NumericFactors<N>> factors(KernelSource& source, std::uint64_t evidence, const State& state,
                                          std::string_view remainder, std::string_view host_text,
                                          std::optional<char32_t> requested, Arithmetic& arithmetic) {
  // Only the branch for N is instantiated, so each number type reaches its own source call.
  if constexpr (std::is_same_v<N, Interval>) {
    return source.factors_numeric(evidence, state, remainder, host_text, requested, arithmetic);
  } else {
    return source.factors_exact(evidence, state, remainder, host_text, requested, arithmetic);
  }
}

}  // namespace

template <class N>
Result<RootSums<N>> root_sums(KernelSource& source, const Lattice<N>& lattice,
                              std::optional<char32_t> requested, KernelStats& stats, Arithmetic& arithmetic) {
  using Ops = KernelOps<N>;
  const ImeQueryToken* token = arithmetic.token();
  const std::uint64_t total_frequency = source.total_unigram_frequency();
  const std::size_t n = lattice.last_position();
  const std::size_t anchor = lattice.anchors[n];
  const std::string_view run = lattice.text;

  std::uint64_t partial_states = 0;
  for (std::size_t p = anchor; p < n; ++p) partial_states += lattice.masses[p].size();
  stats.max_partial_states = std::max(stats.max_partial_states, partial_states);

  numeric::Projection<N> projection(requested);
  const N zero = numeric::Scalar<N>::zero();

  N end_unigram = zero;
  N end_explicit = zero;
  std::shared_ptr<const source::FilteredPrefix> end_prefix;
  for (const auto& [state, mass] : lattice.masses[n]) {
    IME_TRY(check(token));
    ++stats.transitions;
    ++stats.end_states;
    // The remainder is empty here because nothing of the run is left for the next word to match.
    IME_TRY_ASSIGN(evaluated, factors<N>(source, lattice.evidence[n], state, {}, run, requested, arithmetic));
    IME_TRY(add_product(end_unigram, mass, evaluated.unigram_weight, arithmetic));
    IME_TRY(add_product(end_explicit, mass, evaluated.mass, arithmetic));
    IME_TRY(projection.merge(std::move(evaluated.projection), mass, arithmetic));
    // The prefix of the last state serves all states of the position, so this relies on the prefix
    // depending on the position and not on the state. It stays null when no state reaches the end.
    end_prefix = std::move(evaluated.prefix);
  }

  N partial = zero;
  for (std::size_t p = anchor; p < n; ++p) {
    N position_unigram = zero;
    std::shared_ptr<const source::FilteredPrefix> prefix;
    for (const auto& [state, mass] : lattice.masses[p]) {
      IME_TRY(check(token));
      ++stats.continuation_checks;
      IME_TRY_ASSIGN(evaluated, factors<N>(source, lattice.evidence[p], state, lattice.remainder(p), run,
                                           requested, arithmetic));
      // The share is the part of the unigram frequency still possible after the typed remainder.
      // With state mass 0.5, explicit mass 0.2, weight 0.4 and a share of 30/120, continued is 0.2
      // + 0.4 × 0.25 = 0.3 and partial grows by 0.15.
      IME_TRY_ASSIGN(share, Ops::share(evaluated.prefix->remaining, total_frequency, arithmetic));
      N continued = evaluated.mass;
      IME_TRY(add_product(continued, evaluated.unigram_weight, share, arithmetic));
      IME_TRY(add_product(partial, mass, continued, arithmetic));
      if (!Ops::is_zero(evaluated.unigram_weight)) {
        ++stats.partial_unigram_states;
        IME_TRY(add_product(position_unigram, mass, evaluated.unigram_weight, arithmetic));
      }
      stats.continuation_items += evaluated.projection.held_count();
      IME_TRY(projection.merge(std::move(evaluated.projection), mass, arithmetic));
      prefix = std::move(evaluated.prefix);
    }
    if (prefix && !Ops::is_zero(position_unigram)) {
      // The returned unigram_scale covers the end states only, so the unigram mass of a partial
      // position has to enter the projection here or it would be lost.
      IME_TRY(source.add_unigram(projection, *prefix, position_unigram, false, arithmetic));
      ++stats.partial_unigram_adds;
    }
  }

  IME_TRY_ASSIGN(total, Ops::add(end_explicit, partial, arithmetic));
  // Runs after all merges, when the projection knows every character it holds. Characters it does
  // not hold keep their end unigram mass implicit through unigram_scale.
  if (end_prefix) {
    IME_TRY_ASSIGN(share, Ops::share(end_prefix->remaining, total_frequency, arithmetic));
    IME_TRY(add_product(total, end_unigram, share, arithmetic));
    IME_TRY(source.add_unigram(projection, *end_prefix, end_unigram, true, arithmetic));
  }
  // With anchor == n the state at the end comes from the reset itself, or from an empty run, and
  // not from a finished word.
  return RootSums<N>{std::move(projection), std::move(total), std::move(end_unigram), anchor,
                     anchor < n && !lattice.masses[n].empty()};
}

// The template is defined in this source file, so other files can link only against these two
// instantiations.
template Result<RootSums<Interval>> root_sums(KernelSource&, const Lattice<Interval>&,
                                              std::optional<char32_t>, KernelStats&, Arithmetic&);
template Result<RootSums<Rational>> root_sums(KernelSource&, const Lattice<Rational>&,
                                              std::optional<char32_t>, KernelStats&, Arithmetic&);

}  // namespace ime::zh_prediction::kernel
