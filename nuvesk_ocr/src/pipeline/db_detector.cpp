/*
 * Finds text boxes in images by running preprocessor, network and postprocessor. RunModel covers
 * the first two stages for all the prediction calls, which differ in what they take from the
 * output tensors. It may send a large input to a second runtime with more threads, if
 * AddThreadsForLargeImages has set one up; both runtimes work on the same reused tensors.
 */
#include "pipeline/db_detector.h"

#include <utility>

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

DBDetector::DBDetector(const std::string& model_file, const std::string& params_file,
                       const RuntimeOption& custom_option, const ModelFormat& model_format) {
  SetUpModel(model_file, params_file, custom_option, model_format);
  initialized = Initialize();
}

std::unique_ptr<DBDetector> DBDetector::Clone() const {
  auto clone = std::make_unique<DBDetector>(*this);
  clone->SetRuntime(clone->CloneRuntime());
  // The second runtime is cloned too, so that the clone does not share it with the original; the
  // pixel limit and the callback came with the copy.
  if (more_threads_runtime_ != nullptr) clone->more_threads_runtime_ = more_threads_runtime_->Clone();
  return clone;
}

// The members change only once the new runtime exists, so a failure keeps the earlier setup.
// threads_now must be callable, since UseMoreThreads calls it without a check.
bool DBDetector::AddThreadsForLargeImages(int threads, std::int64_t least_pixels,
                                          std::function<int()> threads_now) {
  std::shared_ptr<Runtime> runtime = CloneRuntimeOnThreads(threads);
  if (runtime == nullptr) {
    FDERROR << "Failed to make the detector's runtime with " << threads << " threads.";
    return false;
  }
  more_threads_runtime_ = std::move(runtime);
  least_pixels_for_more_threads_ = least_pixels;
  threads_now_ = std::move(threads_now);
  return true;
}

// Reads the prepared input, so it must run after preprocessing. The size is the product of the
// last two dimensions, regardless of the batch count: 960 x 960 gives 921600, which stays on the
// usual runtime if the limit is 1000000. The callback is asked last, and only for inputs that are
// large enough.
bool DBDetector::UseMoreThreads() const {
  if (more_threads_runtime_ == nullptr || reused_input_tensors_.empty()) return false;
  const std::vector<int64_t>& shape = reused_input_tensors_[0].shape;
  if (shape.size() != 4 || shape[2] * shape[3] < least_pixels_for_more_threads_) return false;
  return threads_now_() > 1;
}

bool DBDetector::Predict(const cv::Mat& img, std::vector<DetBox>* boxes_result) {
  std::vector<std::vector<DetBox>> det_results;
  if (!BatchPredict({img}, &det_results)) return false;
  *boxes_result = std::move(det_results[0]);
  return true;
}

bool DBDetector::Predict(const cv::Mat& img, OCRResult* ocr_result) {
  return Predict(img, &ocr_result->boxes);
}

bool DBDetector::RunModel(const std::vector<cv::Mat>& images) {
  std::vector<Mat> fd_images = WrapMat(images);
  if (!preprocessor_.Run(&fd_images, &reused_input_tensors_)) {
    FDERROR << "Failed to preprocess input image.";
    return false;
  }
  last_run_used_more_threads_ = UseMoreThreads();
  if (!last_run_used_more_threads_) return InferReusedTensors();
  // This branch bypasses InferReusedTensors, so the input is named here to match the second
  // runtime.
  reused_input_tensors_[0].name = more_threads_runtime_->GetInputInfo(0).name;
  if (!more_threads_runtime_->Infer(reused_input_tensors_, &reused_output_tensors_)) {
    FDERROR << "Failed to inference by runtime.";
    return false;
  }
  return true;
}

bool DBDetector::BatchPredict(const std::vector<cv::Mat>& images,
                              std::vector<std::vector<DetBox>>* det_results) {
  // batch_image_info belongs to the images just prepared, so both stages must stem from the same
  // call; a failed RunModel skips the postprocessor.
  return RunModel(images) &&
         postprocessor_.Run(reused_output_tensors_, det_results, preprocessor_.batch_image_info);
}

bool DBDetector::BatchPredict(const std::vector<cv::Mat>& images,
                              std::vector<std::vector<DetBox>>* det_results,
                              std::vector<std::vector<int>>* det_classes) {
  return RunModel(images) && postprocessor_.RunWithClasses(reused_output_tensors_, det_results, det_classes,
                                                           preprocessor_.batch_image_info);
}

bool DBDetector::BatchPredict(const std::vector<cv::Mat>& images, std::vector<OCRResult>* ocr_results) {
  std::vector<std::vector<DetBox>> det_results;
  if (!BatchPredict(images, &det_results)) return false;
  // Existing entries are kept by the resize, and only their boxes are replaced; other fields
  // retain their old contents.
  ocr_results->resize(det_results.size());
  for (std::size_t i = 0; i < det_results.size(); ++i) (*ocr_results)[i].boxes = std::move(det_results[i]);
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
