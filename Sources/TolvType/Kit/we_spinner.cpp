/*
 * Draws a ring with a rotating arc whose angle is computed from the clock at each paint, not
 * advanced frame by frame. The timer merely asks for repaints between the show and hide events, so
 * a late frame makes the motion coarser but does not slow it.
 */
#include "TolvType/Kit/we_spinner.h"

#include <chrono>
#include <cmath>

#include <QPainter>

#include "TolvType/Kit/quantity_rules.h"

namespace tolv::app {
namespace {

// 1 January 2001 UTC in Unix time.
constexpr double kReferenceDate = 978307200;

double secondsSinceReferenceDate() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count() - kReferenceDate;
}

}  // namespace

WeSpinner::WeSpinner(qreal size, QColor color, QString label, QWidget* parent)
    : QWidget(parent),
      size_(size),
      color_(color),
      label_(std::move(label)),
      clock_(secondsSinceReferenceDate) {
  installKitAccessibility();
  setFixedSize(sizeHint());
  // A frame at about display rate while shown.
  frames_.setInterval(16);
  connect(&frames_, &QTimer::timeout, this, [this] { update(); });
}

// `clock` must hold a callable, since `angle` calls it without checking.
void WeSpinner::setClock(Clock clock) {
  clock_ = std::move(clock);
  update();
}

qreal WeSpinner::lineWidth() const { return spinnerLineWidth(size_); }

double WeSpinner::angle() const { return spinnerAngle(clock_()); }

QSize WeSpinner::sizeHint() const {
  // Rounded up so that a fractional size still fits: 12.5 gives a widget 13 wide.
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void WeSpinner::showEvent(QShowEvent* event) {
  frames_.start();
  QWidget::showEvent(event);
}

void WeSpinner::hideEvent(QHideEvent* event) {
  frames_.stop();
  QWidget::hideEvent(event);
}

void WeSpinner::paintEvent(QPaintEvent*) {
  const qreal line = lineWidth();
  // The pen straddles the outline, so the circle is inset by half its width: size 16 with a line
  // of 2 gives a circle 14 across, starting at 1.
  const QRectF circle = QRectF(0, 0, size_, size_).adjusted(line / 2, line / 2, -line / 2, -line / 2);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor faint = color_;
  faint.setAlphaF(color_.alphaF() * 0.18);
  painter.setPen(QPen(faint, line, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawEllipse(circle);
  // Qt's angles run counter-clockwise from three o'clock: negative ones turn
  // the arc clockwise on screen.
  painter.setPen(QPen(color_, line, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
  // Qt counts arcs in sixteenths of a degree: 0.28 × 360 × 16 = 1612.8, cut to 1612.
  painter.drawArc(circle, static_cast<int>(-angle() * 16), static_cast<int>(-0.28 * 360 * 16));
}

}  // namespace tolv::app
