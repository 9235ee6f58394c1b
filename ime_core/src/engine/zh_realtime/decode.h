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
#include "text/utf8.h"

namespace ime::zh_realtime {

// The language model, word graph and scoring switch of one query.
template <ConditionalSupport T>
struct QueryDomain {
  CachedLm<T> lm;
  std::shared_ptr<const Graph> graph;
  bool batch_scoring = false;  // score rectangles at busy positions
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
// The bonus of a sentence typed as initials (mode, flags, its arcs).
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
      hypotheses[p] = hypotheses_;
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

  // Takes from the kept decode the hypotheses of the leading positions the
  // graph left alike, their best hypotheses, binds and arcs' forward
  // scores: how many positions it took.
  std::size_t load_kept() {
    if (kept_ == nullptr || !kept_->graph || kept_->graph->positions() == 0) return 0;
    const std::size_t agreed = agreeing_positions(*kept_->graph, graph_);
    const auto ordinals = kept_ordinals(*kept_->graph, graph_, agreed);
    if (!ordinals) return 0;
    kept_hypotheses_.assign(agreed, {});
    for (std::size_t p = 0; p < agreed; ++p) {
      for (const SharedPath& path : kept_->hypotheses[p]) {
        auto moved = std::make_shared<Path>(*path);
        for (std::size_t& ordinal : moved->arcs) ordinal = (*ordinals)[ordinal];
        kept_hypotheses_[p].push_back(std::move(moved));
      }
      decoded_.position_best[p] = kept_->position_best[p];
      binds_[p] = kept_->binds[p];
    }
    for (const WordArc& arc : kept_->graph->arcs()) {
      if (arc.end < agreed) decoded_.arc_forward[(*ordinals)[arc.ordinal]] = kept_->arc_forward[arc.ordinal];
    }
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

  // The position's hypotheses enter the arcs starting there.
  Status enter_arcs(const std::vector<std::size_t>& starting) {
    IME_TRY_ASSIGN(revived, revive(starting));
    IME_TRY_ASSIGN(batch, batch_table(starting));

    for (const std::size_t ordinal : starting) {
      IME_TRY(proof_search::check(token_));
      const WordArc& arc = graph_.arcs()[ordinal];
      const bool kept = graph_.kept(ordinal);
      const auto revival = revived.find(arc.word);
      const bool covers_focus = focus_ && arc.start <= *focus_ && *focus_ < arc.end;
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

  // Hypothesis k enters the arc: its forward score is recorded, and, when
  // the arc is allowed after it, the longer path joins its beam.
  Status enter(std::size_t k, const WordArc& arc, double transition, bool allowed) {
    const Path& h = *hypotheses_[k];
    IME_TRY_ASSIGN(reached, proof_numeric::finite(transition + h.lm_score));
    IME_TRY_ASSIGN(score, proof_numeric::finite(reached + arc.bonus));
    std::optional<double>& forward = decoded_.arc_forward[arc.ordinal];
    if (!forward || score > *forward) forward = score;
    if (!allowed) return {};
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
    double prior = 0;
    if (terminal && flags == kInitialsFlags && mode == kInitialsMode) {
      IME_TRY_ASSIGN(checked,
                     proof_numeric::finite(dictionary_prior_(mode, flags, sentence_arcs(ordinals()))));
      prior = checked;
    }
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
