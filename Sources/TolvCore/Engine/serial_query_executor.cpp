/*
 * Runs each query on a private serial queue and posts its result to the callback scheduler.
 */
#include "TolvCore/Engine/serial_query_executor.h"

#include <utility>

#include "Platform/Scheduling/scheduler.h"
#include "Platform/Scheduling/serial_queue.h"

namespace tolv::core {

SerialQueryExecutor::SerialQueryExecutor(std::string label, platform::Scheduler& callbackQueue)
    : queue_(std::make_shared<platform::SerialQueue>(std::move(label))), callbackQueue_(callbackQueue) {}

SerialQueryExecutor::~SerialQueryExecutor() = default;

void SerialQueryExecutor::run(Work work, Completion completion) {
  queue_->async([queue = queue_, &callbackQueue = callbackQueue_, work = std::move(work),
                 completion = std::move(completion)]() mutable {
    // work() runs while this closure is being built, so the query is computed on the serial queue
    // and only the finished result travels to the callback queue.
    callbackQueue.post([completion = std::move(completion), result = work()]() mutable {
      completion(std::move(result));
    });
  });
}

}  // namespace tolv::core
