/*
 * Scores the step to a word after a two-word context: the n-gram probability comes from a cached
 * view, personal evidence may raise it, it is floored and turned into a logarithm, and signed
 * choice weights are added. QueryLm gathers what stays fixed for the query, while ProofLm prepares
 * contexts and words separately and joins them in score_word. A decoder calls prepare_context and
 * then prepared_transition or score_rectangle. The certified search enters through transition and
 * the factor methods, which also check word ids. Both routes share the view cache and the evidence
 * rows.
 */
#include "engine/zh_joint_lm/joint_lm.h"

#include <algorithm>
#include <cmath>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "chinese/zh_lattice/word_arc.h"

namespace ime::zh_joint_lm {
namespace {

namespace zpe = zh_personal_evidence;

// Applied before the logarithm, so a probability of 0 scores ln 1e-12, about -27.6, instead of
// minus infinity.
constexpr double kStaticFloor = 1e-12;

Status check(const ImeQueryToken* token) { return proof_search::check(token); }

// The controlled calls below report a stop as an empty result, and their callers here turn that
// into this error.
Error cancelled() { return Error(proof_search::kCancelled); }

// The text of a previous word: none for the sentence start.
std::optional<std::string> previous_text_of(const engine::Engine& engine,
                                            std::optional<std::uint32_t> previous) {
  // Without a text, context_of looks up no pair weights, so a word after the sentence start gets
  // none.
  if (!previous || *previous == engine::kSentenceStartId) return std::nullopt;
  return std::string(engine.zh_word(*previous));
}

// The word's unigram share of the lexicon; user words (top bit, negative
// as a signed id) have none.
double static_probability(const engine::Engine& engine, std::uint32_t id) {
  return engine.zh_uni_prob(static_cast<std::int32_t>(id));
}

// Whether a context's evidence row lifts the words it counts.
bool lifts_counted_words(const zpe::ZhEvidenceRow& row) {
  // Without evidence the provider's posterior step returns its input unchanged, so counts alone
  // are not enough.
  return !row.counts().empty() && row.posterior().evidence() > 0;
}

// The certified search passes ids of any origin; a lexicon id must name a
// lexicon word. User-word ids and the context markers read as texts.
Status known_word(const engine::Engine& engine, std::optional<std::uint32_t> id) {
  // With 1000 lexicon words, 999 passes and 1000 fails, while an id with the user bit passes
  // whatever its lower bits are. An absent id passes too.
  if (id && (*id & zh_lattice::kUserWordBit) == 0 && *id >= engine.assets().lexicon.word_count())
    return fail(proof_search::kWordId);
  return {};
}

// The candidates, in their order, that an ascending list holds.
Result<std::vector<std::uint32_t>> listed(std::span<const std::uint32_t> candidates,
                                          std::span<const std::uint32_t> ascending,
                                          const ImeQueryToken* token) {
  std::vector<std::uint32_t> kept;
  // Walking the candidates rather than the list keeps their order. The binary search needs
  // `ascending` sorted, or members would be missed silently.
  for (const std::uint32_t candidate : candidates) {
    IME_TRY(check(token));
    if (std::binary_search(ascending.begin(), ascending.end(), candidate)) kept.push_back(candidate);
  }
  return kept;
}

}  // namespace

JointContext JointContext::normalized(const format::Lexicon& lexicon) const {
  JointContext out{std::nullopt, previous};
  // The older word matters only through a trigram row, so without one it is dropped and contexts
  // that differ only there share a key: if neither (5, 9) nor (6, 9) has a row, both become (none,
  // 9). Without a previous word the older one is dropped too.
  if (previous_but_one && previous && lexicon.trigram_idx(*previous_but_one, *previous).found)
    out.previous_but_one = previous_but_one;
  return out;
}

Result<double> static_base(double p) {
  // NaN would pass the test for a negative value and come through std::max unchanged, so it is
  // refused first.
  if (!std::isfinite(p)) return fail(proof_numeric::kNonfinite);
  if (p < 0) return fail(kNegativeStaticProbability);
  return proof_numeric::log_score(std::max(p, kStaticFloor));
}

Result<QueryLm> QueryLm::from_tokens(const engine::Engine& engine, std::span<const std::string> texts,
                                     std::span<const std::string> tokens, const ImeQueryToken* token) {
  IME_TRY(check(token));
  const engine::ZhContextIds ids = engine.zh_context_ids(tokens);
  const JointContext context{ids.far, ids.near};
  IME_TRY(check(token));
  std::optional<std::string> last_token;
  // An empty context, or one that ends in the start marker, leaves no last token, and the first
  // decoded word then gets no pair weight.
  if (!tokens.empty() && tokens.back() != "<s>") last_token = tokens.back();
  const signed_choice::SignedChoiceState& state = engine.zh_choice_state();
  const bool no_word_weights = state.words().empty();
  std::size_t pair_entries = 0;
  // Counts entries, not rows: a previous word with an empty row brings no signed weight.
  for (const auto& [previous, row] : state.pairs()) pair_entries += row.size();
  IME_TRY_ASSIGN(evidence, zpe::ZhEvidenceProvider::create(engine, texts, token));
  // The first flag needs both kinds of weight to be absent, the second only the word weights.
  // score_word takes the second, because it looks at the pair weights of each context itself.
  return QueryLm(std::move(last_token), context, engine, std::move(evidence),
                 no_word_weights && pair_entries == 0, no_word_weights);
}

Result<double> QueryLm::signed_transition(const engine::Engine& engine, bool skip, WordCache& word_cache,
                                          std::optional<std::string_view> previous, double p,
                                          std::uint32_t word) {
  // The base is taken before the skip test, so a bad probability fails even when the weights are
  // skipped.
  IME_TRY_ASSIGN(base, static_base(p));
  if (skip) return base;
  const signed_choice::SignedChoiceState& state = engine.zh_choice_state();
  auto cached = word_cache.find(word);
  // The weight is looked up before the text moves into the cache. A cached weight is not read
  // again, so the cache must not outlive a change of the choice state.
  if (cached == word_cache.end()) {
    std::string text(engine.zh_word(word));
    const double weight = state.word(text);
    cached = word_cache.emplace(word, std::pair{std::move(text), weight}).first;
  }
  IME_TRY_ASSIGN(delta, state.delta_with_word_weight(previous, cached->second.first, cached->second.second));
  return proof_numeric::finite(base + delta);
}

Result<ProofLm> ProofLm::create(const engine::Engine& engine, std::span<const std::string> context,
                                const ImeQueryToken* token) {
  IME_TRY(check(token));
  IME_TRY_ASSIGN(tokens, engine.zh_context_tokens_controlled(context, token));
  return from_tokens(engine, context, tokens, token);
}

Result<ProofLm> ProofLm::from_tokens(const engine::Engine& engine, std::span<const std::string> texts,
                                     std::span<const std::string> tokens, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(query, QueryLm::from_tokens(engine, texts, tokens, token));
  return ProofLm(std::move(query));
}

PreparedWord ProofLm::prepare_word(std::uint32_t id) const {
  const engine::Engine& engine = query_.engine();
  PreparedWord word;
  word.id = id;
  word.text = engine.zh_word(id);
  word.static_probability = static_probability(engine, id);
  word.dictionary_count = query_.evidence().dictionary_count(word.text);
  // When the lookup is skipped the field keeps its 0, so score_word can still add it to a pair
  // weight.
  if (!query_.no_word_weights()) word.word_weight = engine.zh_choice_state().word(word.text);
  return word;
}

// Personal evidence acts on the probability and signed weights on its logarithm, so a weight w
// multiplies the floored probability by e^w. With 0.01 after evidence, a word weight of 0.5 and a
// pair weight of 0.2, the score is about -4.605 + 0.7 = -3.905. The method is static and works
// from its arguments alone, which lets score_rectangle call it from several workers.
Result<double> ProofLm::score_word(const zpe::ZhEvidenceProvider& evidence, bool no_word_weights,
                                   const PreparedLmContext& context, const PreparedWord& word,
                                   const ImeQueryToken* token) {
  const auto model = context.view->probability_controlled(word.id, word.static_probability, token);
  if (!model) return cancelled();
  IME_TRY_ASSIGN(personal, evidence.probability_with_dictionary_count(*context.row, word.text, *model,
                                                                      word.dictionary_count));
  IME_TRY_ASSIGN(base, static_base(personal));
  if (no_word_weights && !context.pair_weights) return base;
  double pair = 0;
  if (context.pair_weights) {
    // A word missing from the row has pair weight 0; it is not an error.
    if (const auto found = context.pair_weights->find(word.text); found != context.pair_weights->end())
      pair = found->second;
  }
  const double signed_part = word.word_weight + pair;
  // Checked apart from the final sum, so that a bad weight is reported as such and not as a failed
  // addition.
  if (!std::isfinite(signed_part)) return fail(kNonfiniteSignedParameter);
  return proof_numeric::finite(base + signed_part);
}

Result<ProofLm::SharedView> ProofLm::view_of(const JointContext& key, const ImeQueryToken* token) const {
  // Keys are compared as given, so an older word that normalized would drop gets an entry of its
  // own.
  if (const auto found = view_cache_.find(key); found != view_cache_.end()) return found->second;
  auto built = query_.engine().zh_probability_context_view_controlled(key.previous_but_one, key.previous,
                                                                      row_cache_, token);
  // Returning before the emplace keeps the cache to finished views; a later call builds again.
  if (!built) return cancelled();
  auto shared = std::make_shared<const zh_probability::ZhProbabilityContextView>(std::move(*built));
  view_cache_.emplace(key, shared);
  return shared;
}

std::shared_ptr<const zh_probability::ZhProbabilityContextView> ProofLm::cached_view(
    const JointContext& key) const {
  const auto found = view_cache_.find(key);
  return found == view_cache_.end() ? nullptr : found->second;
}

Result<PreparedLmContext> ProofLm::context_of(const JointContext& key, bool start,
                                              const ImeQueryToken* token) const {
  IME_TRY(check(token));
  const engine::Engine& engine = query_.engine();
  PreparedLmContext context;
  IME_TRY_ASSIGN(view, view_of(key, token));
  context.view = std::move(view);
  // At the start the query's last token gives the text, whatever the key's previous id is;
  // elsewhere the id gives it.
  context.previous_text = start ? query_.last_token() : previous_text_of(engine, key.previous);
  // This pointer is borrowed, unlike the shared view and row, so a prepared context must not
  // outlive the choice state or a change to it.
  if (context.previous_text) context.pair_weights = engine.zh_choice_state().pair_row(*context.previous_text);
  IME_TRY(check(token));
  IME_TRY_ASSIGN(row,
                 query_.evidence().row(key.previous.has_value(), key.previous.value_or(0), start, token));
  context.row = std::move(row);
  return context;
}

Result<PreparedLmContext> ProofLm::prepare_context(const JointContext& key, bool start,
                                                   const ImeQueryToken* token) {
  return context_of(key, start, token);
}

Result<double> ProofLm::prepared_transition(const PreparedLmContext& context, std::uint32_t word,
                                            const ImeQueryToken* token) {
  IME_TRY(check(token));
  // Only the last word is remembered. That pays when one word is scored after many contexts in a
  // row, while alternating between two words prepares one on every call.
  if (!word_memo_ || word_memo_->id != word) word_memo_ = prepare_word(word);
  IME_TRY_ASSIGN(score, score_word(query_.evidence(), query_.no_word_weights(), context, *word_memo_, token));
  IME_TRY(check(token));
  return score;
}

Result<std::vector<double>> ProofLm::score_rectangle(std::span<const PreparedLmContext* const> contexts,
                                                     std::span<const std::uint32_t> words,
                                                     const ImeQueryToken* token, unsigned workers) const {
  // Each word is prepared once on the calling thread, before the chunks are cut, so the workers
  // share the lookups instead of repeating them.
  std::vector<PreparedWord> prepared;
  prepared.reserve(words.size());
  for (const std::uint32_t id : words) {
    IME_TRY(check(token));
    prepared.push_back(prepare_word(id));
  }
  if (prepared.empty()) return std::vector<double>{};
  const zpe::ZhEvidenceProvider& evidence = query_.evidence();
  const bool no_word_weights = query_.no_word_weights();
  // Workers only read: the provider's evaluators, the views and the rows
  // are immutable during the call.
  auto chunks = ordered_chunks::map(
      std::span<const PreparedWord>(prepared), std::max(workers, 1u),
      [&](std::span<const PreparedWord> chunk) -> Result<std::vector<double>> {
        std::vector<double> scores;
        scores.reserve(chunk.size() * contexts.size());
        // Words outside and contexts inside give the word-major order: counting from 0 with 3
        // contexts, word 2 after context 1 lands at 2 × 3 + 1 = 7.
        for (const PreparedWord& word : chunk) {
          for (const PreparedLmContext* context : contexts) {
            IME_TRY(check(token));
            IME_TRY_ASSIGN(score, score_word(evidence, no_word_weights, *context, word, token));
            scores.push_back(score);
          }
        }
        return scores;
      });
  if (!chunks) return chunks.take_error();
  std::vector<double> scores;
  scores.reserve(prepared.size() * contexts.size());
  // The chunks come back in the order of the words, so joining them end to end keeps that index
  // whatever the number of workers.
  for (const std::vector<double>& chunk : *chunks) scores.insert(scores.end(), chunk.begin(), chunk.end());
  return scores;
}

Result<PreparedLmSupport> ProofLm::prepare_conditional_support(const PreparedLmContext& context,
                                                               const ImeQueryToken* token) const {
  IME_TRY(check(token));
  const engine::Engine& engine = query_.engine();
  PreparedLmSupport support;
  if (context.pair_weights) {
    // A text can name both a lexicon word and a user word. The weight is keyed by text and applies
    // to either, so both ids are taken.
    for (const auto& [text, weight] : *context.pair_weights) {
      IME_TRY(check(token));
      if (const auto id = engine.assets().lexicon.word_id(text)) support.supported.push_back(*id);
      if (const auto index = engine.zh_user_words().id_by_text(text))
        support.supported.push_back(*index | zh_lattice::kUserWordBit);
    }
  }
  // intersect_support walks this list in step with the candidates, which works only on ascending
  // ids.
  std::sort(support.supported.begin(), support.supported.end());
  support.supported.erase(std::unique(support.supported.begin(), support.supported.end()),
                          support.supported.end());
  // The support shares ownership of the view and the row, but only borrows the engine, which must
  // outlive it.
  support.view = context.view;
  support.engine = &engine;
  support.row = context.row;
  IME_TRY(check(token));
  return support;
}

Result<std::vector<std::uint32_t>> ProofLm::intersect_support(const PreparedLmSupport& support,
                                                              std::span<const std::uint32_t> candidates,
                                                              const ImeQueryToken* token) {
  IME_TRY(check(token));
  const auto observed = support.view->observed_intersection_controlled(candidates, token);
  if (!observed) return cancelled();
  std::vector<std::uint32_t> paired;
  // Moves on in whichever list has the smaller id: candidates {3, 7, 9} and supported {7, 8} give
  // {7}. An unsorted list would make it step over matches.
  for (std::size_t i = 0, j = 0; i < candidates.size() && j < support.supported.size();) {
    IME_TRY(check(token));
    if (candidates[i] < support.supported[j]) {
      ++i;
    } else if (support.supported[j] < candidates[i]) {
      ++j;
    } else {
      paired.push_back(candidates[i]);
      ++i;
      ++j;
    }
  }
  auto first = zh_probability::merge_sorted_word_ids_controlled(*observed, paired, token);
  if (!first) return cancelled();
  const zpe::ZhEvidenceRow& row = *support.row;
  // When the row lifts nothing, the observed and paired words are the whole answer and the text
  // lookups below are spared.
  if (!lifts_counted_words(row)) return std::move(*first);

  const engine::Engine& engine = *support.engine;
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const auto is_candidate = [&](std::uint32_t id) {
    return std::binary_search(candidates.begin(), candidates.end(), id);
  };
  std::vector<std::uint32_t> personal;
  // Whichever is shorter is walked: the row's entries or the candidates.
  if (16 * row.counts().size() < candidates.size()) {
    for (const auto& [text, count] : row.counts()) {
      // The counts can still hold masked words, so this walk has to leave them out itself.
      if (row.masks().contains(text)) continue;
      IME_TRY(check(token));
      if (const auto id = lexicon.word_id(text); id && is_candidate(*id)) personal.push_back(*id);
      if (const auto index = engine.zh_user_words().id_by_text(text)) {
        const std::uint32_t id = *index | zh_lattice::kUserWordBit;
        if (is_candidate(id)) personal.push_back(id);
      }
    }
  } else {
    for (const std::uint32_t id : candidates) {
      IME_TRY(check(token));
      // An id past the lexicon names no word. It is passed over here, whereas factor_recent and
      // transition fail on it.
      if ((id & zh_lattice::kUserWordBit) == 0 && id >= lexicon.word_count()) continue;
      if (row.count(engine.zh_word(id)) > 0) personal.push_back(id);
    }
  }
  // The entry walk yields ids in the order of the counts, but the merge needs them ascending.
  std::sort(personal.begin(), personal.end());
  personal.erase(std::unique(personal.begin(), personal.end()), personal.end());
  auto merged = zh_probability::merge_sorted_word_ids_controlled(*first, personal, token);
  if (!merged) return cancelled();
  return std::move(*merged);
}

proof_search::TransitionContext ProofLm::cache_context(proof_search::TransitionContext context) const {
  // Normalising twice changes nothing, so a context that is already normal may be passed.
  const JointContext normal =
      JointContext{context.older, context.previous}.normalized(query_.engine().assets().lexicon);
  return {normal.previous_but_one, normal.previous};
}

Result<proof_search::RecentFactorization> ProofLm::factor_recent(std::optional<std::uint32_t> previous,
                                                                 std::span<const std::uint32_t> candidates,
                                                                 const ImeQueryToken* token) const {
  IME_TRY(check(token));
  const engine::Engine& engine = query_.engine();
  IME_TRY(known_word(engine, previous));
  // The key leaves out the older word and the root flag is false, so view, row and pair weights
  // describe the previous word alone.
  IME_TRY_ASSIGN(context, context_of({std::nullopt, previous}, false, token));
  const auto lower = context.view->factor_recent(token);
  if (!lower) return cancelled();
  proof_search::RecentFactorization factorization;
  factorization.variant = static_cast<std::uint8_t>(lower->kind);
  factorization.head = {lower->weight, lower->floor_factor};
  IME_TRY_ASSIGN(first, listed(candidates, lower->observed, token));
  factorization.first = std::move(first);
  // With no previous word there is no text to find pair weights under, and the second list stays
  // empty.
  if (!previous) return factorization;
  for (const std::uint32_t candidate : candidates) {
    IME_TRY(check(token));
    IME_TRY(known_word(engine, candidate));
    const std::string_view text = engine.zh_word(candidate);
    // The two lists are built independently, so a candidate that the row lists and a pair weight
    // lifts stands in both.
    const bool paired = context.pair_weights && context.pair_weights->contains(text);
    if (paired || (lifts_counted_words(*context.row) && context.row->count(text) > 0))
      factorization.second.push_back(candidate);
  }
  return factorization;
}

Result<std::vector<std::uint32_t>> ProofLm::factor_context(proof_search::TransitionContext context,
                                                           std::uint32_t word,
                                                           std::span<const std::uint32_t> candidates,
                                                           const ImeQueryToken* token) const {
  IME_TRY(check(token));
  const engine::Engine& engine = query_.engine();
  IME_TRY(known_word(engine, context.previous));
  IME_TRY(known_word(engine, word));
  // Taking `word` shifts the window, so context.older plays no part. Context (4, 5) and word 6
  // give the key (5, 6), or (none, 6) when the lexicon has no trigram row for that pair.
  const JointContext next = JointContext{context.previous, word}.normalized(engine.assets().lexicon);
  IME_TRY_ASSIGN(view, view_of(next, token));
  const auto own = view->factor_context(token);
  if (!own) return cancelled();
  return listed(candidates, own->observed, token);
}

Result<double> ProofLm::factor_lower_probability(std::optional<std::uint32_t> context, std::uint32_t word,
                                                 const ImeQueryToken* token) const {
  IME_TRY(check(token));
  const engine::Engine& engine = query_.engine();
  IME_TRY(known_word(engine, context));
  IME_TRY(known_word(engine, word));
  IME_TRY_ASSIGN(view, view_of({std::nullopt, context}, token));
  const auto p = view->probability_controlled(word, static_probability(engine, word), token);
  if (!p) return cancelled();
  return *p;
}

Result<double> ProofLm::transition(proof_search::TransitionContext context, std::uint32_t word, bool root,
                                   const ImeQueryToken* token) const {
  IME_TRY(check(token));
  const engine::Engine& engine = query_.engine();
  // The ids are checked before normalising and the view lookup use them, so a bad one ends in an
  // error before any lookup.
  IME_TRY(known_word(engine, context.older));
  IME_TRY(known_word(engine, context.previous));
  IME_TRY(known_word(engine, word));
  const proof_search::TransitionContext normal = cache_context(context);
  IME_TRY_ASSIGN(prepared, context_of({normal.older, normal.previous}, root, token));
  // The word is prepared anew on each call: this method is const and leaves the one-word memo to
  // prepared_transition.
  IME_TRY_ASSIGN(
      score, score_word(query_.evidence(), query_.no_word_weights(), prepared, prepare_word(word), token));
  IME_TRY(check(token));
  return score;
}

}  // namespace ime::zh_joint_lm
