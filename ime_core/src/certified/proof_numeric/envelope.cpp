#include "certified/proof_numeric/envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"

namespace ime::proof_numeric {
namespace {

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The error analysis of log_score's evaluation: the reduced argument s, its
// square, 32 rounded Horner steps, and the series cut after the s^31 term.
Result<Envelope> derive() {
  Envelope e;
  IME_TRY_ASSIGN(s, up(from_bits(0x3FD5555555555559ULL)));
  IME_TRY_ASSIGN(u, up(from_bits(0x3C95555555555558ULL)));
  IME_TRY_ASSIGN(s2, mul_up(s, s));
  IME_TRY_ASSIGN(t, mul_up(1.0000000000000002, s2));
  IME_TRY_ASSIGN(d, down(1 - t));
  // gamma for 32 rounded operations: (2^-48 stepped up) / (1 - 33 * 2^-53).
  IME_TRY_ASSIGN(v, div_up(from_bits(0x3CF0000000000001ULL), from_bits(0x3FEFFFFFFFFFFFDFULL)));
  IME_TRY_ASSIGN(w, mul_up(2, s));
  IME_TRY_ASSIGN(wv, mul_up(w, v));
  IME_TRY_ASSIGN(y, div_up(wv, d));
  IME_TRY_ASSIGN(s3, mul_up(s2, s));
  IME_TRY_ASSIGN(square_numerator, mul_up(0x1p-52, s3));
  IME_TRY_ASSIGN(d2, mul_down(d, d));
  IME_TRY_ASSIGN(a, div_up(square_numerator, d2));
  IME_TRY_ASSIGN(u2, mul_up(2, u));
  IME_TRY_ASSIGN(one_minus_s2, down(1 - s2));
  IME_TRY_ASSIGN(b, div_up(u2, one_minus_s2));
  IME_TRY_ASSIGN(third_power, power_up(from_bits(0x3FD5555555555556ULL), 33));
  IME_TRY_ASSIGN(twice_third_power, mul_up(2, third_power));
  IME_TRY_ASSIGN(eight_ninths, down(0.8888888888888888));
  IME_TRY_ASSIGN(truncation_denominator, mul_down(33, eight_ninths));
  IME_TRY_ASSIGN(r, div_up(twice_third_power, truncation_denominator));
  IME_TRY_ASSIGN(ya, up(y + a));
  IME_TRY_ASSIGN(br, up(b + r));
  IME_TRY_ASSIGN(c, up(ya + br));
  IME_TRY_ASSIGN(one_v, up(1 + v));
  IME_TRY_ASSIGN(w_one_v, mul_up(w, one_v));
  IME_TRY_ASSIGN(g, div_up(w_one_v, d));

  e.argument_bound = s;
  e.argument_error = u;
  e.argument_square_bound = t;
  e.horner_gamma = v;
  e.horner_error = y;
  e.square_error = a;
  e.argument_propagation = b;
  e.truncation_error = r;
  e.series_error = c;
  e.series_bound = g;

  const double three_units = from_bits(3);
  e.errors.reserve(Envelope::kEntries);
  for (std::size_t i = 0; i < Envelope::kEntries; ++i) {
    const auto f = static_cast<double>(i);
    IME_TRY_ASSIGN(rounding, mul_up(f, 0x1p-54));
    IME_TRY_ASSIGN(series_part, up(rounding + c));
    IME_TRY_ASSIGN(exponent_product, mul_up(f, 0.6931471805599453));
    IME_TRY_ASSIGN(exponent_bound, mul_up(2.0000000000000004, exponent_product));
    IME_TRY_ASSIGN(result_bound, up(exponent_bound + g));
    IME_TRY_ASSIGN(final_rounding, mul_up(0x1p-53, result_bound));
    IME_TRY_ASSIGN(final_part, up(final_rounding + three_units));
    IME_TRY_ASSIGN(entry, up(series_part + final_part));
    e.errors.push_back(entry);
  }
  return e;
}

bool positive_finite(double x) { return std::isfinite(x) && x > 0.0; }

std::size_t table_index(double x) { return static_cast<std::size_t>(std::abs(binary_exponent(x))); }

}  // namespace

Result<Envelope> Envelope::create() { return derive(); }

Result<double> Envelope::error(double x) const {
  if (!positive_finite(x)) return fail(kLogDomain);
  return errors[table_index(x)];
}

Result<std::pair<double, double>> Envelope::bounds(double a, double b) const {
  if (!positive_finite(a) || !positive_finite(b)) return fail(kLogDomain);
  if (a > b) return fail("domain_error: reversed log interval");
  const double error_a = errors[table_index(a)];
  const double error_b = errors[table_index(b)];
  const double wider = errors[std::max(table_index(a), table_index(b))];
  IME_TRY_ASSIGN(log_a, log_score(a));
  IME_TRY_ASSIGN(lo_inner, down(log_a - error_a));
  IME_TRY_ASSIGN(lo, down(lo_inner - wider));
  IME_TRY_ASSIGN(log_b, log_score(b));
  IME_TRY_ASSIGN(hi_inner, up(log_b + error_b));
  IME_TRY_ASSIGN(hi, up(wider + hi_inner));
  return std::pair{lo, hi};
}

Result<std::pair<double, double>> Envelope::signed_bounds(double a, double b, double c, double d) const {
  if (!std::isfinite(c) || !std::isfinite(d)) return fail(kNonfinite);
  if (c > d) return fail("domain_error: reversed signed delta interval");
  IME_TRY_ASSIGN(log_bounds, bounds(a, b));
  IME_TRY_ASSIGN(lo, down(c + log_bounds.first));
  IME_TRY_ASSIGN(hi, up(d + log_bounds.second));
  return std::pair{lo, hi};
}

}  // namespace ime::proof_numeric
