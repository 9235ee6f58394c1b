/*
 * Finds the best sentences over a word graph, position by position, keeping at most kWidth paths
 * in each lane of a position. Lanes::decode drops the positions a graph change reaches and runs
 * one Fill for each position after those kept. A Fill pairs the hypotheses of earlier positions
 * with the arcs ending at its own, and insert decides which stay. Paths are records in one array,
 * linked to their parents by index, so cutting the array at a position undoes the later work. A
 * failed decode clears what was kept, so the next begins afresh.
 */
#include "engine/zh_decoder/lanes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "base/fatal.h"
#include "base/fnv1a.h"
#include "base/total_order.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "text/utf8.h"

namespace ime::zh_decoder {
namespace {

using zh_lattice::proof_display::DisplayTransducer;
using zh_realtime::kBoundMargin;
using zh_realtime::kLanes;
using zh_realtime::lane_of;
using zh_realtime::WordArc;

constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;
constexpr std::size_t kWidth = zh_realtime::Beam::kWidth;
namespace pairs = zh_realtime::pairs;
using pairs::ArcBound;

// Modes 1 and 3 are classes of their own and the rest fold into 0, so modes 0 and 2 tie here and
// the order falls to the arcs.
int mode_class(std::uint8_t mode) { return mode == 1 ? 1 : mode == 3 ? 3 : 0; }

// FNV-1a takes one byte after another, so going on from a parent's hash gives the same value
// however the text was cut into words: "ab" then "c" hashes as "a" then "bc".
std::uint64_t extended(std::uint64_t hash, std::string_view text) {
  return fnv1a64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), hash);
}

}  // namespace

// The pairs that fill one position: for every start with arcs into it, its
// hypotheses and those arcs, best bound first per lane.
class Lanes::Fill {
 public:
  Fill(Lanes& lanes, Domain& domain, const zh_realtime::DecodeTerms& terms, const ImeQueryToken* token,
       std::size_t position)
      : lanes_(lanes),
        domain_(domain),
        graph_(*domain.graph),
        terms_(terms),
        token_(token),
        position_(position),
        terminal_(position == graph_.positions()) {}

  // Arcs of one start must lie side by side within the position, as each run becomes one source.
  // The pairs already scored go in before the lanes are pulled, so that the pull meets fuller
  // lanes and can stop sooner.
  Status run(std::size_t first_arc, std::size_t end_arc, std::size_t& binds) {
    for (std::size_t lo = first_arc; lo < end_arc;) {
      const std::size_t start = graph_.arcs()[lo].start;
      std::size_t hi = lo + 1;
      while (hi < end_arc && graph_.arcs()[hi].start == start) ++hi;
      IME_TRY(from_start(start, lo, hi));
      lo = hi;
    }
    IME_TRY(offer_scored());
    IME_TRY(fill_lanes());
    binds += binds_;
    return {};
  }

 private:
  // One start: its position, whose hypotheses the bits of its supports
  // name, and the words of its arcs, ascending, each with the hypotheses
  // whose context supports it.
  struct Source {
    std::size_t start = 0;
    std::vector<std::uint32_t> words;
    // bounds_ keeps pointers to these elements while sources_ grows. Moving a Source hands over
    // the vector's buffer and leaves them valid, but resizing this vector after the bounds are
    // made would not.
    std::vector<Support> supported;
    std::vector<bool> any;  // some hypothesis supports the word

    const Support* support(std::uint32_t word) const {
      const auto at = std::lower_bound(words.begin(), words.end(), word);
      const auto i = static_cast<std::size_t>(at - words.begin());
      return at != words.end() && *at == word && any[i] ? &supported[i] : nullptr;
    }
  };

  const Position& at(std::size_t source) const { return lanes_.positions_[sources_[source].start]; }
  std::uint32_t hypothesis(std::size_t source, std::size_t k) const { return at(source).hypotheses[k]; }
  const PathRecord& record(std::size_t source, std::size_t k) const {
    return lanes_.records_[hypothesis(source, k)];
  }

  Result<double> transition(std::size_t source, std::size_t k, std::uint32_t word) {
    const std::size_t slot = record(source, k).slot;
    // The slot takes the high 32 bits and the word the low ones: slot 2 with word 5 gives
    // 0x200000005. Hypotheses that share a slot thus share the score. The slot is set by
    // Lanes::start, which must have run for the source's position.
    const std::uint64_t key = (static_cast<std::uint64_t>(slot) << 32) | word;
    if (const auto known = lanes_.transitions_.find(key); known != lanes_.transitions_.end()) return known->second;
    IME_TRY_ASSIGN(score, domain_.lm.transition_at(slot, word, token_));
    lanes_.transitions_.emplace(key, score);
    return score;
  }

  Result<double> score_of(std::size_t source, std::size_t k, const WordArc& arc) {
    IME_TRY_ASSIGN(step, transition(source, k, arc.word));
    return pairs::score_of(record(source, k).lm, step, arc);
  }

  // What the pair can score at most, without asking the model: the hypothesis's score raised by
  // its context's factor, the word's bound, the arc's bonus and a margin on the high side.
  double pair_bound(std::size_t source, std::size_t k, const ArcBound& bound, const WordArc& arc) const {
    return at(source).raised[k] + bound.bound + arc.bonus + kBoundMargin;
  }

  // The arcs of the sentence that the record's path ends with `last`.
  const zh_realtime::SentenceArcs& sentence_arcs(std::uint32_t record, std::size_t last) {
    // Both buffers are reused, so the returned reference holds only until the next call.
    lanes_.arcs_of(record, ordinals_);
    ordinals_.push_back(last);
    sentence_.assign(graph_, ordinals_);
    return sentence_;
  }

  // The dictionary prior of the sentence that hypothesis k ends with the
  // arc, when it is typed as initials; else 0.
  Result<double> initials_prior(std::size_t source, std::size_t k, const WordArc& arc) {
    const PathRecord& h = record(source, k);
    if (!terminal_ || h.arcs == 0 || !pairs::initials(h.mode | arc.mode, h.flags | arc.flags)) return 0.0;
    // Only a sentence of single characters is a word typed as initials.
    if (!h.single_chars || utf8::count(arc.text) != 1) return 0.0;
    const std::uint8_t mode = h.mode | arc.mode;
    const std::uint8_t flags = h.flags | arc.flags;
    return proof_numeric::finite(
        terms_.dictionary_prior(mode, flags, sentence_arcs(hypothesis(source, k), arc.ordinal)));
  }

  // The sentence of hypothesis k and the arc, with its score, joins its lane.
  Status offer(std::size_t source, std::size_t k, const WordArc& arc, double score, double prior) {
    const std::uint32_t parent = hypothesis(source, k);
    const PathRecord h = lanes_.records_[parent];
    if (terminal_ && h.arcs == 0) return {};  // one word is never a sentence
    const std::uint8_t mode = h.mode | arc.mode;
    const std::uint8_t flags = h.flags | arc.flags;
    Lane& target = lanes_.positions_[position_].lanes[lane_of(mode, flags)];
    // A full lane turns a pair away before its text is built. If the last rank is -12.0, a score
    // of -12.5 with prior 0 goes, while with prior 0.8 it reaches -11.7 and continues. A tie
    // continues too, as `before` may still settle it by mode or arcs.
    if (target.size() >= kWidth && score + std::max(prior, 0.0) < lanes_.records_[target.back()].rank) {
      ++binds_;
      return {};
    }
    PathRecord made;
    // The state is made even if the pair is refused further down; no record then names it, and it
    // stays until its position is cut off.
    if (lanes_.carried_) made.prior = lanes_.carried_->extend(h.prior, arc.text);
    made.parent = parent;
    made.arc = static_cast<std::uint32_t>(arc.ordinal);
    made.lm = score;
    made.rank = score;
    made.arcs = static_cast<std::uint16_t>(h.arcs + 1);
    made.mode = mode;
    made.flags = flags;
    made.single_chars = h.single_chars && utf8::count(arc.text) == 1;
    std::string shown;
    zh_lattice::proof_display::PendingBuffer pending;
    if (lanes_.displayed_) {
      // Works on a copy, because the parent's buffer is needed again for the other arcs that leave
      // it.
      pending = lanes_.pending_[parent];
      IME_TRY_ASSIGN(pushed, DisplayTransducer::push(terms_.display, pending, arc.text, token_));
      shown = std::move(pushed);
    }
    made.text = extended(h.text, lanes_.displayed_ ? std::string_view(shown) : arc.text);
    std::string finished;
    if (terminal_) {
      finished = lanes_.text_of(parent);
      if (lanes_.displayed_) {
        finished += shown;
        IME_TRY_ASSIGN(rest, DisplayTransducer::finish(terms_.display, pending, token_));
        finished += rest;
        pending.clear();
      } else {
        finished += arc.text;
      }
      // The running hash covers only what the pushes gave out. A finished sentence also has the
      // text that was still pending, so its hash is taken again over the whole.
      made.text = extended(0, finished);
      double segmentation = 0.0;
      if (lanes_.carried_) {
        const std::optional<double> carried = lanes_.carried_->prior(made.prior);
        // The carried prior may have none to give, and then the table splits the whole text. When
        // checking is on, both are computed, their bits compared and the table's value used.
        if (!carried || lanes_.priors_checked_) {
          IME_TRY_ASSIGN(whole, terms_.segmentation_prior(sentence_arcs(parent, arc.ordinal).texts));
          if (carried) {
            ++lanes_.priors_checked_->compared;
            if (std::memcmp(&whole, &*carried, sizeof whole) != 0) ++lanes_.priors_checked_->differed;
          }
          segmentation = whole;
        } else {
          segmentation = *carried;
        }
      }
      const std::optional<double> margin = terms_.complete.character_margin(flags, made.single_chars, finished);
      IME_TRY_ASSIGN(ranked, pairs::terminal_rank(score, segmentation, margin, prior));
      made.rank = ranked;
      // The first test knew only the score and the dictionary prior; this one has the final rank.
      if (target.size() >= kWidth && total_order(made.rank, lanes_.records_[target.back()].rank) < 0) {
        ++binds_;
        return {};
      }
    }
    // records_, shown_ and pending_ share one index, so they must grow together when there is a
    // display. The record has to be stored before insert, which compares by index; one that insert
    // refuses stays in the array unused.
    const auto index = static_cast<std::uint32_t>(lanes_.records_.size());
    lanes_.records_.push_back(made);
    if (lanes_.displayed_) {
      lanes_.shown_.push_back(std::move(shown));
      lanes_.pending_.push_back(std::move(pending));
    }
    if (terminal_) lanes_.finished_.emplace(index, std::move(finished));
    if (lanes_.insert(domain_, target, index, terminal_)) ++binds_;
    return {};
  }

  // The start's hypotheses enter its arcs into the position.
  Status from_start(std::size_t start, std::size_t lo, std::size_t hi) {
    // The start lies before this position, so its lanes are complete and can be frozen into a list
    // of hypotheses. Position k in that list is the bit number used by the supports.
    IME_TRY(lanes_.start(domain_, start, token_));
    const Position& from = lanes_.positions_[start];
    if (from.hypotheses.empty()) return {};
    const std::size_t source = sources_.size();
    Source& made = sources_.emplace_back();
    made.start = start;

    // The words of the arcs, their bounds and the hypotheses whose context
    // supports each; a pruned arc comes back after those.
    std::vector<std::uint32_t>& words = made.words;
    // Sorted and without repeats, as Source::support and the marking below find words by binary
    // search.
    for (std::size_t ordinal = lo; ordinal < hi; ++ordinal) words.push_back(graph_.arcs()[ordinal].word);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    made.supported.assign(words.size(), Support());
    made.any.assign(words.size(), false);
    for (const std::uint32_t word : words) IME_TRY(lanes_.word_bound(domain_, word));
    // Hypotheses of one context share its support.
    std::vector<std::pair<std::size_t, std::vector<std::uint32_t>>> by_slot;
    for (std::size_t k = 0; k < from.hypotheses.size(); ++k) {
      IME_TRY(proof_search::check(token_));
      const std::size_t slot = lanes_.records_[from.hypotheses[k]].slot;
      auto supported = std::find_if(by_slot.begin(), by_slot.end(), [&](const auto& known) { return known.first == slot; });
      if (supported == by_slot.end()) {
        IME_TRY_ASSIGN(ids, domain_.lm.supported(slot, words, token_));
        by_slot.emplace_back(slot, std::move(ids));
        supported = by_slot.end() - 1;
      }
      for (const std::uint32_t word : supported->second) {
        const auto i = static_cast<std::size_t>(std::lower_bound(words.begin(), words.end(), word) - words.begin());
        made.supported[i].set(k);
        made.any[i] = true;
      }
    }
    // Bounds cannot be used if one hypothesis here has no factor, because its raised score is then
    // no limit. The domain can also ask for the full scoring, and a shuffled run needs it to have
    // pairs to shuffle.
    if (domain_.every_pair || lanes_.shuffled_ || !from.bounded) return every_pair(source, lo, hi);

    if (!lanes_.floor_) {
      IME_TRY_ASSIGN(floor, zh_realtime::TransitionBounds<zh_joint_lm::ProofLm>::floor_score());
      lanes_.floor_ = floor;
    }
    // A share the smallest factor takes below the floor is lifted to it.
    const double low = *lanes_.floor_ - from.least_factor;
    const std::size_t first_bound = bounds_.size();
    for (std::size_t ordinal = lo; ordinal < hi; ++ordinal) {
      const WordArc& arc = graph_.arcs()[ordinal];
      const zh_realtime::WordBound& word = lanes_.words_.at(arc.word);
      const Support* support = sources_[source].support(arc.word);
      // The word's static score is lifted to `low` at least. With a floor of -20 and a least
      // factor of -1.5, low is -18.5; the hypothesis with that factor then adds up to -20, so no
      // factor takes a share below the floor. A pruned arc passes its support twice, the second
      // time as the hypotheses that may bring it back.
      bounds_.push_back(ArcBound{ordinal, source, std::max(word.static_score, low), word.exceptional, support,
                                 graph_.kept(ordinal) ? nullptr : support});
    }
    for (std::size_t b = first_bound; b < bounds_.size(); ++b) IME_TRY(forward_score(bounds_[b]));
    return gather(source, first_bound);
  }

  // Every hypothesis enters every arc it may, scored exactly.
  Status every_pair(std::size_t source, std::size_t lo, std::size_t hi) {
    const Position& from = at(source);
    for (std::size_t ordinal = lo; ordinal < hi; ++ordinal) {
      IME_TRY(proof_search::check(token_));
      const WordArc& arc = graph_.arcs()[ordinal];
      const bool kept = graph_.kept(ordinal);
      const Support* revival = sources_[source].support(arc.word);
      // A pruned arc is still scored when it covers the focus, because its forward score is wanted
      // even from hypotheses that may not enter it. Such pairs update forward_ but are not put in
      // scored_.
      if (!kept && revival == nullptr && !terms_.covers(arc)) continue;
      for (std::size_t k = 0; k < from.hypotheses.size(); ++k) {
        const bool allowed = kept || (revival != nullptr && revival->test(k));
        if (!allowed && !terms_.covers(arc)) continue;
        IME_TRY_ASSIGN(score, score_of(source, k, arc));
        if (terms_.covers(arc)) {
          std::optional<double>& forward = lanes_.forward_[ordinal];
          if (!forward || score > *forward) forward = score;
        }
        if (!allowed) continue;
        IME_TRY_ASSIGN(prior, initials_prior(source, k, arc));
        scored_.push_back({source, k, ordinal, 0, prior, score});
      }
    }
    return {};
  }

  // The pairs scored exactly enter after every start's, in the order they
  // came or shuffled: a lane holds the same whatever the order.
  Status offer_scored() {
    // A Fisher-Yates shuffle driven by a linear congruential generator. Its state stays in
    // shuffled_, so the next position continues the sequence, and the high bits are taken because
    // the low ones repeat quickly.
    if (lanes_.shuffled_) {
      for (std::size_t i = scored_.size(); i > 1; --i) {
        lanes_.shuffled_ = *lanes_.shuffled_ * 6364136223846793005ULL + 1442695040888963407ULL;
        std::swap(scored_[i - 1], scored_[(*lanes_.shuffled_ >> 33) % i]);
      }
    }
    for (const pairs::Single& pair : scored_) {
      IME_TRY(proof_search::check(token_));
      IME_TRY(offer(pair.source, pair.k, graph_.arcs()[pair.ordinal], *pair.score, pair.prior));
    }
    return {};
  }

  // The best score with which a hypothesis reaches an arc over the focus:
  // the hypotheses in the order of their bounds until no later one can
  // raise it, those scored exactly first.
  Status forward_score(const ArcBound& bound) {
    const WordArc& arc = graph_.arcs()[bound.ordinal];
    if (!terms_.covers(arc)) return {};
    const Position& from = at(bound.source);
    IME_TRY_ASSIGN(best, pairs::forward_score(
                             bound, true, from.hypotheses.size(), from.by_raised,
                             [&](std::size_t k) { return score_of(bound.source, k, arc); },
                             [&](std::size_t k) { return pair_bound(bound.source, k, bound, arc); }));
    lanes_.forward_[bound.ordinal] = best;
    return {};
  }

  Status add_single(std::size_t source, std::size_t k, const ArcBound& bound) {
    const PathRecord& h = record(source, k);
    const WordArc& arc = graph_.arcs()[bound.ordinal];
    if (terminal_ && h.arcs == 0) return {};
    IME_TRY_ASSIGN(prior, initials_prior(source, k, arc));
    pairs::Single single;
    IME_TRY(pairs::make_single(
        single, graph_, bound, k, prior, [&] { return score_of(source, k, arc); },
        [&] { return pair_bound(source, k, bound, arc); }));
    targets_[lane_of(h.mode | arc.mode, h.flags | arc.flags)].singles.push_back(single);
    return {};
  }

  // The start's pairs as products of sorted groups and single pairs.
  Status gather(std::size_t source, std::size_t first_bound) {
    const Position& from = at(source);
    // Grouping by mode and flags puts each product of a hypothesis group and an arc group into one
    // lane, so no pair has to be sorted out later. Walking by_raised leaves each group with its
    // highest raised score first.
    std::array<std::vector<std::uint32_t>, pairs::kGroups> hypothesis_groups;
    for (const std::uint32_t k : from.by_raised) {
      const PathRecord& h = record(source, k);
      hypothesis_groups[pairs::group_of(h.mode, h.flags)].push_back(k);
    }
    std::array<std::vector<pairs::Entry>, pairs::kGroups> arc_groups;
    for (std::size_t b = first_bound; b < bounds_.size(); ++b) {
      IME_TRY(proof_search::check(token_));
      const ArcBound& bound = bounds_[b];
      const WordArc& arc = graph_.arcs()[bound.ordinal];
      IME_TRY(pairs::classify(
          bound, graph_.kept(bound.ordinal), terminal_, from.hypotheses.size(),
          [&](std::size_t k) { return add_single(source, k, bound); },
          [&] { arc_groups[pairs::group_of(arc.mode, arc.flags)].push_back({bound.bound + arc.bonus, b}); },
          [&](std::size_t k) {
            const PathRecord& h = record(source, k);
            return pairs::initials(h.mode | arc.mode, h.flags | arc.flags);
          }));
    }
    for (std::size_t a = 0; a < pairs::kGroups; ++a) {
      if (arc_groups[a].empty()) continue;
      // With both sides descending, bounds fall along each axis of a product and the best cell
      // left is always next to one already taken. Raised scores -3 and -5 with keys -1 and -4 come
      // out as -4, -6, -7, -9, margin aside.
      std::stable_sort(arc_groups[a].begin(), arc_groups[a].end(),
                       [](const pairs::Entry& x, const pairs::Entry& y) { return x.key > y.key; });
      const std::size_t arcs = arc_groups_.size();
      arc_groups_.push_back(std::move(arc_groups[a]));
      for (std::size_t h = 0; h < pairs::kGroups; ++h) {
        if (hypothesis_groups[h].empty()) continue;
        // Products name their groups by index, since both lists go on growing as further starts
        // are gathered.
        const std::size_t groups = hypothesis_groups_.size();
        hypothesis_groups_.push_back(hypothesis_groups[h]);
        targets_[pairs::lane_of_groups(h, a)].products.push_back({source, groups, arcs});
      }
    }
    return {};
  }

  // Each lane from its pairs, best bound first, until it is full and no
  // pair left can enter it.
  Status fill_lanes() {
    std::vector<pairs::Cell> heap;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const Lane& beam = lanes_.positions_[position_].lanes[lane];
      // The stop test reads the lane as the offers change it, so its last rank rises during the
      // pull. It asks for a strictly lower bound, because a pair that ties may still win by mode
      // or arcs.
      IME_TRY(pairs::pull(
          targets_[lane], heap,
          [&](const pairs::Product& product, std::size_t i, std::size_t j) {
            const std::size_t k = hypothesis_groups_[product.hypotheses][i];
            return at(product.source).raised[k] + arc_groups_[product.arcs][j].key + kBoundMargin;
          },
          [&](const pairs::Product& product) {
            return std::pair(hypothesis_groups_[product.hypotheses].size(), arc_groups_[product.arcs].size());
          },
          [&](double bound) { return beam.size() >= kWidth && bound < lanes_.records_[beam.back()].rank; },
          [&](const pairs::Product& product, std::size_t i, std::size_t j) -> Status {
            const std::size_t k = hypothesis_groups_[product.hypotheses][i];
            const ArcBound& bound = bounds_[arc_groups_[product.arcs][j].bound];
            const WordArc& arc = graph_.arcs()[bound.ordinal];
            const PathRecord& h = record(product.source, k);
            if (pairs::scored_exactly(bound, k)) return {};  // a single
            // Products are offered with a prior of 0 and their bounds leave the dictionary prior
            // out, so a terminal pair typed as initials must not enter from here; add_single gives
            // it its prior.
            if (terminal_ && (h.arcs == 0 || pairs::initials(h.mode | arc.mode, h.flags | arc.flags))) return {};
            IME_TRY_ASSIGN(score, score_of(product.source, k, arc));
            return offer(product.source, k, arc, score, 0.0);
          },
          [&](const pairs::Single& single) { return score_of(single.source, single.k, graph_.arcs()[single.ordinal]); },
          [&](const pairs::Single& single, double score) {
            return offer(single.source, single.k, graph_.arcs()[single.ordinal], score, single.prior);
          },
          token_));
    }
    return {};
  }

  Lanes& lanes_;
  Domain& domain_;
  const zh_realtime::Graph& graph_;
  const zh_realtime::DecodeTerms& terms_;
  const ImeQueryToken* token_;
  std::size_t position_;
  bool terminal_;
  std::size_t binds_ = 0;
  std::vector<Source> sources_;
  std::vector<ArcBound> bounds_;
  std::vector<std::vector<pairs::Entry>> arc_groups_;
  std::vector<std::vector<std::uint32_t>> hypothesis_groups_;
  std::array<pairs::Target, kLanes> targets_;
  std::vector<pairs::Single> scored_;  // the pairs of every pair's starts
  // Scratch of the sentences a terminal pair makes.
  std::vector<std::size_t> ordinals_;
  zh_realtime::SentenceArcs sentence_;
};

Result<zh_realtime::WordBound> Lanes::word_bound(const Domain& domain, std::uint32_t word) {
  if (const auto known = words_.find(word); known != words_.end()) return known->second;
  IME_TRY_ASSIGN(bound, zh_realtime::TransitionBounds<zh_joint_lm::ProofLm>::word(domain.lm.lm(), word));
  words_.emplace(word, bound);
  return bound;
}

// The last two words of the path. After a single word, the older one is the last word of the
// initial context; with no word yet, the initial context itself stands.
zh_joint_lm::JointContext Lanes::context_of(const Domain& domain, std::uint32_t index) const {
  const PathRecord& record = records_[index];
  if (record.arcs == 0) return domain.lm.initial_context();
  const std::uint32_t word = graph_->arcs()[record.arc].word;
  const PathRecord& parent = records_[record.parent];
  if (parent.arcs == 0) return {domain.lm.initial_context().previous, word};
  return {graph_->arcs()[parent.arc].word, word};
}

// Prepares a context once per record and remembers the slot in it, so later calls do not go to the
// model.
Result<std::size_t> Lanes::slot_of(Domain& domain, std::uint32_t index, const ImeQueryToken* token) {
  if (!records_[index].prepared) {
    IME_TRY_ASSIGN(slot, domain.lm.prepare(context_of(domain, index), records_[index].arcs == 0, token));
    records_[index].slot = static_cast<std::uint32_t>(slot);
    records_[index].prepared = true;
  }
  return std::size_t{records_[index].slot};
}

std::vector<std::size_t> Lanes::arcs_of(std::uint32_t index) const {
  std::vector<std::size_t> arcs;
  arcs_of(index, arcs);
  return arcs;
}

// Filled from the back by following parents. The record's own arc count ends the walk, so the
// initial record's parent is never followed.
void Lanes::arcs_of(std::uint32_t index, std::vector<std::size_t>& arcs) const {
  arcs.resize(records_[index].arcs);
  for (std::size_t i = arcs.size(); i-- > 0; index = records_[index].parent) arcs[i] = records_[index].arc;
}

// A finished sentence must come from finished_: the shown pieces lack what the display gave out at
// the end. For other records the result is what has been shown so far, without pending text.
std::string Lanes::text_of(std::uint32_t index) const {
  if (const auto finished = finished_.find(index); finished != finished_.end()) return finished->second;
  std::vector<std::uint32_t> chain;
  for (std::uint32_t at = index; records_[at].arcs > 0; at = records_[at].parent) chain.push_back(at);
  std::string text;
  for (std::size_t i = chain.size(); i-- > 0;)
    text += displayed_ ? std::string_view(shown_[chain[i]]) : graph_->arcs()[records_[chain[i]].arc].text;
  return text;
}

// Higher rank first, then the lower mode class, then the arc list that comes first
// lexicographically. Different arc lists never tie, which is what makes a lane's content
// independent of the order in which pairs arrive.
bool Lanes::before(std::uint32_t a, std::uint32_t b) const {
  const PathRecord& x = records_[a];
  const PathRecord& y = records_[b];
  if (const auto order = total_order(x.rank, y.rank); order != 0) return order > 0;
  if (mode_class(x.mode) != mode_class(y.mode)) return mode_class(x.mode) < mode_class(y.mode);
  const std::vector<std::size_t> xa = arcs_of(a);
  const std::vector<std::size_t> ya = arcs_of(b);
  return std::lexicographical_compare(xa.begin(), xa.end(), ya.begin(), ya.end());
}

// The cheap fields and the hash go first, and the texts themselves last, since different texts can
// share a hash. Before the terminal, two paths are one only if they would also continue alike,
// with the same context, pending display and single-character state; a finished sentence has no
// continuation to compare.
bool Lanes::duplicates(const Domain& domain, std::uint32_t kept, std::uint32_t made, bool terminal) const {
  const PathRecord& a = records_[kept];
  const PathRecord& b = records_[made];
  if (a.flags != b.flags || a.mode != b.mode || a.text != b.text) return false;
  if (!terminal) {
    if (a.single_chars != b.single_chars || context_of(domain, kept) != context_of(domain, made)) return false;
    if (displayed_ && pending_[kept] != pending_[made]) return false;
  }
  return text_of(kept) == text_of(made);
}

// Returns whether the width pushed something out, be it the new record or the former last one.
// Losing to a duplicate, or replacing it, returns false. The duplicate is erased before the place
// is searched, so a full lane has room for its better twin and loses nothing else.
bool Lanes::insert(const Domain& domain, Lane& lane, std::uint32_t record, bool terminal) {
  const auto duplicate = std::find_if(lane.begin(), lane.end(),
                                      [&](std::uint32_t kept) { return duplicates(domain, kept, record, terminal); });
  if (duplicate != lane.end()) {
    if (!before(record, *duplicate)) return false;
    lane.erase(duplicate);
  }
  const auto at = std::upper_bound(lane.begin(), lane.end(), record,
                                   [&](std::uint32_t a, std::uint32_t b) { return before(a, b); });
  if (at - lane.begin() >= static_cast<std::ptrdiff_t>(kWidth)) return true;
  lane.insert(at, record);
  if (lane.size() <= kWidth) return false;
  lane.resize(kWidth);
  return true;
}

// Freezes a position into the lists that later positions read, so its lanes must be complete by
// now. It runs once per position, and the lists are stored only at the end, so an error leaves the
// position unstarted.
Status Lanes::start(Domain& domain, std::size_t position, const ImeQueryToken* token) {
  Position& at = positions_[position];
  if (at.started) return {};
  std::vector<std::uint32_t> hypotheses;
  for (const Lane& lane : at.lanes) hypotheses.insert(hypotheses.end(), lane.begin(), lane.end());
  std::stable_sort(hypotheses.begin(), hypotheses.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return before(a, b); });
  std::vector<double> raised(hypotheses.size(), 0);
  bool bounded = true;
  double least = 0;
  for (std::size_t k = 0; k < hypotheses.size(); ++k) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(slot, slot_of(domain, hypotheses[k], token));
    if (factors_.size() <= slot) factors_.resize(slot + 1);
    // The outer optional tells whether the slot's factor was asked for yet, the inner one whether
    // the slot has a factor.
    if (!factors_[slot])
      factors_[slot] = zh_realtime::TransitionBounds<zh_joint_lm::ProofLm>::log_factor(domain.lm.prepared(slot));
    const std::optional<double>& factor = *factors_[slot];
    if (!factor) {
      bounded = false;
      continue;
    }
    raised[k] = records_[hypotheses[k]].lm + *factor;
    least = std::min(least, *factor);
  }
  // A second order is needed because the factor can reverse the ranks: a score of -4 with factor
  // -3 is raised to -7 and comes after a score of -5 with factor 0.
  std::vector<std::uint32_t> by_raised(hypotheses.size());
  for (std::uint32_t k = 0; k < by_raised.size(); ++k) by_raised[k] = k;
  std::stable_sort(by_raised.begin(), by_raised.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return raised[a] > raised[b]; });
  at.hypotheses = std::move(hypotheses);
  at.raised = std::move(raised);
  at.by_raised = std::move(by_raised);
  at.bounded = bounded;
  at.least_factor = least;
  at.started = true;
  return {};
}

// The shuffle state and the prior checks are settings and tallies of the caller's run, so they
// outlast the reset.
void Lanes::clear() {
  const std::optional<std::uint64_t> shuffled = shuffled_;
  const std::optional<PriorChecks> checked = priors_checked_;
  *this = Lanes();
  shuffled_ = shuffled;
  priors_checked_ = checked;
}

Result<zh_realtime::Decoded> Lanes::decode(Domain& domain, const DisplayTransducer* display,
                                           const zh_realtime::CompleteScore& complete,
                                           std::optional<std::size_t> focus,
                                           const zh_segmentation::Segmentation* prior_table,
                                           const zh_realtime::SegmentationPrior& segmentation_prior,
                                           const zh_realtime::DictionaryPrior& dictionary_prior,
                                           const ImeQueryToken* token) {
  const auto failed = [&](Error error) {
    clear();
    return error;
  };
  if (auto checked = proof_search::check(token); !checked) return failed(checked.take_error());
  const zh_realtime::Graph& graph = *domain.graph;
  const std::size_t positions = graph.positions();
  const auto& arcs = graph.arcs();
  for (std::size_t i = 1; i < arcs.size(); ++i)
    if (arcs[i].end < arcs[i - 1].end) fatal("the lanes need the arcs by their end");

  // The positions before the graph's change keep their lanes; the last
  // position's are a sentence's, which no later graph keeps.
  std::size_t kept = 0;
  // Suppose the last decode covered 5 positions, so positions_ has 6 entries, and the graph now
  // has 7. If 4 are unchanged, 0 to 3 stay and 4 to 7 are filled. If 6 are unchanged, the minimum
  // is 5: position 5 held finished sentences and must be filled again as an inner one.
  if (graph_ == domain.graph && displayed_ == (display != nullptr) && focus_ == focus &&
      prior_table_ == prior_table && !positions_.empty())
    kept = std::min({graph.unchanged_since(revision_), positions_.size() - 1, positions});
  // The transitions, factors and word bounds are not dropped here. They are keyed by slot or word
  // of one model, so a caller that changes the model must call clear first.
  if (kept == 0) {
    records_.clear();
    shown_.clear();
    pending_.clear();
    positions_.clear();
    carried_.reset();
    if (prior_table != nullptr) carried_.emplace(domain.lm.lm().query().engine().assets().lexicon, *prior_table);
  } else {
    // Parents always have lower indices than their children, so cutting at the first dropped
    // position leaves no kept record pointing past the end.
    records_.resize(positions_[kept].first_record);
    if (carried_) carried_->truncate(positions_[kept].first_prior);
    if (displayed_) {
      shown_.resize(records_.size());
      pending_.resize(records_.size());
    }
    positions_.resize(kept);
  }
  // These texts are keyed by record index, and the indices of the old terminal records are about
  // to be given to new ones.
  finished_.clear();
  graph_ = domain.graph;
  revision_ = graph.revision();
  displayed_ = display != nullptr;
  focus_ = focus;
  prior_table_ = prior_table;
  const auto first_ending = [&](std::size_t position) {
    return static_cast<std::size_t>(
        std::lower_bound(arcs.begin(), arcs.end(), position,
                         [](const WordArc& arc, std::size_t end) { return arc.end < end; }) -
        arcs.begin());
  };
  // Shrinking first and then growing resets the arcs that end at `kept` or later to none, while
  // those ending earlier keep their forward scores. A single resize would leave old values in
  // place.
  forward_.resize(std::min(forward_.size(), first_ending(kept)));
  forward_.resize(arcs.size());

  if (positions_.empty()) {
    Position& start = positions_.emplace_back();
    start.first_record = 0;
    PathRecord initial;
    initial.parent = kNoRecord;
    records_.push_back(initial);
    if (displayed_) {
      shown_.emplace_back();
      pending_.emplace_back();
    }
    start.lanes[0].push_back(0);
  }
  const zh_realtime::DecodeTerms terms{display, complete, focus, segmentation_prior, dictionary_prior};
  // Counts only the positions filled in this call, not those kept from earlier ones.
  std::size_t binds = 0;
  for (std::size_t q = positions_.size(); q <= positions; ++q) {
    if (auto checked = proof_search::check(token); !checked) return failed(checked.take_error());
    Position& position = positions_.emplace_back();
    // Both marks are taken before the fill adds anything, as a later decode cuts the arrays back
    // to them.
    position.first_record = static_cast<std::uint32_t>(records_.size());
    position.first_prior = carried_ ? carried_->size() : 0;
    Fill fill(*this, domain, terms, token, q);
    if (auto filled = fill.run(first_ending(q), first_ending(q + 1), binds); !filled)
      return failed(filled.take_error());
  }

  zh_realtime::Decoded decoded;
  decoded.arc_forward = forward_;
  decoded.position_best.assign(positions + 1, std::nullopt);
  // The lanes are sorted, so comparing their first records is enough. The terminal position is
  // left out and its entry stays none.
  for (std::size_t p = 0; p < positions; ++p) {
    std::optional<std::uint32_t> best;
    for (const Lane& lane : positions_[p].lanes)
      if (!lane.empty() && (!best || before(lane.front(), *best))) best = lane.front();
    if (best)
      decoded.position_best[p] = zh_realtime::PositionBest{context_of(domain, *best).previous, records_[*best].lm};
  }
  // The test for two arcs also covers a graph with no positions, where the terminal lane holds
  // just the initial record and no sentence results.
  std::vector<std::uint32_t> finished;
  for (const Lane& lane : positions_[positions].lanes)
    for (const std::uint32_t record : lane)
      if (records_[record].arcs >= 2) finished.push_back(record);
  std::stable_sort(finished.begin(), finished.end(), [&](std::uint32_t a, std::uint32_t b) { return before(a, b); });
  if (auto checked = proof_search::check(token); !checked) return failed(checked.take_error());
  for (const std::uint32_t index : finished) {
    const PathRecord& record = records_[index];
    auto path = std::make_shared<zh_realtime::Path>();
    path->arcs = arcs_of(index);
    path->text = text_of(index);
    path->context = context_of(domain, index);
    path->lm_score = record.lm;
    path->rank_score = record.rank;
    path->single_chars = record.single_chars;
    path->mode = record.mode;
    path->flags = record.flags;
    decoded.sentences.push_back(std::move(path));
  }
  decoded.beam_binds = binds;
  return decoded;
}

// Follows each record to its arcs instead of comparing indices, because refused pairs leave gaps
// that differ with the way a state was reached. Slots and cached scores are not compared for the
// same reason; scores are compared by their bits.
bool Lanes::same_as(const Lanes& other) const {
  if (positions_.size() != other.positions_.size()) return false;
  const auto same_record = [&](std::uint32_t a, std::uint32_t b) {
    const PathRecord& x = records_[a];
    const PathRecord& y = other.records_[b];
    return arcs_of(a) == other.arcs_of(b) && std::memcmp(&x.lm, &y.lm, sizeof x.lm) == 0 &&
           std::memcmp(&x.rank, &y.rank, sizeof x.rank) == 0 && x.text == y.text && x.mode == y.mode &&
           x.flags == y.flags && x.single_chars == y.single_chars;
  };
  for (std::size_t p = 0; p < positions_.size(); ++p) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const Lane& a = positions_[p].lanes[lane];
      const Lane& b = other.positions_[p].lanes[lane];
      if (!std::equal(a.begin(), a.end(), b.begin(), b.end(), same_record)) return false;
    }
  }
  return true;
}

}  // namespace ime::zh_decoder
