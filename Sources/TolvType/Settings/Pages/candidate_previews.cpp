/*
 * Keeps one process-wide set of preview factories, which provide() replaces and process() returns.
 * Empty factories are filled in first, so callers can invoke each one without checking it.
 */
#include "TolvType/Settings/Pages/candidate_previews.h"

#include <utility>

namespace tolv::app {

namespace {

class BlankLivePreview final : public CandidateLivePreviewView {
 public:
  void apply(const CandidateLivePreview&, const core::ImeSettings&) override {}
};

// Fills what was not handed in with blank views.
CandidatePreviews completed(CandidatePreviews previews) {
  if (!previews.makeLive) previews.makeLive = [] { return new BlankLivePreview; };
  const auto blank = [](core::CandidateSkin) { return new QWidget; };
  if (!previews.makeSkinSample) previews.makeSkinSample = blank;
  if (!previews.makeSwatch) previews.makeSwatch = blank;
  return previews;
}

CandidatePreviews& provided() {
  // Completed on first use, so process() works before any provide(). Later sets are assigned into
  // this same object, so references already taken see them.
  static CandidatePreviews previews = completed({});
  return previews;
}

}  // namespace

const CandidatePreviews& CandidatePreviews::process() { return provided(); }

void CandidatePreviews::provide(CandidatePreviews previews) { provided() = completed(std::move(previews)); }

}  // namespace tolv::app
