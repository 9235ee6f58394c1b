/*
 * Paints a text field's background and fades its accent border as focus comes and goes.
 */
#include "TolvType/Kit/we_field_chrome.h"

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {

WeFieldChrome::WeFieldChrome(QWidget* parent) : QWidget(parent) {
  fade_.setDuration(120);
  fade_.setEasingCurve(easeOut());
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// At rest the focus flag decides, so the opacity is right even before the first fade has run.
qreal WeFieldChrome::focusOpacity() const {
  return fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toReal()
                                                      : (focused_ ? 1.0 : 0.0);
}

void WeFieldChrome::setChromeFocused(bool focused) {
  if (focused_ == focused) return;
  // Must be read before the flag changes and the fade stops: losing focus at 0.4 then fades from
  // 0.4 to 0 instead of jumping.
  const qreal from = focusOpacity();
  focused_ = focused;
  fade_.stop();
  fade_.setStartValue(from);
  fade_.setEndValue(focused ? 1.0 : 0.0);
  fade_.start();
}

void WeFieldChrome::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = continuousRoundedRect(QRectF(rect()), 8);
  painter.fillPath(shape, resolved(shell.chipBG, *this));
  strokeInside(painter, shape, withOpacity(resolved(shell.accent, *this), focusOpacity()), 1.5);
}

}  // namespace tolv::app
