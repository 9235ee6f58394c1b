#pragma once

#include <gmpxx.h>

#include <cstdint>

#include "certified/zh_prediction/scaled/bound.h"

namespace ime::zh_prediction::scaled {

// The exact value of a bound as a GMP rational, the reference of the tests.
inline mpq_class exact(const Bound& b) {
  if (b.is_zero()) return 0;
  mpq_class q(mpz_class(static_cast<unsigned long>(b.significand())));
  const std::int64_t shift = b.exponent2 - 52;
  if (shift >= 0) {
    mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(shift));
  } else {
    mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-shift));
  }
  return q;
}

inline Bound bound(std::uint64_t significand, std::int64_t exponent) {
  return *Bound::validation_bound(significand, exponent);
}

}  // namespace ime::zh_prediction::scaled
