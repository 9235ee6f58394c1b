// A decoder's first words, the words from the first key: those that reach
// the end are scored at once and make the whole-input explanations; the
// partial words are handed out best first as the page pulls them, each
// made into an arc and scored only when that order needs it.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "data/zh_probability/probability_row.h"
#include "engine/realtime_product/canonical_arcs.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/initial_priors.h"
#include "engine/zh_realtime/transition_bound.h"

namespace ime::realtime_product {
namespace {

using zh_lattice::proof_display::DisplayTransducer;
using zh_realtime::WordArc;

// The best first word shows a little below 1, under a whole sentence.
constexpr double kFirstScale = 0.98;

Status check(const ImeQueryToken* token) { return proof_search::check(token); }

// The words of the list that the context's own rows list: the view scores
// them by the rows, above the back-off the bound takes for every other word.
Result<std::vector<std::uint32_t>> listed_by_rows(const zh_probability::ZhProbabilityContextView& view,
                                                  const engine::ZhFirstWords& list,
                                                  const ImeQueryToken* token) {
  // Equal ids are dropped by looking only at the last one kept, which relies on `by_word` placing
  // the arcs of one word side by side: ids 5, 5, 9 become 5, 9.
  std::vector<std::uint32_t> ids;
  ids.reserve(list.by_word.size());
  for (const std::uint32_t i : list.by_word)
    if (ids.empty() || ids.back() != list.arcs[i].id) ids.push_back(list.arcs[i].id);
  auto listed = view.observed_intersection_controlled(ids, token);
  // Every failure of the lookup is passed on as a cancellation.
  if (!listed) return fail(proof_search::kCancelled);
  std::vector<std::uint32_t> members;
  // The rows name words, but the caller needs arcs, so each listed id is widened again to all its
  // arcs in the list. A word with two arcs gives two members.
  for (const std::uint32_t id : *listed)
    for (const std::uint32_t i : list.of_word(id)) members.push_back(i);
  return members;
}

}  // namespace

// Turns a waiting word into an arc and scores it as its start transition plus the arc's own score.
// The arc goes to the end of `first_arcs_`, so the size before the push is its index: with 7 arcs
// made, the next is 7. `start_transition_` must be set before the first call.
Result<First> Decoder::score_first(FirstMember member, const ImeQueryToken* token) {
  const engine::ZhFirstWords& list = *first_words_[member.list];
  const zh_lattice::WordArc& arc = list.arcs[member.index];
  const std::size_t index = first_arcs_.size();
  // The arc's number is the list's base plus the word's canonical rank, so unlike the index it
  // does not depend on when the word is scored.
  first_arcs_.push_back(canonical_arc(*engine_, arc, index,
                                      first_numbers_[member.list] + list.canonical_rank(member.index),
                                      raw_offsets_[arc.start], raw_offsets_[arc.end]));
  // Pushed in step with `first_arcs_`, so that one index serves both vectors; input_witness reads
  // the syllables by the arc's index.
  first_arc_syllables_.push_back(arc.pieces);
  IME_TRY_ASSIGN(transition, (*start_transition_)(domain_, arc.id, token));
  IME_TRY_ASSIGN(score, proof_numeric::finite(transition + arc.score));
  return First{index, score};
}

// Finds the words whose start score the back-off bound does not cover, to be scored at once by
// PartialWords. The row lookup is done once per list: a list that is still the same object at the
// next call takes its members from `first_exceptions_`.
Result<std::vector<FirstMember>> Decoder::first_bound_exceptions(const StartTransition& transition,
                                                                 std::span<const std::uint32_t> partial,
                                                                 const ImeQueryToken* token) {
  const zh_probability::ZhProbabilityContextView& view = *domain_.lm.prepared(transition.slot()).view;
  std::vector<FirstMember> exceptions;
  // Without rows to list any word there can be no exceptions. This return leaves
  // `first_exceptions_` as it was.
  if (view.skip || (!view.lower && view.context_row.mode == zh_probability::RowMode::kAbsent))
    return exceptions;
  FirstExceptions found;
  for (const std::uint32_t list : partial) {
    IME_TRY(check(token));
    const std::shared_ptr<const engine::ZhFirstWords>& words = first_words_[list];
    const std::vector<std::uint32_t>* known = nullptr;
    // Lists are matched by pointer, not by content. `known` points into `first_exceptions_`, which
    // is replaced at the end, so its members are copied rather than moved out.
    if (first_exceptions_ != nullptr) {
      for (const auto& [kept, members] : first_exceptions_->lists)
        if (kept == words) known = &members;
    }
    std::vector<std::uint32_t> members;
    if (known != nullptr) {
      members = *known;
    } else {
      IME_TRY_ASSIGN(listed, listed_by_rows(view, *words, token));
      members = std::move(listed);
    }
    for (const std::uint32_t i : members) exceptions.push_back({list, i});
    found.lists.emplace_back(words, std::move(members));
  }
  // What the next key keeps are the lists of this one.
  if (first_exceptions_ != nullptr) *first_exceptions_ = std::move(found);
  return exceptions;
}

// Scores the whole-input words, sets up the waiting partial words, fixes the scale of the display
// weights, and only then builds candidates. The order matters: first_candidate reads
// `first_scale_`, and add_partial appends behind the wholes in `firsts_`.
Status Decoder::prepare_firsts(std::size_t clean_length, const ImeQueryToken* token) {
  const engine::Engine& engine = *engine_;
  const zh_realtime::Graph& graph = *domain_.graph;
  IME_TRY_ASSIGN(transition, StartTransition::create(domain_, token));
  // Set before any word is scored, since score_first dereferences it.
  start_transition_ = transition;
  const FirstScorer score = first_scorer(token);
  std::vector<First> whole_firsts;
  std::vector<std::uint32_t> partial;
  for (std::uint32_t list = 0; list < first_words_.size(); ++list) {
    IME_TRY(check(token));
    const std::size_t end = first_words_[list]->span.second;
    // Lists that cannot be part of a full reading of the input are left out of both groups. The
    // range test stands first so that the two lookups after it see only positions within the
    // graph.
    if (end > graph.positions() || raw_offsets_[end] < 0 || !graph.terminal_reachable(end)) continue;
    // Only the list's index is noted here. With the terminal at 6, a list ending at 4 waits as
    // partial, while each word of a list ending at 6 is scored below.
    if (end < terminal()) {
      partial.push_back(list);
      continue;
    }
    for (std::uint32_t i = 0; i < first_words_[list]->arcs.size(); ++i) {
      IME_TRY(check(token));
      IME_TRY_ASSIGN(first, score_first({list, i}, token));
      whole_firsts.push_back(first);
    }
  }
  // The code below relies on this order: the first unswapped whole found is also the best one, and
  // `front()` is the best of all.
  std::sort(whole_firsts.begin(), whole_firsts.end(),
            [&](const First& a, const First& b) { return first_before(first_arcs_, a, b); });

  // Where nothing personal applies at the start, the partial words wait
  // unscored behind the bound of the start context's back-off.
  std::optional<PartialWords::Bound> bound;
  std::vector<FirstMember> exceptions;
  using Bounds = zh_realtime::TransitionBounds<zh_joint_lm::ProofLm>;
  // If either condition fails, or there is no log factor, `bound` stays empty and PartialWords
  // scores every partial word at once, which costs more but gives the same order.
  if (transition.plain() && !domain_.every_pair) {
    if (const auto factor = Bounds::log_factor(domain_.lm.prepared(transition.slot()))) {
      IME_TRY_ASSIGN(floor, Bounds::floor_score());
      bound = PartialWords::Bound{*factor, floor};
      IME_TRY_ASSIGN(found, first_bound_exceptions(transition, partial, token));
      exceptions = std::move(found);
    }
  }
  IME_TRY_ASSIGN(partials,
                 PartialWords::create(first_words_, partial, bound, exceptions, first_arcs_, score, token));
  unpulled_ = std::move(partials);

  // The scale is the best first word that is not swapped, else the best;
  // partial words are pulled only as far as they may come before it.
  const auto unswapped = [&](const First& first) {
    return (first_arcs_[first.arc].flags & zh_realtime::kSwappedFlag) == 0;
  };
  const auto best_whole = std::find_if(whole_firsts.begin(), whole_firsts.end(), unswapped);
  std::vector<First> ahead;
  std::optional<double> scale;
  // Say the best unswapped whole scores -4. Partial words at -2 (swapped) and -3 (unswapped) are
  // both popped and the scale is -3; had the first been at -5, it would stay waiting and the scale
  // would be -4. Without an unswapped whole, popping goes on to the first unswapped partial word
  // or until none is left.
  while (!unpulled_.empty()) {
    IME_TRY(check(token));
    IME_TRY_ASSIGN(top, unpulled_.top(first_words_, first_arcs_, score, token));
    // `top` leaves the word in place, so one that does not come before the best whole is still
    // waiting for a later pull.
    if (best_whole != whole_firsts.end() && !first_before(first_arcs_, *top, *best_whole)) break;
    IME_TRY_ASSIGN(popped, unpulled_.pop(first_words_, first_arcs_, score, token));
    ahead.push_back(popped);
    if (unswapped(popped)) {
      scale = popped.score;
      break;
    }
  }
  if (!scale && best_whole != whole_firsts.end()) scale = best_whole->score;
  // Reached only when every whole and every partial word is swapped. Both groups are in order, so
  // the better of their two heads is the best first word.
  if (!scale && !whole_firsts.empty())
    scale = ahead.empty() || first_before(first_arcs_, whole_firsts.front(), ahead.front())
                ? whole_firsts.front().score
                : ahead.front().score;
  if (!scale && !ahead.empty()) scale = ahead.front().score;
  first_scale_ = scale.value_or(0);

  std::vector<Explanation> wholes;
  std::set<std::string, std::less<>> unmarked;
  std::set<std::string, std::less<>> all;
  for (std::size_t index = 0; index < whole_firsts.size(); ++index) {
    IME_TRY(check(token));
    const First& first = whole_firsts[index];
    const WordArc& arc = first_arcs_[first.arc];
    // Texts are collected before the rejection test, so a rejected word still counts for
    // `complete_score_`. For a clean length of 0 or 1 both sets stay empty.
    if (clean_length > 1) {
      all.emplace(arc.text);
      if ((arc.flags & zh_realtime::kSwappedFlag) == 0) unmarked.emplace(arc.text);
    }
    // A rejected word gets no explanation but keeps its place in `whole_firsts`, so the index held
    // by each WholeOrigin stays valid for `firsts_`.
    if (engine.zh_candidate_rejected(arc.text)) continue;
    IME_TRY_ASSIGN(candidate, first_candidate(first, token));
    const auto terminal_terms =
        whole_terminal_score(engine, layout_, arc.exact, arc.mode, arc.flags, *arc.reading, arc.text, false);
    IME_TRY_ASSIGN(rank, terminal_terms.native(first.score));
    wholes.push_back({std::move(candidate), WholeOrigin{index}, rank, first.score, arc.flags, arc.mode});
  }
  // The terminal terms can change the order of the wholes, so they are sorted again by their own
  // ranks; WholeOrigin still points to the first-word order.
  sort_explanations(wholes);
  wholes_ = std::move(wholes);
  complete_score_ = std::make_shared<const zh_realtime::CompleteScore>(std::move(unmarked), std::move(all));
  // Marks the border inside `firsts_`: wholes before it, partial words appended after it. The size
  // is read before the vector is moved away.
  whole_firsts_ = whole_firsts.size();
  firsts_ = std::move(whole_firsts);
  partials_.clear();
  // These words were popped above and will not come from `unpulled_` again, so they are added
  // here, in the order they were popped.
  for (const First& first : ahead) IME_TRY(add_partial(first, token));
  return {};
}

// The weight is 0.98 at the scale's score and falls off exponentially below it: one less gives
// 0.98 × e^-1, about 0.36. A swapped word can score above the scale, and the cap at 1 keeps it at
// 0.98.
Result<zh_lattice::ZhCand> Decoder::first_candidate(const First& first, const ImeQueryToken* token) const {
  const WordArc& arc = first_arcs_[first.arc];
  IME_TRY_ASSIGN(display, DisplayTransducer::whole(traditional(), arc.text, token));
  return zh_lattice::ZhCand{std::move(display), *arc.reading, std::nullopt,
                            kFirstScale * std::min(1.0, std::exp(first.score - first_scale_)),
                            static_cast<std::uint64_t>(arc.raw_end)};
}

// The word enters `firsts_` even when it is rejected, so ordered_firsts still sees it; only
// `partials_` passes it over.
Status Decoder::add_partial(const First& first, const ImeQueryToken* token) {
  const WordArc& arc = first_arcs_[first.arc];
  const std::size_t index = firsts_.size();
  firsts_.push_back(first);
  if (engine_->zh_candidate_rejected(arc.text)) return {};
  IME_TRY_ASSIGN(candidate, first_candidate(first, token));
  partials_.push_back({std::move(candidate), index, first.score, arc.exact, arc.flags, arc.mode});
  return {};
}

// Pulls until one more partial word can be shown. Rejected words are popped on the way without
// ending the loop, so false means that none is left, not that one was refused.
Result<bool> Decoder::pull_partial(const ImeQueryToken* token) {
  const std::size_t shown = partials_.size();
  const FirstScorer score = first_scorer(token);
  while (partials_.size() == shown && !unpulled_.empty()) {
    IME_TRY(check(token));
    IME_TRY_ASSIGN(first, unpulled_.pop(first_words_, first_arcs_, score, token));
    IME_TRY(add_partial(first, token));
  }
  return partials_.size() > shown;
}

Status Decoder::pull_all_partials(const ImeQueryToken* token) {
  while (true) {
    IME_TRY_ASSIGN(pulled, pull_partial(token));
    if (!pulled) return {};
  }
}

// A text may be both a lexicon word and a user word, so both ids are looked up; the user word's
// carries `kUserWordBit`. A text known to neither adds nothing. With `clean`, swapped and inexact
// arcs are left out.
std::vector<FirstMember> Decoder::unpulled_with_text(std::span<const std::string> texts, bool clean) const {
  std::vector<FirstMember> found;
  const auto add = [&](std::uint32_t word) {
    for (const FirstMember member : unpulled_.waiting_of(first_words_, word)) {
      const zh_lattice::PathFlags& flags = first_words_[member.list]->arcs[member.index].flags;
      if (!clean || (!flags.swapped && !flags.inexact)) found.push_back(member);
    }
  };
  for (const std::string& text : texts) {
    if (const auto id = engine_->assets().lexicon.word_id(text)) add(*id);
    if (const auto index = engine_->zh_user_words().id_by_text(text)) add(*index | zh_lattice::kUserWordBit);
  }
  return found;
}

Result<std::vector<First>> Decoder::ordered_firsts(const ImeQueryToken* token) {
  // Must come before the iterators are taken: pulling appends to `firsts_`, which can move its
  // storage.
  IME_TRY(pull_all_partials(token));
  const auto before = [&](const First& a, const First& b) { return first_before(first_arcs_, a, b); };
  // Wholes and partial words are each in order already.
  const auto partial_begin = firsts_.begin() + static_cast<std::ptrdiff_t>(whole_firsts_);
  std::vector<First> ordered;
  ordered.reserve(firsts_.size());
  // Partial words were appended in the order they were popped, so one linear merge is enough. On a
  // tie the whole comes first.
  std::merge(firsts_.begin(), partial_begin, partial_begin, firsts_.end(), std::back_inserter(ordered),
             before);
  return ordered;
}

}  // namespace ime::realtime_product
