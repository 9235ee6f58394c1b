/*
 * Fills a page in two phases: offers through add and base, then finish_base and finish_raw to
 * place what is still held. Both phases share the set of seen words, so the first row offered for
 * a word wins.
 */
#include "engine/realtime_product/output.h"

#include <utility>

namespace ime::realtime_product {

bool Output::add(Publication row) {
  // Callers stop at the first refusal; a full page still never grows.
  if (!wants_more()) return false;
  if (raw_ && row.candidate.w == raw_->w) return wants_more();
  if (seen_.insert(row.candidate.w).second) rows_.push_back(std::move(row));
  return wants_more();
}

bool Output::add_pending() {
  // Emptying the member first makes a second flush add nothing; rows left after a refusal are
  // dropped, as the page is full by then.
  std::vector<Publication> pending = std::exchange(pending_, {});
  for (Publication& row : pending) {
    if (!add(std::move(row))) return false;
  }
  return true;
}

bool Output::base(Publication row) {
  if (!add(std::move(row))) return false;
  if (pending_flushed_) return true;
  pending_flushed_ = true;
  return add_pending();
}

bool Output::finish_base() { return add_pending(); }

void Output::finish_raw() {
  std::optional<zh_lattice::ZhCand> raw = std::exchange(raw_, std::nullopt);
  if (!raw || !wants_more() || !seen_.insert(raw->w).second) return;
  rows_.push_back(Publication{UnboundPath{}, std::move(*raw), ZhCandidateSource::kRaw});
}

}  // namespace ime::realtime_product
