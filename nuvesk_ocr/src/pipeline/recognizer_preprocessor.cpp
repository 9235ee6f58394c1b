/*
 * Turns a window of line images into one input tensor for the recogniser. Run collects the chosen
 * images in index order and passes them to the base class, whose overridable step Apply does the
 * work. Apply goes over the images twice, because the widest one sets the batch width that every
 * image is then resized and padded to. The resize and pad operators are given new sizes for each
 * image, so their state between images means nothing.
 */
#include "pipeline/recognizer_preprocessor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/fd_logger.h"
#include "pipeline/debug_dump.h"
#include "pipeline/wide_line.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

float WidthToHeight(int width, int height) {
  return static_cast<float>(static_cast<double>(width) / static_cast<double>(height));
}

}  // namespace

// The sizes given here are placeholders that OcrRecognizerResizeImage replaces for each image.
// Scaling, mean 0.5 and deviation 0.5 map pixels 0 to 255 onto -1 to 1, so the padding value 127
// ends up close to 0.
RecognizerPreprocessor::RecognizerPreprocessor()
    : resize_op_(std::make_shared<Resize>(-1, -1, -1.0f, -1.0f, 1, false)),
      pad_op_(std::make_shared<Pad>(0, 0, 0, 0, std::vector<float>{127.0f, 127.0f, 127.0f})),
      normalize_permute_op_(std::make_shared<NormalizeAndPermute>(
          std::vector<float>{0.5f, 0.5f, 0.5f}, std::vector<float>{0.5f, 0.5f, 0.5f}, true)) {}

// A new operator is made instead of changing the old one, so copies of this preprocessor keep
// their former normalisation.
void RecognizerPreprocessor::SetNormalize(const std::vector<float>& mean, const std::vector<float>& std,
                                          bool is_scale) {
  normalize_permute_op_ = std::make_shared<NormalizeAndPermute>(mean, std, is_scale);
}

void RecognizerPreprocessor::SetPad(const std::vector<float>& pad_value) {
  pad_op_ = std::make_shared<Pad>(0, 0, 0, 0, pad_value);
}

// Uses the same limits and float steps as Apply and OcrRecognizerResizeImage, and has to change
// with them, or images would be grouped by a width they do not get. With the shape 48 x 320, a 960
// x 96 line gives 480, and a 100 x 50 line gives the minimum of 320.
int RecognizerPreprocessor::BatchWidthOf(int width, int height) const {
  const int h = rec_image_shape[1];
  const float ratio = std::min(std::max(WidthToHeight(rec_image_shape[2], h), WidthToHeight(width, height)),
                               WidthToHeight(kMaxRecognizerWidth, h));
  return static_cast<int>(static_cast<float>(h) * ratio);
}

void RecognizerPreprocessor::OcrRecognizerResizeImage(Mat* mat, float max_wh_ratio,
                                                      const std::array<int, 3>& shape) {
  const int h = shape[1];
  const int batch_width = static_cast<int>(static_cast<float>(h) * max_wh_ratio);
  const float ratio = static_cast<float>(mat->Width()) / static_cast<float>(mat->Height());
  const int proportional = static_cast<int>(std::ceil(static_cast<float>(h) * ratio));
  // Rounding up can pass the batch width, which is rounded down: a 1001 x 100 line alone at height
  // 48 gives 481 against 480. The limit keeps the padding below from going negative.
  const int target_width = proportional > batch_width ? batch_width : proportional;
  resize_op_->SetWidthAndHeight(target_width, h);
  (*resize_op_)(mat);
  // The width is read after the resize, so the padding fills just what is left on the right.
  pad_op_->SetPaddingSize(0, 0, 0, batch_width - mat->Width());
  (*pad_op_)(mat);
}

bool RecognizerPreprocessor::Run(std::vector<Mat>* images, std::vector<FDTensor>* outputs,
                                 std::size_t start_index, std::size_t end_index,
                                 const std::vector<int>& indices) {
  // An empty window is refused too, so the subtraction for reserve below cannot wrap around.
  if (images == nullptr || images->empty() || start_index >= end_index || end_index > images->size()) {
    FDERROR << "images->size() or index error. Correct is: 0 <= start_index < end_index <= "
               "images->size()";
    return false;
  }
  std::vector<Mat> window;
  window.reserve(end_index - start_index);
  for (std::size_t k = start_index; k < end_index; ++k) {
    std::size_t image_index = k;
    if (!indices.empty()) {
      // The order list comes from the caller; an index outside the images
      // would read foreign memory.
      if (k >= indices.size() || indices[k] < 0 || static_cast<std::size_t>(indices[k]) >= images->size()) {
        FDERROR << "The index list does not fit the " << images->size() << " images.";
        return false;
      }
      image_index = static_cast<std::size_t>(indices[k]);
    }
    window.push_back((*images)[image_index]);
  }
  return ProcessorManager::Run(&window, outputs);
}

bool RecognizerPreprocessor::Apply(FDMatBatch* image_batch, std::vector<FDTensor>* outputs) {
  const int h = rec_image_shape[1];
  const int w = rec_image_shape[2];
  std::vector<Mat>& mats = *image_batch->mats;
  // Starting from the shape's own ratio keeps the batch at least as wide as the shape.
  float max_wh_ratio = WidthToHeight(w, h);
  for (const Mat& mat : mats) {
    // An empty line image cannot be scaled; the window fails instead of
    // handing the network an image of the wrong size.
    if (mat.Width() <= 0 || mat.Height() <= 0) {
      FDERROR << "The line image is empty.";
      return false;
    }
    const float ratio = WidthToHeight(mat.Width(), mat.Height());
    if (ratio > max_wh_ratio) max_wh_ratio = ratio;
  }
  // The pipeline cuts wider lines into pieces; a line that still comes this
  // wide is squeezed rather than let the input grow without bound.
  max_wh_ratio = std::min(max_wh_ratio, WidthToHeight(kMaxRecognizerWidth, h));
  for (Mat& mat : mats) {
    OcrRecognizerResizeImage(&mat, max_wh_ratio, rec_image_shape);
    if (save_image_to_disk && DebugDumpsBuilt()) {
      const std::filesystem::path folder = DebugDumpFolder();
      if (!folder.empty()) {
        WriteDumpImage(folder / ("rec_" + std::to_string(image_dump_counter) + ".jpg"), mat.OpenCVMat());
        ++image_dump_counter;
      }
    }
  }
  // Has to come last: the images fit into one tensor only once they all have the same size.
  if (!(*normalize_permute_op_)(image_batch)) return false;
  FDTensor* batch = image_batch->Tensor();
  if (batch == nullptr) return false;
  outputs->resize(1);
  (*outputs)[0].SetExternalData(batch->shape, batch->dtype, batch->Data(), batch->device);
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
