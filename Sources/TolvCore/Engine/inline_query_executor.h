#pragma once

#include "TolvCore/Engine/query_executor.h"

namespace tolv::core {

// Runs the work and then its completion at once on the calling thread, for
// callers that need the result before they go on (tests, command-line tools).
class InlineQueryExecutor final : public QueryExecutor {
 public:
  // Returns after the completion has run.
  void run(Work work, Completion completion) override;
};

}  // namespace tolv::core
