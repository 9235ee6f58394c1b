/*
 * Does exact arithmetic on non-negative fractions whose big-integer steps pass through the
 * caller's budget and cancellation checks. Results that may still share a factor go through
 * `make`, which reduces them; the operations that can prove their parts coprime build the value
 * directly. Equality and comparison lean on that normal form, so a new operation has to end in one
 * of these two ways. A failing step returns at once and leaves the operands as they were.
 */
#include "certified/zh_prediction/numeric/rational.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/big_integer.h"
#include "certified/zh_prediction/scaled/bound.h"

namespace ime::zh_prediction::numeric {
namespace {

constexpr const char* kInvalidNumerator = "invalid_exact_numerator";
constexpr const char* kInvalidDenominator = "invalid_exact_denominator";

std::strong_ordering order(const mpz_class& a, const mpz_class& b) { return cmp(a, b) <=> 0; }

// Plain hexadecimal digits only: GMP would also take white space and a sign.
std::optional<mpz_class> parse_hex(std::string_view text) {
  // `all_of` is true for an empty range, so empty text needs its own refusal.
  if (text.empty()) return std::nullopt;
  const bool digits_only = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  if (!digits_only) return std::nullopt;
  mpz_class value;
  if (mpz_set_str(value.get_mpz_t(), std::string(text).c_str(), 16) != 0) return std::nullopt;
  return value;
}

std::string hex(const mpz_class& value) { return value.get_str(16); }

}  // namespace

Result<Rational> Rational::make(mpz_class numerator, mpz_class denominator, Arithmetic& arithmetic) {
  // Both lengths are admitted before anything else, so an oversized input fails on the budget even
  // when its denominator is zero.
  IME_TRY(arithmetic.bound(std::max(bit_length(numerator), bit_length(denominator))));
  if (sgn(denominator) == 0) return fail(kZeroDenominator);
  // Zero has one form, 0/1, whatever denominator came with it; equality by parts depends on this.
  if (sgn(numerator) == 0) return Rational();
  IME_TRY_ASSIGN(common, arithmetic.gcd(numerator, denominator));
  IME_TRY_ASSIGN(reduced_numerator, arithmetic.divide(numerator, common));
  IME_TRY_ASSIGN(reduced_denominator, arithmetic.divide(denominator, common));
  return Rational(std::move(reduced_numerator), std::move(reduced_denominator));
}

Result<Rational> Rational::from_hex(std::string_view numerator_text, std::string_view denominator_text,
                                    Arithmetic& arithmetic) {
  const std::uint64_t longest = std::max(numerator_text.size(), denominator_text.size());
  // Below 2^62 digits, the product 4 * longest cannot wrap around 64 bits.
  if (longest >= (std::uint64_t{1} << 62)) return fail(kBitCountOverflow);
  // A hex digit holds at most four bits, so the text length bounds the value before any parsing.
  // Leading zeros count too: "0001" asks for 16 bits.
  IME_TRY(arithmetic.bound(4 * longest));
  auto numerator = parse_hex(numerator_text);
  if (!numerator) return fail(kInvalidNumerator);
  IME_TRY(arithmetic.check());
  auto denominator = parse_hex(denominator_text);
  if (!denominator) return fail(kInvalidDenominator);
  IME_TRY(arithmetic.check());
  return make(std::move(*numerator), std::move(*denominator), arithmetic);
}

Result<Rational> Rational::copy_exact(Arithmetic& arithmetic) const {
  IME_TRY_ASSIGN(numerator, arithmetic.copy_integer(numerator_));
  IME_TRY_ASSIGN(denominator, arithmetic.copy_integer(denominator_));
  return Rational(std::move(numerator), std::move(denominator));
}

std::string Rational::json() const {
  return "{\"numerator_hex\":\"" + hex(numerator_) + "\",\"denominator_hex\":\"" + hex(denominator_) + "\"}";
}

Result<std::strong_ordering> Rational::compare(const Rational& other, Arithmetic& arithmetic) const {
  ++arithmetic.stats().comparisons;
  IME_TRY(arithmetic.check());
  // In normal form equal values have equal parts, so equality is settled without a product.
  if (*this == other) {
    IME_TRY(arithmetic.check());
    return std::strong_ordering::equal;
  }
  IME_TRY(arithmetic.check());
  // Both denominators are positive, so cross products keep the order: 1/2 against 2/3 compares 1·3
  // with 2·2 and gives less.
  IME_TRY_ASSIGN(left, arithmetic.product(numerator_, other.denominator_));
  IME_TRY_ASSIGN(right, arithmetic.product(other.numerator_, denominator_));
  IME_TRY(arithmetic.check());
  return order(left, right);
}

Result<Rational> Rational::subtract(const Rational& other, Arithmetic& arithmetic) const {
  ++arithmetic.stats().arithmetic_ops;
  // Dividing out the common factor first keeps the products small. For 5/6 − 1/4 the factor is 2,
  // the parts are 3 and 2, and the numerators 10 and 3 leave 7 over 3·4 = 12.
  IME_TRY_ASSIGN(common, arithmetic.gcd(denominator_, other.denominator_));
  IME_TRY_ASSIGN(own_part, arithmetic.divide(denominator_, common));
  IME_TRY_ASSIGN(other_part, arithmetic.divide(other.denominator_, common));
  IME_TRY_ASSIGN(left, arithmetic.product(numerator_, other_part));
  IME_TRY_ASSIGN(right, arithmetic.product(other.numerator_, own_part));
  IME_TRY(arithmetic.bound(std::max(bit_length(left), bit_length(right))));
  const bool negative = cmp(left, right) < 0;
  IME_TRY(arithmetic.check());
  // The sign is settled before the subtraction, so a negative numerator never reaches `make`,
  // which does not test for one.
  if (negative) return fail(kNegativeMass);
  mpz_class difference = left - right;
  IME_TRY(arithmetic.check());
  IME_TRY_ASSIGN(denominator, arithmetic.product(own_part, other.denominator_));
  // The difference can share a factor with the denominator: 1/2 − 1/6 arrives here as 2/6 and
  // becomes 1/3.
  return make(std::move(difference), std::move(denominator), arithmetic);
}

Result<std::strong_ordering> Rational::compare_bound(const scaled::Bound& bound,
                                                     Arithmetic& arithmetic) const {
  ++arithmetic.stats().comparisons;
  IME_TRY(arithmetic.check());
  // Zeros leave first because the power-of-two ranges below hold only for positive values.
  if (bound.is_zero()) return is_zero() ? std::strong_ordering::equal : std::strong_ordering::greater;
  if (is_zero()) return std::strong_ordering::less;
  // This value lies in [2^(d−1), 2^(d+1)), the bound in [2^e, 2^(e+1)).
  __extension__ using Wide = __int128;
  // The wide type keeps the difference of two 64-bit lengths, and the d − 2 below, from
  // overflowing.
  const Wide d = static_cast<Wide>(bit_length(numerator_)) - static_cast<Wide>(bit_length(denominator_));
  const Wide e = bound.exponent2;
  // With d < e this value ends at or below 2^e, where the bound starts. With d − 2 ≥ e it starts
  // at or above 2^(e+1), where the bound ends: 5/1 has d = 2, so it exceeds a bound of 1 with e =
  // 0. Only e = d and e = d − 1 go on to the products.
  if (d < e) return std::strong_ordering::less;
  if (d - 2 >= e) return std::strong_ordering::greater;
  // The bound equals significand·2^(e−52). Multiplying out the denominator and moving the power of
  // two to whichever side makes the shift non-negative leaves two integers to compare. For 3
  // against 2, e is 1 and 3·2^51 meets 2^52, which gives greater.
  IME_TRY_ASSIGN(scaled_denominator, arithmetic.product(denominator_, big_from_u64(bound.significand())));
  IME_TRY_ASSIGN(scaled_numerator, arithmetic.copy_integer(numerator_));
  if (e < 52) {
    IME_TRY_ASSIGN(shifted, arithmetic.shift_left(scaled_numerator, static_cast<std::uint64_t>(52 - e)));
    scaled_numerator = std::move(shifted);
  } else {
    IME_TRY_ASSIGN(shifted, arithmetic.shift_left(scaled_denominator, static_cast<std::uint64_t>(e - 52)));
    scaled_denominator = std::move(shifted);
  }
  IME_TRY(arithmetic.check());
  return order(scaled_numerator, scaled_denominator);
}

Result<Rational> Rational::ratio(std::uint64_t numerator, std::uint64_t denominator, Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  return make(big_from_u64(numerator), big_from_u64(denominator), arithmetic);
}

Result<Rational> Rational::integer_ratio(const mpz_class& numerator, const mpz_class& denominator,
                                         Arithmetic& arithmetic) {
  // `make` consumes its arguments, so the caller's integers are copied, and the copies go through
  // `arithmetic` as well.
  IME_TRY_ASSIGN(numerator_copy, arithmetic.copy_integer(numerator));
  IME_TRY_ASSIGN(denominator_copy, arithmetic.copy_integer(denominator));
  return make(std::move(numerator_copy), std::move(denominator_copy), arithmetic);
}

Result<Rational> Rational::dyadic(double x, Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  IME_TRY_ASSIGN(parts, scaled::dyadic_parts(x));
  if (parts.significand == 0) return Rational();
  IME_TRY(arithmetic.check());
  // The zero return above matters here: a zero significand would count 64 trailing zeros, and
  // shifting by 64 is undefined. Removing the zeros leaves an odd significand, coprime to any
  // power of two, so the results below need no gcd: 0.75 becomes 3 with exponent −2, hence 3/4.
  const int trailing = std::countr_zero(parts.significand);
  const mpz_class significand = big_from_u64(parts.significand >> trailing);
  const std::int64_t exponent = parts.exponent + trailing;
  IME_TRY(arithmetic.bound(bit_length(significand)));
  IME_TRY(arithmetic.check());
  if (exponent < 0) {
    IME_TRY_ASSIGN(denominator, arithmetic.shift_left(1, static_cast<std::uint64_t>(-exponent)));
    return Rational(significand, std::move(denominator));
  }
  IME_TRY_ASSIGN(numerator, arithmetic.shift_left(significand, static_cast<std::uint64_t>(exponent)));
  return Rational(std::move(numerator), 1);
}

Result<Rational> Rational::plus(const Rational& a, const Rational& b, Arithmetic& arithmetic) {
  ++arithmetic.stats().arithmetic_ops;
  IME_TRY(arithmetic.check());
  // Adding zero skips the gcd and products, yet the result still passes through `arithmetic` as a
  // copy.
  if (a.is_zero()) return b.copy_exact(arithmetic);
  if (b.is_zero()) return a.copy_exact(arithmetic);
  // As in `subtract`, the common factor leaves the cross products early: 1/6 + 1/4 has factor 2
  // and parts 3 and 2, giving (2 + 3)/12.
  IME_TRY_ASSIGN(common, arithmetic.gcd(a.denominator_, b.denominator_));
  IME_TRY_ASSIGN(a_part, arithmetic.divide(a.denominator_, common));
  IME_TRY_ASSIGN(b_part, arithmetic.divide(b.denominator_, common));
  IME_TRY_ASSIGN(left, arithmetic.product(a.numerator_, b_part));
  IME_TRY_ASSIGN(right, arithmetic.product(b.numerator_, a_part));
  IME_TRY_ASSIGN(numerator, arithmetic.sum(left, right));
  IME_TRY_ASSIGN(denominator, arithmetic.product(a_part, b.denominator_));
  // The sum may still reduce: 1/6 + 1/3 arrives as 3/6 and becomes 1/2.
  return make(std::move(numerator), std::move(denominator), arithmetic);
}

Result<Rational> Rational::times(const Rational& a, const Rational& b, Arithmetic& arithmetic) {
  ++arithmetic.stats().arithmetic_ops;
  IME_TRY(arithmetic.check());
  if (a.is_zero() || b.is_zero()) return Rational();
  // Each numerator is already coprime to its own denominator, so only the crosswise pairs can
  // share factors. In 2/3 · 3/4, g1 is 2 and g2 is 3, which leaves 1/1 · 1/2. The products are
  // then coprime and skip `make`.
  IME_TRY_ASSIGN(g1, arithmetic.gcd(a.numerator_, b.denominator_));
  IME_TRY_ASSIGN(g2, arithmetic.gcd(b.numerator_, a.denominator_));
  IME_TRY_ASSIGN(a_numerator, arithmetic.divide(a.numerator_, g1));
  IME_TRY_ASSIGN(b_numerator, arithmetic.divide(b.numerator_, g2));
  IME_TRY_ASSIGN(a_denominator, arithmetic.divide(a.denominator_, g2));
  IME_TRY_ASSIGN(b_denominator, arithmetic.divide(b.denominator_, g1));
  IME_TRY_ASSIGN(numerator, arithmetic.product(a_numerator, b_numerator));
  IME_TRY_ASSIGN(denominator, arithmetic.product(a_denominator, b_denominator));
  return Rational(std::move(numerator), std::move(denominator));
}

Result<Rational> Rational::quotient(const Rational& a, const Rational& b, Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  if (b.is_zero()) return fail(kZeroDenominator);
  // Swapping the parts of a non-zero normal form gives another normal form, so the reciprocal
  // needs no reduction. `times` counts the operation, which is why this method does not.
  IME_TRY_ASSIGN(numerator, arithmetic.copy_integer(b.denominator_));
  IME_TRY_ASSIGN(denominator, arithmetic.copy_integer(b.numerator_));
  return times(a, Rational(std::move(numerator), std::move(denominator)), arithmetic);
}

}  // namespace ime::zh_prediction::numeric
