#pragma once

#include "kit/vision/processors/processor.h"

namespace nuvesk::ocr::fastdeploy::vision {

// Resizes to width x height, or, when those are not both positive, by the
// scale factors. interp is an OpenCV interpolation flag (1: bilinear). With
// use_scale the target size is reached through the scale factors it implies.
class Resize : public Processor {
 public:
  Resize(int width, int height, float scale_w = -1.0f, float scale_h = -1.0f, int interp = 1,
         bool use_scale = false)
      : width_(width),
        height_(height),
        scale_w_(scale_w),
        scale_h_(scale_h),
        interp_(interp),
        use_scale_(use_scale) {}

  std::string Name() override { return "Resize"; }
  bool ImplByOpenCV(Mat* mat) override;
  using Processor::ImplByOpenCV;

  void SetWidthAndHeight(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  int width_;
  int height_;
  float scale_w_;
  float scale_h_;
  int interp_;
  bool use_scale_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision
