/*
 * Turns a window of line images into one network input tensor. Run checks and copies the window,
 * then the base class's Run leads to Apply, which resizes, normalises, pads and reorders the
 * images one by one before fetching the batch tensor. The operators are members that are given new
 * sizes for the image at hand, so images have to be processed one after another.
 */
#include "pipeline/classifier_preprocessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <opencv2/core/persistence.hpp>

#include "kit/fd_logger.h"
#include "pipeline/debug_dump.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// The debug matrix is one 48 x 192 plane, the classifier's usual input.
constexpr int kDumpRows = 48;
constexpr int kDumpCols = 192;

}  // namespace

// The sizes given to the resize, pad and crop operators are placeholders; the real ones are set
// per image before use.
ClassifierPreprocessor::ClassifierPreprocessor()
    : resize_op_(std::make_shared<Resize>(-1, -1, -1.0f, -1.0f, 1, false)),
      pad_op_(std::make_shared<Pad>(0, 0, 0, 0, std::vector<float>{0.0f, 0.0f, 0.0f})),
      normalize_op_(std::make_shared<Normalize>(std::vector<float>{0.5f, 0.5f, 0.5f},
                                                std::vector<float>{0.5f, 0.5f, 0.5f}, true)),
      hwc2chw_op_(std::make_shared<HWC2CHW>()),
      crop_op_(std::make_shared<Crop>(0, 0, 0, 0)) {}

// A new operator replaces the old one instead of changing it, so a copy of this preprocessor that
// shared the old one keeps its settings.
void ClassifierPreprocessor::SetNormalize(const std::vector<float>& mean, const std::vector<float>& std,
                                          bool is_scale) {
  normalize_op_ = std::make_shared<Normalize>(mean, std, is_scale);
}

// The padding amounts start at zero because Apply sets the right-hand one for each narrow image.
void ClassifierPreprocessor::SetPad(const std::vector<float>& pad_value) {
  pad_op_ = std::make_shared<Pad>(0, 0, 0, 0, pad_value);
}

// With h = 48 and w = 192, a 300 x 60 image has ratio 5 and a proportional width of 240: it is
// squeezed to 192, or, in crop mode, scaled to 240 and cut to 192. A 100 x 50 image becomes 96
// wide in both modes and is left for Apply to pad.
void ClassifierPreprocessor::OcrClassifierResizeImage(Mat* mat, const std::array<int, 3>& shape) {
  const int h = shape[1];
  const int w = shape[2];
  const float ratio = static_cast<float>(mat->Width()) / static_cast<float>(mat->Height());
  const int proportional = static_cast<int>(std::ceil(static_cast<float>(h) * ratio));
  if (cls_crop_if_large) {
    // In crop mode an image that already has the right height skips resampling and is at most cut.
    if (mat->Height() != h) {
      resize_op_->SetWidthAndHeight(proportional, h);
      (*resize_op_)(mat);
    }
    if (mat->Width() > w) {
      crop_op_->SetWidthAndHeight(w, h);
      (*crop_op_)(mat);
    }
  } else {
    resize_op_->SetWidthAndHeight(std::min(proportional, w), h);
    (*resize_op_)(mat);
  }
}

bool ClassifierPreprocessor::Run(std::vector<Mat>* images, std::vector<FDTensor>* outputs,
                                 std::size_t start_index, std::size_t end_index) {
  if (images == nullptr || images->empty() || start_index >= end_index || end_index > images->size()) {
    FDERROR << "images->size() or index error. Correct is: 0 <= start_index < end_index <= "
               "images->size()";
    return false;
  }
  // Apply alters the Mats it is given, so it gets a list of its own holding just the window.
  std::vector<Mat> window(images->begin() + static_cast<std::ptrdiff_t>(start_index),
                          images->begin() + static_cast<std::ptrdiff_t>(end_index));
  return ProcessorManager::Run(&window, outputs);
}

bool ClassifierPreprocessor::Apply(FDMatBatch* image_batch, std::vector<FDTensor>* outputs) {
  const int h = cls_image_shape[1];
  const int w = cls_image_shape[2];
  // DumpImage advances the counter inside the loop; the starting value lets the matrices carry the
  // same numbers as their images. Starting from 7, three images are written as 7, 8 and 9.
  const int first_dump_number = image_dump_counter;
  for (Mat& mat : *image_batch->mats) {
    // An empty line image cannot be scaled; the window fails instead of
    // handing the network an image of the wrong size.
    if (mat.Width() <= 0 || mat.Height() <= 0) {
      FDERROR << "The line image is empty.";
      return false;
    }
    OcrClassifierResizeImage(&mat, cls_image_shape);
    // Dumped before normalisation, while the values are still those of a picture.
    if (save_image_to_disk) DumpImage(mat);
    if (!(*normalize_op_)(&mat)) return false;
    // Padding follows normalisation, so the pad value goes into the tensor as it stands; a 96-wide
    // image gets 96 columns on the right when w is 192.
    if (mat.Width() < w) {
      pad_op_->SetPaddingSize(0, 0, 0, w - mat.Width());
      if (!(*pad_op_)(&mat)) return false;
    }
    // The layout change comes last because resizing demands HWC.
    if (!(*hwc2chw_op_)(&mat)) return false;
  }
  FDTensor* batch = image_batch->Tensor();
  if (batch == nullptr) return false;
  // OcrClassifierResizeImage returns no status, so the size is checked here on the finished [N, C,
  // h, w] batch.
  if (batch->shape.size() != 4 || batch->shape[2] != h || batch->shape[3] != w) {
    FDERROR << "The line images were not brought to " << w << "x" << h << ".";
    return false;
  }
  // The output points at the batch buffer without owning it, so it has to be consumed before the
  // next Run refills that buffer.
  outputs->resize(1);
  (*outputs)[0].SetExternalData(batch->shape, batch->dtype, batch->Data(), batch->device);
  if (save_image_to_disk) DumpMatrices(*batch, first_dump_number);
  return true;
}

// The counter moves only when an image reaches the write; without a debug folder it stands still.
void ClassifierPreprocessor::DumpImage(const Mat& mat) {
  if (!DebugDumpsBuilt()) return;
  const std::filesystem::path folder = DebugDumpFolder();
  if (folder.empty()) return;
  const float alpha = normalize_op_->GetAlpha().empty() ? 0.0f : normalize_op_->GetAlpha()[0];
  const float beta = normalize_op_->GetBeta().empty() ? 0.0f : normalize_op_->GetBeta()[0];
  char name[96];
  std::snprintf(name, sizeof name, "anglecls_%d_%f_%f.jpg", image_dump_counter, alpha, beta);
  WriteDumpImage(folder / name, mat.OpenCVMat());
  ++image_dump_counter;
}

void ClassifierPreprocessor::DumpMatrices(const FDTensor& batch, int first_number) const {
  if (!DebugDumpsBuilt() || batch.dtype != FDDataType::FP32) return;
  const std::filesystem::path folder = DebugDumpFolder();
  if (folder.empty()) return;
  const int64_t samples = batch.shape[0];
  // A 3 x 48 x 192 sample has 27648 values, enough for 144 rows of 192; the cap of 48 leaves just
  // the first channel.
  const int64_t sample_values = samples == 0 ? 0 : batch.Numel() / samples;
  // A sample smaller than one full plane gives only the rows it holds.
  const int rows = static_cast<int>(std::min<int64_t>(kDumpRows, sample_values / kDumpCols));
  const auto* values = static_cast<const float*>(batch.Data());
  for (int64_t i = 0; i < samples; ++i) {
    cv::Mat plane(rows, kDumpCols, CV_32F);
    std::copy_n(values + i * sample_values, static_cast<std::size_t>(rows) * kDumpCols, plane.ptr<float>());
    const std::string name = "anglecls_preprocess_fdmats_trans" + std::to_string(first_number + i) + ".yaml";
    cv::FileStorage storage((folder / name).string(), cv::FileStorage::WRITE);
    storage << "mats" << plane;
  }
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
