/*
 * Shows sample candidates in a real candidate bar, cut to the page that fits the available width.
 * Each apply() stores the skin, sets the palette and the bar's state, loads the samples to measure
 * the pages, then loads the first page again for display. Last it sizes, colours and centres the
 * surface. Between calls, a resize only centres again and a palette change only recolours.
 */
#include "TolvType/CandidatePanel/candidate_preview_live.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QEvent>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_metrics.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/CandidatePanel/candidate_preview_candidates.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"

namespace tolv::app {
namespace {

CandidatePanel::Presentation sampleList(std::vector<core::Candidate> candidates, int pageCount) {
  CandidatePanel::Presentation list;
  list.candidates = std::move(candidates);
  list.selectedIndex = 0;
  list.language = core::Language::mnCyrl;
  list.source = core::CandidateSource::complete;
  list.pageCount = pageCount;
  return list;
}

}  // namespace

CenteringContainer::CenteringContainer(QWidget* parent) : CandidateLivePreviewView(parent) {
  auto* panel = new CandidateContentView;
  panel->state().usesMultilingualSampleFonts = true;
  auto* chrome = new CandidateChromeView(panel, this);
  panel_ = panel;
  chrome_ = chrome;
  chrome->installEventFilter(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CandidateContentView* CenteringContainer::panel() const { return panel_; }

CandidateChromeView* CenteringContainer::chrome() const { return chrome_; }

void CenteringContainer::apply(const CandidateLivePreview& preview, const core::ImeSettings& settings) {
  if (!panel_ || !chrome_) return;
  auto candidates = livePreviewCandidates();
  // Set before the palette, because a changed palette sends the surface a PaletteChange event, and
  // eventFilter() then recolours from skin_ at once.
  skin_ = preview.skin;
  // The system's appearance: no palette of its own, so the window's shows.
  chrome_->setPalette(ZaRI::appearancePalette(preview.appearance));

  auto& state = panel_->state();
  state.skin = preview.skin;
  state.metrics = CandidateMetrics::from(settings, static_cast<int>(preview.fontSize));
  state.showsCorrectionMark = preview.showCorrectionMark;
  state.layout = preview.layout;
  state.usesMultilingualSampleFonts = true;

  // The first load is only for measuring: collapsedLayout() needs the whole list to find the page
  // breaks. The list goes in as a copy, since the first page is still to be taken from it.
  CandidatePanel::load(*panel_, sampleList(candidates, 1), false);
  const auto layout = panel_->collapsedLayout(preview.availableWidth, std::numeric_limits<double>::max(), 0);
  std::vector<core::Candidate> shown;
  if (!layout.pages.empty()) {
    const auto& first = layout.pages.front();
    // The page is a half-open range: lower 0 and upper 5 take the first five words.
    shown.assign(candidates.begin() + first.lower, candidates.begin() + first.upper);
  }
  // With no pages the bar is loaded empty, but the count still stays at 1 or more.
  const int pageCount = std::max(1, static_cast<int>(layout.pages.size()));
  // The height is measured after this second load, so it belongs to the page shown and not to the
  // full list.
  CandidatePanel::load(*panel_, sampleList(std::move(shown), pageCount), false);
  const double height = panel_->fittingSize(layout.width).height();

  chrome_->setRadius(state.metrics.cornerRadius);
  // Needed even though eventFilter() recolours too: a new skin under an unchanged palette sends no
  // event.
  recolor();
  const double inset = core::surface().inset;
  // Rounded up so that no fraction of the bar is cut off: a width of 300.5 with an inset of 4
  // gives 308.5, hence 309.
  chrome_->resize(static_cast<int>(std::ceil(layout.width + 2 * inset)),
                  static_cast<int>(std::ceil(height + 2 * inset)));
  updateGeometry();
  // The surface may have a new size while the container keeps its own, in which case no resize
  // event would centre it.
  place();
  panel_->update();
}

void CenteringContainer::recolor() {
  if (!chrome_ || !skin_) return;
  chrome_->setColors(core::colors(*skin_, Theme::isDark(chrome_->palette())));
}

QSize CenteringContainer::sizeHint() const {
  if (!chrome_) return {0, 120};
  // A surface 40 high asks for 64; one 20 high would give 44 and is raised to 56.
  return {0, std::max(chrome_->height() + 24, 56)};
}

void CenteringContainer::place() {
  if (!chrome_) return;
  // A surface wider than the container gets a negative offset and so overhangs both sides about
  // equally.
  chrome_->move((width() - chrome_->width()) / 2, (height() - chrome_->height()) / 2);
}

void CenteringContainer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool CenteringContainer::eventFilter(QObject* watched, QEvent* event) {
  // A surface that follows the window's appearance follows its changes too.
  // The type first: the surface's own destructor still sends it events (its
  // hiding) once it is a plain widget, which reading chrome_ would cast.
  if (event->type() == QEvent::PaletteChange && watched == chrome_) recolor();
  return QWidget::eventFilter(watched, event);
}

}  // namespace tolv::app
