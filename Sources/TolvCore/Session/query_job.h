#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QUuid>

#include "TolvCore/Engine/raw_query_result.h"
#include "TolvCore/Session/input_session_delegate.h"

namespace tolv::core {

class EngineQueryToken;

// One engine query of an input session: the candidate state it belongs to
// and the work that makes the engine calls. Made, dispatched and finished on
// the main thread; `resolve` and `cancel` may run on any thread, and the work
// runs at most once however many threads resolve the job.
class QueryJob {
 public:
  using Work = std::function<RawQueryResult()>;

  QueryJob(std::uint64_t revision, std::string prefix, bool isCombinatorial, Work work);
  QueryJob(const QueryJob&) = delete;
  QueryJob& operator=(const QueryJob&) = delete;

  const std::uint64_t revision;  // the session's candidate revision when the job was made
  const std::string prefix;      // the keys or word the job answers
  // May be expensive: Chinese and traditional-Mongolian queries.
  const bool isCombinatorial;
  std::shared_ptr<EngineQueryToken> cancellation;
  std::optional<QUuid> chineseRunID;  // the Chinese run served; none for other languages
  bool isContinuation = false;        // fetches more of a list already shown
  std::optional<CandidatePagePlanner> pagePlanner;

  // The work's result. A caller that finds the work running waits for it;
  // once the job is cancelled every caller but the one running the work gets
  // the cancelled result.
  RawQueryResult resolve();
  // The result if the work has finished (the cancelled result once the job
  // is cancelled); none while it is still due. Never waits.
  std::optional<RawQueryResult> finishedResult();
  // Cancels the engine query and the job.
  void cancel();

 private:
  const Work work_;
  std::mutex mutex_;
  std::condition_variable condition_;
  bool running_ = false;
  bool cancelled_ = false;
  std::optional<RawQueryResult> result_;
};

}  // namespace tolv::core
