/*
 * Runs one engine query at most once and shares its result between threads, with one mutex
 * guarding the running, cancelled and result state.
 */
#include "TolvCore/Session/query_job.h"

#include <utility>

#include "TolvCore/Engine/engine_query_token.h"

namespace tolv::core {

QueryJob::QueryJob(std::uint64_t revision, std::string prefix, bool isCombinatorial, Work work)
    : revision(revision),
      prefix(std::move(prefix)),
      isCombinatorial(isCombinatorial),
      work_(std::move(work)) {}

RawQueryResult QueryJob::resolve() {
  std::unique_lock lock(mutex_);
  condition_.wait(lock, [this] { return !running_ || result_ || cancelled_; });
  if (cancelled_) return RawQueryResult::cancelled();
  if (result_) return *result_;
  running_ = true;
  // The work runs unlocked, so cancel and finishedResult need not wait for it.
  lock.unlock();
  RawQueryResult result = work_();
  lock.lock();
  result_ = result;
  running_ = false;
  condition_.notify_all();
  return result;
}

std::optional<RawQueryResult> QueryJob::finishedResult() {
  std::lock_guard lock(mutex_);
  if (cancelled_) return RawQueryResult::cancelled();
  return result_;
}

void QueryJob::cancel() {
  // Signals the engine before taking the lock; waiting resolvers are woken afterwards and see
  // cancelled_.
  if (cancellation) cancellation->cancel();
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  condition_.notify_all();
}

}  // namespace tolv::core
