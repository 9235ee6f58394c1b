#pragma once

#include <vector>

#include "kit/vision/processors/processor.h"

namespace nuvesk::ocr::fastdeploy::vision {

// Per channel c, value v becomes the 32-bit float v * alpha[c] + beta[c],
// with alpha = 1 / (255 * std) when scaling (1 / std otherwise) and beta =
// -mean / std: (v / 255 - mean) / std. One mean and std per image channel.
class Normalize : public Processor {
 public:
  Normalize(const std::vector<float>& mean, const std::vector<float>& std, bool is_scale = true);

  std::string Name() override { return "Normalize"; }
  bool ImplByOpenCV(Mat* mat) override;
  using Processor::ImplByOpenCV;

  const std::vector<float>& GetAlpha() const { return alpha_; }
  const std::vector<float>& GetBeta() const { return beta_; }

 private:
  std::vector<float> alpha_;
  std::vector<float> beta_;
};

// The channels of `image` normalised with alpha and beta, as 32-bit float
// planes; false when the channel count does not match.
bool NormalizeChannels(const cv::Mat& image, const std::vector<float>& alpha,
                       const std::vector<float>& beta, const std::string& name,
                       std::vector<cv::Mat>* planes);

}  // namespace nuvesk::ocr::fastdeploy::vision
