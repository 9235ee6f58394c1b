/*
 * Each call reads the theme from the shared settings again, so a colour resolved during a paint
 * matches the current theme and the given widget's appearance.
 */
#include "TolvType/Settings/WeControls/kit_colors.h"

#include <QWidget>

#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app {

ZaRI::ShellPalette kitPalette() {
  return ZaRI::palette(core::ImeSettings::shared()->get(core::ImeSettings::Key::appTheme));
}

QColor resolved(const ZaRI::DynamicColor& color, const QWidget& widget) {
  return color.resolved(ZaRI::appearanceOf(widget.palette()));
}

QColor withOpacity(QColor color, qreal opacity) {
  // Scales the alpha the colour already has: 0.5 at opacity 0.5 becomes 0.25.
  color.setAlphaF(color.alphaF() * opacity);
  return color;
}

}  // namespace tolv::app
