#pragma once

#include <algorithm>
#include <array>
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
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "engine/zh_realtime/cached_lm.h"
#include "engine/zh_realtime/complete_score.h"
#include "engine/zh_realtime/graph.h"
#include "engine/zh_realtime/kept_decode.h"
#include "engine/zh_realtime/pairs.h"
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

namespace decode_detail {

// Scoring a rectangle pays off from these sizes on.
inline constexpr std::size_t kBatchHypotheses = 16;
inline constexpr std::size_t kBatchArcs = 64;
inline constexpr std::size_t kBatchCells = 1024;

template <ConditionalSupport T>
class Decoding {
 public:
  Decoding(QueryDomain<T>& domain, const DecodeTerms& terms, KeptDecode* kept, const ImeQueryToken* token)
      : domain_(domain), graph_(*domain.graph), terms_(terms), token_(token), kept_(kept) {}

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
  using Revived = pairs::Support;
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
      const bool covers_focus = terms_.covers(arc);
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
          pairs::ArcBound{ordinal, 0, std::max(word.static_score, low), word.exceptional,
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

  Result<double> cached_transition(std::size_t k, std::uint32_t word) {
    const std::size_t slot = *slots_[k];
    const std::uint64_t key = (static_cast<std::uint64_t>(slot) << 32) | word;
    if (const auto known = transitions_.find(key); known != transitions_.end()) return known->second;
    IME_TRY_ASSIGN(transition, domain_.lm.transition_at(slot, word, token_));
    transitions_.emplace(key, transition);
    return transition;
  }

  Result<double> cached_score(std::size_t k, const WordArc& arc) {
    IME_TRY_ASSIGN(transition, cached_transition(k, arc.word));
    return pairs::score_of(hypotheses_[k]->lm_score, transition, arc);
  }

  // The bound of the pair's score where its transition is not scored.
  double pair_bound(std::size_t k, const pairs::ArcBound& bound, const WordArc& arc) const {
    return raised_[k] + bound.bound + arc.bonus + kBoundMargin;
  }

  // Each arc's forward score: the hypotheses in the order of their bounds
  // until no later one can raise it, those scored exactly first.
  Status forward_scores() {
    for (const pairs::ArcBound& bound : arc_bounds_) {
      IME_TRY(proof_search::check(token_));
      const WordArc& arc = graph_.arcs()[bound.ordinal];
      const bool every = graph_.kept(bound.ordinal) || terms_.covers(arc);
      if (!every && !bound.revived) continue;
      IME_TRY_ASSIGN(best, pairs::forward_score(
                               bound, every, hypotheses_.size(), by_raised_,
                               [&](std::size_t k) { return cached_score(k, arc); },
                               [&](std::size_t k) { return pair_bound(k, bound, arc); }));
      decoded_.arc_forward[arc.ordinal] = best;
    }
    return {};
  }

  Status fill_beams() {
    const std::size_t terminal = graph_.positions();
    std::array<std::vector<std::size_t>, pairs::kGroups> hypothesis_groups;
    for (const std::size_t k : by_raised_)
      hypothesis_groups[pairs::group_of(hypotheses_[k]->mode, hypotheses_[k]->flags)].push_back(k);

    // By end: the kept arcs the bound covers, grouped, best bound first.
    std::map<std::size_t, std::array<std::vector<pairs::Entry>, pairs::kGroups>> arc_groups;
    std::map<std::pair<std::size_t, std::size_t>, pairs::Target> targets;  // by (end, lane)
    for (std::size_t b = 0; b < arc_bounds_.size(); ++b) {
      IME_TRY(proof_search::check(token_));
      const pairs::ArcBound& bound = arc_bounds_[b];
      const WordArc& arc = graph_.arcs()[bound.ordinal];
      const bool kept = graph_.kept(bound.ordinal);
      const auto single = [&](std::size_t k) -> Status {
        const Path& h = *hypotheses_[k];
        if (arc.end == terminal && h.arcs.empty()) return {};
        IME_TRY_ASSIGN(prior, initials_prior(k, arc));
        pairs::Single made;
        IME_TRY(pairs::make_single(
            made, graph_, bound, k, prior, [&] { return cached_score(k, arc); },
            [&] { return pair_bound(k, bound, arc); }));
        targets[{arc.end, lane_of(h.mode | arc.mode, h.flags | arc.flags)}].singles.push_back(made);
        return {};
      };
      IME_TRY(pairs::classify(
          bound, kept, arc.end == terminal, hypotheses_.size(), single,
          [&] { arc_groups[arc.end][pairs::group_of(arc.mode, arc.flags)].push_back({bound.bound + arc.bonus, b}); },
          [&](std::size_t k) {
            const Path& h = *hypotheses_[k];
            return pairs::initials(h.mode | arc.mode, h.flags | arc.flags);
          }));
    }
    for (auto& [end, groups] : arc_groups) {
      for (std::size_t a = 0; a < pairs::kGroups; ++a) {
        std::stable_sort(groups[a].begin(), groups[a].end(),
                         [](const pairs::Entry& x, const pairs::Entry& y) { return x.key > y.key; });
        if (groups[a].empty()) continue;
        for (std::size_t h = 0; h < pairs::kGroups; ++h) {
          if (hypothesis_groups[h].empty()) continue;
          targets[{end, pairs::lane_of_groups(h, a)}].products.push_back({0, h, a});
        }
      }
    }

    for (auto& [key, target] : targets) {
      const auto& [end, lane] = key;
      const std::array<std::vector<pairs::Entry>, pairs::kGroups>* groups = nullptr;
      if (const auto found = arc_groups.find(end); found != arc_groups.end()) groups = &found->second;
      std::size_t pairs_held = target.singles.size();
      for (const pairs::Product& product : target.products)
        pairs_held += hypothesis_groups[product.hypotheses].size() * (*groups)[product.arcs].size();
      Beam& beam = beams_[end][lane];
      IME_TRY_ASSIGN(
          pulled,
          pairs::pull(
              target, heap_,
              [&](const pairs::Product& product, std::size_t i, std::size_t j) {
                const std::size_t k = hypothesis_groups[product.hypotheses][i];
                return raised_[k] + (*groups)[product.arcs][j].key + kBoundMargin;
              },
              [&](const pairs::Product& product) {
                return std::pair(hypothesis_groups[product.hypotheses].size(), (*groups)[product.arcs].size());
              },
              [&](double bound) { return beam.full() && bound < beam.last().rank_score; },
              [&](const pairs::Product& product, std::size_t i, std::size_t j) -> Status {
                const std::size_t k = hypothesis_groups[product.hypotheses][i];
                const pairs::ArcBound& bound = arc_bounds_[(*groups)[product.arcs][j].bound];
                const WordArc& arc = graph_.arcs()[bound.ordinal];
                const Path& path = *hypotheses_[k];
                if (pairs::scored_exactly(bound, k)) return {};  // a single
                if (arc.end == terminal &&
                    (path.arcs.empty() || pairs::initials(path.mode | arc.mode, path.flags | arc.flags)))
                  return {};
                IME_TRY_ASSIGN(score, cached_score(k, arc));
                return offer(k, arc, score, 0.0);
              },
              [&](const pairs::Single& single) { return cached_score(single.k, graph_.arcs()[single.ordinal]); },
              [&](const pairs::Single& single, double score) {
                return offer(single.k, graph_.arcs()[single.ordinal], score, single.prior);
              },
              token_));
      binds_[end] += pairs_held - pulled;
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
    arcs.assign(graph_, ordinals);
    return arcs;
  }

  // Hypothesis k enters the arc: its forward score is recorded, and, when
  // the arc is allowed after it, the longer path joins its beam.
  Status enter(std::size_t k, const WordArc& arc, double transition, bool allowed) {
    IME_TRY_ASSIGN(score, pairs::score_of(hypotheses_[k]->lm_score, transition, arc));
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
    if (arc.end != graph_.positions() || h.arcs.empty() || !pairs::initials(h.mode | arc.mode, h.flags | arc.flags))
      return 0.0;
    std::vector<std::size_t> ordinals = h.arcs;
    ordinals.push_back(arc.ordinal);
    return proof_numeric::finite(
        terms_.dictionary_prior(h.mode | arc.mode, h.flags | arc.flags, sentence_arcs(ordinals)));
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
        shown, zh_lattice::proof_display::DisplayTransducer::push(terms_.display, path->pending, arc.text, token_));
    path->text = h.text + shown;
    if (terminal) {
      IME_TRY_ASSIGN(rest,
                     zh_lattice::proof_display::DisplayTransducer::finish(terms_.display, path->pending, token_));
      path->text += rest;
      path->pending.clear();
      const SentenceArcs arcs = sentence_arcs(path->arcs);
      IME_TRY_ASSIGN(segmentation, terms_.segmentation_prior(arcs.texts));
      const std::optional<double> margin = terms_.complete.character_margin(flags, path->single_chars, path->text);
      IME_TRY_ASSIGN(ranked, pairs::terminal_rank(score, segmentation, margin, prior));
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
  DecodeTerms terms_;
  const ImeQueryToken* token_;

  KeptDecode* kept_;

  std::vector<std::array<Beam, kLanes>> beams_;  // per position
  std::vector<SharedPath> hypotheses_;           // of the position being expanded
  std::vector<std::vector<SharedPath>> kept_hypotheses_;  // of the kept positions, in the new graph's ordinals
  std::vector<std::size_t> binds_;               // per position
  std::vector<std::optional<std::size_t>> slots_;
  Decoded decoded_;
  std::vector<pairs::Cell> heap_;  // of the beam being filled

  // The enumeration's state: per hypothesis its lm score raised by its
  // context's log factor, the hypotheses by that, the smallest factor;
  // per arc of the position its bound; per word of the position the
  // hypotheses that support it.
  std::vector<double> raised_;
  std::vector<std::size_t> by_raised_;
  double least_factor_ = 0;
  std::vector<pairs::ArcBound> arc_bounds_;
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
  const DecodeTerms terms{display, complete, focus, segmentation_prior, dictionary_prior};
  auto decoded = decode_detail::Decoding<T>(domain, terms, kept, token).run();
  // A failed decode may have taken part of the kept one: nothing of it stays.
  if (!decoded && kept != nullptr) *kept = {};
  return decoded;
}

}  // namespace ime::zh_realtime
