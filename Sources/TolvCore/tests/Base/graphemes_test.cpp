/*
 * Compares hasMoreCharactersThan with the full count from characterCount, over texts whose
 * characters take from one byte to tens of thousands. A last test puts unreadable memory behind
 * the head of a long text, so that looking further than needed would fail.
 */
#include "TolvCore/Base/graphemes.h"

#include <string>

#include <gtest/gtest.h>

#include "TolvCore/tests/guarded_text.h"

namespace tolv::core {
namespace {

std::string repeated(std::string_view unit, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

TEST(Graphemes, CountsUserPerceivedCharactersUpToALimit) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t limit;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii at the limit", repeated("a", 5000), 5000},
      {"ascii past it", repeated("a", 5001), 5000},
      {"Chinese past it", repeated("中", 5001), 5000},
      // Long clusters make the head too short to decide at first.
      {"families at the limit", repeated("👨‍👩‍👧‍👦", 5000), 5000},
      {"families past it", repeated("👨‍👩‍👧‍👦", 5001), 5000},
      {"one letter and many marks", "a" + repeated("\u0301", 30000), 1},
      {"two letters with many marks", "a" + repeated("\u0301", 30000) + "b", 1},
      {"flags pair up", repeated("🇲🇳", 3), 3},
      {"flags past the limit", repeated("🇲🇳", 4), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t count = characterCount(c.text);
    // A text exactly at its limit does not exceed it: 5000 letters against 5000 give false, 5001
    // give true.
    EXPECT_EQ(hasMoreCharactersThan(c.text, c.limit), count > c.limit) << count;
  }
}

TEST(Graphemes, AHugeTextIsJudgedByItsHeadAlone) {
  // A megabyte of which only the first 64 KiB can be read.
  const testing::GuardedText huge("ab", 64 * 1024, 1024 * 1024);
  // The readable head of ASCII letters already holds far more than 5000 characters, which settles
  // the answer.
  EXPECT_TRUE(hasMoreCharactersThan(huge.text(), 5000));
}

}  // namespace
}  // namespace tolv::core
