#pragma once

// The pages a recogniser is calibrated on: its own lines of text, drawn with
// the Chinese and Latin fonts the tests use at several sizes, each page also
// in a scanner's look. They are not the benchmark's pages, so that the
// benchmark measures the quantised recogniser on text it was not tuned to.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::tools {

struct CalibrationPage {
  cv::Mat image;
  std::vector<std::string> lines;  // in reading order
};

// Pages of five lines each. Lines with any byte outside ASCII are drawn with
// the CJK fonts, the others with the Latin fonts; every font and size gets
// the next five lines of its script, from the first again at the end.
// Throws std::runtime_error when a font cannot be loaded or a script has
// fewer than five lines.
std::vector<CalibrationPage> DrawCalibrationPages(const std::vector<std::string>& lines);

}  // namespace nuvesk::ocr::tools
