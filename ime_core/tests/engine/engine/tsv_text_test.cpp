/*
 * Checks three helpers for tab-separated text: parsing a weight, cutting a line at every tab, and
 * splitting off the key at the first tab only.
 */
#include "engine/engine/tsv_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ime::engine {
namespace {

TEST(TsvText, WeightsAreDecimalFloatsWithoutSurroundingSpace) {
  EXPECT_EQ(parse_weight("0.5"), 0.5);
  EXPECT_EQ(parse_weight("+2"), 2.0);
  EXPECT_EQ(parse_weight("-1.5e2"), -150.0);
  EXPECT_EQ(parse_weight(".5"), 0.5);
  EXPECT_EQ(parse_weight("inf"), INFINITY);
  EXPECT_EQ(parse_weight("-Infinity"), -INFINITY);
  EXPECT_TRUE(std::isnan(*parse_weight("NaN")));
  EXPECT_EQ(parse_weight("1e999"), INFINITY);
  // The number has to fill the whole string: an outer space, a second sign or a decimal comma
  // gives nullopt, not the part that could be read.
  for (const char* bad : {"", " 1", "1 ", "+-1", "--1", "1,5", "abc", "0x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_weight(bad), std::nullopt);
  }
}

TEST(TsvText, FieldsAreCutAtEveryTabAndKeptAsWritten) {
  EXPECT_EQ(tsv_fields("a\t b\t\t"), (std::vector<std::string_view>{"a", " b", "", ""}));
  // An empty line is one empty field, not zero fields.
  EXPECT_EQ(tsv_fields(""), (std::vector<std::string_view>{""}));
  const auto parts = split_first_tab("k\tv\tw");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->key, "k");
  EXPECT_EQ(parts->rest, "v\tw");
  EXPECT_FALSE(split_first_tab("no tab"));
}

}  // namespace
}  // namespace ime::engine
