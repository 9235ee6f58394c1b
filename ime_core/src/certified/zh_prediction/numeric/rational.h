#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include <gmpxx.h>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/scaled/bound.h"

namespace ime::zh_prediction::numeric {

inline constexpr const char* kNegativeMass = "negative_exact_marginal_mass";

// An exact non-negative rational of the certified prediction, always in
// normal form: positive denominator, coprime parts, zero as 0/1, so equal
// parts mean equal values. Values are immutable; every operation runs its
// big-integer steps through the caller's `Arithmetic` (token, bit budget,
// statistics) and returns a new value or an error text.
class Rational {
 public:
  Rational() = default;  // 0/1

  static Rational zero() { return Rational(); }
  static Rational one() { return Rational(1, 1); }

  // n/d reduced; a zero denominator is "exact_zero_denominator".
  static Result<Rational> make(mpz_class numerator, mpz_class denominator, Arithmetic& arithmetic);
  // The value of two base-16 texts of plain digits in either case; empty
  // text, signs and separators are refused.
  static Result<Rational> from_hex(std::string_view numerator_text, std::string_view denominator_text,
                                   Arithmetic& arithmetic);

  const mpz_class& numerator() const { return numerator_; }
  const mpz_class& denominator() const { return denominator_; }
  bool is_zero() const { return sgn(numerator_) == 0; }

  // A copy whose integers are admitted against the budget.
  Result<Rational> copy_exact(Arithmetic& arithmetic) const;
  // {"numerator_hex":"…","denominator_hex":"…"} in lower-case hex.
  std::string json() const;

  Result<std::strong_ordering> compare(const Rational& other, Arithmetic& arithmetic) const;
  // this − other; "negative_exact_marginal_mass" when other is larger.
  Result<Rational> subtract(const Rational& other, Arithmetic& arithmetic) const;
  // The order of this value against mantissa·2^exponent2. Needs no big
  // product unless the bit-length difference of the parts lies within two of
  // the exponent.
  Result<std::strong_ordering> compare_bound(const scaled::Bound& bound, Arithmetic& arithmetic) const;

  // The operations every number type of the prediction offers.
  static Result<Rational> ratio(std::uint64_t numerator, std::uint64_t denominator, Arithmetic& arithmetic);
  static Result<Rational> integer_ratio(const mpz_class& numerator, const mpz_class& denominator,
                                        Arithmetic& arithmetic);
  // The exact value of a finite double at or above zero (-0.0 included).
  static Result<Rational> dyadic(double x, Arithmetic& arithmetic);
  static Result<Rational> plus(const Rational& a, const Rational& b, Arithmetic& arithmetic);
  // Cancels crosswise first, so the products need no reduction afterwards.
  static Result<Rational> times(const Rational& a, const Rational& b, Arithmetic& arithmetic);
  static Result<Rational> quotient(const Rational& a, const Rational& b, Arithmetic& arithmetic);

  friend bool operator==(const Rational& a, const Rational& b) {
    return a.numerator_ == b.numerator_ && a.denominator_ == b.denominator_;
  }

 private:
  // Takes parts already in normal form.
  Rational(mpz_class numerator, mpz_class denominator)
      : numerator_(std::move(numerator)), denominator_(std::move(denominator)) {}

  mpz_class numerator_ = 0;
  mpz_class denominator_ = 1;
};

}  // namespace ime::zh_prediction::numeric
