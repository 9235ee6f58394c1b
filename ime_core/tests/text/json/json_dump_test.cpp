/*
 * Pins the exact text the JSON writers produce for strings, numbers and flat maps. String literals
 * and one map are also fed back through parse, and plain numbers through std::stod, to show that
 * the output reads back to the same value.
 */
#include "text/json/json_dump.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "text/json/json_parse.h"

namespace ime::json {
namespace {

TEST(JsonDump, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(dump_str(std::string("\"\\\t\x01/", 5)), R"("\"\\\t\u0001/")");
  EXPECT_EQ(dump_str(std::string("\n\r\b\f\x1f\0", 6)), R"("\n\r\u0008\u000c\u001f\u0000")");
  EXPECT_EQ(dump_str("\x7f\xe2\x80\xa8\xc3\xa9"), "\"\x7f\xe2\x80\xa8\xc3\xa9\"");
  EXPECT_EQ(dump_str(""), "\"\"");
}

TEST(JsonDump, StringLiteralsReadBackUnchanged) {
  std::string every_byte_below_128;
  for (int c = 0; c < 128; ++c) every_byte_below_128.push_back(static_cast<char>(c));
  // The last text is six plain characters; its backslash must be escaped, or it would read back as
  // the letter A.
  const std::string texts[] = {every_byte_below_128, "\xf0\x9f\x98\x80 \xe4\xb8\xad", "\\u0041"};
  for (const auto& text : texts) {
    const auto value = parse(dump_str(text));
    ASSERT_TRUE(value && value->is_string());
    EXPECT_EQ(value->as_string(), text);
  }
}

TEST(JsonDump, WritesNumbersInTheModelFileNotation) {
  struct Case {
    double x;
    const char* expected;
  };
  // Whole numbers get ".0" at 9999999999999998 but not at 1e16. For 2^60 the shortest digits that
  // identify the double are written and padded with zeros, so ...846976 becomes ...847000. Small
  // values are spelled out without an exponent.
  const Case cases[] = {
      {3.0, "3.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-42.0, "-42.0"},
      {2.5, "2.5"},
      {1e16, "10000000000000000"},
      {123456789.125, "123456789.125"},
      {1152921504606846976.0, "1152921504606847000"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.25, "0.25"},
      {1e-7, "0.0000001"},
      {-1.5e-3, "-0.0015"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(dump_num(c.x), c.expected);
  }
  // The smallest positive double has its 5 at the 324th decimal place, after 323 zeros.
  EXPECT_EQ(dump_num(5e-324), "0." + std::string(323, '0') + "5");
}

TEST(JsonDump, PlainNumbersDropTheFractionOfIntegers) {
  struct Case {
    double x;
    const char* expected;
  };
  const Case cases[] = {{1.0, "1"},
                        {0.0, "0"},
                        {-0.0, "-0"},
                        {0.5, "0.5"},
                        {1.25, "1.25"},
                        {1e-7, "0.0000001"},
                        {-42.0, "-42"},
                        {1e17, "100000000000000000"},
                        {1.0000000000000002, "1.0000000000000002"}};
  for (const auto& c : cases) {
    EXPECT_EQ(dump_plain(c.x), c.expected);
    // -0.0 equals 0.0 here, so only the text comparison above pins the sign.
    EXPECT_EQ(std::stod(dump_plain(c.x)), c.x);
  }
}

TEST(JsonDump, WritesFlatMaps) {
  // The starting "x" shows that the map writers append to the buffer, which is why it is cleared
  // between calls.
  std::string out = "x";
  dump_num_map(out, {});
  EXPECT_EQ(out, "x{}");
  out.clear();
  dump_num_map(out, {{"a\"", 1.0}});
  EXPECT_EQ(out, R"({"a\"": 1.0})");
  out.clear();
  dump_str_map(out, {{"k", "v\n"}, {"j", "w"}});
  // Either member order passes, so the test does not depend on how the map iterates.
  EXPECT_TRUE(out == R"({"k": "v\n", "j": "w"})" || out == R"({"j": "w", "k": "v\n"})") << out;
  const auto value = parse(out);
  ASSERT_TRUE(value && value->is_object());
  EXPECT_EQ(ObjExt::field(value->as_object(), "k")->as_string(), "v\n");
}

}  // namespace
}  // namespace ime::json
