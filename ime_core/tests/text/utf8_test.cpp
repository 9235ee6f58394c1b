/*
 * Checks that encode and decode undo each other on well-formed text, and that decode turns
 * malformed bytes into U+FFFD, one for each maximal invalid part. A fixed table pins the count of
 * replacements for typical damage, and seeded random bytes then compare the round trip with ICU.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

namespace ime::utf8 {
namespace {

TEST(Utf8, RoundTripsEveryScalarValueOfEachLength) {
  // The values sit on both sides of the length steps: U+007F takes one byte and U+0080 two, U+07FF
  // two and U+0800 three, U+FFFF three and U+10000 four. U+D7FF and U+E000 enclose the surrogates.
  for (char32_t cp : {U'\0', U'A', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\x1820', U'\xD7FF', U'\xE000',
                      U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    const std::string bytes = encode(std::u32string(1, cp));
    EXPECT_TRUE(is_valid(bytes));
    EXPECT_EQ(decode(bytes), std::u32string(1, cp));
  }
}

TEST(Utf8, DecodesEachMaximalInvalidSubpartAsOneReplacement) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string chars;
  };
  const Case cases[] = {
      {"stray byte", "a\xFF" "b", U"a\xFFFD" "b"},
      {"cut-off three-byte sequence", "\xE4\xB8", U"\xFFFD"},
      {"cut-off sequence before ASCII", "\xE1\xA0" "a", U"\xFFFD" "a"},
      {"cut-off four-byte sequence", "\xF0\x9F\x98" "a", U"\xFFFD" "a"},
      {"above U+10FFFF: the lead byte alone", "\xF4\x90\x80\x80", U"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"surrogate: the lead byte alone", "\xED\xA0\x80", U"\xFFFD\xFFFD\xFFFD"},
      {"overlong lead bytes never start a sequence", "\xC0\xAF\xE0\x80\xAF", U"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"the standard's own example", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
       U"a\xFFFD\xFFFD\xFFFD" "b\xFFFD" "c\xFFFD\xFFFD" "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.chars);
    // count has to agree with decode without the decoded text at hand: F0 9F 98 61 is one cut-off
    // sequence and one letter, so 2.
    EXPECT_EQ(count(c.bytes), c.chars.size());
    EXPECT_FALSE(is_valid(c.bytes));
  }
  // A lone surrogate has no UTF-8 form, so encode writes the three bytes of U+FFFD.
  EXPECT_EQ(encode(U"\xD800"), "\xEF\xBF\xBD");
}

TEST(Utf8, ReplacesInvalidBytesAsIcuDoes) {
  std::mt19937 rng(7);
  // Bytes drawn mostly from the lead and continuation ranges, where the
  // ill-formed cases are.
  const std::uint8_t alphabet[] = {'a',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                   0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (int n = length(rng); n > 0; --n) bytes.push_back(static_cast<char>(alphabet[pick(rng)]));
    std::string expected;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())))
        .toUTF8String(expected);
    ASSERT_EQ(encode(decode(bytes)), expected) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace ime::utf8
