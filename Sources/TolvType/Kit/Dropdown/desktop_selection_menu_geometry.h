#pragma once

#include <QRectF>
#include <QSizeF>

namespace tolv::app {

// Where a dropdown menu opens: below the control that opened it, or above
// when it would reach past the bottom of the work area, kept inside the work
// area. Rectangles are in Qt's global screen coordinates: the origin at the
// top left, y growing downwards (top() is a rectangle's upper edge on
// screen, bottom() its lower edge).
struct DesktopSelectionMenuGeometry {
  // The frame of a menu of `size` opened from `anchor`, on the screen whose
  // available area is `workArea`, with the shipped menu gap.
  static QRectF frame(QSizeF size, QRectF anchor, QRectF workArea);
  // The same with the gap given.
  static QRectF frame(QSizeF size, QRectF anchor, QRectF workArea, double gap);
};

}  // namespace tolv::app
