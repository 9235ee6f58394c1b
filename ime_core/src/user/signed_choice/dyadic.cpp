/*
 * Converts exact numbers between their canonical text parts, binary64 and a big integer counting
 * units of 2^-1074. Reading text and taking a double both end in that integer, so arithmetic needs
 * no rounding. Rounding happens in to_f64 alone, when a weight is wanted as a double.
 */
#include "user/signed_choice/dyadic.h"

#include <bit>
#include <cmath>

namespace ime::signed_choice {
namespace {

constexpr int kUnitExponent = -1074;
constexpr std::size_t kMaxCoefficientDigits = 652;  // 2^2163 has 652 decimal digits
// A 64-bit revision times 2^2099 units stays below 2^2163, so a contribution within its bound
// fits.
constexpr std::size_t kMaxUnitBits = 2163;

Error error(Error::Kind kind) { return Error{kind, {}, 0}; }

}  // namespace

Result<Dyadic, Error> Dyadic::from_canonical_parts(std::string_view coefficient, std::int32_t exponent) {
  if (coefficient == "0") {
    if (exponent != 0) return error(Error::Kind::kNoncanonicalDyadic);
    return Dyadic();
  }
  std::string_view digits = coefficient;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  // Limiting the length first keeps the big-integer parse below small for oversized input.
  if (digits.empty() || digits.size() > kMaxCoefficientDigits || digits.front() == '0') {
    return error(Error::Kind::kNoncanonicalDyadic);
  }
  for (const char c : digits) {
    if (c < '0' || c > '9') return error(Error::Kind::kNoncanonicalDyadic);
  }
  // At 1088 the shift is 2162, so coefficient 1 just fills 2163 bits, while 3 needs 2164 and fails
  // the size test below.
  if (exponent < kUnitExponent || exponent > 1088) return error(Error::Kind::kNoncanonicalDyadic);
  // The last decimal digit decides parity. An even coefficient has a shorter form: 6 with exponent
  // 0 must be written 3 with exponent 1.
  if ((digits.back() - '0') % 2 == 0) return error(Error::Kind::kNoncanonicalDyadic);
  mpz_class value(std::string(digits), 10);
  const std::size_t shift = static_cast<std::size_t>(exponent - kUnitExponent);
  if (bit_length(value) + shift > kMaxUnitBits) return error(Error::Kind::kContributionBound);
  value <<= shift;
  if (coefficient.front() == '-') value = -value;
  return Dyadic(std::move(value));
}

Dyadic Dyadic::from_f64(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t biased = (bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  mpz_class k = big_from_u64(significand);
  // Exponent fields 0 and 1 share the same scale, hence biased - 1. For 1.0 the field is 1023,
  // giving 2^52 << 1022 = 2^1074 units.
  if (biased > 1) k <<= static_cast<mp_bitcnt_t>(biased - 1);
  if (std::signbit(x)) k = -k;
  return Dyadic(std::move(k));
}

Result<double, Error> Dyadic::to_f64() const {
  const int sign = sgn(units_);
  if (sign == 0) return 0.0;
  const mpz_class m = abs(units_);
  const std::size_t n = bit_length(m);
  const std::uint64_t sign_bit = sign < 0 ? std::uint64_t{1} << 63 : 0;
  // Up to 52 bits the value is subnormal, and its unit count is exactly the fraction field.
  if (n <= 52) return std::bit_cast<double>(sign_bit | small_u64(m));
  if (n > 2098) return error(Error::Kind::kNonFinite);
  std::size_t s = n - 53;
  mpz_class q = m >> s;
  if (s > 0) {
    const mpz_class r = m - (q << s);
    const mpz_class half = mpz_class(1) << (s - 1);
    const int versus_half = cmp(r, half);
    if (versus_half > 0 || (versus_half == 0 && mpz_odd_p(q.get_mpz_t()))) {
      q += 1;
      // Rounding up 53 one-bits carries to 2^53; halving it and raising s keeps q at 53 bits.
      if (bit_length(q) > 53) {
        q >>= 1;
        ++s;
      }
    }
  }
  // The exponent field is s + 1, and 2046 is the largest for a finite double. A 2098-bit value can
  // still round past it.
  if (s > 2045) return error(Error::Kind::kNonFinite);
  const std::uint64_t fraction = small_u64(mpz_class(q - (mpz_class(1) << 52)));
  return std::bit_cast<double>(sign_bit | (static_cast<std::uint64_t>(s + 1) << 52) | fraction);
}

Dyadic::CanonicalParts Dyadic::canonical_parts() const {
  if (is_zero()) return {"0", 0};
  // Zero has no set bit to find, which is why it returned above.
  const mp_bitcnt_t trailing = mpz_scan1(units_.get_mpz_t(), 0);
  const mpz_class odd = units_ >> trailing;  // exact: the shifted bits are zero
  // Exponent fits in 32 bits for every value below 2^2163 units.
  return {odd.get_str(10), static_cast<std::int32_t>(static_cast<long>(trailing) + kUnitExponent)};
}

}  // namespace ime::signed_choice
