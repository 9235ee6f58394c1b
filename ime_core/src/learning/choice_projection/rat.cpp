/*
 * Does exact fraction arithmetic on GMP integers and converts to and from binary64. Each operation
 * hands back a reduced fraction with a positive denominator, which the field-by-field equality and
 * the private constructor rely on. Shortcuts for zero, units and integers skip a gcd only where
 * the result is known to be reduced already.
 */
#include "learning/choice_projection/rat.h"

#include <bit>
#include <cmath>

#include "base/big_integer.h"
#include "base/fatal.h"

namespace ime::choice_projection {
namespace {

// True for 1 and -1, which are coprime to everything.
bool is_unit(const mpz_class& m) { return mpz_cmpabs_ui(m.get_mpz_t(), 1) == 0; }

mpz_class gcd_of(const mpz_class& a, const mpz_class& b) {
  mpz_class g;
  mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return g;
}

// Exact quotient of a by a known divisor g.
mpz_class exact_div(const mpz_class& a, const mpz_class& g) {
  mpz_class q;
  mpz_divexact(q.get_mpz_t(), a.get_mpz_t(), g.get_mpz_t());
  return q;
}

constexpr const char* kOutsideBinary64 = "exact weight rounds outside binary64";

}  // namespace

Rat Rat::make(mpz_class n, mpz_class d) {
  if (sgn(d) == 0) fatal("assertion failed: d.sign() != Sign::NoSign");
  if (sgn(n) == 0) return Rat();
  if (sgn(d) < 0) {
    n = -n;
    d = -d;
  }
  // A denominator of 1 or a numerator of ±1 is already reduced. Otherwise 6/-4 first becomes -6/4
  // and then, with g = 2, -3/2.
  if (d == 1 || is_unit(n)) return Rat(std::move(n), std::move(d));
  const mpz_class g = gcd_of(n, d);
  if (g == 1) return Rat(std::move(n), std::move(d));
  return Rat(exact_div(n, g), exact_div(d, g));
}

Rat Rat::from_int(std::int64_t v) { return Rat(big_from_i64(v), mpz_class(1)); }

Result<Rat> Rat::from_f64(double x) {
  if (!std::isfinite(x)) return fail("nonfinite exact input");
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Both +0.0 and -0.0 become 0/1; the sign of a zero is not kept.
  if (biased == 0 && fraction == 0) return Rat();
  std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  // The value is m · 2^e with m an integer. Subnormals have no hidden bit and share the exponent
  // of the smallest normals.
  int e = biased == 0 ? -1074 : biased - 1075;
  // Making m odd leaves it coprime to any power of two, so no gcd is needed. For 0.75, m = 3 ·
  // 2^51 and e = -53 become 3 and -2, which is 3/4.
  const int trailing = std::countr_zero(m);
  m >>= trailing;
  e += trailing;
  mpz_class numerator = big_from_u64(m);
  mpz_class denominator = 1;
  if (e >= 0) {
    numerator <<= e;
  } else {
    denominator <<= -e;
  }
  if (std::signbit(x)) numerator = -numerator;
  return Rat(std::move(numerator), std::move(denominator));
}

Rat add_inner(const Rat& a, const Rat& b, bool subtract) {
  if (b.is_zero()) return a;
  if (a.is_zero()) return subtract ? neg(b) : b;
  auto combine = [subtract](const mpz_class& x, const mpz_class& y) -> mpz_class {
    return subtract ? mpz_class(x - y) : mpz_class(x + y);
  };
  if (a.d_ == b.d_) {
    mpz_class sum = combine(a.n_, b.n_);
    if (sgn(sum) == 0) return Rat();
    if (a.d_ == 1) return Rat(std::move(sum), mpz_class(1));
    return Rat::make(std::move(sum), a.d_);
  }
  // Adding a multiple of the denominator to a numerator coprime to it keeps them coprime, so the
  // result needs no reduction.
  if (a.d_ == 1) {
    mpz_class sum = combine(a.n_ * b.d_, b.n_);
    if (sgn(sum) == 0) return Rat();
    return Rat(std::move(sum), b.d_);
  }
  if (b.d_ == 1) {
    mpz_class sum = combine(a.n_, b.n_ * a.d_);
    if (sgn(sum) == 0) return Rat();
    return Rat(std::move(sum), a.d_);
  }
  const mpz_class g = gcd_of(a.d_, b.d_);
  if (g == 1) {
    mpz_class sum = combine(a.n_ * b.d_, b.n_ * a.d_);
    if (sgn(sum) == 0) return Rat();
    return Rat(std::move(sum), mpz_class(a.d_ * b.d_));
  }
  // Scaling to the least common denominator can still leave a common factor, hence make. For 1/6 +
  // 1/10, g = 2 and the scales are 5 and 3, giving 8/30 and then 4/15.
  const mpz_class a_scale = exact_div(b.d_, g);
  const mpz_class b_scale = exact_div(a.d_, g);
  return Rat::make(combine(a.n_ * a_scale, b.n_ * b_scale), mpz_class(b_scale * b.d_));
}

Rat mul(const Rat& a, const Rat& b) {
  if (a.is_zero() || b.is_zero()) return Rat();
  if (a.d_ == 1 && is_unit(a.n_)) return sgn(a.n_) > 0 ? b : neg(b);
  if (b.d_ == 1 && is_unit(b.n_)) return sgn(b.n_) > 0 ? a : neg(a);
  if (a.d_ == 1 && b.d_ == 1) return Rat(mpz_class(a.n_ * b.n_), mpz_class(1));
  // Cancelling crosswise before multiplying keeps the integers small and the product reduced: 4/9
  // · 3/8 has g1 = 4 and g2 = 3, giving 1/6.
  const mpz_class g1 = is_unit(a.n_) || b.d_ == 1 ? mpz_class(1) : gcd_of(a.n_, b.d_);
  const mpz_class g2 = is_unit(b.n_) || a.d_ == 1 ? mpz_class(1) : gcd_of(b.n_, a.d_);
  return Rat(mpz_class(exact_div(a.n_, g1) * exact_div(b.n_, g2)),
             mpz_class(exact_div(a.d_, g2) * exact_div(b.d_, g1)));
}

Rat mul_i64(const Rat& a, std::int64_t k) {
  if (k == -1) return neg(a);
  if (k == 0 || a.is_zero()) return Rat();
  if (k == 1) return a;
  const mpz_class factor = big_from_i64(k);
  if (a.d_ == 1) return Rat(mpz_class(a.n_ * factor), mpz_class(1));
  // a is reduced, so only the factor can share a divisor with its denominator.
  const mpz_class g = gcd_of(factor, a.d_);
  if (g == 1) return Rat(mpz_class(a.n_ * factor), a.d_);
  return Rat(mpz_class(a.n_ * exact_div(factor, g)), exact_div(a.d_, g));
}

Rat div(const Rat& a, const Rat& b) {
  if (b.is_zero()) fatal("assertion failed: b.n.sign() != Sign::NoSign");
  if (a.is_zero()) return Rat();
  if (b.d_ == 1 && is_unit(b.n_)) return sgn(b.n_) > 0 ? a : neg(a);
  const mpz_class g1 = is_unit(a.n_) || is_unit(b.n_) ? mpz_class(1) : gcd_of(a.n_, b.n_);
  const mpz_class g2 = a.d_ == 1 || b.d_ == 1 ? mpz_class(1) : gcd_of(a.d_, b.d_);
  mpz_class numerator = exact_div(a.n_, g1) * exact_div(b.d_, g2);
  mpz_class denominator = exact_div(a.d_, g2) * exact_div(b.n_, g1);
  // A negative divisor puts its sign in the denominator, so the sign moves up: 5/6 divided by
  // -10/9 gives 3/-4 and then -3/4.
  if (sgn(denominator) < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return Rat(std::move(numerator), std::move(denominator));
}

Rat neg(const Rat& a) {
  if (a.is_zero()) return Rat();
  return Rat(mpz_class(-a.n_), a.d_);
}

Rat abs(const Rat& a) { return a.sign() < 0 ? neg(a) : a; }

std::strong_ordering cmp(const Rat& a, const Rat& b) {
  const int sa = a.sign();
  const int sb = b.sign();
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::strong_ordering::equal;
  if (a.d_ == b.d_) return cmp(a.n_, b.n_) <=> 0;
  // Cross-multiplying keeps the order because both denominators are positive.
  return cmp(mpz_class(a.n_ * b.d_), mpz_class(b.n_ * a.d_)) <=> 0;
}

Result<double> Rat::rn() const {
  if (is_zero()) return 0.0;
  const mpz_class magnitude = ::abs(n_);
  // The difference of bit lengths is either the binary exponent of the value or one too high; the
  // comparison settles which. For 1/3 it starts at -1, and since 2 < 3 it becomes -2.
  long k = static_cast<long>(bit_length(magnitude)) - static_cast<long>(bit_length(d_));
  const bool below = k >= 0 ? magnitude < mpz_class(d_ << k) : mpz_class(magnitude << -k) < d_;
  if (below) --k;
  if (k >= 1024) return fail(kOutsideBinary64);
  const long s = k - 52;
  // s is the exponent of the last of 53 significant bits. Clamping it at -1074 makes tiny values
  // round once, directly at subnormal precision.
  const long scale = s <= -1074 ? -1074 : s;
  mpz_class q;
  mpz_class r;
  mpz_class divisor;
  if (s < 0) {
    divisor = d_;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), mpz_class(magnitude << -scale).get_mpz_t(),
                divisor.get_mpz_t());
  } else {
    divisor = d_ << scale;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), magnitude.get_mpz_t(), divisor.get_mpz_t());
  }
  // Compares twice the remainder with the divisor, so exact halves are recognized and go to the
  // even quotient.
  const int versus_half = cmp(mpz_class(r << 1), divisor);
  if (versus_half > 0 || (versus_half == 0 && mpz_odd_p(q.get_mpz_t()))) q += 1;
  const std::uint64_t sign_bit = sign() < 0 ? std::uint64_t{1} << 63 : 0;
  const std::uint64_t hidden = std::uint64_t{1} << 52;
  if (s <= -1074 && q < mpz_class(big_from_u64(hidden)))
    return std::bit_cast<double>(sign_bit | small_u64(q));
  // Rounding up can turn 53 one bits into 2^53. The fraction is then 0 and the exponent one
  // higher, which can also push a value past the largest double, so the range is tested again
  // below.
  const bool carried = q == mpz_class(big_from_u64(hidden << 1));
  const long exponent = scale + 52 + (carried ? 1 : 0);
  if (exponent > 1023) return fail(kOutsideBinary64);
  const std::uint64_t fraction = carried ? 0 : small_u64(q) - hidden;
  return std::bit_cast<double>(sign_bit | (static_cast<std::uint64_t>(exponent + 1023) << 52) | fraction);
}

std::string Rat::to_string() const { return n_.get_str() + "/" + d_.get_str(); }

}  // namespace ime::choice_projection
