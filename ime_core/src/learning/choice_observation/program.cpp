/*
 * Evaluates a score program in two ways. The base is an exact rational built from the fixed parts
 * alone, while the native score is a double that mixes in the learned weights and repeats a set
 * order of roundings. Both fail on a value that is not finite, and the features tell which weights
 * the score depends on.
 */
#include "learning/choice_observation/program.h"

#include <cmath>

#include "base/overloaded.h"
#include "certified/proof_numeric/outward.h"

namespace ime::choice_observation {
namespace {

using choice_projection::Rat;
using signed_choice::Feature;
using signed_choice::SignedChoiceState;

// A new entry starts at zero and existing ones grow, so a caller can gather several programs in
// one map. Word "b" after "a", used twice, adds 2 to both the word and the pair.
void count_use(FeatureCounts& counts, const std::string& word, const std::optional<std::string>& previous) {
  ++counts[Feature::word(word)];
  if (previous) ++counts[Feature::pair(*previous, word)];
}

// The learnable weight of one word: its own plus that of the pair with the
// word before it.
Result<double> learned_weight(const SignedChoiceState& weights, const std::string& word,
                              const std::optional<std::string>& previous) {
  const double pair = previous ? weights.get(Feature::pair(*previous, word)) : 0.0;
  return proof_numeric::finite(weights.word(word) + pair);
}

// Rational sums do not round, so unlike in native_score the order of additions has no effect.
Result<Rat> native_base(const NativeProgram& program) {
  Rat sum;
  for (const Step& step : program.steps) {
    IME_TRY_ASSIGN(model, Rat::from_f64(step.model_part));
    sum = add(sum, model);
    IME_TRY_ASSIGN(extra, Rat::from_f64(step.extra_part));
    sum = add(sum, extra);
  }
  for (const terminal_score::TerminalOperation& term : program.terminal.operations()) {
    IME_TRY_ASSIGN(amount, Rat::from_f64(term.amount));
    sum = term.subtract ? sub(sum, amount) : add(sum, amount);
  }
  return sum;
}

Result<Rat> fixed_base(const FixedProgram& program) {
  // The two parts are added as doubles first, as fixed_score does, so the base is the exact value
  // of the rounded sum, not of the separate parts.
  IME_TRY_ASSIGN(fixed, proof_numeric::finite(program.first_fixed + program.second_fixed));
  return Rat::from_f64(fixed);
}

// Each step adds learned weight and model part, then the running path, then the extra part. Double
// addition is not associative, so regrouping these could change the last bits.
Result<NativeScore> native_score(const NativeProgram& program, const SignedChoiceState& weights) {
  double path = 0;
  for (const Step& step : program.steps) {
    IME_TRY_ASSIGN(learned, learned_weight(weights, step.word, step.previous));
    IME_TRY_ASSIGN(with_model, proof_numeric::finite(learned + step.model_part));
    double x = with_model;
    // Without replace, steps worth 2 and 3 end at 5; with it the running path is left out and the
    // last step's 3 remains.
    if (!program.replace) {
      IME_TRY_ASSIGN(accumulated, proof_numeric::finite(path + x));
      x = accumulated;
    }
    IME_TRY_ASSIGN(with_extra, proof_numeric::finite(x + step.extra_part));
    path = with_extra;
  }
  IME_TRY_ASSIGN(total, program.terminal.native(path));
  return NativeScore{path, total};
}

Result<NativeScore> fixed_score(const FixedProgram& program, const SignedChoiceState& weights) {
  // Learned weights are summed on their own and meet the fixed sum only at the end; adding the
  // fixed parts earlier could round differently.
  double learned = 0;
  for (const FeatureUse& use : program.features) {
    IME_TRY_ASSIGN(weight, learned_weight(weights, use.word, use.previous));
    IME_TRY_ASSIGN(sum, proof_numeric::finite(weight + learned));
    learned = sum;
  }
  IME_TRY_ASSIGN(fixed, proof_numeric::finite(program.first_fixed + program.second_fixed));
  IME_TRY_ASSIGN(total, proof_numeric::finite(learned + fixed));
  return NativeScore{total, total};
}

}  // namespace

void Program::features(FeatureCounts& counts) const {
  std::visit(Overloaded{[&](const NativeProgram& program) {
                          for (const Step& step : program.steps) count_use(counts, step.word, step.previous);
                        },
                        [&](const FixedProgram& program) {
                          for (const FeatureUse& use : program.features)
                            count_use(counts, use.word, use.previous);
                        }},
             value);
}

Result<Rat> Program::base() const {
  return std::visit(Overloaded{[](const NativeProgram& program) { return native_base(program); },
                               [](const FixedProgram& program) { return fixed_base(program); }},
                    value);
}

Result<NativeScore> Program::native(const SignedChoiceState& weights) const {
  return std::visit(Overloaded{[&](const NativeProgram& program) { return native_score(program, weights); },
                               [&](const FixedProgram& program) { return fixed_score(program, weights); }},
                    value);
}

}  // namespace ime::choice_observation
