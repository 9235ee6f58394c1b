#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/result.h"
#include "certified/proof_numeric/envelope.h"
#include "certified/proof_numeric/posterior.h"

namespace ime::proof_numeric {

// Upper bounds of natural logarithms of the mass a transition can still give
// to words it has not enumerated.
struct Factors {
  // Mass that a factor still scales; absent = none.
  std::optional<double> active;
  // Support that remains for continuations; absent = none.
  std::optional<double> continuation;

  // Slot by slot the larger present value (a NaN loses to a number).
  Factors merge(const Factors& other) const;
  // Present values finite; `active` never without `continuation`.
  Result<Factors> validate() const;

  bool operator==(const Factors&) const = default;
};

// What a weight does to the active part.
struct FactorScale {
  enum class Kind { kOne, kZero, kLog };
  Kind kind = Kind::kOne;
  // For Log: an upper bound of the weight's logarithm, added to the active part.
  double log_bound = 0;

  static FactorScale one() { return {Kind::kOne, 0}; }
  static FactorScale zero() { return {Kind::kZero, 0}; }
  static FactorScale log(double v) { return {Kind::kLog, v}; }

  bool operator==(const FactorScale&) const = default;
};

// A factor ready to be applied to any Factors pair.
struct PreparedUnseen {
  // Upper bound of the log of an extra share going with the continuation support.
  std::optional<double> extra;
  FactorScale scale;

  Result<Factors> apply(const Factors& factors) const;

  bool operator==(const PreparedUnseen&) const = default;
};

// A factor that multiplies unseen mass, before preparation.
struct UnseenFactor {
  enum class Kind { kNone, kWeight, kCountModel };
  Kind kind = Kind::kNone;
  // Weight: the fixed weight in [0, 1]; CountModel: the model's own weight.
  double weight = 0;
  // CountModel: the weight used where the model's own weight is zero.
  double fallback = 0;

  static UnseenFactor none() { return {Kind::kNone, 0, 0}; }
  static UnseenFactor fixed_weight(double w) { return {Kind::kWeight, w, 0}; }
  static UnseenFactor count_model(double weight, double fallback) { return {Kind::kCountModel, weight, fallback}; }
};

// Turns factors into guaranteed upper bounds in the logarithmic domain. Borrows
// the envelope's table, which must outlive it; counts its logarithms, so one
// thread uses it at a time.
class FactorEnvelope {
 public:
  static Result<FactorEnvelope> create(const Envelope& envelope);

  // Upper bound of ln x. Counted also when x is refused.
  Result<double> natural_upper(double x);
  Result<FactorScale> scale(double w);
  // Probabilities at or below 10^-12 leave `extra` absent.
  Result<PreparedUnseen> from_probability(double p, double offset);
  Result<PreparedUnseen> prepare(const UnseenFactor& factor);
  Result<PreparedUnseen> prepare_posterior(const Posterior& posterior);
  // One upper bound of the whole pair; absent without continuation support.
  Result<std::optional<double>> complete(const Factors& factors) const;

  std::span<const double> errors() const { return errors_; }
  double max_error() const { return max_error_; }
  double log_floor() const { return log_floor_; }
  std::uint64_t evaluations() const { return evaluations_; }

 private:
  FactorEnvelope(std::span<const double> errors, double max_error)
      : errors_(errors), max_error_(max_error) {}

  std::span<const double> errors_;
  double max_error_;
  // ln 10^-12: what complete() charges the continuation support for the
  // probabilities too small to be passed to the logarithm.
  double log_floor_ = -27.631021115928547;
  std::uint64_t evaluations_ = 0;
};

}  // namespace ime::proof_numeric
