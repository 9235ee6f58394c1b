/*
 * Wraps GMP integer operations so that each one first admits an estimate of its bit demand through
 * bound and then passes its result through after. The estimates come from operand lengths alone,
 * so an oversized result is refused before GMP allocates it.
 */
#include "certified/zh_prediction/numeric/arithmetic.h"

#include <algorithm>
#include <limits>

#include "base/big_integer.h"
#include "certified/proof_search/check.h"

namespace ime::zh_prediction::numeric {
namespace {

constexpr std::uint64_t kMaxBits = std::numeric_limits<std::uint64_t>::max();

std::uint64_t bits(const mpz_class& x) { return bit_length(x); }

}  // namespace

Status Arithmetic::check() const { return proof_search::check(token_); }

Status Arithmetic::bound(std::uint64_t demand) {
  IME_TRY(check());
  // A refused demand returns before max_bits is raised.
  if (stats_->max_bits_limit && demand > *stats_->max_bits_limit) return fail(kBudgetExceeded);
  stats_->max_bits = std::max(stats_->max_bits, demand);
  return {};
}

Result<mpz_class> Arithmetic::after(mpz_class value) const {
  IME_TRY(check());
  return value;
}

Result<mpz_class> Arithmetic::copy_integer(const mpz_class& x) {
  IME_TRY(bound(bits(x)));
  return after(x);
}

Result<mpz_class> Arithmetic::gcd(const mpz_class& a, const mpz_class& b) {
  // A gcd is no longer than its longer operand, so the inputs' size is enough.
  IME_TRY(bound(std::max(bits(a), bits(b))));
  ++stats_->gcd_ops;
  mpz_class g;
  mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return after(std::move(g));
}

Result<mpz_class> Arithmetic::product(const mpz_class& a, const mpz_class& b) {
  const std::uint64_t bits_a = bits(a);
  const std::uint64_t bits_b = bits(b);
  IME_TRY(bound(std::max(bits_a, bits_b)));
  if (bits_a == 0 || bits_b == 0) return after(mpz_class(0));
  // Compares by subtraction because the sum of the two lengths could itself wrap.
  if (bits_a > kMaxBits - bits_b) return fail(kBitCountOverflow);
  // An upper estimate: 5 × 6 has two 3-bit operands and demands 6 bits, though 30 needs only 5.
  IME_TRY(bound(bits_a + bits_b));
  return after(a * b);
}

Result<mpz_class> Arithmetic::sum(const mpz_class& a, const mpz_class& b) {
  const std::uint64_t larger = std::max(bits(a), bits(b));
  if (larger == kMaxBits) return fail(kBitCountOverflow);
  // One extra bit for a carry, as in 7 + 1 = 8, which grows from 3 bits to 4.
  IME_TRY(bound(larger + 1));
  return after(a + b);
}

Result<mpz_class> Arithmetic::shift_left(const mpz_class& x, std::uint64_t shift) {
  const std::uint64_t bits_x = bits(x);
  IME_TRY(bound(bits_x));
  // Zero stays zero under any shift, so it returns before the overflow test.
  if (bits_x == 0) return after(mpz_class(0));
  if (shift > kMaxBits - bits_x) return fail(kBitCountOverflow);
  IME_TRY(bound(bits_x + shift));
  mpz_class shifted;
  mpz_mul_2exp(shifted.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  return after(std::move(shifted));
}

Result<mpz_class> Arithmetic::divide(const mpz_class& a, const mpz_class& b) {
  IME_TRY(bound(std::max(bits(a), bits(b))));
  if (sgn(b) == 0) return fail(kZeroDenominator);
  mpz_class quotient;
  // Rounds toward negative infinity, so -7 / 2 gives -4.
  mpz_fdiv_q(quotient.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return after(std::move(quotient));
}

}  // namespace ime::zh_prediction::numeric
