/*
 * Checks a table of context tokens against the two predicates, foreign and numeric.
 */
#include "data/zh_probability/context_token.h"

#include <gtest/gtest.h>

namespace ime::zh_probability {
namespace {

TEST(ContextToken, SortsTokensIntoForeignAndNumeric) {
  struct Case {
    const char* token;
    bool foreign;
    bool numeric;
  };
  // The two answers are independent: "7" is both, "3a" only foreign, Mongolian digits only
  // numeric. Signs need a digit beside them, as "-" alone is neither, and one Latin letter makes a
  // Chinese token foreign.
  const Case cases[] = {
      {"", false, false},        {"<s>", false, false},         {"hello", true, false}, {"7", true, true},
      {"中国x", true, false},    {"中国", false, false},        {"12:30", true, true},  {"50%", true, true},
      {"-3,5.0/+2", true, true}, {"\u1811\u1812", false, true},                        // Mongolian digits
      {"-", false, false},       {"3a", true, false},           {"３", false, false},  // a full-width digit
                                                                                       // is neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(is_foreign_ctx(c.token), c.foreign);
    EXPECT_EQ(is_num_ctx(c.token), c.numeric);
  }
}

}  // namespace
}  // namespace ime::zh_probability
