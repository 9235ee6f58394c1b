#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// The widest line the recogniser takes, in pixels at its input height: its
// working memory grows with the width, and wider lines are cut into pieces.
constexpr int kMaxRecognizerWidth = 2304;

// Whether `line` is wider than kMaxRecognizerWidth once scaled to `height`.
bool IsTooWide(const cv::Mat& line, int height);

// Cuts a line image into pieces that each fit kMaxRecognizerWidth at
// `height`, left to right, each cut at the emptiest column of the last quarter
// of its piece (a gap between characters where there is one). A line that
// fits comes back whole. The pieces share the line's pixels.
std::vector<cv::Mat> SplitWideLine(const cv::Mat& line, int height);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
