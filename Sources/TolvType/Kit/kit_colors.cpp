/*
 * Turns the theme setting and a widget's light or dark appearance into concrete colours, looked up
 * afresh on each call.
 */
#include "TolvType/Kit/kit_colors.h"

#include <QPalette>
#include <QWidget>

#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app {

ZaRI::ShellPalette kitPalette() {
  return ZaRI::palette(core::ImeSettings::shared()->get(core::ImeSettings::Key::appTheme));
}

QColor resolved(const ZaRI::DynamicColor& color, const QWidget& widget) {
  return color.resolved(ZaRI::appearanceOf(widget.palette()));
}

void applyTextInk(QWidget& editor) {
  const QColor ink = resolved(kitPalette().textPrimary, editor);
  // Setting a palette schedules a repaint, so without this return a call from `paintEvent` would
  // repaint endlessly.
  if (editor.palette().color(QPalette::Text) == ink) return;
  QPalette colours = editor.palette();
  colours.setColor(QPalette::Text, ink);
  colours.setColor(QPalette::Base, Qt::transparent);
  editor.setPalette(colours);
}

QColor withOpacity(QColor color, qreal opacity) {
  // Scales the existing alpha: 0.5 at opacity 0.5 gives 0.25.
  color.setAlphaF(color.alphaF() * opacity);
  return color;
}

}  // namespace tolv::app
