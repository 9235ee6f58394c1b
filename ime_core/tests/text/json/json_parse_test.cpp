/*
 * Fixes the dialect that parse accepts and the values it builds. Tables of named texts separate
 * accepted from refused input, then further tests check member order, number rounding and escape
 * decoding. The last test nests objects a million deep to show that parsing, replacing and
 * discarding a value do not use stack in proportion to depth.
 */
#include "text/json/json_parse.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace ime::json {
namespace {

// Shared by the accept and refuse tables; the name labels a failure, as several texts are hard to
// tell apart or unprintable.
struct Case {
  const char* name;
  std::string text;
};

TEST(JsonParse, AcceptsEveryWellFormedShape) {
  // A document may be any single value, not just an object, with whitespace on both sides. DEL and
  // non-ASCII characters may stand raw inside a string.
  const Case cases[] = {
      {"empty object", "{}"},
      {"empty object with spaces", "{ \t\r\n }"},
      {"empty key", R"({"": 1})"},
      {"nested objects", R"({"a": {"b": {"c": null}}, "d": true})"},
      {"true", "true"},
      {"false", " false "},
      {"null", "null"},
      {"lone string", R"("text")"},
      {"lone number", "-12.5e-1"},
      {"negative zero", "-0"},
      {"half", "0.5"},
      {"capital exponent", "1E5"},
      {"exponent with plus", "1e+5"},
      {"exponent with minus", "1e-5"},
      {"trailing whitespace", "{} \t\r\n"},
      {"escapes", R"("\"\\\/\b\f\n\r\t\u0041")"},
      {"surrogate pair", R"("\ud83d\ude00")"},
      {"raw non-ASCII and DEL", "\"\xc3\xa9\x7f\xe2\x80\xa8\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(parse(c.text).has_value());
  }
}

TEST(JsonParse, RefusesEveryMalformedInput) {
  // Some refusals are stricter than JSON's grammar: arrays are not supported, a key may not repeat
  // even with an equal value, and a number too large for a double fails instead of becoming
  // infinite. Strings must also be valid Unicode: C0 AF is an overlong slash, ED A0 80 encodes a
  // surrogate, and an escaped surrogate needs its partner directly after it.
  const Case cases[] = {
      {"empty text", ""},
      {"whitespace only", "  \n"},
      {"repeated key", R"({"a": 1, "a": 2})"},
      {"repeated key with equal values", R"({"a": 1, "a": 1})"},
      {"trailing comma", R"({"a": 1,})"},
      {"missing colon", R"({"a" 1})"},
      {"missing comma", R"({"a": 1 "b": 2})"},
      {"unclosed object", R"({"a": 1)"},
      {"object cut after key", R"({"a")"},
      {"object cut after colon", R"({"a":)"},
      {"unquoted key", "{a: 1}"},
      {"array", "[]"},
      {"array as member", R"({"a": [1]})"},
      {"leading plus", "+1"},
      {"leading point", ".5"},
      {"trailing point", "1."},
      {"leading zero", "01"},
      {"lone minus", "-"},
      {"minus without digit", "-a"},
      {"exponent without digits", "1e"},
      {"exponent sign without digits", "1e+"},
      {"infinite number", "1e400"},
      {"negative infinite number", "-1e400"},
      {"capitalised literal", "True"},
      {"literal cut short", "tru"},
      {"literal followed by letter", "truex"},
      {"byte-order mark", "\xef\xbb\xbf{}"},
      {"form feed as whitespace", "\f{}"},
      {"no-break space as whitespace", "{}\xc2\xa0"},
      {"trailing text", "{} x"},
      {"two values", "1 2"},
      {"raw tab in string", "\"a\tb\""},
      {"raw line feed in string", "\"a\nb\""},
      {"unterminated string", "\"abc"},
      {"escaped apostrophe", R"("\'")"},
      {"escaped letter", R"("\a")"},
      {"short unicode escape", R"("\u12")"},
      {"non-hex unicode escape", R"("\u12g4")"},
      {"lone high surrogate", R"("\ud83d")"},
      {"high surrogate then text", R"("\ud83dx")"},
      {"high surrogate then non-low", R"("\ud83d\u0041")"},
      {"lone low surrogate", R"("\ude00")"},
      {"invalid UTF-8", "\"\xff\""},
      {"overlong UTF-8", "\"\xc0\xaf\""},
      {"UTF-8 surrogate", "\"\xed\xa0\x80\""},
      {"truncated UTF-8", "\"\xe2\x82\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(parse(c.text).has_value());
  }
}

TEST(JsonParse, KeepsMembersInDocumentOrder) {
  const auto value = parse(R"({"z": 1, "a": "x", "m": {"k": false}, "n": null})");
  ASSERT_TRUE(value && value->is_object());
  const Members& members = value->as_object();
  // Stops the test here on a wrong size, since the indexing below would otherwise run past the
  // end.
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].key, "z");
  EXPECT_EQ(members[0].value.as_number(), 1.0);
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[1].value.as_string(), "x");
  EXPECT_EQ(members[2].key, "m");
  EXPECT_FALSE(ObjExt::field(members[2].value.as_object(), "k")->as_bool());
  EXPECT_TRUE(ObjExt::field(members, "n")->is_null());
  // An absent key gives a null pointer, unlike the present member "n", whose value is a JSON null.
  EXPECT_EQ(ObjExt::field(members, "missing"), nullptr);
}

TEST(JsonParse, ReadsNumbersToTheNearestDouble) {
  struct NumberCase {
    const char* text;
    double expected;
  };
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and the tie goes to the even one,
  // ...992. Underflow is accepted and gives zero, whereas overflow is refused. The last two rows
  // are the smallest and largest positive finite doubles.
  const NumberCase cases[] = {
      {"9007199254740993", 9007199254740992.0},
      {"1e-400", 0.0},
      {"0.1", 0.1},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = parse(c.text);
    ASSERT_TRUE(value && value->is_number());
    EXPECT_EQ(value->as_number(), c.expected);
  }
  const auto negative_zero = parse("-0");
  // -0.0 compares equal to 0.0, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(negative_zero->as_number()));
  const auto negative_underflow = parse("-1e-400");
  EXPECT_EQ(negative_underflow->as_number(), 0.0);
  EXPECT_TRUE(std::signbit(negative_underflow->as_number()));
}

TEST(JsonParse, DecodesStringEscapes) {
  struct StringCase {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The pair D83D DE00 combines as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80
  // in UTF-8. The NUL row gives its length, so the expected text does not stop after the first
  // letter.
  const StringCase cases[] = {
      {"lower and upper hex agree", R"("\u00e9\u00E9")", "\xc3\xa9\xc3\xa9"},
      {"surrogate pair", R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {"NUL escape", R"("a\u0000b")", std::string("a\0b", 3)},
      {"short escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"empty", R"("")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = parse(c.text);
    ASSERT_TRUE(value && value->is_string());
    EXPECT_EQ(value->as_string(), c.expected);
  }
}

TEST(JsonParse, ReadsAndDropsAMillionNestedObjectsWithoutRecursion) {
  constexpr std::size_t kDepth = 1'000'000;
  std::string text;
  // A level costs six bytes to open and one to close; the 8 covers the four bytes of null with
  // room to spare.
  text.reserve(kDepth * 7 + 8);
  for (std::size_t i = 0; i < kDepth; ++i) text += "{\"a\": ";
  text += "null";
  text.append(kDepth, '}');
  auto value = parse(text);
  ASSERT_TRUE(value.has_value());
  // Points into the parsed value, so it must not be used once that value is assigned over below.
  const Value* inner = &*value;
  std::size_t depth = 0;
  while (inner->is_object()) {
    // front() needs a non-empty object, which holds because each level was written with one
    // member.
    inner = &inner->as_object().front().value;
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_TRUE(inner->is_null());
  // Assigning over the value drops the old content without recursion too.
  *value = Value::number(2);
  EXPECT_EQ(value->as_number(), 2.0);

  // An unclosed document of the same depth is refused and its partial
  // objects dropped without recursion too.
  text.pop_back();
  // With one brace gone, the error shows only at the end of the text, when all the levels have
  // been opened.
  EXPECT_FALSE(parse(text).has_value());
}

}  // namespace
}  // namespace ime::json
