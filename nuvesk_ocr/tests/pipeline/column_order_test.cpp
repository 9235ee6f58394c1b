/*
 * Checks the order in which ColumnReadingOrder reads the boxes of a page. A page is a list of
 * boxes labelled with letters, and ReadingOrder turns the returned indices back into a string of
 * those letters, so a case is a layout beside the string it should give. One test goes through
 * fixed layouts, the other through generated boxes where completeness counts and not the order.
 */
#include "pipeline/column_order.h"

#include <algorithm>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// A line of the page, named by the letter it stands for.
struct Line {
  char name;
  cv::Rect box;
};

// ColumnReadingOrder gets the bare boxes and answers with positions in that list. Positions 1, 0,
// 2 for the boxes b, a, c read "abc".
std::string ReadingOrder(const std::vector<Line>& lines) {
  std::vector<cv::Rect> boxes;
  for (const Line& line : lines) boxes.push_back(line.box);
  std::string names;
  for (const int i : ColumnReadingOrder(boxes)) names += lines[static_cast<std::size_t>(i)].name;
  return names;
}

// Rows 40 apart, 30 high (with the detector's margin they nearly touch).
cv::Rect Row(int row, int x, int width) { return {x, 100 + 40 * row, width, 34}; }

TEST(ColumnReadingOrder, ReadsColumnsOneAfterTheOther) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::string order;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"one column", {{'b', Row(1, 0, 500)}, {'a', Row(0, 0, 480)}, {'c', Row(2, 0, 200)}}, "abc"},
      {"two columns with rows side by side",
       {{'a', Row(0, 0, 400)},
        {'d', Row(0, 450, 400)},
        {'b', Row(1, 0, 400)},
        {'e', Row(1, 450, 400)},
        {'c', Row(2, 0, 300)},
        {'f', Row(2, 450, 100)}},
       "abcdef"},
      {"a title across both columns, a footer below them",
       {{'T', Row(0, 0, 850)},
        {'a', Row(1, 0, 400)},
        {'c', Row(1, 450, 400)},
        {'b', Row(2, 0, 400)},
        {'d', Row(2, 450, 400)},
        {'F', Row(3, 0, 850)}},
       "TabcdF"},
      {"columns, a paragraph across, columns again",
       {{'a', Row(0, 0, 400)},
        {'c', Row(0, 450, 400)},
        {'b', Row(1, 0, 400)},
        {'d', Row(1, 450, 400)},
        {'P', Row(2, 0, 850)},
        {'e', Row(3, 0, 400)},
        {'g', Row(3, 450, 400)},
        {'f', Row(4, 0, 400)},
        {'h', Row(4, 450, 400)}},
       "abcdPefgh"},
      {"a shorter right pane",
       {{'a', Row(0, 0, 400)},
        {'d', Row(0, 450, 400)},
        {'b', Row(1, 0, 400)},
        {'e', Row(1, 450, 400)},
        {'c', Row(2, 0, 400)}},
       "abcde"},
      // Words of one line in separate boxes, and a date beside a greeting,
      // are no columns: they keep the row order.
      {"one line in two boxes between whole lines",
       {{'a', Row(0, 0, 850)}, {'c', Row(1, 500, 300)}, {'b', Row(1, 0, 300)}, {'d', Row(2, 0, 850)}},
       "abcd"},
      {"a date at the right above a greeting at the left",
       {{'g', Row(1, 0, 200)}, {'D', Row(0, 600, 200)}, {'t', Row(2, 0, 850)}},
       "Dgt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadingOrder(c.lines), c.order);
  }
}

TEST(ColumnReadingOrder, GivesEveryLineOnceWhateverTheLayout) {
  // Overlapping, staggered and degenerate boxes.
  std::vector<Line> lines;
  // Heights run from 0 to 4, so i = 0, 5, 10 and so on give boxes without area, while widths are
  // at least 10. The names are 30 consecutive characters from A on, all different.
  for (int i = 0; i < 30; ++i) {
    lines.push_back(
        {static_cast<char>('A' + i), {(i * 37) % 500, (i * 53) % 300, 10 + (i * 17) % 200, i % 5}});
  }
  // Sorting removes the order and leaves a string that shows a dropped or repeated line. The
  // expected string is ascending already, because the names were handed out in rising order.
  std::string order = ReadingOrder(lines);
  std::sort(order.begin(), order.end());
  std::string expected;
  for (const Line& line : lines) expected += line.name;
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
