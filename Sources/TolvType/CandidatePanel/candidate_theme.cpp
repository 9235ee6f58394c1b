/*
 * Turns a skin's colours into gradients, clips and outlines on the caller's painter, and keeps no
 * state of its own. Bubble skins branch off to the material, while flat ones go through
 * selectionShape() and are filled here. The selection and the surface edge share one helper for
 * the bright line along their top. The flat drawing sets its clips and hints between save and
 * restore, so they do not leak into later drawing.
 */
#include "TolvType/CandidatePanel/candidate_theme.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_material.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"

namespace tolv::app {
namespace {

using CandidateCanvas::color;
using CandidateCanvas::hairline;
using CandidateCanvas::maxY;
using CandidateCanvas::minY;
using CandidateCanvas::roundedRect;
using RGB = core::SkinColors::RGB;

// A hairline along the top of `inner`, following its rounded corners down
// for a band of twice the corner and fading out downwards in white from
// `alpha`.
void drawTopHighlight(QPainter& painter, const QRectF& inner, double corner, double alpha) {
  const double line = hairline(painter);
  if (!(inner.width() > 2 && inner.height() > 2)) return;
  // An inner height of 40 with corner 8 gives min(20, 16) = 16. A corner of zero or less still
  // leaves a band of 1, so the gradient has a length.
  const double band = std::max(1.0, std::min(inner.height() / 2, std::max(corner, 0.0) * 2));
  painter.save();
  painter.setClipRect(QRectF(inner.left() - line, maxY(inner) - band, inner.width() + 2 * line, band + line),
                      Qt::IntersectClip);
  QPainterPathStroker stroker;
  stroker.setWidth(line);
  // Together the two clips leave just the part of the outline that lies in the band, so the plain
  // gradient fill below comes out as a line fading along the curve.
  painter.setClipPath(stroker.createStroke(roundedRect(inner, corner)), Qt::IntersectClip);
  QLinearGradient fade(QPointF(0, maxY(inner)), QPointF(0, maxY(inner) - band));
  fade.setColorAt(0, color(RGB::white, alpha));
  fade.setColorAt(1, color(RGB::white, 0));
  painter.fillRect(inner.adjusted(-line, -line, line, line), fade);
  painter.restore();
}

}  // namespace

bool Theme::isDark(const QPalette& palette) {
  return ZaRI::appearanceOf(palette) == ZaRI::Appearance::darkAqua;
}

Theme::SelectionShape Theme::selectionShape(const QRectF& rect, double radius,
                                            const std::optional<core::CandidateBubbleSpec>& bubble) {
  if (bubble) {
    // The radius argument plays no part here; the bubble's geometry supplies its own corner.
    auto geometry = CandidateMaterial::geometry(rect, *bubble);
    return {std::move(geometry.path), geometry.body, geometry.cornerRadius};
  }
  // A radius of 14 in a rectangle of 60 by 20 becomes 10, which gives fully round ends.
  const double corner = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  return {roundedRect(rect, corner), rect, corner};
}

void Theme::drawSelection(QPainter& painter, const QRectF& box, double radius,
                          const core::SkinColors& colors) {
  if (colors.bubble) {
    CandidateMaterial::draw(painter, box, colors, CandidateMaterial::State::selected);
    return;
  }
  const double inset = core::surface().selection.inset;
  const QRectF r = box.adjusted(inset, inset, -inset, -inset);
  if (!(r.width() > 0 && r.height() > 0)) return;
  // No bubble is passed, since bubble skins have already returned above.
  const auto shape = selectionShape(r, radius, std::nullopt);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip = shape.path;
  // Under a path's default odd-even rule, overlapping parts would cancel out and leave holes;
  // winding keeps them filled.
  clip.setFillRule(Qt::WindingFill);
  painter.setClipPath(clip, Qt::IntersectClip);
  // The y axis grows upwards, so maxY is the visual top and takes the first colour.
  QLinearGradient gradient(QPointF(0, maxY(shape.body)), QPointF(0, minY(r)));
  gradient.setColorAt(0, color(colors.selectionTop, 1));
  gradient.setColorAt(1, color(colors.selectionBottom, 1));
  painter.fillRect(r, gradient);
  painter.restore();

  if (colors.selectionHighlight > 0) {
    const double half = hairline(painter) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving in by half a hairline puts the stroke's outer side on the shape's edge, and the
    // corner shrinks by the same amount to stay concentric.
    drawTopHighlight(painter, shape.body.adjusted(half, half, -half, -half), shape.cornerRadius - half,
                     colors.selectionHighlight);
    painter.restore();
  }
}

void Theme::drawSurfaceEdge(QPainter& painter, const QRectF& rect, double radius,
                            const core::SkinColors& colors) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen 1 wide centred half a unit inside covers exactly the outermost unit of the rectangle, so
  // none of the border falls outside it.
  const QRectF edge = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.strokePath(roundedRect(edge, radius - 0.5), QPen(color(colors.border, 1), 1));
  painter.restore();

  if (colors.highlightAlpha > 0) {
    // This places the highlight just inside the border: with a hairline of 0.5 the step is 1.25,
    // so the line runs from 1 to 1.5 units in.
    const double step = hairline(painter) / 2 + 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawTopHighlight(painter, rect.adjusted(step, step, -step, -step), radius - step, colors.highlightAlpha);
    painter.restore();
  }
}

void Theme::drawSheen(QPainter& painter, const QRectF& rect, const core::SkinColors& colors) {
  // The two fills meet here without overlapping: a rectangle from 0 to 40 has its sheen in 20 to
  // 40 and its shade in 0 to 20. Each reaches zero opacity at the middle, so no seam shows.
  const double middle = rect.center().y();
  if (colors.sheenTop > 0) {
    QLinearGradient sheen(QPointF(0, maxY(rect)), QPointF(0, middle));
    sheen.setColorAt(0, color(RGB::white, colors.sheenTop));
    sheen.setColorAt(1, color(RGB::white, 0));
    painter.fillRect(QRectF(rect.left(), middle, rect.width(), maxY(rect) - middle), sheen);
  }
  if (colors.sheenBottom > 0) {
    QLinearGradient shade(QPointF(0, minY(rect)), QPointF(0, middle));
    shade.setColorAt(0, color(RGB::black, colors.sheenBottom));
    shade.setColorAt(1, color(RGB::black, 0));
    painter.fillRect(QRectF(rect.left(), minY(rect), rect.width(), middle - minY(rect)), shade);
  }
}

}  // namespace tolv::app
