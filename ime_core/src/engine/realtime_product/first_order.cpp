/*
 * Scores the first words of a sentence and hands them out best first, putting off scores it may
 * not need. A start transition is prepared once and then scores words from the initial context, by
 * a shorter route when the model allows it. The partial words keep two heaps: streams of unscored
 * words ranked by an upper bound, and words already scored. Asking for the top scores stream heads
 * until the best scored word beats the bounds that remain; a pop then marks that word as handed
 * out.
 */
#include "engine/realtime_product/first_order.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "base/total_order.h"
#include "certified/proof_search/check.h"
#include "engine/zh_joint_lm/joint_lm.h"

namespace ime::realtime_product {

Result<StartTransition> StartTransition::create(QueryDomain& domain, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(slot, domain.lm.prepare(domain.lm.initial_context(), true, token));
  const zh_joint_lm::QueryLm& query = domain.lm.lm().query();
  const zh_joint_lm::PreparedLmContext& context = domain.lm.prepared(slot);
  // The model's own tests for leaving a probability to the n-gram view: a
  // dictionary without evidence counts nothing, a row without evidence (or
  // unconditioned) passes the probability on, and without word or pair
  // weights the static base is the score.
  const bool no_dictionary = !(query.evidence().dictionary()->posterior().evidence() > 0);
  const bool row_passes = context.row->unconditioned() || !(context.row->posterior().evidence() > 0);
  const bool unsigned_words = query.no_word_weights() && context.pair_weights == nullptr;
  return StartTransition(slot, no_dictionary && row_passes && unsigned_words);
}

// The slot points into the domain's prepared contexts, so the call needs the domain that `create`
// was given.
Result<double> StartTransition::operator()(QueryDomain& domain, std::uint32_t word,
                                           const ImeQueryToken* token) const {
  if (!plain_) return domain.lm.transition_at(slot_, word, token);
  IME_TRY(proof_search::check(token));
  const zh_joint_lm::QueryLm& query = domain.lm.lm().query();
  const engine::Engine& engine = query.engine();
  const zh_joint_lm::PreparedLmContext& context = domain.lm.prepared(slot_);
  const auto model =
      context.view->probability_controlled(word, engine.zh_uni_prob(static_cast<std::int32_t>(word)), token);
  if (!model) return fail(proof_search::kCancelled);
  // The row passes the probability on, so the word's text is never read.
  IME_TRY_ASSIGN(personal, query.evidence().probability_with_dictionary_count(*context.row, {}, *model, 0.0));
  return zh_joint_lm::static_base(personal);
}

// Ties on score go to the arc that ends later, then the smaller text, then the semantic order. The
// arc ordinal decides last, so two different arcs never compare as equal.
bool first_before(std::span<const zh_realtime::WordArc> arcs, const First& a, const First& b) {
  if (const auto order = total_order(a.score, b.score); order != 0) return order > 0;
  const zh_realtime::WordArc& x = arcs[a.arc];
  const zh_realtime::WordArc& y = arcs[b.arc];
  if (x.end != y.end) return x.end > y.end;
  if (const int order = x.text.compare(y.text); order != 0) return order < 0;
  if (const auto order = zh_realtime::WordArc::semantic_cmp(x, y); order != 0) return order < 0;
  return a.arc < b.arc;
}

Result<PartialWords> PartialWords::create(const FirstLists& lists, std::span<const std::uint32_t> partial,
                                          std::optional<Bound> bound, std::span<const FirstMember> exceptions,
                                          const std::vector<zh_realtime::WordArc>& arcs,
                                          const FirstScorer& score, const ImeQueryToken* token) {
  PartialWords words;
  words.bound_ = bound;
  // Lists outside `partial` keep an empty state, which later marks them as not taking part.
  words.state_.resize(lists.size());
  for (const std::uint32_t list : partial) {
    const engine::ZhFirstWords& firsts = *lists[list];
    words.state_[list].assign(firsts.arcs.size(), kWaiting);
    // These counts cover words not yet handed out, scored or not, and drop only in `pop`. The mask
    // keeps the low three bits, so a kinds value of 10 counts under 2.
    for (const std::uint8_t kinds : firsts.kinds) ++words.waiting_kinds_[kinds & 7u];
    words.waiting_ += firsts.arcs.size();
  }
  // Without a bound nothing can be put off: each word is scored now, no stream is made, and `top`
  // just reads the scored heap.
  if (!bound) {
    for (const std::uint32_t list : partial) {
      for (std::uint32_t i = 0; i < lists[list]->arcs.size(); ++i) {
        IME_TRY(proof_search::check(token));
        IME_TRY(words.score_member({list, i}, arcs, score));
      }
    }
    return words;
  }
  // Exceptions are scored up front, so their rank never rests on the bound. Each must belong to a
  // partial list, as other lists have no state to index; a repeated one is skipped.
  for (const FirstMember member : exceptions) {
    IME_TRY(proof_search::check(token));
    if (words.state_[member.list][member.index] == kWaiting) IME_TRY(words.score_member(member, arcs, score));
  }
  for (const std::uint32_t list : partial) {
    const engine::ZhFirstWords& firsts = *lists[list];
    // One stream for each table: with 8 arcs and swapped_from at 5 they cover 0 to 4 and 5 to 7.
    // An empty range settles to false and is dropped.
    const auto tables = {std::pair<std::size_t, std::size_t>(0, firsts.swapped_from),
                         std::pair<std::size_t, std::size_t>(firsts.swapped_from, firsts.arcs.size())};
    for (const auto& [from, to] : tables) {
      Stream stream{list, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), 0};
      if (words.settle(lists, stream)) words.streams_.push_back(stream);
    }
  }
  std::make_heap(words.streams_.begin(), words.streams_.end(),
                 [](const Stream& a, const Stream& b) { return a.bound < b.bound; });
  return words;
}

// Moves the stream to its next unscored word and renews its bound, or returns false when it has
// run out. The head's bound stands for the words after it, so keys must not rise within a table.
bool PartialWords::settle(const FirstLists& lists, Stream& stream) const {
  const std::vector<std::uint8_t>& state = state_[stream.list];
  while (stream.next < stream.end && state[stream.next] != kWaiting) ++stream.next;
  if (stream.next == stream.end) return false;
  const engine::ZhFirstWords& firsts = *lists[stream.list];
  // The rank key and the arc's score sum the same terms in another order,
  // which the second margin covers.
  stream.bound = std::max(bound_->log_factor + firsts.keys[stream.next], bound_->floor + firsts.top_score) +
                 2 * zh_realtime::kBoundMargin;
  return true;
}

Status PartialWords::score_member(FirstMember member, const std::vector<zh_realtime::WordArc>& arcs,
                                  const FirstScorer& score) {
  IME_TRY_ASSIGN(first, score(member));
  state_[member.list][member.index] = kScored;
  scored_.push_back({first, member});
  // The comparison is reversed because the heap keeps its largest element in front, which here is
  // the word that goes first.
  std::push_heap(scored_.begin(), scored_.end(),
                 [&](const Scored& a, const Scored& b) { return first_before(arcs, b.first, a.first); });
  return {};
}

Result<std::optional<First>> PartialWords::top(const FirstLists& lists,
                                               const std::vector<zh_realtime::WordArc>& arcs,
                                               const FirstScorer& score, const ImeQueryToken* token) {
  const auto lower = [](const Stream& a, const Stream& b) { return a.bound < b.bound; };
  // A scored word comes next once no waiting word can score as much.
  while (!streams_.empty() &&
         (scored_.empty() || total_order(scored_.front().first.score, streams_.front().bound) <= 0)) {
    // An equal bound also gets here, since a waiting word with the same score could win the
    // tie-break. With a best score of -3.0, a head bounded by -2.5 is scored; once the bounds fall
    // to -3.2 the loop ends.
    IME_TRY(proof_search::check(token));
    std::pop_heap(streams_.begin(), streams_.end(), lower);
    Stream stream = streams_.back();
    streams_.pop_back();
    IME_TRY(score_member({stream.list, stream.next}, arcs, score));
    ++stream.next;
    if (settle(lists, stream)) {
      streams_.push_back(stream);
      std::push_heap(streams_.begin(), streams_.end(), lower);
    }
  }
  if (scored_.empty()) return std::optional<First>();
  return std::optional<First>(scored_.front().first);
}

Result<First> PartialWords::pop(const FirstLists& lists, const std::vector<zh_realtime::WordArc>& arcs,
                                const FirstScorer& score, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(next, top(lists, arcs, score, token));
  // The caller has to know that a word is left; running out here is fatal, not an error to return.
  if (!next) fatal("no partial word is left to hand out");
  std::pop_heap(scored_.begin(), scored_.end(),
                [&](const Scored& a, const Scored& b) { return first_before(arcs, b.first, a.first); });
  const FirstMember member = scored_.back().member;
  scored_.pop_back();
  state_[member.list][member.index] = kHanded;
  --waiting_kinds_[lists[member.list]->kinds[member.index] & 7u];
  --waiting_;
  return *next;
}

bool PartialWords::may_come(const std::function<bool(std::uint8_t kinds)>& wanted) const {
  for (std::uint8_t kinds = 0; kinds < waiting_kinds_.size(); ++kinds)
    if (waiting_kinds_[kinds] > 0 && wanted(kinds)) return true;
  return false;
}

// A word that is scored but not handed out still counts as waiting here.
std::vector<FirstMember> PartialWords::waiting_of(const FirstLists& lists, std::uint32_t word) const {
  std::vector<FirstMember> waiting;
  for (std::uint32_t list = 0; list < state_.size(); ++list) {
    if (state_[list].empty()) continue;
    for (const std::uint32_t i : lists[list]->of_word(word))
      if (state_[list][i] != kHanded) waiting.push_back({list, i});
  }
  return waiting;
}

}  // namespace ime::realtime_product
