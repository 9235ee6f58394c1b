/*
 * Builds and paints the kit's text button. Both public constructors lead to one private
 * constructor, which fixes font and padding by look; measuring and painting then read the same two
 * values, so the label fits the size asked for.
 */
#include "TolvType/Kit/we_button.h"

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {
WeButton::WeButton(const QString& text, WeButtonStyle style, QWidget* parent)
    : WeButton(text, false, style.compact, parent) {}

WeButton::WeButton(const QString& text, WePrimaryButtonStyle, QWidget* parent)
    : WeButton(text, true, false, parent) {}

WeButton::WeButton(const QString& text, bool primary, bool compact, QWidget* parent)
    : QAbstractButton(parent), primary_(primary) {
  installKitAccessibility();
  setText(text);
  // Tab reaches the button, but a click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (primary) {
    setFont(kitSystemFont(12, QFont::Medium));
    padding_ = QMarginsF(14, 5, 14, 5);
  } else {
    setFont(kitSystemFont(compact ? 11 : 12));
    padding_ = compact ? QMarginsF(8, 3, 8, 3) : QMarginsF(12, 5, 12, 5);
  }
}

// Reads the current text and font, so it follows later changes to either.
QSize WeButton::sizeHint() const { return paddedTextSize(font(), text(), padding_); }

void WeButton::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  if (primary_) {
    // The primary look shows a press by swapping the fill colour, leaving the label at full
    // strength.
    painter.fillPath(continuousRoundedRect(bounds, 6),
                     resolved(isDown() ? shell.accentPressed : shell.accent, *this));
    painter.setPen(resolved(shell.accentFg, *this));
  } else {
    // Set on the painter before anything is drawn, so fill, border and label all fade together.
    if (isDown()) painter.setOpacity(0.6);
    // The border is centred on the outline, half of it inside the bounds.
    const QPainterPath shape = continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 6);
    painter.fillPath(shape, resolved(shell.cardBG, *this));
    painter.strokePath(shape, QPen(resolved(shell.buttonBorder, *this), 1));
    painter.setPen(resolved(shell.textPrimary, *this));
  }
  painter.setFont(font());
  painter.drawText(bounds.marginsRemoved(padding_), Qt::AlignCenter, text());
}

}  // namespace tolv::app
