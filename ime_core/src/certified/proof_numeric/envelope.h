#pragma once

#include <utility>
#include <vector>

#include "base/result.h"

namespace ime::proof_numeric {

// Proven bounds on the absolute error of log_score, one per |binary
// exponent|, and the interval operations built on them. Built once and
// shared read-only; only `errors` is read by other operations, the scalars
// are the intermediate bounds it was derived from.
struct Envelope {
  static constexpr std::size_t kEntries = 1075;

  std::vector<double> errors;
  double argument_bound = 0;
  double argument_error = 0;
  double argument_square_bound = 0;
  double horner_gamma = 0;
  double horner_error = 0;
  double square_error = 0;
  double argument_propagation = 0;
  double truncation_error = 0;
  double series_error = 0;
  double series_bound = 0;

  static Result<Envelope> create();

  // errors[|E(x)|] of a positive finite x.
  Result<double> error(double x) const;
  // (lo, hi) with lo <= ln t <= hi for every t in [a, b].
  Result<std::pair<double, double>> bounds(double a, double b) const;
  // Bounds of ln t + delta for t in [a, b] and delta in [c, d].
  Result<std::pair<double, double>> signed_bounds(double a, double b, double c, double d) const;
};

}  // namespace ime::proof_numeric
