/*
 * Answers the model calls of the decoder's cache from two tables that a test fills in, so expected
 * scores can be added up by hand. Single transitions and rectangles read the same score function
 * and therefore agree bit for bit, while separate counters show which way was taken. Calls that
 * take a token check it before they do or count anything.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_search/check.h"
#include "engine/zh_joint_lm/joint_lm.h"

namespace ime::testing {

// A language model with conditional support for the realtime decoder's
// tests: the transition after a context is looked up by its previous word
// (-5 when not listed), and the words a previous word supports are listed.
// Counts every call, so tests can see what the cache saved.
class FakeLm {
 public:
  struct Context {
    zh_joint_lm::JointContext key;
    bool start = false;
  };
  struct Support {
    std::vector<std::uint32_t> supported;
  };

  static constexpr double kUnlisted = -5.0;

  std::map<std::pair<std::optional<std::uint32_t>, std::uint32_t>, double> scores;
  std::map<std::optional<std::uint32_t>, std::vector<std::uint32_t>> support;  // sorted
  int prepared = 0;
  int transitions = 0;
  // Mutable because score_rectangle is const yet has to count its calls.
  mutable int rectangles = 0;

  double score(const Context& context, std::uint32_t word) const {
    // Only the previous word matters: the older word and the start flag have no influence on a
    // score.
    const auto found = scores.find({context.key.previous, word});
    return found == scores.end() ? kUnlisted : found->second;
  }

  Result<Context> prepare_context(const zh_joint_lm::JointContext& key, bool start,
                                  const ImeQueryToken* token) {
    IME_TRY(proof_search::check(token));
    ++prepared;
    return Context{key, start};
  }
  Result<double> prepared_transition(const Context& context, std::uint32_t word, const ImeQueryToken* token) {
    IME_TRY(proof_search::check(token));
    ++transitions;
    return score(context, word);
  }
  Result<Support> prepare_conditional_support(const Context& context, const ImeQueryToken* token) const {
    IME_TRY(proof_search::check(token));
    // A previous word without an entry supports no word at all, which is the default for tests
    // that do not set support.
    const auto found = support.find(context.key.previous);
    return Support{found == support.end() ? std::vector<std::uint32_t>{} : found->second};
  }
  static Result<std::vector<std::uint32_t>> intersect_support(const Support& support,
                                                              std::span<const std::uint32_t> candidates,
                                                              const ImeQueryToken* token) {
    IME_TRY(proof_search::check(token));
    std::vector<std::uint32_t> both;
    // set_intersection needs both ranges in ascending order, so the lists in `support` have to be
    // sorted by the test.
    std::set_intersection(candidates.begin(), candidates.end(), support.supported.begin(),
                          support.supported.end(), std::back_inserter(both));
    return both;
  }
  Result<std::vector<double>> score_rectangle(std::span<const Context* const> contexts,
                                              std::span<const std::uint32_t> words,
                                              const ImeQueryToken* token, unsigned) const {
    IME_TRY(proof_search::check(token));
    ++rectangles;
    std::vector<double> out;
    // Word by word, with the contexts inside: for 3 contexts, the score of word 2 after context 1
    // is at 2 * 3 + 1 = 7, counting from 0.
    for (const std::uint32_t word : words)
      for (const Context* context : contexts) out.push_back(score(*context, word));
    return out;
  }
};

}  // namespace ime::testing
