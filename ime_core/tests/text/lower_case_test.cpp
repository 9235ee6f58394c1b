#include "text/lower_case.h"

#include <gtest/gtest.h>

namespace ime {
namespace {

TEST(LowerCase, UsesTheFullContextDependentMapping) {
  struct Case {
    const char* text;
    const char* lower;
  };
  const Case cases[] = {
      {"Paris", "paris"},
      {"ΟΔΟΣ ΣΑ", "\u03BF\u03B4\u03BF\u03C2 \u03C3\u03B1"},  // final sigma only at a word's end
      {"\u0130", "i\u0307"},                                  // one character becomes two
      {"МОНГОЛ", "монгол"},
      {"\U00010400", "\U00010428"},  // beyond the basic plane
      {"a\xFF", "a\uFFFD"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lower_case(c.text), c.lower);
  }
}

}  // namespace
}  // namespace ime
