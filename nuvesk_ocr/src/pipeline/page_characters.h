#pragma once

#include <optional>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// What a page's marks tell of its characters before any model runs.
struct PageCharacters {
  // Their typical height in pixels: the median of the longer sides of the
  // compact marks that stand out from the background. Latin text gives its
  // lower-case letters' height, about half its font size; Chinese text
  // about nine tenths of its font size.
  float height = 0.0f;
  // True when the page's lines plainly run across it: rows without ink
  // (between lines) are at least kAcrossShare times as common as columns
  // without ink. Pages turned a quarter, vertical writing and pages whose
  // lines or characters stand in a grid give false.
  bool lines_across = false;
};

// Judges a page (8-bit, one, three or four channels). Nothing when it shows
// fewer than kLeastMarks compact marks (a word, a picture without text) or
// is not 8-bit.
std::optional<PageCharacters> JudgePageCharacters(const cv::Mat& image);

inline constexpr int kLeastMarks = 8;
inline constexpr double kAcrossShare = 1.5;

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
