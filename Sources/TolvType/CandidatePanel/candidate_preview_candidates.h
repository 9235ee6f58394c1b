#pragma once

#include <vector>

#include "TolvCore/Engine/candidate.h"

namespace tolv::app {

// The candidates the appearance previews show, as the engine would hand them
// to the candidate window.

// Two Chinese words: the thumbnail of a skin chip.
std::vector<core::Candidate> skinSampleCandidates();

// Nine words in Chinese, Cyrillic, Tibetan and Arabic script, in falling
// score: the live preview, which sets each in the font of its own script.
std::vector<core::Candidate> livePreviewCandidates();

}  // namespace tolv::app
