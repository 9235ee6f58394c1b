#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "kit/fastdeploy_model.h"
#include "pipeline/db_detector_postprocessor.h"
#include "pipeline/db_detector_preprocessor.h"
#include "pipeline/ocr_result.h"
#include "pipeline/sorted_boxes.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// The DB text detector: finds the text regions of images as four-corner
// boxes in the images' own pixels. Not safe for concurrent calls: a call
// rewrites the operators, the image infos and the reused tensors.
class DBDetector : public FastDeployModel {
 public:
  DBDetector() = default;
  // Builds the runtime from model_file, which holds the model itself when
  // custom_option was given SetModelBuffer. Check Initialized() afterwards.
  DBDetector(const std::string& model_file, const std::string& params_file,
             const RuntimeOption& custom_option, const ModelFormat& model_format);

  std::string ModelName() const override { return "ppocr/ocr_det"; }

  // A detector with the same settings and its own runtime; the copy shares
  // the preprocessor's operators, so the two must not run at the same time.
  virtual std::unique_ptr<DBDetector> Clone() const;

  // On failure the caller's list or result is left as it was.
  virtual bool Predict(const cv::Mat& img, std::vector<DetBox>* boxes_result);
  virtual bool Predict(const cv::Mat& img, OCRResult* ocr_result);
  virtual bool BatchPredict(const std::vector<cv::Mat>& images,
                            std::vector<std::vector<DetBox>>* det_results);
  // Also one class list per image, empty unless the postprocessor is
  // class-aware (version 1 and two or more classes).
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::vector<DetBox>>* det_results,
                            std::vector<std::vector<int>>* det_classes);
  // Moves each image's boxes into its result; the other fields are kept.
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<OCRResult>* ocr_results);

  // Gives the detector a second runtime of the same model on `threads`
  // threads, which an image runs on when the model's input for it has at
  // least `least_pixels` pixels and `threads_now` answers more than one
  // (asked before each such image); other images keep one thread. A small
  // image gains nothing from a second thread, and on a busy machine the
  // thread waits for a core. False when the runtime cannot be made.
  bool AddThreadsForLargeImages(int threads, std::int64_t least_pixels, std::function<int()> threads_now);
  // Whether the last image ran on the runtime with more threads.
  bool LastRunUsedMoreThreads() const { return last_run_used_more_threads_; }

  virtual DBDetectorPreprocessor& GetPreprocessor() { return preprocessor_; }
  virtual DBDetectorPostprocessor& GetPostprocessor() { return postprocessor_; }

 private:
  // Pre-processing and inference into the reused output tensors.
  bool RunModel(const std::vector<cv::Mat>& images);

  bool UseMoreThreads() const;

  DBDetectorPreprocessor preprocessor_;
  DBDetectorPostprocessor postprocessor_;
  std::shared_ptr<Runtime> more_threads_runtime_;
  std::int64_t least_pixels_for_more_threads_ = 0;
  std::function<int()> threads_now_;
  bool last_run_used_more_threads_ = false;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
