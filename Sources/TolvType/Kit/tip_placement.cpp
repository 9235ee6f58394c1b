/*
 * Computes a tip's text width and its panel's place on screen.
 */
#include "TolvType/Kit/tip_placement.h"

#include <algorithm>
#include <cmath>

namespace tolv::app {

// 100.2 gives 103; 259.5 would give 262 and is held at 260.
qreal tipTextWidth(qreal measuredWidth) { return std::min(std::ceil(measuredWidth) + 2, 260.0); }

QRectF tipPanelFrame(QSizeF size, const QRectF& anchor, const std::optional<QRectF>& visible) {
  const QRectF area = visible.value_or(anchor.adjusted(-400, -400, 400, 400));
  const qreal w = size.width();
  const qreal h = size.height();
  qreal x = anchor.center().x() - w / 2;
  qreal y = anchor.bottom() + 6;
  // With the area ending at 800, an anchor spanning 770…790 puts a 40-high tip at 724.
  if (y + h > area.bottom()) y = anchor.top() - 6 - h;
  if (x <= area.left() + 4) x = area.left() + 4;
  x = std::min(x, area.right() - w - 4);
  return QRectF(x, y, w, h);
}

}  // namespace tolv::app
