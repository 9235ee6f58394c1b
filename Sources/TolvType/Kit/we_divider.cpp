/*
 * Paints a hairline whose inset follows the layout direction.
 */
#include "TolvType/Kit/we_divider.h"

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {

WeDivider::WeDivider(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // In a 200-wide divider the line covers columns 16…199, or 0…183 right to left.
  const QRect line =
      layoutDirection() == Qt::RightToLeft ? rect().adjusted(0, 0, -16, 0) : rect().adjusted(16, 0, 0, 0);
  painter.fillRect(line, resolved(kitPalette().hairline, *this));
}

}  // namespace tolv::app
