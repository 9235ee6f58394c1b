#pragma once

#include <string>
#include <vector>

#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_observation/observed_choice.h"

namespace tolv::langdata {

// Every field of a page, one line each ("candidates[2].s = 3ff0000000000000"),
// scores by their bits and texts quoted: two pages are the same page exactly
// when their lines are, and the first line that differs names the field.
std::vector<std::string> page_fields(const ime::choice_event::PageAnalysis& page);

// The same for what learning observed of a page.
std::vector<std::string> observation_fields(const ime::choice_observation::TrainingObservation& observation);

}  // namespace tolv::langdata
