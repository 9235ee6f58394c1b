#pragma once

#include <vector>

#include "kit/vision/processors/processor.h"

namespace nuvesk::ocr::fastdeploy::vision {

// Reorders an interleaved image into channel planes (layout CHW).
class HWC2CHW : public Processor {
 public:
  std::string Name() override { return "HWC2CHW"; }
  bool ImplByOpenCV(Mat* mat) override;
  using Processor::ImplByOpenCV;
};

// One CHW matrix (rows x cols, planes.size() channels) from equally sized
// single-channel planes of one depth.
cv::Mat PlanesToCHW(const std::vector<cv::Mat>& planes);

}  // namespace nuvesk::ocr::fastdeploy::vision
