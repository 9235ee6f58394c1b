#include "engine/engine/tsv_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ime::engine {
namespace {

TEST(TsvText, CountsTakeAnOptionalPlusAndDigitsWithinTheirWidth) {
  struct Case {
    const char* field;
    std::optional<std::uint32_t> count32;
    std::optional<std::uint64_t> count64;
  };
  const Case cases[] = {
      {"7", 7, 7},
      {"+7", 7, 7},
      {"0", 0, 0},
      {"7 ", std::nullopt, std::nullopt},
      {" 7", std::nullopt, std::nullopt},
      {"-7", std::nullopt, std::nullopt},
      {"0x7", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"++7", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"4294967295", 4294967295u, 4294967295u},
      {"4294967296", std::nullopt, 4294967296u},
      {"18446744073709551615", std::nullopt, 18446744073709551615u},
      {"18446744073709551616", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(parse_count32(c.field), c.count32);
    EXPECT_EQ(parse_count64(c.field), c.count64);
  }
}

TEST(TsvText, WeightsAreDecimalFloatsWithoutSurroundingSpace) {
  EXPECT_EQ(parse_weight("0.5"), 0.5);
  EXPECT_EQ(parse_weight("+2"), 2.0);
  EXPECT_EQ(parse_weight("-1.5e2"), -150.0);
  EXPECT_EQ(parse_weight(".5"), 0.5);
  EXPECT_EQ(parse_weight("inf"), INFINITY);
  EXPECT_EQ(parse_weight("-Infinity"), -INFINITY);
  EXPECT_TRUE(std::isnan(*parse_weight("NaN")));
  EXPECT_EQ(parse_weight("1e999"), INFINITY);
  for (const char* bad : {"", " 1", "1 ", "+-1", "--1", "1,5", "abc", "0x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_weight(bad), std::nullopt);
  }
}

TEST(TsvText, FieldsAreCutAtEveryTabAndKeptAsWritten) {
  EXPECT_EQ(tsv_fields("a\t b\t\t"), (std::vector<std::string_view>{"a", " b", "", ""}));
  EXPECT_EQ(tsv_fields(""), (std::vector<std::string_view>{""}));
  const auto parts = split_first_tab("k\tv\tw");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->key, "k");
  EXPECT_EQ(parts->rest, "v\tw");
  EXPECT_FALSE(split_first_tab("no tab"));
}

}  // namespace
}  // namespace ime::engine
