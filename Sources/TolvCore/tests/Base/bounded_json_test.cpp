/*
 * Checks that parseBoundedJson reads a text whose brackets nest within a bound and returns a
 * discarded value for deeper or malformed text, comparing accepted texts with what the plain
 * parser makes of them.
 */
#include "TolvCore/Base/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace tolv::core {
namespace {

// nested(2, "0") gives [[0]]. Without an inner text the innermost array is empty, so the depth is
// exactly the number of opening brackets.
std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(BoundedJson, ReadsWhatNestsWithinTheBoundAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t bound;
    bool accepted;
  };
  const Case cases[] = {
      {"a scalar has no depth", "7", 0, true},
      {"an object is one level", R"({"a":1})", 1, true},
      {"one level too many", R"({"a":[1]})", 1, false},
      {"siblings do not add up", R"([[1],[2],{"x":1},[]])", 2, true},
      {"brackets in strings do not count", R"(["[[{{", "]]}}[["])", 1, true},
      {"an escaped quote does not end the string", R"(["\"[[["])", 1, true},
      {"an escaped backslash does", R"(["\\", [2]])", 1, false},
      {"at the real bound", nested(kMaxJsonDepth), kMaxJsonDepth, true},
      {"past the real bound", nested(kMaxJsonDepth + 1), kMaxJsonDepth, false},
      {"no JSON at all", "[1,", kMaxJsonDepth, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseBoundedJson(c.text, c.bound);
    EXPECT_EQ(!parsed.is_discarded(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(parsed, nlohmann::json::parse(c.text));
    }
  }
}

TEST(BoundedJson, RefusesAHundredThousandLevelsWithoutBuildingThem) {
  // The brackets balance and the object adds one more level, so the text is refused for its depth,
  // not its syntax. No bound is passed, which tests the default one.
  const std::string reply = R"({"schema":1,"config_version":1,"extra":)" + nested(100'000, "0") + "}";
  EXPECT_TRUE(parseBoundedJson(reply).is_discarded());
}

}  // namespace
}  // namespace tolv::core
