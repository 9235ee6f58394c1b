/*
 * Lets templated kernel code ask for a transition probability in either number system through one
 * signature. The interval form forwards straight to the source, while the rational form looks in
 * the caller's cache first and stores what it had to compute.
 */
#include "certified/zh_prediction/kernel/kernel_scalar.h"

#include "certified/zh_prediction/kernel/kernel_source.h"

namespace ime::zh_prediction::kernel {

Result<scaled::Interval> KernelScalar<scaled::Interval>::q(KernelSource& source, std::uint64_t evidence,
                                                           const source::Context& context,
                                                           source::WordId word, QCache&,
                                                           numeric::Arithmetic& arithmetic) {
  return source.q(evidence, context, word, arithmetic.token());
}

Result<numeric::Rational> KernelScalar<numeric::Rational>::q(KernelSource& source, std::uint64_t evidence,
                                                             const source::Context& context,
                                                             source::WordId word, QCache& cache,
                                                             numeric::Arithmetic& arithmetic) {
  // The evidence id belongs to the key because the same context and word can have another
  // probability at another position.
  QKey key{evidence, context, word};
  if (const auto cached = cache.find(key); cached != cache.end()) {
    ++arithmetic.stats().q_cache_hits;
    return cached->second;
  }
  IME_TRY_ASSIGN(value, source.q_numeric(evidence, context, word, arithmetic));
  // Reached only on success; the value is copied into the map because it is still returned below.
  cache.emplace(std::move(key), value);
  arithmetic.stats().q_cache_entries = cache.size();
  return value;
}

}  // namespace ime::zh_prediction::kernel
