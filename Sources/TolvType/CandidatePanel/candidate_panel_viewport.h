#pragma once

#include <optional>
#include <span>

#include <QRectF>

namespace tolv::app {

// Where the expanded grid is scrolled to, by the candidate at the top of the
// visible area, so that a longer list of the same query keeps that row in
// place.
namespace CandidatePanelViewport {

struct Anchor {
  int index = 0;  // the first candidate, in index order, that shows
  // How much of it lies above the top edge of the visible area, as a share
  // of its height.
  double fraction = 0;
  bool operator==(const Anchor&) const = default;
};

// The anchor of `clip`, the visible part of a view whose candidates have
// `frames` (both y-up); none when no frame shows.
std::optional<Anchor> anchor(std::span<const QRectF> frames, const QRectF& clip);

// The scroller value that shows `wanted` (y-down, in document coordinates)
// in a viewport `viewport` high now scrolled to `value`: `value` itself when
// `wanted` shows already, else the nearest value that shows its near edge.
int revealingValue(const QRectF& wanted, int value, double viewport);

}  // namespace CandidatePanelViewport

}  // namespace tolv::app
