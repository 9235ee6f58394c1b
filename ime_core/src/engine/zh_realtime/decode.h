#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "base/total_order.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "certified/terminal_score/terminal_score.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "engine/zh_realtime/cached_lm.h"
#include "engine/zh_realtime/complete_score.h"
#include "engine/zh_realtime/graph.h"
#include "engine/zh_realtime/kept_decode.h"
#include "engine/zh_realtime/path.h"
#include "engine/zh_realtime/transition_bound.h"
#include "text/utf8.h"

namespace ime::zh_realtime {

// The language model, word graph and scoring switch of one query.
template <ConditionalSupport T>
struct QueryDomain {
  CachedLm<T> lm;
  std::shared_ptr<const Graph> graph;
  bool batch_scoring = false;  // score rectangles at busy positions
  // Score every (hypothesis, arc) pair even where the model bounds its
  // transitions: the same sentences, slower.
  bool every_pair = false;
};

struct Decoded {
  std::vector<SharedPath> sentences;  // complete sentences of two or more words, in path order
  // Per arc, the best score with which a hypothesis entered it.
  std::vector<std::optional<double>> arc_forward;
  // Per position; never set for the last one.
  std::vector<std::optional<PositionBest>> position_best;
  // Paths a full lane held back: refused, or pushed out by a better one.
  std::size_t beam_binds = 0;
};

// The arcs of a finished sentence, for its terminal terms.
struct SentenceArcs {
  std::vector<std::string_view> texts;
  std::vector<std::string_view> readings;
  std::vector<std::uint8_t> modes;
  std::vector<std::uint8_t> flags;
};

// How much less likely the sentence's own word split is than the canonical
// one (at most 0), or a message.
using SegmentationPrior = std::function<Result<double>(std::span<const std::string_view> texts)>;
// The bonus of a sentence typed as initials (mode, flags, its arcs); 0
// unless every word of the sentence is one character.
using DictionaryPrior =
    std::function<double(std::uint8_t mode, std::uint8_t flags, const SentenceArcs& arcs)>;

namespace decode_detail {

// A sentence typed as initials: abbreviated only, and inexact only.
inline constexpr std::uint8_t kInitialsMode = 1;
inline constexpr std::uint8_t kInitialsFlags = kInexactFlag;
// Six lanes of 32.
inline constexpr std::size_t kMaxHypotheses = kLanes * Beam::kWidth;
// Scoring a rectangle pays off from these sizes on.
inline constexpr std::size_t kBatchHypotheses = 16;
inline constexpr std::size_t kBatchArcs = 64;
inline constexpr std::size_t kBatchCells = 1024;

template <ConditionalSupport T>
class Decoding {
 public:
  Decoding(QueryDomain<T>& domain, const zh_lattice::proof_display::DisplayTransducer* display,
           const CompleteScore& complete, std::optional<std::size_t> focus,
           const SegmentationPrior& segmentation_prior, const DictionaryPrior& dictionary_prior,
           KeptDecode* kept, const ImeQueryToken* token)
      : domain_(domain),
        graph_(*domain.graph),
        display_(display),
        complete_(complete),
        focus_(focus),
        segmentation_prior_(segmentation_prior),
        dictionary_prior_(dictionary_prior),
        kept_(kept),
        token_(token) {}

  Result<Decoded> run() {
    IME_TRY(proof_search::check(token_));
    const std::size_t positions = graph_.positions();
    beams_.assign(positions + 1, {});
    decoded_.arc_forward.assign(graph_.arcs().size(), std::nullopt);
    decoded_.position_best.assign(positions + 1, std::nullopt);
    binds_.assign(positions + 1, 0);
    const std::size_t reused = load_kept();
    if (reused == 0) {
      auto initial = std::make_shared<Path>();
      initial->context = domain_.lm.initial_context();
      beams_[0][0].insert(std::move(initial), false);
    }

    std::vector<std::vector<SharedPath>> hypotheses(positions);
    for (std::size_t p = 0; p < positions; ++p) {
      IME_TRY(proof_search::check(token_));
      if (p < reused) {
        IME_TRY(expand_kept(p, reused));
      } else {
        IME_TRY(expand(p));
      }
      hypotheses[p] = std::move(hypotheses_);
    }

    std::vector<SharedPath> finished;
    for (Beam& beam : beams_[positions]) {
      for (SharedPath& path : beam.take())
        if (path->arcs.size() >= 2) finished.push_back(std::move(path));
    }
    std::stable_sort(finished.begin(), finished.end(),
                     [](const SharedPath& a, const SharedPath& b) { return Path::before(*a, *b); });
    IME_TRY(proof_search::check(token_));
    decoded_.sentences = std::move(finished);
    for (const std::size_t binds : binds_) decoded_.beam_binds += binds;
    if (kept_ != nullptr) {
      kept_->graph = domain_.graph;
      kept_->revision = graph_.revision();
      kept_->hypotheses = std::move(hypotheses);
      kept_->position_best.assign(decoded_.position_best.begin(), decoded_.position_best.end());
      kept_->arc_forward = decoded_.arc_forward;
      kept_->binds = binds_;
      kept_->kept_positions = reused;
    }
    return std::move(decoded_);
  }

 private:
  using Revived = std::bitset<kMaxHypotheses>;
  using Bounds = TransitionBounds<T>;

  // Takes from the kept decode the hypotheses of the leading positions
  // whose arcs the composition's graph left as they were, their best
  // hypotheses, binds and arcs' forward scores: how many positions it
  // took. The arcs ending there keep their ordinals, so the paths are
  // taken as they are.
  std::size_t load_kept() {
    if (kept_ == nullptr || kept_->graph.get() != &graph_ || kept_->hypotheses.empty()) return 0;
    const std::size_t agreed = std::min({graph_.unchanged_since(kept_->revision), kept_->hypotheses.size(),
                                         graph_.positions()});
    kept_hypotheses_.assign(std::make_move_iterator(kept_->hypotheses.begin()),
                            std::make_move_iterator(kept_->hypotheses.begin() + static_cast<std::ptrdiff_t>(agreed)));
    for (std::size_t p = 0; p < agreed; ++p) {
      decoded_.position_best[p] = kept_->position_best[p];
      binds_[p] = kept_->binds[p];
    }
    for (std::size_t i = 0; i < kept_->arc_forward.size() && i < graph_.arcs().size(); ++i)
      if (graph_.arcs()[i].end < agreed) decoded_.arc_forward[i] = kept_->arc_forward[i];
    return agreed;
  }

  // A kept position: its hypotheses enter only the arcs that end where the
  // graph changed.
  Status expand_kept(std::size_t p, std::size_t reused) {
    hypotheses_ = std::move(kept_hypotheses_[p]);
    slots_.assign(hypotheses_.size(), std::nullopt);
    std::vector<std::size_t> starting;
    for (const std::size_t ordinal : graph_.starting_at(p))
      if (graph_.arcs()[ordinal].end >= reused) starting.push_back(ordinal);
    return enter_arcs(starting);
  }

  Status expand(std::size_t p) {
    hypotheses_.clear();
    for (Beam& beam : beams_[p]) {
      for (SharedPath& path : beam.take()) hypotheses_.push_back(std::move(path));
    }
    std::stable_sort(hypotheses_.begin(), hypotheses_.end(),
                     [](const SharedPath& a, const SharedPath& b) { return Path::before(*a, *b); });
    if (!hypotheses_.empty())
      decoded_.position_best[p] = PositionBest{hypotheses_[0]->context.previous, hypotheses_[0]->lm_score};
    slots_.assign(hypotheses_.size(), std::nullopt);
    return enter_arcs(graph_.starting_at(p));
  }

  // The position's hypotheses enter the arcs starting there: best first
  // where the model bounds its transitions, else every pair.
  Status enter_arcs(const std::vector<std::size_t>& starting) {
    if constexpr (Bounds::kAvailable) {
      if (!domain_.every_pair && !starting.empty() && !hypotheses_.empty()) {
        IME_TRY_ASSIGN(bounded, bound_hypotheses());
        if (bounded) return expand_best_first(starting);
      }
    }
    return expand_every_pair(starting);
  }

  // Every hypothesis enters every arc it may.
  Status expand_every_pair(const std::vector<std::size_t>& starting) {
    IME_TRY_ASSIGN(revived, revive(starting));
    IME_TRY_ASSIGN(batch, batch_table(starting));

    for (const std::size_t ordinal : starting) {
      IME_TRY(proof_search::check(token_));
      const WordArc& arc = graph_.arcs()[ordinal];
      const bool kept = graph_.kept(ordinal);
      const auto revival = revived.find(arc.word);
      const bool covers_focus = covers(arc);
      if ((!kept && revival == revived.end() && !covers_focus) || hypotheses_.empty()) continue;
      for (std::size_t k = 0; k < hypotheses_.size(); ++k) {
        const bool allowed = kept || (revival != revived.end() && revival->second.test(k));
        if (!allowed && !covers_focus) continue;
        IME_TRY_ASSIGN(transition, transition_of(k, arc, kept, batch));
        IME_TRY(enter(k, arc, transition, allowed));
      }
    }
    return {};
  }

  bool covers(const WordArc& arc) const { return focus_ && arc.start <= *focus_ && *focus_ < arc.end; }

  // The log factor of every hypothesis's context, or false when one has no
  // bound.
  Result<bool> bound_hypotheses() {
    raised_.assign(hypotheses_.size(), 0);
    least_factor_ = 0;
    for (std::size_t k = 0; k < hypotheses_.size(); ++k) {
      IME_TRY_ASSIGN(slot, slot_of(k));
      auto factor = factors_.find(slot);
      if (factor == factors_.end())
        factor = factors_.emplace(slot, Bounds::log_factor(domain_.lm.prepared(slot))).first;
      if (!factor->second) return false;
      raised_[k] = hypotheses_[k]->lm_score + *factor->second;
      least_factor_ = std::min(least_factor_, *factor->second);
    }
    return true;
  }

  // What the enumeration knows of an arc starting at the position.
  struct ArcBound {
    std::size_t ordinal = 0;
    double bound = 0;  // of its transition less the log factor
    bool exceptional = false;
    const Revived* supported = nullptr;  // the hypotheses whose context supports its word
    const Revived* revived = nullptr;    // pruned: the hypotheses after which it comes back
  };

  // Scores only the pairs that can matter: each arc's forward score from
  // the hypotheses that may reach it, and each beam from its pairs in the
  // order of their bounds, until the beam is full and no pair left can
  // enter it. Pairs the bound does not cover are scored exactly.
  Status expand_best_first(const std::vector<std::size_t>& starting) {
    IME_TRY(support_at(starting));
    if (!floor_) {
      IME_TRY_ASSIGN(floor, Bounds::floor_score());
      floor_ = floor;
    }
    // A share the smallest factor takes below the floor is lifted to it.
    const double low = *floor_ - least_factor_;
    arc_bounds_.clear();
    for (const std::size_t ordinal : starting) {
      const WordArc& arc = graph_.arcs()[ordinal];
      const WordBound& word = words_.at(arc.word);
      const auto supported = supported_by_.find(arc.word);
      const auto revived = revived_by_.find(arc.word);
      arc_bounds_.push_back(
          ArcBound{ordinal, std::max(word.static_score, low), word.exceptional,
                   supported == supported_by_.end() ? nullptr : &supported->second,
                   graph_.kept(ordinal) || revived == revived_by_.end() ? nullptr : &revived->second});
    }
    by_raised_.resize(hypotheses_.size());
    for (std::size_t k = 0; k < by_raised_.size(); ++k) by_raised_[k] = k;
    std::stable_sort(by_raised_.begin(), by_raised_.end(),
                     [&](std::size_t a, std::size_t b) { return raised_[a] > raised_[b]; });
    IME_TRY(forward_scores());
    return fill_beams();
  }

  // The static bounds of the position's words; for each word the
  // hypotheses whose context supports it, and for each pruned one those
  // after which it is revived.
  Status support_at(const std::vector<std::size_t>& starting) {
    std::vector<std::uint32_t> words;
    for (const std::size_t ordinal : starting) words.push_back(graph_.arcs()[ordinal].word);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (const std::uint32_t word : words) {
      if (words_.contains(word)) continue;
      IME_TRY_ASSIGN(bound, Bounds::word(domain_.lm.lm(), word));
      words_.emplace(word, bound);
    }
    supported_by_.clear();
    std::map<std::size_t, std::vector<std::uint32_t>> by_slot;
    for (std::size_t k = 0; k < hypotheses_.size(); ++k) {
      IME_TRY(proof_search::check(token_));
      auto supported = by_slot.find(*slots_[k]);
      if (supported == by_slot.end()) {
        IME_TRY_ASSIGN(ids, domain_.lm.supported(*slots_[k], words, token_));
        supported = by_slot.emplace(*slots_[k], std::move(ids)).first;
      }
      for (const std::uint32_t word : supported->second) supported_by_[word].set(k);
    }
    IME_TRY_ASSIGN(revived, revive(starting));
    revived_by_ = std::move(revived);
    return {};
  }

  // The pair's bound is exact: its transition is scored.
  static bool scored_exactly(const ArcBound& arc, std::size_t k) {
    return arc.exceptional || (arc.supported && arc.supported->test(k));
  }

  Result<double> cached_transition(std::size_t k, std::uint32_t word) {
    const std::size_t slot = *slots_[k];
    const std::uint64_t key = (static_cast<std::uint64_t>(slot) << 32) | word;
    if (const auto known = transitions_.find(key); known != transitions_.end()) return known->second;
    IME_TRY_ASSIGN(transition, domain_.lm.transition_at(slot, word, token_));
    transitions_.emplace(key, transition);
    return transition;
  }

  // The bound of the pair's score where its transition is not scored.
  double pair_bound(std::size_t k, const ArcBound& bound, const WordArc& arc) const {
    return raised_[k] + bound.bound + arc.bonus + kBoundMargin;
  }

  // Each arc's forward score: the hypotheses in the order of their bounds
  // until no later one can raise it, those scored exactly first.
  Status forward_scores() {
    for (const ArcBound& bound : arc_bounds_) {
      IME_TRY(proof_search::check(token_));
      const WordArc& arc = graph_.arcs()[bound.ordinal];
      const bool every = graph_.kept(bound.ordinal) || covers(arc);
      if (!every && !bound.revived) continue;
      std::optional<double> best;
      const auto reach = [&](std::size_t k) -> Status {
        IME_TRY_ASSIGN(transition, cached_transition(k, arc.word));
        IME_TRY_ASSIGN(score, score_of(k, arc, transition));
        if (!best || score > *best) best = score;
        return {};
      };
      for (std::size_t k = 0; k < hypotheses_.size(); ++k) {
        const bool reaches = every ? scored_exactly(bound, k) : bound.revived->test(k);
        if (reaches) IME_TRY(reach(k));
      }
      if (every && !bound.exceptional) {
        for (const std::size_t k : by_raised_) {
          if (scored_exactly(bound, k)) continue;
          if (best && pair_bound(k, bound, arc) <= *best) break;
          IME_TRY(reach(k));
        }
      }
      decoded_.arc_forward[arc.ordinal] = best;
    }
    return {};
  }

  // One pair scored exactly, or by its bound, with the prior it brings.
  struct Single {
    std::size_t k = 0;
    std::size_t ordinal = 0;
    double bound = 0;
    double prior = 0;
    std::optional<double> score;
  };
  // The pairs of one beam: products of hypotheses and arcs that are sorted
  // by their bounds, and single pairs.
  struct Target {
    std::vector<std::pair<std::size_t, std::size_t>> products;  // (hypothesis group, arc group)
    std::vector<Single> singles;
  };
  // Hypotheses and arcs group by mode and swap, which decide a pair's lane.
  static std::size_t group_of(std::uint8_t mode, std::uint8_t flags) {
    return (mode & 3u) | ((flags & kSwappedFlag) << 2);
  }
  static constexpr std::size_t kGroups = 8;
  static bool initials(std::uint8_t mode, std::uint8_t flags) {
    return mode == kInitialsMode && flags == kInitialsFlags;
  }

  Status fill_beams() {
    const std::size_t terminal = graph_.positions();
    std::array<std::vector<std::size_t>, kGroups> hypothesis_groups;
    for (const std::size_t k : by_raised_)
      hypothesis_groups[group_of(hypotheses_[k]->mode, hypotheses_[k]->flags)].push_back(k);

    // By end: the kept arcs the bound covers, grouped, best bound first.
    struct Entry {
      double key = 0;
      const ArcBound* arc = nullptr;
    };
    std::map<std::size_t, std::array<std::vector<Entry>, kGroups>> arc_groups;
    std::map<std::pair<std::size_t, std::size_t>, Target> targets;  // by (end, lane)
    const auto add_single = [&](std::size_t k, const ArcBound& bound) -> Status {
      const Path& h = *hypotheses_[k];
      const WordArc& arc = graph_.arcs()[bound.ordinal];
      if (arc.end == terminal && h.arcs.empty()) return {};
      Single single;
      single.k = k;
      single.ordinal = bound.ordinal;
      IME_TRY_ASSIGN(prior, initials_prior(k, arc));
      single.prior = prior;
      if (scored_exactly(bound, k) || !graph_.kept(bound.ordinal)) {
        IME_TRY_ASSIGN(transition, cached_transition(k, arc.word));
        IME_TRY_ASSIGN(score, score_of(k, arc, transition));
        single.score = score;
        single.bound = score + std::max(prior, 0.0) + kBoundMargin;
      } else {
        single.bound = pair_bound(k, bound, arc) + std::max(prior, 0.0);
      }
      targets[{arc.end, lane_of(h.mode | arc.mode, h.flags | arc.flags)}].singles.push_back(single);
      return {};
    };
    for (const ArcBound& bound : arc_bounds_) {
      IME_TRY(proof_search::check(token_));
      const WordArc& arc = graph_.arcs()[bound.ordinal];
      const bool kept = graph_.kept(bound.ordinal);
      if (kept && bound.exceptional) {
        for (std::size_t k = 0; k < hypotheses_.size(); ++k) IME_TRY(add_single(k, bound));
        continue;
      }
      if (!kept) {
        if (bound.revived) {
          for (std::size_t k = 0; k < hypotheses_.size(); ++k)
            if (bound.revived->test(k)) IME_TRY(add_single(k, bound));
        }
        continue;
      }
      if (bound.supported) {
        for (std::size_t k = 0; k < hypotheses_.size(); ++k)
          if (bound.supported->test(k)) IME_TRY(add_single(k, bound));
      }
      arc_groups[arc.end][group_of(arc.mode, arc.flags)].push_back(Entry{bound.bound + arc.bonus, &bound});
      // At the end a sentence typed as initials brings its own prior.
      if (arc.end != terminal) continue;
      for (std::size_t k = 0; k < hypotheses_.size(); ++k) {
        const Path& h = *hypotheses_[k];
        if (!scored_exactly(bound, k) && initials(h.mode | arc.mode, h.flags | arc.flags))
          IME_TRY(add_single(k, bound));
      }
    }
    for (auto& [end, groups] : arc_groups) {
      for (std::size_t a = 0; a < kGroups; ++a) {
        std::stable_sort(groups[a].begin(), groups[a].end(),
                         [](const Entry& x, const Entry& y) { return x.key > y.key; });
        if (groups[a].empty()) continue;
        for (std::size_t h = 0; h < kGroups; ++h) {
          if (hypothesis_groups[h].empty()) continue;
          const std::uint8_t mode = static_cast<std::uint8_t>((h | a) & 3u);
          const std::uint8_t flags = static_cast<std::uint8_t>(((h | a) >> 2) & kSwappedFlag);
          targets[{end, lane_of(mode, flags)}].products.emplace_back(h, a);
        }
      }
    }

    struct Cell {
      double bound = 0;
      std::size_t source = 0;  // a product, then the singles
      std::size_t i = 0;       // hypothesis, in its group
      std::size_t j = 0;       // arc, in its group
    };
    const auto lower = [](const Cell& x, const Cell& y) { return x.bound < y.bound; };
    std::vector<Cell> heap;
    for (auto& [key, target] : targets) {
      const auto& [end, lane] = key;
      const std::array<std::vector<Entry>, kGroups>* groups = nullptr;
      if (const auto found = arc_groups.find(end); found != arc_groups.end()) groups = &found->second;
      const auto cell = [&](std::size_t source, std::size_t i, std::size_t j) {
        const auto [h, a] = target.products[source];
        const std::size_t k = hypothesis_groups[h][i];
        const Entry& entry = (*groups)[a][j];
        return Cell{raised_[k] + entry.key + kBoundMargin, source, i, j};
      };
      heap.clear();
      std::size_t left = target.singles.size();
      for (std::size_t source = 0; source < target.products.size(); ++source) {
        const auto [h, a] = target.products[source];
        left += hypothesis_groups[h].size() * (*groups)[a].size();
        heap.push_back(cell(source, 0, 0));
      }
      for (std::size_t s = 0; s < target.singles.size(); ++s)
        heap.push_back(Cell{target.singles[s].bound, target.products.size() + s, 0, 0});
      std::make_heap(heap.begin(), heap.end(), lower);

      Beam& beam = beams_[end][lane];
      while (!heap.empty()) {
        IME_TRY(proof_search::check(token_));
        // Equal to the last path's rank, a pair may still come before it.
        if (beam.full() && heap.front().bound < beam.last().rank_score) break;
        std::pop_heap(heap.begin(), heap.end(), lower);
        const Cell top = heap.back();
        heap.pop_back();
        --left;
        if (top.source >= target.products.size()) {
          const Single& single = target.singles[top.source - target.products.size()];
          double score = 0;
          if (single.score) {
            score = *single.score;
          } else {
            const WordArc& arc = graph_.arcs()[single.ordinal];
            IME_TRY_ASSIGN(transition, cached_transition(single.k, arc.word));
            IME_TRY_ASSIGN(scored, score_of(single.k, arc, transition));
            score = scored;
          }
          IME_TRY(offer(single.k, graph_.arcs()[single.ordinal], score, single.prior));
          continue;
        }
        const auto [h, a] = target.products[top.source];
        if (top.j + 1 < (*groups)[a].size()) {
          heap.push_back(cell(top.source, top.i, top.j + 1));
          std::push_heap(heap.begin(), heap.end(), lower);
        }
        if (top.j == 0 && top.i + 1 < hypothesis_groups[h].size()) {
          heap.push_back(cell(top.source, top.i + 1, 0));
          std::push_heap(heap.begin(), heap.end(), lower);
        }
        const std::size_t k = hypothesis_groups[h][top.i];
        const ArcBound& bound = *(*groups)[a][top.j].arc;
        const WordArc& arc = graph_.arcs()[bound.ordinal];
        const Path& path = *hypotheses_[k];
        if (scored_exactly(bound, k)) continue;  // a single
        if (arc.end == terminal &&
            (path.arcs.empty() || initials(path.mode | arc.mode, path.flags | arc.flags)))
          continue;
        IME_TRY_ASSIGN(transition, cached_transition(k, arc.word));
        IME_TRY_ASSIGN(score, score_of(k, arc, transition));
        IME_TRY(offer(k, arc, score, 0.0));
      }
      binds_[end] += left;
    }
    return {};
  }

  Result<std::size_t> slot_of(std::size_t k) {
    if (!slots_[k]) {
      const Path& h = *hypotheses_[k];
      IME_TRY_ASSIGN(slot, domain_.lm.prepare(h.context, h.arcs.empty(), token_));
      slots_[k] = slot;
    }
    return *slots_[k];
  }

  // Pruned arcs come back for the hypotheses after whose context the model
  // supports their word: bit k of a word's set for hypothesis k.
  Result<std::map<std::uint32_t, Revived>> revive(const std::vector<std::size_t>& starting) {
    std::map<std::uint32_t, Revived> revived;
    std::vector<std::uint32_t> pruned;
    for (const std::size_t ordinal : starting)
      if (!graph_.kept(ordinal)) pruned.push_back(graph_.arcs()[ordinal].word);
    std::sort(pruned.begin(), pruned.end());
    pruned.erase(std::unique(pruned.begin(), pruned.end()), pruned.end());
    if (pruned.empty() || hypotheses_.empty()) return revived;
    std::map<std::size_t, std::vector<std::uint32_t>> by_slot;
    for (std::size_t k = 0; k < hypotheses_.size(); ++k) {
      IME_TRY(proof_search::check(token_));
      IME_TRY_ASSIGN(slot, slot_of(k));
      auto supported = by_slot.find(slot);
      if (supported == by_slot.end()) {
        IME_TRY_ASSIGN(ids, domain_.lm.supported(slot, pruned, token_));
        supported = by_slot.emplace(slot, std::move(ids)).first;
      }
      for (const std::uint32_t word : supported->second) revived[word].set(k);
    }
    return revived;
  }

  // The transitions of the kept arcs' words after every hypothesis at once,
  // where the position is busy enough.
  struct Batch {
    std::vector<double> scores;
    std::map<std::uint32_t, std::size_t> column;
    std::map<std::size_t, std::size_t> row;  // by slot
  };
  Result<std::optional<Batch>> batch_table(const std::vector<std::size_t>& starting) {
    if (!domain_.batch_scoring || hypotheses_.size() < kBatchHypotheses || starting.size() < kBatchArcs)
      return std::optional<Batch>();
    Batch batch;
    std::vector<std::uint32_t> columns;
    for (const std::size_t ordinal : starting) {
      const std::uint32_t word = graph_.arcs()[ordinal].word;
      if (graph_.kept(ordinal) && batch.column.emplace(word, columns.size()).second) columns.push_back(word);
    }
    std::vector<std::size_t> rows;
    for (std::size_t k = 0; k < hypotheses_.size(); ++k) {
      IME_TRY_ASSIGN(slot, slot_of(k));
      if (batch.row.emplace(slot, rows.size()).second) rows.push_back(slot);
    }
    if (rows.size() * columns.size() < kBatchCells) return std::optional<Batch>();
    IME_TRY_ASSIGN(scores, domain_.lm.score_rectangle(rows, columns, token_));
    batch.scores = std::move(scores);
    return std::optional<Batch>(std::move(batch));
  }

  Result<double> transition_of(std::size_t k, const WordArc& arc, bool kept,
                               const std::optional<Batch>& batch) {
    IME_TRY_ASSIGN(slot, slot_of(k));
    if (batch && kept)
      return batch->scores[batch->column.at(arc.word) * batch->row.size() + batch->row.at(slot)];
    return domain_.lm.transition_at(slot, arc.word, token_);
  }

  SentenceArcs sentence_arcs(const std::vector<std::size_t>& ordinals) const {
    SentenceArcs arcs;
    for (const std::size_t ordinal : ordinals) {
      const WordArc& arc = graph_.arcs()[ordinal];
      arcs.texts.push_back(arc.text);
      arcs.readings.push_back(arc.reading ? std::string_view(*arc.reading) : std::string_view());
      arcs.modes.push_back(arc.mode);
      arcs.flags.push_back(arc.flags);
    }
    return arcs;
  }

  Result<double> score_of(std::size_t k, const WordArc& arc, double transition) const {
    IME_TRY_ASSIGN(reached, proof_numeric::finite(transition + hypotheses_[k]->lm_score));
    return proof_numeric::finite(reached + arc.bonus);
  }

  // Hypothesis k enters the arc: its forward score is recorded, and, when
  // the arc is allowed after it, the longer path joins its beam.
  Status enter(std::size_t k, const WordArc& arc, double transition, bool allowed) {
    IME_TRY_ASSIGN(score, score_of(k, arc, transition));
    std::optional<double>& forward = decoded_.arc_forward[arc.ordinal];
    if (!forward || score > *forward) forward = score;
    if (!allowed) return {};
    IME_TRY_ASSIGN(prior, initials_prior(k, arc));
    return offer(k, arc, score, prior);
  }

  // The dictionary prior of the sentence that hypothesis k ends with the
  // arc, when it is typed as initials; else 0.
  Result<double> initials_prior(std::size_t k, const WordArc& arc) const {
    const Path& h = *hypotheses_[k];
    if (arc.end != graph_.positions() || h.arcs.empty() || !initials(h.mode | arc.mode, h.flags | arc.flags))
      return 0.0;
    std::vector<std::size_t> ordinals = h.arcs;
    ordinals.push_back(arc.ordinal);
    return proof_numeric::finite(
        dictionary_prior_(h.mode | arc.mode, h.flags | arc.flags, sentence_arcs(ordinals)));
  }

  // The path of hypothesis k and the arc, with its score, joins its beam.
  Status offer(std::size_t k, const WordArc& arc, double score, double prior) {
    const Path& h = *hypotheses_[k];
    const bool terminal = arc.end == graph_.positions();
    if (terminal && h.arcs.empty()) return {};  // one word is never a sentence

    const std::uint8_t mode = h.mode | arc.mode;
    const std::uint8_t flags = h.flags | arc.flags;
    Beam& target = beams_[arc.end][lane_of(mode, flags)];
    const auto ordinals = [&] {
      std::vector<std::size_t> made = h.arcs;
      made.push_back(arc.ordinal);
      return made;
    };
    if (target.full() && score + std::max(prior, 0.0) < target.last().rank_score) {
      ++binds_[arc.end];
      return {};
    }

    auto path = std::make_shared<Path>();
    path->arcs = ordinals();
    path->context = zh_joint_lm::JointContext{h.context.previous, arc.word};
    path->lm_score = score;
    path->rank_score = score;
    path->single_chars = h.single_chars && utf8::count(arc.text) == 1;
    path->mode = mode;
    path->flags = flags;
    path->pending = h.pending;
    IME_TRY_ASSIGN(
        shown, zh_lattice::proof_display::DisplayTransducer::push(display_, path->pending, arc.text, token_));
    path->text = h.text + shown;
    if (terminal) {
      IME_TRY_ASSIGN(rest,
                     zh_lattice::proof_display::DisplayTransducer::finish(display_, path->pending, token_));
      path->text += rest;
      path->pending.clear();
      const SentenceArcs arcs = sentence_arcs(path->arcs);
      IME_TRY_ASSIGN(segmentation, segmentation_prior_(arcs.texts));
      std::vector<terminal_score::TerminalOperation> operations{{false, segmentation}};
      if (complete_.character_margin(flags, path->single_chars, path->text))
        operations.push_back({true, CompleteScore::kCharacterMargin});
      operations.push_back({false, prior});
      IME_TRY_ASSIGN(ranked, terminal_score::TerminalScore(operations).native(score));
      path->rank_score = ranked;
      if (target.full() && total_order(path->rank_score, target.last().rank_score) < 0) {
        ++binds_[arc.end];
        return {};
      }
    }
    if (target.insert(std::move(path), terminal)) ++binds_[arc.end];
    return {};
  }

  QueryDomain<T>& domain_;
  const Graph& graph_;
  const zh_lattice::proof_display::DisplayTransducer* display_;
  const CompleteScore& complete_;
  std::optional<std::size_t> focus_;
  const SegmentationPrior& segmentation_prior_;
  const DictionaryPrior& dictionary_prior_;
  const ImeQueryToken* token_;

  KeptDecode* kept_;

  std::vector<std::array<Beam, kLanes>> beams_;  // per position
  std::vector<SharedPath> hypotheses_;           // of the position being expanded
  std::vector<std::vector<SharedPath>> kept_hypotheses_;  // of the kept positions, in the new graph's ordinals
  std::vector<std::size_t> binds_;               // per position
  std::vector<std::optional<std::size_t>> slots_;
  Decoded decoded_;

  // The enumeration's state: per hypothesis its lm score raised by its
  // context's log factor, the hypotheses by that, the smallest factor;
  // per arc of the position its bound; per word of the position the
  // hypotheses that support it.
  std::vector<double> raised_;
  std::vector<std::size_t> by_raised_;
  double least_factor_ = 0;
  std::vector<ArcBound> arc_bounds_;
  std::unordered_map<std::uint32_t, Revived> supported_by_;
  std::map<std::uint32_t, Revived> revived_by_;
  // Kept for the whole decoding: by slot, by word, by (slot, word).
  std::map<std::size_t, std::optional<double>> factors_;
  std::unordered_map<std::uint32_t, WordBound> words_;
  std::unordered_map<std::uint64_t, double> transitions_;
  std::optional<double> floor_;
};

}  // namespace decode_detail

// Decodes whole sentences left to right over the domain's graph, keeping six
// lanes of 32 hypotheses per position. `display` turns decoded text into its
// display form; a hypothesis may enter an arc that covers `focus` only to
// record its forward score. With a kept decode of the same composition and
// context, the positions the graph left alike keep their hypotheses, and
// the kept decode becomes this one's. Messages of the model, the
// transducer and the priors end the decoding unchanged.
template <ConditionalSupport T>
Result<Decoded> decode(QueryDomain<T>& domain, const zh_lattice::proof_display::DisplayTransducer* display,
                       const CompleteScore& complete, std::optional<std::size_t> focus,
                       const SegmentationPrior& segmentation_prior, const DictionaryPrior& dictionary_prior,
                       const ImeQueryToken* token, KeptDecode* kept = nullptr) {
  auto decoded = decode_detail::Decoding<T>(domain, display, complete, focus, segmentation_prior, dictionary_prior,
                                            kept, token)
                     .run();
  // A failed decode may have taken part of the kept one: nothing of it stays.
  if (!decoded && kept != nullptr) *kept = {};
  return decoded;
}

}  // namespace ime::zh_realtime
