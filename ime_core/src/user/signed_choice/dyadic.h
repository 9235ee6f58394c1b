#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gmpxx.h>

#include "base/big_integer.h"
#include "base/result.h"
#include "user/signed_choice/error.h"

namespace ime::signed_choice {

// An exact signed number k × 2^-1074, k held in `units`. 2^-1074 is the
// smallest binary64 subnormal, so every finite double is a whole number of
// units and sums over writers are exact and order independent.
class Dyadic {
 public:
  // Decimal odd coefficient and power-of-two exponent; zero is ("0", 0).
  struct CanonicalParts {
    std::string coefficient;
    std::int32_t exponent = 0;
    bool operator==(const CanonicalParts&) const = default;
  };

  Dyadic() = default;
  explicit Dyadic(mpz_class units) : units_(std::move(units)) {}

  // Refuses every non-canonical writing of a value (even coefficient, leading
  // zeros, sign of zero, a plus sign) and values of 2^1089 or more.
  static Result<Dyadic, Error> from_canonical_parts(std::string_view coefficient, std::int32_t exponent);
  // The exact value of a finite x; -0 gives zero.
  static Dyadic from_f64(double x);

  // Correctly rounded (nearest, ties to even); NonFinite when the value
  // rounds beyond the largest finite double.
  Result<double, Error> to_f64() const;
  // Valid for every value below 2^2163 units (all accepted values).
  CanonicalParts canonical_parts() const;

  const mpz_class& units() const { return units_; }
  bool is_zero() const { return sgn(units_) == 0; }

  friend Dyadic operator+(const Dyadic& a, const Dyadic& b) { return Dyadic(mpz_class(a.units_ + b.units_)); }
  friend Dyadic operator-(const Dyadic& a, const Dyadic& b) { return Dyadic(mpz_class(a.units_ - b.units_)); }
  friend bool operator==(const Dyadic& a, const Dyadic& b) { return a.units_ == b.units_; }

 private:
  mpz_class units_;
};

using ime::small_u64;

}  // namespace ime::signed_choice
