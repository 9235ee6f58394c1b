/*
 * Keeps pending entries in a vector ordered by the standard heap algorithms, with the next one to
 * pop at the front.
 */
#include "certified/zh_prediction/search/pending.h"

#include <algorithm>

namespace ime::zh_prediction::search {

bool pops_after(const Pending& a, const Pending& b) {
  if (a.bound != b.bound) return a.bound < b.bound;
  if (a.sequence != b.sequence) return a.sequence > b.sequence;
  return a.character > b.character;
}

void PendingHeap::push(const Pending& entry) {
  entries_.push_back(entry);
  std::push_heap(entries_.begin(), entries_.end(), pops_after);
}

Pending PendingHeap::pop() {
  // Moves the front entry to the back, where it can be copied and removed; the heap must not be
  // empty.
  std::pop_heap(entries_.begin(), entries_.end(), pops_after);
  const Pending entry = entries_.back();
  entries_.pop_back();
  return entry;
}

}  // namespace ime::zh_prediction::search
