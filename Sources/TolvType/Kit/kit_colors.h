#pragma once

#include <QColor>
#include <QPalette>

#include "TolvType/Kit/ZaRI/shell_palette.h"

class QWidget;

namespace tolv::app {

// The palette of the app theme the settings hold now. The controls call it
// every time they draw and never observe the setting, so a new theme shows at
// their next paint.
ZaRI::ShellPalette kitPalette();

// A palette colour as it shows in `widget`: its light or dark value by the
// appearance of the widget's own palette, which follows the system at once.
QColor resolved(const ZaRI::DynamicColor& color, const QWidget& widget);

// Gives an editing widget the theme's primary text colour on a transparent
// base. Its palette changes only when the colour differs, so calling this
// from a paint does not ask for another paint every time.
void applyTextInk(QWidget& editor);

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

}  // namespace tolv::app
