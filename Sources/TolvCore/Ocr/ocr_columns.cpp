#include "TolvCore/Ocr/ocr_columns.h"

#include <algorithm>
#include <numeric>

namespace tolv::core {
namespace {

using Part = std::vector<std::size_t>;

struct Extent {
  double begin = 0;
  double end = 0;
};

// A line's core: detected boxes carry a margin of about a fifth of their
// height that makes close lines and narrow gutters touch.
OcrBox core(const OcrBox& box) {
  const double inset = std::min(box.h / 5, std::min(box.w, box.h) / 2);
  return {box.x + inset, box.y + inset, box.w - 2 * inset, box.h - 2 * inset};
}

// Splits `part` into runs along one axis wherever no extent covers the space
// between two runs, in ascending order.
template <class ExtentOf>
std::vector<Part> splitAtGaps(std::span<const OcrBox> cores, Part part, ExtentOf extentOf) {
  std::stable_sort(part.begin(), part.end(), [&](std::size_t a, std::size_t b) {
    return extentOf(cores[a]).begin < extentOf(cores[b]).begin;
  });
  std::vector<Part> runs;
  double reach = 0;
  for (const std::size_t line : part) {
    const Extent extent = extentOf(cores[line]);
    if (runs.empty() || extent.begin > reach) {
      runs.emplace_back();
      reach = extent.end;
    }
    runs.back().push_back(line);
    reach = std::max(reach, extent.end);
  }
  for (Part& run : runs) std::sort(run.begin(), run.end());
  return runs;
}

std::vector<Part> rows(std::span<const OcrBox> cores, const Part& part) {
  return splitAtGaps(cores, part, [](const OcrBox& b) { return Extent{b.y, b.y + b.h}; });
}

// The columns of `part`, or none when it has no gap with two columns of two
// rows or more beside it.
std::vector<Part> trueColumns(std::span<const OcrBox> cores, const Part& part) {
  std::vector<Part> columns = splitAtGaps(cores, part, [](const OcrBox& b) {
    return Extent{b.x, b.x + b.w};
  });
  const auto tall = std::count_if(columns.begin(), columns.end(),
                                  [&](const Part& column) { return rows(cores, column).size() >= 2; });
  if (columns.size() < 2 || tall < 2) return {};
  return columns;
}

void appendParts(std::span<const OcrBox> cores, const Part& part, std::vector<Part>& out) {
  if (const std::vector<Part> columns = trueColumns(cores, part); !columns.empty()) {
    for (const Part& column : columns) appendParts(cores, column, out);
    return;
  }
  const std::vector<Part> partRows = rows(cores, part);
  if (partRows.size() < 2) {
    out.push_back(part);
    return;
  }
  // Consecutive rows that share a column gap form one block of columns; the
  // part as a whole has none, so every block is smaller than it.
  Part block = partRows.front();
  for (std::size_t r = 1; r < partRows.size(); ++r) {
    Part joined = block;
    joined.insert(joined.end(), partRows[r].begin(), partRows[r].end());
    if (!trueColumns(cores, joined).empty()) {
      block = std::move(joined);
      continue;
    }
    appendParts(cores, block, out);
    block = partRows[r];
  }
  appendParts(cores, block, out);
}

}  // namespace

std::vector<std::vector<std::size_t>> ocrReadingParts(std::span<const OcrBox> boxes) {
  std::vector<OcrBox> cores;
  cores.reserve(boxes.size());
  for (const OcrBox& box : boxes) cores.push_back(core(box));
  std::vector<Part> parts;
  if (boxes.empty()) return parts;
  Part all(boxes.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  appendParts(cores, all, parts);
  for (Part& part : parts) std::sort(part.begin(), part.end());
  return parts;
}

}  // namespace tolv::core
