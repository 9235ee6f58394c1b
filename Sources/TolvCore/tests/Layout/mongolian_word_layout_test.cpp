#include "TolvCore/Layout/mongolian_word_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using Strings = std::vector<std::string>;

// Measures in bytes and counts its calls.
struct ByteMeasure {
  int calls = 0;
  // The returned function holds a pointer to this object, which must outlive it and stay where it
  // is.
  MongolianWordLayout::Measure function() {
    return [this](std::string_view text) {
      ++calls;
      return static_cast<double>(text.size());
    };
  }
};

TEST(MongolianWordLayout, CutsWordsAtWhitespaceButNotAtTheSuffixSpace) {
  struct Case {
    const char* name;
    std::string text;
    Strings expected;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"whitespace only", " \t\r\n ", {}},
      {"every separator", "a b\tc\r\nd  e", {"a", "b", "c", "d", "e"}},
      {"suffix joined by U+202F",
       "\u182E\u1823\u1829\u202F\u1824\u1828 \u182A\u1822",
       {"\u182E\u1823\u1829\u202F\u1824\u1828", "\u182A\u1822"}},
      {"no-break space is no separator either", "a\u00A0b", {"a\u00A0b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MongolianWordLayout::words(c.text), c.expected);
  }
}

TEST(MongolianWordLayout, MinimumHeightIsTheLongestWordMeasuredOnce) {
  ByteMeasure measure;
  // The words measure 2, 4 and 1, hence a height of 4 from three calls.
  EXPECT_EQ(MongolianWordLayout::minimumHeight("aa bbbb\nc", measure.function()), 4);
  EXPECT_EQ(measure.calls, 3);
  EXPECT_EQ(MongolianWordLayout::minimumHeight("   ", measure.function()), 0);
  EXPECT_EQ(MongolianWordLayout::minimumHeight("", measure.function()), 0);
}

TEST(MongolianWordLayout, FillsColumnsGreedily) {
  struct Case {
    const char* name;
    std::string text;
    double height;
    Strings expected;
  };
  // "aa bb cc" measures 8 with its spaces, so it fits a height of 8; at 7 only "aa bb", which
  // measures 5, still fits and "cc" moves on. A word too long for the height is never split.
  const Case cases[] = {
      {"empty text", "", 10, {""}},
      {"only line feeds and spaces", "\n \n\t\n", 10, {""}},
      {"three words that fit exactly", "aa bb cc", 8, {"aa bb cc"}},
      {"one point less", "aa bb cc", 7, {"aa bb", "cc"}},
      {"a word longer than the column stands alone", "a bbbbbbbb c", 3, {"a", "bbbbbbbb", "c"}},
      {"a long first word", "bbbbbbbb a c", 3, {"bbbbbbbb", "a c"}},
      {"each line starts a column", "a b\nc", 100, {"a b", "c"}},
      {"an empty line adds none", "a\n\n b \n", 100, {"a", "b"}},
      {"whitespace becomes one space", "a\t\t b\r", 100, {"a b"}},
      {"zero height", "a b", 0, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteMeasure measure;
    EXPECT_EQ(MongolianWordLayout::columns(c.text, c.height, measure.function()), c.expected);
  }
}

TEST(MongolianWordLayout, MeasuresOncePerWordAfterTheFirstOfEachLine) {
  ByteMeasure measure;
  // "a b c" takes two measurements and "d e" one. The empty line and the lone "f" take none, as
  // the first word of a line is placed whatever its length.
  static_cast<void>(MongolianWordLayout::columns("a b c\nd e\n\nf", 100, measure.function()));
  EXPECT_EQ(measure.calls, 3);
}

}  // namespace
}  // namespace tolv::core
