// The expanded candidate grid: four equal columns, a candidate taking one,
// two or all four of them by its width, scrolled in a viewport of six rows at
// most, which asks for more Chinese candidates as the user nears its end.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "TolvType/CandidatePanel/candidate_content_view.h"

namespace tolv::app {
namespace {

constexpr int kColumns = 4;
constexpr int kMaxVisibleRows = 6;
// Each row missing from a short grid stands for this many more candidates.
constexpr int kCandidatesPerRow = 4;

}  // namespace

CandidateContentView::GridGeometry CandidateContentView::gridGeometry(double maxWidth) const {
  GridGeometry grid;
  grid.cells = buildCells(false);
  if (grid.cells.empty()) return grid;
  const double gap = itemGap();
  const double pad = verticalPad();
  const double lineHeight = this->lineHeight();
  const double padding = state_.metrics.hPadding;
  const double inner = std::max(maxWidth - 2 * padding, 1.0);
  const double quarter = 0.25 * inner;
  const double half = 0.5 * inner;
  const bool rtl = core::isRTL(state_.language);

  double top = height() - pad;
  int used = 0;
  int rowStart = 0;
  double rowHeight = 0;
  const auto closeRow = [&](int end) {
    for (int i = rowStart; i < end; ++i) {
      QRectF& frame = grid.frames[static_cast<std::size_t>(i)];
      frame = QRectF(frame.x(), top - rowHeight, frame.width(), rowHeight);
    }
    grid.rowStarts.push_back(rowStart);
    grid.rowHeights.push_back(rowHeight);
    top -= rowHeight;
    used = 0;
    rowStart = end;
    rowHeight = 0;
  };

  for (int i = 0; i < static_cast<int>(grid.cells.size()); ++i) {
    const auto& cell = grid.cells[static_cast<std::size_t>(i)];
    const double natural = labelPart(cell) + cell.wordWidth + gap;
    const int span = natural <= quarter ? 1 : natural <= half ? 2 : kColumns;
    if (used + span > kColumns) closeRow(i);
    const double width = span * quarter;
    const auto lines =
        std::max<std::size_t>(wordLines(cell, std::max(width - gap - labelPart(cell), 1.0)).size(), 1);
    rowHeight = std::max(rowHeight, static_cast<double>(lines) * lineHeight + pad);
    // Right-to-left rows fill from the right.
    const int slot = rtl ? kColumns - used - span : used;
    grid.frames.emplace_back(padding + slot * quarter, 0, width, 0);
    used += span;
  }
  closeRow(static_cast<int>(grid.cells.size()));
  return grid;
}

QSizeF CandidateContentView::horizontalGridSize(double maxWidth) const {
  const auto rows = gridGeometry(maxWidth).rowHeights;
  return {std::ceil(maxWidth), std::ceil(std::accumulate(rows.begin(), rows.end(), 0.0) + 2 * verticalPad())};
}

QSizeF CandidateContentView::viewportSize(double maxWidth, double availableHeight) {
  const QSizeF fitting = fittingSize(maxWidth);
  double height = fitting.height();
  if (state_.expanded && state_.language != core::Language::mvf) {
    const auto rows = gridGeometry(maxWidth).rowHeights;
    const int count = static_cast<int>(rows.size());
    // While more can come, a short grid keeps the room of six rows, the
    // missing ones a line each.
    const int placeholders = state_.hasMore && count <= kMaxVisibleRows ? kMaxVisibleRows - count : 0;
    const double shown = std::accumulate(rows.begin(), rows.begin() + std::min(count, kMaxVisibleRows), 0.0);
    const double pad = verticalPad();
    height = std::ceil(2 * pad + (lineHeight() + pad) * placeholders + shown);
  }
  return {fitting.width(), std::min(availableHeight, std::max(24.0, height))};
}

std::optional<int> CandidateContentView::expandedDemand(double viewportHeight, bool atEnd) const {
  if (!state_.expanded || state_.language != core::Language::zh || !state_.hasMore ||
      state_.candidates.empty()) {
    return std::nullopt;
  }
  const auto grid = gridGeometry(width());
  const double pad = verticalPad();
  const int rows = static_cast<int>(grid.rowStarts.size());
  const int visible = std::clamp(static_cast<int>(std::ceil(std::max(viewportHeight - 2 * pad, 0.0) /
                                                            std::max(lineHeight() + pad, 1.0))),
                                 1, kMaxVisibleRows);
  const int count = static_cast<int>(state_.candidates.size());
  if (rows < visible) return count + (visible - rows) * kCandidatesPerRow;
  if (!atEnd) return std::nullopt;
  // The current count and as many again as the last visible rows hold.
  return 2 * count - grid.rowStarts[static_cast<std::size_t>(std::max(rows - visible, 0))];
}

}  // namespace tolv::app
