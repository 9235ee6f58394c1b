#pragma once

#include <memory>
#include <string>

#include "TolvCore/Engine/query_executor.h"

namespace tolv::platform {
class Scheduler;
class SerialQueue;
}  // namespace tolv::platform

namespace tolv::core {

// Runs query work one item at a time, in the order given, on a serial queue
// of its own, and delivers each result on the callback queue (the main
// queue for an input-method controller) in the same order.
class SerialQueryExecutor final : public QueryExecutor {
 public:
  // The controller's executor: label "cn.sarvelun.tolvtype.query" and the
  // main queue. `callbackQueue` must outlive every result it is to deliver.
  SerialQueryExecutor(std::string label, platform::Scheduler& callbackQueue);
  ~SerialQueryExecutor() override;

  // Returns at once.
  void run(Work work, Completion completion) override;

 private:
  // Shared with the queued work, which keeps the queue (not the executor)
  // until it has run: letting go of the executor never waits for a query.
  std::shared_ptr<platform::SerialQueue> queue_;
  platform::Scheduler& callbackQueue_;
};

}  // namespace tolv::core
