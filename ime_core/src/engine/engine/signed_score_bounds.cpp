/*
 * Computes score intervals for a set of words under the user's signed choices: a default per word,
 * a hull per word over the contexts considered, and overrides for single pairs of context and
 * word. It first resolves texts and word weights, then widens each word's delta range by the
 * signed pair entries, and only then asks the envelope for bounds. Later lookups by id rely on the
 * maps filled in the first loop. A failed step or token check returns at once, without a partial
 * result.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "certified/proof_numeric/counter_json.h"
#include "certified/proof_search/check.h"
#include "engine/engine/engine.h"
#include "user/signed_choice/error.h"

namespace ime::engine {
namespace {

using proof_recent::ScoreInterval;

constexpr double kScoreFloor = 1e-12;

// A probability bound no lower than the ceiling; NaN reads as the ceiling.
double bound_above(double p, double ceiling) { return std::isnan(p) ? ceiling : std::max(p, ceiling); }

}  // namespace

Result<proof_source_bounds::SignedScoreBounds> Engine::proof_signed_score_bounds(
    const proof_recent::RecentSource& source, const std::set<std::uint32_t>& words,
    const proof_source_bounds::SignedQueryContext& query, const proof_numeric::Envelope& envelope,
    const ImeQueryToken* token) const {
  const auto start = std::chrono::steady_clock::now();
  const signed_choice::SignedChoiceState& state = zh_choice_state();
  const std::uint64_t vocabulary = source.prior().size();
  const auto text_of = [&](std::uint32_t id) -> Result<std::string_view> {
    // User words carry a marker bit and skip the range test; other ids must lie inside both the
    // source and the lexicon.
    const bool user_word = (id & zh_lattice::kUserWordBit) != 0;
    if (!user_word && (id >= vocabulary || id >= assets().lexicon.word_count()))
      return fail("domain_error: word outside source");
    return zh_word(id);
  };

  std::set<std::optional<std::uint32_t>> contexts = {query.context};
  // Several ids can share one text. Signed choices are looked up by text, so a hit has to reach
  // each id listed under it.
  std::map<std::string_view, std::vector<std::uint32_t>> ids_by_text;
  std::map<std::uint32_t, std::string_view> text_by_id;
  std::map<std::uint32_t, double> word_weight;
  std::map<std::uint32_t, ScoreInterval> delta;
  for (const std::uint32_t id : words) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(text, text_of(id));
    ids_by_text[text].push_back(id);
    text_by_id[id] = text;
    const double ww = state.word(text);
    if (!std::isfinite(ww)) return signed_choice::Error{signed_choice::Error::Kind::kNonFinite, {}, 0};
    word_weight[id] = ww;
    // The range starts as the word weight alone, which stands for contexts that have no pair entry
    // for the word.
    delta[id] = {ww, ww};
    // A word of the set can itself be the previous word, so it is also examined as a context.
    contexts.insert(id);
  }

  // The context's text for the signed state: none for an absent context and
  // the sentence start.
  const auto context_text = [&](std::optional<std::uint32_t> h) -> Result<std::optional<std::string_view>> {
    if (!h || *h == kSentenceStartId) return std::optional<std::string_view>();
    IME_TRY_ASSIGN(text, text_of(*h));
    return std::optional<std::string_view>(text);
  };

  std::uint64_t pair_entries = 0;
  for (const auto& h : contexts) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(h_text, context_text(h));
    if (!h_text) continue;
    for (const auto& [target, weight] : state.pair_entries(*h_text)) {
      const auto targets = ids_by_text.find(target);
      if (targets == ids_by_text.end()) continue;
      // The word weight was computed from the text, so the first id's value serves the other ids
      // of that text too.
      const double ww = word_weight.at(targets->second.front());
      IME_TRY_ASSIGN(d, state.delta_with_word_weight(*h_text, target, ww));
      for (const std::uint32_t id : targets->second) {
        const auto entry = delta.find(id);
        if (entry == delta.end()) return fail("missing signed bound target");
        // The range only grows: with a word weight of 0.5 and pair deltas of 0.2 and 0.9 it ends
        // as [0.2, 0.9].
        entry->second = {std::min(entry->second.lo, d), std::max(entry->second.hi, d)};
        proof_numeric::saturating_add(pair_entries);
      }
    }
  }

  const bool personal = !zh_unigram_counts().empty() || !zh_pair_store().flat().empty();
  // Once personal unigram or pair counts exist, bound_above lifts the upper probability to at
  // least 1, whatever the source says. Without them the ceiling is the floor itself, so a prior of
  // 0.03 stays 0.03 and a prior of 0 becomes 1e-12.
  const double ceiling = personal ? 1.0 : kScoreFloor;
  proof_source_bounds::SignedScoreBounds result;
  proof_recent::ScoreBounds& bounds = result.bounds;
  for (const std::uint32_t w : words) {
    IME_TRY(proof_search::check(token));
    // Ids past the vocabulary, such as user words, have no prior or upper in the source; the 0
    // lets bound_above supply the ceiling.
    const double prior = w < vocabulary ? source.prior()[w] : 0.0;
    const double upper = w < vocabulary ? source.uppers()[w] : 0.0;
    const double ww = word_weight.at(w);
    // The default uses the prior and the word weight alone, while the hull below uses the source's
    // upper value and the whole delta range.
    IME_TRY_ASSIGN(own, envelope.signed_bounds(kScoreFloor, bound_above(prior, ceiling), ww, ww));
    bounds.defaults[w] = {own.first, own.second};
    const ScoreInterval d = delta.at(w);
    IME_TRY_ASSIGN(hull, envelope.signed_bounds(kScoreFloor, bound_above(upper, ceiling), d.lo, d.hi));
    bounds.enclose_global(w, hull.first, hull.second);
    proof_numeric::saturating_add(bounds.log_evaluations, 4);
  }

  for (const auto& h : contexts) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(h_text, context_text(h));
    const bool query_context = h == query.context;
    // Only words with a source row entry or a signed pair entry in this context get an override.
    // Both lookups are limited to the requested words.
    std::set<std::uint32_t> candidates;
    for (const proof_recent::RecentEntry& entry : source.row(h))
      if (words.contains(entry.word)) candidates.insert(entry.word);
    const auto add_targets = [&](std::optional<std::string_view> previous) {
      for (const auto& [target, weight] : state.pair_entries(previous))
        if (const auto ids = ids_by_text.find(target); ids != ids_by_text.end())
          candidates.insert(ids->second.begin(), ids->second.end());
    };
    add_targets(h_text);
    // The query's previous text can differ from the text of its context id, so its pair entries
    // are added as well.
    if (query_context && query.previous_text) add_targets(*query.previous_text);

    for (const std::uint32_t w : candidates) {
      const std::string_view text = text_by_id.at(w);
      IME_TRY_ASSIGN(d1, state.delta(h_text, text));
      // In the query's own context the delta is taken under both the context text and the previous
      // text, and the interval spans the two. Elsewhere d2 stays equal to d1 and the range is a
      // single point.
      double d2 = d1;
      if (query_context) {
        const std::optional<std::string_view> previous =
            query.previous_text ? std::optional<std::string_view>(*query.previous_text) : std::nullopt;
        IME_TRY_ASSIGN(d, state.delta(previous, text));
        d2 = d;
      }
      IME_TRY_ASSIGN(interval, envelope.signed_bounds(kScoreFloor, bound_above(source.upper(h, w), ceiling),
                                                      std::min(d1, d2), std::max(d1, d2)));
      bounds.overrides[{h, w}] = {interval.first, interval.second};
      // The hull from the first pass also receives the override, so both kinds of bound take part
      // in the word's global range.
      bounds.enclose_global(w, interval.first, interval.second);
      proof_numeric::saturating_add(bounds.log_evaluations, 2);
    }
  }

  result.statistics = proof_numeric::CounterJson()
                          .add_nanoseconds("signed_bound_ns", elapsed_nanoseconds(start))
                          .add("signed_query_pair_entries", pair_entries)
                          .add("query_distinct_words", words.size())
                          .finish();
  return result;
}

}  // namespace ime::engine
