#pragma once

#include <cstdint>

#include "base/big_integer.h"
#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"

namespace ime::zh_prediction::kernel {

// The sums and products of the kernel's lattice and root sums: the plain
// interval operations, which round outward and never fail, or the exact
// rational ones under the context's budget and token.
template <class N>
struct KernelOps;

template <>
struct KernelOps<scaled::Interval> {
  using Interval = scaled::Interval;
  static Result<Interval> add(const Interval& a, const Interval& b, numeric::Arithmetic&) {
    return Interval::add(a, b);
  }
  static Result<Interval> mul(const Interval& a, const Interval& b, numeric::Arithmetic&) {
    return Interval::mul(a, b);
  }
  // f / T of a prefix frequency over the total unigram frequency.
  static Result<Interval> share(std::uint64_t f, std::uint64_t total, numeric::Arithmetic&) {
    return Interval::ratio_u64(f, total);
  }
  static bool is_zero(const Interval& x) { return Interval::is_zero(x); }
};

template <>
struct KernelOps<numeric::Rational> {
  using Rational = numeric::Rational;
  static Result<Rational> add(const Rational& a, const Rational& b, numeric::Arithmetic& arithmetic) {
    return Rational::plus(a, b, arithmetic);
  }
  static Result<Rational> mul(const Rational& a, const Rational& b, numeric::Arithmetic& arithmetic) {
    return Rational::times(a, b, arithmetic);
  }
  static Result<Rational> share(std::uint64_t f, std::uint64_t total, numeric::Arithmetic& arithmetic) {
    return Rational::make(big_from_u64(f), big_from_u64(total), arithmetic);
  }
  static bool is_zero(const Rational& x) { return x.is_zero(); }
};

// target += a × b.
template <class N>
Status add_product(N& target, const N& a, const N& b, numeric::Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(product, KernelOps<N>::mul(a, b, arithmetic));
  IME_TRY_ASSIGN(sum, KernelOps<N>::add(target, product, arithmetic));
  target = std::move(sum);
  return {};
}

}  // namespace ime::zh_prediction::kernel
