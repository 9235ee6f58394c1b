#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace tolv::app {

// The translucent background of the HUDs: the app theme's card colour at
// the style's material opacity (opaque when the desktop asks for less
// transparency) in a rounded shape, with a hairline border of the theme's
// primary text colour drawn inside its edge. Colours resolve for `widget`'s
// appearance. Nothing behind the window is blurred: the fill stands alone.
void paintHudMaterial(QPainter& painter, const QWidget& widget, const QRectF& rect, qreal radius,
                      bool reduceTransparency);

}  // namespace tolv::app
