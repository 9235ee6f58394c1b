#pragma once

#include "base/result.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_scalar.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"

namespace ime::zh_prediction::kernel {
class KernelSource;
}

namespace ime::zh_prediction::exact {

// Where the exact evaluator gets the probability of one next character. The
// evaluator owns `cache` and lends it on every call, so whatever the source
// memoises lives exactly as long as the evaluator.
class CharacterSource {
 public:
  virtual ~CharacterSource() = default;

  // The exact probability that `character` comes right after the host's
  // text, or an error text ("cancelled" once the context's token is set).
  virtual Result<numeric::Rational> exact_character(const kernel::Host& host, char32_t character,
                                                    kernel::QCache& cache,
                                                    numeric::Arithmetic& arithmetic) = 0;
};

// The prediction kernel's exact answer over a prediction source.
class KernelCharacters final : public CharacterSource {
 public:
  explicit KernelCharacters(kernel::KernelSource& source) : source_(source) {}

  Result<numeric::Rational> exact_character(const kernel::Host& host, char32_t character,
                                            kernel::QCache& cache, numeric::Arithmetic& arithmetic) override;

 private:
  kernel::KernelSource& source_;
};

}  // namespace ime::zh_prediction::exact
