#pragma once

#include <cstdint>

#include <gmpxx.h>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/numeric/exact_stats.h"

namespace ime::zh_prediction::numeric {

inline constexpr const char* kBudgetExceeded = "budget_exceeded_exact_bits";
inline constexpr const char* kBitCountOverflow = "exact_bit_count_overflow";
inline constexpr const char* kZeroDenominator = "exact_zero_denominator";

// The context of every exact step of one prediction: it stops work once the
// query token is set ("cancelled"), refuses any step whose integers would need
// more bits than the budget allows, and records statistics. It owns nothing:
// the prediction run keeps the record and the token alive.
//
// Each integer operation admits its bit demand before computing and tests the
// token again afterwards, dropping a value computed while it was set. Inputs
// are never changed.
class Arithmetic {
 public:
  Arithmetic(ExactStats& stats, const ImeQueryToken* token) : stats_(&stats), token_(token) {}

  ExactStats& stats() const { return *stats_; }
  const ImeQueryToken* token() const { return token_; }

  // "cancelled" when the token is set.
  Status check() const;
  // Admits a bit demand: the token, then the budget (a demand equal to the
  // limit passes), then `max_bits` rises to it.
  Status bound(std::uint64_t demand);

  Result<mpz_class> copy_integer(const mpz_class& x);
  // Counts `gcd_ops`.
  Result<mpz_class> gcd(const mpz_class& a, const mpz_class& b);
  Result<mpz_class> product(const mpz_class& a, const mpz_class& b);
  Result<mpz_class> sum(const mpz_class& a, const mpz_class& b);
  Result<mpz_class> shift_left(const mpz_class& x, std::uint64_t shift);
  // The floor quotient; a zero divisor is "exact_zero_denominator".
  Result<mpz_class> divide(const mpz_class& a, const mpz_class& b);

 private:
  // The token test that ends every computing step.
  Result<mpz_class> after(mpz_class value) const;

  ExactStats* stats_;
  const ImeQueryToken* token_;
};

}  // namespace ime::zh_prediction::numeric
