#pragma once

#include <vector>

#include <opencv2/core/types.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Reading order of the upright line rectangles of one page, as positions into
// `lines`: columns first (two-column articles, side-by-side panes), each read
// top to bottom, then left to right among neighbours of one line. A column is
// a run of at least two rows on each side of a vertical gap that no line
// crosses; a line spanning the gap (a title, a footer) ends the columns above
// it and is read between them and what follows. Rows of single lines keep the
// order of SortBoxes.
std::vector<int> ColumnReadingOrder(const std::vector<cv::Rect>& lines);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
