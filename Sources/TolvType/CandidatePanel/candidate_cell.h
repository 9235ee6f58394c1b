#pragma once

#include <optional>

#include "TolvType/CandidatePanel/candidate_text_line.h"

namespace tolv::app {

// One candidate measured for the horizontal arrangements: its digit label
// and its text on one line.
struct CandidateCell {
  int index = 0;  // position in the candidate list
  std::optional<CandidateTextLine> indexLine;
  CandidateTextLine wordLine;
  CandidateText wordText;
  double indexWidth = 0;  // 0 without a label
  double wordWidth = 0;
  double indexGap = 0;
};

}  // namespace tolv::app
