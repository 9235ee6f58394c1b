/*
 * Decides which candidate words survive and with what score. A Chinese prediction goes through the
 * model, personal and recency steps in that order, each working on the score the one before left.
 * A successor must pass the prefix, block list and wanted tests before its remainder is returned.
 */
#include "engine/engine/candidate_filters.h"

#include <algorithm>
#include <cmath>

#include "certified/zh_personal_evidence/evidence_row.h"
#include "engine/engine/engine.h"

namespace ime::engine {
namespace {

double score_of(const TextScores& scores, const std::string& text) {
  const auto found = scores.find(text);
  return found == scores.end() ? 0.0 : found->second;
}

template <class Set>
bool holds(const Set& set, const std::string& text) {
  return set.find(text) != set.end();
}

}  // namespace

std::optional<std::pair<std::string, double>> zh_predict_candidate_score(std::string_view text,
                                                                         const ZhCandidateMix& mix) {
  using zh_personal_evidence::kPersonalPriorWeight;
  const std::string key(text);
  double p = 0.0;
  if (const std::optional<std::uint32_t> word = mix.lexicon.word_id(text)) {
    // The lower bound of 1 keeps a lexicon with a zero total from dividing by zero.
    const double unigram = static_cast<double>(mix.lexicon.unigram(*word)) /
                           static_cast<double>(std::max<std::uint64_t>(mix.lexicon.uni_total(), 1));
    p = mix.context.probability(*word, unigram);
  }
  const double continuation = score_of(mix.continuations, key);
  double s = std::isnan(p) ? continuation : std::max(continuation, p);
  if (mix.personal_mass > 0) {
    const double personal = score_of(mix.personal, key);
    // With personal 3, personal_mass 5, s 2 and model_total 8 this gives (3 + 0.25 * W) / (W + 5),
    // W being the prior weight, so a larger personal mass leaves the model less say.
    s = mix.model_total > 0 ? (personal + (s / mix.model_total) * kPersonalPriorWeight) /
                                  (kPersonalPriorWeight + mix.personal_mass)
                            : personal / mix.personal_mass;
  }
  if (mix.recent_mass > 0) {
    const double rest = mix.normaliser > 0 ? s / mix.normaliser : 0.0;
    // A recent score of 2 in a mass of 4 at weight 0.5, with s 0.3 and normaliser 0.6, gives 0.25
    // + 0.5 * 0.5 = 0.5. A normaliser of 0 drops the earlier score entirely.
    s = score_of(mix.recent, key) * mix.recent_weight / mix.recent_mass + (1 - mix.recent_weight) * rest;
  }
  // Negated rather than written as s <= 0, which a NaN would pass.
  if (!(s > 0)) return std::nullopt;
  return std::pair{key, s};
}

std::optional<std::pair<std::string, double>> predict_successor_filter(std::string_view key, double score,
                                                                       std::string_view prefix,
                                                                       const Engine& engine,
                                                                       std::string_view context,
                                                                       const TextSet& wanted) {
  if (!key.starts_with(prefix)) return std::nullopt;
  // Key "abcd" after prefix "ab" leaves "cd"; the block and wanted tests look at this remainder,
  // not at the key.
  const std::string rest(key.substr(prefix.size()));
  const SideTables& side = engine.assets().side;
  if (holds(side.block_entries, rest)) return std::nullopt;
  if (const auto after = side.block_pairs.find(std::string(context));
      after != side.block_pairs.end() && holds(after->second, rest))
    return std::nullopt;
  if (const user_model::UserModel* user = engine.user()) {
    // The user's pairs are looked up by the model's own key for the context, the engine's by the
    // context text itself.
    const user_model::PublishedModel& model = user->model();
    if (model.block_list.block_word.contains(rest) || model.pair_blocked(model.key(context), rest))
      return std::nullopt;
  }
  if (!holds(wanted, rest) || !std::isfinite(score) || !(score > 0)) return std::nullopt;
  return std::pair{rest, score};
}

bool complete_set_filter(std::string_view text, const TextSet& set,
                         std::optional<std::string_view> excluded) {
  return holds(set, std::string(text)) && (!excluded || text != *excluded);
}

}  // namespace ime::engine
