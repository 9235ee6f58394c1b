/*
 * Checks that LazySlot builds its value once, on first use, and then hands out that same object.
 * One test races eight threads for the first build, the other lets the first build throw.
 */
#include "base/lazy_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ime {
namespace {

TEST(LazySlot, ConcurrentFirstCallersShareOneBuild) {
  LazySlot<std::vector<int>> slot;
  std::atomic<int> builds{0};
  std::vector<const std::vector<int>*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      seen[i] = &slot.get([&] {
        ++builds;
        // Holds the build open so that the other threads are likely to call `get` while it runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::vector<int>{1, 2, 3};
      });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
  // Equal addresses show one shared object rather than equal copies.
  for (const auto* table : seen) EXPECT_EQ(table, seen[0]);
  EXPECT_EQ(*seen[0], (std::vector<int>{1, 2, 3}));
}

TEST(LazySlot, FailedBuildLeavesTheSlotEmpty) {
  LazySlot<int> slot;
  EXPECT_THROW(slot.get([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
  EXPECT_EQ(slot.get([] { return 7; }), 7);
  EXPECT_EQ(slot.get([] { return 8; }), 7) << "a built slot never changes";
}

}  // namespace
}  // namespace ime
