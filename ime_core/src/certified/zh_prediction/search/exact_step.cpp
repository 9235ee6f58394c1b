/*
 * Picks the best of the listed candidates and proves the choice. A single pass keeps a running
 * winner, using the cheaper proved order first and the exact evaluator only where that leaves the
 * order open. The winner is then ranked exactly and tested against the frontier bound, and the
 * exact comparisons made on the way become part of the proof.
 */
#include "certified/zh_prediction/search/exact_step.h"

#include <compare>
#include <utility>
#include <vector>

#include "base/nanoseconds.h"
#include "base/saturating_add.h"
#include "certified/zh_prediction/search/proved_order.h"

namespace ime::zh_prediction::search {

Result<std::optional<ExactChoice>> run(std::span<const Listed> listed, exact::Evaluator& evaluator,
                                       exact::CharacterSource& characters, const kernel::Host& host,
                                       std::span<const std::string> accepted,
                                       const std::optional<scaled::Bound>& frontier,
                                       numeric::Arithmetic& arithmetic, SearchCounters& counters) {
  const ElapsedInto timer(counters.exact_ns);
  saturating_add(counters.exact_steps);
  // Entry 0 is read even when the loop does not run, so listed must not be empty.
  std::size_t winner = 0;
  std::vector<exact::Comparison> comparisons;
  for (std::size_t next = 1; next < listed.size(); ++next) {
    const Listed& w = listed[winner];
    const Listed& n = listed[next];
    ProvedOrder order = proved_order(*w.candidate, w.gain, *n.candidate, n.gain, counters);
    if (order == ProvedOrder::kUnproven) {
      IME_TRY_ASSIGN(comparison, evaluator.compare(characters, host, w.candidate->surface,
                                                   n.candidate->surface, accepted, arithmetic));
      // An exact tie counts as greater, so the earlier candidate keeps its place.
      order = comparison.order == std::strong_ordering::less ? ProvedOrder::kLess : ProvedOrder::kGreater;
      comparisons.push_back(std::move(comparison));
    }
    if (order == ProvedOrder::kLess) winner = next;
  }
  IME_TRY_ASSIGN(rank,
                 evaluator.rank(characters, host, listed[winner].candidate->surface, accepted, arithmetic));
  if (frontier) {
    IME_TRY_ASSIGN(order, rank.gain.compare_bound(*frontier, arithmetic));
    // The gain must be strictly above the frontier; a tie also yields no choice, and the
    // comparisons collected so far are discarded.
    if (order != std::strong_ordering::greater) return std::optional<ExactChoice>();
  }
  return std::optional<ExactChoice>(
      ExactChoice{winner, exact::Proof{std::move(rank), std::move(comparisons)}});
}

}  // namespace ime::zh_prediction::search
