#include "pipeline/db_detector_postprocessor.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// A height x width map of zeros with each rectangle set to its probability.
struct Blob {
  cv::Rect rect;
  float probability;
};

std::vector<float> MapWith(int height, int width, const std::vector<Blob>& blobs) {
  cv::Mat map = cv::Mat::zeros(height, width, CV_32FC1);
  for (const auto& blob : blobs) map(blob.rect).setTo(blob.probability);
  return std::vector<float>(map.begin<float>(), map.end<float>());
}

DBDetectorPostprocessor Accepting(double det_db_thresh) {
  DBDetectorPostprocessor postprocessor;
  postprocessor.det_db_thresh = det_db_thresh;
  postprocessor.det_db_box_thresh = 0.0;
  return postprocessor;
}

std::size_t BoxesFound(const DBDetectorPostprocessor& postprocessor, const std::vector<float>& map,
                       int version) {
  std::vector<DetBox> boxes;
  const ImageInfo info{64, 32, 64, 32};
  const bool ok = version == 0
                      ? postprocessor.SingleBatchPostprocessor(map, 32, 64, info, &boxes)
                      : postprocessor.SingleBatchPostprocessor_V1(map, 32, 64, {}, info, &boxes, nullptr);
  EXPECT_TRUE(ok);
  return boxes.size();
}

TEST(DBDetectorPostprocessor, VersionsDifferOnlyInHowTheThresholdIsCompared) {
  struct Case {
    const char* name;
    double thresh;
    float probability;
    std::size_t version0;
    std::size_t version1;
  };
  const Case cases[] = {
      // 0.3f is slightly above 0.3, but its byte is 76, not above 76.5.
      {"nearest float to 0.3", 0.3, 0.3f, 0, 1},
      {"0.302 has byte 77", 0.3, 0.302f, 1, 1},
      {"0.2999 is below in both", 0.3, 0.2999f, 0, 0},
      {"exactly the threshold is not above it", 0.5, 0.5f, 0, 0},
      {"above 0.5 with byte 127", 0.5, 0.501f, 0, 1},
      {"byte 128 exceeds 127.5", 0.5, 0.502f, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> map = MapWith(32, 64, {{cv::Rect(10, 10, 30, 10), c.probability}});
    const DBDetectorPostprocessor postprocessor = Accepting(c.thresh);
    EXPECT_EQ(BoxesFound(postprocessor, map, 0), c.version0);
    EXPECT_EQ(BoxesFound(postprocessor, map, 1), c.version1);
  }
}

TEST(DBDetectorPostprocessor, EmptyMapGivesNoBoxes) {
  const std::vector<float> map = MapWith(32, 64, {});
  for (int version : {0, 1}) EXPECT_EQ(BoxesFound(DBDetectorPostprocessor(), map, version), 0u);
}

TEST(DBDetectorPostprocessor, ProbabilitiesOutsideTheUnitRangeAreHeldToIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> map = MapWith(
      32, 64,
      {{cv::Rect(0, 0, 64, 32), nan}, {cv::Rect(10, 10, 30, 10), 7.0f}, {cv::Rect(50, 0, 10, 5), -3.0f}});
  EXPECT_EQ(BoxesFound(Accepting(0.3), map, 0), 1u);
}

TEST(DBDetectorPostprocessor, DilationJoinsBlobsOnePixelApart) {
  const std::vector<float> map =
      MapWith(32, 64, {{cv::Rect(10, 10, 20, 10), 0.9f}, {cv::Rect(31, 10, 20, 10), 0.9f}});
  for (int version : {0, 1}) {
    SCOPED_TRACE(version);
    DBDetectorPostprocessor postprocessor;
    EXPECT_EQ(BoxesFound(postprocessor, map, version), 2u);
    postprocessor.use_dilation = true;
    EXPECT_EQ(BoxesFound(postprocessor, map, version), 1u);
  }
}

TEST(DBDetectorPostprocessor, ScalesBoxesBackToTheSourceImage) {
  // A 100 x 50 image detected at 96 x 64 inside a batch padded to 160 x 96;
  // the blob reaches into the padding.
  const std::vector<float> map = MapWith(96, 160, {{cv::Rect(20, 20, 100, 30), 0.9f}});
  DBDetectorPostprocessor postprocessor;
  std::vector<DetBox> boxes{DetBox{1, 2, 3, 4, 5, 6, 7, 8}};
  ASSERT_TRUE(postprocessor.SingleBatchPostprocessor(map, 96, 160, {100, 50, 96, 64}, &boxes));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], (DetBox{1, 2, 3, 4, 5, 6, 7, 8}));
  const DetBox& box = boxes[1];
  // Enlarged by 1.5 * 99 * 29 / 256 = 16.8 around (20..119, 20..49) to
  // (3..136, 3..66), then scaled by 100 / 96 and 50 / 64 and clipped to the
  // image's own 100 x 50.
  EXPECT_EQ(box, (DetBox{3, 2, 99, 2, 99, 49, 3, 49}));
}

TEST(DBDetectorPostprocessor, ClassAwareVersionTakesTheLowByteOfEachClass) {
  const std::vector<float> map =
      MapWith(32, 64, {{cv::Rect(4, 10, 20, 10), 0.9f}, {cv::Rect(36, 10, 20, 10), 0.9f}});
  std::vector<std::int64_t> class_map(32 * 64, 0x300);  // low byte 0
  for (int r = 0; r < 32; ++r) {
    for (int c = 32; c < 64; ++c) class_map[static_cast<std::size_t>(r * 64 + c)] = 0x7f01;  // low byte 1
  }
  struct Case {
    const char* name;
    int class_num;
    bool with_class_output;
    std::vector<int> classes;
  };
  const Case cases[] = {
      {"two classes", 2, true, {9, 0, 1}},
      {"one class", 1, true, {9}},
      {"two classes but no class output", 2, false, {9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DBDetectorPostprocessor postprocessor;
    postprocessor.class_num = c.class_num;
    std::vector<DetBox> boxes;
    std::vector<int> classes{9};
    ASSERT_TRUE(postprocessor.SingleBatchPostprocessor_V1(
        map, 32, 64,
        c.with_class_output ? std::span<const std::int64_t>(class_map) : std::span<const std::int64_t>(),
        {64, 32, 64, 32}, &boxes, &classes));
    ASSERT_EQ(boxes.size(), 2u);
    std::vector<int> expected = c.classes;
    if (expected.size() == 3 && boxes[0][0] > boxes[1][0]) std::swap(expected[1], expected[2]);
    EXPECT_EQ(classes, expected);
  }
}

TEST(DBDetectorPostprocessor, AcceptsOnlyVersionsZeroAndOne) {
  DBDetectorPostprocessor postprocessor;
  EXPECT_TRUE(postprocessor.SetPostprocessorVersion(1));
  EXPECT_EQ(postprocessor.GetPostprocessorVersion(), 1);
  for (int refused : {2, -1}) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(postprocessor.SetPostprocessorVersion(refused));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("The version of postprocessor must be 0 or 1"),
              std::string::npos);
    EXPECT_EQ(postprocessor.GetPostprocessorVersion(), 1);
  }
  EXPECT_TRUE(postprocessor.SetPostprocessorVersion(0));
  EXPECT_EQ(postprocessor.GetPostprocessorVersion(), 0);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
