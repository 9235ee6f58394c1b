/*
 * Evaluates rows held as finished estimates in hash maps, chaining a context's two rows through
 * the shared `context_probability`.
 */
#include "data/zh_probability/probability_row.h"

#include "data/zh_probability/back_off_p.h"

namespace ime::zh_probability {

double ZhProbabilityRow::probability(std::uint32_t word, double base) const {
  const auto it = probabilities.find(word);
  if (mode == RowMode::kInterpolate) return base * weight + (it != probabilities.end() ? it->second : 0.0);
  return it != probabilities.end() ? it->second : base;
}

double ZhProbabilityContext::probability(std::uint32_t word, double base) const {
  const auto estimate = [word](const ZhProbabilityRow& row, double x) -> Result<double, QueryCancelled> {
    return row.probability(word, x);
  };
  // The lambda above never returns a cancellation, so the result holds a number and can be
  // unwrapped unchecked.
  return detail::context_probability(lower.get(), context_row, skip, direct, base, estimate).value();
}

}  // namespace ime::zh_probability
