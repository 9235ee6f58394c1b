/*
 * Follows a candidate query from the request to the published list. The QueryJob tests share one
 * job between threads and show that its work runs once and that cancelling frees those who wait.
 * The session tests run a query either inline or through a scripted executor, whose result returns
 * by way of the main queue. Both queues advance when the test tells them to, so it can change the
 * session between dispatch, execution and delivery and see which results are used and which are
 * dropped.
 */
#include "TolvCore/Session/query_job.h"

#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::engineCandidate;
using testing::engineWordsOnly;
using testing::FakeCandidateEngine;
using testing::RecordingSessionDelegate;
using testing::ScriptedQueryExecutor;
using testing::SessionHarness;

RawQueryResult oneRow(std::string word) {
  return RawQueryResult({engineCandidate(std::move(word))}, CandidateSource::complete,
                        RawQueryResult::Status::completed());
}

TEST(QueryJob, RunsItsWorkOnceForCallersOnTwoThreads) {
  // started lets the second thread begin once the work is running, and release keeps the work from
  // ending before that thread exists. The second call may come during the work or just after it;
  // in both cases it must get the same row without a second run.
  std::latch started(1);
  std::latch release(1);
  int runs = 0;
  QueryJob job(1, "a", false, [&] {
    ++runs;
    started.count_down();
    release.wait();
    return oneRow("a");
  });
  RawQueryResult first = RawQueryResult::empty();
  std::thread runner([&] { first = job.resolve(); });
  started.wait();
  std::thread waiter([&] {
    const auto second = job.resolve();
    EXPECT_EQ(second.candidates.size(), 1u);
  });
  release.count_down();
  runner.join();
  waiter.join();
  EXPECT_EQ(first.candidates.size(), 1u);
  EXPECT_EQ(job.resolve().candidates.size(), 1u);
  // Both threads are joined by now, so the plain int can be read without a lock.
  EXPECT_EQ(runs, 1);
}

TEST(QueryJob, CancelledWhileRunningOnlyTheRunnerSeesTheResult) {
  std::latch started(1);
  std::latch release(1);
  QueryJob job(1, "a", false, [&] {
    started.count_down();
    release.wait();
    return oneRow("a");
  });
  // Attached before any thread starts. Cancelling the job also cancels this token, which is how
  // work already running can learn of it.
  job.cancellation = std::make_shared<EngineQueryToken>();
  RawQueryResult runnerResult = RawQueryResult::empty();
  std::thread runner([&] { runnerResult = job.resolve(); });
  started.wait();
  RawQueryResult waiterResult = RawQueryResult::empty();
  std::thread waiter([&] { waiterResult = job.resolve(); });
  job.cancel();
  // The work is still held at release, so this join returns only because cancelling frees the
  // waiting caller. Joining the runner first would hang, since nothing would have opened the
  // latch.
  waiter.join();
  release.count_down();
  runner.join();
  // The runner gets the row its own work made, but the job keeps its cancelled state, so the
  // finished row does not replace it for later callers.
  EXPECT_EQ(runnerResult.candidates.size(), 1u);
  EXPECT_EQ(waiterResult.status.kind(), RawQueryResult::Status::Kind::cancelled);
  EXPECT_EQ(job.resolve().status.kind(), RawQueryResult::Status::Kind::cancelled);
  EXPECT_TRUE(job.cancellation->isCancelled());
}

class QueryDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->completions["sain"] = {"сайн", "сайхан"};
    engine->completions["a"] = {};
    engine->corrections["bayrla"] = {"баярлалаа"};
    h.session->setDelegate(delegate);
  }

  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
  // Takes the harness's main queue, so it has to be declared after the harness: members are
  // initialised in the order of their declaration.
  std::shared_ptr<ScriptedQueryExecutor> executor = std::make_shared<ScriptedQueryExecutor>(h.mainQueue);
};

TEST_F(QueryDispatch, WithoutAnExecutorTheListIsPublishedBeforeTheRefreshReturns) {
  struct Case {
    std::string keys;
    std::vector<std::string> words;
    CandidateSource source;
    int corrections;
  };
  // Keys without completions go on to correction: bayrla finds a word, and qqq finds none but
  // still costs one call. The single key a ends without asking. The capital of Sain is not part of
  // the stored key; it is carried over to the words, giving Сайн.
  const Case cases[] = {
      {"Sain", {"Сайн", "Сайхан"}, CandidateSource::complete, 0},
      {"a", {}, CandidateSource::none, 0},
      {"bayrla", {"баярлалаа"}, CandidateSource::correct, 1},
      {"qqq", {}, CandidateSource::none, 1},
  };
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // The engine is shared by all the cases, so its count must start again for each.
    engine->correctCalls = 0;
    h.peer.setComposing(c.keys);
    h.session->refreshCandidates();
    std::vector<std::string> words;
    for (const auto& candidate : h.session->candidates()) words.push_back(candidate.word);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(h.session->candidateSource(), c.source);
    EXPECT_EQ(engine->correctCalls, c.corrections);
  }
  EXPECT_EQ(h.session->asyncQueriesDispatched(), 0);
}

TEST_F(QueryDispatch, AnEngineNotReadyForSynchronousQueriesIsAskedOnTheExecutor) {
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setComposing("sain");
  // Counted after the keys are set, so that updates sent by the preparation do not enter the
  // comparison below.
  const auto shown = delegate->updates.size();
  h.session->refreshCandidates();
  EXPECT_EQ(h.session->asyncQueriesDispatched(), 1);
  EXPECT_TRUE(h.session->pendingQuery());
  // The list on display belongs to the earlier state and must not be taken for the answer to the
  // new keys.
  EXPECT_FALSE(h.session->candidatePresentationIsCurrent());
  EXPECT_EQ(delegate->updates.size(), shown) << "the window keeps its list while the query runs";

  ASSERT_TRUE(executor->runNext());
  EXPECT_TRUE(h.session->candidates().empty()) << "results arrive on a later main-queue turn";
  h.mainQueue.runPending();
  EXPECT_EQ(h.session->candidates().size(), 2u);
  EXPECT_EQ(delegate->updates.back().words, (std::vector<std::string>{"сайн", "сайхан"}));
  EXPECT_FALSE(h.session->pendingQuery());
  EXPECT_EQ(h.session->asyncResultsDropped(), 0);
}

TEST_F(QueryDispatch, AResultForAnInvalidatedStateIsDroppedAndCounted) {
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setComposing("sain");
  h.session->refreshCandidates();
  // The state changes after dispatch but before the job runs. The late result has to be checked
  // against the state it was asked for, or two words would appear for a query that no longer
  // counts.
  h.session->invalidateCandidateQuery();
  executor->runNext();
  h.mainQueue.runPending();
  EXPECT_TRUE(h.session->candidates().empty());
  EXPECT_EQ(h.session->asyncResultsDropped(), 1);
}

// A key that comes while the query still runs supersedes it: the
// correction it then asks for is stopped, its result dropped.
TEST_F(QueryDispatch, TheCorrectionOfASupersededQueryIsCancelled) {
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setComposing("bayrla");
  h.session->refreshCandidates();
  // These keys have no completions, so the job goes on to correction. The hook invalidates the
  // query before that step: the engine is still called once, but that call finds itself cancelled.
  engine->duringQuery = [&] { h.session->invalidateCandidateQuery(); };
  ASSERT_TRUE(executor->runNext());
  EXPECT_EQ(engine->correctCalls, 1);
  EXPECT_EQ(engine->cancelledCorrections, 1);
  h.mainQueue.runPending();
  EXPECT_TRUE(h.session->candidates().empty());
}

TEST_F(QueryDispatch, AResultIsUsedAfterAKeyThatKeptTheCandidateState) {
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setComposing("sain");
  h.session->refreshCandidates();
  // A new key alone does not make the query stale: the composing text is unchanged, so the answer
  // still fits and is shown.
  h.peer.beginKey();
  executor->runNext();
  h.mainQueue.runPending();
  EXPECT_EQ(h.session->candidates().size(), 2u);
  EXPECT_EQ(h.session->asyncResultsDropped(), 0);
}

TEST_F(QueryDispatch, ACombinatorialQuerySlowerThanTheThresholdMovesLaterOnesOffTheMainThread) {
  struct Case {
    double millis;
    bool slow;
  };
  // The limit itself still counts as fast: 8.0 ms stays on the main thread, while 8.5 ms is slow.
  for (const auto& c : {Case{8.0, false}, Case{8.5, true}}) {
    SCOPED_TRACE(c.millis);
    std::uint64_t clock = 0;
    h.session->setUptimeNanoseconds([&] { return clock; });
    // Time passes only inside the engine's query, so the measured length comes from the case and
    // not from the machine: 8.5 ms adds 8,500,000 ns.
    engine->duringQuery = [&] { clock += static_cast<std::uint64_t>(c.millis * 1'000'000); };
    h.session->setAsyncExecutor(executor);
    h.start(Language::mvf, engine);
    h.peer.setComposing("ab");
    h.session->refreshCandidates();
    EXPECT_EQ(h.session->slowQueryObserved(), c.slow);
    // The first refresh does the measuring and the second shows its effect. The count is compared
    // with its value here because it may carry over from the case before.
    const int dispatched = h.session->asyncQueriesDispatched();
    h.session->refreshCandidates();
    EXPECT_EQ(h.session->asyncQueriesDispatched(), dispatched + (c.slow ? 1 : 0));
  }
  h.start(Language::mvf, engine);
  EXPECT_FALSE(h.session->slowQueryObserved()) << "a new typing session starts on the main thread again";
}

TEST_F(QueryDispatch, ATraditionalMongolianQueryAsksForAPagePlannerAndIsDroppedWhenThatInvalidates) {
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  h.start(Language::mvf, engine);
  h.peer.setComposing("ab");
  // The delegate is called while the query is being prepared and may change the session in that
  // call. The state must be checked again afterwards, so that no job is queued for keys that no
  // longer count.
  delegate->duringPagePlanner = [&] { h.session->invalidateCandidateQuery(); };
  h.session->refreshCandidates();
  EXPECT_EQ(delegate->pagePlannerRequests, 1);
  EXPECT_FALSE(h.session->pendingQuery());
  EXPECT_EQ(executor->queued(), 0u);
}

TEST_F(QueryDispatch, ACompletionAfterTheSessionIsGoneDoesNothing) {
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setComposing("sain");
  h.session->refreshCandidates();
  // A weak pointer does not keep the session alive, so the check at the end shows that neither the
  // job nor its completion still holds it.
  std::weak_ptr<InputSession> weak = h.session;
  h.session.reset();
  executor->runNext();
  // One entry was waiting, so the completion did run, and it had to find out by itself that the
  // session was gone.
  EXPECT_EQ(h.mainQueue.runPending(), 1);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace tolv::core
