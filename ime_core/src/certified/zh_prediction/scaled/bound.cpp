/*
 * Directed-rounding arithmetic on non-negative numbers that carry a 53-bit significand and a
 * 64-bit exponent. Addition, subtraction and multiplication build an exact 128-bit integer and
 * pass it to normalise, which moves the top bit to bit 52 and rounds the dropped bits down or up.
 * Operands too far apart for 128 bits step to a neighbouring value instead, and division corrects
 * a hardware quotient to the exact floor. Results that are newly built end in make, which stops
 * the process when a significand or exponent is out of range, so rounding never wraps silently.
 */
#include "certified/zh_prediction/scaled/bound.h"

#include <bit>
#include <cmath>
#include <limits>

#include "base/fatal.h"

namespace ime::zh_prediction::scaled {
namespace {

// Wide enough for a product of two significands (106 bits) and for a significand shifted by
// kShiftLimit plus a second one (117 bits).
__extension__ typedef unsigned __int128 Wide;
// Sums and differences of 64-bit exponents are formed at this width, so they cannot overflow
// before make checks the range.
__extension__ typedef __int128 WideExponent;

constexpr std::uint64_t kFractionMask = SIG_MIN - 1;
// The bit pattern of 1.0; OR-ing 52 fraction bits into it gives a double in [1, 2).
constexpr std::uint64_t kOneBits = 0x3FF0000000000000ULL;
constexpr double kLn2 = 0.6931471805599453;
constexpr std::int64_t kShiftLimit = 63;

// Index of the highest set bit. s must not be zero, which normalise rules out before calling.
int top_bit(Wide s) {
  const auto high = static_cast<std::uint64_t>(s >> 64);
  if (high != 0) return 127 - std::countl_zero(high);
  return 63 - std::countl_zero(static_cast<std::uint64_t>(s));
}

// A normalised bound; the exponent must fit in 64 bits.
Bound make(std::uint64_t significand, WideExponent exponent) {
  if (significand < SIG_MIN || significand >= SIG_LIMIT) fatal("scaled interval significand outside its range");
  if (exponent < std::numeric_limits<std::int64_t>::min() || exponent > std::numeric_limits<std::int64_t>::max()) {
    fatal("scaled interval exponent is outside the supported i64 range");
  }
  return Bound{std::bit_cast<double>(kOneBits | (significand & kFractionMask)), static_cast<std::int64_t>(exponent)};
}

// The exact value s * 2^(e - 52) rounded to 53 bits in the given direction.
Bound normalise(Wide s, WideExponent e, bool up) {
  if (s == 0) return Bound::zero();
  const int u = top_bit(s);
  std::uint64_t significand;
  if (u <= 52) {
    // A left shift loses no bits, so the result is exact and the direction does not matter.
    significand = static_cast<std::uint64_t>(s << (52 - u));
  } else {
    const int dropped = u - 52;
    significand = static_cast<std::uint64_t>(s >> dropped);
    // Truncation already rounds down; rounding up adds one unit only if a dropped bit was set. For
    // s = 2^53 + 1 one bit is dropped: down gives 2^52, up gives 2^52 + 1.
    if (up && (s & ((Wide{1} << dropped) - 1)) != 0) ++significand;
  }
  WideExponent exponent = e + u - 52;
  if (significand < SIG_MIN || significand > SIG_LIMIT) fatal("scaled interval significand outside its range");
  // Rounding up an all-ones significand yields exactly 2^53, which make would reject, so it
  // becomes 1.0 at the next exponent.
  if (significand == SIG_LIMIT) {
    significand = SIG_MIN;
    ++exponent;
  }
  return make(significand, exponent);
}

// The next representable value above a, crossing into the next exponent after an all-ones
// significand. a must be non-zero: a zero has significand 0, and make would stop on 1.
Bound successor(const Bound& a) {
  const std::uint64_t next = a.significand() + 1;
  if (next == SIG_LIMIT) return make(SIG_MIN, WideExponent{a.exponent2} + 1);
  return make(next, a.exponent2);
}

Bound predecessor(const Bound& a) {
  const std::uint64_t significand = a.significand();
  if (significand == SIG_MIN) return make(SIG_LIMIT - 1, WideExponent{a.exponent2} - 1);
  return make(significand - 1, a.exponent2);
}

}  // namespace

Result<DyadicParts> dyadic_parts(double x) {
  if (!std::isfinite(x) || x < 0.0) return fail("invalid_nonnegative_finite_dyadic");
  if (x == 0.0) return DyadicParts{0, 0};
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto biased = static_cast<std::int64_t>(bits >> 52);
  // Subnormals have no implicit leading bit and share the fixed scale 2^-1074.
  if (biased == 0) return DyadicParts{bits & kFractionMask, -1074};
  // The offset is the exponent bias 1023 plus the 52 fraction bits: 1.0 has biased exponent 1023
  // and becomes 2^52 * 2^-52.
  return DyadicParts{(bits & kFractionMask) + SIG_MIN, biased - 1075};
}

Result<Bound> Bound::validation_bound(std::uint64_t significand, std::int64_t exponent) {
  // A bad significand is an ordinary failure here, whereas make would stop the process.
  if (significand < SIG_MIN || significand >= SIG_LIMIT) return fail("invalid_diagnostic_significand");
  return make(significand, exponent);
}

bool Bound::is_zero() const { return std::bit_cast<std::uint64_t>(mantissa) == 0; }

std::uint64_t Bound::significand() const {
  if (is_zero()) return 0;
  return SIG_MIN + (std::bit_cast<std::uint64_t>(mantissa) & kFractionMask);
}

double Bound::estimate_ln() const {
  if (is_zero()) return -std::numeric_limits<double>::infinity();
  // Taking the two parts separately keeps values far below the double range usable: 2^-5000 gives
  // about -3465.7.
  return static_cast<double>(exponent2) * kLn2 + std::log(mantissa);
}

Bound Bound::add_directed(const Bound& a, const Bound& b, bool up) {
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  // The operand with the larger exponent must come first, so that d is not negative and the shift
  // below is valid.
  const bool a_first = a.exponent2 > b.exponent2 || (a.exponent2 == b.exponent2 && a.mantissa >= b.mantissa);
  const Bound& larger = a_first ? a : b;
  const Bound& smaller = a_first ? b : a;
  const WideExponent d = WideExponent{larger.exponent2} - smaller.exponent2;
  // The smaller operand lies below one unit of the larger one.
  if (d > kShiftLimit) return up ? successor(larger) : larger;
  // Both significands are now in units of the smaller operand's last bit, so the sum is exact and
  // the only rounding happens in normalise.
  const Wide s = (Wide{larger.significand()} << static_cast<int>(d)) + smaller.significand();
  return normalise(s, smaller.exponent2, up);
}

Bound Bound::sub_nonnegative_directed(const Bound& a, const Bound& b, bool up) {
  if (a.is_zero() || b.is_zero()) return a;
  // Besides clamping, this ensures a > b below, so the unsigned difference cannot wrap and d is
  // not negative.
  if (a <= b) return zero();
  const WideExponent d = WideExponent{a.exponent2} - b.exponent2;
  // Here b is non-zero but smaller than the gap below a, so the exact difference lies strictly
  // between predecessor(a) and a.
  if (d > kShiftLimit) return up ? a : predecessor(a);
  const Wide s = (Wide{a.significand()} << static_cast<int>(d)) - b.significand();
  return normalise(s, b.exponent2, up);
}

Bound Bound::mul_directed(const Bound& a, const Bound& b, bool up) {
  if (a.is_zero() || b.is_zero()) return zero();
  const Wide product = Wide{a.significand()} * b.significand();
  // Each significand carries a factor 2^-52 and normalise accounts for one of them, so the other
  // goes into the exponent. For 1.0 * 1.0 the product is 2^104, and -52 + 104 - 52 gives exponent
  // 0.
  return normalise(product, WideExponent{a.exponent2} + b.exponent2 - 52, up);
}

Bound Bound::div_directed(const Bound& a, const Bound& b, bool up) {
  if (b.is_zero()) fatal("scaled interval division by a zero bound");
  if (a.is_zero()) return zero();
  const std::uint64_t a_fraction = a.significand() - SIG_MIN;
  const std::uint64_t b_fraction = b.significand() - SIG_MIN;
  // Shift one more bit when the quotient of the mantissas is below 1, so the
  // floor quotient always has 53 bits.
  const int s = a_fraction < b_fraction ? 1 : 0;
  const Wide numerator = Wide{a.significand()} << (52 + s);
  const Wide divisor = b.significand();
  // The correctly rounded hardware quotient is within one unit of the floor.
  const double seed = a.mantissa / b.mantissa;
  // Only the fraction bits of the seed are used; its own exponent is 0 or -1 and is already
  // covered by s. For 1.0 / 1.5 the seed is 0.666..., s is 1, and the result is 1.333... * 2^-1.
  const std::uint64_t q0 = SIG_MIN + (std::bit_cast<std::uint64_t>(seed) & kFractionMask);
  const std::uint64_t q = divisor * q0 > numerator ? q0 - 1 : q0;
  const Wide product = divisor * q;
  // A remainder in [0, divisor) is what defines the floor, so this check proves q exact whatever
  // the hardware returned.
  if (product > numerator || numerator - product >= divisor) {
    fatal("hardware division seed did not produce the exact floor quotient");
  }
  const bool remainder = numerator != product;
  std::uint64_t significand = q + (up && remainder ? 1 : 0);
  WideExponent exponent = WideExponent{a.exponent2} - b.exponent2 - s;
  if (significand == SIG_LIMIT) {
    significand = SIG_MIN;
    ++exponent;
  }
  return make(significand, exponent);
}

std::string Bound::display() const {
  if (is_zero()) return "0";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "0x1.";
  const std::uint64_t fraction = significand() - SIG_MIN;
  // The 52 fraction bits make 13 hex digits, highest first: 1.5 prints as 0x1.8000000000000p0.
  for (int shift = 48; shift >= 0; shift -= 4) out.push_back(kHex[(fraction >> shift) & 0xF]);
  out += 'p';
  out += std::to_string(exponent2);
  return out;
}

std::strong_ordering operator<=>(const Bound& a, const Bound& b) {
  // Zero is stored with exponent 0 and would otherwise rank above small values such as 2^-5.
  if (a.is_zero() || b.is_zero()) return !a.is_zero() <=> !b.is_zero();
  if (a.exponent2 != b.exponent2) return a.exponent2 <=> b.exponent2;
  return a.significand() <=> b.significand();
}

}  // namespace ime::zh_prediction::scaled
