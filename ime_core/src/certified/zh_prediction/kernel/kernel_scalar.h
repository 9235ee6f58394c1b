#pragma once

#include <compare>
#include <cstdint>
#include <map>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/source/word_id.h"

namespace ime::zh_prediction::kernel {

class KernelSource;

// One transition probability: a next word after a context under the
// evidence of one position.
struct QKey {
  std::uint64_t evidence = 0;
  source::Context context;
  source::WordId word;

  friend auto operator<=>(const QKey&, const QKey&) = default;
};

// Exact transition probabilities of one prediction, owned by its exact
// evaluator and kept across exact points; it only grows.
using QCache = std::map<QKey, numeric::Rational>;

// The kernel's access to the transition probability in each number system.
template <class N>
struct KernelScalar;

template <>
struct KernelScalar<scaled::Interval> {
  // The source's interval probability under the context's token; the cache
  // is not used.
  static Result<scaled::Interval> q(KernelSource& source, std::uint64_t evidence,
                                    const source::Context& context, source::WordId word, QCache& cache,
                                    numeric::Arithmetic& arithmetic);
};

template <>
struct KernelScalar<numeric::Rational> {
  // The source's exact probability, memoised: a repeated key costs a lookup
  // and a copy and counts `q_cache_hits`; a new one is stored and sets
  // `q_cache_entries` to the cache's size. Neither checks the token nor
  // admits bits of its own; a failure leaves the cache unchanged.
  static Result<numeric::Rational> q(KernelSource& source, std::uint64_t evidence,
                                     const source::Context& context, source::WordId word, QCache& cache,
                                     numeric::Arithmetic& arithmetic);
};

}  // namespace ime::zh_prediction::kernel
