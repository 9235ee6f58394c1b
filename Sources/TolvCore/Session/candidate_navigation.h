#pragma once

#include <span>
#include <vector>

#include <QRectF>

namespace tolv::core {

// Rows among the laid-out candidate frames, in the candidate view's
// coordinates (y growing upwards, a frame's maxY its top edge). Stateless.
namespace CandidateNavigation {

// The indices, ascending, of every non-empty frame whose top edge lies within
// 0.5 of the top edge of the frame at `index`: the row that holds it. Empty
// when `index` is outside the frames or its frame is empty.
std::vector<int> rowIndices(int index, std::span<const QRectF> frames);

}  // namespace CandidateNavigation

}  // namespace tolv::core
