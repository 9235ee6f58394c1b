/*
 * Chooses the source of personal pair and word counts: the attached user model if there is one,
 * otherwise the runtime state, never both merged.
 */
#include "engine/engine/engine.h"

namespace ime::engine {

const user_model::PersonalPairs& Engine::zh_pair_store() const {
  if (const user_model::UserModel* model = user()) return model->model().personal_pairs;
  return runtime().personal.pairs;
}

const std::unordered_map<std::string, double>& Engine::zh_unigram_counts() const {
  if (const user_model::UserModel* model = user()) return model->model().uni;
  return runtime().personal.words;
}

}  // namespace ime::engine
