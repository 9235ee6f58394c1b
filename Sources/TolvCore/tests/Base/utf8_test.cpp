/*
 * Checks decoding, validation, repair and encoding of UTF-8 against one another. decodeUtf8 takes
 * one step, either a character or an ill-formed part with its length; validation and repair must
 * draw the same borders, and encoding must be undone by decoding.
 */
#include "TolvCore/Base/utf8.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/utf8_validation.h"

namespace tolv::core {
namespace {

TEST(Utf8, DecodesOneCharacterOrOneMaximalIllFormedPart) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<char32_t> scalar;
    std::size_t byteLength;
  };
  // An ill-formed part runs as far as the bytes could still begin a character. E4 BD could, so
  // both count; E0 cannot be followed by 80, nor ED by A0, nor F4 by 90, so there the lead byte
  // stands alone. Literals are split before a letter such as a, which the hex escape would
  // otherwise take as a further digit.
  const Case cases[] = {
      {"ASCII", "a", U'a', 1},
      {"two bytes", "\xC3\xA9", U'\u00E9', 2},
      {"three bytes", "\xE4\xBD\xA0", U'\u4F60', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"largest scalar", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"overlong two bytes", "\xC0\x80", std::nullopt, 1},
      {"overlong three bytes", "\xE0\x80\x80", std::nullopt, 1},
      {"surrogate", "\xED\xA0\x80", std::nullopt, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 1},
      {"cut after two of three", "\xE4\xBD", std::nullopt, 2},
      {"cut after three of four",
       "\xF0\x9F\x98"
       "a",
       std::nullopt, 3},
      {"lone continuation", "\x80", std::nullopt, 1},
      {"never a lead byte", "\xFF", std::nullopt, 1},
      {"lead before ASCII",
       "\xE4"
       "A",
       std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Step step = decodeUtf8(c.bytes, 0);
    EXPECT_EQ(step.scalar, c.scalar);
    EXPECT_EQ(step.byteLength, c.byteLength);
    // Each case is a single step, so the whole is valid just when that step yields a character and
    // uses up all the bytes.
    EXPECT_EQ(isValidUtf8(c.bytes), c.scalar.has_value() && c.byteLength == c.bytes.size());
  }
}

TEST(Utf8, ValidatesWholeTexts) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(
      isValidUtf8("\xEF\xBB\xBF"
                  "a"))
      << "a leading byte-order mark is well-formed";
  EXPECT_TRUE(isValidUtf8("\xEF\xBF\xBF")) << "noncharacters are well-formed";
  // The length is given because a plain literal would end at the NUL.
  EXPECT_TRUE(isValidUtf8(std::string("a\0b", 3)));
  EXPECT_FALSE(isValidUtf8("ab\xC3"));
}

TEST(Utf8, RepairingReplacesEachIllFormedPartOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string repaired;
  };
  // E4 BD before b is one unfinished character and gives one U+FFFD. ED cannot be followed by A0,
  // so ED, A0 and 80 each give their own.
  const Case cases[] = {
      {"well-formed text", "a\u00E9\u4F60\U0001F600", "a\u00E9\u4F60\U0001F600"},
      {"leading byte-order mark kept",
       "\xEF\xBB\xBF"
       "a",
       "\uFEFF"
       "a"},
      {"cut-off sequence is one part",
       "a\xE4\xBD"
       "b",
       "a\uFFFD"
       "b"},
      {"each stray byte is a part", "\x80\xFF", "\uFFFD\uFFFD"},
      {"surrogate bytes one by one", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8Repairing(c.bytes), c.repaired);
    EXPECT_TRUE(isValidUtf8(utf8Repairing(c.bytes)));
  }
}

TEST(Utf8, EncodesEveryLengthBoundaryAndReadsItBack) {
  // The encoded length grows between 7F and 80, 7FF and 800, and FFFF and 10000, so both sides of
  // each step are tried, along with the smallest and largest scalar.
  for (const char32_t scalar :
       {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(scalar));
    std::string bytes;
    appendUtf8(bytes, scalar);
    const Utf8Step step = decodeUtf8(bytes, 0);
    EXPECT_EQ(step.scalar, scalar);
    EXPECT_EQ(step.byteLength, bytes.size());
  }
}

}  // namespace
}  // namespace tolv::core
