/*
 * Checks how DBDetectorPreprocessor sizes images for the model and turns a batch into one float
 * tensor. The size is tested on its own through OcrDetectorGetInfo and SizeForText, then through
 * Run, which records an ImageInfo per image in batch_image_info and pads smaller images to the
 * batch's largest. At reads single values back out of the tensor. The later tests draw pages of
 * text with LatinPage, because sizing by text_height depends on the characters found in the image.
 */
#include "pipeline/db_detector_preprocessor.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "pipeline/page_characters.h"
#include "support/rendered_page.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// The image is scaled first, then each side is rounded to a multiple of 32 and held to at least
// 32. For 1000 x 600 with a limit of 960 the scale is 0.96, giving 960 x 576, and 576 is 18 times
// 32. A side of 15 is 0.47 times 32 and would round to 0, so the lower bound lifts it to 32.
TEST(DBDetectorPreprocessor, SizeRuleScalesTheLongerSideAndRoundsToThirtyTwo) {
  struct Case {
    const char* name;
    int width;
    int height;
    int max_side;
    // Compared with the longer side, like max_side: 640 x 100 already meets a minimum of 640. The
    // cases with -1 have no minimum.
    int min_side;
    bool static_shape;
    int resized_width;
    int resized_height;
  };
  const Case cases[] = {
      {"scaled down", 1000, 600, 960, -1, false, 960, 576},
      // 720 / 32 = 22.5 rounds away from zero.
      {"half rounds up", 4000, 3000, 960, -1, false, 960, 736},
      {"small stays unscaled", 100, 50, 960, -1, false, 96, 64},
      {"at least 32", 48, 16, 960, -1, false, 64, 32},
      {"tiny", 16, 15, 960, -1, false, 32, 32},
      {"thin strip", 1008, 10, 960, -1, false, 960, 32},
      // 47 / 32 = 1.47 rounds down, 48 / 32 = 1.5 up.
      {"47 rounds down", 47, 48, 960, -1, false, 32, 64},
      {"exactly the limit is unscaled", 960, 500, 960, -1, false, 960, 512},
      {"scaled up", 100, 50, 1280, 640, false, 640, 320},
      {"both limits equal", 1200, 900, 1280, 1280, false, 1280, 960},
      {"exactly the minimum is unscaled", 640, 100, 1280, 640, false, 640, 96},
      {"static shape ignores the image", 100, 50, 960, -1, true, 960, 960},
      {"static shape for a large image", 4000, 3000, 960, -1, true, 960, 960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DBDetectorPreprocessor preprocessor;
    preprocessor.static_shape_infer = c.static_shape;
    // The pixels are left unset, since this rule looks at the dimensions alone. OpenCV takes rows
    // before columns, while ImageInfo puts the width first.
    const cv::Mat image(c.height, c.width, CV_8UC3);
    EXPECT_EQ(preprocessor.OcrDetectorGetInfo(image, c.max_side, c.min_side),
              (ImageInfo{c.width, c.height, c.resized_width, c.resized_height}));
  }
}

TEST(DBDetectorPreprocessor, StaticShapeUsesTheConfiguredHeightAndWidth) {
  DBDetectorPreprocessor preprocessor;
  preprocessor.static_shape_infer = true;
  // The order is channels, height, width, so the expected info ends in 800, 640.
  preprocessor.image_shape = {1, 640, 800};
  EXPECT_EQ(preprocessor.OcrDetectorGetInfo(cv::Mat(50, 100, CV_8UC1), 960, -1),
            (ImageInfo{100, 50, 800, 640}));
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// Finds a value in a tensor laid out as images, channels, rows, columns. For shape {2, 3, 576,
// 960} the first value of channel 1 is at ((0 * 3 + 1) * 576 + 0) * 960 = 552960. The tensor must
// hold floats in four dimensions, and the indices are not checked.
float At(const FDTensor& tensor, std::int64_t n, std::int64_t c, std::int64_t y, std::int64_t x) {
  const auto& s = tensor.shape;
  return static_cast<const float*>(tensor.Data())[((n * s[1] + c) * s[2] + y) * s[3] + x];
}

TEST(DBDetectorPreprocessor, PadsABatchToItsLargestImageAndNormalisesChannelsFirst) {
  // BGR values 10, 120, 250 everywhere; the first mean and deviation go to
  // the first channel.
  const std::vector<cv::Mat> images{cv::Mat(50, 100, CV_8UC3, cv::Scalar(10, 120, 250)),
                                    cv::Mat(600, 1000, CV_8UC3, cv::Scalar(10, 120, 250))};
  std::vector<Mat> batch = WrapMat(images);
  std::vector<FDTensor> outputs;
  DBDetectorPreprocessor preprocessor;
  ASSERT_TRUE(preprocessor.Run(&batch, &outputs));

  EXPECT_EQ(preprocessor.batch_image_info,
            (std::vector<ImageInfo>{{100, 50, 96, 64}, {1000, 600, 960, 576}}));
  ASSERT_EQ(outputs.size(), 1u);
  const FDTensor& tensor = outputs[0];
  EXPECT_EQ(tensor.dtype, FDDataType::FP32);
  EXPECT_EQ(tensor.shape, (std::vector<std::int64_t>{2, 3, 576, 960}));

  const float mean[] = {0.485f, 0.456f, 0.406f};
  const float deviation[] = {0.229f, 0.224f, 0.225f};
  const float value[] = {10, 120, 250};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const float image_value = (value[c] / 255.0f - mean[c]) / deviation[c];
    // Padding is added as 0 before normalising, so it does not come out as 0: in the first channel
    // it is -0.485 / 0.229, about -2.12, against about -1.95 for the image itself.
    const float pad_value = (0.0f - mean[c]) / deviation[c];
    EXPECT_NEAR(At(tensor, 0, c, 0, 0), image_value, 1e-5);
    // Row 63 and column 95 are the last of the small image's 96 x 64; the padding checks step just
    // past them.
    EXPECT_NEAR(At(tensor, 0, c, 63, 95), image_value, 1e-5);
    // The small image's padding: below and to the right of 96 x 64.
    EXPECT_NEAR(At(tensor, 0, c, 64, 10), pad_value, 1e-5);
    EXPECT_NEAR(At(tensor, 0, c, 10, 96), pad_value, 1e-5);
    EXPECT_NEAR(At(tensor, 0, c, 575, 959), pad_value, 1e-5);
    // The second image has the batch's full size, so the tensor's last value belongs to it and is
    // no padding.
    EXPECT_NEAR(At(tensor, 1, c, 575, 959), image_value, 1e-5);
  }
  // The callers' images are untouched.
  EXPECT_EQ(images[0].size(), cv::Size(100, 50));
  EXPECT_EQ(images[0].at<cv::Vec3b>(0, 0), cv::Vec3b(10, 120, 250));
}

TEST(DBDetectorPreprocessor, GreyImagesTakeOneValueSettings) {
  const std::vector<cv::Mat> images{cv::Mat(40, 40, CV_8UC1, cv::Scalar(200)),
                                    cv::Mat(64, 96, CV_8UC1, cv::Scalar(100))};
  std::vector<Mat> batch = WrapMat(images);
  std::vector<FDTensor> outputs;
  DBDetectorPreprocessor preprocessor;
  // One channel takes one pad value, one mean and one deviation. With the last argument false the
  // values are not divided by 255 first: 200 becomes (200 - 127.5) / 127.5, about 0.57.
  preprocessor.SetPad({255.0f});
  preprocessor.SetNormalize({127.5f}, {127.5f}, false);
  ASSERT_TRUE(preprocessor.Run(&batch, &outputs));
  // The 40 x 40 image is resized to 32 x 32 and padded to 96 x 64, the size of the second image.
  ASSERT_EQ(outputs[0].shape, (std::vector<std::int64_t>{2, 1, 64, 96}));
  EXPECT_FLOAT_EQ(At(outputs[0], 0, 0, 0, 0), (200.0f - 127.5f) / 127.5f);
  EXPECT_FLOAT_EQ(At(outputs[0], 0, 0, 63, 95), 1.0f);  // padded with 255
  EXPECT_FLOAT_EQ(At(outputs[0], 1, 0, 63, 95), (100.0f - 127.5f) / 127.5f);
}

TEST(DBDetectorPreprocessor, StaticShapeResizesEveryImageToIt) {
  const std::vector<cv::Mat> images{cv::Mat(50, 100, CV_8UC3, cv::Scalar::all(0)),
                                    cv::Mat(1500, 2000, CV_8UC3, cv::Scalar::all(0))};
  std::vector<Mat> batch = WrapMat(images);
  std::vector<FDTensor> outputs;
  DBDetectorPreprocessor preprocessor;
  preprocessor.static_shape_infer = true;
  ASSERT_TRUE(preprocessor.Run(&batch, &outputs));
  EXPECT_EQ(outputs[0].shape, (std::vector<std::int64_t>{2, 3, 960, 960}));
  EXPECT_EQ(preprocessor.batch_image_info,
            (std::vector<ImageInfo>{{100, 50, 960, 960}, {2000, 1500, 960, 960}}));
}

TEST(DBDetectorPreprocessor, RefusesAnEmptyBatchAndMixedChannelCounts) {
  DBDetectorPreprocessor preprocessor;
  std::vector<FDTensor> outputs;
  std::vector<Mat> empty;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(preprocessor.Run(&empty, &outputs));
  EXPECT_NE(
      ::testing::internal::GetCapturedStdout().find("The size of input images should be greater than 0."),
      std::string::npos);

  // Both are 32 x 32, so the channel count is what makes Run refuse them, not the size.
  const std::vector<cv::Mat> mixed{cv::Mat(32, 32, CV_8UC1, cv::Scalar(0)),
                                   cv::Mat(32, 32, CV_8UC3, cv::Scalar::all(0))};
  std::vector<Mat> batch = WrapMat(mixed);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(preprocessor.Run(&batch, &outputs));
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(outputs.empty());
}

// The page is as wide as its longest line plus 80 pixels, so a larger pixel_height gives a larger
// page as well as larger characters.
cv::Mat LatinPage(int pixel_height, double line_spacing = 2.0) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_FONT, pixel_height);
  const std::vector<std::string> lines = {"The bridge over the harbour was built long ago.",
                                          "Please follow the instructions one at a time.",
                                          "She walked along the river until it was dark."};
  int width = 0;
  for (const std::string& line : lines) width = std::max(width, renderer.Advance(line) + 80);
  return testing::RenderPage(renderer, lines, width, line_spacing).image;
}

// A page whose characters come out taller than text_height by the size rule
// is scaled so that they come out text_height high, down to half the rule's
// scale; columns, small characters, pages without text and static shapes keep
// the rule.
TEST(DBDetectorPreprocessor, SizesPagesOfLinesByTheirCharacters) {
  cv::Mat turned;
  cv::rotate(LatinPage(40), turned, cv::ROTATE_90_CLOCKWISE);
  struct Case {
    const char* name;
    cv::Mat page;
    float text_height;
    bool static_shape;
    // The scale over the size rule's when it is the least allowed, -1 when the
    // characters give it, 0 for the rule's own size.
    float expected_share;
  };
  const Case cases[] = {
      {"off", LatinPage(40), 0.0f, false, 0.0f},
      {"large characters", LatinPage(30), 10.0f, false, -1.0f},
      {"very large characters", LatinPage(90), 10.0f, false, DBDetectorPreprocessor::kLeastTextHeightScale},
      {"characters smaller than the height", LatinPage(16), 10.0f, false, 0.0f},
      {"lines turned a quarter", turned, 10.0f, false, 0.0f},
      {"no text", cv::Mat(600, 1200, CV_8UC3, cv::Scalar::all(255)), 10.0f, false, 0.0f},
      {"static shape", LatinPage(40), 10.0f, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DBDetectorPreprocessor preprocessor;
    preprocessor.text_height = c.text_height;
    preprocessor.static_shape_infer = c.static_shape;
    const ImageInfo by_rule = preprocessor.OcrDetectorGetInfo(c.page, preprocessor.max_side_len, -1);
    const ImageInfo sized = preprocessor.SizeForText(c.page);
    // Cases that keep the rule end here, because the checks below need a measured character
    // height, which a page without text cannot give.
    if (c.expected_share == 0.0f) {
      EXPECT_EQ(sized, by_rule);
      continue;
    }
    const auto characters = JudgePageCharacters(c.page);
    ASSERT_TRUE(characters.has_value());
    const float rule_scale = std::min(1.0f, 960.0f / static_cast<float>(std::max(c.page.cols, c.page.rows)));
    // Either the least share of the rule's scale, or the wanted height over the measured one. On a
    // page 1200 wide the rule scales by 0.8; characters 20 high would ask for 10 / 20 = 0.5, which
    // is above the least allowed 0.5 * 0.8 = 0.4 and so holds.
    const float scale =
        c.expected_share > 0.0f ? c.expected_share * rule_scale : c.text_height / characters->height;
    EXPECT_LT(scale, rule_scale);
    EXPECT_GE(scale, DBDetectorPreprocessor::kLeastTextHeightScale * rule_scale);
    EXPECT_EQ(sized[0], c.page.cols);
    EXPECT_EQ(sized[1], c.page.rows);
    // Both sides stay multiples of 32, rounded to the nearest.
    EXPECT_NEAR(sized[2], c.page.cols * scale, 16.0);
    EXPECT_NEAR(sized[3], c.page.rows * scale, 16.0);
    EXPECT_EQ(sized[2] % 32, 0);
    EXPECT_EQ(sized[3] % 32, 0);
  }
}

// Apply sizes every image of the batch on its own, and pads the batch to the
// largest.
TEST(DBDetectorPreprocessor, AppliesTheCharactersSizeToEachImage) {
  const std::vector<cv::Mat> images{LatinPage(40), LatinPage(16)};
  DBDetectorPreprocessor preprocessor;
  preprocessor.text_height = 10.0f;
  std::vector<Mat> batch = WrapMat(images);
  std::vector<FDTensor> outputs;
  ASSERT_TRUE(preprocessor.Run(&batch, &outputs));
  const std::vector<ImageInfo> expected{preprocessor.SizeForText(images[0]),
                                        preprocessor.SizeForText(images[1])};
  EXPECT_EQ(preprocessor.batch_image_info, expected);
  EXPECT_LT(expected[0][2], preprocessor.OcrDetectorGetInfo(images[0], 960, -1)[2]);
  // Height and width take their maximum separately and may come from different images: 640 x 96
  // with 320 x 352 would give 640 x 352.
  EXPECT_EQ(outputs[0].shape, (std::vector<std::int64_t>{2, 3, std::max(expected[0][3], expected[1][3]),
                                                         std::max(expected[0][2], expected[1][2])}));
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
