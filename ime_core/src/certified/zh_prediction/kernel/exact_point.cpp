/*
 * Evaluates one prediction point in rationals: a lattice is built for the host, summed at the root
 * for one character, and the two resulting masses are divided. The lattice is dropped after each
 * call, while the cache and arithmetic belong to the caller and carry over.
 */
#include "certified/zh_prediction/kernel/exact_point.h"

#include <utility>

#include "certified/zh_prediction/kernel/lattice.h"
#include "certified/zh_prediction/kernel/root_sums.h"

namespace ime::zh_prediction::kernel {

using numeric::Rational;

Result<ExactPoint> exact_point(KernelSource& source, const Host& host, char32_t character, QCache& cache,
                               numeric::Arithmetic& arithmetic) {
  // Counted before the token check, so a cancelled replay counts too.
  ++arithmetic.stats().root_replays;
  IME_TRY(arithmetic.check());
  IME_TRY_ASSIGN(lattice, exact_lattice(source, LatticeInput::of(host), cache, arithmetic));
  KernelStats uncounted;
  IME_TRY_ASSIGN(sums, root_sums<Rational>(source, lattice, character, uncounted, arithmetic));
  return ExactPoint{sums.projection.entries().front().mass, std::move(sums.total), sums.anchor,
                    sums.at_boundary};
}

Result<Rational> exact_character(KernelSource& source, const Host& host, char32_t character, QCache& cache,
                                 numeric::Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(point, exact_point(source, host, character, cache, arithmetic));
  // Rejected before the division, which needs a non-zero divisor; masses 1/6 and 1/2 give 1/3.
  if (point.root_mass.is_zero()) return fail(kZeroRootMass);
  return Rational::quotient(point.character_mass, point.root_mass, arithmetic);
}

}  // namespace ime::zh_prediction::kernel
