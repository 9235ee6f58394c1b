#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <optional>

#include <gmpxx.h>

namespace tolv::core {

// A decimal number of at most 38 significant digits times 10^exponent, the
// exponent within -128...127. Every operation rounds its exact result to 38
// digits, halves away from zero; a result too small for that keeps the digits
// at and above 10^-128 (gradual underflow). A result with no such digit left,
// or too large for the range, is not-a-number, which every later operation
// keeps.
class Decimal38 {
 public:
  static constexpr int kDigits = 38;
  static constexpr int kMinExponent = -128;
  static constexpr int kMaxExponent = 127;

  Decimal38() = default;  // zero
  static Decimal38 integer(long value);
  static Decimal38 notANumber();
  // Plain decimal text: optional "-", digits with at most one "."; nothing else.
  static std::optional<Decimal38> parse(std::string_view text);

  bool isNaN() const { return nan_; }
  bool isZero() const { return !nan_ && mantissa_ == 0; }
  bool isNegative() const { return !nan_ && mantissa_ < 0; }

  Decimal38 operator-() const;
  friend Decimal38 operator+(const Decimal38& a, const Decimal38& b);
  friend Decimal38 operator-(const Decimal38& a, const Decimal38& b);
  friend Decimal38 operator*(const Decimal38& a, const Decimal38& b);
  // Division by zero is not-a-number.
  friend Decimal38 operator/(const Decimal38& a, const Decimal38& b);

  // Exact comparison of two numbers; not-a-number compares unordered.
  std::partial_ordering compare(const Decimal38& other) const;
  Decimal38 abs() const;
  // Rounded to `places` digits after the point, halves away from zero.
  Decimal38 roundedToPlaces(int places) const;
  // The exponent e with 10^e <= |value| < 10^(e+1); the value must be non-zero.
  int decimalExponent() const;
  // Canonical text: no grouping, "." separator, "-" for negatives, no
  // exponent; "NaN" for not-a-number.
  std::string text() const;

 private:
  // Rounds the exact value mantissa * 10^exponent into range.
  static Decimal38 normalized(mpz_class mantissa, long exponent);

  mpz_class mantissa_;  // signed; |mantissa_| < 10^38
  int exponent_ = 0;
  bool nan_ = false;
};

}  // namespace tolv::core
