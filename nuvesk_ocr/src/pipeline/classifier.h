#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "kit/fastdeploy_model.h"
#include "pipeline/classifier_postprocessor.h"
#include "pipeline/classifier_preprocessor.h"
#include "pipeline/ocr_result.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// The angle classifier: for each line image, the index of its orientation
// class (0 upright; with two classes 1 is turned by 180°) and that class's
// score. Not safe for concurrent calls: a call retargets the operators and
// refills the reused tensors.
class Classifier : public FastDeployModel {
 public:
  // No runtime until BuildClassifier.
  Classifier() = default;
  // As the default constructor followed by BuildClassifier.
  Classifier(const std::string& model_file, const std::string& params_file,
             const RuntimeOption& custom_option, const ModelFormat& model_format);

  // Loads the model (the bytes themselves when custom_option was given
  // SetModelBuffer); Initialized() tells whether it worked.
  void BuildClassifier(const std::string& model_file, const std::string& params_file,
                       const RuntimeOption& custom_option, const ModelFormat& model_format);

  std::string ModelName() const override { return "ppocr/ocr_cls"; }

  // A classifier with the same settings and its own runtime; it shares the
  // preprocessor's operators, so the two must not run at the same time.
  virtual std::unique_ptr<Classifier> Clone() const;

  // On failure the outputs are left as they were.
  virtual bool Predict(const cv::Mat& img, int32_t* cls_label, float* cls_score);
  // Makes cls_labels and cls_scores one entry long and fills that entry.
  virtual bool Predict(const cv::Mat& img, OCRResult* ocr_result);
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, OCRResult* ocr_result);
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<int32_t>* cls_labels,
                            std::vector<float>* cls_scores);
  // Classifies images [start_index, end_index) in one network run into the
  // same positions of lists sized to images.size().
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<int32_t>* cls_labels,
                            std::vector<float>* cls_scores, std::size_t start_index, std::size_t end_index);

  virtual ClassifierPreprocessor& GetPreprocessor() { return preprocessor_; }
  virtual ClassifierPostprocessor& GetPostprocessor() { return postprocessor_; }

 private:
  ClassifierPreprocessor preprocessor_;
  ClassifierPostprocessor postprocessor_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
