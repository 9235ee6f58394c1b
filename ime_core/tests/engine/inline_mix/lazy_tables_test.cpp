// The process-wide tables are built by their first user, once. This program
// counts every byte allocated through operator new from its start, so it runs
// alone: the tables' cells (three English indexes of 131,072 four-byte cells)
// must appear at the first call and not before, and never again.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/inline_mix/counted_allocation.h"
#include "engine/inline_mix/embedded_tables.h"
#include "engine/inline_mix/tables.h"

namespace ime::inline_mix {
namespace {

using testing::allocated_bytes;

constexpr std::size_t kEnglishCellBytes = 3 * 131072 * sizeof(std::uint32_t);

TEST(InlineMixTablesSlot, IsBuiltAtTheFirstUseOnlyAndOnce) {
  const std::size_t at_start = allocated_bytes();
  ASSERT_LT(at_start, kEnglishCellBytes) << "the tables were built before anyone used them";

  std::vector<const Tables*> seen(8, nullptr);
  std::vector<std::thread> first_users;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    first_users.emplace_back([&seen, i] { seen[i] = &tables(); });
  }
  for (auto& user : first_users) user.join();
  const std::size_t built = allocated_bytes() - at_start;
  EXPECT_GE(built, kEnglishCellBytes);
  for (const Tables* t : seen) EXPECT_EQ(t, seen[0]);

  const std::size_t after_build = allocated_bytes();
  EXPECT_EQ(&tables(), seen[0]);
  EXPECT_TRUE(tables().english("hang", 0));
  EXPECT_TRUE(tables().emoji("猫"));
  EXPECT_EQ(allocated_bytes(), after_build) << "later calls and lookups build nothing";

  // What one build costs, to show that the eight first users shared one.
  const std::size_t before_copy = allocated_bytes();
  const Tables one_build(english_words_text(), emoji_keywords_text());
  const std::size_t one_build_bytes = allocated_bytes() - before_copy;
  EXPECT_LT(built, one_build_bytes + one_build_bytes / 2) << "one build, not one per concurrent first user";
}

}  // namespace
}  // namespace ime::inline_mix
