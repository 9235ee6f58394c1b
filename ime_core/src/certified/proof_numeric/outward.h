#pragma once

#include <cstdint>

#include "base/result.h"

// Double-precision steps rounded outward by one unit, so that the exact value
// of a correctly rounded operation is bounded from above or below. The
// arithmetic itself runs in the default rounding mode; the outward step is
// taken afterwards on the bit pattern.
namespace ime::proof_numeric {

inline constexpr const char* kNonfinite = "domain_error: nonfinite operation/certificate";
inline constexpr const char* kNegativeProduct = "domain_error: negative outward product";
inline constexpr const char* kInvalidQuotient = "domain_error: invalid outward quotient";
inline constexpr const char* kNonpositiveFactor = "domain_error: nonpositive denominator factor";
inline constexpr const char* kNonpositiveDenominator = "domain_error: nonpositive denominator";
inline constexpr const char* kLogDomain = "domain_error: log needs positive finite f64";

// x when it is neither an infinity nor a NaN.
Result<double> finite(double x);

// The next double above x; always moves, also from zero of either sign
// (to +2^-1074).
Result<double> up(double x);
// The next double below x; zero of either sign gives -2^-1074.
Result<double> down(double x);

Result<double> add_up(double a, double b);
// Both factors must be non-negative.
Result<double> mul_up(double a, double b);
// a non-negative, b positive.
Result<double> div_up(double a, double b);
// Lower bound of a positive product; serves denominators, which must stay
// positive.
Result<double> mul_down(double a, double b);
// Upper bound of base^n by n outward products.
Result<double> power_up(double base, std::uint64_t n);

// The integer E with 2^E <= x < 2^(E+1) of a positive finite x; |E| <= 1074.
int binary_exponent(double x);

}  // namespace ime::proof_numeric
