#include "pipeline/column_order.h"

#include <algorithm>
#include <numeric>

#include "pipeline/sorted_boxes.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

using Group = std::vector<int>;

// The lines as found, for the row order, and their cores, for the gaps:
// detected boxes carry a margin of about a fifth of their height that makes
// close lines and narrow gutters touch.
struct Lines {
  const std::vector<cv::Rect>& boxes;
  std::vector<cv::Rect> cores;
};

cv::Rect Core(const cv::Rect& box) {
  const int inset = std::min(box.height / 5, std::min(box.width, box.height) / 2 - 1);
  if (inset <= 0) return box;
  return {box.x + inset, box.y + inset, box.width - 2 * inset, box.height - 2 * inset};
}

// Splits `group` into runs along one axis wherever no line's extent
// [begin(r), end(r)) covers the space between two runs, in ascending order.
template <class Begin, class End>
std::vector<Group> SplitAtGaps(const std::vector<cv::Rect>& lines, Group group, Begin begin, End end) {
  std::sort(group.begin(), group.end(), [&](int a, int b) { return begin(lines[a]) < begin(lines[b]); });
  std::vector<Group> runs;
  int reach = 0;
  for (const int line : group) {
    if (runs.empty() || begin(lines[line]) >= reach) runs.emplace_back();
    runs.back().push_back(line);
    reach = runs.back().size() == 1 ? end(lines[line]) : std::max(reach, end(lines[line]));
  }
  return runs;
}

std::vector<Group> Rows(const Lines& lines, const Group& group) {
  return SplitAtGaps(
      lines.cores, group, [](const cv::Rect& r) { return r.y; },
      [](const cv::Rect& r) { return r.y + r.height; });
}

std::vector<Group> Columns(const Lines& lines, const Group& group) {
  return SplitAtGaps(
      lines.cores, group, [](const cv::Rect& r) { return r.x; },
      [](const cv::Rect& r) { return r.x + r.width; });
}

// The columns of `group` when it has a vertical gap with at least two columns
// of two rows or more beside it; words of one line spread over separate
// boxes, or a date beside a greeting, do not make columns.
std::vector<Group> TrueColumns(const Lines& lines, const Group& group) {
  std::vector<Group> columns = Columns(lines, group);
  const auto tall = std::count_if(columns.begin(), columns.end(),
                                  [&](const Group& column) { return Rows(lines, column).size() >= 2; });
  if (columns.size() < 2 || tall < 2) return {};
  return columns;
}

// The boxes' own order, for lines that form no columns.
Group RowOrder(const Lines& lines, const Group& group) {
  std::vector<DetBox> boxes;
  boxes.reserve(group.size());
  for (const int line : group) {
    const cv::Rect& r = lines.boxes[line];
    boxes.push_back({r.x, r.y, r.x + r.width, r.y, r.x + r.width, r.y + r.height, r.x, r.y + r.height});
  }
  Group order = group;
  SortBoxesWithClasses(boxes, order);
  return order;
}

void AppendInOrder(const Lines& lines, const Group& group, Group& out) {
  if (group.size() < 2) {
    out.insert(out.end(), group.begin(), group.end());
    return;
  }
  if (const std::vector<Group> columns = TrueColumns(lines, group); !columns.empty()) {
    for (const Group& column : columns) AppendInOrder(lines, column, out);
    return;
  }
  const std::vector<Group> rows = Rows(lines, group);
  if (rows.size() < 2) {
    const Group order = RowOrder(lines, group);
    out.insert(out.end(), order.begin(), order.end());
    return;
  }
  // Consecutive rows that share a column gap belong to one block of columns;
  // the group as a whole has none, so every block is smaller than it.
  Group block = rows.front();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    Group joined = block;
    joined.insert(joined.end(), rows[r].begin(), rows[r].end());
    if (!TrueColumns(lines, joined).empty()) {
      block = std::move(joined);
      continue;
    }
    AppendInOrder(lines, block, out);
    block = rows[r];
  }
  AppendInOrder(lines, block, out);
}

}  // namespace

std::vector<int> ColumnReadingOrder(const std::vector<cv::Rect>& lines) {
  Lines both{lines, {}};
  both.cores.reserve(lines.size());
  for (const cv::Rect& line : lines) both.cores.push_back(Core(line));
  Group all(lines.size());
  std::iota(all.begin(), all.end(), 0);
  Group order;
  order.reserve(lines.size());
  AppendInOrder(both, all, order);
  return order;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
