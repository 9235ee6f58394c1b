#include "pipeline/get_rotate_crop_image.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

using Box = std::array<int, 8>;

Box AxisBox(int left, int top, int width, int height) {
  return {left, top, left + width, top, left + width, top + height, left, top + height};
}

// A colour image whose every pixel differs from its neighbours.
cv::Mat PatternImage(int width, int height) {
  cv::Mat image(height, width, CV_8UC3);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      image.at<cv::Vec3b>(r, c) = cv::Vec3b(static_cast<uchar>(c * 7 + r), static_cast<uchar>(r * 5),
                                            static_cast<uchar>((c * 3) ^ r));
    }
  }
  return image;
}

double MeanAbsDifference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  const cv::Scalar mean = cv::mean(diff);
  return (mean[0] + mean[1] + mean[2]) / 3.0;
}

TEST(GetRotateCropImage, AxisParallelBoxIsCutUnchanged) {
  const cv::Mat src = PatternImage(160, 80);
  const cv::Mat before = src.clone();
  const cv::Mat crop = GetRotateCropImage(src, {10, 20, 110, 20, 110, 52, 10, 52});
  ASSERT_EQ(crop.size(), cv::Size(100, 32));
  EXPECT_EQ(crop.type(), src.type());
  EXPECT_EQ(cv::norm(crop, src(cv::Rect(10, 20, 100, 32)), cv::NORM_INF), 0.0);
  EXPECT_EQ(cv::norm(src, before, cv::NORM_INF), 0.0);
  EXPECT_NE(crop.data, src.data);
}

TEST(GetRotateCropImage, TurnsCropsAtLeastOneAndAHalfTimesAsTallAsWide) {
  struct Case {
    const char* name;
    int width;
    int height;
    cv::Size expected;
  };
  const Case cases[] = {
      {"ratio exactly 1.5 is tall", 20, 30, {30, 20}},
      {"just under 1.5 stays upright", 20, 29, {20, 29}},
      {"wide", 40, 10, {40, 10}},
  };
  const cv::Mat src = PatternImage(100, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat crop = GetRotateCropImage(src, AxisBox(5, 5, c.width, c.height));
    ASSERT_EQ(crop.size(), c.expected);
    const cv::Mat region = src(cv::Rect(5, 5, c.width, c.height));
    if (c.expected.width == c.width) {
      EXPECT_EQ(cv::norm(crop, region, cv::NORM_INF), 0.0);
    } else {
      // Turned counter-clockwise: the region's top-right pixel is now the
      // top-left one, and its left column reads along the bottom row.
      EXPECT_EQ(crop.at<cv::Vec3b>(0, 0), region.at<cv::Vec3b>(0, c.width - 1));
      EXPECT_EQ(crop.at<cv::Vec3b>(c.width - 1, 0), region.at<cv::Vec3b>(0, 0));
      EXPECT_EQ(crop.at<cv::Vec3b>(c.width - 1, c.height - 1), region.at<cv::Vec3b>(c.height - 1, 0));
    }
  }
}

TEST(GetRotateCropImage, MeasuresTheTopAndLeftEdges) {
  // The right edge (40) is longer than the left one (30).
  const Box box{10, 10, 110, 10, 110, 50, 10, 40};
  const cv::Mat src = PatternImage(160, 80);
  EXPECT_EQ(GetRotateCropImage(src, box).size(), cv::Size(100, 30));
  EXPECT_EQ(GetRotateCropImageToTargetHeight(src, box, 48, 1.0f, 0, 0.0f, false, 1.0f).size(),
            cv::Size(160, 48));
}

// Draws a line image rotated about its centre onto a larger grey canvas and
// returns the rotated corners in top-left, top-right, bottom-right,
// bottom-left order of the line.
struct RotatedLine {
  cv::Mat canvas;
  Box box;
};

RotatedLine DrawRotated(const cv::Mat& line, double degrees) {
  cv::Mat canvas(300, 300, line.type(), cv::Scalar::all(90));
  const cv::Point2f offset(150.0f - line.cols / 2.0f, 150.0f - line.rows / 2.0f);
  cv::Mat placed = canvas.clone();
  line.copyTo(placed(cv::Rect(cv::Point(offset), line.size())));
  cv::Mat mask = cv::Mat::zeros(canvas.size(), CV_8UC1);
  mask(cv::Rect(cv::Point(offset), line.size())).setTo(255);
  const cv::Mat rotation = cv::getRotationMatrix2D({150.0f, 150.0f}, degrees, 1.0);
  cv::Mat rotated;
  cv::Mat rotated_mask;
  cv::warpAffine(placed, rotated, rotation, canvas.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                 cv::Scalar::all(90));
  cv::warpAffine(mask, rotated_mask, rotation, canvas.size(), cv::INTER_NEAREST);
  rotated.copyTo(canvas, rotated_mask);

  const std::array<cv::Point2f, 4> corners{offset, offset + cv::Point2f(line.cols, 0),
                                           offset + cv::Point2f(line.cols, line.rows),
                                           offset + cv::Point2f(0, line.rows)};
  Box box{};
  for (std::size_t i = 0; i < 4; ++i) {
    const cv::Mat p = rotation * cv::Mat(cv::Vec3d(corners[i].x, corners[i].y, 1.0));
    box[2 * i] = static_cast<int>(std::lround(p.at<double>(0)));
    box[2 * i + 1] = static_cast<int>(std::lround(p.at<double>(1)));
  }
  return {canvas, box};
}

cv::Mat StripedLine() {
  // Bright bars of growing width on dark ground, so a mirrored or
  // upside-down crop differs from the original.
  cv::Mat line(30, 120, CV_8UC3, cv::Scalar::all(20));
  int x = 4;
  for (int width = 2; x + width < 116; width += 2) {
    cv::rectangle(line, cv::Rect(x, 4, width, 22), cv::Scalar(230, 200, 170), cv::FILLED);
    x += width + 5;
  }
  return line;
}

TEST(GetRotateCropImage, CutsARotatedLineUpright) {
  const cv::Mat line = StripedLine();
  struct Case {
    const char* name;
    double degrees;
  };
  // Positive angles turn counter-clockwise on screen; -90 writes the line
  // top to bottom, which the crop turns back to read left to right.
  const Case cases[] = {{"20 degrees", 20}, {"-35 degrees", -35}, {"written downwards", -90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RotatedLine drawn = DrawRotated(line, c.degrees);
    const cv::Mat crop = GetRotateCropImage(drawn.canvas, drawn.box);
    ASSERT_NEAR(crop.cols, line.cols, 1);
    ASSERT_NEAR(crop.rows, line.rows, 1);
    cv::Mat resized;
    cv::resize(crop, resized, line.size());
    EXPECT_LT(MeanAbsDifference(resized, line), 25.0);
    cv::Mat mirrored;
    cv::flip(line, mirrored, 1);
    EXPECT_GT(MeanAbsDifference(resized, mirrored), 40.0);
  }
}

// A line's box grows along the line by the share of its thickness at both
// ends, and stays within the image.
TEST(LengthenLine, GrowsTheBoxAlongItsLineWithinTheImage) {
  struct Case {
    const char* name;
    Box box;
    float share;
    Box expected;
  };
  const cv::Size image(200, 150);
  const Case cases[] = {
      {"across", AxisBox(40, 50, 100, 20), 0.25f, AxisBox(35, 50, 110, 20)},
      {"no share", AxisBox(40, 50, 100, 20), 0.0f, AxisBox(40, 50, 100, 20)},
      // At least 1.5 times as tall as wide: the line runs down the box.
      {"down", AxisBox(40, 20, 20, 100), 0.5f, AxisBox(40, 10, 20, 120)},
      {"kept in the image", AxisBox(4, 50, 190, 20), 0.5f, AxisBox(0, 50, 200, 20)},
      // Along the top edge, whatever its slant: (80, 60) and (0, 0) scaled to
      // 5 pixels are (4, 3).
      {"slanted", {20, 20, 100, 80, 88, 96, 8, 36}, 0.25f, {16, 17, 104, 83, 92, 99, 4, 33}},
      {"no height", {40, 50, 140, 50, 140, 50, 40, 50}, 0.25f, {40, 50, 140, 50, 140, 50, 40, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LengthenLine(c.box, c.share, image), c.expected);
  }
}

// A white page with a dark line of text [50, 200) x [40, 60) and whatever
// marks a case adds; the box is the line's.
TEST(CutLineReachingInk, ReachesPastTheBoxOnlyAsFarAsInkRuns) {
  struct Case {
    const char* name;
    std::vector<cv::Rect> marks;
    float share;
    int expected_width;
  };
  const Case cases[] = {
      {"blank past the box", {}, 0.5f, 150},
      {"no share", {cv::Rect(196, 50, 10, 6)}, 0.0f, 150},
      // Ink on to column 205, one blank column kept.
      {"a mark the box ends in", {cv::Rect(196, 50, 10, 6)}, 0.5f, 157},
      {"a mark the box starts in", {cv::Rect(44, 50, 10, 6)}, 0.5f, 157},
      // At most half the line's height, 10 columns, at each end.
      {"ink on past the limit", {cv::Rect(190, 45, 100, 5)}, 0.5f, 160},
      // A blank column ends the reach: the second mark is not reached.
      {"a gap before the next mark", {cv::Rect(196, 50, 6, 6), cv::Rect(204, 50, 4, 6)}, 0.5f, 153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat page(100, 300, CV_8UC3, cv::Scalar::all(255));
    page(cv::Rect(50, 44, 150, 12)).setTo(cv::Scalar::all(20));
    for (const cv::Rect& mark : c.marks) page(mark).setTo(cv::Scalar::all(20));
    const cv::Mat cut = CutLineReachingInk(page, AxisBox(50, 40, 150, 20), c.share);
    EXPECT_EQ(cut.rows, 20);
    EXPECT_EQ(cut.cols, c.expected_width);
    cv::Mat inverted;
    cv::bitwise_not(page, inverted);
    EXPECT_EQ(CutLineReachingInk(inverted, AxisBox(50, 40, 150, 20), c.share).cols, c.expected_width)
        << "light on dark";
  }
}

// A line down a tall box reaches past its bottom end, which its cut turns to
// the right.
TEST(CutLineReachingInk, ReachesAlongALineDownATallBox) {
  cv::Mat page(300, 100, CV_8UC1, cv::Scalar(255));
  page(cv::Rect(44, 50, 12, 150)).setTo(20);
  page(cv::Rect(46, 196, 6, 10)).setTo(20);
  const cv::Mat cut = CutLineReachingInk(page, AxisBox(40, 50, 20, 150), 0.5f);
  ASSERT_EQ(cut.size(), cv::Size(157, 20));
  EXPECT_LT(cut.at<uchar>(12, 153), 128);
  EXPECT_GT(cut.at<uchar>(12, 156), 128);
}

// A black image with the box's area white, so the warped text region shows
// as white.
cv::Mat WhiteBoxOnBlack(cv::Size size, const Box& box) {
  cv::Mat src = cv::Mat::zeros(size, CV_8UC1);
  src(cv::Rect(cv::Point(box[0], box[1]), cv::Point(box[4], box[5]))).setTo(255);
  return src;
}

// The first and one-past-last index along a profile that is white (over 200).
std::pair<int, int> WhiteSpan(const cv::Mat& profile) {
  int first = -1;
  int last = -1;
  for (int i = 0; i < static_cast<int>(profile.total()); ++i) {
    if (profile.at<uchar>(i) > 200) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last + 1};
}

TEST(GetRotateCropImageToTargetHeight, ScalesToTheTargetHeightWithMargins) {
  struct Case {
    const char* name;
    Box box;
    int expand_h;
    float expand_w;
    bool rotate;
    cv::Size expected;
    std::pair<int, int> columns;  // white span along the middle row
    std::pair<int, int> rows;     // white span along the middle column
  };
  const Case cases[] = {
      {"wide box doubled", AxisBox(50, 100, 200, 24), 0, 0.0f, false, {400, 48}, {0, 400}, {0, 48}},
      {"margins of 7 columns", AxisBox(50, 100, 200, 24), 0, 0.15f, false, {414, 48}, {7, 407}, {0, 48}},
      {"margin of 7.68 columns truncated",
       AxisBox(50, 100, 200, 24),
       0,
       0.16f,
       false,
       {414, 48},
       {7, 407},
       {0, 48}},
      {"margins of 2 rows", AxisBox(50, 100, 200, 24), 2, 0.0f, false, {400, 48}, {0, 400}, {2, 46}},
      // s = 200 / 48 = 4.1666665, 24 / s = 5.76 truncated.
      {"tall box squeezed", AxisBox(100, 20, 24, 200), 0, 0.0f, false, {5, 48}, {0, 5}, {0, 48}},
      {"tall box turned", AxisBox(100, 20, 24, 200), 0, 0.0f, true, {400, 48}, {0, 400}, {0, 48}},
      {"tall box turned with margins",
       AxisBox(100, 20, 24, 200),
       2,
       0.15f,
       true,
       {414, 48},
       {7, 407},
       {2, 46}},
      {"wide box never turns", AxisBox(50, 100, 200, 24), 0, 0.0f, true, {400, 48}, {0, 400}, {0, 48}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat src = WhiteBoxOnBlack({320, 260}, c.box);
    const cv::Mat crop =
        GetRotateCropImageToTargetHeight(src, c.box, 48, 1.0f, c.expand_h, c.expand_w, c.rotate, 1.0f);
    ASSERT_EQ(crop.size(), c.expected);
    EXPECT_EQ(crop.type(), src.type());
    const auto columns = WhiteSpan(crop.row(crop.rows / 2));
    const auto rows = WhiteSpan(crop.col(crop.cols / 2).clone());
    EXPECT_NEAR(columns.first, c.columns.first, 1);
    EXPECT_NEAR(columns.second, c.columns.second, 1);
    EXPECT_NEAR(rows.first, c.rows.first, 1);
    EXPECT_NEAR(rows.second, c.rows.second, 1);
  }
}

TEST(GetRotateCropImageToTargetHeight, TurnsTallCropsCounterClockwise) {
  // Mark the box's top-left corner area: after turning it is at the
  // bottom-left of the result, the left column reading left to right.
  cv::Mat src(260, 320, CV_8UC3, cv::Scalar::all(0));
  src(cv::Rect(100, 20, 24, 200)).setTo(cv::Scalar::all(255));
  src(cv::Rect(100, 20, 12, 20)).setTo(cv::Scalar(0, 0, 255));
  const cv::Mat crop =
      GetRotateCropImageToTargetHeight(src, AxisBox(100, 20, 24, 200), 48, 1.0f, 0, 0.0f, true, 1.0f);
  ASSERT_EQ(crop.size(), cv::Size(400, 48));
  EXPECT_EQ(crop.at<cv::Vec3b>(40, 10), cv::Vec3b(0, 0, 255));
  EXPECT_EQ(crop.at<cv::Vec3b>(8, 10), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(crop.at<cv::Vec3b>(40, 390), cv::Vec3b(255, 255, 255));
}

TEST(GetRotateCropImageToTargetHeight, FillsWhatLiesOutsideTheImageWith127) {
  const cv::Mat src(100, 100, CV_8UC3, cv::Scalar::all(255));
  // The box's right half lies past the right edge.
  const cv::Mat crop =
      GetRotateCropImageToTargetHeight(src, AxisBox(60, 40, 80, 24), 48, 1.0f, 0, 0.0f, false, 1.0f);
  ASSERT_EQ(crop.size(), cv::Size(160, 48));
  EXPECT_EQ(crop.at<cv::Vec3b>(24, 20), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(crop.at<cv::Vec3b>(24, 140), cv::Vec3b(127, 127, 127));
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
