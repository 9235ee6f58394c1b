/*
 * Labels line images by running preprocessor, network and postprocessor in turn. The Predict and
 * BatchPredict overloads narrow down to the last BatchPredict, which works on a window of the
 * image list. The stages pass data through the reused input and output tensors, so a new call
 * replaces what the previous one left there.
 */
#include "pipeline/classifier.h"

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

Classifier::Classifier(const std::string& model_file, const std::string& params_file,
                       const RuntimeOption& custom_option, const ModelFormat& model_format) {
  BuildClassifier(model_file, params_file, custom_option, model_format);
}

void Classifier::BuildClassifier(const std::string& model_file, const std::string& params_file,
                                 const RuntimeOption& custom_option, const ModelFormat& model_format) {
  SetUpModel(model_file, params_file, custom_option, model_format);
  initialized = Initialize();
}

std::unique_ptr<Classifier> Classifier::Clone() const {
  auto clone = std::make_unique<Classifier>(*this);
  // The copy made above gets its own runtime before it is handed out.
  clone->SetRuntime(clone->CloneRuntime());
  return clone;
}

bool Classifier::Predict(const cv::Mat& img, int32_t* cls_label, float* cls_score) {
  std::vector<int32_t> labels(1);
  std::vector<float> scores(1);
  // The results land in local lists first, so a failed run never touches the caller's values.
  if (!BatchPredict({img}, &labels, &scores)) return false;
  *cls_label = labels[0];
  *cls_score = scores[0];
  return true;
}

bool Classifier::Predict(const cv::Mat& img, OCRResult* ocr_result) {
  // The entries must exist before their addresses are taken below.
  ocr_result->cls_labels.resize(1);
  ocr_result->cls_scores.resize(1);
  return Predict(img, &ocr_result->cls_labels[0], &ocr_result->cls_scores[0]);
}

bool Classifier::BatchPredict(const std::vector<cv::Mat>& images, OCRResult* ocr_result) {
  return BatchPredict(images, &ocr_result->cls_labels, &ocr_result->cls_scores);
}

bool Classifier::BatchPredict(const std::vector<cv::Mat>& images, std::vector<int32_t>* cls_labels,
                              std::vector<float>* cls_scores) {
  // An empty list gives the window [0, 0), which the preprocessor refuses, so the result is false.
  return BatchPredict(images, cls_labels, cls_scores, 0, images.size());
}

bool Classifier::BatchPredict(const std::vector<cv::Mat>& images, std::vector<int32_t>* cls_labels,
                              std::vector<float>* cls_scores, std::size_t start_index,
                              std::size_t end_index) {
  std::vector<Mat> fd_images = WrapMat(images);
  if (!preprocessor_.Run(&fd_images, &reused_input_tensors_, start_index, end_index)) {
    FDERROR << "Failed to preprocess the input image.";
    return false;
  }
  if (!InferReusedTensors()) return false;
  // The network saw only the window, but the lists cover all images: with ten images and the
  // window [4, 8), samples 0 to 3 fill entries 4 to 7 of ten.
  if (!postprocessor_.Run(reused_output_tensors_, cls_labels, cls_scores, start_index, images.size())) {
    FDERROR << "Failed to postprocess the inference cls_results by runtime.";
    return false;
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
