#include "TolvType/Kit/Dropdown/desktop_selection_menu_geometry.h"

#include <algorithm>

#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"

namespace tolv::app {

QRectF DesktopSelectionMenuGeometry::frame(QSizeF size, QRectF anchor, QRectF workArea) {
  return frame(size, anchor, workArea, SelectionMenuMetrics::shared().gap);
}

QRectF DesktopSelectionMenuGeometry::frame(QSizeF size, QRectF anchor, QRectF workArea, double gap) {
  const double width = size.width();
  const double height = size.height();
  // Below the anchor; above it when the menu would pass the work area's
  // lower edge. Whether it fits above is left to the clamp.
  double y = anchor.bottom() + gap;
  if (y + height > workArea.bottom()) y = anchor.top() - gap - height;
  // Left edges aligned, moved left to keep the right edge inside; a menu
  // wider than the work area starts at its left edge.
  const double x = std::max(workArea.left(), std::min(workArea.right() - width, anchor.left()));
  // A menu taller than the work area ends at its lower edge.
  y = std::min(workArea.bottom() - height, std::max(workArea.top(), y));
  return {x, y, width, height};
}

}  // namespace tolv::app
