#pragma once

#include "base/result.h"

namespace ime::proof_numeric {

// A prior probability mixed with observed counts: the smoothed probability of
// a word under personal evidence. Immutable after construction.
class Posterior {
 public:
  // prior > 0 (a pseudo-count), evidence >= 0, and their rounded sum finite.
  static Result<Posterior> create(double prior, double evidence);

  // (c + prior * p) / denominator in round-to-nearest arithmetic: a score,
  // not a bound. p >= 0, 0 <= c <= evidence; with no evidence p itself.
  Result<double> probability(double p, double c) const;

  double prior() const { return prior_; }
  double evidence() const { return evidence_; }
  double denominator() const { return denominator_; }

 private:
  Posterior(double prior, double evidence, double denominator)
      : prior_(prior), evidence_(evidence), denominator_(denominator) {}

  double prior_;
  double evidence_;
  double denominator_;
};

}  // namespace ime::proof_numeric
