/*
 * Chains NormalizeChannels and PlanesToCHW, so the float planes go straight into CHW order without
 * the merge and second split of running the two operators in turn.
 */
#include "kit/vision/processors/normalize_and_permute.h"

#include "kit/vision/processors/hwc2chw.h"
#include "kit/vision/processors/normalize.h"

namespace nuvesk::ocr::fastdeploy::vision {

NormalizeAndPermute::NormalizeAndPermute(const std::vector<float>& mean,
                                         const std::vector<float>& std, bool is_scale) {
  // A temporary Normalize computes the values, which keeps the formula and the handling of unequal
  // lists the same in both operators.
  const Normalize normalize(mean, std, is_scale);
  alpha_ = normalize.GetAlpha();
  beta_ = normalize.GetBeta();
}

bool NormalizeAndPermute::ImplByOpenCV(Mat* mat) {
  if (!RequireHWC(*mat, Name())) return false;
  std::vector<cv::Mat> planes;
  if (!NormalizeChannels((*mat->GetOpenCVMat()), alpha_, beta_, Name(), &planes)) return false;
  mat->SetMat(PlanesToCHW(planes));
  mat->layout = Layout::CHW;
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
