#pragma once

// What the beam decoder and the lattice's lanes share when a position's
// hypotheses enter its arcs: the groups by mode and swap that decide a
// pair's lane, which pairs are scored one by one and which come from sorted
// products, the pull of a lane's pairs best bound first, the initials test
// and the terms of a finished sentence. Both must give the same sentences
// to the bit, so each of these is written once. The functions that run once
// per pair are always inlined: with the callers' lambdas folded in, they
// cost a key no more instructions than the code each caller had.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "certified/terminal_score/terminal_score.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "engine/zh_realtime/complete_score.h"
#include "engine/zh_realtime/graph.h"
#include "engine/zh_realtime/path.h"
#include "engine/zh_realtime/transition_bound.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::zh_realtime {

// The arcs of a finished sentence, for its terminal terms.
struct SentenceArcs {
  std::vector<std::string_view> texts;
  std::vector<std::string_view> readings;
  std::vector<std::uint8_t> modes;
  std::vector<std::uint8_t> flags;

  // Holds the graph's arcs of the ordinals, in their order.
  void assign(const Graph& graph, std::span<const std::size_t> ordinals) {
    texts.clear();
    readings.clear();
    modes.clear();
    flags.clear();
    for (const std::size_t ordinal : ordinals) {
      const WordArc& arc = graph.arcs()[ordinal];
      texts.push_back(arc.text);
      readings.push_back(arc.reading ? std::string_view(*arc.reading) : std::string_view());
      modes.push_back(arc.mode);
      flags.push_back(arc.flags);
    }
  }
};

// How much less likely the sentence's own word split is than the canonical
// one (at most 0), or a message.
using SegmentationPrior = std::function<Result<double>(std::span<const std::string_view> texts)>;
// The bonus of a sentence typed as initials (mode, flags, its arcs); 0
// unless every word of the sentence is one character.
using DictionaryPrior =
    std::function<double(std::uint8_t mode, std::uint8_t flags, const SentenceArcs& arcs)>;

// What a decode is given besides its model and graph: the display form of
// its text, the words a single-character sentence is held against, the
// syllable in focus, and the priors of a finished sentence.
struct DecodeTerms {
  const zh_lattice::proof_display::DisplayTransducer* display;
  const CompleteScore& complete;
  std::optional<std::size_t> focus;
  const SegmentationPrior& segmentation_prior;
  const DictionaryPrior& dictionary_prior;

  // A hypothesis enters an arc over the focus only for its forward score.
  bool covers(const WordArc& arc) const { return focus && arc.start <= *focus && *focus < arc.end; }
};

namespace pairs {

// A sentence typed as initials: abbreviated only, and inexact only.
inline constexpr std::uint8_t kInitialsMode = 1;
inline constexpr std::uint8_t kInitialsFlags = kInexactFlag;
inline bool initials(std::uint8_t mode, std::uint8_t flags) {
  return mode == kInitialsMode && flags == kInitialsFlags;
}

// Bit k for hypothesis k of a position: six lanes of 32.
using Support = std::bitset<kLanes * Beam::kWidth>;

// Hypotheses and arcs group by mode and swap, which decide a pair's lane.
inline constexpr std::size_t kGroups = 8;
inline std::size_t group_of(std::uint8_t mode, std::uint8_t flags) {
  return (mode & 3u) | ((flags & kSwappedFlag) << 2);
}
// The lane of the pairs of a hypothesis group and an arc group.
inline std::size_t lane_of_groups(std::size_t hypotheses, std::size_t arcs) {
  const auto mode = static_cast<std::uint8_t>((hypotheses | arcs) & 3u);
  const auto flags = static_cast<std::uint8_t>(((hypotheses | arcs) >> 2) & kSwappedFlag);
  return lane_of(mode, flags);
}

// The bound of an arc's transitions from one start's hypotheses.
struct ArcBound {
  std::size_t ordinal = 0;
  std::size_t source = 0;  // the start, for a decode that fills a position from several
  double bound = 0;        // of its transition less the log factor
  bool exceptional = false;
  const Support* supported = nullptr;  // the hypotheses whose context supports its word
  const Support* revived = nullptr;    // pruned: the hypotheses after which it comes back
};

// The pair's bound is exact: its transition is scored.
inline bool scored_exactly(const ArcBound& arc, std::size_t k) {
  return arc.exceptional || (arc.supported && arc.supported->test(k));
}

// The score of a hypothesis scored `lm` entering the arc by `transition`.
inline Result<double> score_of(double lm, double transition, const WordArc& arc) {
  IME_TRY_ASSIGN(reached, proof_numeric::finite(transition + lm));
  return proof_numeric::finite(reached + arc.bonus);
}

// One pair scored exactly, or by its bound, with the prior it brings.
struct Single {
  std::size_t source = 0;
  std::size_t k = 0;
  std::size_t ordinal = 0;
  double bound = 0;
  double prior = 0;
  std::optional<double> score;
};

// How the pairs of an arc from one start's `hypotheses` are offered: one by
// one (`single(k)`) where the bound does not order them (an exceptional
// word, a pruned arc coming back, a supported context, a sentence typed as
// initials at the end, `initials_after(k)`), and the rest from the arc's
// group (`grouped()`), products sorted by their bounds.
template <class SingleOf, class Grouped, class InitialsAfter>
[[gnu::always_inline]] inline Status classify(const ArcBound& bound, bool kept, bool terminal,
                                              std::size_t hypotheses, SingleOf&& single, Grouped&& grouped,
                                              InitialsAfter&& initials_after) {
  if (kept && bound.exceptional) {
    for (std::size_t k = 0; k < hypotheses; ++k) IME_TRY(single(k));
    return {};
  }
  if (!kept) {
    if (bound.revived) {
      for (std::size_t k = 0; k < hypotheses; ++k)
        if (bound.revived->test(k)) IME_TRY(single(k));
    }
    return {};
  }
  if (bound.supported) {
    for (std::size_t k = 0; k < hypotheses; ++k)
      if (bound.supported->test(k)) IME_TRY(single(k));
  }
  grouped();
  // At the end a sentence typed as initials brings its own prior.
  if (!terminal) return {};
  for (std::size_t k = 0; k < hypotheses; ++k)
    if (!scored_exactly(bound, k) && initials_after(k)) IME_TRY(single(k));
  return {};
}

// Makes `single` the pair of hypothesis k and the arc, scored by `score()`
// where the bound does not cover it or the arc is pruned, else waiting for
// its turn by its bound `pair_bound()`.
template <class Score, class PairBound>
[[gnu::always_inline]] inline Status make_single(Single& single, const Graph& graph, const ArcBound& bound,
                                                 std::size_t k, double prior, Score&& score,
                                                 PairBound&& pair_bound) {
  single.source = bound.source;
  single.k = k;
  single.ordinal = bound.ordinal;
  single.prior = prior;
  if (scored_exactly(bound, k) || !graph.kept(bound.ordinal)) {
    IME_TRY_ASSIGN(scored, score());
    single.score = scored;
    single.bound = scored + std::max(prior, 0.0) + kBoundMargin;
  } else {
    single.bound = pair_bound() + std::max(prior, 0.0);
  }
  return {};
}

// The best score with which a hypothesis reaches the arc: those scored
// exactly first (or, unless `every`, only those that revive it), then, in
// the order of their bounds `by_raised`, until no later one can raise it.
template <class Order, class Reach, class PairBound>
[[gnu::always_inline]] inline Result<std::optional<double>> forward_score(const ArcBound& bound, bool every,
                                                                          std::size_t hypotheses,
                                                                          const Order& by_raised,
                                                                          Reach&& reach,
                                                                          PairBound&& pair_bound) {
  std::optional<double> best;
  const auto reached = [&](std::size_t k) -> Status {
    IME_TRY_ASSIGN(score, reach(k));
    if (!best || score > *best) best = score;
    return {};
  };
  for (std::size_t k = 0; k < hypotheses; ++k) {
    const bool reaches = every ? scored_exactly(bound, k) : bound.revived->test(k);
    if (reaches) IME_TRY(reached(k));
  }
  if (every && !bound.exceptional) {
    for (const std::size_t k : by_raised) {
      if (scored_exactly(bound, k)) continue;
      if (best && pair_bound(k) <= *best) break;
      IME_TRY(reached(k));
    }
  }
  return best;
}

// A product of a hypothesis group and an arc group, each sorted best bound
// first: its pair (i, j) is hypothesis i and arc j of the groups.
struct Product {
  std::size_t source = 0;
  std::size_t hypotheses = 0;  // group
  std::size_t arcs = 0;        // group
};
struct Entry {
  double key = 0;         // the arc's bound and bonus
  std::size_t bound = 0;  // its ArcBound
};
// A lane's pairs: its products and its single pairs.
struct Target {
  std::vector<Product> products;
  std::vector<Single> singles;
};
struct Cell {
  double bound = 0;
  std::size_t from = 0;  // a product, then the singles
  std::size_t i = 0;     // hypothesis, in its group
  std::size_t j = 0;     // arc, in its group
};

// Pulls the target's pairs best bound first, each product's in the order of
// its groups, until `stops(bound)` says the lane takes no pair of that bound
// (a full lane whose last path ranks above it). `cell_bound(product, i, j)`
// is the bound of a product's pair, `sizes(product)` its groups' sizes;
// `pair(product, i, j)` offers a product's pair, `single(single, score)` a
// single pair, scored by `score(single)` unless it came scored. Returns how
// many pairs it pulled.
template <class CellBound, class Sizes, class Stops, class Pair, class SingleScore, class SingleOffer>
[[gnu::always_inline]] inline Result<std::size_t> pull(const Target& target, std::vector<Cell>& heap,
                                                       CellBound&& cell_bound, Sizes&& sizes, Stops&& stops,
                                                       Pair&& pair, SingleScore&& score, SingleOffer&& single,
                                                       const ImeQueryToken* token) {
  const auto lower = [](const Cell& x, const Cell& y) { return x.bound < y.bound; };
  const auto cell = [&](std::size_t from, std::size_t i, std::size_t j) {
    return Cell{cell_bound(target.products[from], i, j), from, i, j};
  };
  heap.clear();
  for (std::size_t from = 0; from < target.products.size(); ++from) heap.push_back(cell(from, 0, 0));
  for (std::size_t s = 0; s < target.singles.size(); ++s)
    heap.push_back(Cell{target.singles[s].bound, target.products.size() + s, 0, 0});
  std::make_heap(heap.begin(), heap.end(), lower);
  std::size_t pulled = 0;
  while (!heap.empty()) {
    IME_TRY(proof_search::check(token));
    // Equal to the last path's rank, a pair may still come before it.
    if (stops(heap.front().bound)) break;
    std::pop_heap(heap.begin(), heap.end(), lower);
    const Cell top = heap.back();
    heap.pop_back();
    ++pulled;
    if (top.from >= target.products.size()) {
      const Single& pulled_single = target.singles[top.from - target.products.size()];
      double scored = 0;
      if (pulled_single.score) {
        scored = *pulled_single.score;
      } else {
        IME_TRY_ASSIGN(made, score(pulled_single));
        scored = made;
      }
      IME_TRY(single(pulled_single, scored));
      continue;
    }
    const Product& product = target.products[top.from];
    const auto [hypotheses, arcs] = sizes(product);
    if (top.j + 1 < arcs) {
      heap.push_back(cell(top.from, top.i, top.j + 1));
      std::push_heap(heap.begin(), heap.end(), lower);
    }
    if (top.j == 0 && top.i + 1 < hypotheses) {
      heap.push_back(cell(top.from, top.i + 1, 0));
      std::push_heap(heap.begin(), heap.end(), lower);
    }
    IME_TRY(pair(product, top.i, top.j));
  }
  return pulled;
}

// The rank of a finished sentence: its score with its segmentation prior,
// the character margin where one applies, and the prior of a sentence typed
// as initials.
inline Result<double> terminal_rank(double score, double segmentation, std::optional<double> margin,
                                    double prior) {
  std::array<terminal_score::TerminalOperation, 3> operations{};
  std::size_t count = 0;
  operations[count++] = {false, segmentation};
  if (margin) operations[count++] = {true, *margin};
  operations[count++] = {false, prior};
  return terminal_score::TerminalScore(std::span(operations).first(count)).native(score);
}

}  // namespace pairs
}  // namespace ime::zh_realtime
