#pragma once

#include <array>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "kit/vision/processors/normalize_and_permute.h"
#include "kit/vision/processors/pad.h"
#include "kit/vision/processors/processor_manager.h"
#include "kit/vision/processors/resize.h"
#include "pipeline/post_processor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Sizes, pads and normalises a batch of images into one detector input of
// [images, channels, height, width] floats. Copies share the operators.
class DBDetectorPreprocessor : public ProcessorManager {
 public:
  DBDetectorPreprocessor();

  // Resizes every image by the size rule, pads them at the bottom and right
  // to the batch's largest size and normalises them into outputs[0], which
  // refers to the batch tensor without copying. Refuses a batch whose
  // images differ in channel count or type.
  bool Apply(FDMatBatch* image_batch, std::vector<FDTensor>* outputs) override;

  // {source width, source height, resized width, resized height}: the longer
  // side is brought within [min_side_len, max_side_len] and both sides are
  // rounded to multiples of 32 (at least 32); with static_shape_infer every
  // image is resized to image_shape.
  ImageInfo OcrDetectorGetInfo(const cv::Mat& image, int max_size_len, int min_size_len) const;
  // The image info Apply uses: OcrDetectorGetInfo, unless text_height is
  // set, the image's lines run across it and its characters come out larger
  // than text_height by the size rule (JudgePageCharacters); then the image
  // is scaled so that they come out text_height high, at no less than
  // kLeastTextHeightScale of the size rule's scale. Columns of text keep the
  // size rule: the detector finds them less surely at a smaller scale.
  ImageInfo SizeForText(const cv::Mat& image) const;

  // Resizes to resize_w x resize_h, then pads to max_resize_w x
  // max_resize_h at the bottom and right.
  bool ResizeImage(Mat* img, int resize_w, int resize_h, int max_resize_w, int max_resize_h);

  // One pad value per image channel.
  void SetPad(const std::vector<float>& pad_value);
  // One mean and standard deviation per image channel; with is_scale the
  // values are divided by 255 first.
  void SetNormalize(const std::vector<float>& mean, const std::vector<float>& std, bool is_scale);

  int max_side_len = 960;
  // -1 leaves small images unscaled.
  int min_side_len = -1;
  std::vector<ImageInfo> batch_image_info;
  // Channels, height, width.
  std::array<int, 3> image_shape{3, 960, 960};
  bool static_shape_infer = false;
  // The height in the detector's input that an image's characters are
  // brought down to (SizeForText); 0 leaves the size rule alone.
  float text_height = 0.0f;
  // A page's estimate never shrinks it below this share of the size rule's
  // scale: an estimate misled by a picture costs at most that much detail.
  static constexpr float kLeastTextHeightScale = 0.5f;

 private:
  std::shared_ptr<Resize> resize_op_;
  std::shared_ptr<Pad> pad_op_;
  std::shared_ptr<NormalizeAndPermute> normalize_permute_op_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
