/*
 * Builds, colours and paints the speech bubbles behind candidates, and the faint pattern on the
 * window's surface. For a bubble, draw insets the cell, takes the outline from geometry and the
 * two colours from tint, fills the shape with its shadow, and then adds the ornaments of the
 * style. The ornaments rely on draw having clipped the painter to the outline, so strokes along it
 * show only their inner half. drawSurface is independent of that path and shares only the skin
 * colours and the dark test. Nothing is kept between calls.
 */
#include "TolvType/CandidatePanel/candidate_material.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>

#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/Kit/soft_shadow.h"

namespace tolv::app {
namespace {

using core::CandidateBubbleSpec;
using RGB = core::SkinColors::RGB;

using CandidateCanvas::color;
using CandidateCanvas::hairline;
using CandidateCanvas::maxY;
using CandidateCanvas::minY;

// The cut-off top-right corner of glass and paper bubbles, and paper's fold.
double cornerCut(const QRectF& body, const CandidateBubbleSpec& spec) {
  // The outline and the paper fold both take the cut from here, so the fold's long side lies
  // exactly on the cut edge. A body 60 wide and 30 high with an ornament size of 14 gives min(10,
  // 12, 14) = 10.
  return std::min({body.height() / 3, body.width() / 5, spec.ornamentSize});
}

// The stroke is centred on the path, so half of `width` falls on each side. Inside these functions
// the parameter `color` hides the function of that name.
void stroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width) {
  painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void line(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width) {
  QPainterPath path(from);
  path.lineTo(to);
  stroke(painter, path, color, width);
}

// A rounded body whose top-right corner is cut off, with a tail near the
// left.
QPainterPath cutCornerOutline(const QRectF& body, double radius, double tailHeight, double bottom,
                              const CandidateBubbleSpec& spec) {
  const double l = body.left(), r = body.right(), b = minY(body), t = maxY(body);
  const double tailWidth = std::min(body.width() * 0.25, spec.tailWidth);
  // The tail starts at least a radius or a tail width from the left, but not beyond the start of
  // the right corner. With left 0, right 60, radius 8 and tail width 6 it is rooted from 8 to 14.
  const double tailX = std::min(l + std::max(radius, spec.tailWidth), r - radius);
  QPainterPath path({l + radius, b});
  path.lineTo(tailX, b);
  // The tip lies left of the root, at 6.8 in that example, so the tail leans outwards. The second
  // curve brings it back to the body's lower edge.
  path.quadTo({tailX + 0.1 * tailWidth, bottom}, {tailX - 0.2 * tailWidth, bottom});
  path.quadTo({tailX + 0.62 * tailWidth, bottom + 0.2 * tailHeight}, {tailX + tailWidth, b});
  path.lineTo(r - radius, b);
  path.quadTo({r, b}, {r, b + radius});
  const double cut = cornerCut(body, spec);
  path.lineTo(r, t - cut);
  path.lineTo(r - cut, t);
  path.lineTo(l + radius, t);
  path.quadTo({l, t}, {l, t - radius});
  path.lineTo(l, b + radius);
  path.quadTo({l, b}, {l + radius, b});
  path.closeSubpath();
  return path;
}

// A puffy outline in a box sized by the ornament size, with a short tail
// near the left. Factors anchored at the right or top edge are written as
// 1 − f of the fraction f they stand for.
QPainterPath cloudOutline(const QRectF& body, double bottom, const CandidateBubbleSpec& spec) {
  const double l = body.left(), r = body.right(), b = minY(body), t = maxY(body);
  const double unit = spec.ornamentSize;
  // The box stops growing at 8.75 by 4 ornament sizes. In a larger body the left and right puffs
  // keep their size at their own edges and only the stretch between them grows. In a smaller one
  // both anchors agree: at width 60, r − 0.2 · 60 is the same point as l + 0.8 · 60.
  const double w = std::min(8.75 * unit, body.width());
  const double h = std::min(4 * unit, body.height());
  const QPointF start(l + 0.29 * w, b + 0.025 * h);
  QPainterPath path(start);
  path.cubicTo({l + 0.38 * w, b - 0.02 * h}, {r - 0.38 * w, b - 0.02 * h}, {r - (1 - 0.8) * w, b + 0.04 * h});
  path.cubicTo({r + (1.05 - 1) * w, b + 0.01 * h}, {r + (1.04 - 1) * w, t - 0.4 * h},
               {r - (1 - 0.9) * w, t - 0.27 * h});
  path.cubicTo({r - (1 - 0.9) * w, t}, {r - 0.39 * w, t + (1.08 - 1) * h},
               {l + 0.48 * w, t - (1 - 0.91) * h});
  path.cubicTo({l + 0.35 * w, t + (1.08 - 1) * h}, {l + 0.17 * w, t - (1 - 0.98) * h},
               {l + 0.16 * w, t - (1 - 0.82) * h});
  path.cubicTo({l, t - (1 - 0.9) * h}, {l, b + 0.04 * h}, {l + 0.18 * w, b + 0.04 * h});
  // The tail drops from the left puff to the bottom of the bubble and returns to the starting
  // point, so the path is closed without an extra edge.
  path.quadTo({l + 0.19 * w, bottom}, {l + 0.16 * w, bottom});
  path.quadTo({l + 0.24 * w, bottom}, start);
  path.closeSubpath();
  return path;
}

void drawGlassOrnaments(QPainter& painter, const QRectF& bubble, const CandidateMaterial::Geometry& shape,
                        const core::SkinColors& colors, const CandidateBubbleSpec& spec, bool selected,
                        bool dark) {
  // A wide white stroke clipped to the shape leaves a bright inner rim.
  stroke(painter, shape.path, color(RGB::white, dark ? 0.6 : 0.95), 3.2);
  // The outline is built anew from a smaller rectangle, so tail and corner are fitted to that
  // size. The inset of 1.8 puts the line just inside the white rim, of which 1.6 is visible.
  const auto inner = CandidateMaterial::geometry(bubble.adjusted(1.8, 1.8, -1.8, -1.8), spec);
  stroke(painter, inner.path, color(selected ? colors.selectedText : colors.highlight, dark ? 0.35 : 0.28),
         hairline(painter));
  const QRectF& body = shape.body;
  painter.save();
  // The gloss is a slanted line of which only the top 3 points of the body show. It falls from 2
  // above the edge to 5 below, so on a body 100 wide its centre is visible from about 31 to 52.
  painter.setClipRect(QRectF(body.left(), maxY(body) - 3, body.width(), 3), Qt::IntersectClip);
  line(painter, {body.left() + 0.18 * body.width(), maxY(body) + 2},
       {body.left() + 0.65 * body.width(), maxY(body) - 5}, color(RGB::white, dark ? 0.4 : 0.75), 2);
  painter.restore();
}

void drawCloudOrnaments(QPainter& painter, const CandidateMaterial::Geometry& shape,
                        const core::SkinColors& colors, bool selected, bool dark) {
  // The clip hides the outer half, which leaves a rim one hairline wide.
  stroke(painter, shape.path, color(RGB::white, dark ? 0.24 : 0.72), 2 * hairline(painter));
  // A soft shade along the bottom.
  const QRectF& body = shape.body;
  painter.save();
  // The strip keeps the shade off the sides and the top, since the stroke runs round the whole
  // outline. The inner save and restore drop this narrow clip again.
  painter.setClipRect(QRectF(body.left(), minY(body), body.width(), 2.5), Qt::IntersectClip);
  stroke(painter, shape.path, color(selected ? colors.selectedText : colors.border, 0.25), 3);
  painter.restore();
}

void drawPaperOrnaments(QPainter& painter, const CandidateMaterial::Geometry& shape,
                        const core::SkinColors& colors, const CandidateBubbleSpec& spec, bool selected) {
  const QRectF& body = shape.body;
  const double l = body.left(), r = body.right(), b = minY(body), t = maxY(body);
  const double cut = cornerCut(body, spec);
  // The triangle has its right angle inside the body, at a cut's distance from both edges, and
  // looks like the corner turned over.
  QPainterPath fold({r - cut, t});
  fold.lineTo(r - cut, t - cut);
  fold.lineTo(r, t - cut);
  fold.closeSubpath();
  painter.fillPath(fold, color(selected ? colors.selectedText : colors.highlight, 0.4));
  const RGB& ink = selected ? colors.selectedText : colors.border;
  const double width = hairline(painter);
  // Two ruled lines just above the body's lower edge, kept 5 points away from its sides.
  for (const double rule : {1.2, 2.8})
    line(painter, {l + 5, b + rule}, {r - 5, b + rule}, color(ink, 0.38), width);
  stroke(painter, shape.path, color(ink, 0.4), width);
}

}  // namespace

// The tail takes its height out of `rect`, at most a sixth of it, and the body gets the rest. A
// rectangle 30 high with a tail height of 6 gives a tail of 5 and a body of 25, whose radius is
// then at most 12.5. The cloud outline does not use the radius, but it is still returned.
CandidateMaterial::Geometry CandidateMaterial::geometry(const QRectF& rect, const CandidateBubbleSpec& spec) {
  const double bottom = minY(rect);
  const double tailHeight = std::min(rect.height() / 6, spec.tailHeight);
  const QRectF body(rect.left(), bottom + tailHeight, rect.width(), rect.height() - tailHeight);
  const double radius = std::min(std::min(body.height(), body.width()) / 2, spec.radius);
  const auto path = spec.style == CandidateBubbleSpec::Style::cloud
                        ? cloudOutline(body, bottom, spec)
                        : cutCornerOutline(body, radius, tailHeight, bottom, spec);
  return {path, body, radius};
}

bool CandidateMaterial::isDark(const RGB& background) { return background.luminance() < 0.3; }

CandidateMaterial::Tint CandidateMaterial::tint(const core::SkinColors& colors, State state) {
  // The selection brings its own two colours, so the border is not mixed into its edge.
  if (state == State::selected) return {colors.selectionTop, colors.selectionBottom};
  RGB fill;
  if (state == State::hovered) {
    fill = RGB::mix(colors.background, colors.highlight, colors.hoverAlpha);
  } else {
    const RGB& contrast = isDark(colors.background) ? RGB::black : RGB::white;
    // Without a bubble the opacity is 0, and the resting fill is the plain background.
    fill = RGB::mix(colors.background, contrast, colors.bubble ? colors.bubble->restingOpacity : 0);
  }
  return {fill, RGB::mix(fill, colors.border, 0.16)};
}

void CandidateMaterial::draw(QPainter& painter, const QRectF& cell, const core::SkinColors& colors,
                             State state) {
  if (!colors.bubble) return;
  const auto& spec = *colors.bubble;
  // The inset is at most an eighth of the shorter side, so small cells keep most of their room: a
  // cell 80 by 24 allows up to 3.
  const double inset = std::min(std::min(cell.width(), cell.height()) * 0.125, spec.edgeInset);
  const QRectF bubble = cell.adjusted(inset, inset, -inset, -inset);
  // Written as a negation so that a NaN size is turned away too.
  if (!(bubble.width() > 2 && bubble.height() > 2)) return;
  const auto shape = geometry(bubble, spec);
  const auto [fill, edge] = tint(colors, state);
  const bool dark = isDark(colors.background);
  const bool selected = state == State::selected;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Shadow, second sheet and puffs can reach past the bubble; this clip keeps them off the
  // neighbouring cells.
  painter.setClipRect(cell, Qt::IntersectClip);
  if (spec.style == CandidateBubbleSpec::Style::paper) {
    // A second sheet peeking out below and to the right.
    QPainterPath sheet;
    // With y growing upwards, −2 moves the sheet down. It must be painted before the body, which
    // covers all but its rim.
    sheet.addRoundedRect(shape.body.translated(2, -2), 4, 4);
    painter.fillPath(sheet, color(RGB::mix(colors.border, colors.highlight, selected ? 0.5 : 0.22), 1));
    stroke(painter, sheet, color(dark ? RGB::white : colors.highlight, 0.36), hairline(painter));
  }
  QPainterPath body = shape.path;
  // Under the default odd-even rule, areas where an outline overlaps itself would stay empty.
  body.setFillRule(Qt::WindingFill);
  fillWithShadow(painter, body, color(edge, 1), color(colors.border, dark ? 0.4 : 0.35), {0, -0.8}, 1.3);

  // This clip must come after the shadow, which lies outside the body and would be cut away by it.
  painter.setClipPath(body, Qt::IntersectClip);
  // The shading spans the body only. The tail lies beyond its end and takes the plain edge colour.
  QLinearGradient shading(QPointF(shape.body.center().x(), maxY(shape.body)),
                          QPointF(shape.body.center().x(), minY(shape.body)));
  shading.setColorAt(0, color(fill, 1));
  shading.setColorAt(1, color(edge, 1));
  painter.fillPath(body, shading);
  switch (spec.style) {
    case CandidateBubbleSpec::Style::glass:
      drawGlassOrnaments(painter, bubble, shape, colors, spec, selected, dark);
      break;
    case CandidateBubbleSpec::Style::cloud:
      drawCloudOrnaments(painter, shape, colors, selected, dark);
      break;
    case CandidateBubbleSpec::Style::paper:
      drawPaperOrnaments(painter, shape, colors, spec, selected);
      break;
  }
  painter.restore();
}

void CandidateMaterial::drawSurface(QPainter& painter, const QRectF& rect, const core::SkinColors& colors) {
  if (!colors.bubble) return;
  const bool dark = isDark(colors.background);
  const double width = 0.7;
  const QColor ink = color(colors.highlight, dark ? 0.12 : 0.09);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  switch (colors.bubble->style) {
    case CandidateBubbleSpec::Style::cloud:
      // They reach past the top edge, where the surface's clip cuts them.
      for (const double right : {29.0, 60.0, 91.0}) {
        QPainterPath puff;
        puff.addEllipse(QRectF(rect.right() - right, maxY(rect) - 11, 44, 18));
        stroke(painter, puff, ink, width);
      }
      break;
    case CandidateBubbleSpec::Style::glass: {
      // Three parallel streaks lean 22 to the right on their way up. On a surface 200 wide they
      // start at 144, 149 and 154.
      const double start = rect.left() + 0.72 * rect.width();
      for (const double k : {0.0, 5.0, 10.0}) {
        line(painter, {start + k, minY(rect)}, {start + k + 22, maxY(rect)},
             color(RGB::white, dark ? 0.15 : 0.7), width);
      }
      break;
    }
    case CandidateBubbleSpec::Style::paper: {
      const auto end = static_cast<long long>(rect.width());
      // Dashes 5 long start every 13 points. As 13 leaves a remainder of 1 by 3, the offsets 3,
      // 16, 29 and 42 give heights 2.5, 4, 4 and 2.5 again, so every third dash sits lower.
      for (long long f = 3; f < end; f += 13) {
        const double d = f % 3 == 0 ? 2.5 : 4.0;
        const double x = rect.left() + static_cast<double>(f);
        line(painter, {x, minY(rect) + d}, {x + 5, minY(rect) + d + 0.2}, ink, width);
      }
      break;
    }
  }
  painter.restore();
}

}  // namespace tolv::app
