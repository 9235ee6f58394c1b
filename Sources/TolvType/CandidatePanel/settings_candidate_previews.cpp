/*
 * Fills a table of three factories, each of which makes a new object per call and leaves its
 * ownership to the caller.
 */
#include "TolvType/CandidatePanel/settings_candidate_previews.h"

#include "TolvType/CandidatePanel/candidate_preview_canvas.h"
#include "TolvType/CandidatePanel/candidate_preview_live.h"
#include "TolvType/CandidatePanel/candidate_preview_sample.h"

namespace tolv::app {

CandidatePreviews settingsCandidatePreviews() {
  return {.makeLive = [] { return new CenteringContainer; },
          .makeSkinSample = [](core::CandidateSkin skin) { return new CandidateSkinSample(skin); },
          .makeSwatch = [](core::CandidateSkin skin) { return new CandidatePreviewCanvas(skin); }};
}

}  // namespace tolv::app
