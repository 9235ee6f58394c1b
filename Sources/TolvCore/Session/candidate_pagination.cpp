/*
 * Cuts a candidate list into consecutive index ranges, each ending where the next begins, either
 * by measured sizes or by a fixed count. Both ways cap a page at shortcutCapacity and give no
 * pages for an empty list.
 */
#include "TolvCore/Session/candidate_pagination.h"

#include <algorithm>
#include <cmath>

namespace tolv::core {
namespace {

// NaN needs its own test, since it compares false with everything.
double length(double value) { return std::isnan(value) || value < 0 ? 0 : value; }

}  // namespace

std::vector<IndexRange> CandidatePagination::ranges(std::span<const QSizeF> sizes, QSizeF available,
                                                    Axis axis) {
  const bool horizontal = axis == Axis::horizontal;
  const auto main = [horizontal](const QSizeF& size) {
    return length(horizontal ? size.width() : size.height());
  };
  const auto cross = [horizontal](const QSizeF& size) {
    return length(horizontal ? size.height() : size.width());
  };
  // The 0.01 absorbs rounding in the summed sizes.
  const double mainLimit = std::max(main(available), 1.0) + 0.01;
  const double crossLimit = std::max(cross(available), 1.0) + 0.01;

  std::vector<IndexRange> pages;
  const int count = static_cast<int>(sizes.size());
  int start = 0;
  double summed = 0;
  double widest = 0;
  for (int i = 0; i < count; ++i) {
    const double along = main(sizes[i]);
    const double across = cross(sizes[i]);
    // `i > start` gives an oversized item its own page instead of an empty one. With 100
    // available, lengths 60, 30 and 20 split as {0, 2} and {2, 3}.
    if (i > start && (i - start >= shortcutCapacity || summed + along > mainLimit ||
                      std::max(widest, across) > crossLimit)) {
      pages.push_back({start, i});
      start = i;
      summed = 0;
      widest = 0;
    }
    summed += along;
    widest = std::max(widest, across);
  }
  if (count > 0) pages.push_back({start, count});
  return pages;
}

std::vector<IndexRange> CandidatePagination::countLimited(int count, int maximum) {
  // At least 1, or the loop would not advance.
  const int size = std::clamp(maximum, 1, shortcutCapacity);
  std::vector<IndexRange> pages;
  for (int lower = 0; lower < count; lower += size) pages.push_back({lower, std::min(count, lower + size)});
  return pages;
}

}  // namespace tolv::core
