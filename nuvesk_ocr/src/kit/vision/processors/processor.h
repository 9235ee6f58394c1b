#pragma once

#include <string>

#include "kit/vision/mat.h"
#include "kit/vision/mat_batch.h"

namespace nuvesk::ocr::fastdeploy::vision {

// A pre-processing operator. It reports a refused image with an FDERROR
// line and false, leaving the image as it was.
class Processor {
 public:
  virtual ~Processor() = default;
  virtual std::string Name() = 0;
  virtual bool ImplByOpenCV(Mat* mat) = 0;
  // Applies the operator to every image of the batch, stopping at the first
  // refusal.
  virtual bool ImplByOpenCV(FDMatBatch* mat_batch);

  bool operator()(Mat* mat) { return ImplByOpenCV(mat); }
  bool operator()(FDMatBatch* mat_batch) { return ImplByOpenCV(mat_batch); }
};

// True when `mat` is interleaved; otherwise logs that `name` needs it.
bool RequireHWC(const Mat& mat, const std::string& name);

}  // namespace nuvesk::ocr::fastdeploy::vision
