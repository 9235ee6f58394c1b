#pragma once

#include <QEasingCurve>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QColor;
class QPainter;

namespace tolv::app {

// The ease-out timing of the kit's short animations: the cubic Bézier
// (0, 0), (0.58, 1), (1, 1).
QEasingCurve easeOut();

// A rounded rectangle with continuous (smoothly curving) corners.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// A soft drop shadow of `shape`: the shape moved by `offset`, spread over
// `blurRadius` points in layers whose alphas add up to `color`'s.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal blurRadius,
                     QPointF offset);

// Strokes `shape` inside its own edge with a line `width` wide.
void strokeInside(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal width);

}  // namespace tolv::app
