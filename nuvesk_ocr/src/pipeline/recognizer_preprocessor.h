#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "kit/fd_tensor.h"
#include "kit/vision/processors/normalize_and_permute.h"
#include "kit/vision/processors/pad.h"
#include "kit/vision/processors/processor_manager.h"
#include "kit/vision/processors/resize.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Brings the line images of a window to one height and one batch width:
// each is scaled to the shape's height keeping its proportions (at most the
// batch width, which grows with the widest line of the window), padded on the
// right and normalised into one [N, C, h, W] tensor. Copies share the
// operators, so a copy and its original must not run at once.
class RecognizerPreprocessor : public ProcessorManager {
 public:
  RecognizerPreprocessor();

  using ProcessorManager::Run;
  // Prepares window entries k = 0 .. end - start - 1, each the image
  // indices[start + k] (start + k when indices is empty), into outputs[0].
  bool Run(std::vector<Mat>* images, std::vector<FDTensor>* outputs, std::size_t start_index,
           std::size_t end_index, const std::vector<int>& indices);
  bool Apply(FDMatBatch* image_batch, std::vector<FDTensor>* outputs) override;

  // The width of the tensor a window of one image width x height gets: its
  // width at the shape's height, at least the shape's width and at most the
  // widest the recogniser takes. Images of equal batch widths share a window
  // without padding beyond what each would get alone.
  int BatchWidthOf(int width, int height) const;

  // Scales one image to the shape's height and the width its proportions
  // give, at most h x max_wh_ratio, then pads it to exactly that width.
  void OcrRecognizerResizeImage(Mat* mat, float max_wh_ratio, const std::array<int, 3>& shape);

  // One mean and standard deviation per channel of the line images.
  void SetNormalize(const std::vector<float>& mean, const std::vector<float>& std, bool is_scale);
  // One pixel value per channel.
  void SetPad(const std::vector<float>& pad_value);

  // Channels, height, width; only height and width are read. The pipeline
  // sets the height to its recogniser's input height.
  std::array<int, 3> rec_image_shape{3, 48, 320};
  // Writes each padded line image into the debug folder (builds with debug
  // output only).
  bool save_image_to_disk = false;
  int image_dump_counter = 0;

 private:
  std::shared_ptr<Resize> resize_op_;
  std::shared_ptr<Pad> pad_op_;
  std::shared_ptr<NormalizeAndPermute> normalize_permute_op_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
