/*
 * Does decimal arithmetic on GMP integers: an operation forms an integer mantissa with its
 * exponent, and normalized rounds that once into range. Sums and comparisons first bring both
 * values to the smaller exponent, so no digit is lost before the rounding. A result out of range
 * becomes not-a-number, which the operators pass on. Mantissas keep their trailing zeros, so equal
 * values may be stored with different exponents.
 */
#include "TolvCore/Session/decimal38.h"

#include <algorithm>

namespace tolv::core {

namespace {

mpz_class pow10(unsigned long n) {
  mpz_class result;
  mpz_ui_pow_ui(result.get_mpz_t(), 10, n);
  return result;
}

// Counts the printed digits of the magnitude, so a minus sign is not taken for a digit. GMP's own
// size estimate for base 10 can be one too high, which would cause a needless rounding.
std::size_t digitCount(const mpz_class& magnitude) {
  if (magnitude == 0) return 1;
  return mpz_class(abs(magnitude)).get_str().size();
}

// `value` / 10^drop, rounded halves away from zero.
mpz_class dropDigits(const mpz_class& value, unsigned long drop) {
  // Rounds the magnitude and puts the sign back last: 25 with one digit dropped gives quotient 2
  // and remainder 5, 2 * 5 >= 10 lifts it to 3, and -25 gives -3.
  const mpz_class divisor = pow10(drop);
  mpz_class magnitude = abs(value);
  mpz_class quotient, remainder;
  mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), magnitude.get_mpz_t(), divisor.get_mpz_t());
  if (2 * remainder >= divisor) quotient += 1;
  return value < 0 ? mpz_class(-quotient) : quotient;
}

}  // namespace

Decimal38 Decimal38::integer(long value) { return normalized(mpz_class(value), 0); }

Decimal38 Decimal38::notANumber() {
  Decimal38 result;
  result.nan_ = true;
  return result;
}

std::optional<Decimal38> Decimal38::parse(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Digits are collected without the point and each one after it lowers the exponent: "12.50"
  // becomes 1250 * 10^-2. ".5" and "5." pass, while "-" and "." have no digits and fail.
  std::string digits;
  long exponent = 0;
  bool seenPoint = false;
  for (const char c : text) {
    if (c == '.') {
      if (seenPoint) return std::nullopt;
      seenPoint = true;
    } else if (c >= '0' && c <= '9') {
      digits.push_back(c);
      if (seenPoint) --exponent;
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
  mpz_class mantissa(digits, 10);
  if (negative) mantissa = -mantissa;
  return normalized(std::move(mantissa), exponent);
}

Decimal38 Decimal38::normalized(mpz_class mantissa, long exponent) {
  if (mantissa == 0) return Decimal38();
  // Digits beyond 38 and digits below the smallest exponent (gradual
  // underflow) go in one rounding, so no result is rounded twice.
  const long excess = static_cast<long>(digitCount(mantissa)) - kDigits;
  // The larger need wins: 12345 * 10^-131 has no excess digits but must drop 3 to reach 10^-128,
  // leaving 12.
  const long drop = std::max({excess, kMinExponent - exponent, 0L});
  if (drop > 0) {
    mantissa = dropDigits(mantissa, static_cast<unsigned long>(drop));
    exponent += drop;
    // A carry (99…9 rounding up) can make 39 digits once more.
    if (digitCount(mantissa) > static_cast<std::size_t>(kDigits)) {
      // The digit dropped here is a 0 left by the carry, so nothing is rounded a second time.
      mantissa = dropDigits(mantissa, 1);
      exponent += 1;
    }
  }
  // Not a single digit fits above the smallest exponent.
  if (mantissa == 0) return notANumber();
  // A large exponent can move into unused mantissa digits: 5 * 10^130 becomes 5000 * 10^127.
  while (exponent > kMaxExponent && digitCount(mantissa) < static_cast<std::size_t>(kDigits)) {
    mantissa *= 10;
    --exponent;
  }
  if (exponent > kMaxExponent) return notANumber();
  Decimal38 result;
  result.mantissa_ = std::move(mantissa);
  result.exponent_ = static_cast<int>(exponent);
  return result;
}

Decimal38 Decimal38::operator-() const {
  if (nan_) return *this;
  Decimal38 result = *this;
  result.mantissa_ = -mantissa_;
  return result;
}

Decimal38 operator+(const Decimal38& a, const Decimal38& b) {
  if (a.nan_ || b.nan_) return Decimal38::notANumber();
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  const int exponent = std::min(a.exponent_, b.exponent_);
  const mpz_class sum = a.mantissa_ * pow10(a.exponent_ - exponent) + b.mantissa_ * pow10(b.exponent_ - exponent);
  return Decimal38::normalized(sum, exponent);
}

Decimal38 operator-(const Decimal38& a, const Decimal38& b) { return a + (-b); }

Decimal38 operator*(const Decimal38& a, const Decimal38& b) {
  if (a.nan_ || b.nan_) return Decimal38::notANumber();
  return Decimal38::normalized(a.mantissa_ * b.mantissa_, static_cast<long>(a.exponent_) + b.exponent_);
}

Decimal38 operator/(const Decimal38& a, const Decimal38& b) {
  if (a.nan_ || b.nan_ || b.isZero()) return Decimal38::notANumber();
  if (a.isZero()) return Decimal38();
  // Scale the dividend so that the truncated quotient has more than 38
  // digits. Rounding halves up then needs no remainder: a truncated part
  // below one half stays below it whatever the remainder adds.
  const long shift = std::max(static_cast<long>(Decimal38::kDigits + 2 + digitCount(b.mantissa_)) -
                                  static_cast<long>(digitCount(a.mantissa_)),
                              0L);
  // For 1 / 3 the shift is 40: the quotient is forty 3s at exponent -40, and normalized cuts it to
  // 38 digits.
  const mpz_class dividend = a.mantissa_ * pow10(static_cast<unsigned long>(shift));
  const mpz_class quotient = dividend / b.mantissa_;  // truncates toward zero
  const long exponent = static_cast<long>(a.exponent_) - b.exponent_ - shift;
  return Decimal38::normalized(quotient, exponent);
}

std::partial_ordering Decimal38::compare(const Decimal38& other) const {
  if (nan_ || other.nan_) return std::partial_ordering::unordered;
  const int exponent = std::min(exponent_, other.exponent_);
  const mpz_class left = mantissa_ * pow10(exponent_ - exponent);
  const mpz_class right = other.mantissa_ * pow10(other.exponent_ - exponent);
  const int order = cmp(left, right);
  if (order < 0) return std::partial_ordering::less;
  if (order > 0) return std::partial_ordering::greater;
  return std::partial_ordering::equivalent;
}

Decimal38 Decimal38::abs() const { return isNegative() ? -*this : *this; }

Decimal38 Decimal38::roundedToPlaces(int places) const {
  // The early return also keeps the count of dropped digits positive for the unsigned cast. 2.345
  // to 2 places drops one digit of 2345, giving 235 * 10^-2.
  if (nan_ || -exponent_ <= places) return *this;
  return normalized(dropDigits(mantissa_, static_cast<unsigned long>(-exponent_ - places)), -places);
}

int Decimal38::decimalExponent() const {
  return static_cast<int>(digitCount(mantissa_)) - 1 + exponent_;
}

std::string Decimal38::text() const {
  if (nan_) return "NaN";
  std::string digits = mpz_class(::abs(mantissa_)).get_str();
  if (exponent_ >= 0) {
    if (mantissa_ != 0) digits.append(static_cast<std::size_t>(exponent_), '0');
  } else {
    const auto fraction = static_cast<std::size_t>(-exponent_);
    // Pads so that a digit stands before the point: 5 * 10^-3 becomes "0005", then "0.005".
    if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
    digits.insert(digits.size() - fraction, 1, '.');
  }
  if (mantissa_ < 0) digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace tolv::core
