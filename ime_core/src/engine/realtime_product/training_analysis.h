#pragma once

#include <optional>

#include "engine/realtime_product/analysis_page.h"
#include "learning/choice_observation/observed_choice.h"

namespace ime::realtime_product {

// The answer to a training request: the page of the accepted query, and the
// observation of its candidates, absent when the analysis had nothing to
// decode and so nothing to gate.
struct TrainingAnalysis {
  ZhAnalysisPage page;
  std::optional<choice_observation::TrainingObservation> observation;
};

}  // namespace ime::realtime_product
