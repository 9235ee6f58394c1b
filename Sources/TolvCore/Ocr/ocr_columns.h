#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tolv::core {

// An upright box in image pixels, y growing downwards.
struct OcrBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// Splits a page's lines into the parts that are read one after the other:
// each column of a two-column article or of side-by-side panes, and between
// them the lines that span the gap (a title, a footer). A column is a run of
// at least two rows on each side of a vertical gap that no line crosses; words
// of one line in separate boxes make no columns. The parts are given as
// positions into `boxes`, in reading order; within a part the positions are
// ascending and their order is left to the caller.
std::vector<std::vector<std::size_t>> ocrReadingParts(std::span<const OcrBox> boxes);

}  // namespace tolv::core
