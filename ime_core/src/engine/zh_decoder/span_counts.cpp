/*
 * Keeps per-span counts in two forms: by_start_ holds each start's (end, count) pairs, and tree_
 * holds the sum of each start's pairs. Changes go into by_start_ first and then reach the tree as
 * a delta through add_total, which relies on that order when it rebuilds. A prefix query takes the
 * earlier starts from the tree and scans only its own start's list.
 */
#include "engine/zh_decoder/span_counts.h"

#include <algorithm>

namespace ime::zh_decoder {

void SpanCounts::add_total(std::size_t start, std::int64_t delta) {
  if (start + 1 >= tree_.size()) {
    // Grown by doubling: every node is made again from the starts' totals.
    std::vector<std::int64_t> totals(by_start_.size(), 0);
    for (std::size_t s = 0; s < by_start_.size(); ++s)
      for (const auto& [end, count] : by_start_[s]) totals[s] += count;
    // The totals just summed already include the change, so without this the final loop would
    // count it twice.
    totals[start] -= delta;  // the caller's change is added below
    // The first growth gives 17 slots, for starts 0 to 15; start 16 then grows it to 35.
    tree_.assign(std::max<std::size_t>(2 * (start + 1), 16) + 1, 0);
    for (std::size_t s = 0; s < totals.size(); ++s) {
      for (std::size_t i = s + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += totals[s];
    }
  }
  for (std::size_t i = start + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

std::uint64_t SpanCounts::totals_before(std::size_t start) const {
  std::int64_t sum = 0;
  // Starts past the tree's end have no counts, so clamping loses nothing. Start 6 reads nodes 6
  // and 4, covering starts 0 to 5.
  for (std::size_t i = std::min(start, tree_.empty() ? 0 : tree_.size() - 1); i > 0; i -= i & (~i + 1))
    sum += tree_[i];
  return static_cast<std::uint64_t>(sum);
}

void SpanCounts::set(std::size_t start, std::size_t end, std::uint32_t count) {
  if (by_start_.size() <= start) by_start_.resize(start + 1);
  auto& spans = by_start_[start];
  const auto at = std::lower_bound(spans.begin(), spans.end(), end,
                                   [](const auto& span, std::size_t e) { return span.first < e; });
  std::int64_t delta = count;
  if (at != spans.end() && at->first == end) {
    delta -= at->second;
    // Zero counts are never stored, which lets same_as compare lists directly.
    if (count == 0)
      spans.erase(at);
    else
      at->second = count;
  } else if (count > 0) {
    spans.insert(at, {end, count});
  }
  if (delta != 0) add_total(start, delta);
}

void SpanCounts::drop_from(std::size_t from) {
  for (std::size_t start = 0; start < by_start_.size(); ++start) {
    auto& spans = by_start_[start];
    std::int64_t dropped = 0;
    // Ends ascend, so the spans to drop are at the back.
    while (!spans.empty() && spans.back().first >= from) {
      dropped += spans.back().second;
      spans.pop_back();
    }
    if (dropped != 0) add_total(start, -dropped);
  }
}

std::uint64_t SpanCounts::before(std::size_t start, std::size_t end) const {
  std::uint64_t sum = totals_before(start);
  if (start < by_start_.size()) {
    for (const auto& [e, count] : by_start_[start]) {
      if (e >= end) break;
      sum += count;
    }
  }
  return sum;
}

bool SpanCounts::same_as(const SpanCounts& other) const {
  const std::size_t starts = std::max(by_start_.size(), other.by_start_.size());
  for (std::size_t start = 0; start < starts; ++start) {
    // A missing start equals an empty one, since set and drop_from can leave empty lists behind.
    const bool here = start < by_start_.size() && !by_start_[start].empty();
    const bool there = start < other.by_start_.size() && !other.by_start_[start].empty();
    if (here != there || (here && by_start_[start] != other.by_start_[start])) return false;
  }
  return true;
}

void SpanCounts::clear() {
  by_start_.clear();
  tree_.clear();
}

}  // namespace ime::zh_decoder
