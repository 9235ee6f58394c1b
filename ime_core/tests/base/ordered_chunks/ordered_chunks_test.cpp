/*
 * Checks `map`, which cuts a list into consecutive chunks, runs a function on each and returns the
 * results in chunk order. The tests cover the split, the choice of thread, and which outcome is
 * returned when chunks fail, are cancelled or throw. Sleeps make later chunks likely to finish
 * first, so results taken in order of arrival would show up. The last test covers ScopedWorker,
 * whose failure ends the process.
 */
#include "base/ordered_chunks/ordered_chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "base/query_token.h"

namespace ime::ordered_chunks {
namespace {

using Chunk = std::span<const int>;

TEST(OrderedChunks, WorkerCountIsAvailableParallelismCappedAtFour) {
  // The standard library may report 0 for an unknown number of cores, and one worker must still
  // remain.
  EXPECT_EQ(workers_for(0), 1u);
  EXPECT_EQ(workers_for(1), 1u);
  EXPECT_EQ(workers_for(2), 2u);
  EXPECT_EQ(workers_for(8), 4u);
  EXPECT_GE(workers(), 1u);
  EXPECT_LE(workers(), 4u);
}

struct SplitCase {
  const char* name;
  int items;
  std::size_t parts;
  std::vector<std::size_t> chunk_sizes;
};

// The chunk size is items / parts rounded up, so there may be fewer chunks than parts: 5 items in
// 4 parts give size 2 and the chunks 2, 2, 1. An empty list makes no call at all.
TEST(OrderedChunks, SplitsIntoConsecutiveChunksOfCeilingSize) {
  const std::vector<SplitCase> cases = {
      {"empty", 0, 4, {}},
      {"one_item", 1, 4, {1}},
      {"one_part", 7, 1, {7}},
      {"zero_parts_is_one", 7, 0, {7}},
      {"ten_in_four", 10, 4, {3, 3, 3, 1}},
      {"five_in_four", 5, 4, {2, 2, 1}},
      {"three_in_four", 3, 4, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> items(c.items);
    std::iota(items.begin(), items.end(), 0);
    // Atomic because the chunks may run on several threads at once.
    std::atomic<int> calls{0};
    auto out = map(items, c.parts, [&](Chunk chunk) -> Result<std::vector<int>> {
      ++calls;
      return std::vector<int>(chunk.begin(), chunk.end());
    });
    ASSERT_TRUE(out.ok());
    std::vector<std::size_t> sizes;
    std::vector<int> joined;
    for (const auto& r : out.value()) {
      sizes.push_back(r.size());
      joined.insert(joined.end(), r.begin(), r.end());
    }
    EXPECT_EQ(sizes, c.chunk_sizes);
    EXPECT_EQ(joined, items) << "chunks come back in order";
    EXPECT_EQ(calls.load(), static_cast<int>(c.chunk_sizes.size()));
  }
}

TEST(OrderedChunks, SingleChunkRunsOnTheCallingThread) {
  const std::vector<int> items = {1, 2, 3};
  const auto caller = std::this_thread::get_id();
  auto out = map(items, 1, [&](Chunk) -> Result<bool> { return std::this_thread::get_id() == caller; });
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(out.value().at(0));
}

// Later chunks finish first; the result order stays the chunk order.
TEST(OrderedChunks, ResultsKeepChunkOrderWhateverFinishesFirst) {
  const std::vector<int> items = {0, 1, 2, 3};
  auto out = map(items, 4, [](Chunk chunk) -> Result<int> {
    // Chunk 0 sleeps 20 ms and chunk 3 only 5 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * (4 - chunk[0])));
    return chunk[0] * 10;
  });
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.value(), (std::vector<int>{0, 10, 20, 30}));
}

TEST(OrderedChunks, FirstErrorInChunkOrderWins) {
  struct Case {
    const char* name;
    std::vector<int> failing;  // chunk indexes that fail
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"second_and_third_fail", {1, 2}, "chunk 1"},
      {"first_fails_others_too", {0, 2, 3}, "chunk 0"},
      {"first_fails_alone", {0}, "chunk 0"},
      {"last_fails", {3}, "chunk 3"},
  };
  const std::vector<int> items = {0, 1, 2, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = map(items, 4, [&](Chunk chunk) -> Result<int> {
      // Four items in four parts make chunks of one item, so the item is also the chunk's index.
      const int index = chunk[0];
      // The later failing chunk finishes first, so arrival order is not chunk order.
      std::this_thread::sleep_for(std::chrono::milliseconds(4 * (4 - index)));
      for (int f : c.failing) {
        if (f == index) return fail("chunk " + std::to_string(index));
      }
      return index;
    });
    ASSERT_FALSE(out.ok());
    // With chunks 1 and 2 failing, chunk 2 sleeps 8 ms and chunk 1 sleeps 12 ms, yet the error
    // must be that of chunk 1.
    EXPECT_EQ(out.error().message, c.expected);
  }
}

// Chunks read the token at their own points; the map returns the first
// cancelled outcome once every worker has ended.
TEST(OrderedChunks, CancelledTokenGivesTheCancelledOutcome) {
  ImeQueryToken token;
  token.cancel();
  std::atomic<int> finished{0};
  const std::vector<int> items(40, 1);
  auto out = map(items, 4, [&](Chunk) -> Result<int, QueryCancelled> {
    // The token is already cancelled, but the function reads it only after the sleep and the
    // count. All four chunks of ten items therefore reach `finished`, provided the map starts each
    // one and waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++finished;
    if (cancelled(&token)) return QueryCancelled{};
    return 1;
  });
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(finished.load(), 4) << "every worker ended before the map returned";
}

TEST(OrderedChunks, WorkerFailureIsRaisedInTheCallingThread) {
  const std::vector<int> items = {0, 1, 2, 3};
  auto run = [&] {
    return map(items, 4, [](Chunk chunk) -> Result<int> {
      if (chunk[0] == 2) throw std::logic_error("broken invariant");
      return chunk[0];
    });
  };
  // The exception crosses from the worker to the caller and can be caught there as
  // std::logic_error.
  EXPECT_THROW((void)run(), std::logic_error);
}

TEST(OrderedChunks, WorkerFailureAfterAnEarlierErrorStillSurfaces) {
  const std::vector<int> items = {0, 1, 2, 3};
  auto run = [&] {
    return map(items, 4, [](Chunk chunk) -> Result<int> {
      if (chunk[0] == 1) return fail("chunk 1");
      if (chunk[0] == 3) throw std::logic_error("broken invariant");
      return chunk[0];
    });
  };
  // Chunk 1 returns an ordinary error and chunk 3 throws. The throw must not be hidden behind the
  // earlier error, so the map raises WorkerFailure instead of returning "chunk 1".
  EXPECT_THROW((void)run(), WorkerFailure);
}

// Results are the same whatever the number of workers.
TEST(OrderedChunks, ResultsAreIdenticalForOneAndFourWorkers) {
  std::vector<int> items(1001);
  std::iota(items.begin(), items.end(), -500);
  auto sum_squares = [](Chunk chunk) -> Result<std::vector<long>> {
    std::vector<long> out;
    for (int v : chunk) out.push_back(static_cast<long>(v) * v);
    return out;
  };
  // The parts differ between the runs (one of 1001 items against 251, 251, 251 and 248), so only
  // the joined results can be compared.
  auto flatten = [](const std::vector<std::vector<long>>& parts) {
    std::vector<long> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  auto one = map(items, 1, sum_squares);
  auto four = map(items, 4, sum_squares);
  ASSERT_TRUE(one.ok() && four.ok());
  EXPECT_EQ(flatten(one.value()), flatten(four.value()));
}

TEST(ScopedWorkerDeathTest, FixedFanOutWorkerFailureStopsTheProcessNamingTheTask) {
  // The body runs in a child process, which must die with the text given to join_or_fatal in its
  // error output. The test itself goes on to the healthy worker, whose value comes back through
  // the same call.
  EXPECT_DEATH(
      {
        ScopedWorker<int> worker([]() -> int { throw std::runtime_error("boom"); });
        (void)worker.join_or_fatal("prefix_idx 构建线程 panic");
      },
      "prefix_idx 构建线程 panic");
  ScopedWorker<int> healthy([] { return 7; });
  EXPECT_EQ(healthy.join_or_fatal("unused"), 7);
}

}  // namespace
}  // namespace ime::ordered_chunks
