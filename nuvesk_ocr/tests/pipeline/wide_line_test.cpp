#include "pipeline/wide_line.h"

#include <gtest/gtest.h>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

TEST(SplitWideLine, CutsALineIntoPiecesTheRecogniserTakesAtGaps) {
  // 10 rows at recogniser height 48: a piece is at most 2304 * 10 / 48 = 480
  // columns. Ink in blocks of 50 columns with gaps of 10 between them.
  cv::Mat line(10, 3000, CV_8UC3, cv::Scalar::all(255));
  for (int x = 0; x < line.cols; x += 60)
    line.colRange(x, std::min(x + 50, line.cols)).setTo(cv::Scalar::all(0));
  ASSERT_TRUE(IsTooWide(line, 48));
  const std::vector<cv::Mat> pieces = SplitWideLine(line, 48);
  ASSERT_GE(pieces.size(), 7u);
  int covered = 0;
  for (const cv::Mat& piece : pieces) {
    EXPECT_FALSE(IsTooWide(piece, 48));
    EXPECT_EQ(piece.rows, 10);
    // Each piece shares the line's pixels and starts where the last ended.
    EXPECT_EQ(piece.data, line.data + 3 * covered);
    covered += piece.cols;
    // Cuts fall in the gaps: no block of ink [60k, 60k + 50) is split.
    EXPECT_TRUE(covered % 60 == 0 || covered % 60 >= 50) << covered;
  }
  EXPECT_EQ(covered, line.cols);
}

TEST(SplitWideLine, LeavesLinesThatFitWhole) {
  const cv::Mat line(48, 2304, CV_8UC1, cv::Scalar(255));
  EXPECT_FALSE(IsTooWide(line, 48));
  const std::vector<cv::Mat> pieces = SplitWideLine(line, 48);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].size(), line.size());
  EXPECT_FALSE(IsTooWide(cv::Mat(), 48));
  // Without ink anywhere, pieces are as wide as they may be.
  EXPECT_EQ(SplitWideLine(cv::Mat(1, 100, CV_8UC1, cv::Scalar(255)), 48).size(), 3u);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
