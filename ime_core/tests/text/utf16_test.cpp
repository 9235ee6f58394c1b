#include "text/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace ime::utf16 {
namespace {

TEST(Utf16, RoundTripsEveryPlane) {
  const std::string text = "a\xc3\xa9\xe4\xb8\xad\xf0\xa0\x85\xa4";  // a é 中 𠅤
  const std::u16string units = from_utf8(text);
  EXPECT_EQ(units, u"a\u00e9\u4e2d\U00020164");
  EXPECT_EQ(units.size(), 5u);
  EXPECT_EQ(to_utf8(units), text);
  EXPECT_EQ(to_utf8(u""), "");
}

TEST(Utf16, RefusesUnpairedSurrogates) {
  EXPECT_FALSE(to_utf8(u"\xD800"));
  EXPECT_FALSE(to_utf8(u"\xDC00"));
  EXPECT_FALSE(
      to_utf8(u"a\xD800"
              u"b"));
  EXPECT_FALSE(to_utf8(std::u16string{0xDC00, 0xD800}));
  // Bytes that are not UTF-8 read as U+FFFD.
  EXPECT_EQ(from_utf8("\xff"), u"\uFFFD");
}

}  // namespace
}  // namespace ime::utf16
