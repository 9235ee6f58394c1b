#pragma once

#include "Foundation/recall_flags.h"

namespace tolv::core {

// The engine side of the settings, the same for every language.
struct CandidatePolicy {
  RecallFlags recallFlags;
  bool phraseInComplete = false;
  double cacheGamma = 0.0;
  bool learningEnabled = false;
  bool incognito = false;

  friend bool operator==(const CandidatePolicy&, const CandidatePolicy&) = default;
};

}  // namespace tolv::core
