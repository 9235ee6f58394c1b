/*
 * Keeps per-channel factors and offsets and turns interleaved images into float images in CHW
 * layout.
 */
#pragma once

#include <vector>

#include "kit/vision/processors/processor.h"

namespace nuvesk::ocr::fastdeploy::vision {

// Normalize followed by HWC2CHW in one pass over each image.
class NormalizeAndPermute : public Processor {
 public:
  NormalizeAndPermute(const std::vector<float>& mean, const std::vector<float>& std,
                      bool is_scale = true);

  std::string Name() override { return "NormalizeAndPermute"; }
  // Operators that need HWC, such as Crop and Pad, must run before this one.
  bool ImplByOpenCV(Mat* mat) override;
  using Processor::ImplByOpenCV;

  const std::vector<float>& GetAlpha() const { return alpha_; }
  const std::vector<float>& GetBeta() const { return beta_; }

 private:
  // Matches beta_ in length; both are empty when the constructor got unequal numbers of means and
  // deviations.
  std::vector<float> alpha_;
  std::vector<float> beta_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision
