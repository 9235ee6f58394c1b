#pragma once

#include <vector>

#include "kit/vision/processors/processor.h"

namespace nuvesk::ocr::fastdeploy::vision {

// Adds borders of a constant value: one value per image channel (at most 4).
class Pad : public Processor {
 public:
  Pad(int top, int bottom, int left, int right, std::vector<float> value)
      : top_(top), bottom_(bottom), left_(left), right_(right), value_(std::move(value)) {}

  std::string Name() override { return "Pad"; }
  bool ImplByOpenCV(Mat* mat) override;
  using Processor::ImplByOpenCV;

  void SetPaddingSize(int top, int bottom, int left, int right) {
    top_ = top;
    bottom_ = bottom;
    left_ = left;
    right_ = right;
  }

 private:
  int top_;
  int bottom_;
  int left_;
  int right_;
  std::vector<float> value_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision
