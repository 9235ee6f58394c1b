/*
 * Cuts lines too wide for the recogniser by walking from left to right and looking, near the end
 * of each full-width piece, for the column with the least grey contrast.
 */
#include "pipeline/wide_line.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// The widest piece, in the line's own pixels, that fits at `height`.
int PieceWidth(const cv::Mat& line, int height) {
  const double scale = static_cast<double>(height) / static_cast<double>(std::max(line.rows, 1));
  return std::max(1, static_cast<int>(static_cast<double>(kMaxRecognizerWidth) / scale));
}

// How much the column differs from blank: the spread of its grey values.
int ColumnInk(const cv::Mat& grey, int x) {
  double low = 0;
  double high = 0;
  cv::minMaxLoc(grey.col(x), &low, &high);
  return static_cast<int>(high - low);
}

}  // namespace

bool IsTooWide(const cv::Mat& line, int height) {
  return !line.empty() && line.cols > PieceWidth(line, height);
}

std::vector<cv::Mat> SplitWideLine(const cv::Mat& line, int height) {
  if (!IsTooWide(line, height)) return {line};
  cv::Mat grey;
  if (line.channels() == 1) {
    grey = line;
  } else {
    cv::cvtColor(line, grey, line.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  }
  const int piece_width = PieceWidth(line, height);
  std::vector<cv::Mat> pieces;
  int start = 0;
  while (line.cols - start > piece_width) {
    int cut = start + piece_width;
    int least = ColumnInk(grey, cut - 1);
    // For that width the search runs from column 4607 back to 3456 and stops early at a blank
    // column. Equal columns keep the rightmost cut, and the chosen column stays with the left
    // piece.
    for (int x = cut - 1; x >= start + piece_width * 3 / 4 && least > 0; --x) {
      if (const int ink = ColumnInk(grey, x); ink < least) {
        least = ink;
        cut = x + 1;
      }
    }
    pieces.push_back(line.colRange(start, cut));
    start = cut;
  }
  pieces.push_back(line.colRange(start, line.cols));
  return pieces;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
