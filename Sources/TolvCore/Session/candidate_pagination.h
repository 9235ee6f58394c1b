#pragma once

#include <span>
#include <vector>

#include <QSizeF>

#include "TolvCore/Session/index_range.h"

namespace tolv::core {

// Cutting a candidate list into pages. Stateless.
namespace CandidatePagination {

// The most candidates a page holds: one per digit key 1-9.
inline constexpr int shortcutCapacity = 9;

// The direction a page fills in: widths add up along a horizontal page,
// heights along a vertical one.
enum class Axis { horizontal, vertical };

// Consecutive pages of items of `sizes` in `available` room. Items are taken
// greedily in order; a page closes before an item when it holds 9 already,
// when the item would take the summed main length past the room, or when its
// cross length exceeds the room. The room is widened by 0.01 (and is at
// least 1 each way); negative and not-a-number lengths count as 0. The first
// item of a page always stays on it, so an oversized one gets a page of its
// own. No items, no pages.
std::vector<IndexRange> ranges(std::span<const QSizeF> sizes, QSizeF available, Axis axis);

// Consecutive pages of `maximum` items (taken as 1...9) covering `count`
// items, the last one shorter: the pages when nothing can measure them.
std::vector<IndexRange> countLimited(int count, int maximum);

}  // namespace CandidatePagination

}  // namespace tolv::core
