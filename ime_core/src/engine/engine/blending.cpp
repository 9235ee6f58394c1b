/*
 * Mixes a base score with the user's learned words and the recent words. blend_with_root gives
 * each source a weight, takes both weights off the base and adds the scores from user_score and
 * cache_score. A ZhPersonalRoot, when given, supplies the context in place of the caller's and
 * masks words.
 */
#include "engine/engine/engine.h"

#include <algorithm>

#include "user/user_model/personal_pairs.h"

namespace ime::engine {
namespace {

double count_of(const std::unordered_map<std::string, double>& counts, const std::string& key) {
  const auto found = counts.find(key);
  return found == counts.end() ? 0.0 : found->second;
}

bool in_set_of(const std::unordered_map<std::string, std::unordered_set<std::string>>& map,
               const std::string& context, const std::string& word) {
  const auto found = map.find(context);
  return found != map.end() && found->second.contains(word);
}

// The shared shape of the fallback user score and the cache score: the
// word's share of the total, or twice the pair's share after the last
// context token when that is larger and the block list allows the pair.
double counted_score(const SideTables& side, const std::unordered_map<std::string, double>& words,
                     const std::unordered_map<std::string, double>& pairs, double total, double smoothing,
                     std::string_view word, std::span<const std::string> context) {
  const std::string key(word);
  if (side.block_entries.contains(key)) return 0.0;
  const double denominator = total + smoothing;
  // With a total of 20 and smoothing 10, a word counted 3 times gets 3/30 = 0.1. A pair counted
  // twice gets 2*2/30, about 0.133, and wins.
  const double unigram = count_of(words, key) / denominator;
  if (context.empty()) return unigram;
  const std::string& previous = context.back();
  if (in_set_of(side.block_pairs, previous, key)) return unigram;
  const double pair = 2 * count_of(pairs, user_model::pair_key(previous, word)) / denominator;
  return std::max(pair, unigram);
}

}  // namespace

double Engine::user_score(std::string_view word, std::span<const std::string> context) const {
  if (const user_model::UserModel* model = user()) {
    if (context.empty()) return model->score(word);
    return model->score(word, context.back());
  }
  const FallbackCounts& personal = runtime().personal;
  if (personal.learned == 0) return 0.0;
  return counted_score(assets().side, personal.words, personal.pairs.flat(), personal.total, 10, word,
                       context);
}

double Engine::cache_score(std::string_view word, std::span<const std::string> context) const {
  const RecencyCache& recent = runtime().cache;
  if (recent.total == 0) return 0.0;
  return counted_score(assets().side, recent.words, recent.pairs, recent.total, 5, word, context);
}

// Starts from the same counts as the weights in blend_with_root, so the two should change
// together.
bool Engine::blends_personal_evidence() const {
  const user_model::UserModel* model = user();
  const double learned = model ? model->model().n : runtime().personal.learned;
  return learned > 0 || (cache_gamma_ > 0 && runtime().cache.total > 0);
}

double Engine::blend_with_root(double base, std::string_view word, std::span<const std::string> context,
                               const ZhPersonalRoot* root) const {
  const user_model::UserModel* model = user();
  const double learned = model ? model->model().n : runtime().personal.learned;
  double user_weight = 0;
  if (learned > 0) {
    if (assets().zh) {
      const double total = model ? model->model().mass : runtime().personal.total;
      // With Chinese assets the weight grows with the evidence: a total of 20 gives 0.15, and it
      // approaches 0.3 without reaching it.
      user_weight = 0.3 * total / (total + 20);
    } else {
      user_weight = 0.3;
    }
  }
  const double cache_weight = cache_gamma_ > 0 && runtime().cache.total > 0 ? cache_gamma_ : 0;
  if (user_weight == 0 && cache_weight == 0) return base;

  double result = (1 - user_weight - cache_weight) * base;
  if (user_weight > 0) {
    double user_part = 0;
    if (!root) {
      // Without a root the caller's own context applies.
      user_part = user_score(word, context);
    } else if (!root->global_masks.contains(word)) {
      // A globally masked word keeps a user part of 0 while its base is still scaled down, so it
      // loses score. A word masked only for the context is scored on its own, without the pair.
      if (root->history_context && !root->context_masks.contains(word))
        user_part = user_score(word, std::span<const std::string>(&*root->history_context, 1));
      else
        user_part = user_score(word, {});
    }
    result += user_weight * user_part;
  }
  if (cache_weight > 0)
    result += cache_weight * (root ? zh_root_cache_score(word, *root) : cache_score(word, context));
  return result;
}

// Applies the same two masks as the user part, but with the root's cache context, which is
// separate from its history context.
double Engine::zh_root_cache_score(std::string_view word, const ZhPersonalRoot& root) const {
  if (root.global_masks.contains(word)) return 0.0;
  if (!root.cache_context || root.context_masks.contains(word)) return cache_score(word, {});
  return cache_score(word, std::span<const std::string>(&*root.cache_context, 1));
}

}  // namespace ime::engine
