#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include <gmpxx.h>

// Small helpers around GMP integers shared by the exact number types.
namespace ime {

static_assert(sizeof(long) == 8, "GMP word conversions below assume 64-bit long");

inline mpz_class big_from_u64(std::uint64_t v) { return mpz_class(static_cast<unsigned long>(v)); }
inline mpz_class big_from_i64(std::int64_t v) { return mpz_class(static_cast<long>(v)); }

// Number of bits of |m|; 0 for zero.
inline std::size_t bit_length(const mpz_class& m) {
  return sgn(m) == 0 ? 0 : mpz_sizeinbase(m.get_mpz_t(), 2);
}

// The value of a nonnegative integer known to be below 2^53.
inline std::uint64_t small_u64(const mpz_class& m) { return mpz_get_ui(m.get_mpz_t()); }

}  // namespace ime
