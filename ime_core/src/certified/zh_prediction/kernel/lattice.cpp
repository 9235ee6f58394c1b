/*
 * Computes, for each character position of a Chinese run, the mass of every word-context state
 * that ends there. The forward pass extends states from earlier positions by vocabulary words, and
 * restarts from a context-free state where nothing ends and nothing can continue. The anchor is
 * the latest restart, and no span starts before it. The interval entry point resumes from a cached
 * observation sharing a prefix with the new run; the exact one always starts from position 0. Both
 * share the same templated steps: size the lattice, fetch evidence, then run forward.
 */
#include "certified/zh_prediction/kernel/lattice.h"

#include <algorithm>
#include <utility>

#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/kernel/kernel_ops.h"
#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/numeric/projection.h"
#include "certified/zh_prediction/numeric/scalar.h"
#include "text/utf8.h"

namespace ime::zh_prediction::kernel {
namespace {

using numeric::Arithmetic;
using numeric::Rational;
using scaled::Interval;
using source::WordId;

State start_state(bool bos) { return {std::nullopt, bos ? WordId::sentence_start() : WordId::no_context()}; }

// Byte offsets of all character boundaries, both ends included: two three-byte characters give {0,
// 3, 6}, and an empty run gives {0}. Position i is therefore the boundary after i characters.
std::vector<std::size_t> character_bounds(std::string_view run) {
  std::vector<std::size_t> bounds{0};
  for (std::size_t at = 0; at < run.size();) {
    utf8::next(run, at);
    bounds.push_back(at);
  }
  return bounds;
}

// The count doubles as the last reusable position: cached "ABC" against "ABD" gives 2, so
// positions 0 to 2 stay and only 3 is recomputed.
std::size_t common_characters(std::string_view a, std::string_view b) {
  std::size_t count = 0;
  std::size_t at_a = 0;
  std::size_t at_b = 0;
  while (at_a < a.size() && at_b < b.size()) {
    if (utf8::next(a, at_a) != utf8::next(b, at_b)) break;
    ++count;
  }
  return count;
}

template <class N>
StateMap<N> single_state(const State& state) {
  StateMap<N> map;
  map.emplace(state, numeric::Scalar<N>::one());
  return map;
}

// Holds position 0 alone, with mass one on the start state; its evidence is still absent and is
// fetched by `resize_for`.
template <class N>
Lattice<N> fresh_lattice(const LatticeInput& input) {
  Lattice<N> lattice;
  lattice.bounds = {0};
  lattice.masses.push_back(single_state<N>(start_state(input.bos)));
  lattice.anchors = {0};
  lattice.bos = input.bos;
  lattice.after_digit = input.after_digit;
  return lattice;
}

// Points the lattice at the input's run, keeping positions 0 to `kept`, and
// appends the evidence of every position that lacks it.
template <class N>
Status resize_for(KernelSource& source, Lattice<N>& lattice, const LatticeInput& input, std::size_t kept,
                  const ImeQueryToken* token) {
  lattice.text = input.run;
  lattice.bounds = character_bounds(input.run);
  const std::size_t n = lattice.last_position();
  // Shrinking first discards the maps after `kept`, and growing then adds empty ones. A single
  // resize would leave old states in place, and the forward pass would add new masses on top of
  // them.
  lattice.masses.resize(kept + 1);
  lattice.masses.resize(n + 1);
  lattice.anchors.resize(kept + 1);
  lattice.anchors.resize(n + 1, 0);
  lattice.evidence.resize(std::min(lattice.evidence.size(), kept + 1));
  for (std::size_t i = lattice.evidence.size(); i <= n; ++i) {
    // The digit stands right before the run, so it can affect position 0 only.
    const bool digit = i == 0 && input.after_digit;
    IME_TRY_ASSIGN(evidence, source.evidence_at(input.run, lattice.bounds[i], digit, token));
    lattice.evidence.push_back(evidence);
  }
  return {};
}

// Whether some state of a position from the anchor to e − 1 continues into
// a word that begins with the span from its position to e.
template <class N>
Result<bool> span_is_live(KernelSource& source, const Lattice<N>& lattice, std::size_t anchor, std::size_t e,
                          KernelStats& stats, const ImeQueryToken* token) {
  // Decides whether an empty position is a mere gap inside a longer word or a dead end. The
  // buckets are intervals even when the lattice holds rationals, and the first non-zero one
  // settles the answer.
  for (std::size_t s = anchor; s < e; ++s) {
    const std::string_view span =
        std::string_view(lattice.text).substr(lattice.bounds[s], lattice.bounds[e] - lattice.bounds[s]);
    for (const auto& [state, mass] : lattice.masses[s]) {
      IME_TRY(check(token));
      ++stats.continuation_checks;
      if (numeric::Scalar<N>::is_zero(mass)) continue;
      IME_TRY_ASSIGN(buckets, source.buckets(lattice.evidence[s], state, span, token));
      stats.continuation_items += buckets.size();
      const bool live = std::any_of(buckets.begin(), buckets.end(),
                                    [](const auto& bucket) { return !Interval::is_zero(bucket.second); });
      if (live) return true;
    }
  }
  return false;
}

// The forward pass from the end positions after `from` to the end of the
// run. `forget_before_reset` empties the maps before a reset.
template <class N>
Status forward(KernelSource& source, Lattice<N>& lattice, std::size_t from, KernelStats& stats, QCache& cache,
               Arithmetic& arithmetic, bool forget_before_reset) {
  const ImeQueryToken* token = arithmetic.token();
  const std::size_t n = lattice.last_position();
  // Resuming takes the anchor recorded at the last kept position, not the latest one of the cached
  // lattice, which may lie in the discarded part.
  std::size_t anchor = lattice.anchors[from];
  for (std::size_t e = from + 1; e <= n; ++e) {
    IME_TRY(check(token));
    ++stats.positions;
    // The reference stays valid because `masses` is not resized during the pass, and since s < e
    // the map being filled is never the one being iterated.
    StateMap<N>& ending = lattice.masses[e];
    for (std::size_t s = anchor; s < e; ++s) {
      IME_TRY(check(token));
      if (lattice.masses[s].empty()) continue;
      ++stats.span_starts;
      const std::string_view span =
          std::string_view(lattice.text).substr(lattice.bounds[s], lattice.bounds[e] - lattice.bounds[s]);
      IME_TRY_ASSIGN(word, source.vocabulary_id(span, token));
      if (!word) continue;
      for (const auto& [state, mass] : lattice.masses[s]) {
        IME_TRY(check(token));
        ++stats.transitions;
        IME_TRY_ASSIGN(q, KernelScalar<N>::q(source, lattice.evidence[s], state, *word, cache, arithmetic));
        if (KernelOps<N>::is_zero(q)) continue;
        ++stats.live_transitions;
        IME_TRY_ASSIGN(carried, KernelOps<N>::mul(mass, q, arithmetic));
        // Zero masses are never stored, so an empty map below means that no word ends here with
        // non-zero mass.
        if (KernelOps<N>::is_zero(carried)) continue;
        // The new state keeps only the nearer word of the old one and the word just read, so paths
        // with different older words can meet in one state.
        IME_TRY(numeric::add_entry(ending, State{state.near, *word}, std::move(carried), arithmetic));
      }
    }
    // If a longer word may still cross this position, the map stays empty and the anchor unmoved:
    // with a word "ABC" but none ending after "AB", position 2 is a gap and position 3 is reached
    // from 0.
    if (ending.empty()) {
      IME_TRY_ASSIGN(live, span_is_live(source, lattice, anchor, e, stats, token));
      if (!live) {
        ++stats.resets;
        // The cleared maps lie before the new anchor, so the rest of this pass does not need them.
        // The interval lattice keeps them because a later run may diverge before the reset and
        // resume there.
        if (forget_before_reset) {
          for (std::size_t p = 0; p < e; ++p) lattice.masses[p].clear();
        }
        ending = single_state<N>(start_state(false));
        anchor = e;
      }
    }
    stats.max_position_states = std::max<std::uint64_t>(stats.max_position_states, ending.size());
    std::uint64_t window = 0;
    for (std::size_t p = anchor; p <= e; ++p) window += lattice.masses[p].size();
    stats.max_window_states = std::max(stats.max_window_states, window);
    // Recorded after a possible reset, so a pass resuming at e starts with the right anchor.
    lattice.anchors[e] = anchor;
  }
  return {};
}

}  // namespace

LatticeInput LatticeInput::of(const Host& host) {
  return {std::string(host.segment().run), host.effective_bos(), host.after_digit()};
}

Result<Observation> interval_lattice(KernelSource& source, std::optional<Observation> cached,
                                     const LatticeInput& input, KernelStats& stats,
                                     const ImeQueryToken* token) {
  Observation lattice;
  std::size_t kept = 0;
  // Both flags must match because `bos` fixes the start state and `after_digit` the evidence of
  // position 0, on which all later positions build.
  if (cached && cached->bos == input.bos && cached->after_digit == input.after_digit) {
    kept = common_characters(cached->text, input.run);
    lattice = std::move(*cached);
  } else {
    lattice = fresh_lattice<Interval>(input);
  }
  IME_TRY(resize_for(source, lattice, input, kept, token));
  // Interval sums read no big integer, so their statistics go nowhere.
  numeric::ExactStats unused;
  Arithmetic arithmetic(unused, token);
  QCache no_cache;
  // When the new run equals the cached one or is a prefix of it, `kept` is already the last
  // position and the loop does nothing.
  IME_TRY(forward(source, lattice, kept, stats, no_cache, arithmetic, false));
  return lattice;
}

Result<Lattice<Rational>> exact_lattice(KernelSource& source, const LatticeInput& input, QCache& cache,
                                        Arithmetic& arithmetic) {
  Lattice<Rational> lattice = fresh_lattice<Rational>(input);
  // Keeping position 0 preserves the start state while its evidence and all later positions are
  // filled in.
  IME_TRY(resize_for(source, lattice, input, 0, arithmetic.token()));
  KernelStats uncounted;
  IME_TRY(forward(source, lattice, 0, uncounted, cache, arithmetic, true));
  return lattice;
}

}  // namespace ime::zh_prediction::kernel
