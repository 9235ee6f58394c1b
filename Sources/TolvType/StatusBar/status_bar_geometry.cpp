#include "TolvType/StatusBar/status_bar_geometry.h"

#include <algorithm>
#include <cmath>

namespace tolv::app {

QPointF StatusBarGeometry::clamped(QPointF origin, QSizeF size, const QRectF& area) {
  const qreal x =
      std::min(std::max(origin.x(), area.left()), std::max(area.left(), area.right() - size.width()));
  // Mirrored: the bottom edge stays above the area's bottom and, while the bar
  // fits, below its top.
  const qreal bottom = std::max(std::min(origin.y() + size.height(), area.bottom()),
                                std::min(area.bottom(), area.top() + size.height()));
  return {x, bottom - size.height()};
}

QRectF StatusBarGeometry::areaUnderPointer(std::span<const Screen> screens, QPointF mouse) {
  if (screens.empty()) return kFallbackArea;
  const auto under =
      std::ranges::find_if(screens, [&](const Screen& screen) { return screen.frame.contains(mouse); });
  return under != screens.end() ? under->visibleFrame : screens.front().visibleFrame;
}

QPointF StatusBarGeometry::resolvedOrigin(QSizeF size, std::optional<QPointF> saved,
                                          std::span<const Screen> screens, QPointF mouse) {
  if (saved) {
    const QRectF rect(*saved, size);
    for (const Screen& screen : screens) {
      if (screen.visibleFrame.intersects(rect)) return clamped(*saved, size, screen.visibleFrame);
    }
  }
  const QRectF area = areaUnderPointer(screens, mouse);
  return {area.right() - size.width() - kCornerInset, area.bottom() - size.height() - kCornerInset};
}

QRectF StatusBarGeometry::workArea(const QRectF& rect, std::span<const Screen> screens, QPointF mouse) {
  const Screen* best = nullptr;
  qreal bestArea = -1;
  for (const Screen& screen : screens) {
    if (!screen.visibleFrame.intersects(rect)) continue;
    const QRectF common = screen.visibleFrame.intersected(rect);
    const qreal area = common.width() * common.height();
    if (area > bestArea) {
      best = &screen;
      bestArea = area;
    }
  }
  return best != nullptr ? best->visibleFrame : areaUnderPointer(screens, mouse);
}

QRectF StatusBarGeometry::snappedFrame(const QRectF& frame, const QRectF& area) {
  const QPointF origin = clamped(frame.topLeft(), frame.size(), area);
  qreal x = origin.x();
  qreal y = origin.y();
  const qreal width = frame.width();
  const qreal height = frame.height();
  if (std::abs(x - area.left()) <= kSnapDistance) {
    x = area.left();
  } else if (std::abs(x + width - area.right()) <= kSnapDistance) {
    x = area.right() - width;
  }
  if (std::abs(y + height - area.bottom()) <= kSnapDistance) {
    y = area.bottom() - height;
  } else if (std::abs(y - area.top()) <= kSnapDistance) {
    y = area.top();
  }
  return {x, y, width, height};
}

}  // namespace tolv::app
