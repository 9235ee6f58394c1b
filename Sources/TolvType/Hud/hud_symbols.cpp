/*
 * Draws two symbols by hand on a unit square that is scaled to the box, and passes the other names
 * on to the kit's symbols.
 */
#include "TolvType/Hud/hud_symbols.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {
namespace {

// A circle with its equator, two parallels and a meridian's ellipse, on a
// square of side 1.
void globe(QPainter& painter) {
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
  painter.drawEllipse(QRectF(0.3, 0.08, 0.4, 0.84));
  painter.drawLine(QPointF(0.08, 0.5), QPointF(0.92, 0.5));
  // The parallels end 0.3 from the middle and their round caps add 0.04, enough to meet the
  // circle's stroke, whose inner edge is about 0.31 away at this height.
  painter.drawLine(QPointF(0.2, 0.28), QPointF(0.8, 0.28));
  painter.drawLine(QPointF(0.2, 0.72), QPointF(0.8, 0.72));
}

// A filled capsule on a stand, on a square of side 1.
void microphone(QPainter& painter) {
  const QColor color = painter.pen().color();
  painter.setBrush(color);
  painter.drawRoundedRect(QRectF(0.34, 0.06, 0.32, 0.56), 0.16, 0.16);
  painter.setBrush(Qt::NoBrush);
  QPainterPath cradle;
  cradle.moveTo(0.22, 0.44);
  // At its middle the curve reaches y = (0.44 + 3 × 0.86 + 3 × 0.86 + 0.44) / 8 = 0.755, which is
  // where the stand begins.
  cradle.cubicTo(0.22, 0.86, 0.78, 0.86, 0.78, 0.44);
  painter.drawPath(cradle);
  painter.drawLine(QPointF(0.5, 0.76), QPointF(0.5, 0.92));
  painter.drawLine(QPointF(0.34, 0.92), QPointF(0.66, 0.92));
}

}  // namespace

bool hasHudSymbol(const QString& name) {
  return name == QStringLiteral("globe") || name == QStringLiteral("mic.fill") || hasKitSymbol(name);
}

void paintHudSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
  if (name != QStringLiteral("globe") && name != QStringLiteral("mic.fill")) {
    paintKitSymbol(painter, name, box, color);
    return;
  }
  const qreal side = std::min(box.width(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
  painter.scale(side, side);
  // The pen is scaled with the painter, so its width is 8% of the side: 1.6 for a symbol of 20.
  painter.setPen(QPen(color, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (name == QStringLiteral("globe")) {
    globe(painter);
  } else {
    microphone(painter);
  }
  painter.restore();
}

}  // namespace tolv::app
