/*
 * Checks the path from the OCR library's output to readable text. Fragments, each a JSON array of
 * boxes given by their corners, are joined into one JSON object with a content list; that string
 * is then read back as blocks or turned into text in reading order. Joining is strict, so one bad
 * fragment fails everything, while reading back is lenient and skips what it cannot use. The
 * reading order cases pin down the geometry rules with small hand-made pages.
 */
#include "TolvCore/Ocr/local_ocr_result.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolv::core {
namespace {

using Block = LocalOcrResult::Block;

// One line as the OCR library reports it: an upright box from its corners.
std::string line(double x, double y, double w, double h, const std::string& text, double score = 0.98) {
  // Gives an array with a single box, which makes each call a complete fragment of its own.
  // Passing several to joined() therefore also tests the joining.
  return nlohmann::json::array({{{"top_left_x", x},
                                 {"top_left_y", y},
                                 {"top_right_x", x + w},
                                 {"top_right_y", y},
                                 {"bottom_right_x", x + w},
                                 {"bottom_right_y", y + h},
                                 {"bottom_left_x", x},
                                 {"bottom_left_y", y + h},
                                 {"txt", text},
                                 {"score", score}}})
      .dump();
}

// For fragments expected to be good. If the join fails, std::get throws after the recorded
// failure, and the test ends there.
std::string joined(const std::vector<std::string>& fragments) {
  const auto result = LocalOcrResult::json(fragments);
  EXPECT_TRUE(std::holds_alternative<std::string>(result));
  return std::get<std::string>(result);
}

TEST(LocalOcrResult, JoinsFragmentsIntoASortedCompactBlockList) {
  // No fragments and fragments without boxes give the same empty list, not an error.
  EXPECT_EQ(joined({}), R"({"content":[]})");
  EXPECT_EQ(joined({"[]", "[]"}), R"({"content":[]})");
  EXPECT_EQ(joined({line(10, 20, 30, 5, "ab"), line(1.5, 2, 3, 4, "c")}),
            R"({"content":[{"h":5.0,"txt":"ab","w":30.0,"x":10.0,"y":20.0},)"
            R"({"h":4.0,"txt":"c","w":3.0,"x":1.5,"y":2.0}]})");
  // A box drawn backwards has no width or height.
  const auto backwards =
      joined({R"([{"top_left_x": 50, "top_left_y": 9, "top_right_x": 20, "bottom_left_y": 3,
                                      "txt": "x"}])"});
  // The right corner lies at 20 and the left at 50, which would make a width of -30; the height
  // would be 3 - 9 = -6. Both become 0, and the position stays that of the top left corner.
  EXPECT_EQ(LocalOcrResult::blocks(backwards), (std::vector<Block>{{50, 9, 0, 0, "x"}}));
}

TEST(LocalOcrResult, AnyBadFragmentFailsTheWholeJoin) {
  struct Case {
    const char* name;
    std::string fragment;
    bool parseError;  // AiError::parse(); otherwise the JSON parser's message
  };
  // Two cases concern numbers too large for a double. 1e400 is refused by the JSON parser itself,
  // so its message comes back. The corners -1.7e308 and 1.7e308 each parse, but their distance of
  // 3.4e308 overflows to infinity, which JSON cannot express, and that counts as a parse error of
  // ours.
  const Case cases[] = {
      {"not JSON", "[{", false},
      {"an object, not an array", R"({"txt": "a"})", true},
      {"an element that is no object", "[1]", true},
      {"an empty object", "[{}]", true},
      {"no bottom_left_y", R"([{"top_left_x": 1, "top_left_y": 1, "top_right_x": 2, "txt": "a"}])", true},
      {"text not a string", R"([{"top_left_x": 1, "top_left_y": 1, "top_right_x": 2, "bottom_left_y": 2,
                                 "txt": 5}])",
       true},
      {"coordinate as text", R"([{"top_left_x": "1", "top_left_y": 1, "top_right_x": 2, "bottom_left_y": 2,
                                   "txt": "a"}])",
       true},
      {"number out of range", R"([{"top_left_x": 1e400, "top_left_y": 1, "top_right_x": 2,
                                   "bottom_left_y": 2, "txt": "a"}])",
       false},
      {"width too large to write", R"([{"top_left_x": -1.7e308, "top_left_y": 1, "top_right_x": 1.7e308,
                                        "bottom_left_y": 2, "txt": "a"}])",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A good fragment comes first, so a result holding just that one would be caught.
    const auto result = LocalOcrResult::json(std::vector<std::string>{line(0, 0, 1, 1, "ok"), c.fragment});
    ASSERT_TRUE(std::holds_alternative<AiError>(result));
    EXPECT_EQ(std::get<AiError>(result) == AiError::parse(), c.parseError);
  }
}

TEST(LocalOcrResult, ReadsBlocksLeniently) {
  // Broken JSON, a missing content list and elements that are not objects give no blocks rather
  // than an error.
  EXPECT_TRUE(LocalOcrResult::blocks("{").empty());
  EXPECT_TRUE(LocalOcrResult::blocks(R"({"other": []})").empty());
  EXPECT_TRUE(LocalOcrResult::blocks(R"({"content": [1]})").empty());
  // A coordinate that is not a number reads as 0, as do missing ones, so "7" becomes 0. A block
  // without txt is dropped.
  EXPECT_EQ(
      LocalOcrResult::blocks(R"({"content": [{"txt": "a", "x": "7", "y": 2}, {"x": 1}, {"txt": "b"}]})"),
      (std::vector<Block>{{0, 2, 0, 0, "a"}, {0, 0, 0, 0, "b"}}));
}

TEST(LocalOcrResult, ReadingOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> fragments;
    std::string text;
  };
  // Two boxes 10 high share a row when their tops are at most 5 apart: a distance of 5 joins them,
  // 5.01 does not. The drifting row has tops at 0, 4 and 8, so its ends are 8 apart, yet it stays
  // one row because each step is within the limit. Boxes of height 0 leave no tolerance at all, so
  // 0.1 already starts a new row.
  const Case cases[] = {
      {"nothing", {}, ""},
      {"one row, right block first", {line(300, 100, 50, 10, "B"), line(20, 104, 50, 10, "A")}, "A B"},
      {"rows top to bottom",
       {line(0, 40, 10, 10, "third"), line(0, 0, 10, 10, "first"), line(0, 20, 10, 10, "second")},
       "first\nsecond\nthird"},
      {"a row drifting down step by step",
       {line(0, 0, 5, 10, "a"), line(10, 4, 5, 10, "b"), line(20, 8, 5, 10, "c")},
       "a b c"},
      {"half the height is still the same row", {line(10, 0, 5, 10, "b"), line(0, 5, 5, 10, "a")}, "a b"},
      {"just over half is a new row", {line(10, 0, 5, 10, "b"), line(0, 5.01, 5, 10, "a")}, "b\na"},
      {"flat boxes share a row only at the same y",
       {line(5, 0, 5, 0, "b"), line(0, 0, 5, 0, "a"), line(0, 0.1, 5, 0, "c")},
       "a b\nc"},
      {"blank blocks dropped, others untrimmed",
       {line(0, 0, 5, 10, "   "), line(10, 0, 5, 10, " a ")},
       " a "},
      // Vertical Mongolian: each column is one tall box. Columns that overlap
      // in height read as one row in the order the library gives them, which
      // is left to right for Mongolian.
      {"vertical Mongolian columns",
       {line(10, 10, 20, 300, "ᠨᠢᠭᠡ"), line(35, 8, 20, 300, "ᠬᠣᠶᠠᠷ"), line(60, 12, 20, 300, "ᠭᠤᠷᠪᠠ")},
       "ᠨᠢᠭᠡ ᠬᠣᠶᠠᠷ ᠭᠤᠷᠪᠠ"},
      // Vertical Chinese, or a page turned a quarter: the library gives the
      // columns from the right.
      {"columns read from the right",
       {line(60, 12, 20, 300, "一"), line(35, 8, 20, 300, "二"), line(10, 10, 20, 300, "三")},
       "一二三"},
      {"two columns of lines side by side",
       {line(0, 0, 400, 30, "a"), line(450, 0, 400, 30, "c"), line(0, 40, 400, 30, "b"),
        line(450, 40, 400, 30, "d")},
       "a\nb\nc\nd"},
      {"a title above two columns and a footer below",
       {line(0, 0, 850, 30, "T"), line(0, 40, 400, 30, "a"), line(450, 40, 400, 30, "c"),
        line(0, 80, 400, 30, "b"), line(450, 80, 400, 30, "d"), line(0, 120, 850, 30, "F")},
       "T\na\nb\nc\nd\nF"},
      {"a date at the right above a greeting",
       {line(600, 0, 200, 30, "D"), line(0, 40, 200, 30, "g"), line(0, 80, 850, 30, "t")},
       "D\ng\nt"},
      {"a caption above two columns",
       {line(10, 200, 20, 300, "ᠨᠢᠭᠡ"), line(40, 204, 20, 300, "ᠬᠣᠶᠠᠷ"), line(0, 0, 200, 30, "Title")},
       "Title\nᠨᠢᠭᠡ ᠬᠣᠶᠠᠷ"},
      {"mixed scripts on two rows",
       {line(120, 52, 60, 18, "ᠮᠣᠩᠭᠣᠯ"), line(0, 50, 100, 20, "Монгол"), line(0, 0, 100, 20, "蒙古 文")},
       "蒙古 文\nМонгол ᠮᠣᠩᠭᠣᠯ"},
      // Boxes of one row stand apart where the page has a gap: a space,
      // except between Chinese characters, which are written without one.
      {"a heading and a page number", {line(400, 0, 60, 20, "Page 12"), line(0, 2, 100, 20, "Chapter 3")},
       "Chapter 3 Page 12"},
      {"a label and its amount", {line(0, 0, 50, 20, "Total:"), line(80, 0, 90, 20, "42.50 USD")},
       "Total: 42.50 USD"},
      {"Chinese beside Chinese", {line(0, 0, 40, 20, "你好，"), line(60, 0, 40, 20, "世界")}, "你好，世界"},
      {"Chinese beside a number", {line(0, 0, 40, 20, "价格"), line(60, 0, 40, 20, "42元")}, "价格 42元"},
      {"a block that brings its own space", {line(0, 0, 40, 20, "a "), line(60, 0, 40, 20, "b")}, "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes through joined() and not through hand-written content, so the cases cover both halves
    // of the path.
    EXPECT_EQ(LocalOcrResult::text(joined(c.fragments)), c.text);
  }
  // Unreadable input and a content value that is no list give empty text.
  EXPECT_EQ(LocalOcrResult::text("{"), "");
  EXPECT_EQ(LocalOcrResult::text(R"({"content": 3})"), "");
}

TEST(LocalOcrResult, LinesTheLibraryIsUnsureOfAreLeftOut) {
  // The limit is inclusive: a score equal to kMinLineScore is kept.
  const std::string kept = joined({line(0, 0, 100, 20, "real line"), line(0, 40, 100, 20, "at the limit",
                                                                          LocalOcrResult::kMinLineScore)});
  // Has no score at all, and must be kept as if the library were sure of it.
  const std::string unscored =
      R"([{"top_left_x": 0, "top_left_y": 80, "top_right_x": 100, "bottom_left_y": 100, "txt": "unscored"}])";
  // Two boxes should vanish: the dot scored 0.02 and "ll1", just 0.01 below the limit. The joined
  // blocks carry no score, so the choice has to be made while joining; afterwards nothing would
  // tell these lines apart.
  const std::string noisy = joined({line(0, 0, 100, 20, "real line"), line(0, 20, 3, 3, "·", 0.02),
                                    line(50, 60, 40, 20, "ll1", LocalOcrResult::kMinLineScore - 0.01),
                                    line(0, 40, 100, 20, "at the limit", LocalOcrResult::kMinLineScore),
                                    unscored});
  EXPECT_EQ(LocalOcrResult::text(noisy), "real line\nat the limit\nunscored");
  EXPECT_EQ(LocalOcrResult::blocks(kept).size(), 2u);
}

TEST(LocalOcrResult, StaggeredBlocksWithoutAConsistentOrderStillComeOutWhole) {
  // Each block is within half a height of the next, while x runs backwards:
  // the order is not transitive, and every block must still come out once.
  std::vector<std::string> fragments;
  // Tops are 4 apart with a height of 10, so neighbours count as one row, but boxes two places
  // apart differ by 8 and do not. The 40 boxes run through the alphabet once and then from a to n
  // again.
  for (int i = 0; i < 40; ++i)
    fragments.push_back(line(400 - 10 * i, 4 * i, 5, 10, std::string(1, 'a' + i % 26)));
  const auto text = LocalOcrResult::text(joined(fragments));
  std::string letters;
  // Drops the separators, because where rows break is not fixed for such input.
  for (const char c : text) {
    if (c != '\n' && c != ' ') letters += c;
  }
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += static_cast<char>('a' + i % 26);
  // Sorting both sides compares which letters came out and how often, but not their order. A lost
  // or doubled block still shows.
  std::sort(letters.begin(), letters.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(letters, expected);
}

}  // namespace
}  // namespace tolv::core
