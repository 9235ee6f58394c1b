/*
 * Provides stateless geometry, colour and image helpers for painters whose y axis grows upwards.
 */
#include "TolvType/CandidatePanel/candidate_canvas.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace tolv::app {

bool CandidateCanvas::contains(const QRectF& rect, QPointF point) {
  // Normalising first lets a rectangle with negative sides work; an empty one contains no point.
  const QRectF r = rect.normalized();
  return r.width() > 0 && r.height() > 0 && point.x() >= r.left() && point.x() < r.right() &&
         point.y() >= r.top() && point.y() < r.bottom();
}

// In a view 100 high, y = 10 with height 20 becomes 70, and 70 becomes 10 again.
QRectF CandidateCanvas::flipped(const QRectF& rect, double height) {
  return {rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height()};
}

QPainterPath CandidateCanvas::roundedRect(const QRectF& rect, double corner) {
  QPainterPath path;
  // A 40 × 10 rectangle with corner 8 gets 5.
  const double r = std::max(0.0, std::min({corner, rect.width() / 2, rect.height() / 2}));
  path.addRoundedRect(rect, r, r);
  return path;
}

double CandidateCanvas::deviceScale(const QPainter& painter) {
  // The absolute value ignores mirroring, and rounding turns 1.9999 into 2.
  const double scale = std::round(std::abs(painter.deviceTransform().m11()) * 100) / 100;
  return std::max(scale, 1.0);
}

double CandidateCanvas::hairline(const QPainter& painter) { return 1 / deviceScale(painter); }

QColor CandidateCanvas::color(const core::SkinColors::RGB& rgb, double alpha) {
  // Only alpha is clamped, because fromRgbF returns an invalid colour for one outside 0…1.
  return QColor::fromRgbF(static_cast<float>(rgb.r), static_cast<float>(rgb.g), static_cast<float>(rgb.b),
                          static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
}

void CandidateCanvas::drawImage(QPainter& painter, const QRectF& rect, const QImage& image) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Images are stored top row first: turn the y axis back for them.
  painter.translate(rect.left(), maxY(rect));
  // The origin now sits on the rectangle's highest edge, so the image's top row lands there.
  painter.scale(1, -1);
  painter.drawImage(QRectF(0, 0, rect.width(), rect.height()), image);
  painter.restore();
}

}  // namespace tolv::app
