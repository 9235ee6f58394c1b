/*
 * Answers row and arrow-key questions about laid-out candidates from their rectangles alone,
 * taking frames in and giving indices back. shortcutIndex() picks from the row that rowIndices()
 * collects, while neighbor() first finds the nearest row for vertical moves and then the best
 * frame in the direction. Because y grows upwards here, QRectF's bottom() is a frame's upper edge
 * and top() its lower one, and the helpers depend on that reading.
 */
#include "TolvCore/Session/candidate_navigation.h"

#include <algorithm>
#include <cmath>

namespace tolv::core {

std::vector<int> CandidateNavigation::rowIndices(int index, std::span<const QRectF> frames) {
  if (index < 0 || index >= static_cast<int>(frames.size()) || frames[index].isEmpty()) return {};
  // QRectF::bottom() is the larger y, the top edge in these coordinates.
  const double top = frames[index].bottom();
  std::vector<int> row;
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    // Each frame is compared with the frame at `index`, not with the previous match, so the
    // tolerance does not add up. With top edges 10, 10.4 and 10.8, the first frame's row holds two
    // frames and the second's holds three.
    if (!frames[i].isEmpty() && std::abs(frames[i].bottom() - top) <= 0.5) row.push_back(i);
  }
  return row;
}

std::optional<int> CandidateNavigation::shortcutIndex(int digit, int selected,
                                                      std::span<const QRectF> frames) {
  if (digit < 1 || digit > 9) return std::nullopt;
  const auto row = rowIndices(selected, frames);
  // The digit counts from the start of the row, not from `selected`: in row {4, 5, 6}, digit 2
  // gives 5. An invalid selection yields an empty row and so none.
  if (digit > static_cast<int>(row.size())) return std::nullopt;
  return row[digit - 1];
}

namespace {

// Half a point absorbs the rounding of laid-out frames.
constexpr double kSlack = 0.5;

bool vertical(CandidateDirection direction) {
  return direction == CandidateDirection::up || direction == CandidateDirection::down;
}

// How far `other` lies beyond `source` in an up or down direction; negative
// when they overlap. top() is the smaller y, the bottom edge here.
double rowGap(const QRectF& source, const QRectF& other, CandidateDirection direction) {
  // With a source spanning y 20 to 30 and another frame 5 to 15, down gives 20 - 15 = 5 and up
  // gives 5 - 30 = -25.
  return direction == CandidateDirection::down ? source.top() - other.bottom()
                                               : other.top() - source.bottom();
}

// Measured between centres and positive when `other` lies in the direction, so frames of different
// sizes compare alike.
double distanceAlong(const QRectF& source, const QRectF& other, CandidateDirection direction) {
  switch (direction) {
    case CandidateDirection::right:
      return other.center().x() - source.center().x();
    case CandidateDirection::left:
      return source.center().x() - other.center().x();
    case CandidateDirection::up:
      return other.center().y() - source.center().y();
    case CandidateDirection::down:
      return source.center().y() - other.center().y();
  }
  return 0;
}

// The length of the shared span: width for vertical moves, height for horizontal ones. A negative
// value is the gap between them.
double overlapAcross(const QRectF& source, const QRectF& other, CandidateDirection direction) {
  if (vertical(direction))
    return std::min(source.right(), other.right()) - std::max(source.left(), other.left());
  return std::min(source.bottom(), other.bottom()) - std::max(source.top(), other.top());
}

double distanceAcross(const QRectF& source, const QRectF& other, CandidateDirection direction) {
  return vertical(direction) ? std::abs(other.center().x() - source.center().x())
                             : std::abs(other.center().y() - source.center().y());
}

}  // namespace

std::optional<int> CandidateNavigation::neighbor(int from, CandidateDirection direction,
                                                 std::span<const QRectF> frames) {
  const int count = static_cast<int>(frames.size());
  if (from < 0 || from >= count) return std::nullopt;
  const QRectF& source = frames[from];
  const auto others = [&](auto visit) {
    for (int i = 0; i < count; ++i) {
      if (i != from && !frames[i].isEmpty()) visit(i, frames[i]);
    }
  };

  // Up and down stop at the nearest row that way, so a long jump never skips a row.
  std::optional<double> nearestRow;
  if (vertical(direction)) {
    // Frames count here even if they do not overlap the source across. When the nearest row has no
    // overlapping frame, its distance still rules out the rows behind it.
    others([&](int, const QRectF& other) {
      const double gap = rowGap(source, other, direction);
      if (gap < -kSlack) return;
      // A slight overlap counts as touching, so gaps of -0.3 and 0 are the same row.
      const double clamped = std::max(gap, 0.0);
      nearestRow = std::min(nearestRow.value_or(clamped), clamped);
    });
  }

  std::optional<int> best;
  double bestAlong = 0;
  double bestAcross = 0;
  others([&](int i, const QRectF& other) {
    if (overlapAcross(source, other, direction) <= kSlack) return;
    // Left and right leave nearestRow unset and skip this filter; there the shared height keeps
    // the move in line.
    if (nearestRow) {
      const double gap = rowGap(source, other, direction);
      if (gap < -kSlack || std::abs(std::max(gap, 0.0) - *nearestRow) > kSlack) return;
    }
    const double along = distanceAlong(source, other, direction);
    if (along <= kSlack) return;
    const double across = distanceAcross(source, other, direction);
    const bool tie = best && std::abs(along - bestAlong) <= kSlack;
    // Distances 40 and 40.3 tie, so offsets across of 12 and 5 let the second win. The strict
    // comparisons keep the earlier index when all is equal.
    if (!best || (tie ? across < bestAcross : along < bestAlong)) {
      best = i;
      bestAlong = along;
      bestAcross = across;
    }
  });
  return best;
}

}  // namespace tolv::core
