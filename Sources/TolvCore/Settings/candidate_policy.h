#pragma once

#include "TolvCore/Settings/recall_flags.h"

namespace tolv::core {

// The engine options a candidate policy sets, as a loaded engine's handle
// offers them. Each setter hands its value to the engine and waits for it to
// be taken; a failure stays with the handle. The handle's engine is incognito
// when the handle is incognito or learning is off, so `setLearningEnabled`
// sends the handle's incognito state again.
class CandidatePolicyTarget {
 public:
  virtual ~CandidatePolicyTarget() = default;
  virtual void setRecallFlags(RecallFlags flags) = 0;
  virtual void setPhraseInComplete(bool enabled) = 0;
  virtual void setCacheGamma(double gamma) = 0;
  virtual void setLearningEnabled(bool enabled) = 0;
  virtual void setIncognito(bool incognito) = 0;
};

// The engine side of the settings, the same for every language.
struct CandidatePolicy {
  RecallFlags recallFlags;
  bool phraseInComplete = false;
  double cacheGamma = 0.0;
  bool learningEnabled = false;
  bool incognito = false;

  // Recall flags, phrase-in-complete and cache gamma first, then learning,
  // then incognito last, so the engine ends at incognito or not learning.
  void apply(CandidatePolicyTarget& handle) const;

  friend bool operator==(const CandidatePolicy&, const CandidatePolicy&) = default;
};

}  // namespace tolv::core
