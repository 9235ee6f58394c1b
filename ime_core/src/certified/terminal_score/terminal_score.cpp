/*
 * Copies a short list of signed additions into fixed storage and later replays it, in list order,
 * on a score.
 */
#include "certified/terminal_score/terminal_score.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "certified/proof_numeric/outward.h"

namespace ime::terminal_score {

TerminalScore::TerminalScore(std::span<const TerminalOperation> operations) {
  // Tested before the copy, which would otherwise write past the end of the three-slot array.
  if (operations.size() > kCapacity) fatal("a terminal score holds at most three operations");
  std::copy(operations.begin(), operations.end(), operations_.begin());
  operation_count_ = operations.size();
}

Result<double> TerminalScore::native(double x) const {
  for (const TerminalOperation& op : operations()) {
    x = op.subtract ? x - op.amount : x + op.amount;
    if (!std::isfinite(x)) return fail(proof_numeric::kNonfinite);
  }
  return x;
}

}  // namespace ime::terminal_score
