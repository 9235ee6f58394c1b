/*
 * Frames a body widget with a margin in which a soft shadow is painted. Size and radius changes
 * lay the body out again and cut it to the rounded outline, while colour changes only repaint.
 */
#include "TolvType/CandidatePanel/candidate_chrome_view.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/Kit/soft_shadow.h"

namespace tolv::app {

CandidateChromeView::CandidateChromeView(QWidget* body, QWidget* parent) : QWidget(parent), body_(body) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  // Makes this view the body's owner; the body must not be null.
  body_->setParent(this);
  layoutBody();
}

void CandidateChromeView::setRadius(double radius) {
  if (radius == radius_) return;
  radius_ = radius;
  layoutBody();
  update();
}

void CandidateChromeView::setColors(const std::optional<core::SkinColors>& colors) {
  // Colours do not affect the layout, so a repaint is enough.
  if (colors == colors_) return;
  colors_ = colors;
  update();
}

void CandidateChromeView::resizeEvent(QResizeEvent*) { layoutBody(); }

void CandidateChromeView::layoutBody() {
  const int inset = static_cast<int>(std::round(core::surface().inset));
  const QRect frame = rect().adjusted(inset, inset, -inset, -inset);
  body_->setGeometry(frame);
  // A mask uses the body's own coordinates, hence the origin at (0, 0). The radius cap depends on
  // the size, so each resize needs a new mask.
  const auto outline = CandidateCanvas::roundedRect(QRectF(QPointF(0, 0), QSizeF(frame.size())), radius_);
  body_->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CandidateChromeView::paintEvent(QPaintEvent*) {
  // Without colours nothing is painted and the margin stays transparent.
  if (!colors_) return;
  const auto& surface = core::surface();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double inset = surface.inset;
  const auto outline =
      CandidateCanvas::roundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_);
  // The shadow falls below the surface: down is +y here.
  fillWithShadow(painter, outline, CandidateCanvas::color(colors_->background, 1),
                 CandidateCanvas::color(core::SkinColors::RGB::black, colors_->shadowAlpha),
                 QPointF(0, surface.shadow.offsetY), surface.shadow.blur);
}

}  // namespace tolv::app
