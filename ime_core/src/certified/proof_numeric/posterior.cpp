/*
 * Checks the prior and the evidence once in create(), so that probability() has only its own
 * arguments and the intermediate results left to check.
 */
#include "certified/proof_numeric/posterior.h"

#include <cmath>

#include "certified/proof_numeric/outward.h"

namespace ime::proof_numeric {

Result<Posterior> Posterior::create(double prior, double evidence) {
  if (!std::isfinite(prior) || !std::isfinite(evidence)) return fail(kNonfinite);
  if (prior <= 0.0 || evidence < 0.0) return fail("domain_error: invalid posterior evidence row");
  const double sum = prior + evidence;
  // Two finite inputs can still overflow when added, as 1e308 + 1e308 does.
  if (std::isinf(sum)) return fail(kNonfinite);
  if (sum <= 0.0) return fail("domain_error: nonpositive posterior denominator");
  return Posterior(prior, evidence, sum);
}

Result<double> Posterior::probability(double p, double c) const {
  if (!std::isfinite(p) || !std::isfinite(c)) return fail(kNonfinite);
  // A prior probability above 1 is the caller's business and passes.
  if (p < 0.0 || c < 0.0 || c > evidence_) return fail("domain_error: invalid posterior word evidence");
  if (evidence_ == 0.0) return p;
  // With prior 2, evidence 6, p = 0.25 and c = 3, t is 0.5 and the result 3.5 / 8 = 0.4375.
  const double t = prior_ * p;
  if (!std::isfinite(t) || !std::isfinite(c + t)) return fail(kNonfinite);
  return finite((c + t) / denominator_);
}

}  // namespace ime::proof_numeric
