#include "TolvType/Kit/kit_symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

#include <QColor>
#include <QPainter>
#include <QPainterPath>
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
  const QColor ink = painter.pen().color();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
}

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

void docOnDoc(QPainter& painter) {
  const QRectF front(4, 7, 12, 14.5);
  painter.drawRoundedRect(front, 2, 2);
  // The page behind shows only where the front page does not cover it.
  QPainterPath uncovered;
  uncovered.addRect(QRectF(0, 0, kGrid, kGrid));
  QPainterPath covered;
  covered.addRoundedRect(front.adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
  painter.save();
  painter.setClipPath(uncovered.subtracted(covered), Qt::IntersectClip);
  painter.drawRoundedRect(QRectF(8.5, 2.5, 12, 14.5), 2, 2);
  painter.restore();
}

void bookWithLetter(QPainter& painter) {
  painter.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2, 2);
  painter.drawLine(QPointF(8, 2.5), QPointF(8, 21.5));
  QPainterPath letter(QPointF(10.8, 16));
  letter.lineTo(13.6, 8);
  letter.lineTo(16.4, 16);
  letter.moveTo(11.8, 13.2);
  letter.lineTo(15.4, 13.2);
  painter.drawPath(letter);
}

void textWithStar(QPainter& painter) {
  painter.drawLine(QPointF(3, 5.5), QPointF(17, 5.5));
  painter.drawLine(QPointF(3, 10.5), QPointF(12, 10.5));
  painter.drawLine(QPointF(3, 15.5), QPointF(9, 15.5));
  QPainterPath star;
  const QPointF centre(17.5, 16.5);
  for (int point = 0; point < 10; ++point) {
    const qreal radius = point % 2 == 0 ? 5.5 : 2.3;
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
  painter.setBrush(painter.pen().color());
  painter.drawPath(star);
  painter.restore();
}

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

// The mark before a status line.
void infoCircle(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
  painter.drawLine(QPointF(12, 10.5), QPointF(12, 17));
  painter.save();
  fillOnly(painter);
  painter.drawEllipse(QPointF(12, 7.3), 1.2, 1.2);
  painter.restore();
}

// The devices of an account, as the sync page shows them.
void iphone(QPainter& painter) {
  painter.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2.2, 2.2);
  painter.drawLine(QPointF(10.5, 4.8), QPointF(13.5, 4.8));
}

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

void chevronLeft2(QPainter& painter) {
  for (const qreal x : {11.0, 18.0}) {
    painter.drawLine(QPointF(x, 6), QPointF(x - 6, 12));
    painter.drawLine(QPointF(x - 6, 12), QPointF(x, 18));
  }
}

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
void micStand(QPainter& painter) {
  QPainterPath cradle(QPointF(5.5, 11));
  cradle.cubicTo(5.5, 15, 8.5, 17.5, 12, 17.5);
  cradle.cubicTo(15.5, 17.5, 18.5, 15, 18.5, 11);
  painter.drawPath(cradle);
  painter.drawLine(QPointF(12, 17.5), QPointF(12, 21));
  painter.drawLine(QPointF(8.5, 21), QPointF(15.5, 21));
}

void micFill(QPainter& painter) {
  painter.save();
  fillOnly(painter);
  painter.drawRoundedRect(kMicCapsule, 3.5, 3.5);
  painter.restore();
  micStand(painter);
}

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
  painter.drawPolyline(QPolygonF({QPointF(3, 18.5), QPointF(8, 13.5), QPointF(11.5, 17), QPointF(13.5, 15),
                                  QPointF(17, 18.5)}));
  painter.save();
  fillOnly(painter);
  painter.drawEllipse(QPointF(13.2, 11.4), 1.3, 1.3);
  painter.restore();
}

void mic(QPainter& painter) {
  painter.drawRoundedRect(kMicCapsule, 3.5, 3.5);
  micStand(painter);
}

void textBubble(QPainter& painter) {
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(2.5, 3.5, 19, 13.5), 3.5, 3.5);
  QPainterPath tail(QPointF(6.5, 16));
  tail.lineTo(6.5, 21);
  tail.lineTo(11.5, 16.5);
  tail.closeSubpath();
  painter.drawPath(bubble.united(tail).simplified());
  painter.drawLine(QPointF(7, 8.5), QPointF(17, 8.5));
  painter.drawLine(QPointF(7, 12), QPointF(14, 12));
}

void viewfinder(QPainter& painter) {
  // Four corners of a frame, open along the sides.
  for (const auto& [corner, dx, dy] : {std::tuple{QPointF(3, 3), 1.0, 1.0},
                                       {QPointF(21, 3), -1.0, 1.0},
                                       {QPointF(3, 21), 1.0, -1.0},
                                       {QPointF(21, 21), -1.0, -1.0}}) {
    painter.drawPolyline(QPolygonF({corner + QPointF(0, 6 * dy), corner, corner + QPointF(6 * dx, 0)}));
  }
}

void gearshape(QPainter& painter) {
  constexpr int kTeeth = 8;
  const QPointF centre(12, 12);
  QPainterPath rim;
  for (int step = 0; step < 4 * kTeeth; ++step) {
    // Each tooth: up, across the top, down, across the gap.
    const qreal radius = (step % 4 == 1 || step % 4 == 2) ? 9.5 : 7.2;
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

struct Symbol {
  QString name;
  void (*draw)(QPainter&);
};

constexpr std::size_t kSymbolCount = 28;

const std::array<Symbol, kSymbolCount>& symbols() {
  static const std::array<Symbol, kSymbolCount> table{{
      {QStringLiteral("keyboard"), keyboard},
      {QStringLiteral("line.3.horizontal"), lines3},
      {QStringLiteral("wifi.slash"), wifiSlash},
      {QStringLiteral("flame"), flame},
      {QStringLiteral("doc.on.doc"), docOnDoc},
      {QStringLiteral("character.book.closed"), bookWithLetter},
      {QStringLiteral("text.badge.star"), textWithStar},
      {QStringLiteral("chevron.up.chevron.down"), chevronUpDown},
      {QStringLiteral("chevron.down"), chevronDown},
      {QStringLiteral("checkmark"), checkmark},
      {QStringLiteral("character.cursor.ibeam"), characterCursor},
      {QStringLiteral("xmark"), xmark},
      {QStringLiteral("info.circle"), infoCircle},
      {QStringLiteral("iphone"), iphone},
      {QStringLiteral("ipad"), ipad},
      {QStringLiteral("desktopcomputer"), desktopComputer},
      {QStringLiteral("pc"), pc},
      {QStringLiteral("candybarphone"), candybarPhone},
      {QStringLiteral("chevron.left.2"), chevronLeft2},
      {QStringLiteral("chevron.right.2"), chevronRight2},
      {QStringLiteral("arrow.left.arrow.right"), arrowsLeftRight},
      {QStringLiteral("mic.fill"), micFill},
      {QStringLiteral("stop.fill"), stopFill},
      {QStringLiteral("photo.on.rectangle.angled"), photoOnRectangle},
      {QStringLiteral("mic"), mic},
      {QStringLiteral("text.bubble"), textBubble},
      {QStringLiteral("viewfinder"), viewfinder},
      {QStringLiteral("gearshape"), gearshape},
  }};
  return table;
}

const Symbol* find(const QString& name) {
  const auto& table = symbols();
  const auto found = std::ranges::find(table, name, &Symbol::name);
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

std::span<const QString> kitSymbolNames() {
  static const auto names = [] {
    std::array<QString, kSymbolCount> result;
    std::ranges::transform(symbols(), result.begin(), &Symbol::name);
    return result;
  }();
  return names;
}

bool hasKitSymbol(const QString& name) { return find(name) != nullptr; }

void paintKitSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
  const Symbol* symbol = find(name);
  if (symbol == nullptr || box.isEmpty()) return;
  const qreal side = std::min(box.width(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.center() - QPointF(side / 2, side / 2));
  painter.scale(side / kGrid, side / kGrid);
  painter.setPen(QPen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  symbol->draw(painter);
  painter.restore();
}

}  // namespace tolv::app
