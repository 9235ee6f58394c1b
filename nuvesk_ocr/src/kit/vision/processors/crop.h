/*
 * Holds a window's position and size, to be applied to any number of images; the size can change
 * between runs while the offset stays.
 */
#pragma once

#include "kit/vision/processors/processor.h"

namespace nuvesk::ocr::fastdeploy::vision {

// Keeps the width x height window at (offset_w, offset_h).
class Crop : public Processor {
 public:
  Crop(int offset_w, int offset_h, int width, int height)
      : offset_w_(offset_w), offset_h_(offset_h), width_(width), height_(height) {}

  std::string Name() override { return "Crop"; }
  bool ImplByOpenCV(Mat* mat) override;
  using Processor::ImplByOpenCV;

  // Nothing is checked here: a size that does not fit is refused when the operator runs.
  void SetWidthAndHeight(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  int offset_w_;
  int offset_h_;
  int width_;
  int height_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision
