#pragma once

#include "TolvType/Settings/Pages/candidate_previews.h"

namespace tolv::app {

// The settings window's candidate previews as the candidate window draws
// them: the live preview, the skin samples and the swatches.
CandidatePreviews settingsCandidatePreviews();

}  // namespace tolv::app
