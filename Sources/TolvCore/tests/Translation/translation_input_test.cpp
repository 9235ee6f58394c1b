#include "TolvCore/Translation/translation_input.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

TEST(TranslationInput, StripsFormatControlsOnlyFromRunsWithMongolianLetters) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"no Mongolian", "hello, 世界 \u200d", "hello, 世界 \u200d"},
      {"variation selectors and joiners in a word", "\u182E\u180B\u1823\u200D\u1829\u180C\u180D\u180F\u182D",
       "\u182E\u1823\u1829\u182D"},
      {"vowel separator kept", "\u1828\u180E\u1820\u180B", "\u1828\u180E\u1820"},
      {"narrow no-break space ends a run", "\u182E\u202F\u180B\u200C", "\u182E\u202F\u180B\u200C"},
      {"space ends a run", "\u1820\u180B \u180B\u1821", "\u1820 \u1821"},
      {"punctuation and digits alone keep their controls", "\u1802\u180B\u1811\u200D",
       "\u1802\u180B\u1811\u200D"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslationInput::stripMongolianFormatControls(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tolv::core
