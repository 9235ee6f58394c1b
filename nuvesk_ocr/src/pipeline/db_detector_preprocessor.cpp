/*
 * Prepares a batch of images of differing sizes as one detector input tensor. A size is chosen for
 * each image first, from the size rule or from the height of the page's characters; then the
 * images are resized, padded to the batch's largest size and normalised together. The chosen sizes
 * stay in batch_image_info, which is needed later to bring boxes back to source pixels. The resize
 * and pad operators carry their sizes as state that is rewritten for each image.
 */
#include "pipeline/db_detector_preprocessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pipeline/page_characters.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// The network downsamples by 32, so both sides must be multiples of it.
constexpr int kSizeStep = 32;

int ResizedSide(int side, float ratio) {
  const int scaled = static_cast<int>(static_cast<float>(side) * ratio);
  const int rounded = static_cast<int>(std::round(static_cast<float>(scaled) / kSizeStep)) * kSizeStep;
  return std::max(rounded, kSizeStep);
}

// The scale of the size rule: the longer side into [min_size_len,
// max_size_len].
float SizeRuleRatio(int w, int h, int max_size_len, int min_size_len) {
  const int longer = std::max(w, h);
  // A 1920 x 1080 image with a maximum of 960 gets 0.5, and ResizedSide then makes it 960 x 544.
  if (longer > max_size_len) return static_cast<float>(max_size_len) / static_cast<float>(longer);
  if (longer < min_size_len) return static_cast<float>(min_size_len) / static_cast<float>(longer);
  return 1.0f;
}

}  // namespace

// The sizes given to resize and pad are placeholders that ResizeImage replaces before each use.
// The pad and normalise values are for three channels.
DBDetectorPreprocessor::DBDetectorPreprocessor()
    : resize_op_(std::make_shared<Resize>(-1, -1)),
      pad_op_(std::make_shared<Pad>(0, 0, 0, 0, std::vector<float>{0.0f, 0.0f, 0.0f})),
      normalize_permute_op_(std::make_shared<NormalizeAndPermute>(
          std::vector<float>{0.485f, 0.456f, 0.406f}, std::vector<float>{0.229f, 0.224f, 0.225f}, true)) {}

ImageInfo DBDetectorPreprocessor::OcrDetectorGetInfo(const cv::Mat& image, int max_size_len,
                                                     int min_size_len) const {
  const int w = image.cols;
  const int h = image.rows;
  // image_shape is ordered channels, height, width, whereas an ImageInfo puts width before height,
  // hence index 2 before index 1.
  if (static_shape_infer) return {w, h, image_shape[2], image_shape[1]};
  const float ratio = SizeRuleRatio(w, h, max_size_len, min_size_len);
  return {w, h, ResizedSide(w, ratio), ResizedSide(h, ratio)};
}

ImageInfo DBDetectorPreprocessor::SizeForText(const cv::Mat& image) const {
  const ImageInfo by_rule = OcrDetectorGetInfo(image, max_side_len, min_side_len);
  if (static_shape_infer || !(text_height > 0.0f)) return by_rule;
  const std::optional<PageCharacters> characters = JudgePageCharacters(image);
  if (!characters || !characters->lines_across) return by_rule;
  const float rule_ratio = SizeRuleRatio(image.cols, image.rows, max_side_len, min_side_len);
  // With text_height 24 and a rule ratio of 0.8, characters 48 pixels high give 24 / 48 = 0.5.
  // Characters 96 high would give 0.25, which the lower limit raises to 0.5 * 0.8 = 0.4.
  const float ratio = std::max(text_height / characters->height, kLeastTextHeightScale * rule_ratio);
  // The text height may only shrink an image further than the size rule does, never enlarge it.
  if (!(ratio < rule_ratio)) return by_rule;
  return {image.cols, image.rows, ResizedSide(image.cols, ratio), ResizedSide(image.rows, ratio)};
}

bool DBDetectorPreprocessor::ResizeImage(Mat* img, int resize_w, int resize_h, int max_resize_w,
                                         int max_resize_h) {
  // Set and run belong together, since the operators are shared and keep the last size. The
  // maximum must be at least the resized size, or the padding would be negative.
  resize_op_->SetWidthAndHeight(resize_w, resize_h);
  (*resize_op_)(img);
  pad_op_->SetPaddingSize(0, max_resize_h - resize_h, 0, max_resize_w - resize_w);
  (*pad_op_)(img);
  return true;
}

bool DBDetectorPreprocessor::Apply(FDMatBatch* image_batch, std::vector<FDTensor>* outputs) {
  std::vector<Mat>& images = *image_batch->mats;
  batch_image_info.clear();
  batch_image_info.resize(images.size());
  int max_resize_w = 0;
  int max_resize_h = 0;
  // The sizes of the whole batch must be known before the first image is padded: 960 x 544 and 640
  // x 960 are both padded to 960 x 960.
  for (std::size_t i = 0; i < images.size(); ++i) {
    batch_image_info[i] = SizeForText(*images[i].GetOpenCVMat());
    max_resize_w = std::max(max_resize_w, batch_image_info[i][2]);
    max_resize_h = std::max(max_resize_h, batch_image_info[i][3]);
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    ResizeImage(&images[i], batch_image_info[i][2], batch_image_info[i][3], max_resize_w, max_resize_h);
  }
  (*normalize_permute_op_)(image_batch);

  // Images of different channel counts or types cannot share one tensor.
  FDTensor* batch = image_batch->Tensor();
  if (batch == nullptr) return false;
  // The output points into the batch's memory, so the batch must outlive its use.
  outputs->resize(1);
  (*outputs)[0].SetExternalData(batch->shape, batch->dtype, batch->Data(), batch->device);
  return true;
}

void DBDetectorPreprocessor::SetPad(const std::vector<float>& pad_value) {
  // A new operator replaces the pointer instead of changing the shared one, so existing copies of
  // this preprocessor keep their old pad value.
  pad_op_ = std::make_shared<Pad>(0, 0, 0, 0, pad_value);
}

void DBDetectorPreprocessor::SetNormalize(const std::vector<float>& mean, const std::vector<float>& std,
                                          bool is_scale) {
  normalize_permute_op_ = std::make_shared<NormalizeAndPermute>(mean, std, is_scale);
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
