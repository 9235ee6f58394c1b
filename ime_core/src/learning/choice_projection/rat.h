#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include <gmpxx.h>

#include "base/result.h"

namespace ime::choice_projection {

// Exact signed rational of choice learning, always in normal form: positive
// denominator, coprime parts, zero is 0/1. Equality of fields is equality of
// values. Nothing is ever rounded except by `rn`.
class Rat {
 public:
  Rat() : n_(0), d_(1) {}

  // n/d reduced; d must not be zero (a broken invariant stops the process).
  static Rat make(mpz_class n, mpz_class d);
  static Rat from_int(std::int64_t v);
  static Rat zero() { return Rat(); }
  // The exact value of a finite double; "nonfinite exact input" otherwise.
  static Result<Rat> from_f64(double x);

  const mpz_class& n() const { return n_; }
  const mpz_class& d() const { return d_; }
  int sign() const { return sgn(n_); }
  bool is_zero() const { return sgn(n_) == 0; }

  // The nearest double (ties to even); "exact weight rounds outside
  // binary64" when that would be infinite. Tiny values round to subnormals or
  // a zero carrying the value's sign; zero itself gives +0.0.
  Result<double> rn() const;

  std::string to_string() const;  // "n/d", for messages and test output

  friend bool operator==(const Rat& a, const Rat& b) { return a.n_ == b.n_ && a.d_ == b.d_; }
  friend std::strong_ordering operator<=>(const Rat& a, const Rat& b) { return cmp(a, b); }
  friend std::strong_ordering cmp(const Rat& a, const Rat& b);

 private:
  // Takes parts already in normal form.
  Rat(mpz_class n, mpz_class d) : n_(std::move(n)), d_(std::move(d)) {}

  friend Rat add_inner(const Rat& a, const Rat& b, bool subtract);
  friend Rat mul(const Rat& a, const Rat& b);
  friend Rat mul_i64(const Rat& a, std::int64_t k);
  friend Rat div(const Rat& a, const Rat& b);
  friend Rat neg(const Rat& a);

  mpz_class n_;
  mpz_class d_;
};

// a + b, or a - b when `subtract` is set.
Rat add_inner(const Rat& a, const Rat& b, bool subtract);
inline Rat add(const Rat& a, const Rat& b) { return add_inner(a, b, false); }
inline Rat sub(const Rat& a, const Rat& b) { return add_inner(a, b, true); }
Rat mul(const Rat& a, const Rat& b);
Rat mul_i64(const Rat& a, std::int64_t k);
// b must not be zero (a broken invariant stops the process).
Rat div(const Rat& a, const Rat& b);
Rat neg(const Rat& a);
Rat abs(const Rat& a);

}  // namespace ime::choice_projection
