/*
 * Checks how a text bitmap and its probability map become four-cornered boxes, and how those boxes
 * are carried to image size. The early tests run the whole path on drawn blobs: contour, smallest
 * enclosing rectangle, score, enlargement, then scaling to the probability map. The middle ones
 * call the single steps with values worked out by hand, and the last ones cover the class vote
 * that can accompany a score. Many expected values depend on contours running through pixel
 * centres, which makes a blob 20 pixels wide measure 19.
 */
#include "pipeline/post_processor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// A bitmap with the given pixel rectangles (inclusive columns and rows) set,
// and a probability map that is 1 on them and 0 elsewhere.
struct Maps {
  cv::Mat pred;
  cv::Mat bitmap;
};

// The size is width first, so {64, 32} makes 32 rows of 64 columns. Each blob must lie inside it,
// since taking a part of a matrix beyond its edges throws. With no blobs both maps stay zero.
Maps MapsWithBlobs(cv::Size size, const std::vector<cv::Rect>& blobs) {
  Maps maps{cv::Mat::zeros(size, CV_32FC1), cv::Mat::zeros(size, CV_8UC1)};
  for (const auto& blob : blobs) {
    maps.bitmap(blob).setTo(255);
    maps.pred(blob).setTo(1.0f);
  }
  return maps;
}

TEST(PostProcessor, FindsTheEnlargedBoxOfARectangularBlob) {
  struct Case {
    const char* name;
    std::string score_mode;
  };
  const Case cases[] = {{"polygon score", "slow"}, {"fast score", "fast"}};
  // Pixels 10..29 x 10..19: distance 19 * 9 * 1.5 / 56 = 4.58, rounded by
  // the offset to whole pixels.
  const Maps maps = MapsWithBlobs({64, 32}, {cv::Rect(10, 10, 20, 10)});
  // The offset of 4.58 becomes 5, so columns 10..29 grow to 5..34 and rows 10..19 to 5..24. Bitmap
  // and probability map are of one size here, so no scaling enters the result. On a filled
  // rectangle both score modes must agree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IntBoxList boxes =
        PostProcessor().BoxesFromBitmap(maps.pred, maps.bitmap, 0.6f, 1.5f, c.score_mode);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (IntBox{{5, 5}, {34, 5}, {34, 24}, {5, 24}}));
  }
}

TEST(PostProcessor, EmptyBitmapGivesNoBoxes) {
  const Maps maps = MapsWithBlobs({32, 32}, {});
  // With a threshold of 0 no score could reject a box, so the empty result comes from finding no
  // contours.
  EXPECT_TRUE(PostProcessor().BoxesFromBitmap(maps.pred, maps.bitmap, 0.0f, 1.5f, "slow").empty());
}

TEST(PostProcessor, AppliesTheSizeLimitsBeforeAndAfterEnlargement) {
  struct Case {
    const char* name;
    cv::Rect blob;
    float unclip_ratio;
    std::size_t boxes;
  };
  // The blobs score 1 against a threshold of 0.5, so size alone decides. In the second case the
  // corners span 2 by 1: a ratio of 10 gives a distance of 2 * 10 / 6 = 3.33, which would pass the
  // later limit of 5, so the box has to be dropped before enlargement.
  const Case cases[] = {
      // Corner pixels 3 apart: the mini box's longer side is exactly 3.
      {"longer side 3 is kept", cv::Rect(4, 4, 4, 2), 4.0f, 1},
      // Longer side 2, although the enlargement would make it large.
      {"longer side 2 is skipped", cv::Rect(4, 4, 3, 2), 10.0f, 0},
      // Corners 3 apart grow by 0.75 * ratio on each side, rounded to whole
      // pixels: to exactly 5, or to 4.
      {"enlarged to 5 is kept", cv::Rect(10, 10, 4, 4), 4.0f / 3.0f, 1},
      {"enlarged to 4 is dropped", cv::Rect(10, 10, 4, 4), 2.0f / 3.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Maps maps = MapsWithBlobs({32, 32}, {c.blob});
    EXPECT_EQ(PostProcessor().BoxesFromBitmap(maps.pred, maps.bitmap, 0.5f, c.unclip_ratio, "slow").size(),
              c.boxes);
  }
}

TEST(PostProcessor, ScoreEqualToTheThresholdPasses) {
  struct Case {
    const char* name;
    std::string score_mode;
    float threshold;
    std::size_t boxes;
  };
  // 0.5 is exact in binary, and nextafter gives the very next float above it, so these cases tell
  // "at least" from "greater than" without a tolerance.
  const Case cases[] = {
      {"polygon score equal", "slow", 0.5f, 1},
      {"polygon score just below", "slow", std::nextafter(0.5f, 1.0f), 0},
      {"fast score equal", "fast", 0.5f, 1},
      {"fast score just below", "fast", std::nextafter(0.5f, 1.0f), 0},
  };
  Maps maps = MapsWithBlobs({32, 32}, {cv::Rect(5, 5, 12, 8)});
  // The whole map is overwritten, background included, so the average is exactly 0.5 whichever
  // pixels a score mode takes in.
  maps.pred.setTo(0.5f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PostProcessor().BoxesFromBitmap(maps.pred, maps.bitmap, c.threshold, 1.5f, c.score_mode).size(),
              c.boxes);
  }
}

TEST(PostProcessor, OnlyTheExactSlowModeScoresThePolygon) {
  // A right triangle: its polygon is all text, but half of its minimum-area
  // rectangle is not, so only the polygon score clears 0.9.
  Maps maps{cv::Mat::zeros(64, 64, CV_32FC1), cv::Mat::zeros(64, 64, CV_8UC1)};
  const std::vector<std::vector<cv::Point>> triangle{{{5, 5}, {45, 5}, {5, 45}}};
  cv::fillPoly(maps.bitmap, triangle, cv::Scalar(255));
  maps.pred.setTo(1.0f, maps.bitmap);
  struct Case {
    std::string score_mode;
    std::size_t boxes;
  };
  // The rectangle around the triangle has twice its area, so its average is near 0.5 while the
  // polygon's is 1. A mode that differs in case or by a trailing space is not refused: it gets the
  // rectangle score and loses the box.
  const Case cases[] = {{"slow", 1}, {"Slow", 0}, {"slow ", 0}, {"fast", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("score mode '" + c.score_mode + "'");
    EXPECT_EQ(PostProcessor().BoxesFromBitmap(maps.pred, maps.bitmap, 0.9f, 1.5f, c.score_mode).size(),
              c.boxes);
  }
}

TEST(PostProcessor, LooksAtNoMoreThanAThousandContours) {
  std::vector<cv::Rect> blobs;
  for (int row = 0; row < 34; ++row) {
    // Blobs of 6 pixels every 10 have corners 5 apart and grow by 25 * 1.5 / 20 = 1.875, rounded
    // to 2. Neighbours therefore keep separate boxes, and each blob is large enough to pass both
    // size limits, so a missing box can be due to the contour limit alone.
    for (int col = 0; col < 30; ++col) blobs.emplace_back(col * 10 + 2, row * 10 + 2, 6, 6);
  }
  // 34 * 30 gives 1020 blobs. With 1000 or fewer, the loop over skipped contours below would check
  // nothing.
  ASSERT_GT(blobs.size(), 1000u);
  const Maps maps = MapsWithBlobs({300, 340}, blobs);
  const IntBoxList boxes = PostProcessor().BoxesFromBitmap(maps.pred, maps.bitmap, 0.5f, 1.5f, "fast");
  ASSERT_EQ(boxes.size(), 1000u);

  // The contour search's own order decides which are left out.
  std::vector<std::vector<cv::Point>> contours;
  // This search has to list the contours in the same order as the one under test, or the positions
  // from 1000 on would name other blobs.
  cv::findContours(maps.bitmap.clone(), contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  for (std::size_t i = 1000; i < contours.size(); ++i) {
    const cv::Rect skipped = cv::boundingRect(contours[i]);
    for (const auto& box : boxes) {
      // Corners 0 and 2 are opposite, so their middle is the box's centre. Growth is equal on all
      // sides, which keeps the centre within its own blob: columns 2..7 become 0..9, with centre
      // 4.
      const cv::Point centre((box[0][0] + box[2][0]) / 2, (box[0][1] + box[2][1]) / 2);
      EXPECT_FALSE(skipped.contains(centre)) << "contour " << i << " was considered";
    }
  }
}

TEST(PostProcessor, CarriesCornersToTheProbabilityMapRoundingAndClamping) {
  // Bitmap 32 x 16, map 80 x 40: a factor of 2.5 both ways. Corners 6 x 6
  // grow by 3 on every side (ratio 2).
  const Maps small = MapsWithBlobs({32, 16}, {cv::Rect(0, 5, 7, 7), cv::Rect(25, 5, 7, 7)});
  // The map is 1 everywhere, so the score passes wherever the contour falls on this larger map.
  const cv::Mat pred = cv::Mat::ones(40, 80, CV_32FC1);
  IntBoxList boxes = PostProcessor().BoxesFromBitmap(pred, small.bitmap, 0.5f, 2.0f, "fast");
  ASSERT_EQ(boxes.size(), 2u);
  // The order of the contours is not what is tested; sorting puts the box with the smaller first x
  // in front. The 22.5 that becomes 23 also shows that halves round away from zero, as rounding to
  // even would give 22.
  std::sort(boxes.begin(), boxes.end());
  // x -3 gives -7.5, rounded to -8 and clamped to 0; x 9 gives 22.5 and 23.
  EXPECT_EQ(boxes[0], (IntBox{{0, 5}, {23, 5}, {23, 35}, {0, 35}}));
  // x 34 gives 85, clamped to the width itself, not the last column.
  EXPECT_EQ(boxes[1], (IntBox{{55, 5}, {80, 5}, {80, 35}, {55, 35}}));
}

TEST(PostProcessor, GetMiniBoxesOrdersCornersFromTopLeftClockwise) {
  struct Case {
    const char* name;
    cv::RotatedRect rect;
    FloatBox expected;
    float longer_side;
  };
  // The second rectangle is built from three corners in a row, which OpenCV requires to form a
  // right angle; the fourth works out as (3, 7). The first corner is the upper of the two leftmost
  // points, so (0, 3) comes before (4, 0) although the latter is higher.
  const Case cases[] = {
      {"axis parallel", cv::RotatedRect({10, 20}, {8, 4}, 0), {{6, 18}, {14, 18}, {14, 22}, {6, 22}}, 8},
      {"turned square", cv::RotatedRect({0, 3}, {4, 0}, {7, 4}), {{0, 3}, {4, 0}, {7, 4}, {3, 7}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float longer_side = 0;
    const FloatBox box = PostProcessor().GetMiniBoxes(c.rect, longer_side);
    EXPECT_FLOAT_EQ(longer_side, c.longer_side);
    ASSERT_EQ(box.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(box[i][0], c.expected[i][0], 1e-4) << "corner " << i;
      EXPECT_NEAR(box[i][1], c.expected[i][1], 1e-4) << "corner " << i;
    }
  }
}

TEST(PostProcessor, GetContourAreaGivesAreaTimesRatioOverPerimeter) {
  struct Case {
    const char* name;
    FloatBox box;
    float ratio;
    float distance;
  };
  // Despite its name the method yields the distance by which a box is to grow. The rectangle gives
  // 200 * 1.5 / 60 = 5. Reversing its corners flips the sign of the shoelace area, so the absolute
  // value must be taken, or the box would shrink.
  const Case cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1.5f, 3.75f},
      {"rectangle", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}, 1.5f, 5.0f},
      {"counter-clockwise corners", {{0, 0}, {0, 10}, {20, 10}, {20, 0}}, 1.5f, 5.0f},
      {"turned square of side 5", {{0, 3}, {4, 0}, {7, 4}, {3, 7}}, 2.0f, 2.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float distance = 0;
    PostProcessor().GetContourArea(c.box, c.ratio, distance);
    EXPECT_FLOAT_EQ(distance, c.distance);
  }
}

TEST(PostProcessor, UnClipOffsetsTheTruncatedCorners) {
  struct Case {
    const char* name;
    FloatBox box;
    float ratio;
    cv::Point2f centre;
    float longer;
    float shorter;
  };
  // A distance of 5 adds 10 to each side, so 20 by 10 becomes 30 by 20. In the second case 3.75 is
  // rounded to 4, giving 10 + 8 = 18. In the last the distance is 16 * -10 / 16 = -10, which
  // leaves no path; the result is then a 1 by 1 rectangle at the origin, not an empty one.
  const Case cases[] = {
      {"rectangle grows by 5", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}, 1.5f, {10, 5}, 30, 20},
      // The distance comes from the float corners (3.75), the path from the
      // truncated ones, so the centre stays at (5, 5).
      {"fractions are cut",
       {{0.9f, 0.9f}, {10.9f, 0.9f}, {10.9f, 10.9f}, {0.9f, 10.9f}},
       1.5f,
       {5, 5},
       18,
       18},
      {"shrunk to nothing", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, -10.0f, {0, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::RotatedRect rect = PostProcessor().UnClip(c.box, c.ratio);
    EXPECT_FLOAT_EQ(rect.center.x, c.centre.x);
    EXPECT_FLOAT_EQ(rect.center.y, c.centre.y);
    // Which side a rotated rectangle calls its width depends on its angle, so the sides are
    // compared as longer and shorter.
    EXPECT_FLOAT_EQ(std::max(rect.size.width, rect.size.height), c.longer);
    EXPECT_FLOAT_EQ(std::min(rect.size.width, rect.size.height), c.shorter);
  }
}

TEST(PostProcessor, ScoresAverageTheMapInsideThePolygonOnly) {
  // Each pixel holds its column / 10.
  cv::Mat pred(10, 10, CV_32FC1);
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) pred.at<float>(r, c) = static_cast<float>(c) / 10.0f;
  }
  struct Case {
    const char* name;
    FloatBox box;
    float score;
  };
  // Both end columns count: 2..5 average 3.5, hence 0.35. Corners outside the map are clamped
  // before averaging, so -3..4 becomes 0..4 with 0.2, and 6..12 becomes 6..9 with 0.75. Rounding
  // 2.7 and 5.6 instead of cutting them would take columns 3..6 and give 0.45.
  const Case cases[] = {
      {"inside", {{2, 2}, {5, 2}, {5, 5}, {2, 5}}, 0.35f},
      {"clamped at the top left", {{-3, -3}, {4, -3}, {4, 4}, {-3, 4}}, 0.2f},
      {"clamped at the right", {{6, 0}, {12, 0}, {12, 3}, {6, 3}}, 0.75f},
      {"corners truncated", {{2.7f, 2}, {5.6f, 2}, {5.6f, 5}, {2.7f, 5}}, 0.35f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(PostProcessor().BoxScoreFast(c.box, pred), c.score);
    std::vector<cv::Point> contour;
    // The polygon score takes whole-pixel points, so the cast does here what the fast score does
    // with the float corners itself. On upright rectangles the two must then give the same value.
    for (const auto& p : c.box) contour.emplace_back(static_cast<int>(p[0]), static_cast<int>(p[1]));
    EXPECT_FLOAT_EQ(PostProcessor().PolygonScoreAcc(contour, pred), c.score);
  }
}

TEST(PostProcessor, OrderPointsClockwiseKeepsSortedOrderOnEqualY) {
  struct Case {
    const char* name;
    IntBox points;
    IntBox expected;
  };
  // The two leftmost points supply the left corners and the other two the right ones, each pair
  // ordered by y. In the second case (0, 5) and (1, 5) share a row, so their order by x stands:
  // (0, 5) becomes the top left corner and (1, 5) the bottom left.
  const Case cases[] = {
      {"square", {{10, 10}, {0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"left pair on one row", {{9, 9}, {8, 0}, {1, 5}, {0, 5}}, {{0, 5}, {8, 0}, {9, 9}, {1, 5}}},
      {"already ordered", {{3, 1}, {40, 2}, {41, 12}, {2, 11}}, {{3, 1}, {40, 2}, {41, 12}, {2, 11}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PostProcessor().OrderPointsClockwise(c.points), c.expected);
  }
}

TEST(PostProcessor, FilterTagDetResScalesClampsAndDropsSmallBoxes) {
  struct Case {
    const char* name;
    IntBox box;
    ImageInfo info;
    bool kept;
    IntBox expected;
  };
  // The info holds the image's width and height, then those of the resized image the box refers
  // to. In the first case 199 * 100 / 200 = 99.5 is cut to 99; in the second, 200 gives 100 and is
  // clamped to the last column, 99. Edges are measured as true lengths: (4, 2) is 4.47 long and
  // dropped, (3, 4) is 5 and kept. One short edge is enough to drop a box.
  const Case cases[] = {
      {"halved",
       {{0, 0}, {199, 0}, {199, 99}, {0, 99}},
       {100, 50, 200, 100},
       true,
       {{0, 0}, {99, 0}, {99, 49}, {0, 49}}},
      {"edge clamped to the last pixel",
       {{0, 0}, {200, 0}, {200, 100}, {0, 100}},
       {100, 50, 200, 100},
       true,
       {{0, 0}, {99, 0}, {99, 49}, {0, 49}}},
      {"thirds truncate",
       {{0, 0}, {200, 0}, {200, 100}, {0, 100}},
       {100, 50, 300, 150},
       true,
       {{0, 0}, {66, 0}, {66, 33}, {0, 33}}},
      {"negative clamped",
       {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}},
       {100, 100, 100, 100},
       true,
       {{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
      {"corners reordered",
       {{40, 30}, {10, 10}, {40, 10}, {10, 30}},
       {100, 100, 100, 100},
       true,
       {{10, 10}, {40, 10}, {40, 30}, {10, 30}}},
      {"top edge 4.47 is dropped", {{10, 10}, {14, 12}, {14, 30}, {10, 30}}, {100, 100, 100, 100}, false, {}},
      {"top edge 5 is kept",
       {{10, 10}, {13, 14}, {13, 34}, {10, 30}},
       {100, 100, 100, 100},
       true,
       {{10, 10}, {13, 14}, {13, 34}, {10, 30}}},
      {"left edge 4 is dropped", {{10, 10}, {30, 10}, {30, 14}, {10, 14}}, {100, 100, 100, 100}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The class already in the list shows that results are appended, and that a dropped box adds
    // nothing.
    std::vector<int> out_classes{9};
    const IntBoxList kept = PostProcessor().FilterTagDetRes({c.box}, {4}, c.info, out_classes);
    if (c.kept) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0], c.expected);
      EXPECT_EQ(out_classes, (std::vector<int>{9, 4}));
    } else {
      EXPECT_TRUE(kept.empty());
      EXPECT_EQ(out_classes, std::vector<int>{9});
    }
  }
}

TEST(PostProcessor, FilterTagDetResKeepsClassesWithTheirBoxes) {
  // The first box has edges of 3 and is dropped. Class 2 must stay with the second box; matching
  // classes to the kept boxes by position would give it class 1.
  const IntBoxList boxes{{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{0, 0}, {30, 0}, {30, 9}, {0, 9}}};
  std::vector<int> out_classes;
  EXPECT_EQ(PostProcessor().FilterTagDetRes(boxes, {1, 2}, {100, 100, 100, 100}, out_classes).size(), 1u);
  EXPECT_EQ(out_classes, std::vector<int>{2});

  // Without classes the box is still kept and the list is left as it was, so callers can't assume
  // one class for each box.
  out_classes = {5};
  EXPECT_EQ(PostProcessor().FilterTagDetRes(boxes, {}, {100, 100, 100, 100}, out_classes).size(), 1u);
  EXPECT_EQ(out_classes, std::vector<int>{5});
  EXPECT_TRUE(PostProcessor().FilterTagDetRes({}, {}, {100, 100, 100, 100}, out_classes).empty());
  EXPECT_EQ(out_classes, std::vector<int>{5});
}

// A 30 x 20 rectangle at the origin, voted with step 4. Columns 0, 4, .., 28
// hold class 1 on rows 0, 4, .. and class 3 on the other rows; all other
// columns hold class 2. The map is 1 on the sampled columns, 0 elsewhere.
struct VoteFixture {
  int rows;
  cv::Mat pred;
  cv::Mat class_map;
  FloatBox box;
  std::vector<cv::Point> contour;

  explicit VoteFixture(int rows_) : rows(rows_) {
    pred = cv::Mat::zeros(rows, 30, CV_32FC1);
    class_map = cv::Mat(rows, 30, CV_8UC1, cv::Scalar(2));
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < 30; c += 4) {
        // From 0 to 28 in steps of 4 there are 8 marked columns out of 30, which is where the
        // average of 8 / 30 below comes from.
        class_map.at<uchar>(r, c) = r % 4 == 0 ? 1 : 3;
        pred.at<float>(r, c) = 1.0f;
      }
    }
    const float bottom = static_cast<float>(rows - 1);
    // The same rectangle in both forms: float corners for the fast score and whole-pixel points
    // for the polygon score.
    box = {{0, 0}, {29, 0}, {29, bottom}, {0, bottom}};
    contour = {{0, 0}, {29, 0}, {29, rows - 1}, {0, rows - 1}};
  }
};

TEST(PostProcessor, ClassVoteSamplesOnlyExtentsOfTwentyOneOrMore) {
  struct Case {
    const char* name;
    int rows;
    int step;
    int expected_class;
    float fast_score;
  };
  // Width and height are judged separately. At 20 rows the 30 columns are sampled but the rows are
  // not, so the rows of class 3 take part. At 21 rows just rows 0, 4, .., 20 are visited, and
  // those hold class 1 in the sampled columns.
  const Case cases[] = {
      // Every row, columns 0, 4, .., 28: class 3 outvotes class 1 15 to 5.
      {"20 rows: every row", 20, 4, 3, 1.0f},
      {"21 rows: every fourth row", 21, 4, 1, 1.0f},
      // Step 1 visits all: class 2 holds 22 of 30 columns.
      {"step 1", 21, 1, 2, 8.0f / 30.0f},
      {"step below 1 counts as 1", 21, 0, 2, 8.0f / 30.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VoteFixture f(c.rows);
    float score = -1;
    int class_id = -1;
    PostProcessor().PolygonScoreAndClassAcc(f.contour, f.pred, score, f.class_map, 4, c.step, class_id);
    EXPECT_EQ(class_id, c.expected_class);
    // The polygon score always averages every pixel.
    EXPECT_FLOAT_EQ(score, 8.0f / 30.0f);

    // Reset so that the class found by the polygon call can't pass for the result of the fast one.
    class_id = -1;
    PostProcessor().BoxAndClassScoreFast(f.box, f.pred, score, f.class_map, 4, c.step, class_id);
    EXPECT_EQ(class_id, c.expected_class);
    // The fast score averages the sampled pixels only.
    EXPECT_FLOAT_EQ(score, c.fast_score);
  }
}

TEST(PostProcessor, ClassVoteBreaksTiesTowardsTheLowerClass) {
  struct Case {
    const char* name;
    std::vector<uchar> column_classes;  // repeated across the map's columns
    int class_num;
    int expected_class;
  };
  // Values at or above the class count are ignored: of {5, 5, 5, 1} with 3 classes, nine columns
  // cast no vote and the three columns of class 1 win. With a class count of 0 nothing can be
  // counted and the result is class 0.
  const Case cases[] = {
      {"tie of 1 and 2", {1, 2}, 3, 1}, {"tie of 2 and 1", {2, 1}, 3, 1},
      {"majority", {0, 2, 2}, 3, 2},    {"values without a counter cast no vote", {5, 5, 5, 1}, 3, 1},
      {"no class at all", {1}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat class_map(12, 12, CV_8UC1);
    for (int col = 0; col < 12; ++col) {
      class_map.col(col).setTo(c.column_classes[static_cast<std::size_t>(col) % c.column_classes.size()]);
    }
    const cv::Mat pred = cv::Mat::ones(12, 12, CV_32FC1);
    float score = 0;
    int class_id = -1;
    PostProcessor().PolygonScoreAndClassAcc({{0, 0}, {11, 0}, {11, 11}, {0, 11}}, pred, score, class_map,
                                            c.class_num, 1, class_id);
    EXPECT_EQ(class_id, c.expected_class);
  }
}

TEST(PostProcessor, FastClassScoreWithNoSampledPixelInsideIsZeroAndClassZero) {
  // A thin band along x + y = 25 on a 26 x 26 window; with step 7 the
  // sampled sums x + y are 0, 7, .., 42 and never land in it.
  const cv::Mat pred = cv::Mat::ones(30, 30, CV_32FC1);
  // Map and classes are uniform, so a single sampled pixel inside the band would give score 1 and
  // class 2. Getting 0 for both shows that an empty sample is handled without dividing by its
  // count.
  const cv::Mat class_map(30, 30, CV_8UC1, cv::Scalar(2));
  float score = -1;
  int class_id = -1;
  PostProcessor().BoxAndClassScoreFast({{0, 24}, {24, 0}, {25, 1}, {1, 25}}, pred, score, class_map, 3, 7,
                                       class_id);
  EXPECT_EQ(score, 0.0f);
  EXPECT_EQ(class_id, 0);
}

TEST(PostProcessor, BoxesAndClassesFromBitmapVotesOnlyWithTwoOrMoreClasses) {
  const Maps maps = MapsWithBlobs({64, 32}, {cv::Rect(10, 10, 20, 10), cv::Rect(40, 10, 20, 10)});
  // Rows come first here, whereas the size given to MapsWithBlobs is width first; both are 32 rows
  // of 64 columns. Class 1 starts at column 40, so it covers the second blob entirely and none of
  // the first.
  cv::Mat class_map = cv::Mat::zeros(32, 64, CV_8UC1);
  class_map(cv::Rect(40, 0, 24, 32)).setTo(1);
  const IntBoxList plain = PostProcessor().BoxesFromBitmap(maps.pred, maps.bitmap, 0.6f, 1.5f, "slow");
  ASSERT_EQ(plain.size(), 2u);

  struct Case {
    const char* name;
    std::string score_mode;
    int class_num;
    bool with_classes;
  };
  const Case cases[] = {
      {"one class", "slow", 1, false},
      {"two classes, polygon score", "slow", 2, true},
      {"two classes, fast score", "fast", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A box and a class are present beforehand to show that both lists are appended to, not
    // replaced.
    IntBoxList boxes{{{1, 1}, {2, 1}, {2, 2}, {1, 2}}};
    std::vector<int> classes{7};
    PostProcessor().BoxesAndClassesFromBitmap(maps.pred, maps.bitmap, class_map, 0.6f, 1.5f, c.score_mode,
                                              c.class_num, 1, boxes, classes);
    ASSERT_EQ(boxes.size(), 3u);
    // Voting must change neither the boxes nor their order, so the new ones equal those found
    // without classes.
    EXPECT_EQ(IntBoxList(boxes.begin() + 1, boxes.end()), plain);
    // With one class the boxes are still added but no classes, so the two lists no longer match in
    // length.
    if (!c.with_classes) {
      EXPECT_EQ(classes, std::vector<int>{7});
      continue;
    }
    ASSERT_EQ(classes.size(), 3u);
    // The second blob starts at column 40 and grows by 5, so its box begins at 35, while the first
    // box begins at 5. Comparing by position also checks that each class stands beside its own
    // box, whatever order the contours came in.
    for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(classes[i], boxes[i][0][0] >= 35 ? 1 : 0);
  }
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
