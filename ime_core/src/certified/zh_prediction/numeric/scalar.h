#pragma once

#include <concepts>
#include <cstdint>

#include <gmpxx.h>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/scaled/interval_scalar.h"

// The number interface of the certified prediction. Its two number systems,
// exact rationals and outward-rounded intervals, run the same algorithms
// through `Scalar<N>`; every operation but zero, one and is_zero takes the
// query's `Arithmetic` and fails with "cancelled" once its token is set.
namespace ime::zh_prediction::numeric {

template <class N>
struct Scalar;

template <>
struct Scalar<Rational> {
  static Rational zero() { return Rational::zero(); }
  static Rational one() { return Rational::one(); }
  static bool is_zero(const Rational& x) { return x.is_zero(); }
  static Result<Rational> ratio(std::uint64_t n, std::uint64_t d, Arithmetic& arithmetic) {
    return Rational::ratio(n, d, arithmetic);
  }
  static Result<Rational> integer_ratio(const mpz_class& n, const mpz_class& d, Arithmetic& arithmetic) {
    return Rational::integer_ratio(n, d, arithmetic);
  }
  static Result<Rational> dyadic(double x, Arithmetic& arithmetic) { return Rational::dyadic(x, arithmetic); }
  static Result<Rational> plus(const Rational& a, const Rational& b, Arithmetic& arithmetic) {
    return Rational::plus(a, b, arithmetic);
  }
  static Result<Rational> times(const Rational& a, const Rational& b, Arithmetic& arithmetic) {
    return Rational::times(a, b, arithmetic);
  }
  static Result<Rational> quotient(const Rational& a, const Rational& b, Arithmetic& arithmetic) {
    return Rational::quotient(a, b, arithmetic);
  }
};

// Intervals look at the token before computing and again after; only the
// integer ratio admits bits against the exact budget, as it reads big
// integers.
template <>
struct Scalar<scaled::Interval> {
  using Interval = scaled::Interval;

  static Interval zero() { return scaled::scalar::zero(); }
  static Interval one() { return scaled::scalar::one(); }
  static bool is_zero(const Interval& x) { return scaled::scalar::is_zero(x); }
  static Result<Interval> ratio(std::uint64_t n, std::uint64_t d, Arithmetic& arithmetic) {
    return scaled::scalar::ratio(n, d, arithmetic.token());
  }
  // A zero denominator is "exact_zero_denominator"; otherwise both integers
  // are enclosed and divided.
  static Result<Interval> integer_ratio(const mpz_class& n, const mpz_class& d, Arithmetic& arithmetic);
  static Result<Interval> dyadic(double x, Arithmetic& arithmetic) {
    return scaled::scalar::dyadic(x, arithmetic.token());
  }
  static Result<Interval> plus(const Interval& a, const Interval& b, Arithmetic& arithmetic) {
    return scaled::scalar::plus(a, b, arithmetic.token());
  }
  static Result<Interval> times(const Interval& a, const Interval& b, Arithmetic& arithmetic) {
    return scaled::scalar::times(a, b, arithmetic.token());
  }
  static Result<Interval> quotient(const Interval& a, const Interval& b, Arithmetic& arithmetic) {
    return scaled::scalar::quotient(a, b, arithmetic.token());
  }
};

template <class N>
concept ScalarNumber = requires(const N& a, Arithmetic& arithmetic) {
  { Scalar<N>::zero() } -> std::same_as<N>;
  { Scalar<N>::is_zero(a) } -> std::same_as<bool>;
  { Scalar<N>::plus(a, a, arithmetic) } -> std::same_as<Result<N>>;
  { Scalar<N>::times(a, a, arithmetic) } -> std::same_as<Result<N>>;
};

}  // namespace ime::zh_prediction::numeric
