/*
 * Draws a key's text centred on a rounded chip that is just large enough for it, and reports that
 * text to assistive technologies.
 */
#include "TolvType/Kit/key_chip.h"

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {

KeyChip::KeyChip(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
  installKitAccessibility();
  setFont(kitSystemFont(12));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The margins must match those removed in `paintEvent`; larger ones there would leave the text
// less room than was measured for it.
QSize KeyChip::sizeHint() const { return paddedTextSize(font(), text_, QMarginsF(10, 4, 10, 4)); }

void KeyChip::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), resolved(shell.chipBG, *this));
  painter.setPen(resolved(shell.textPrimary, *this));
  painter.setFont(font());
  painter.drawText(QRectF(rect()).marginsRemoved(QMarginsF(10, 4, 10, 4)), Qt::AlignCenter, text_);
}

}  // namespace tolv::app
