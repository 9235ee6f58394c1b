/*
 * Turns line images into texts and scores in three steps that depend on each other's order: the
 * preprocessor fills reused_input_tensors_, InferReusedTensors runs the network, and the
 * postprocessor decodes reused_output_tensors_. The shorter Predict and BatchPredict overloads all
 * end in the last BatchPredict, which handles one window of the images. A step that fails ends the
 * call with false, and the steps after it do not run.
 */
#include "pipeline/recognizer.h"

#include <utility>

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

Recognizer::Recognizer(const std::string& model_file, const std::string& params_file,
                       const std::string& label_path, const RuntimeOption& custom_option,
                       const ModelFormat& model_format)
    : postprocessor_(label_path) {
  SetUpModel(model_file, params_file, custom_option, model_format);
  // Without its dictionary the recogniser could only fail later, page by
  // page; it reports itself unusable at once instead.
  initialized = Initialize() && postprocessor_.Initialized();
}

std::unique_ptr<Recognizer> Recognizer::Clone() const {
  auto clone = std::make_unique<Recognizer>(*this);
  clone->SetRuntime(clone->CloneRuntime());
  return clone;
}

bool Recognizer::Predict(const cv::Mat& img, std::string* text, float* rec_score) {
  // Local lists take the result, so text and rec_score are written only after success.
  std::vector<std::string> texts(1);
  std::vector<float> scores(1);
  if (!BatchPredict({img}, &texts, &scores)) return false;
  *text = std::move(texts[0]);
  *rec_score = scores[0];
  return true;
}

bool Recognizer::Predict(const cv::Mat& img, OCRResult* ocr_result) {
  ocr_result->text.resize(1);
  ocr_result->rec_scores.resize(1);
  return Predict(img, &ocr_result->text[0], &ocr_result->rec_scores[0]);
}

bool Recognizer::BatchPredict(const std::vector<cv::Mat>& images, OCRResult* ocr_result) {
  return BatchPredict(images, &ocr_result->text, &ocr_result->rec_scores);
}

bool Recognizer::BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::string>* texts,
                              std::vector<float>* rec_scores) {
  // An empty index list makes position k stand for image k. With no images the window is 0 to 0,
  // which the preprocessor refuses, so the call returns false.
  return BatchPredict(images, texts, rec_scores, 0, images.size(), {});
}

bool Recognizer::BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::string>* texts,
                              std::vector<float>* rec_scores, std::size_t start_index, std::size_t end_index,
                              const std::vector<int>& indices) {
  if (!indices.empty() && indices.size() != images.size()) {
    FDERROR << "indices.size() should be 0 or images.size().";
    return false;
  }
  std::vector<Mat> fd_images = WrapMat(images);
  if (!preprocessor_.Run(&fd_images, &reused_input_tensors_, start_index, end_index, indices)) {
    FDERROR << "Failed to preprocess the input image.";
    return false;
  }
  if (!InferReusedTensors()) return false;
  // The lists are sized to all images, not to the window, so several windows can fill the same
  // lists. With 10 images and the window 6 to 10, samples 0 to 3 land at indices[6] to indices[9].
  if (!postprocessor_.Run(reused_output_tensors_, texts, rec_scores, start_index, images.size(), indices)) {
    FDERROR << "Failed to postprocess the inference cls_results by runtime.";
    return false;
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
