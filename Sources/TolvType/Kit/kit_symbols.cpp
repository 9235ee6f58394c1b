/*
 * Draws the kit's symbols as vector shapes, so they stay sharp at any size and take any colour.
 * `paintKitSymbol` maps a square of the target box to a 24 by 24 grid, sets a round-ended pen and
 * an empty brush, and calls the function found in `kDrawings` at the symbol's index. The drawing
 * functions rely on that setup: they use grid coordinates with y growing downwards and take their
 * colour from the pen. Those that switch to filling restore the painter before drawing further
 * lines; changes left at the end are undone by `paintKitSymbol`.
 */
#include "TolvType/Kit/kit_symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <tuple>

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRectF>

namespace tolv::app {
namespace {

// Every symbol is drawn on a 24 × 24 grid with lines of one weight, about
// that of a regular symbol beside text of the same size.
constexpr qreal kGrid = 24;
constexpr qreal kStroke = 1.7;

// Fills what follows in the pen's colour, without outlines.
void fillOnly(QPainter& painter) {
  // The colour must be read before the pen is replaced, since the new pen no longer carries it.
  // With the pen gone, lines drawn afterwards are invisible, so callers that go on to draw lines
  // save the painter first and restore it.
  const QColor ink = painter.pen().color();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
}

// The key positions are centres: each key is a square of 1.6 drawn from 0.8 left of and above its
// point. The space bar is a line, so it has to wait until the pen is restored.
void keyboard(QPainter& painter) {
  painter.drawRoundedRect(QRectF(2, 5.5, 20, 13), 2.5, 2.5);
  painter.save();
  fillOnly(painter);
  for (const qreal y : {8.6, 11.6}) {
    for (const qreal x : {5.2, 8.4, 11.6, 14.8, 18.0}) painter.drawRect(QRectF(x - 0.8, y - 0.8, 1.6, 1.6));
  }
  painter.restore();
  painter.drawLine(QPointF(8, 15.2), QPointF(16, 15.2));
}

void lines3(QPainter& painter) {
  for (const qreal y : {6.5, 12.0, 17.5}) painter.drawLine(QPointF(4, y), QPointF(20, y));
}

// Three arcs share the dot's centre. Qt counts angles anticlockwise from three o'clock, so
// starting at 45 and sweeping 90 degrees covers the quarter facing up. The largest, of radius
// 13.5, peaks at y = 18.5 - 13.5 = 5.
void wifiSlash(QPainter& painter) {
  const QPointF base(12, 18.5);
  for (const qreal radius : {4.5, 9.0, 13.5}) {
    QPainterPath arc;
    const QRectF circle(base.x() - radius, base.y() - radius, 2 * radius, 2 * radius);
    arc.arcMoveTo(circle, 45);
    arc.arcTo(circle, 45, 90);
    painter.drawPath(arc);
  }
  painter.save();
  fillOnly(painter);
  painter.drawEllipse(base, 1.4, 1.4);
  painter.restore();
  painter.drawLine(QPointF(4, 3), QPointF(20, 21));
}

// Both flames are closed outlines that end at their starting point. With the empty brush the inner
// one shows as a line within the outer one.
void flame(QPainter& painter) {
  QPainterPath outer(QPointF(12, 2.5));
  outer.cubicTo(13, 7, 19, 9, 18.5, 15);
  outer.cubicTo(18.2, 19, 15.3, 21.5, 12, 21.5);
  outer.cubicTo(8.7, 21.5, 5.5, 19, 5.5, 15);
  outer.cubicTo(5.5, 11.5, 8.5, 9.5, 9.2, 6.5);
  outer.cubicTo(10.8, 7.8, 11.5, 5, 12, 2.5);
  outer.closeSubpath();
  painter.drawPath(outer);
  QPainterPath inner(QPointF(12, 12.5));
  inner.cubicTo(13.8, 14.5, 15, 16, 15, 17.6);
  inner.cubicTo(15, 19.4, 13.6, 20.5, 12, 20.5);
  inner.cubicTo(10.4, 20.5, 9, 19.4, 9, 17.6);
  inner.cubicTo(9, 16, 10.4, 14.5, 12, 12.5);
  inner.closeSubpath();
  painter.drawPath(inner);
}

// Draws the rounded rectangle `shape` only where the rounded rectangle
// `cover` leaves it free: a shape seen behind another.
void roundedRectBehind(QPainter& painter, const QRectF& shape, qreal radius, const QRectF& cover,
                       qreal coverRadius) {
  // The clip is the whole grid minus the cover. Clipping hides the covered part without painting
  // over it, so the background still shows through the front shape. Intersecting keeps a clip the
  // caller may have set.
  QPainterPath uncovered;
  uncovered.addRect(QRectF(0, 0, kGrid, kGrid));
  QPainterPath covered;
  covered.addRoundedRect(cover, coverRadius, coverRadius);
  painter.save();
  painter.setClipPath(uncovered.subtracted(covered), Qt::IntersectClip);
  painter.drawRoundedRect(shape, radius, radius);
  painter.restore();
}

void docOnDoc(QPainter& painter) {
  const QRectF front(4, 7, 12, 14.5);
  painter.drawRoundedRect(front, 2, 2);
  // The cover is the front page grown by 1.5 on each side. Half the front's line takes 0.85 of
  // that, which leaves a gap of 0.65 between the two pages.
  roundedRectBehind(painter, QRectF(8.5, 2.5, 12, 14.5), 2, front.adjusted(-1.5, -1.5, 1.5, 1.5), 3);
}

// A capital A standing on `base`, `half` wide on each side of its apex,
// `height` tall, its bar `bar` above the base and `barHalf` to each side.
void letterA(QPainter& painter, QPointF base, qreal half, qreal height, qreal bar, qreal barHalf) {
  // Up is minus y here. `barHalf` should match the legs' distance from the middle at the bar's
  // height, or the bar misses them: `half` 2.8, `height` 8 and `bar` 2.8 give 2.8 * (1 - 2.8 / 8)
  // = 1.82, and the book passes 1.8.
  QPainterPath letter(base - QPointF(half, 0));
  letter.lineTo(base - QPointF(0, height));
  letter.lineTo(base + QPointF(half, 0));
  letter.moveTo(base + QPointF(-barHalf, -bar));
  letter.lineTo(base + QPointF(barHalf, -bar));
  painter.drawPath(letter);
}

void bookWithLetter(QPainter& painter) {
  painter.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2, 2);
  painter.drawLine(QPointF(8, 2.5), QPointF(8, 21.5));
  letterA(painter, QPointF(13.6, 16), 2.8, 8, 2.8, 1.8);
}

// The lower two lines are shorter to leave room for the star at the bottom right.
void textWithStar(QPainter& painter) {
  painter.drawLine(QPointF(3, 5.5), QPointF(17, 5.5));
  painter.drawLine(QPointF(3, 10.5), QPointF(12, 10.5));
  painter.drawLine(QPointF(3, 15.5), QPointF(9, 15.5));
  QPainterPath star;
  const QPointF centre(17.5, 16.5);
  for (int point = 0; point < 10; ++point) {
    const qreal radius = point % 2 == 0 ? 5.5 : 2.3;
    // Ten points, 36 degrees apart, alternate between the outer radius 5.5 and the inner 2.3.
    // Starting at minus 90 degrees puts the first tip straight up, at (17.5, 11).
    const qreal angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
    const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    if (point == 0) {
      star.moveTo(at);
    } else {
      star.lineTo(at);
    }
  }
  star.closeSubpath();
  painter.save();
  // The pen stays on here, unlike with `fillOnly`, so the star is filled and also grows by half a
  // line width with rounded tips.
  painter.setBrush(painter.pen().color());
  painter.drawPath(star);
  painter.restore();
}

// One path with two separate strokes: `moveTo` starts the lower mark without joining it to the
// upper one.
void chevronUpDown(QPainter& painter) {
  QPainterPath marks(QPointF(7.5, 9.5));
  marks.lineTo(12, 5);
  marks.lineTo(16.5, 9.5);
  marks.moveTo(7.5, 14.5);
  marks.lineTo(12, 19);
  marks.lineTo(16.5, 14.5);
  painter.drawPath(marks);
}

void chevronDown(QPainter& painter) {
  QPainterPath mark(QPointF(5, 8.5));
  mark.lineTo(12, 15.5);
  mark.lineTo(19, 8.5);
  painter.drawPath(mark);
}

void checkmark(QPainter& painter) {
  QPainterPath tick(QPointF(4, 12.5));
  tick.lineTo(9.5, 18);
  tick.lineTo(20, 6);
  painter.drawPath(tick);
}

// A text caret beside a letter: where the try-out field takes typing.
void characterCursor(QPainter& painter) {
  // The crossbar's ends follow the legs: at y = 14 the left leg is at x = 3 + 4.5 * 4.5 / 13,
  // about 4.6.
  QPainterPath letter(QPointF(3, 18.5));
  letter.lineTo(7.5, 5.5);
  letter.lineTo(12, 18.5);
  letter.moveTo(4.6, 14);
  letter.lineTo(10.4, 14);
  painter.drawPath(letter);
  painter.drawLine(QPointF(17.5, 4.5), QPointF(17.5, 19.5));
  painter.drawLine(QPointF(15, 4.5), QPointF(20, 4.5));
  painter.drawLine(QPointF(15, 19.5), QPointF(20, 19.5));
}

// The close control of panel title bars.
void xmark(QPainter& painter) {
  painter.drawLine(QPointF(6, 6), QPointF(18, 18));
  painter.drawLine(QPointF(18, 6), QPointF(6, 18));
}

// A circle with a stroke and a dot down its middle: the "i" of the mark
// before a status line, the "!" of a failure.
void markInCircle(QPainter& painter, qreal strokeTop, qreal strokeBottom, qreal dot) {
  // The three heights are y positions on the grid. The caller decides which sign it is by placing
  // the dot above or below the stroke.
  painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
  painter.drawLine(QPointF(12, strokeTop), QPointF(12, strokeBottom));
  painter.save();
  fillOnly(painter);
  painter.drawEllipse(QPointF(12, dot), 1.2, 1.2);
  painter.restore();
}

// The dot at 7.3 lies above a stroke from 10.5 to 17, which makes an "i".
void infoCircle(QPainter& painter) { markInCircle(painter, 10.5, 17, 7.3); }

// The devices of an account, as the sync page shows them.
void iphone(QPainter& painter) {
  painter.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2.2, 2.2);
  painter.drawLine(QPointF(10.5, 4.8), QPointF(13.5, 4.8));
}

// Differs from the phone by its wider body and by a filled dot near the lower edge in place of the
// line at the top.
void ipad(QPainter& painter) {
  painter.drawRoundedRect(QRectF(4, 2.5, 16, 19), 2, 2);
  painter.save();
  fillOnly(painter);
  painter.drawEllipse(QPointF(12, 19.3), 0.8, 0.8);
  painter.restore();
}

void desktopComputer(QPainter& painter) {
  painter.drawRoundedRect(QRectF(2.5, 4, 19, 12.5), 1.5, 1.5);
  painter.drawLine(QPointF(12, 16.5), QPointF(12, 20));
  painter.drawLine(QPointF(8, 20), QPointF(16, 20));
}

void pc(QPainter& painter) {
  painter.drawRect(QRectF(2.5, 5, 13, 10));
  painter.drawLine(QPointF(9, 15), QPointF(9, 19));
  painter.drawLine(QPointF(5.5, 19), QPointF(12.5, 19));
  painter.drawRoundedRect(QRectF(17.5, 5, 4, 14), 1, 1);
}

// The restore at the end matters little to the nine keys themselves, but it keeps the pen for
// anything added after them.
void candybarPhone(QPainter& painter) {
  painter.drawRoundedRect(QRectF(7.5, 2.5, 9, 19), 1.8, 1.8);
  painter.drawRect(QRectF(9.5, 5, 5, 5));
  painter.save();
  fillOnly(painter);
  for (const qreal y : {13.0, 15.5, 18.0}) {
    for (const qreal x : {10.0, 12.0, 14.0}) painter.drawEllipse(QPointF(x, y), 0.6, 0.6);
  }
  painter.restore();
}

// `x` is the open end of each chevron and the tip lies 6 to its left, so the tips are at 5 and 12.
void chevronLeft2(QPainter& painter) {
  for (const qreal x : {11.0, 18.0}) {
    painter.drawLine(QPointF(x, 6), QPointF(x - 6, 12));
    painter.drawLine(QPointF(x - 6, 12), QPointF(x, 18));
  }
}

// Mirrors `chevronLeft2`: the tips lie 6 to the right of the open ends, at 12 and 19.
void chevronRight2(QPainter& painter) {
  for (const qreal x : {6.0, 13.0}) {
    painter.drawLine(QPointF(x, 6), QPointF(x + 6, 12));
    painter.drawLine(QPointF(x + 6, 12), QPointF(x, 18));
  }
}

void arrowsLeftRight(QPainter& painter) {
  painter.drawLine(QPointF(4, 8.5), QPointF(20, 8.5));
  painter.drawPolyline(QPolygonF({QPointF(16, 4.5), QPointF(20, 8.5), QPointF(16, 12.5)}));
  painter.drawLine(QPointF(20, 15.5), QPointF(4, 15.5));
  painter.drawPolyline(QPolygonF({QPointF(8, 11.5), QPointF(4, 15.5), QPointF(8, 19.5)}));
}

// The microphone's capsule and the stand it sits in.
constexpr QRectF kMicCapsule(8.5, 2.5, 7, 12);
// Shared by the outlined and the filled microphone, so both stand alike. It consists of lines and
// therefore needs the pen in place.
void micStand(QPainter& painter) {
  QPainterPath cradle(QPointF(5.5, 11));
  cradle.cubicTo(5.5, 15, 8.5, 17.5, 12, 17.5);
  cradle.cubicTo(15.5, 17.5, 18.5, 15, 18.5, 11);
  painter.drawPath(cradle);
  painter.drawLine(QPointF(12, 17.5), QPointF(12, 21));
  painter.drawLine(QPointF(8.5, 21), QPointF(15.5, 21));
}

// The capsule is filled without an outline, and the pen must be back before the stand is drawn or
// the stand would not appear.
void micFill(QPainter& painter) {
  painter.save();
  fillOnly(painter);
  painter.drawRoundedRect(kMicCapsule, 3.5, 3.5);
  painter.restore();
  micStand(painter);
}

// Needs no save: nothing is drawn after the square, and `paintKitSymbol` restores the painter.
void stopFill(QPainter& painter) {
  fillOnly(painter);
  painter.drawRoundedRect(QRectF(5, 5, 14, 14), 2.5, 2.5);
}

void photoOnRectangle(QPainter& painter) {
  // The frame behind, tilted, shows only above and to the right of the photo.
  painter.drawPolyline(
      QPolygonF({QPointF(6.5, 5.5), QPointF(19, 3), QPointF(21.5, 15), QPointF(19.5, 15.4)}));
  const QRectF photo(2.5, 8, 15, 12.5);
  painter.drawRoundedRect(photo, 2, 2);
  // The ridge line of a landscape, running between the photo's side edges; the filled dot drawn
  // next is the sun above it.
  painter.drawPolyline(QPolygonF(
      {QPointF(3, 18.5), QPointF(8, 13.5), QPointF(11.5, 17), QPointF(13.5, 15), QPointF(17, 18.5)}));
  painter.save();
  fillOnly(painter);
  painter.drawEllipse(QPointF(13.2, 11.4), 1.3, 1.3);
  painter.restore();
}

void mic(QPainter& painter) {
  painter.drawRoundedRect(kMicCapsule, 3.5, 3.5);
  micStand(painter);
}

void gearshape(QPainter& painter) {
  constexpr int kTeeth = 8;
  const QPointF centre(12, 12);
  QPainterPath rim;
  for (int step = 0; step < 4 * kTeeth; ++step) {
    // Each tooth: up, across the top, down, across the gap.
    const qreal radius = (step % 4 == 1 || step % 4 == 2) ? 9.5 : 7.2;
    // Four steps make a tooth, 32 the whole rim, 11.25 degrees apart. The half step centres teeth
    // and gaps: steps 1 and 2 lie at 16.875 and 28.125 degrees, so the first tooth is centred on
    // 22.5, while the gap between steps 31 and 0 is centred on 0.
    const qreal angle = 2 * std::numbers::pi * (step + 0.5) / (4 * kTeeth);
    const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    if (step == 0) {
      rim.moveTo(at);
    } else {
      rim.lineTo(at);
    }
  }
  rim.closeSubpath();
  painter.drawPath(rim);
  painter.drawEllipse(centre, 3, 3);
}

// A four-pointed star of `radius` with its sides drawn in towards the centre.
QPainterPath sparkle(const QPointF& centre, qreal radius) {
  // Each side is a curve from one tip to the next with the centre as control point, which pulls it
  // inwards. For radius 8 the middle of a side lies 2 across and 2 up or down from the centre,
  // where a straight side would be at 4 and 4.
  QPainterPath star(centre + QPointF(0, -radius));
  star.quadTo(centre, centre + QPointF(radius, 0));
  star.quadTo(centre, centre + QPointF(0, radius));
  star.quadTo(centre, centre + QPointF(-radius, 0));
  star.quadTo(centre, centre + QPointF(0, -radius));
  return star;
}

void sparkles(QPainter& painter) {
  painter.drawPath(sparkle(QPointF(10, 13.5), 8));
  painter.drawPath(sparkle(QPointF(18.5, 5.5), 3.5));
  painter.drawPath(sparkle(QPointF(19, 18), 2.5));
}

// A circle with its equator, two parallels and a meridian's ellipse.
void globe(QPainter& painter) {
  const QPointF centre(12, 12);
  constexpr qreal kRadius = 9.5;
  painter.drawEllipse(centre, kRadius, kRadius);
  painter.drawEllipse(centre, 4.2, kRadius);
  painter.drawLine(QPointF(centre.x() - kRadius, 12), QPointF(centre.x() + kRadius, 12));
  for (const qreal dy : {-5.0, 5.0}) {
    // Half the chord of the circle at that height, so the parallels end on the outline: for 5
    // above or below the centre, the root of 90.25 - 25, about 8.08.
    const qreal half = std::sqrt(kRadius * kRadius - dy * dy);
    painter.drawLine(QPointF(12 - half, 12 + dy), QPointF(12 + half, 12 + dy));
  }
}

void clipboard(QPainter& painter) {
  // The clip is needed first because its grown outline decides which part of the board's top edge
  // is hidden.
  const QRectF clip(8.5, 2.5, 7, 4);
  // The board's top edge runs behind the clip.
  roundedRectBehind(painter, QRectF(4.5, 4.5, 15, 17), 2.5, clip.adjusted(-1, -1, 1, 1), 2);
  painter.drawRoundedRect(clip, 1.5, 1.5);
}

// A cloud of two rounded humps on a flat base, inside `frame`.
QPainterPath cloud(const QRectF& frame) {
  // Positions and sizes are fractions of the frame, so one shape serves both cloud symbols. The
  // humps take both radii from the width, which keeps them circular when the frame is flatter.
  const qreal w = frame.width();
  const qreal h = frame.height();
  QPainterPath base;
  base.addRoundedRect(QRectF(frame.left(), frame.top() + h * 0.45, w, h * 0.55), h * 0.27, h * 0.27);
  QPainterPath small;
  small.addEllipse(QPointF(frame.left() + w * 0.32, frame.top() + h * 0.52), w * 0.2, w * 0.2);
  QPainterPath large;
  large.addEllipse(QPointF(frame.left() + w * 0.6, frame.top() + h * 0.4), w * 0.27, w * 0.27);
  // Uniting the three shapes leaves only the outer contour; stroked one by one, they would show
  // their edges inside the cloud.
  return base.united(small).united(large).simplified();
}

void icloud(QPainter& painter) { painter.drawPath(cloud(QRectF(2.5, 5.5, 19, 13))); }

void icloudArrowDown(QPainter& painter) {
  // The arrow comes out through a gap in the cloud's base.
  QPainterPath outside;
  outside.addRect(QRectF(0, 0, kGrid, kGrid));
  QPainterPath gap;
  // The gap spans x from 10 to 14 and crosses the cloud's base line at y = 15.5, clearing 2 on
  // each side of the arrow's shaft at 12.
  gap.addRect(QRectF(10, 12, 4, 6));
  painter.save();
  painter.setClipPath(outside.subtracted(gap), Qt::IntersectClip);
  painter.drawPath(cloud(QRectF(2.5, 3, 19, 12.5)));
  painter.restore();
  // Drawn after the restore, since the clip would otherwise cut the shaft inside the gap.
  painter.drawLine(QPointF(12, 9.5), QPointF(12, 21));
  painter.drawPolyline(QPolygonF({QPointF(8.8, 17.8), QPointF(12, 21), QPointF(15.2, 17.8)}));
}

void sunMax(QPainter& painter) {
  const QPointF centre(12, 12);
  painter.drawEllipse(centre, 4.2, 4.2);
  // Eight rays, 45 degrees apart, run from 7 to 10 from the centre. The disc ends at 4.2, so 2.8
  // remains free before a ray begins.
  for (int ray = 0; ray < 8; ++ray) {
    const qreal angle = ray * std::numbers::pi / 4;
    const QPointF direction(std::cos(angle), std::sin(angle));
    painter.drawLine(centre + direction * 7, centre + direction * 10);
  }
}

void bolt(QPainter& painter) {
  // The outline looks the same after half a turn about the centre (12, 12), so a moved point needs
  // its opposite moved too: (5, 13.8) pairs with (19, 10.2).
  painter.drawPolygon(QPolygonF({QPointF(13.5, 2.5), QPointF(5, 13.8), QPointF(11.2, 13.8),
                                 QPointF(10.5, 21.5), QPointF(19, 10.2), QPointF(12.8, 10.2)}));
}

// A head over the shoulders.
void personShape(QPainter& painter) {
  // Head and shoulders are both closed shapes, so the same drawing works as an outline and, with
  // the brush set by `personFill`, as a solid figure.
  painter.drawEllipse(QPointF(12, 7.5), 4.2, 4.2);
  QPainterPath shoulders(QPointF(4, 21));
  shoulders.cubicTo(4, 16, 7.5, 14, 12, 14);
  shoulders.cubicTo(16.5, 14, 20, 16, 20, 21);
  shoulders.closeSubpath();
  painter.drawPath(shoulders);
}

void person(QPainter& painter) { personShape(painter); }

// Without the pen the figure loses the outer half of the line and comes out slightly slimmer than
// `person`.
void personFill(QPainter& painter) {
  fillOnly(painter);
  personShape(painter);
}

void cpu(QPainter& painter) {
  painter.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
  painter.drawRect(QRectF(9.5, 9.5, 5, 5));
  // Each value places one contact on all four sides, twelve in total, reaching from the chip's
  // edge outwards by 3.
  for (const qreal at : {9.0, 12.0, 15.0}) {
    painter.drawLine(QPointF(at, 2.5), QPointF(at, 5.5));
    painter.drawLine(QPointF(at, 18.5), QPointF(at, 21.5));
    painter.drawLine(QPointF(2.5, at), QPointF(5.5, at));
    painter.drawLine(QPointF(18.5, at), QPointF(21.5, at));
  }
}

// A rounded speech bubble with its tail at the lower left, inside `frame`.
QPainterPath speechBubble(const QRectF& frame) {
  // The tail starts slightly above the bubble's lower edge so that the two shapes overlap and
  // unite into one outline. Its tip hangs 4 below `frame`, so the frame must leave that room: one
  // that ends at y = 17 puts the tip at 21.
  QPainterPath bubble;
  bubble.addRoundedRect(frame, 3.5, 3.5);
  QPainterPath tail(QPointF(frame.left() + 4, frame.bottom() - 1));
  tail.lineTo(frame.left() + 4, frame.bottom() + 4);
  tail.lineTo(frame.left() + 9, frame.bottom() - 0.5);
  tail.closeSubpath();
  return bubble.united(tail).simplified();
}

void textBubble(QPainter& painter) {
  painter.drawPath(speechBubble(QRectF(2.5, 3.5, 19, 13.5)));
  painter.drawLine(QPointF(7, 8.5), QPointF(17, 8.5));
  painter.drawLine(QPointF(7, 12), QPointF(14, 12));
}

// A bubble holding a letter: what the AI assistant answers in.
void characterBubble(QPainter& painter) {
  painter.drawPath(speechBubble(QRectF(2.5, 3, 19, 14.5)));
  // The bar again meets the legs: 3.4 * (1 - 3 / 8.5) = 2.2.
  letterA(painter, QPointF(12, 14.5), 3.4, 8.5, 3, 2.2);
}

void viewfinderCorners(QPainter& painter) {
  // Four corners of a frame, open along the sides.
  for (const auto& [corner, dx, dy] : {std::tuple{QPointF(3, 3), 1.0, 1.0},
                                       {QPointF(21, 3), -1.0, 1.0},
                                       {QPointF(3, 21), 1.0, -1.0},
                                       {QPointF(21, 21), -1.0, -1.0}}) {
    // `dx` and `dy` point from the corner into the frame. For the corner (21, 3) with -1 and 1,
    // the line runs from (21, 9) through the corner to (15, 3).
    painter.drawPolyline(QPolygonF({corner + QPointF(0, 6 * dy), corner, corner + QPointF(6 * dx, 0)}));
  }
}

void viewfinder(QPainter& painter) { viewfinderCorners(painter); }

// Lines of text inside the frame: what screenshot recognition reads.
void textViewfinder(QPainter& painter) {
  viewfinderCorners(painter);
  painter.drawLine(QPointF(7.5, 8.5), QPointF(16.5, 8.5));
  painter.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
  painter.drawLine(QPointF(7.5, 15.5), QPointF(13, 15.5));
}

// A page with a folded corner and a plus below its right edge.
void docBadgePlus(QPainter& painter) {
  // The outline is left open at the lower right, stopping at y = 12 on the right and x = 12 at the
  // bottom, so the plus drawn there does not touch it.
  painter.drawPolyline(
      QPolygonF({QPointF(12, 21.5), QPointF(6.5, 21.5), QPointF(5, 20), QPointF(5, 4), QPointF(6.5, 2.5),
                 QPointF(12.5, 2.5), QPointF(17.5, 7.5), QPointF(17.5, 12)}));
  painter.drawPolyline(QPolygonF({QPointF(12.5, 2.5), QPointF(12.5, 7.5), QPointF(17.5, 7.5)}));
  painter.drawLine(QPointF(18, 14.5), QPointF(18, 21.5));
  painter.drawLine(QPointF(14.5, 18), QPointF(21.5, 18));
}

// The reverse of `infoCircle`: the stroke ends at 13.2 and the dot sits below it at 16.8, which
// makes a "!".
void exclamationCircle(QPainter& painter) { markInCircle(painter, 6.8, 13.2, 16.8); }

// A push pin: its round head, the collar below and the needle.
QPainterPath pinHead() {
  // Only the head is a closed shape that can be filled; the needle is a line that `pin` and
  // `pinFill` each add.
  QPainterPath head(QPointF(8, 3));
  head.lineTo(16, 3);
  head.lineTo(14.8, 9.5);
  head.lineTo(18, 13.5);
  head.lineTo(6, 13.5);
  head.lineTo(9.2, 9.5);
  head.closeSubpath();
  return head;
}

void pin(QPainter& painter) {
  painter.drawPath(pinHead());
  painter.drawLine(QPointF(12, 13.5), QPointF(12, 21.5));
}

void pinFill(QPainter& painter) {
  // The pen is kept while filling, so the head is exactly as large as the outlined one and
  // switching between the two symbols does not make it jump.
  painter.save();
  painter.setBrush(painter.pen().color());
  painter.drawPath(pinHead());
  painter.restore();
  painter.drawLine(QPointF(12, 13.5), QPointF(12, 21.5));
}

// Reuses `pin`, so the struck-out symbol follows a change to the plain one.
void pinSlash(QPainter& painter) {
  pin(painter);
  painter.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
}

void pencil(QPainter& painter) {
  painter.drawPolygon(QPolygonF(
      {QPointF(3.5, 20.5), QPointF(4.6, 15.8), QPointF(15.6, 4.8), QPointF(19.2, 8.4), QPointF(8.2, 19.4)}));
  // Marks off the end of the pencil. Both points lie on its long sides, where x + y is 20.4 and
  // 27.6, so they have to move along with the polygon.
  painter.drawLine(QPointF(13.4, 7), QPointF(17, 10.6));
}

void minus(QPainter& painter) { painter.drawLine(QPointF(4.5, 12), QPointF(19.5, 12)); }

void square(QPainter& painter) { painter.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 1, 1); }

void plus(QPainter& painter) {
  painter.drawLine(QPointF(12, 4.5), QPointF(12, 19.5));
  painter.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
}

// A filled disc with the cross cut out of it.
void xmarkCircleFill(QPainter& painter) {
  // The stroker turns the cross's lines into an area 1.7 * 1.2 = 2.04 wide that can be subtracted
  // from the disc. What lies behind the symbol shows through the cross, so no second colour is
  // needed. As part of the shape, the cross is not widened by the pen's minimum at small sizes.
  QPainterPath cross(QPointF(8.5, 8.5));
  cross.lineTo(15.5, 15.5);
  cross.moveTo(15.5, 8.5);
  cross.lineTo(8.5, 15.5);
  QPainterPathStroker stroker;
  stroker.setWidth(kStroke * 1.2);
  stroker.setCapStyle(Qt::RoundCap);
  QPainterPath disc;
  disc.addEllipse(QPointF(12, 12), 10, 10);
  fillOnly(painter);
  painter.drawPath(disc.subtracted(stroker.createStroke(cross)));
}

// A laptop with a phone standing beside it: the other devices of the account.
void laptopAndPhone(QPainter& painter) {
  painter.drawRoundedRect(QRectF(2.5, 5, 12.5, 9), 1.2, 1.2);
  painter.drawLine(QPointF(1, 17), QPointF(14.5, 17));
  painter.drawRoundedRect(QRectF(16.5, 8, 6, 12), 1.5, 1.5);
}

// A row of the symbol table. The name serves only the compile-time check; painting finds a row by
// its index.
struct Drawing {
  std::string_view name;
  void (*draw)(QPainter&);
};

// In the order of `KitSymbol::kNames`, which the check below keeps.
constexpr std::array<Drawing, KitSymbol::kNames.size()> kDrawings{{
    {"arrow.left.arrow.right", arrowsLeftRight},
    {"bolt", bolt},
    {"candybarphone", candybarPhone},
    {"character.book.closed", bookWithLetter},
    {"character.bubble", characterBubble},
    {"character.cursor.ibeam", characterCursor},
    {"checkmark", checkmark},
    {"chevron.down", chevronDown},
    {"chevron.left.2", chevronLeft2},
    {"chevron.right.2", chevronRight2},
    {"chevron.up.chevron.down", chevronUpDown},
    {"clipboard", clipboard},
    {"cpu", cpu},
    {"desktopcomputer", desktopComputer},
    {"doc.badge.plus", docBadgePlus},
    {"doc.on.doc", docOnDoc},
    {"exclamationmark.circle", exclamationCircle},
    {"flame", flame},
    {"gearshape", gearshape},
    {"globe", globe},
    {"icloud", icloud},
    {"icloud.and.arrow.down", icloudArrowDown},
    {"info.circle", infoCircle},
    {"ipad", ipad},
    {"iphone", iphone},
    {"keyboard", keyboard},
    {"laptopcomputer.and.iphone", laptopAndPhone},
    {"line.3.horizontal", lines3},
    {"mic", mic},
    {"mic.fill", micFill},
    {"minus", minus},
    {"pc", pc},
    {"pencil", pencil},
    {"person", person},
    {"person.fill", personFill},
    {"photo.on.rectangle.angled", photoOnRectangle},
    {"pin", pin},
    {"pin.fill", pinFill},
    {"pin.slash", pinSlash},
    {"plus", plus},
    {"sparkles", sparkles},
    {"square", square},
    {"stop.fill", stopFill},
    {"sun.max", sunMax},
    {"text.badge.star", textWithStar},
    {"text.bubble", textBubble},
    {"text.viewfinder", textViewfinder},
    {"viewfinder", viewfinder},
    {"wifi.slash", wifiSlash},
    {"xmark", xmark},
    {"xmark.circle.fill", xmarkCircleFill},
}};

// Evaluated by the compiler: a row that is out of place or misspelt stops the build, where it
// would otherwise show the wrong picture for a symbol.
constexpr bool drawingsFollowTheNames() {
  for (std::size_t index = 0; index < kDrawings.size(); ++index) {
    if (kDrawings[index].name != KitSymbol::kNames[index]) return false;
  }
  return true;
}
static_assert(drawingsFollowTheNames(), "every name of KitSymbol::kNames has its drawing, in the same place");

}  // namespace

void paintKitSymbol(QPainter& painter, KitSymbol symbol, const QRectF& box, const QColor& color) {
  // An empty box has nothing to show, and a side of zero would be divided by below.
  if (box.isEmpty()) return;
  // The symbol stays square and centred: a box of 30 by 20 gives a side of 20, starting 5 in from
  // the left.
  const qreal side = std::min(box.width(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Moving comes before scaling, so the offset counts in the caller's units and the grid's origin
  // lands on the corner of the centred square.
  painter.translate(box.center() - QPointF(side / 2, side / 2));
  // From here on lengths are in grid units, the pen's width included. A side of 12 halves
  // everything, so a line of 1.7 would shrink to 0.85; the pen's minimum of 24 / 12 = 2 brings it
  // back to 1.
  painter.scale(side / kGrid, side / kGrid);
  // Never thinner than a pixel: a small symbol (a dropdown's chevrons) stays
  // as clear as a large one.
  painter.setPen(QPen(color, std::max(kStroke, kGrid / side), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // The index is used directly, without comparing names, which is why the table must keep the
  // order of `KitSymbol::kNames`.
  kDrawings[symbol.index()].draw(painter);
  // Gives the caller back its transform, pen, brush and hints, including what drawings such as
  // `stopFill` leave changed.
  painter.restore();
}

}  // namespace tolv::app
