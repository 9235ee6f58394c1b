#pragma once

#include <functional>

#include "TolvCore/Engine/raw_query_result.h"

namespace tolv::core {

// Where an input session's candidate queries run: the work computes a
// result somewhere, and the completion receives it. Implementations say on
// which threads. Nothing is cancelled here: a cancelled query is one whose
// work returns RawQueryResult::cancelled().
class QueryExecutor {
 public:
  using Work = std::function<RawQueryResult()>;
  using Completion = std::function<void(RawQueryResult)>;

  virtual ~QueryExecutor() = default;

  virtual void run(Work work, Completion completion) = 0;
};

}  // namespace tolv::core
