/*
 * Runs the 32-bit and 64-bit count parsers over the same fields, so that their shared syntax and
 * their different upper limits show side by side.
 */
#include "text/decimal_count.h"

#include <gtest/gtest.h>

namespace ime {
namespace {

TEST(DecimalCount, TakesAnOptionalPlusAndDigitsWithinItsWidth) {
  struct Case {
    const char* field;
    std::optional<std::uint32_t> count32;
    std::optional<std::uint64_t> count64;
  };
  // The last four rows straddle the limits. 4294967295 is the largest 32-bit value, so one more is
  // refused by parse_count32 yet read by parse_count64; 18446744073709551615 is the 64-bit
  // maximum, and one more gives nullopt from both rather than wrapping.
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

}  // namespace
}  // namespace ime
