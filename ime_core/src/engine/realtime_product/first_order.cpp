#include "engine/realtime_product/first_order.h"

#include <algorithm>
#include <utility>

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

bool first_before(std::span<const zh_realtime::WordArc> arcs, const First& a, const First& b) {
  if (const auto order = total_order(a.score, b.score); order != 0) return order > 0;
  const zh_realtime::WordArc& x = arcs[a.arc];
  const zh_realtime::WordArc& y = arcs[b.arc];
  if (x.end != y.end) return x.end > y.end;
  if (const int order = x.text.compare(y.text); order != 0) return order < 0;
  if (const auto order = zh_realtime::WordArc::semantic_cmp(x, y); order != 0) return order < 0;
  return a.arc < b.arc;
}

FirstQueue::FirstQueue(std::span<const zh_realtime::WordArc> arcs, std::vector<First> firsts)
    : heap_(std::move(firsts)) {
  std::make_heap(heap_.begin(), heap_.end(),
                 [&](const First& a, const First& b) { return first_before(arcs, b, a); });
}

First FirstQueue::pop(std::span<const zh_realtime::WordArc> arcs) {
  std::pop_heap(heap_.begin(), heap_.end(),
                [&](const First& a, const First& b) { return first_before(arcs, b, a); });
  const First first = heap_.back();
  heap_.pop_back();
  return first;
}

}  // namespace ime::realtime_product
