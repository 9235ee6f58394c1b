/*
 * Holds the drawing helpers shared by the kit's controls: an easing curve, a smooth-cornered path,
 * an inner stroke and a fitted image. A control typically builds the path once, fills it, then
 * passes the same path to `strokeInside`.
 */
#include "TolvType/Kit/kit_painting.h"

#include <algorithm>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace tolv::app {

QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius) {
  // Corner curves that ease into the straight edges over 1.28 times the
  // radius instead of meeting them at a kink, as a circular arc would.
  QPainterPath path;
  // Limits the radius to half the shorter side; a zero or negative radius, or an empty rectangle,
  // ends as a plain rectangle.
  const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  if (r <= 0) {
    path.addRect(rect);
    return path;
  }
  // Radius 6 in a box 32 tall reaches 7.68 along each edge; the cap at half the shorter side keeps
  // neighbouring corners from overlapping.
  const qreal reach = std::min(r * 1.28, std::min(rect.width(), rect.height()) / 2);
  const qreal l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
  const qreal k = 0.45 * reach;  // control-point pull toward each corner
  path.moveTo(l + reach, t);
  path.lineTo(rr - reach, t);
  path.cubicTo(rr - reach + k * 1.6, t, rr, t + reach - k * 1.6, rr, t + reach);
  path.lineTo(rr, b - reach);
  path.cubicTo(rr, b - reach + k * 1.6, rr - reach + k * 1.6, b, rr - reach, b);
  path.lineTo(l + reach, b);
  path.cubicTo(l + reach - k * 1.6, b, l, b - reach + k * 1.6, l, b - reach);
  path.lineTo(l, t + reach);
  path.cubicTo(l, t + reach - k * 1.6, l + reach - k * 1.6, t, l + reach, t);
  path.closeSubpath();
  return path;
}

void strokeInside(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal width) {
  if (color.alphaF() <= 0 || width <= 0) return;
  painter.save();
  // A pen is centred on the path, so it is drawn twice as wide and the clip cuts off the outer
  // half: width 1 uses a pen of 2.
  painter.setClipPath(shape, Qt::IntersectClip);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, width * 2));
  painter.drawPath(shape);
  painter.restore();
}

void paintImageToFit(QPainter& painter, const QImage& image, const QRectF& room) {
  if (image.isNull() || room.isEmpty()) return;
  // An image of 200 by 100 in a room of 50 by 50 becomes 50 by 25 and is then centred.
  QRectF target(QPointF(), QSizeF(image.size()).scaled(room.size(), Qt::KeepAspectRatio));
  target.moveCenter(room.center());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

}  // namespace tolv::app
