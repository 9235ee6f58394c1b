#pragma once

#include <cstdint>

#include "base/result.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_scalar.h"
#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"

namespace ime::zh_prediction::kernel {

inline constexpr const char* kZeroRootMass = "exact_requested_character_has_zero_root_mass";

// One prediction point evaluated exactly: a host and one requested next
// character.
struct ExactPoint {
  numeric::Rational character_mass;  // unnormalised mass of the requested character
  numeric::Rational root_mass;       // unnormalised mass of all continuations
  std::uint64_t anchor = 0;
  bool at_boundary = false;
};

// The lattice and root sums of `prepare` in exact rationals, built from
// position 0 without touching the source's observation, every projection
// holding the requested character alone. Counts `root_replays`; transition
// probabilities are memoised in the caller's cache across points.
Result<ExactPoint> exact_point(KernelSource& source, const Host& host, char32_t character, QCache& cache,
                               numeric::Arithmetic& arithmetic);

// The exact probability that the next character after the host is
// `character`; "exact_requested_character_has_zero_root_mass" when no
// character has one.
Result<numeric::Rational> exact_character(KernelSource& source, const Host& host, char32_t character,
                                          QCache& cache, numeric::Arithmetic& arithmetic);

}  // namespace ime::zh_prediction::kernel
