/*
 * Drains one bundle over the root's children into rows, with counters that are dropped on return.
 */
#include "certified/zh_prediction/search/validation_fanout.h"

#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/search/search_counters.h"

namespace ime::zh_prediction::search {

using scaled::Interval;

Result<std::vector<FanoutRow>> validation_fanout(const kernel::Root& root, std::uint64_t utf16_budget,
                                                 const ImeQueryToken* token) {
  SearchCounters counters;
  IME_TRY_ASSIGN(third, Interval::div(Interval::one(), Interval::from_u64(3)));
  IME_TRY_ASSIGN(created, Bundle::create(0, root, third, utf16_budget, 1, token, counters));
  std::vector<FanoutRow> rows;
  // Without a bundle the result is an empty list, not an error.
  if (!created) return rows;
  Bundle& bundle = *created;
  while (bundle.support() > 0) {
    if (!bundle.fresh()) IME_TRY(bundle.refresh(root, token, counters));
    // Read before the pop, because the row pairs the child with the count that still included it.
    const std::uint64_t support = bundle.support();
    IME_TRY_ASSIGN(child, bundle.pop(token, counters));
    rows.push_back({child, support});
  }
  // Runs even if the bundle is fresh; an error here discards the rows.
  IME_TRY(bundle.refresh(root, token, counters));
  return rows;
}

}  // namespace ime::zh_prediction::search
