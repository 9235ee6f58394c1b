/*
 * Checks the steps around the line direction classifier: sizing, normalising and padding text
 * lines into one input tensor, then turning the output scores into labels. Both processors work on
 * a window of a longer list, so the tests cover valid windows, refused ones, and what a refusal
 * leaves untouched. Small helpers build plain images and filled output tensors, and pixel values
 * are chosen so that a wrong crop or pad shows up as a different number.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "kit/vision/mat.h"
#include "pipeline/classifier_postprocessor.h"
#include "pipeline/classifier_preprocessor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

cv::Mat Grey(int rows, int cols, int value = 200) {
  return cv::Mat(rows, cols, CV_8UC3, cv::Scalar::all(value));
}

TEST(ClassifierPreprocessor, SizesLinesToTheInputShape) {
  struct Case {
    const char* name;
    int rows;
    int cols;
    bool crop_if_large;
    cv::Size expected;
  };
  // Lines are brought to height 48 and at most 192 columns. A 24 by 50 line doubles to 100
  // columns; a 200 by 40 line would be 9.6 wide and gets 10. A 96 by 400 line would be 200 wide,
  // so it is cut or squeezed to 192.
  const Case cases[] = {
      {"wide line is cut to its left part", 96, 400, true, {192, 48}},
      {"wide line is squeezed", 96, 400, false, {192, 48}},
      {"line of the right height is only cut", 48, 500, true, {192, 48}},
      {"line of the right height is not scaled", 48, 100, true, {100, 48}},
      {"short line scaled up", 24, 50, false, {100, 48}},
      {"tall line keeps its proportions", 200, 40, false, {10, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassifierPreprocessor preprocessor;
    preprocessor.cls_crop_if_large = c.crop_if_large;
    Mat mat(Grey(c.rows, c.cols));
    preprocessor.OcrClassifierResizeImage(&mat, preprocessor.cls_image_shape);
    EXPECT_EQ(cv::Size(mat.Width(), mat.Height()), c.expected);
  }
}

// A line whose left and right halves differ shows whether the crop kept
// its left part or the squeeze mixed both.
TEST(ClassifierPreprocessor, CropKeepsTheLeftPartAtTrueScale) {
  cv::Mat line = Grey(48, 500, 0);
  // Cutting keeps columns 0 to 191, all left of the edge at 250. Squeezing 500 columns into 192
  // puts column 191 near the original column 498, well inside the white half.
  line.colRange(250, 500).setTo(cv::Scalar::all(255));
  for (const bool crop : {true, false}) {
    SCOPED_TRACE(crop);
    ClassifierPreprocessor preprocessor;
    preprocessor.cls_crop_if_large = crop;
    std::vector<Mat> images{Mat(line)};
    std::vector<FDTensor> outputs;
    ASSERT_TRUE(preprocessor.Run(&images, &outputs, 0, 1));
    const auto* values = static_cast<const float*>(outputs[0].Data());
    // Column 191 of the first plane: black (-1) when cut, white (1) when
    // squeezed.
    EXPECT_FLOAT_EQ(values[191], crop ? -1.0f : 1.0f);
  }
}

TEST(ClassifierPreprocessor, PadsNarrowLinesWithThePadValueAfterNormalising) {
  ClassifierPreprocessor preprocessor;
  // The first line needs scaling and padding; the second is wider than 192 and fills its row. Both
  // must fit in one tensor.
  std::vector<Mat> images{Mat(Grey(24, 50, 255)), Mat(Grey(48, 300, 0))};
  std::vector<FDTensor> outputs;
  ASSERT_TRUE(preprocessor.Run(&images, &outputs, 0, 2));
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].shape, (std::vector<int64_t>{2, 3, 48, 192}));
  const auto* values = static_cast<const float*>(outputs[0].Data());
  // Image 0 is 100 wide after scaling: columns 100..191 hold the pad value 0,
  // the rest is white, normalised to 1.
  for (int c = 0; c < 3; ++c) {
    // Skips c whole planes of 48 x 192 values and then 10 rows, so the checks run inside the image
    // and not on its first row.
    const float* row = values + c * 48 * 192 + 10 * 192;
    EXPECT_FLOAT_EQ(row[99], 1.0f);
    for (int x = 100; x < 192; ++x) ASSERT_EQ(row[x], 0.0f) << "channel " << c << " column " << x;
  }
  // The caller's images are not changed.
  EXPECT_EQ(images[0].Width(), 50);
  EXPECT_EQ(images[0].OpenCVMat().at<cv::Vec3b>(0, 0)[0], 255);
}

TEST(ClassifierPreprocessor, RefusesBadWindows) {
  ClassifierPreprocessor preprocessor;
  std::vector<Mat> images{Mat(Grey(48, 60)), Mat(Grey(48, 60))};
  std::vector<Mat> none;
  std::vector<FDTensor> outputs;
  struct Window {
    std::vector<Mat>* images;
    std::size_t start;
    std::size_t end;
  };
  // The window is half open, from start up to but not including end. The cases are an empty list,
  // an empty window, an end past the two images, and a start beyond the end.
  for (const Window w :
       {Window{&none, 0, 1}, Window{&images, 1, 1}, Window{&images, 0, 3}, Window{&images, 2, 1}}) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(preprocessor.Run(w.images, &outputs, w.start, w.end));
    EXPECT_NE(
        ::testing::internal::GetCapturedStdout().find(
            "images->size() or index error. Correct is: 0 <= start_index < end_index <= images->size()"),
        std::string::npos);
  }
  // The window is valid here; the image without pixels is what must make the call fail.
  std::vector<Mat> empty_line{Mat(cv::Mat())};
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(preprocessor.Run(&empty_line, &outputs, 0, 1));
  ::testing::internal::GetCapturedStdout();
}

FDTensor Output(const std::vector<int64_t>& shape, const std::vector<float>& values) {
  FDTensor tensor;
  tensor.Resize(shape, FDDataType::FP32);
  // Copies no more than the shape can hold, so a case may pass six values with any shape: {1, 2}
  // takes two of them and {0, 2} takes none.
  const auto count = std::min(values.size(), static_cast<std::size_t>(tensor.Numel()));
  std::copy_n(values.begin(), count, static_cast<float*>(tensor.MutableData()));
  return tensor;
}

// Comparisons with NaN are false, so a search that simply starts from the first value would get
// stuck on a leading NaN. The case {nan, 0.1} must still give label 1. On a tie the lower index
// wins.
TEST(ClassifierPostprocessor, PicksTheFirstLargestValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> values;
    int32_t label;
    float score;
  };
  const Case cases[] = {
      {"upright", {0.8f, 0.2f}, 0, 0.8f},
      {"turned", {0.1f, 0.9f}, 1, 0.9f},
      {"tie goes to the first", {0.5f, 0.5f}, 0, 0.5f},
      {"one value", {0.7f}, 0, 0.7f},
      {"nan never wins", {0.3f, nan, 0.4f}, 2, 0.4f},
      {"nan first loses", {nan, 0.1f}, 1, 0.1f},
      {"four classes", {0.1f, 0.2f, 0.6f, 0.1f}, 2, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from -1, which no case expects, shows that the call writes both results.
    int32_t label = -1;
    float score = -1;
    EXPECT_TRUE(SingleBatchPostprocessor(c.values.data(), c.values.size(), &label, &score));
    EXPECT_EQ(label, c.label);
    EXPECT_FLOAT_EQ(score, c.score);
  }
}

TEST(ClassifierPostprocessor, WritesTheWindowIntoListsOfTheWholeLength) {
  ClassifierPostprocessor postprocessor;
  EXPECT_FLOAT_EQ(postprocessor.cls_thresh, 0.9f);
  EXPECT_EQ(postprocessor.cls_label_num, -1);
  std::vector<int32_t> labels{7};
  std::vector<float> scores{0.5f};
  const std::vector<FDTensor> outputs{Output({3, 2}, {0.9f, 0.1f, 0.2f, 0.8f, 0.6f, 0.4f})};
  // Three samples starting at index 2 fill indices 2 to 4. The lists grow from one entry to five:
  // index 0 keeps its old value and index 1 is filled with 0.
  ASSERT_TRUE(postprocessor.Run(outputs, &labels, &scores, 2, 5));
  // The second sample gets label 1 although its score of 0.8 is below the threshold of 0.9, so Run
  // records labels without applying it.
  EXPECT_EQ(labels, (std::vector<int32_t>{7, 0, 0, 1, 0}));
  EXPECT_EQ(scores, (std::vector<float>{0.5f, 0.0f, 0.9f, 0.8f, 0.6f}));
}

TEST(ClassifierPostprocessor, RefusesOutputsThatDoNotFitAndKeepsTheLists) {
  struct Case {
    const char* name;
    std::vector<int64_t> shape;
    std::size_t start;
    std::size_t total;
    const char* message;
  };
  // In the last case start 1 plus three samples makes 4, more than the total of 3.
  const Case cases[] = {
      {"no sample", {0, 2}, 0, 3, "The infer outputTensor.shape[0] <=0, wrong infer result."},
      {"no total",
       {1, 2},
       0,
       0,
       "start_index or total_size error. Correct is: 0 <= start_index < total_size"},
      {"beyond the total",
       {3, 2},
       1,
       3,
       "start_index or total_size error. Correct is: start_index + batch(outputTensor.shape[0]) <= "
       "total_size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassifierPostprocessor postprocessor;
    std::vector<int32_t> labels{4, 4};
    std::vector<float> scores{0.25f, 0.25f};
    const std::vector<FDTensor> outputs{Output(c.shape, std::vector<float>(6, 0.5f))};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(postprocessor.Run(outputs, &labels, &scores, c.start, c.total));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(c.message), std::string::npos);
    // The checks come before the lists are resized: both keep their two entries even when the
    // total asks for three.
    EXPECT_EQ(labels, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(scores, (std::vector<float>{0.25f, 0.25f}));
  }
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
