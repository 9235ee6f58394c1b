/*
 * Encloses a big integer in an interval built from its leading bits, after its full length has
 * been admitted against the budget.
 */
#include "certified/zh_prediction/numeric/integer_interval.h"

#include <cstdint>

#include "base/big_integer.h"

namespace ime::zh_prediction::numeric {

Result<scaled::Interval> integer_interval(const mpz_class& x, Arithmetic& arithmetic) {
  const std::uint64_t length = bit_length(x);
  IME_TRY(arithmetic.bound(length));
  if (length == 0) return scaled::Interval::zero();
  const std::uint64_t dropped = length > 53 ? length - 53 : 0;
  mpz_class head;
  mpz_fdiv_q_2exp(head.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(dropped));
  // The lowest set bit tells whether a dropped bit is one: 2^60 drops 8 bits, but its scan gives
  // 60, so it stays exact.
  const bool inexact = dropped > 0 && mpz_scan1(x.get_mpz_t(), 0) < dropped;
  IME_TRY(arithmetic.check());
  return scaled::Interval::from_integer_head(small_u64(head), dropped, inexact);
}

}  // namespace ime::zh_prediction::numeric
