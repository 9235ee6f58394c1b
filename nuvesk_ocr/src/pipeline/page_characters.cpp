#include "pipeline/page_characters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// Larger pages are judged at this many pixels: the marks keep their
// proportions, and the estimate costs a millisecond or two whatever the page.
constexpr double kMostPixels = 2.0e6;
// Marks smaller than this are grain or punctuation.
constexpr int kLeastArea = 8;
constexpr int kLeastSide = 4;
// Longer marks are strokes (l, 一) or letters run together; sparser ones are
// frames and rules.
constexpr int kMostElongation = 4;
constexpr double kLeastFill = 0.1;
// Ink is taken a quarter of the way from the background-ink threshold
// towards the ink: a blurred page's letters then stay apart.
constexpr double kInkShare = 0.25;

cv::Mat Grey(const cv::Mat& image) {
  cv::Mat grey;
  switch (image.channels()) {
    case 1:
      return image;
    case 3:
      cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
      return grey;
    case 4:
      cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
      return grey;
    default:
      return {};
  }
}

// 255 where the page has ink: dark marks on a light page or light marks on
// a dark one, whichever covers less.
cv::Mat Ink(const cv::Mat& grey) {
  cv::Mat dark;
  const double threshold = cv::threshold(grey, dark, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  const bool dark_ink = 2 * static_cast<std::size_t>(cv::countNonZero(dark)) <= grey.total();
  cv::Mat ink;
  if (dark_ink) {
    cv::threshold(grey, ink, threshold * (1.0 - kInkShare), 255, cv::THRESH_BINARY_INV);
  } else {
    cv::threshold(grey, ink, threshold + (255.0 - threshold) * kInkShare, 255, cv::THRESH_BINARY);
  }
  return ink;
}

// The share of the rows (along_rows) or columns of `ink` that hold next to no
// ink: at most one pixel in 200 of their length, so that stray grain does
// not fill a gap.
double EmptyShare(const cv::Mat& ink, bool along_rows) {
  cv::Mat sums;
  cv::reduce(ink, sums, along_rows ? 1 : 0, cv::REDUCE_SUM, CV_32S);
  const int length = along_rows ? ink.cols : ink.rows;
  const int most = 255 * std::max(1, length / 200);
  const int lines = static_cast<int>(sums.total());
  int empty = 0;
  for (int i = 0; i < lines; ++i) empty += sums.at<int>(i) <= most ? 1 : 0;
  return lines == 0 ? 0.0 : static_cast<double>(empty) / lines;
}

bool LinesRunAcross(const cv::Mat& ink) {
  const cv::Mat inked = ink(cv::boundingRect(ink));
  const double rows = EmptyShare(inked, true);
  const double columns = EmptyShare(inked, false);
  return rows > 0.0 && rows >= kAcrossShare * columns;
}

}  // namespace

std::optional<PageCharacters> JudgePageCharacters(const cv::Mat& image) {
  if (image.empty() || image.depth() != CV_8U) return std::nullopt;
  // Reduced first, so that a large page costs no full-size copy.
  double shrink = 1.0;
  cv::Mat reduced = image;
  if (static_cast<double>(image.total()) > kMostPixels) {
    shrink = std::sqrt(kMostPixels / static_cast<double>(image.total()));
    cv::resize(image, reduced, cv::Size(), shrink, shrink, cv::INTER_AREA);
  }
  const cv::Mat grey = Grey(reduced);
  if (grey.empty()) return std::nullopt;

  const cv::Mat ink = Ink(grey);
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
  std::vector<int> heights;
  for (int i = 1; i < count; ++i) {
    const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
    const int height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    const int area = stats.at<int>(i, cv::CC_STAT_AREA);
    const int longer = std::max(width, height);
    const int shorter = std::min(width, height);
    if (area < kLeastArea || longer < kLeastSide || longer > kMostElongation * shorter ||
        area < kLeastFill * width * height) {
      continue;
    }
    heights.push_back(longer);
  }
  if (heights.size() < static_cast<std::size_t>(kLeastMarks)) return std::nullopt;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return PageCharacters{static_cast<float>(*middle / shrink), LinesRunAcross(ink)};
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
