/*
 * Forwards exact character queries to the kernel with the source held by reference, which must
 * outlive this object; memoised values go into the caller's cache.
 */
#include "certified/zh_prediction/exact/character_source.h"

#include "certified/zh_prediction/kernel/exact_point.h"

namespace ime::zh_prediction::exact {

Result<numeric::Rational> KernelCharacters::exact_character(const kernel::Host& host, char32_t character,
                                                            kernel::QCache& cache,
                                                            numeric::Arithmetic& arithmetic) {
  return kernel::exact_character(source_, host, character, cache, arithmetic);
}

}  // namespace ime::zh_prediction::exact
