#pragma once

#include <optional>
#include <span>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "TolvType/CandidatePanel/candidate_panel.h"

namespace tolv::app {

// Where the floating status bar may sit: inside the part of a screen that
// windows may use (its visible frame), snapped to an edge it was dropped near.
// Global coordinates with y growing downward; the bar keeps its bottom edge
// when it is clamped or snapped vertically, as it keeps the side it is
// anchored to horizontally. Pure functions, so any list of screens will do.
class StatusBarGeometry {
 public:
  using Screen = CandidatePanel::Screen;

  // How close to an edge a dropped bar snaps to it.
  static constexpr qreal kSnapDistance = 24;
  // A bar without a saved place sits this far in from the bottom right corner.
  static constexpr qreal kCornerInset = 16;
  // The area of a system without screens.
  static constexpr QRectF kFallbackArea{0, 0, 1280, 800};

  // The origin moved into `area` for `size`. A bar wider or taller than the
  // area sits at its left or its bottom edge.
  static QPointF clamped(QPointF origin, QSizeF size, const QRectF& area);

  // The origin of a bar coming up: the saved origin clamped into the visible
  // frame of the first screen it overlaps; without one, or on no screen, 16
  // points in from the bottom right corner of the screen under the pointer.
  static QPointF resolvedOrigin(QSizeF size, std::optional<QPointF> saved, std::span<const Screen> screens,
                                QPointF mouse);

  // The visible frame of the screen `rect` overlaps most (the earlier one of
  // equals); when it overlaps none, that of the screen under the pointer.
  static QRectF workArea(const QRectF& rect, std::span<const Screen> screens, QPointF mouse);

  // `frame` clamped into `area`, then moved onto an edge within
  // kSnapDistance; its size stays.
  static QRectF snappedFrame(const QRectF& frame, const QRectF& area);

 private:
  // The visible frame of the first screen containing `mouse`, else of the
  // first screen, else the fallback area.
  static QRectF areaUnderPointer(std::span<const Screen> screens, QPointF mouse);
};

}  // namespace tolv::app
