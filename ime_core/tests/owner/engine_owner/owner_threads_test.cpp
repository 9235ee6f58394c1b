// The owner as hosts drive it from several threads: every owner call on one
// serial queue (here a mutex), preparing and finishing outside it, queries
// answered on any thread while work is in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "owner/engine_owner/owner_fixture.h"

namespace ime::engine_owner {
namespace {

using testing::cycle;
using testing::effect_of;
using testing::error_text;
using testing::OwnerScenario;

// Together these make 4 * 50 = 200 commands, the count at which the writer loop stops.
constexpr int kThreads = 4;
constexpr int kPerThread = 50;

TEST(OwnerThreads, CommandsFromFourThreadsCompleteInQueueOrder) {
  OwnerScenario scenario;
  EngineOwner owner = scenario.volatile_with_model();
  std::mutex serial;  // the host's serial writer queue
  std::vector<std::uint64_t> completed;
  std::atomic<int> submitted{0};

  std::thread writer([&] {
    // Reading the size without the lock is sound because this thread alone touches `completed`
    // until it is joined.
    while (completed.size() < kThreads * kPerThread) {
      std::optional<DetachedOwnerWork> work;
      {
        std::lock_guard lock(serial);
        auto begun = owner.begin_next();
        ASSERT_TRUE(begun.ok());
        work = std::move(*begun);
      }
      // The queue may be empty while submitters are still starting. The lock is already released
      // here, so they can get in before the next try.
      if (!work) {
        std::this_thread::yield();
        continue;
      }
      choice_projection::Budget budget({60, 0}, 1'000'000);
      PreparedOwnerWork prepared = std::move(*work).prepare(budget, 0.5);
      // Declared outside the locked block so that it outlives the lock and can be finished without
      // holding up the submitters.
      std::optional<OwnerFinalization> finalization;
      {
        std::lock_guard lock(serial);
        auto published = owner.publish(std::move(prepared));
        ASSERT_TRUE(std::holds_alternative<OwnerFinalization>(published));
        finalization.emplace(std::get<OwnerFinalization>(std::move(published)));
      }
      FinishedOwnerWork finished = std::move(*finalization).finish();
      EXPECT_EQ(error_text(finished), "ok");
      // Held to the end of the iteration; the next begin_next takes the lock anew.
      std::lock_guard lock(serial);
      ASSERT_TRUE(owner.finish_next(finished).ok());
      completed.push_back(finished.ticket->sequence);
    }
  });
  std::vector<std::thread> submitters;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is copied because the loop changes it while the thread runs; everything else is shared
    // by reference and outlives the joins below.
    submitters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        std::lock_guard lock(serial);
        OwnerResult<std::uint64_t> sequence = std::uint64_t{0};
        // Mixes the command kinds across threads: at i = 0, thread 0 refreshes, thread 1 takes a
        // snapshot, and threads 2 and 3 learn a word and refresh.
        switch ((t + i) % 3) {
          case 0:
            sequence = owner.refresh();
            break;
          case 1:
            sequence = owner.snapshot();
            break;
          default: {
            auto choice = owner.token_choice({"时间"}, {});
            sequence = owner.accept_tokens(*choice, true);
          }
        }
        EXPECT_TRUE(sequence.ok()) << error_text(sequence);
        ++submitted;
      }
    });
  }
  for (std::thread& submitter : submitters) submitter.join();
  writer.join();
  ASSERT_EQ(submitted, kThreads * kPerThread);
  // Sequences start at 1 and have no gaps, so completion in queue order gives exactly 1 to 200.
  std::vector<std::uint64_t> in_order(kThreads * kPerThread);
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i + 1;
  EXPECT_EQ(completed, in_order);
  EXPECT_EQ(owner.pending_count(), 0u);
}

TEST(OwnerThreads, QueriesAnswerWhileWorkIsInFlight) {
  OwnerScenario scenario;
  EngineOwner owner = scenario.persistent();
  ASSERT_TRUE(testing::accept_row(owner, "shijian", "事件").ok());
  auto begun = owner.begin_next();
  ASSERT_TRUE(begun.ok() && *begun);
  // In flight and not yet published: queries are taken and answered, from
  // the current view, on other threads, while the work is prepared.
  auto before = owner.query();
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(before->view_revision(), 1u);
  std::atomic<bool> prepared{false};
  // The reader works on its own copy of the query, which leaves `before` for the check at the end.
  std::thread reader([&, query = *before] {
    int answers = 0;
    // The second condition guarantees one answer even if preparation ends before this thread first
    // runs.
    while (!prepared || answers == 0) {
      auto page = query.engine().zh_analyze_realtime_controlled(testing::choice_query("shijian"), nullptr);
      ASSERT_TRUE(page.ok());
      EXPECT_EQ(page->candidates.front().w, "时间");
      ++answers;
    }
  });
  choice_projection::Budget budget({60, 0}, 1'000'000);
  PreparedOwnerWork work = std::move(**begun).prepare(budget, 0.5);
  prepared = true;
  // Joined before publication, so every answer the thread checked was given while the work was
  // unpublished.
  reader.join();
  EXPECT_EQ(testing::first_row(owner, "shijian"), "时间") << "nothing is visible before publication";
  testing::complete(owner, std::move(work));
  EXPECT_EQ(testing::first_row(owner, "shijian"), "事件");
  EXPECT_EQ(owner.query()->view_revision(), 2u);
  // A query keeps the view it was taken from; publication moves new queries to revision 2 and
  // leaves this one at 1.
  EXPECT_EQ(before->view_revision(), 1u);
}

TEST(OwnerThreads, ClosingLetsQueuedWorkFinishAndRunsNothingAfter) {
  OwnerScenario scenario;
  EngineOwner owner = scenario.volatile_with_model();
  auto choice = owner.token_choice({"时间"}, {});
  ASSERT_TRUE(owner.accept_tokens(*choice, true).ok());
  ASSERT_TRUE(owner.refresh().ok());
  auto detached = owner.begin_next();  // begun before the close
  ASSERT_TRUE(detached.ok() && *detached);
  auto query = owner.query();
  // Closing queues a command of its own behind the two already there, so the queue now holds the
  // learned word, the refresh and the close. New commands and queries are refused from here on.
  ASSERT_TRUE(owner.close().ok());
  EXPECT_EQ(error_text(owner.snapshot()), "Closed");
  EXPECT_EQ(error_text(owner.query()), "Closed");

  choice_projection::Budget budget({60, 0}, 1000);
  const FinishedOwnerWork learned = testing::complete(owner, std::move(**detached).prepare(budget, 0.5));
  EXPECT_TRUE(effect_of(learned).is<OwnerEffect::ModelPublished>()) << "a writer's work still completes";
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::Refreshed>());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::OwnerClosed>());
  // The call succeeds with an empty optional: the refused snapshot left nothing in the queue.
  EXPECT_FALSE(*owner.begin_next());
  // Checked after the closing command has been through its cycle, with no work left in flight.
  EXPECT_TRUE(owner.releasable());
  EXPECT_EQ(error_text(owner.engine()), "Closed");
  // A query taken before still answers.
  EXPECT_TRUE(query->engine().zh_analyze_realtime_controlled(testing::choice_query("shi"), nullptr).ok());

  // A reader's work begun before its close is refused once prepared.
  EngineOwner reader = scenario.read_only();
  ASSERT_TRUE(reader.refresh().ok());
  auto begun = reader.begin_next();
  ASSERT_TRUE(begun.ok() && *begun);
  ASSERT_TRUE(reader.close().ok());
  // The refusal arrives as the command's result: publication still gives a finalization and the
  // work is acknowledged, which lets the close behind it reach the head of the queue.
  EXPECT_EQ(error_text(testing::complete(reader, std::move(**begun).prepare(budget, 0.5))), "Closed");
  EXPECT_TRUE(effect_of(cycle(reader)).is<OwnerEffect::OwnerClosed>());
  EXPECT_TRUE(reader.releasable());
}

}  // namespace
}  // namespace ime::engine_owner
