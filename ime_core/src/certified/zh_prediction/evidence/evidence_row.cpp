#include "certified/zh_prediction/evidence/evidence_row.h"

#include "base/fatal.h"

namespace ime::zh_prediction::evidence {

EvidenceRow EvidenceRow::create(mpz_class denominator, mpz_class static_numerator, Extra extra) {
  // Weights are read as ratios over the denominator, and a zero entry would
  // make an otherwise neutral row look personal.
  if (sgn(denominator) <= 0) fatal("evidence row denominator is not positive");
  if (sgn(static_numerator) < 0) fatal("evidence row static numerator is negative");
  for (const auto& [word, value] : extra) {
    if (sgn(value) <= 0) fatal("evidence row holds a word without extra weight");
  }
  return EvidenceRow(std::move(denominator), std::move(static_numerator), std::move(extra));
}

}  // namespace ime::zh_prediction::evidence
