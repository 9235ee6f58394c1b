/*
 * Paints a diagonal three-stop gradient and a thin rounded outline from one skin's colours. The
 * skin is fixed at construction, and everything else is worked out again at each paint, so no
 * cached colour can go stale when the palette or layout direction changes.
 */
#include "TolvType/CandidatePanel/candidate_preview_canvas.h"

#include <QLinearGradient>
#include <QPainter>

#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {

CandidatePreviewCanvas::CandidatePreviewCanvas(core::CandidateSkin skin, QWidget* parent)
    : QWidget(parent), skin_(skin) {
  installKitAccessibility();
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CandidatePreviewCanvas::paintEvent(QPaintEvent*) {
  const auto colors = core::colors(skin_, Theme::isDark(palette()));
  const QColor background = CandidateCanvas::color(colors.background, 1);
  // One translucent colour, at 12% opacity, serves both the middle of the wash and the outline.
  const QColor highlight = CandidateCanvas::color(colors.highlight, 0.12);
  const QRectF bounds = rect();
  // Gradient points are absolute, so a right-to-left layout has to swap the corners itself.
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  // From the top-leading corner to the bottom-trailing one.
  QLinearGradient wash(mirrored ? bounds.topRight() : bounds.topLeft(),
                       mirrored ? bounds.bottomLeft() : bounds.bottomRight());
  wash.setColorAt(0, background);
  wash.setColorAt(0.5, highlight);
  wash.setColorAt(1, background);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(bounds, wash);
  painter.setPen(QPen(highlight, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(continuousRoundedRect(bounds, 12));
}

}  // namespace tolv::app
