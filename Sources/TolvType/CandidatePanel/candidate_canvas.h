#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "TolvCore/Catalogs/skin_colors.h"

class QPainter;

namespace tolv::app {

// Drawing helpers of the candidate window, whose views draw in coordinates
// with y growing upwards: their painters are turned upside down
// (translate(0, height), scale(1, -1)), so a QRectF's top() is its lowest y
// and its bottom() its highest.
namespace CandidateCanvas {

inline double minY(const QRectF& rect) { return rect.top(); }
inline double maxY(const QRectF& rect) { return rect.bottom(); }

// Whether `point` lies in `rect`, counting its lower edges and not its upper
// ones, so that a point on the edge two boxes share belongs to one of them.
bool contains(const QRectF& rect, QPointF point);

// A rectangle of a widget's own (y-down) coordinates in the y-up coordinates
// of a view `height` high, and back: the same operation both ways.
QRectF flipped(const QRectF& rect, double height);

// The pixels per point of the painter's device: its horizontal scale,
// rounded to two decimals, at least 1.
double deviceScale(const QPainter& painter);
// One device pixel in points.
double hairline(const QPainter& painter);

// A rounded rectangle whose corner is `corner`, at most half the shorter
// side and never below 0.
QPainterPath roundedRect(const QRectF& rect, double corner);

// A skin colour at `alpha`, in sRGB.
QColor color(const core::SkinColors::RGB& rgb, double alpha);

// Draws `image` upright into `rect` of a y-up painter, without smoothing.
void drawImage(QPainter& painter, const QRectF& rect, const QImage& image);

}  // namespace CandidateCanvas

}  // namespace tolv::app
