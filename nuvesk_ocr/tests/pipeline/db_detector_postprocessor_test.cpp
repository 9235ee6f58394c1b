/*
 * Runs DBDetectorPostprocessor on small hand-made probability maps and checks the boxes, classes
 * and return values. MapWith paints blobs into a flat map, which goes either straight to the
 * single-image methods or, put in a tensor, through Run and RunWithClasses. An ImageInfo holds
 * source width, source height, resized width and resized height in that order; with {64, 32, 64,
 * 32} map and source coordinates agree. Output lists are often filled beforehand, to show whether
 * a call appends or leaves them alone.
 */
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

// Blobs are painted in list order, so a later one overwrites an earlier one where they meet. Each
// must lie inside the map, because OpenCV throws on a region outside it. The value at row r and
// column c ends up at r * width + c.
std::vector<float> MapWith(int height, int width, const std::vector<Blob>& blobs) {
  cv::Mat map = cv::Mat::zeros(height, width, CV_32FC1);
  for (const auto& blob : blobs) map(blob.rect).setTo(blob.probability);
  return std::vector<float>(map.begin<float>(), map.end<float>());
}

// A box threshold of 0 keeps faint blobs, so the pixel threshold alone decides whether a box
// appears.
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
  // NaN is painted over the whole map first and stays as the background of the two blobs. The one
  // box expected is that of the 7.0 blob; NaN and -3.0 count as empty.
  const std::vector<float> map = MapWith(
      32, 64,
      {{cv::Rect(0, 0, 64, 32), nan}, {cv::Rect(10, 10, 30, 10), 7.0f}, {cv::Rect(50, 0, 10, 5), -3.0f}});
  EXPECT_EQ(BoxesFound(Accepting(0.3), map, 0), 1u);
}

TEST(DBDetectorPostprocessor, DilationJoinsBlobsOnePixelApart) {
  // The blobs cover columns 10 to 29 and 31 to 50, so dilation has just column 30 to fill.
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
  // The left edge 3 * 100 / 96 is 3.1 and becomes 3, the top edge 3 * 50 / 64 is 2.3 and becomes
  // 2. The right edge 136 scales to about 141.7 and the bottom edge 66 to about 51.6, both outside
  // the image, so they end at its last column 99 and last row 49.
  const DetBox& box = boxes[1];
  // Enlarged by 1.5 * 99 * 29 / 256 = 16.8 around (20..119, 20..49) to
  // (3..136, 3..66), then scaled by 100 / 96 and 50 / 64 and clipped to the
  // image's own 100 x 50.
  EXPECT_EQ(box, (DetBox{3, 2, 99, 2, 99, 49, 3, 49}));
}

TEST(DBDetectorPostprocessor, ClassAwareVersionTakesTheLowByteOfEachClass) {
  const std::vector<float> map =
      MapWith(32, 64, {{cv::Rect(4, 10, 20, 10), 0.9f}, {cv::Rect(36, 10, 20, 10), 0.9f}});
  // Read whole, the values would be 768 and 32513, so classes 0 and 1 can come from the low byte
  // alone.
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
    // The 9 stands for an earlier result: votes are appended after it, and the cases without votes
    // add nothing.
    std::vector<int> classes{9};
    ASSERT_TRUE(postprocessor.SingleBatchPostprocessor_V1(
        map, 32, 64,
        c.with_class_output ? std::span<const std::int64_t>(class_map) : std::span<const std::int64_t>(),
        {64, 32, 64, 32}, &boxes, &classes));
    ASSERT_EQ(boxes.size(), 2u);
    std::vector<int> expected = c.classes;
    // The order of the two boxes is not fixed here. If the right one comes first, its class 1 must
    // come first as well.
    if (expected.size() == 3 && boxes[0][0] > boxes[1][0]) std::swap(expected[1], expected[2]);
    EXPECT_EQ(classes, expected);
  }
}

TEST(DBDetectorPostprocessor, AcceptsOnlyVersionsZeroAndOne) {
  DBDetectorPostprocessor postprocessor;
  EXPECT_TRUE(postprocessor.SetPostprocessorVersion(1));
  EXPECT_EQ(postprocessor.GetPostprocessorVersion(), 1);
  for (int refused : {2, -1}) {
    // GoogleTest allows one stdout capture at a time, so each round ends its own before the next
    // begins. Version 1 was set before the loop, so a refused value that reset the version to 0
    // would show.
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

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// A [images, 1, 32, 64] probability output with one blob per image: columns
// 6..25 in image 0, 38..57 in image 1.
struct BatchOutput {
  std::vector<float> data;
  FDTensor tensor;

  // Takes one or two images: a third blob would start at column 70, outside the 64 columns. The
  // tensor is given the address of data, so it is set after the loop, since an insert may move the
  // buffer.
  explicit BatchOutput(int images) {
    for (int i = 0; i < images; ++i) {
      const std::vector<float> map = MapWith(32, 64, {{cv::Rect(6 + 32 * i, 10, 20, 10), 0.9f}});
      data.insert(data.end(), map.begin(), map.end());
    }
    tensor.SetExternalData({images, 1, 32, 64}, FDDataType::FP32, data.data());
  }
};

TEST(DBDetectorPostprocessor, RunScalesEachImageWithItsOwnInfo) {
  const BatchOutput output(2);
  std::vector<std::vector<DetBox>> results{{DetBox{}}};
  // The second image was twice as large as the map.
  const std::vector<ImageInfo> infos{{64, 32, 64, 32}, {128, 64, 64, 32}};
  ASSERT_TRUE(DBDetectorPostprocessor().Run({output.tensor}, &results, infos));
  ASSERT_EQ(results.size(), 2u);
  ASSERT_EQ(results[0].size(), 2u);  // the existing box stays
  ASSERT_EQ(results[1].size(), 1u);
  const DetBox& first = results[0][1];
  const DetBox& second = results[1][0];
  // The blob lies 32 columns further right than in image 0, and the source is twice the map's
  // size. A left edge at 3 in the first image would be (3 + 32) * 2 = 70 in the second.
  EXPECT_EQ(second[0], (first[0] + 32) * 2);
  EXPECT_EQ(second[1], first[1] * 2);
}

TEST(DBDetectorPostprocessor, RunRefusesOutputsOfAnotherFormUntouched) {
  std::vector<float> data(2 * 32 * 64, 0.5f);
  std::vector<std::int64_t> integers(2 * 32 * 64, 1);
  struct Case {
    const char* name;
    std::vector<std::int64_t> shape;
    bool integer;
    std::size_t infos;
  };
  const Case cases[] = {
      {"three dimensions", {2, 32, 64}, false, 2},
      {"integer values", {2, 1, 32, 64}, true, 2},
      {"more images than infos", {2, 1, 32, 64}, false, 1},
      {"an empty dimension", {2, 1, 0, 64}, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FDTensor tensor;
    if (c.integer) {
      tensor.SetExternalData(c.shape, FDDataType::INT64, integers.data());
    } else {
      tensor.SetExternalData(c.shape, FDDataType::FP32, data.data());
    }
    // A refused call must leave both lists at this one entry, without growing them to the two
    // images of the tensor.
    std::vector<std::vector<DetBox>> results{{DetBox{}}};
    std::vector<std::vector<int>> classes{{5}};
    const std::vector<ImageInfo> infos(c.infos, ImageInfo{64, 32, 64, 32});
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(DBDetectorPostprocessor().Run({tensor}, &results, infos));
    EXPECT_FALSE(DBDetectorPostprocessor().RunWithClasses({tensor}, &results, &classes, infos));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("[ERROR]"), std::string::npos);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(classes, std::vector<std::vector<int>>{{5}});
  }
  std::vector<std::vector<DetBox>> results;
  EXPECT_FALSE(DBDetectorPostprocessor().Run({}, &results, {}));
}

TEST(DBDetectorPostprocessor, RunWithNoImagesGivesNoLists) {
  FDTensor tensor;
  // Zero images make a valid batch, unlike the zero height refused above.
  tensor.SetExternalData({0, 1, 32, 64}, FDDataType::FP32, nullptr);
  std::vector<std::vector<DetBox>> results;
  std::vector<std::vector<int>> classes;
  EXPECT_TRUE(DBDetectorPostprocessor().RunWithClasses({tensor}, &results, &classes, {}));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(classes.empty());
}

TEST(DBDetectorPostprocessor, RunWithClassesTakesTheSecondOfTwoOutputsAsProbabilities) {
  const BatchOutput output(2);
  // Class 1 on the right half of every map, 0 on the left.
  std::vector<std::int64_t> class_data(2 * 32 * 64, 0);
  // i % 64 is the column, so the blob of image 0 at columns 6 to 25 lies in class 0 and that of
  // image 1 at columns 38 to 57 in class 1.
  for (std::size_t i = 0; i < class_data.size(); ++i) class_data[i] = (i % 64) >= 32 ? 1 : 0;
  FDTensor class_tensor;
  class_tensor.SetExternalData({2, 32, 64}, FDDataType::INT64, class_data.data());
  const std::vector<ImageInfo> infos(2, ImageInfo{64, 32, 64, 32});

  struct Case {
    const char* name;
    int version;
    int class_num;
    std::vector<std::vector<int>> classes;
  };
  const Case cases[] = {
      {"version 0 gives no classes", 0, 2, {{}, {}}},
      {"version 1 with one class gives none", 1, 1, {{}, {}}},
      {"version 1 with two classes votes", 1, 2, {{0}, {1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DBDetectorPostprocessor postprocessor;
    ASSERT_TRUE(postprocessor.SetPostprocessorVersion(c.version));
    postprocessor.class_num = c.class_num;
    std::vector<std::vector<DetBox>> results;
    std::vector<std::vector<int>> classes;
    // The class tensor comes first, the probabilities second. Even without votes, classes gets one
    // empty list per image, so it can be indexed like results.
    ASSERT_TRUE(postprocessor.RunWithClasses({class_tensor, output.tensor}, &results, &classes, infos));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].size(), 1u);
    EXPECT_EQ(results[1].size(), 1u);
    EXPECT_EQ(classes, c.classes);
  }
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
