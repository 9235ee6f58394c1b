#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// What the live candidate preview shows: the appearance settings being
// edited. The corner radius and padding are not read (the metrics come from
// the store, which has them already); they are here so that a change of
// either shows.
struct CandidateLivePreview {
  core::CandidateSkin skin = core::CandidateSkin::paper;
  core::AppearanceMode appearance = core::AppearanceMode::system;
  std::int64_t fontSize = 18;
  std::int64_t cornerRadius = 8;
  std::int64_t padding = 10;
  // The width the sample list is cut into pages for, in points.
  double availableWidth = 560;
  bool showCorrectionMark = true;
  core::CandidateLayout layout = core::CandidateLayout::horizontal;

  bool operator==(const CandidateLivePreview&) const = default;
};

// The live preview of the appearance page.
class CandidateLivePreviewView : public QWidget {
 public:
  using QWidget::QWidget;

  // Shows `preview` with the padding, corner radius and other metrics of
  // `settings` and the preview's font size.
  virtual void apply(const CandidateLivePreview& preview, const core::ImeSettings& settings) = 0;
};

// The candidate bars the appearance page shows, drawn by the candidate
// window's own code. The program hands them in at start, before the
// settings window is first used, so that the settings window includes none
// of it; an empty one makes blank views (the tests of other pages).
struct CandidatePreviews {
  std::function<CandidateLivePreviewView*()> makeLive;
  // The thumbnail of a skin chip; decoration only.
  std::function<QWidget*(core::CandidateSkin)> makeSkinSample;
  // The swatch of the skin's colours behind a prominent chip's thumbnail;
  // decoration only.
  std::function<QWidget*(core::CandidateSkin)> makeSwatch;

  // The ones handed in last, every one there.
  static const CandidatePreviews& process();
  static void provide(CandidatePreviews previews);
};

}  // namespace tolv::app
