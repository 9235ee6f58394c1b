/*
 * Picks the highest-scoring class for each sample of the network's first output tensor. The
 * shorter Run treats the tensor as the whole result; the longer one places it as a window inside
 * larger lists, so successive windows can fill the same lists.
 */
#include "pipeline/classifier_postprocessor.h"

#include <cmath>

#include "pipeline/output_window.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

bool SingleBatchPostprocessor(const float* out_data, std::size_t length, int32_t* cls_label,
                              float* cls_score) {
  if (length <= 1) {
    *cls_label = 0;
    *cls_score = length == 0 ? 0.0f : out_data[0];
    return true;
  }
  // The strict comparison keeps the earlier of equal values, and a NaN held as best gives way to
  // the first real number: {NaN, 0.2, 0.7} moves best from 0 to 1 to 2.
  std::size_t best = 0;
  for (std::size_t i = 1; i < length; ++i) {
    const float value = out_data[i];
    if (value > out_data[best] || (std::isnan(out_data[best]) && !std::isnan(value))) best = i;
  }
  *cls_label = static_cast<int32_t>(best);
  *cls_score = out_data[best];
  return true;
}

bool ClassifierPostprocessor::Run(const std::vector<FDTensor>& tensors, std::vector<int32_t>* cls_labels,
                                  std::vector<float>* cls_scores) {
  const std::size_t batch =
      tensors.empty() || tensors[0].shape.empty() ? 0 : static_cast<std::size_t>(tensors[0].shape[0]);
  return Run(tensors, cls_labels, cls_scores, 0, batch);
}

bool ClassifierPostprocessor::Run(const std::vector<FDTensor>& tensors, std::vector<int32_t>* cls_labels,
                                  std::vector<float>* cls_scores, std::size_t start_index,
                                  std::size_t total_size) {
  // An output of another form counts as one without samples.
  const bool usable = !tensors.empty() && !tensors[0].shape.empty() && tensors[0].dtype == FDDataType::FP32;
  // This check precedes the resizing, which is what keeps the lists unchanged on failure.
  if (!OutputWindowFits(usable ? tensors[0].shape[0] : 0, start_index, total_size)) return false;
  const FDTensor& output = tensors[0];
  const auto batch = static_cast<std::size_t>(output.shape[0]);
  // Only new entries get the zero; results of earlier windows stay.
  cls_labels->resize(total_size, 0);
  cls_scores->resize(total_size, 0.0f);
  // A [6, 2] output holds 12 values, so length is 2 and sample 3 starts at value 6.
  const auto length = static_cast<std::size_t>(output.Numel() / output.shape[0]);
  const auto* values = static_cast<const float*>(output.Data());
  for (std::size_t i = 0; i < batch; ++i) {
    SingleBatchPostprocessor(values + i * length, length, &(*cls_labels)[start_index + i],
                             &(*cls_scores)[start_index + i]);
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
