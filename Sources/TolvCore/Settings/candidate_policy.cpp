#include "TolvCore/Settings/candidate_policy.h"

namespace tolv::core {

void CandidatePolicy::apply(CandidatePolicyTarget& handle) const {
  handle.setRecallFlags(recallFlags);
  handle.setPhraseInComplete(phraseInComplete);
  handle.setCacheGamma(cacheGamma);
  handle.setLearningEnabled(learningEnabled);
  handle.setIncognito(incognito);
}

}  // namespace tolv::core
