#include "text/utf8.h"

#include <gtest/gtest.h>

namespace ime::utf8 {
namespace {

TEST(Utf8, RoundTripsEveryScalarValueOfEachLength) {
  for (char32_t cp : {U'\0', U'A', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\x1820', U'\xD7FF', U'\xE000',
                      U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    const std::string bytes = encode(std::u32string(1, cp));
    EXPECT_TRUE(is_valid(bytes));
    EXPECT_EQ(decode(bytes), std::u32string(1, cp));
  }
}

TEST(Utf8, DecodesBadBytesAsOneReplacementEach) {
  EXPECT_EQ(decode("a\xFF"
                   "b"),
            U"a\xFFFD"
            "b");
  EXPECT_EQ(decode("\xE1\xA0"), U"\xFFFD\xFFFD");
  EXPECT_EQ(decode("\xF4\x90\x80\x80"), U"\xFFFD\xFFFD\xFFFD\xFFFD") << "above U+10FFFF";
  EXPECT_FALSE(is_valid("\xF4\x90\x80\x80"));
  EXPECT_EQ(encode(U"\xD800"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ime::utf8
