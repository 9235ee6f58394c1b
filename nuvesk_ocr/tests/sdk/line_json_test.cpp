/*
 * Pins down the exact text LineJson produces for one recognised line: a JSON array with one
 * object, members in alphabetical order and no blanks. The tests compare whole strings built by
 * Line around a fixed box, varying the score or the text, and then cover negative corners and a
 * null box.
 */
#include "sdk/line_json.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace nuvesk::ocr {
namespace {

tag_NUVESK_TEXT_RECT Box(int x0, int y0, int x2, int y2) {
  tag_NUVESK_TEXT_RECT rect{};
  rect.top_left = {x0, y0};
  rect.top_right = {x2, y0};
  rect.bottom_right = {x2, y2};
  rect.bottom_left = {x0, y2};
  return rect;
}

// The members after "score" for the box (10, 20) - (50, 80).
std::string Line(const std::string& score, const std::string& txt) {
  // Both arguments go in as they are, so txt must bring its own quotes and escapes.
  return R"([{"bottom_left_x":10,"bottom_left_y":80,"bottom_right_x":50,"bottom_right_y":80,"score":)" +
         score + R"(,"top_left_x":10,"top_left_y":20,"top_right_x":50,"top_right_y":20,"txt":)" + txt + "}]";
}

TEST(LineJson, WritesSortedMembersWithoutBlanks) {
  const tag_NUVESK_TEXT_RECT box = Box(10, 20, 50, 80);
  EXPECT_EQ(LineJson("abc", 0.5f, &box), Line("0.5", R"("abc")"));
}

TEST(LineJson, WritesScoresInShortestRoundTripForm) {
  struct Case {
    float score;
    const char* written;
  };
  // The float is written as the double it widens to, so 0.9f shows its rounding error, and whole
  // numbers keep ".0". JSON has no NaN or infinity, hence null.
  const Case cases[] = {
      {0.9f, "0.8999999761581421"},
      {1.0f, "1.0"},
      {0.0f, "0.0"},
      {0x1p-15f, "3.0517578125e-05"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  const tag_NUVESK_TEXT_RECT box = Box(10, 20, 50, 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(LineJson("abc", c.score, &box), Line(c.written, R"("abc")"));
  }
}

TEST(LineJson, EscapesOnlyWhatJsonNeeds) {
  struct Case {
    const char* text;
    const char* written;
  };
  // The invalid byte 0xFF becomes U+FFFD, the bytes EF BF BD. The literals are split before "b"
  // because a hex escape would otherwise take it as another digit.
  const Case cases[] = {
      {"识别 ok", R"("识别 ok")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      // Bytes that are not UTF-8 are replaced rather than refused.
      {"a\xff"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
  };
  const tag_NUVESK_TEXT_RECT box = Box(10, 20, 50, 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(LineJson(c.text, 0.5f, &box), Line("0.5", c.written));
  }
}

TEST(LineJson, NegativeCornersAndNoBox) {
  const tag_NUVESK_TEXT_RECT box = Box(-3, -1, 7, 9);
  const std::string line = LineJson("x", 0.5f, &box);
  EXPECT_NE(line.find(R"("bottom_left_x":-3,"bottom_left_y":9,)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("top_right_x":7,"top_right_y":-1,)"), std::string::npos) << line;
  // Without a box the corner members stay present and are all zero.
  EXPECT_EQ(LineJson("x", 0.5f, nullptr),
            R"([{"bottom_left_x":0,"bottom_left_y":0,"bottom_right_x":0,"bottom_right_y":0,"score":0.5,)"
            R"("top_left_x":0,"top_left_y":0,"top_right_x":0,"top_right_y":0,"txt":"x"}])");
}

}  // namespace
}  // namespace nuvesk::ocr
