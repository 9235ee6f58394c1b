/*
 * Adds and removes learned evidence in a user model and keeps its tables bounded.
 * learn_incremental counts words and the pairs between neighbours, learn_zh_word counts one word
 * and can register its reading, and unlearn takes one occurrence back. `mass` is kept as the
 * running total of `uni`, so a change to a count has to reach both. decay_and_prune writes through
 * model_ directly, so its callers call model_mut first.
 */
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "user/user_model/learned_pairs.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

constexpr double kCountCap = 1000;
constexpr double kDecayThreshold = 0.05;
// Pruning starts above the trigger and cuts down to a lower budget, so that a full table is not
// sorted again for every new word.
constexpr std::size_t kWordTrigger = 12000;
constexpr std::size_t kWordBudget = 10000;
constexpr std::size_t kWordFloor = 1024;
constexpr std::size_t kPairTrigger = 30000;
constexpr std::size_t kPairBudget = 24000;

// What one more learning adds to a count: 1, less near the cap, nothing at it.
double learning_step(double count) { return std::fmin(std::fmax(kCountCap - count, 0), 1); }

// One learned occurrence of a word under its key, shown as written.
void count_occurrence(PublishedModel& model, const std::string& key, const std::string& text) {
  double& count = model.uni[key];
  // From 999.5 the step is 0.5 and from 1000 it is 0; adding the step rather than 1 to `mass`
  // keeps it in line with the sum of `uni`.
  const double step = learning_step(count);
  count += step;
  model.mass += step;
  model.display[key] = text;
  model.n += 1;
}

// Words pruning never removes: registered readings and signed targets.
bool is_protected(const PublishedModel& model, const std::string& key) {
  return model.choice.registered_readings.contains(key) || model.choice.signed_state.contains_target(key);
}

// Highest count first, ties by key bytes.
template <class Entry>
void sort_by_count(std::vector<Entry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
}

}  // namespace

void UserModel::decay_and_prune(double decay) {
  PublishedModel& model = *model_;
  std::vector<std::string> removed;
  for (auto& [key, count] : model.uni) count *= decay;
  std::erase_if(model.uni, [&](const auto& entry) {
    if (!(entry.second < kDecayThreshold)) return false;
    removed.push_back(entry.first);
    return true;
  });

  if (model.uni.size() > kWordTrigger) {
    std::size_t protected_count = 0;
    std::vector<std::pair<std::string_view, double>> others;
    for (const auto& [key, count] : model.uni) {
      if (is_protected(model, key))
        ++protected_count;
      else
        others.emplace_back(key, count);
    }
    // With 13000 words, 500 of them protected, 9500 of the other 12500 stay. With 9500 protected
    // the floor raises 500 to 1024, and above 10000 protected the test avoids an unsigned wrap.
    const std::size_t keep =
        std::max(kWordFloor, protected_count > kWordBudget ? 0 : kWordBudget - protected_count);
    if (others.size() > keep) {
      sort_by_count(others);
      // Copied first: the views point into the keys being erased.
      std::vector<std::string> pruned;
      for (std::size_t i = keep; i < others.size(); ++i) pruned.emplace_back(others[i].first);
      for (const auto& key : pruned) model.uni.erase(key);
      removed.insert(removed.end(), pruned.begin(), pruned.end());
    }
  }
  for (const auto& key : removed) model.display.erase(key);

  model.personal_pairs.decay(decay, kDecayThreshold);
  if (model.personal_pairs.flat().size() > kPairTrigger) {
    std::vector<std::pair<std::string, double>> pairs(model.personal_pairs.flat().begin(),
                                                      model.personal_pairs.flat().end());
    sort_by_count(pairs);
    pairs.resize(kPairBudget);
    model.personal_pairs = PersonalPairs::from_flat(PersonalPairs::Flat(pairs.begin(), pairs.end()));
  }

  model.recount_mass();
  // The word counts are final by now, so a Chinese word goes when its entry in `uni` has gone.
  model.zh_words.remove_if([&](const std::string& text) { return !model.uni.contains(text); });
}

void UserModel::keep_within_learning_bounds() {
  if (model_->uni.size() <= kWordTrigger && model_->personal_pairs.flat().size() <= kPairTrigger) return;
  model_mut();
  // A factor of 1 leaves the counts as they are; just the threshold and the size limits act.
  decay_and_prune(1);
}

void UserModel::learn_incremental(const std::vector<std::string>& words,
                                  const std::vector<std::string>& context, double decay) {
  if (words.empty() || model_->incognito) return;
  PublishedModel& model = model_mut();
  // Decay is applied only when no context is passed, so words that continue earlier text do not
  // age the model again.
  if (context.empty() && decay < 1) decay_and_prune(decay);

  std::optional<std::string> previous;
  if (!context.empty()) {
    std::string key = model.key(context.back());
    if (!model.block_list.blocked.contains(key)) previous = std::move(key);
  }
  for (std::size_t at = 0; at < words.size(); ++at) {
    std::string key = model.key(words[at]);
    if (model.block_list.blocked.contains(key)) {
      // Breaks the chain: in a, X, b with X blocked, neither a nor X is paired with b.
      previous.reset();
      continue;
    }
    count_occurrence(model, key, words[at]);
    if (previous && !model.pair_blocked(*previous, key) && learns_pair_into(words, at))
      model.personal_pairs.increment(*previous, key, kCountCap);
    previous = std::move(key);
  }
}

bool UserModel::learn_zh_word(const std::string& text, const std::string& reading, bool register_reading,
                              double time) {
  if (reading.empty() || text.empty() || model_->incognito) return false;
  const std::string key = model_->key(text);
  if (model_->block_list.blocked.contains(key)) return false;
  PublishedModel& model = model_mut();
  count_occurrence(model, key, text);
  if (register_reading) {
    model.zh_words.add(key, reading, 1, time);
    // `insert` tells whether the reading is new for this word; a repeated one goes to `zh_words`
    // again but adds nothing to `choice_words`.
    if (model.choice.registered_readings[key].insert(reading).second)
      model.choice_words.add(key, reading, 0, 0);
  }
  return true;
}

void UserModel::unlearn(const std::vector<std::string>& words) {
  PublishedModel& model = model_mut();
  std::optional<std::string> previous;
  for (std::size_t at = 0; at < words.size(); ++at) {
    std::string key = model.key(words[at]);
    if (const auto entry = model.uni.find(key); entry != model.uni.end()) {
      const double count = entry->second;
      // Takes off what the word really loses: 1 from a count of 2.5, but 0.4 from a count of 0.4,
      // whose entry is then erased.
      model.mass = std::fmax(model.mass - std::fmin(count, 1), 0);
      if (count - 1 > 0) {
        entry->second = count - 1;
        model.zh_words.decrement(key);
      } else {
        model.uni.erase(entry);
        model.display.erase(key);
        model.zh_words.remove(key);
      }
      model.n = std::fmax(model.n - 1, 0);
    }
    // The same test as in learning, so that a pair which learning held back is not reduced here.
    if (previous && learns_pair_into(words, at)) {
      const std::string pair = pair_key(*previous, key);
      if (const auto entry = model.personal_pairs.flat().find(pair);
          entry != model.personal_pairs.flat().end()) {
        if (entry->second - 1 > 0)
          model.personal_pairs.set_flat(pair, entry->second - 1);
        else
          model.personal_pairs.remove(pair);
      }
    }
    previous = std::move(key);
  }
}

}  // namespace ime::user_model
