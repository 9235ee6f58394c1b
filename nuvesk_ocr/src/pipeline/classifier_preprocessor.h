#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "kit/fd_tensor.h"
#include "kit/vision/processors/crop.h"
#include "kit/vision/processors/hwc2chw.h"
#include "kit/vision/processors/normalize.h"
#include "kit/vision/processors/pad.h"
#include "kit/vision/processors/processor_manager.h"
#include "kit/vision/processors/resize.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Brings every line image of a window to the classifier's one input size:
// scaled to the shape's height, an over-wide image squeezed (or, with
// crop_if_large, cut to its left part) to the shape's width and a narrow one
// padded on the right, then normalised into one [N, C, h, w] tensor. Copies
// share the operators, so a copy and its original must not run at once.
class ClassifierPreprocessor : public ProcessorManager {
 public:
  ClassifierPreprocessor();

  using ProcessorManager::Run;
  // Prepares images [start_index, end_index) into outputs[0]. The images are
  // only read; the tensor refers to this preprocessor's batch buffer.
  bool Run(std::vector<Mat>* images, std::vector<FDTensor>* outputs, std::size_t start_index,
           std::size_t end_index);
  bool Apply(FDMatBatch* image_batch, std::vector<FDTensor>* outputs) override;

  // Scales (and with crop_if_large cuts) one image to the shape's height;
  // the width is that of the image's proportions, at most the shape's width
  // unless it is cut later.
  void OcrClassifierResizeImage(Mat* mat, const std::array<int, 3>& shape);

  // One mean and standard deviation per channel of the line images.
  void SetNormalize(const std::vector<float>& mean, const std::vector<float>& std, bool is_scale);
  // One value per channel, in the normalised image's terms (0 is mid-grey).
  void SetPad(const std::vector<float>& pad_value);

  // Channels, height, width; only height and width are read.
  std::array<int, 3> cls_image_shape{3, 48, 192};
  // Judge an over-wide line by its left part at true scale instead of
  // squeezing the whole line into the input width.
  bool cls_crop_if_large = false;
  // Writes each prepared image and matrix into the debug folder (builds
  // with debug output only).
  bool save_image_to_disk = false;
  int image_dump_counter = 0;

 private:
  void DumpImage(const Mat& mat);
  void DumpMatrices(const FDTensor& batch, int first_number) const;

  std::shared_ptr<Resize> resize_op_;
  std::shared_ptr<Pad> pad_op_;
  std::shared_ptr<Normalize> normalize_op_;
  std::shared_ptr<HWC2CHW> hwc2chw_op_;
  std::shared_ptr<Crop> crop_op_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
