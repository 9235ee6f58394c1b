#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "certified/terminal_score/terminal_score.h"
#include "learning/choice_projection/rat.h"
#include "user/signed_choice/feature.h"
#include "user/signed_choice/signed_choice_state.h"

namespace ime::choice_observation {

// One word of a decoded path.
struct Step {
  std::string word;
  std::optional<std::string> previous;  // the word before it; none at the start
  double model_part = 0;                // the language model's share of the step
  double extra_part = 0;                // the arc's bonus
};

// A decoded path's score: per step its learnable features plus fixed
// parts, accumulated, then the terminal terms.
struct NativeProgram {
  terminal_score::TerminalScore terminal;
  std::vector<Step> steps;
  // Each step's value replaces the running score instead of adding to it
  // (a whole-word path, scored as one word).
  bool replace = false;
};

// One learnable word of a fixed program, with the word before it.
struct FeatureUse {
  std::string word;
  std::optional<std::string> previous;
};

// A score of learnable features plus two fixed parts. The decoder makes
// three kinds of it; learning treats them alike.
struct FixedProgram {
  std::vector<FeatureUse> features;
  double first_fixed = 0;
  double second_fixed = 0;
};

// How often a program uses each learnable feature.
using FeatureCounts = std::map<signed_choice::Feature, std::int64_t>;

// A program's binary64 score under signed weights: the path's score and the
// score with the terminal terms applied (the same for a fixed program).
struct NativeScore {
  double path = 0;
  double total = 0;
};

// The score program of a candidate path: which learnable weights it uses and
// what it adds to them. It gives the decoder's score bit for bit under any
// weights, and the fixed part exactly.
struct Program {
  std::variant<NativeProgram, FixedProgram> value;

  // Adds one count per use: each word's feature and, after a previous word,
  // the pair's.
  void features(FeatureCounts& counts) const;
  // The exact sum of the fixed parts; fails on a part that is not finite.
  Result<choice_projection::Rat> base() const;
  // The decoder's binary64 score, in the decoder's order of additions;
  // "domain_error: nonfinite operation/certificate" when a step is not
  // finite.
  Result<NativeScore> native(const signed_choice::SignedChoiceState& weights) const;
  // The same under the signed weights of an engine's choice model.
  template <class ChoiceEngine>
  requires requires(const ChoiceEngine& engine) {
    { engine.zh_choice_state() } -> std::convertible_to<const signed_choice::SignedChoiceState&>;
  }
  Result<NativeScore> native(const ChoiceEngine& engine) const { return native(engine.zh_choice_state()); }
};

}  // namespace ime::choice_observation
