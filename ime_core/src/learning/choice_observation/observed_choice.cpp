/*
 * Pairs a bound path with its score program and compares two such pairs, cheapest test first.
 */
#include "learning/choice_observation/observed_choice.h"

namespace ime::choice_observation {

Result<ObservedChoice> ObservedChoice::create(choice_receipt::NativeChoicePath path, bool comparable,
                                              Program program) {
  if (!path.identity_is_valid()) return fail("unbound retained native path");
  // Taken before the path is moved into the result.
  std::string semantic = path.semantic_identity();
  return ObservedChoice{std::move(program), std::move(path), std::move(semantic), comparable};
}

Result<bool> ObservedChoice::same_semantics(const ObservedChoice& a, const ObservedChoice& b) {
  if (a.semantic != b.semantic) return false;
  IME_TRY_ASSIGN(base_a, a.program.base());
  IME_TRY_ASSIGN(base_b, b.program.base());
  // Bases are exact rationals, so even a last-bit difference separates two choices.
  if (base_a != base_b) return false;
  FeatureCounts features_a;
  FeatureCounts features_b;
  a.program.features(features_a);
  b.program.features(features_b);
  // Counts matter too: using a word twice differs from using it once.
  return features_a == features_b;
}

}  // namespace ime::choice_observation
