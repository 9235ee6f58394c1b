#pragma once

#include <gmpxx.h>
#include <mpfr.h>

#include <optional>
#include <span>

namespace ime::testing {

// The exact sum of doubles as a rational: GMP converts a double exactly.
inline mpq_class exact_sum(std::span<const double> values) {
  mpq_class sum = 0;
  for (const double v : values) sum += mpq_class(v);
  return sum;
}

// The rational rounded to the nearest double (ties to even, subnormals
// included) by MPFR; none when it lies beyond the largest finite double.
inline std::optional<double> nearest_double(const mpq_class& value) {
  const mpfr_exp_t emin = mpfr_get_emin();
  const mpfr_exp_t emax = mpfr_get_emax();
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t x;
  mpfr_init2(x, 53);
  const int ternary = mpfr_set_q(x, value.get_mpq_t(), MPFR_RNDN);
  mpfr_subnormalize(x, ternary, MPFR_RNDN);
  const double d = mpfr_get_d(x, MPFR_RNDN);
  const bool overflow = mpfr_inf_p(x) != 0;
  mpfr_clear(x);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  if (overflow) return std::nullopt;
  return d;
}

}  // namespace ime::testing
