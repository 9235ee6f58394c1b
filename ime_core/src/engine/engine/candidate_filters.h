#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/format/lexicon.h"
#include "data/zh_probability/probability_row.h"

namespace ime::engine {

class Engine;

// Candidate scoring and filtering that completion and prediction share. A
// text missing from a score map reads as 0.

using TextScores = std::unordered_map<std::string, double>;
using TextSet = std::unordered_set<std::string>;

// What a Chinese prediction mixes into each candidate's score.
struct ZhCandidateMix {
  const format::Lexicon& lexicon;
  const zh_probability::ZhProbabilityContext& context;
  // Words continuing the context.
  const TextScores& continuations;
  // The user's own counts, their mass, and the total the model's share is
  // taken of; ignored while the mass is not above 0.
  const TextScores& personal;
  double personal_mass = 0.0;
  double model_total = 0.0;
  // The recency cache's scores, their mass, how much they weigh and what the
  // rest is normalised by; ignored while the mass is not above 0.
  const TextScores& recent;
  double recent_mass = 0.0;
  double recent_weight = 0.0;
  double normaliser = 0.0;
};

// The score of a Chinese prediction candidate: the larger of its
// continuation value and the context's probability (a lexicon word only),
// mixed with the user's counts and then with the recency cache. None unless
// the score is above 0; a score that is not a number is none.
std::optional<std::pair<std::string, double>> zh_predict_candidate_score(std::string_view text,
                                                                         const ZhCandidateMix& mix);

// An n-gram successor `key` with score `score` as a candidate after the
// typed `prefix`: the rest of the key after the prefix, unless the key does
// not begin with it, the engine's or the attached model's block list blocks
// the rest (alone or after `context`), it is not in `wanted`, or the score
// is not a finite number above 0.
std::optional<std::pair<std::string, double>> predict_successor_filter(std::string_view key, double score,
                                                                       std::string_view prefix,
                                                                       const Engine& engine,
                                                                       std::string_view context,
                                                                       const TextSet& wanted);

// Whether the set holds the text and the text is not the excluded one.
bool complete_set_filter(std::string_view text, const TextSet& set, std::optional<std::string_view> excluded);

}  // namespace ime::engine
