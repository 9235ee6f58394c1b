/*
 * Paints the card in two layers, a fill and then a thin border over it, both clipped to the
 * rounded shape, and hands the painter back in the state it came in.
 */
#include "TolvType/Hud/hud_material.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "TolvCore/Catalogs/hud_style.h"
#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {

void paintHudMaterial(QPainter& painter, const QWidget& widget, const QRectF& rect, qreal radius,
                      bool reduceTransparency) {
  const auto& material = core::HudStyle::shared().material;
  const auto palette = kitPalette();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(rect, radius, radius);
  painter.setClipPath(shape);
  painter.fillPath(shape,
                   withOpacity(resolved(palette.cardBG, widget), reduceTransparency ? 1 : material.opacity));
  QPainterPath border;
  // The pen is 0.5 wide and centred on its path, so an inset of 0.25 puts the stroke's outer edge
  // on `rect` itself; the radius shrinks by the same amount to keep the corners concentric.
  border.addRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
  painter.setPen(QPen(withOpacity(resolved(palette.textPrimary, widget), material.borderOpacity), 0.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(border);
  painter.restore();
}

}  // namespace tolv::app
