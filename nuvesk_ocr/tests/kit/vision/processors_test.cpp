/*
 * Checks the image operators against the same work done directly with OpenCV, mostly bit for bit.
 * Cases wrap a generated image in a Mat, apply one operator and compare pixels; where an operator
 * refuses, the tests check the image or its type for changes. The two normalising operators share
 * their cases and expected planes, so the fused one is held to the same numbers as the separate
 * one. The last tests pack images into a batch tensor and pass batches through a ProcessorManager.
 */
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/vision/mat.h"
#include "kit/vision/mat_batch.h"
#include "kit/vision/processors/crop.h"
#include "kit/vision/processors/hwc2chw.h"
#include "kit/vision/processors/normalize.h"
#include "kit/vision/processors/normalize_and_permute.h"
#include "kit/vision/processors/pad.h"
#include "kit/vision/processors/processor_manager.h"
#include "kit/vision/processors/resize.h"

namespace {

using namespace nuvesk::ocr::fastdeploy;
using namespace nuvesk::ocr::fastdeploy::vision;

// A deterministic image with distinct values in every channel.
cv::Mat test_image(int rows, int cols, int type) {
  cv::Mat image(rows, cols, type);
  // The seed comes from the size and type, so equal arguments give the same picture: 3 by 4 with
  // CV_8UC3, whose value is 16, seeds with 3000 + 40 + 16 = 3056.
  cv::RNG rng(static_cast<uint64_t>(rows * 1000 + cols * 10 + type));
  // The upper bound is exclusive, so 8-bit images span 0 to 255.
  rng.fill(image, cv::RNG::UNIFORM, 0, 256);
  return image;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
  // Size and type are compared first because cv::norm throws when they differ. A largest
  // difference of 0 means that the pixels are exactly equal.
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(KitResize, MatchesOpenCv) {
  struct Case {
    const char* name;
    cv::Mat image;
    int width;
    int height;
    float scale_w;
    float scale_h;
    int interp;
    cv::Size expected;
  };
  const Case cases[] = {
      {"bilinear down", test_image(50, 80, CV_8UC3), 40, 20, -1, -1, cv::INTER_LINEAR, {40, 20}},
      {"bilinear up", test_image(7, 9, CV_8UC1), 30, 31, -1, -1, cv::INTER_LINEAR, {30, 31}},
      {"nearest", test_image(16, 16, CV_8UC3), 5, 40, -1, -1, cv::INTER_NEAREST, {5, 40}},
      {"float image", test_image(10, 12, CV_32FC3), 24, 5, -1, -1, cv::INTER_LINEAR, {24, 5}},
      {"by scale", test_image(10, 20, CV_8UC3), -1, -1, 0.5f, 2.0f, cv::INTER_LINEAR, {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat expected;
    // A width of -1 marks the case that resizes by scale: 20 columns times 0.5 and 10 rows times 2
    // give 10 by 20. cv::Size takes the width first, while test_image takes the rows first.
    if (c.width > 0) {
      cv::resize(c.image, expected, cv::Size(c.width, c.height), 0, 0, c.interp);
    } else {
      cv::resize(c.image, expected, cv::Size(), c.scale_w, c.scale_h, c.interp);
    }
    // A deep copy is needed, since assigning a cv::Mat shares its pixels and an in-place write
    // would change both sides of the last check.
    const cv::Mat original = c.image.clone();
    Mat mat = WrapMat(c.image);
    Resize resize(c.width, c.height, c.scale_w, c.scale_h, c.interp);
    ASSERT_TRUE(resize(&mat));
    EXPECT_EQ(mat.OpenCVMat().size(), c.expected);
    EXPECT_TRUE(same(mat.OpenCVMat(), expected));
    EXPECT_TRUE(same(c.image, original)) << "the caller's image changed";
  }
}

TEST(KitResize, RetargetsAndRefusesWithoutATarget) {
  Mat mat = WrapMat(test_image(10, 10, CV_8UC3));
  // With neither a size nor a scale there is nothing to resize to, so the call fails and the image
  // keeps its width. The same object works once a size is set.
  Resize resize(-1, -1);
  EXPECT_FALSE(resize(&mat));
  EXPECT_EQ(mat.Width(), 10);
  resize.SetWidthAndHeight(20, 6);
  ASSERT_TRUE(resize(&mat));
  EXPECT_EQ(mat.Width(), 20);
  EXPECT_EQ(mat.Height(), 6);
  Mat empty;
  // The operator has a valid target by now, so the refusal is due to the empty image.
  EXPECT_FALSE(resize(&empty));
}

TEST(KitPad, MatchesOpenCvAndChecksItsValues) {
  struct Case {
    const char* name;
    cv::Mat image;
    int top, bottom, left, right;
    // One value per channel is required; both fewer and more are refused.
    std::vector<float> value;
    bool ok;
  };
  const Case cases[] = {
      {"three channels", test_image(5, 6, CV_8UC3), 1, 2, 3, 4, {127, 0, 255}, true},
      {"one channel right only", test_image(5, 6, CV_8UC1), 0, 0, 0, 9, {127}, true},
      {"float image", test_image(4, 4, CV_32FC3), 2, 0, 0, 1, {0.5f, -1, 2}, true},
      {"too few values", test_image(5, 6, CV_8UC3), 1, 1, 1, 1, {0}, false},
      {"too many values", test_image(5, 6, CV_8UC1), 1, 1, 1, 1, {0, 0, 0}, false},
      {"negative size", test_image(5, 6, CV_8UC1), -1, 0, 0, 0, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mat mat = WrapMat(c.image);
    Pad pad(c.top, c.bottom, c.left, c.right, c.value);
    EXPECT_EQ(pad(&mat), c.ok);
    if (!c.ok) {
      // A refused pad must leave the image as it was, without a partial border.
      EXPECT_TRUE(same(mat.OpenCVMat(), c.image));
      continue;
    }
    cv::Scalar value;
    // The elements not set stay 0 in the scalar, and OpenCV reads only as many as the image has
    // channels.
    for (std::size_t i = 0; i < c.value.size(); ++i) value[static_cast<int>(i)] = c.value[i];
    cv::Mat expected;
    cv::copyMakeBorder(c.image, expected, c.top, c.bottom, c.left, c.right, cv::BORDER_CONSTANT,
                       value);
    EXPECT_TRUE(same(mat.OpenCVMat(), expected));
  }
}

TEST(KitCrop, KeepsTheWindowOrRefusesOneOutside) {
  struct Case {
    const char* name;
    int x, y, width, height;
    bool ok;
  };
  // The image is 10 wide and 8 high. Windows may touch its edges but not cross them: offset 4 plus
  // height 5 reaches 9, past the 8 rows.
  const Case cases[] = {
      {"left part", 0, 0, 5, 8, true},     {"inner window", 2, 3, 4, 2, true},
      {"whole image", 0, 0, 10, 8, true},  {"too wide", 0, 0, 11, 8, false},
      {"past the bottom", 0, 4, 2, 5, false}, {"negative offset", -1, 0, 2, 2, false},
      {"empty window", 0, 0, 0, 8, false},
  };
  const cv::Mat image = test_image(8, 10, CV_8UC3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mat mat = WrapMat(image);
    // Built with a 1 by 1 window so that the result depends on SetWidthAndHeight replacing it.
    Crop crop(c.x, c.y, 1, 1);
    crop.SetWidthAndHeight(c.width, c.height);
    EXPECT_EQ(crop(&mat), c.ok);
    const cv::Mat expected = c.ok ? image(cv::Rect(c.x, c.y, c.width, c.height)) : image;
    EXPECT_TRUE(same(mat.OpenCVMat(), expected));
  }
}

struct NormalizeCase {
  const char* name;
  cv::Mat image;
  // The mean and std lists hold one value per channel; with scale set, pixels are divided by 255
  // before the mean is taken off.
  std::vector<float> mean;
  std::vector<float> std;
  bool scale;
};

std::vector<NormalizeCase> normalize_cases() {
  return {
      {"imagenet scaled", test_image(6, 7, CV_8UC3), {0.485f, 0.456f, 0.406f},
       {0.229f, 0.224f, 0.225f}, true},
      {"half scaled", test_image(3, 5, CV_8UC3), {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {"grey unscaled", test_image(4, 4, CV_8UC1), {127.5f}, {127.5f}, false},
      {"float input", test_image(2, 3, CV_32FC3), {1, 2, 3}, {2, 4, 8}, false},
  };
}

// OpenCV's own per-channel conversion with the documented multiplier and
// offset: 1 / (255 std) (1 / std unscaled) and -mean / std.
std::vector<cv::Mat> expected_planes(const NormalizeCase& c) {
  std::vector<cv::Mat> planes;
  cv::split(c.image, planes);
  for (std::size_t i = 0; i < planes.size(); ++i) {
    // For mean 0.5 and std 0.5 with scaling this gives alpha 1 / 127.5 and beta -1, so 0 becomes
    // -1 and 255 becomes 1. Both are worked out in float, as a different rounding could fail the
    // exact comparisons.
    const float alpha = c.scale ? 1.0f / (255.0f * c.std[i]) : 1.0f / c.std[i];
    const float beta = -c.mean[i] / c.std[i];
    // Split made copies of the channels, so converting them in place leaves the case's image
    // alone.
    planes[i].convertTo(planes[i], CV_32F, alpha, beta);
  }
  return planes;
}

TEST(KitNormalize, MatchesOpenCvConversionPerChannel) {
  for (const NormalizeCase& c : normalize_cases()) {
    SCOPED_TRACE(c.name);
    Mat mat = WrapMat(c.image);
    Normalize normalize(c.mean, c.std, c.scale);
    ASSERT_TRUE(normalize(&mat));
    cv::Mat expected;
    cv::merge(expected_planes(c), expected);
    EXPECT_TRUE(same(mat.OpenCVMat(), expected));
    EXPECT_EQ(mat.layout, Layout::HWC);
    // The values are (v / 255 - mean) / std up to float rounding.
    const double v = c.image.depth() == CV_8U ? c.image.ptr<uint8_t>(0)[0]
                                              : c.image.ptr<float>(0)[0];
    // A second check straight from the formula, in double, so that an error in the expected planes
    // cannot pass unnoticed.
    const double want = ((c.scale ? v / 255.0 : v) - c.mean[0]) / c.std[0];
    EXPECT_NEAR(mat.OpenCVMat().ptr<float>(0)[0], want, 1e-5);
  }
}

TEST(KitNormalize, RefusesAChannelCountMismatch) {
  Mat mat = WrapMat(test_image(2, 2, CV_8UC3));
  Normalize normalize({0.5f}, {0.5f});
  EXPECT_FALSE(normalize(&mat));
  // Still 8-bit, so the operator refused before converting anything.
  EXPECT_EQ(mat.Type(), FDDataType::UINT8);
  NormalizeAndPermute permute({0.5f, 0.5f}, {0.5f, 0.5f});
  EXPECT_FALSE(permute(&mat));
}

TEST(KitHwc2Chw, LaysOutChannelPlanes) {
  const cv::Mat image = test_image(3, 4, CV_8UC3);
  Mat mat = WrapMat(image);
  HWC2CHW permute;
  ASSERT_TRUE(permute(&mat));
  EXPECT_EQ(mat.layout, Layout::CHW);
  EXPECT_EQ(mat.Channels(), 3);
  const cv::Mat& chw = mat.OpenCVMat();
  for (int c = 0; c < 3; ++c) {
    cv::Mat channel;
    cv::extractChannel(image, channel, c);
    // A plane takes 3 x 4 = 12 bytes, so channel 2 starts at byte 24. The cast is there because
    // this cv::Mat constructor wants a mutable pointer; nothing is written through it.
    const cv::Mat plane(3, 4, CV_8UC1, const_cast<uint8_t*>(chw.data) + c * 12);
    EXPECT_TRUE(same(plane, channel)) << "channel " << c;
  }
  EXPECT_FALSE(permute(&mat)) << "a CHW image cannot be permuted again";
}

TEST(KitNormalizeAndPermute, EqualsNormalizeThenHwc2Chw) {
  for (const NormalizeCase& c : normalize_cases()) {
    SCOPED_TRACE(c.name);
    Mat mat = WrapMat(c.image);
    NormalizeAndPermute op(c.mean, c.std, c.scale);
    ASSERT_TRUE(op(&mat));
    EXPECT_EQ(mat.layout, Layout::CHW);
    const std::vector<cv::Mat> planes = expected_planes(c);
    // total() counts pixels and not channel values, which makes it the distance between planes in
    // floats: 42 for the 6 by 7 image.
    const std::size_t plane_size = c.image.total();
    for (std::size_t i = 0; i < planes.size(); ++i) {
      const cv::Mat plane(c.image.rows, c.image.cols, CV_32FC1,
                          const_cast<float*>(mat.OpenCVMat().ptr<float>()) + i * plane_size);
      EXPECT_TRUE(same(plane, planes[i])) << "channel " << i;
    }
  }
}

TEST(KitMatBatch, PacksImagesIntoOneTensor) {
  const cv::Mat a = test_image(2, 3, CV_8UC3);
  // Equal arguments would give the same picture as a, so 1 is added to tell the two images apart;
  // OpenCV stops at 255.
  const cv::Mat b = test_image(2, 3, CV_8UC3) + cv::Scalar(1, 1, 1);
  std::vector<Mat> mats = WrapMat(std::vector<cv::Mat>{a, b});
  FDTensor cache;
  FDMatBatch batch(&mats, &cache);
  FDTensor* hwc = batch.Tensor();
  ASSERT_NE(hwc, nullptr);
  EXPECT_EQ(hwc->shape, (std::vector<int64_t>{2, 2, 3, 3}));
  EXPECT_EQ(hwc->dtype, FDDataType::UINT8);
  // One image is 2 x 3 x 3 = 18 bytes, so the second one starts at byte 18.
  EXPECT_EQ(std::memcmp(hwc->Data(), a.data, 18), 0);
  EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(hwc->Data()) + 18, b.data, 18), 0);

  NormalizeAndPermute op({0, 0, 0}, {1, 1, 1}, false);
  ASSERT_TRUE(op(&batch));
  // The tensor has to be fetched again, because the operator changed the layout and type of the
  // images behind it.
  FDTensor* chw = batch.Tensor();
  ASSERT_NE(chw, nullptr);
  EXPECT_EQ(chw->shape, (std::vector<int64_t>{2, 3, 2, 3}));
  EXPECT_EQ(chw->dtype, FDDataType::FP32);
  const float* values = static_cast<const float*>(chw->Data());
  // 18 skips the first image's three planes of 6 values and 6 skips the second image's first
  // plane. That lands on image 1, channel 1, top left pixel.
  EXPECT_EQ(values[18 + 6], static_cast<float>(b.at<cv::Vec3b>(0, 0)[1]));

  // Heights 2 and 3 cannot share one tensor, so the batch must give null.
  std::vector<Mat> mixed = WrapMat(std::vector<cv::Mat>{a, test_image(3, 3, CV_8UC3)});
  FDMatBatch bad(&mixed, &cache);
  EXPECT_EQ(bad.Tensor(), nullptr);
}

// The smallest possible manager: it hands out the batch tensor without copying it, and fails if
// the images could not be packed.
class ShareBatch : public ProcessorManager {
 public:
  bool Apply(FDMatBatch* batch, std::vector<FDTensor>* outputs) override {
    FDTensor* tensor = batch->Tensor();
    if (tensor == nullptr) return false;
    outputs->resize(1);
    (*outputs)[0].ShareFrom(*tensor);
    return true;
  }
};

TEST(KitProcessorManager, RefusesAnEmptyBatchWithAKitErrorLine) {
  ShareBatch manager;
  std::vector<Mat> none;
  std::vector<FDTensor> outputs;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(manager.Run(&none, &outputs));
  const std::string line = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(line.starts_with("[ERROR] ")) << line;
  // Only the ends of the line are fixed; what stands between the parentheses after the file name
  // is left open.
  EXPECT_NE(line.find("processor_manager.cpp("), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(")::Run\tThe size of input images should be greater than 0.\n"))
      << line;
}

TEST(KitProcessorManager, OutputSharesTheBatchTensor) {
  ShareBatch manager;
  std::vector<Mat> images = WrapMat(std::vector<cv::Mat>{test_image(4, 4, CV_8UC1)});
  std::vector<FDTensor> outputs;
  ASSERT_TRUE(manager.Run(&images, &outputs));
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_TRUE(outputs[0].IsShared());
  // A grey image keeps a last dimension of 1 and does not drop it.
  EXPECT_EQ(outputs[0].shape, (std::vector<int64_t>{1, 4, 4, 1}));
}

}  // namespace
