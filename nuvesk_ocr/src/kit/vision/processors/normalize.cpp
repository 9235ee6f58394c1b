/*
 * Turns means and deviations into one factor and one offset per channel at construction, then
 * applies them plane by plane. NormalizeChannels does the arithmetic, and Normalize merges the
 * planes again, so its result stays HWC.
 */
#include "kit/vision/processors/normalize.h"

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision {

Normalize::Normalize(const std::vector<float>& mean, const std::vector<float>& std,
                     bool is_scale) {
  const std::size_t count = std::min(mean.size(), std.size());
  for (std::size_t c = 0; c < count; ++c) {
    // With scaling, mean 0.5 and std 0.5 give alpha 1 / 127.5 and beta -1, so 0 becomes -1 and 255
    // becomes 1.
    alpha_.push_back(is_scale ? 1.0f / (255.0f * std[c]) : 1.0f / std[c]);
    beta_.push_back(-mean[c] / std[c]);
  }
  if (mean.size() != std.size()) {
    FDERROR << "Normalize: " << mean.size() << " means but " << std.size()
            << " standard deviations.";
    // An image has at least one channel, so empty lists make NormalizeChannels refuse every image.
    alpha_.clear();
    beta_.clear();
  }
}

bool NormalizeChannels(const cv::Mat& image, const std::vector<float>& alpha,
                       const std::vector<float>& beta, const std::string& name,
                       std::vector<cv::Mat>* planes) {
  if (static_cast<int>(alpha.size()) != image.channels()) {
    FDERROR << name << ": " << alpha.size() << " normalisation values for an image of "
            << image.channels() << " channels.";
    return false;
  }
  cv::split(image, *planes);
  // The check above made the list sizes equal to the channel count, which keeps alpha[c] and
  // beta[c] in range.
  for (std::size_t c = 0; c < planes->size(); ++c) {
    cv::Mat normalised;
    (*planes)[c].convertTo(normalised, CV_32F, alpha[c], beta[c]);
    (*planes)[c] = std::move(normalised);
  }
  return true;
}

bool Normalize::ImplByOpenCV(Mat* mat) {
  if (!RequireHWC(*mat, Name())) return false;
  std::vector<cv::Mat> planes;
  if (!NormalizeChannels((*mat->GetOpenCVMat()), alpha_, beta_, Name(), &planes)) return false;
  cv::Mat merged;
  cv::merge(planes, merged);
  mat->SetMat(std::move(merged));
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
