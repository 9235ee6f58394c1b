/*
 * Keeps a real candidate bar on a hidden surface and paints that surface, scaled, into the view.
 * refresh() is the one place that measures and colours; the constructor, setSkin() and palette
 * changes all go through it after skin_ is set. Painting then relies on the natural size it left
 * behind, so a resize of the view needs no new measuring.
 */
#include "TolvType/CandidatePanel/candidate_preview_sample.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/CandidatePanel/candidate_preview_candidates.h"
#include "TolvType/CandidatePanel/candidate_theme.h"

namespace tolv::app {

CandidateSkinSample::CandidateSkinSample(core::CandidateSkin skin, QWidget* parent)
    : QWidget(parent), sample_(new CandidateContentView) {
  installKitAccessibility();
  setAttribute(Qt::WA_TransparentForMouseEvents);
  CandidatePanel::Presentation list;
  list.candidates = skinSampleCandidates();
  list.selectedIndex = 0;
  list.language = core::Language::zh;
  list.source = core::CandidateSource::complete;
  CandidatePanel::load(*sample_, list, false);
  sample_->state().centersBackdropStrip = true;
  // The surface is drawn scaled in paintEvent, never as a child on screen.
  chrome_ = new CandidateChromeView(sample_, this);
  // Hidden so that it does not also appear at full size as an ordinary child; render() can still
  // draw it.
  chrome_->hide();
  skin_ = skin;
  refresh();
}

void CandidateSkinSample::setSkin(core::CandidateSkin skin) {
  skin_ = skin;
  refresh();
}

void CandidateSkinSample::refresh() {
  sample_->state().skin = skin_;
  const double inset = core::surface().inset;
  const QSizeF bar = sample_->fittingSize(kMaxWidth);
  naturalSize_ = QSizeF(bar.width() + 2 * inset, bar.height() + 2 * inset);
  chrome_->setRadius(sample_->state().metrics.cornerRadius);
  // The palette is the view's own, the one whose changes changeEvent() listens for.
  chrome_->setColors(core::colors(skin_, Theme::isDark(palette())));
  chrome_->resize(static_cast<int>(std::ceil(naturalSize_.width())),
                  static_cast<int>(std::ceil(naturalSize_.height())));
  sample_->update();
  // The surface is off screen, so the view itself has to be repainted to show the new result.
  update();
}

double CandidateSkinSample::fittingScale(QSizeF natural, QSizeF bounds) {
  // A natural size of 220 by 40 in bounds of 110 by 30 gives the ratios 0.5 and 0.75; the smaller
  // wins, and fitted() returns 110 by 20 at (0, 5).
  return std::min({1.0, bounds.width() / std::max(1.0, natural.width()),
                   bounds.height() / std::max(1.0, natural.height())});
}

QRectF CandidateSkinSample::fitted(QSizeF natural, QSizeF bounds) {
  const QSizeF scaled = natural * fittingScale(natural, bounds);
  return {QPointF((bounds.width() - scaled.width()) * 0.5, (bounds.height() - scaled.height()) * 0.5),
          scaled};
}

void CandidateSkinSample::paintEvent(QPaintEvent*) {
  const QRectF frame = chromeFrame();
  // A view with no width or height yields an empty frame, so there is nothing to paint.
  if (frame.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(frame.topLeft());
  const double scale = fittingScale(naturalSize_, QSizeF(size()));
  painter.scale(scale, scale);
  // Position and scale come from the painter, hence the zero offset. Leaving out
  // DrawWindowBackground avoids forcing an opaque backdrop behind the surface.
  chrome_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void CandidateSkinSample::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) refresh();
}

}  // namespace tolv::app
