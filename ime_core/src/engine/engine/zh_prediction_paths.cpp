// Chinese prediction: the steps a count lexicon adds to the common pipeline,
// and the whole prediction of a lexicon of probability coefficients.

#include "engine/engine/zh_prediction_paths_p.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/fatal.h"
#include "base/total_order.h"
#include "user/user_model/user_model.h"

namespace ime::engine {
namespace {

using Scores = std::unordered_map<std::string, double>;
using TextSet = std::set<std::string, std::less<>>;

// What the personal evidence weighs against the model: the model's scores
// count as this many observed pairs.
constexpr double kPersonalPrior = 7.0 / 3.0;

// Null without an attached user model, so callers must test the result before using it.
const user_model::PublishedModel* published(const Engine& engine) {
  const user_model::UserModel* user = engine.user();
  return user != nullptr ? &user->model() : nullptr;
}

bool block_word(const EngineAssets& assets, std::string_view word) {
  return assets.side.block_words.contains(std::string(word));
}

// The language model's probability of a word after the context; 0 for a
// text that is no lexicon word.
class ModelProbability {
 public:
  ModelProbability(const Engine& engine, const zh_probability::ZhProbabilityContext& context)
      : engine_(engine), context_(context) {}

  double of_id(std::uint32_t id) const {
    return context_.probability(id, engine_.zh_uni_prob(static_cast<std::int32_t>(id)));
  }
  double of(std::string_view word) const {
    // A text outside the lexicon gets 0, so excluded phrases that are no lexicon words take no
    // probability mass away later.
    const std::optional<std::uint32_t> id = engine_.assets().lexicon.word_id(word);
    return id ? of_id(*id) : 0.0;
  }

 private:
  // Both members are references, so the engine and the context must outlive this object.
  const Engine& engine_;
  const zh_probability::ZhProbabilityContext& context_;
};

// Everything the source prediction never offers: what the personal root
// withholds after the context, every block-list text of the engine and of
// the user model, and the candidates the user rejected.
TextSet exclusions(const Engine& engine, const ZhPersonalRoot& root) {
  TextSet excluded = root.global_masks;
  excluded.insert(root.context_masks.begin(), root.context_masks.end());
  excluded.insert(root.context_blocks.begin(), root.context_blocks.end());
  // The root's global masks can hold these texts already; the set absorbs the repeats.
  excluded.insert(engine.assets().side.block_entries.begin(), engine.assets().side.block_entries.end());
  if (const user_model::PublishedModel* model = published(engine))
    excluded.insert(model->block_list.blocked.begin(), model->block_list.blocked.end());
  const std::set<std::string>& rejected = engine.zh_choice_model().rejected_candidates;
  excluded.insert(rejected.begin(), rejected.end());
  return excluded;
}

// The words the context's rows hold a term for, most probable first (the
// smaller id first on a tie), at most `count`, none excluded or improbable.
std::vector<std::uint32_t> row_words(const Engine& engine,
                                     const zh_probability::ZhProbabilityContext& context,
                                     const ModelProbability& p_lm, const TextSet& excluded,
                                     std::uint32_t count) {
  const format::Lexicon& lexicon = engine.assets().lexicon;
  // A set, so a word found in both the context row and the lower row is scored once.
  std::set<std::uint32_t> ids;
  const auto collect = [&](const zh_probability::ZhProbabilityRow& row) {
    for (const auto& [id, term] : row.probabilities) {
      // A malformed row may name an id past the vocabulary; it has no text.
      if (id < lexicon.word_count()) ids.insert(id);
    }
  };
  collect(context.context_row);
  if (context.lower) collect(*context.lower);

  std::vector<std::pair<std::uint32_t, double>> scored;
  for (const std::uint32_t id : ids) {
    if (excluded.contains(lexicon.word(id))) continue;
    const double p = p_lm.of_id(id);
    // The test also fails for NaN, which would break the strict ordering the sort below relies on.
    if (p > 0) scored.emplace_back(id, p);
  }
  const auto better = [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  // Capped at the number of scored words, since the sort's middle iterator must not pass the end.
  const std::size_t kept = std::min<std::size_t>(scored.size(), count);
  std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(), better);
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < kept; ++i) out.push_back(scored[i].first);
  return out;
}

// The recent words with a positive cache score against the root, while the
// cache is used and holds anything.
Scores recent_words(const Engine& engine, const ZhPersonalRoot& root, const TextSet& excluded) {
  Scores recent;
  const RecencyCache& cache = engine.runtime().cache;
  // Written as negated comparisons so that a NaN gamma or total also counts as an unused cache.
  if (!(engine.cache_gamma() > 0) || !(cache.total > 0)) return recent;
  const auto offer = [&](const std::string& word) {
    // A word can be both in the cache's word table and in the root's row; the lookup keeps it from
    // being scored twice.
    if (excluded.contains(word) || recent.contains(word)) return;
    const double score = engine.zh_root_cache_score(word, root);
    if (std::isfinite(score) && score > 0) recent.emplace(word, score);
  };
  for (const auto& [word, count] : cache.words) offer(word);
  for (const auto& [word, count] : root.cache_row) offer(word);
  return recent;
}

double value_in(const Scores& scores, const std::string& word) {
  const auto found = scores.find(word);
  return found == scores.end() ? 0.0 : found->second;
}

}  // namespace

void zh_rescale_base(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates) {
  const EngineAssets& assets = engine.assets();
  const format::Lexicon& lexicon = assets.lexicon;
  // Reads the last token without a check, so tokens must not be empty. A last token that is no
  // lexicon word leaves the scores unscaled.
  const std::optional<std::uint32_t> last = lexicon.word_id(tokens.back());
  if (last && !candidates.empty()) {
    std::uint64_t successors = 0;
    if (const auto rows = lexicon.bigram(*last)) {
      for (const format::Row& row : *rows) successors += row.value;
    }
    const double s = static_cast<double>(successors);
    // The factor stays between 0 and 1. A word counted 10 times with 8 successors gives 8 / 10 =
    // 0.8, and 12 successors give 12 / 12 = 1. The 1.0 keeps the divisor above zero when both
    // counts are 0.
    const double factor = s / std::max({static_cast<double>(lexicon.unigram(*last)), s, 1.0});
    candidates.update_scores([factor](std::string_view, double score) { return score * factor; });
  }
  // Continuations come in after the scaling, so the factor does not shrink them. Block words go
  // last, so a continuation cannot bring one back.
  for (const auto& [word, value] : engine.zh_word_continuations(tokens)) candidates.raise_owned(word, value);
  for (const std::string& word : assets.side.block_words) candidates.erase(word);
}

void zh_filter(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates) {
  const EngineAssets& assets = engine.assets();
  const user_model::PublishedModel* model = published(engine);
  const std::string* last = tokens.empty() ? nullptr : &tokens.back();
  // Computed once here because the predicate below runs for every candidate. The engine's tables
  // are asked with the words themselves, the user model's with their keys.
  const std::string last_key = model != nullptr && last != nullptr ? model->key(*last) : std::string();
  candidates.erase_if([&](std::string_view word) {
    if (block_word(assets, word)) return true;
    if (last != nullptr && engine.pair_blocked(*last, word)) return true;
    if (model == nullptr) return false;
    const std::string key = model->key(word);
    return model->block_list.block_word.contains(key) ||
           (last != nullptr && model->pair_blocked(last_key, key));
  });
}

void zh_personal_blend(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates) {
  if (tokens.empty()) return;
  const EngineAssets& assets = engine.assets();
  const user_model::PublishedModel* model = published(engine);
  if (model != nullptr && !(model->n > 0)) return;
  const std::string& last = tokens.back();
  // zh_pair_store returns the user model's pairs when one is attached, so the lookup must then use
  // that model's key for the token; the runtime pairs are looked up with the token itself.
  const std::string previous = model != nullptr ? model->key(last) : last;
  const user_model::PersonalPairs::Row* row = engine.zh_pair_store().exact_row(previous);
  if (row == nullptr) return;

  // Only pairs whose word the pipeline kept count: a blocked or filtered
  // word adds no evidence.
  std::vector<std::pair<std::string_view, double>> listed;
  double total = 0;
  for (const auto& [word, count] : *row) {
    if (block_word(assets, word) || engine.pair_blocked(last, word)) continue;
    if (model != nullptr &&
        (model->block_list.block_word.contains(word) || model->pair_blocked(previous, word)))
      continue;
    // The total covers only words that are still candidates, so the shares added below are shares
    // of evidence that can really be placed.
    if (!candidates.contains(word)) continue;
    listed.emplace_back(word, count);
    total += count;
  }
  // Leaving before the scaling keeps the scores untouched when there is no evidence to make up for
  // the reduction.
  if (!(total > 0)) return;
  // With counts 2 and 1 the total is 3 and the denominator 16/3. All scores are multiplied by
  // 7/16, and the two words gain 0.375 and 0.1875. Scores that summed to 1 still do: 0.4375 +
  // 0.5625.
  const double denominator = total + kPersonalPrior;
  // All scores shrink first, listed or not; the loop after this adds the counts' shares. It can
  // dereference score_of because listed holds only words found among the candidates.
  candidates.update_scores(
      [&](std::string_view, double score) { return score * kPersonalPrior / denominator; });
  for (const auto& [word, count] : listed)
    candidates.set(word, *candidates.score_of(word) + count / denominator);
}

void zh_cache_blend(const Engine& engine, std::span<const std::string> tokens, CandidateMap& candidates) {
  const double gamma = engine.cache_gamma();
  if (!(gamma > 0) || !(engine.runtime().cache.total > 0)) return;
  // The map does not change between the passes, so both visit the words in
  // the same order.
  std::vector<double> recent;
  std::vector<double> scores;
  for (const auto& [word, entry] : candidates) {
    recent.push_back(engine.cache_score(word, tokens));
    scores.push_back(entry.score);
  }
  // The recent scores are read again by index below, so they are not moved, unlike the plain
  // scores.
  const double recent_sum = ascending_sum(recent);
  if (!(recent_sum > 0)) return;
  const double score_sum = ascending_sum(std::move(scores));
  std::size_t i = 0;
  candidates.update_scores([&](std::string_view, double score) {
    // With gamma 0.25, scores 3 and 1 and recent scores 0 and 2, the results are 0.75 * 0.75 =
    // 0.5625 and 0.75 * 0.25 + 0.25 = 0.4375, which sum to 1. If all scores are 0, only the cache
    // part remains.
    const double share = score_sum > 0 ? score / score_sum : 0.0;
    return (1 - gamma) * share + gamma * recent[i++] / recent_sum;
  });
}

// Works in three stages: prepare the root, the probability context and the exclusions; pool
// candidate words from every source; then score each word from the model, the personal counts and
// the recent words. The masses that scale these sources are computed before the scoring loop, from
// the same filtered tables the loop reads.
Result<CandidateList, QueryCancelled> zh_source_prediction(const Engine& engine,
                                                           std::span<const std::string> normalised,
                                                           std::span<const std::string> tokens,
                                                           std::uint32_t count, const ImeQueryToken* token) {
  if (count == 0) return CandidateList{};
  const EngineAssets& assets = engine.assets();
  const format::Lexicon& lexicon = assets.lexicon;

  // The preparations run without the token: the query's own token is
  // checked between the stages instead.
  std::optional<ZhPersonalRoot> made_root = engine.zh_personal_root_controlled(normalised, nullptr);
  // With a null token nothing can cancel, so a missing root means a broken invariant, not a state
  // to report to the caller.
  if (!made_root) fatal("uncancellable prediction root");
  const ZhPersonalRoot root = std::move(*made_root);
  const ZhContextIds ids = engine.zh_context_ids(tokens);
  ZhRowCache rows;
  auto made_context = engine.zh_probability_context_controlled(ids.far, ids.near, rows, nullptr);
  if (!made_context.ok()) fatal("uncancellable probability-context preparation");
  const zh_probability::ZhProbabilityContext context = std::move(made_context).value();
  const ModelProbability p_lm(engine, context);
  const TextSet excluded = exclusions(engine, root);
  if (cancelled(token)) return QueryCancelled{};

  const Scores continuations = engine.zh_word_continuations(tokens);
  Scores personal;
  for (const auto& [word, value] : root.history_row) {
    // Filtered before the mass is taken, so excluded words do not dilute the shares of the others.
    if (!excluded.contains(word)) personal.emplace(word, value);
  }
  const Scores recent = recent_words(engine, root, excluded);

  std::unordered_set<std::string> candidates;
  for (const std::uint32_t id : row_words(engine, context, p_lm, excluded, count))
    candidates.emplace(lexicon.word(id));
  if (cancelled(token)) return QueryCancelled{};
  // Counts words taken from the general order, even those already in the set. The pass thus offers
  // up to count unexcluded words of its own, which fills the list when the context's rows hold
  // little.
  std::uint32_t ordered = 0;
  for (const std::uint32_t id : assets.word_order()) {
    if (ordered == count) break;
    const std::string_view word = lexicon.word(id);
    if (excluded.contains(word)) continue;
    candidates.emplace(word);
    ++ordered;
  }
  for (const auto& [word, value] : continuations) candidates.insert(word);
  for (const auto& [word, value] : personal) candidates.insert(word);
  for (const auto& [word, value] : recent) candidates.insert(word);
  // The continuations went in unfiltered, so the exclusions are applied once more to the whole
  // pool.
  for (const std::string& word : excluded) candidates.erase(word);
  if (cancelled(token)) return QueryCancelled{};

  // The probability mass the exclusions take from the model, and what the
  // continuations add above it.
  std::vector<double> taken;
  for (const std::string& word : excluded) taken.push_back(p_lm.of(word));
  std::vector<double> added;
  for (const auto& [word, value] : continuations) {
    // Only the excess over the model counts, since the model's own part is already in the total: a
    // continuation of 0.3 for a word with probability 0.1 adds 0.2. This agrees with the scoring
    // below, which takes the larger of the two.
    if (!excluded.contains(word)) added.push_back(std::max(value - p_lm.of(word), 0.0));
  }
  // If the excluded words take 0.1 and the continuations add 0.2, the kept mass is 0.9 + 0.2 =
  // 1.1. The clamp keeps the first part from going below 0.
  const double kept_mass =
      std::max(1 - ascending_sum(std::move(taken)), 0.0) + ascending_sum(std::move(added));
  const double personal_mass = Engine::zh_probability_mass(personal);
  const double recent_mass = Engine::zh_probability_mass(recent);
  // The personal mix below already divides by the kept mass, so its result needs no second
  // division; without personal evidence the cache mix has to do it.
  const double model_share = personal_mass > 0 ? 1.0 : kept_mass;
  const double gamma = engine.cache_gamma();
  if (cancelled(token)) return QueryCancelled{};

  std::vector<ScoredView> scored;
  for (const std::string& word : candidates) {
    const double continuation = value_in(continuations, word);
    const double p = p_lm.of(word);
    // A NaN probability falls back to the continuation value, which is 0 for a word that has none.
    double b = std::isnan(p) ? continuation : std::max(continuation, p);
    if (personal_mass > 0) {
      const double own = value_in(personal, word);
      // With an own count of 2, a personal mass of 3, a model value of 0.2 and a kept mass of 1,
      // this gives (2 + 7/3 * 0.2) / (7/3 + 3) = 0.4625. When no model mass is left, the personal
      // share stands alone, which avoids dividing by 0.
      b = kept_mass > 0 ? (own + kPersonalPrior * b / kept_mass) / (kPersonalPrior + personal_mass)
                        : own / personal_mass;
    }
    // Runs after the personal mix, so the cache is weighed against model and personal evidence
    // together. With gamma 0.2, a recent score of 1 in a mass of 4 and a share of 0.5, the result
    // is 0.05 + 0.4 = 0.45.
    if (recent_mass > 0) {
      const double share = model_share > 0 ? b / model_share : 0.0;
      b = gamma * value_in(recent, word) / recent_mass + (1 - gamma) * share;
    }
    // Drops words that no source supports, and NaN as well, so the list can come out shorter than
    // count.
    if (b > 0) scored.emplace_back(word, b);
  }
  // The pool can hold more than count words because each source added its own, so the cut comes
  // only after all are scored on one scale.
  keep_best(scored, count);
  if (cancelled(token)) return QueryCancelled{};
  return to_candidates(scored);
}

}  // namespace ime::engine
