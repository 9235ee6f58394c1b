#pragma once

#include <QBrush>
#include <QColor>
#include <QPointF>

class QPainter;
class QPainterPath;

namespace tolv::app {

// Fills `path` with `fill` over its own shadow: the shape in `shadowColor`,
// moved by `offset` (in the painter's coordinates) and blurred by `blur`
// (in the painter's units; the Gaussian's deviation is half of it). Drawn
// within the painter's clip; the painter's state is left as it was.
void fillWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& fill,
                    const QColor& shadowColor, QPointF offset, double blur);

}  // namespace tolv::app
