#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QRectF>

namespace tolv::core {

enum class CandidateDirection { left, right, up, down };

// Rows among the laid-out candidate frames, in the candidate view's
// coordinates (y growing upwards, a frame's maxY its top edge). Stateless.
namespace CandidateNavigation {

// The indices, ascending, of every non-empty frame whose top edge lies within
// 0.5 of the top edge of the frame at `index`: the row that holds it. Empty
// when `index` is outside the frames or its frame is empty.
std::vector<int> rowIndices(int index, std::span<const QRectF> frames);

// The `digit`-th (1-9) frame of the row that holds `selected`: what a digit
// key picks in a grid. None for another digit or a shorter row.
std::optional<int> shortcutIndex(int digit, int selected, std::span<const QRectF> frames);

// The frame an arrow key moves to from `from`: the nearest one in
// `direction` that overlaps it across the direction, within the nearest row
// for up and down. Ties within 0.5 go to the one better aligned across the
// direction, then to the lower index. None when nothing lies that way.
std::optional<int> neighbor(int from, CandidateDirection direction, std::span<const QRectF> frames);

}  // namespace CandidateNavigation

}  // namespace tolv::core
