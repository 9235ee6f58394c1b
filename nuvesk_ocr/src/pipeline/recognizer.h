#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "kit/fastdeploy_model.h"
#include "pipeline/ocr_result.h"
#include "pipeline/recognizer_postprocessor.h"
#include "pipeline/recognizer_preprocessor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// The text recogniser: one UTF-8 text and score per upright line image.
// Not safe for concurrent calls: a call retargets the operators and refills
// the reused tensors.
class Recognizer : public FastDeployModel {
 public:
  // No runtime and no dictionary.
  Recognizer() = default;
  // Loads the model (the bytes themselves when custom_option was given
  // SetModelBuffer) and the dictionary (text, or a ".txt" path). The
  // recogniser reports itself not initialised when either fails.
  Recognizer(const std::string& model_file, const std::string& params_file, const std::string& label_path,
             const RuntimeOption& custom_option, const ModelFormat& model_format);

  std::string ModelName() const override { return "ppocr/ocr_rec"; }

  // A recogniser with the same settings and its own runtime; it shares the
  // preprocessor's operators, so the two must not run at the same time.
  virtual std::unique_ptr<Recognizer> Clone() const;

  // On failure the outputs are left as they were.
  virtual bool Predict(const cv::Mat& img, std::string* text, float* rec_score);
  // Makes text and rec_scores one entry long and fills that entry.
  virtual bool Predict(const cv::Mat& img, OCRResult* ocr_result);
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, OCRResult* ocr_result);
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::string>* texts,
                            std::vector<float>* rec_scores);
  // Recognises window entries k of [start_index, end_index), each the image
  // indices[k] (k when indices is empty), in one network run; the result of
  // entry k lands at position indices[k] (k) of lists sized to images.size().
  // indices must be empty or as long as images.
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::string>* texts,
                            std::vector<float>* rec_scores, std::size_t start_index, std::size_t end_index,
                            const std::vector<int>& indices);

  virtual RecognizerPreprocessor& GetPreprocessor() { return preprocessor_; }
  virtual RecognizerPostprocessor& GetPostprocessor() { return postprocessor_; }

 private:
  RecognizerPreprocessor preprocessor_;
  RecognizerPostprocessor postprocessor_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
