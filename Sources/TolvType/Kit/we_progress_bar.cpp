/*
 * Paints a rounded track with an accent fill and reports the same two numbers to accessibility.
 * Both are stored unchecked, and odd values are dealt with where they are read.
 */
#include "TolvType/Kit/we_progress_bar.h"

#include <algorithm>

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/quantity_rules.h"

namespace tolv::app {

WeProgressBar::WeProgressBar(std::int64_t value, std::int64_t total, QString label, QWidget* parent)
    : QWidget(parent), value_(value), total_(total), label_(std::move(label)) {
  installKitAccessibility();
  setFixedHeight(4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeProgressBar::setProgress(std::int64_t value, std::int64_t total) {
  value_ = value;
  total_ = total;
  update();
}

// A fraction of 0.01 in a bar 120 wide gives 1.2, which is raised to 4, the room two corners of
// radius 2 need.
qreal WeProgressBar::fillWidth(qreal width) const {
  const double f = progressFraction(value_, total_);
  return f > 0 ? std::max(f * width, 4.0) : 0;
}

std::optional<KitAccessible::Range> WeProgressBar::accessibleRange() const {
  // An upper bound of at least 1 keeps the range from being empty when the total is 0 or negative.
  return Range{0, static_cast<double>(std::max<std::int64_t>(total_, 1)), 0};
}

double WeProgressBar::accessibleCurrentValue() const {
  if (value_ <= 0 || total_ <= 0) return 0;
  // Capped to stay inside accessibleRange: 7 out of 5 is reported as 5.
  return static_cast<double>(std::min(value_, total_));
}

QString WeProgressBar::accessibleValueText() const {
  return QString::number(static_cast<qlonglong>(accessibleCurrentValue()));
}

void WeProgressBar::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), 2), resolved(shell.track, *this));
  const qreal fill = fillWidth(width());
  if (fill <= 0) return;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Right to left, a fill of 30 in a width of 120 starts at 90.
  const QRectF bar(rtl ? width() - fill : 0, 0, fill, height());
  painter.fillPath(continuousRoundedRect(bar, 2), resolved(shell.accent, *this));
}

}  // namespace tolv::app
