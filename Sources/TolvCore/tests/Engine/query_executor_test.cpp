/*
 * Tests two executors that run a query and hand its result to a completion, and the result values
 * themselves. The serial one works on a thread of its own and posts completions to a scheduler
 * that the test drains by hand; the inline one does both on the caller's thread. Because the
 * scheduler runs nothing by itself, a test can look at the moment between finished work and
 * delivered result.
 */
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Engine/inline_query_executor.h"
#include "TolvCore/Engine/raw_query_result.h"
#include "TolvCore/Engine/serial_query_executor.h"

namespace tolv::core {
namespace {

Candidate word(std::string text) {
  return Candidate(std::move(text), 1, -1, std::nullopt, std::nullopt, CandidateOrigin::engine(), std::nullopt,
                   std::nullopt);
}

RawQueryResult found(std::string text) {
  return RawQueryResult({word(std::move(text))}, CandidateSource::complete, RawQueryResult::Status::completed());
}

// Waits, without a fixed time, until the queue's completions have been
// posted to the callback queue; a broken executor fails the test by timing
// out the whole run rather than by a guess at how long work takes.
void waitForPosted(const platform::ManualScheduler& callbacks, std::size_t count) {
  while (callbacks.pendingCount() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(SerialQueryExecutor, RunsWorkInOrderOffTheCallerAndCompletesOnTheCallbackQueue) {
  platform::ManualScheduler callbacks;
  SerialQueryExecutor executor("cn.sarvelun.tolvtype.query", callbacks);
  // Filled on the executor's thread without a lock. The test reads it only after three completions
  // are posted, by which time all the work has returned.
  std::vector<std::thread::id> workThreads;
  std::vector<std::string> completed;
  for (const char* text : {"first", "second", "third"}) {
    executor.run(
        [&workThreads, text] {
          workThreads.push_back(std::this_thread::get_id());
          return found(text);
        },
        [&completed](RawQueryResult result) {
          // A failed ASSERT leaves only this lambda, not the test, but it does keep the index
          // below from reading an empty list.
          ASSERT_EQ(result.candidates.size(), 1u);
          completed.push_back(result.candidates[0].word);
        });
  }
  waitForPosted(callbacks, 3);
  EXPECT_TRUE(completed.empty()) << "completions wait for the callback queue";
  EXPECT_EQ(callbacks.runPending(), 3);
  EXPECT_EQ(completed, (std::vector<std::string>{"first", "second", "third"}));
  ASSERT_EQ(workThreads.size(), 3u);
  EXPECT_NE(workThreads[0], std::this_thread::get_id());
  // Equal identifiers show that the three pieces of work shared one thread, which also keeps the
  // unlocked push_back calls apart.
  EXPECT_EQ(workThreads[0], workThreads[1]);
  EXPECT_EQ(workThreads[1], workThreads[2]);
}

TEST(SerialQueryExecutor, LettingGoOfTheExecutorNeverWaitsForRunningWork) {
  platform::ManualScheduler callbacks;
  std::promise<void> release;
  // A shared_future can be copied into the work lambda and along with it; a plain future can only
  // be moved.
  std::shared_future<void> released = release.get_future().share();
  std::optional<RawQueryResult> delivered;
  {
    // The work blocks until release is set, and that happens only after this scope ends. If the
    // destructor waited for the work, the test would hang here.
    SerialQueryExecutor executor("cn.sarvelun.tolvtype.query", callbacks);
    executor.run(
        [released] {
          released.wait();
          return found("late");
        },
        [&delivered](RawQueryResult result) { delivered = std::move(result); });
  }
  // The executor is gone while its work still waits; the work then finishes
  // and its result still arrives.
  release.set_value();
  waitForPosted(callbacks, 1);
  callbacks.runPending();
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->candidates[0].word, "late");
}

TEST(InlineQueryExecutor, CompletesOnTheCallersThreadBeforeReturning) {
  InlineQueryExecutor executor;
  // A default thread id stands for no thread, so the comparison at the end cannot pass unless the
  // completion ran.
  std::thread::id completedOn;
  std::optional<RawQueryResult> delivered;
  executor.run([] { return found("now"); },
               [&](RawQueryResult result) {
                 completedOn = std::this_thread::get_id();
                 delivered = std::move(result);
               });
  // Nothing is waited for or drained before this check, so the result must have arrived inside
  // run.
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->candidates[0].word, "now");
  EXPECT_EQ(completedOn, std::this_thread::get_id());
}

TEST(RawQueryResult, ReadyMadeValuesDifferOnlyInStatus) {
  const RawQueryResult& empty = RawQueryResult::empty();
  const RawQueryResult& cancelled = RawQueryResult::cancelled();
  EXPECT_TRUE(empty.candidates.empty() && cancelled.candidates.empty());
  EXPECT_EQ(empty.source, CandidateSource::none);
  EXPECT_EQ(cancelled.source, CandidateSource::none);
  EXPECT_FALSE(empty.chinesePage || cancelled.chinesePage || empty.chineseFailure || cancelled.chineseFailure);
  EXPECT_EQ(empty.status, RawQueryResult::Status::completed());
  EXPECT_EQ(cancelled.status, RawQueryResult::Status::cancelled());
  // Comparing addresses shows that repeated calls return the same object, not an equal copy.
  EXPECT_EQ(&RawQueryResult::empty(), &empty) << "built once";
}

TEST(RawQueryResult, AFailureKeepsOnlyAChineseQueryFailure) {
  const RawQueryResult stale = RawQueryResult::failed(ChineseQueryFailure::staleModel);
  // The failure is kept twice: as the text "staleModel" in the status and as the typed value in
  // chineseFailure.
  EXPECT_EQ(stale.status, RawQueryResult::Status::failed("staleModel"));
  EXPECT_EQ(stale.chineseFailure, ChineseQueryFailure::staleModel);
  EXPECT_TRUE(stale.candidates.empty());
  EXPECT_EQ(stale.source, CandidateSource::none);

  // An error of another type leaves only its description in the status; chineseFailure stays
  // empty, so callers cannot take it for a Chinese query failure.
  const EngineJson::ParseError unreadable{"缺 w", 8, "[{\"s\":1}]"};
  const RawQueryResult failed = RawQueryResult::failed(unreadable);
  EXPECT_EQ(failed.status, RawQueryResult::Status::failed(unreadable.description()));
  EXPECT_FALSE(failed.chineseFailure);
  EXPECT_EQ(failed.status.kind(), RawQueryResult::Status::Kind::failed);
}

}  // namespace
}  // namespace tolv::core
