#include "user/user_model/zh_user_words.h"

#include <cmath>

#include <gtest/gtest.h>

namespace ime::user_model {
namespace {

using Codes = std::vector<std::pair<std::string, double>>;

TEST(ZhUserWords, AddCapsCountsAndKeepsTheIndexesSorted) {
  ZhUserWords words;
  words.add("w1", "ni", 999.5, 5.0);
  words.add("w1", "ni", 1.0, 3.0);
  words.add("w1", "nii", 2000.0, 7.0);
  words.record("w0", "an", 1.0);
  EXPECT_EQ(words.by_text("w1")->codes, (Codes{{"ni", 1000.0}, {"nii", 1000.0}}));
  EXPECT_EQ(words.by_text("w1")->time, 7.0);
  EXPECT_EQ(words.by_text("w1")->count(), 2000.0);
  EXPECT_EQ(*words.id_by_text("w0"), 1u);
  EXPECT_EQ(words.by_text("missing"), nullptr);
  const std::vector<ZhUserWords::CodeEntry> index = {{"an", 1}, {"ni", 0}, {"nii", 0}};
  EXPECT_EQ(words.code_index(), index);
  EXPECT_EQ(words.by_code_prefix("ni"), (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(words.by_code_prefix(""), (std::vector<std::uint32_t>{1, 0, 0}));
  EXPECT_TRUE(words.has_code_prefix("a"));
  EXPECT_FALSE(words.has_code_prefix("b"));
  EXPECT_TRUE(std::signbit(ZhUserWord{}.count()));
}

TEST(ZhUserWords, DecrementLowersTheLastLargestReading) {
  ZhUserWords words;
  words.add("w", "a", 3.0, 0.0);
  words.add("w", "b", 1.0, 0.0);
  words.add("w", "c", 3.0, 0.0);
  EXPECT_TRUE(words.decrement("w"));
  EXPECT_EQ(words.by_text("w")->codes, (Codes{{"a", 3.0}, {"b", 1.0}, {"c", 2.0}}));

  words.add("one", "r", 1.0, 0.0);
  words.add("half", "r", 0.5, 0.0);
  words.add("after", "s", 1.0, 0.0);
  EXPECT_TRUE(words.decrement("one"));
  EXPECT_TRUE(words.decrement("half"));
  EXPECT_EQ(words.by_text("one"), nullptr);
  EXPECT_EQ(words.by_text("half"), nullptr);
  EXPECT_EQ(*words.id_by_text("after"), 1u);
  EXPECT_EQ(words.by_code_prefix("s"), (std::vector<std::uint32_t>{1}));
  EXPECT_FALSE(words.decrement("unknown"));
  EXPECT_FALSE(words.remove("unknown"));
}

TEST(ZhUserWords, BuildsFromReadingSupport) {
  const auto words = ZhUserWords::from_reading_support({{"b", {"y", "x"}}, {"a", {"z"}}});
  ASSERT_EQ(words.entries().size(), 2u);
  EXPECT_EQ(words.entries()[0].text, "a");
  EXPECT_EQ(words.entries()[1].codes, (Codes{{"x", 0.0}, {"y", 0.0}}));
  EXPECT_EQ(words.by_code_prefix(""), (std::vector<std::uint32_t>{1, 1, 0}));
}

}  // namespace
}  // namespace ime::user_model
