/*
 * Checks that utf16Units encodes UTF-8 text correctly and that utf16Length agrees with its size.
 */
#include "TolvCore/Base/utf16.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

TEST(Utf16, UnitsAndLengthAgree) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::uint16_t> units;
  };
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00.
  const Case cases[] = {
      {"empty", "", {}},
      {"ASCII", "ab", {0x61, 0x62}},
      {"Basic Multilingual Plane", "你é", {0x4F60, 0xE9}},
      {"surrogate pair", "😀", {0xD83D, 0xDE00}},
      {"last scalar", "\U0010FFFF", {0xDBFF, 0xDFFF}},
      {"ill-formed bytes become one replacement each", "a\xFF\xE4\xBD", {0x61, 0xFFFD, 0xFFFD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf16Units(c.text), c.units);
    EXPECT_EQ(utf16Length(c.text), c.units.size());
  }
}

}  // namespace
}  // namespace tolv::core
