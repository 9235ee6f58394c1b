#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "support/text_renderer.h"

namespace nuvesk::ocr::testing {

struct RenderedPage {
  cv::Mat image;  // BGR, black text on white
  std::vector<std::string> lines;
  std::vector<cv::Rect> ink;  // one per line
};

// Draws the lines one below the other, left-aligned at `margin`, baselines
// line_spacing times the pixel height apart, on a white page `width`
// pixels wide and as high as the lines need.
RenderedPage RenderPage(const TextRenderer& renderer, const std::vector<std::string>& lines, int width,
                        double line_spacing = 2.0, int margin = 40);

// Two pages side by side on one white page, the right one `gutter` pixels
// after the left: two columns, whose lines read left column first.
RenderedPage SideBySide(const RenderedPage& left, const RenderedPage& right, int gutter);

// The share of reference characters recognised right: 1 - (edit distance
// between the two texts in code points) / (reference length), at least 0.
// White space is left out of both texts first: line crops need not show it.
double CharacterAccuracy(const std::string& reference, const std::string& recognised);

// The number of reference characters (without white space).
std::size_t CharacterCount(const std::string& reference);

}  // namespace nuvesk::ocr::testing
