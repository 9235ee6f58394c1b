#pragma once

#include <QEasingCurve>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QColor;
class QImage;
class QPainter;

namespace tolv::app {

// The ease-out timing of the kit's short animations: the cubic Bézier
// (0, 0), (0.58, 1), (1, 1).
QEasingCurve easeOut();

// A rounded rectangle with continuous (smoothly curving) corners.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// Strokes `shape` inside its own edge with a line `width` wide.
void strokeInside(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal width);

// Draws `image` as large as fits in `room`, its sides in proportion, centred.
void paintImageToFit(QPainter& painter, const QImage& image, const QRectF& room);

}  // namespace tolv::app
