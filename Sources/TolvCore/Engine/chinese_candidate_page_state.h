#pragma once

#include <vector>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/chinese_query_page.h"

namespace tolv::core {

// The pages of one running Chinese query of an input session: the latest
// page the engine gave, and every row offered to the user so far (the
// session's own leading rows, the engine's rows and the inline-mix rows).
// Touched on the main thread only.
struct ChineseCandidatePageState {
  ChineseQueryPage native;
  std::vector<Candidate> merged;

  // Takes a further page of the same query. It must come from the same model
  // (else staleModel) and repeat the composition, rows and metadata of
  // `native` unchanged (else changedPrefix); its rows whose words are not
  // offered yet are then appended to `merged`. A refused page changes nothing.
  Result<void, ChineseQueryFailure> append(const ChineseQueryPage& page);
};

}  // namespace tolv::core
