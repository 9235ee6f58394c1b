#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "kit/fastdeploy_model.h"
#include "pipeline/classifier.h"
#include "pipeline/db_detector.h"
#include "pipeline/ocr_result.h"
#include "pipeline/recognizer.h"

namespace nuvesk::ocr::fastdeploy::pipeline {

// Detection, optional angle correction and recognition in one call: boxes
// in reading order and one text and score per line. The models are not
// owned (except by a Clone) and must outlive the pipeline. One pipeline
// serves one call at a time.
class PPOCRv2 : public FastDeployModel {
 public:
  // Recogniser input height 32.
  PPOCRv2(vision::ocr::DBDetector* det_model, vision::ocr::Classifier* cls_model,
          vision::ocr::Recognizer* rec_model);
  // Without angle correction.
  PPOCRv2(vision::ocr::DBDetector* det_model, vision::ocr::Recognizer* rec_model);

  // On failure *result is left as it was.
  virtual bool Predict(cv::Mat* img, vision::OCRResult* result);
  virtual bool Predict(const cv::Mat& img, vision::OCRResult* result);
  // One result per image, result i for image i.
  virtual bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<vision::OCRResult>* batch_result);

  // False when a model that is present is not initialised.
  bool Initialized() const override;

  // Line images per classifier / recogniser call: more than 0, or -1 for
  // all lines of an image at once. Other values are logged and refused.
  bool SetClsBatchSize(int cls_batch_size);
  int GetClsBatchSize() const { return cls_batch_size_; }
  bool SetRecBatchSize(int rec_batch_size);
  int GetRecBatchSize() const { return rec_batch_size_; }

  // How far each line's crop reaches past the ends of its box in this
  // driver, as a share of the box's thickness (LengthenLine): 0 or more;
  // other values are logged and refused. 0 cuts the box itself. The
  // multi-language driver has margins of its own
  // (SetExpandWPixelForRecPreprocessing).
  bool SetLineEndMargin(float line_end_margin);
  float GetLineEndMargin() const { return line_end_margin_; }

  // With on, the recogniser's windows (of at most the batch size) hold only
  // lines of one batch width (RecognizerPreprocessor::BatchWidthOf), so that
  // no line is padded more than it would be alone; off, they are the fixed
  // windows of the batch size over the lines in order of shape.
  void SetRecBatchEqualWidths(bool on) { rec_batch_equal_widths_ = on; }
  bool GetRecBatchEqualWidths() const { return rec_batch_equal_widths_; }

  // With 0, every line is classified. With n above 0 (this driver only),
  // the classifier reads the n longest lines of each kind (lines across the
  // page, and lines cut turned a quarter): when they agree, the page's other
  // lines of that kind are taken to lie as they do, unread; otherwise every
  // line of that kind is classified. A line then turned otherwise than most
  // lines of its kind (of three or more) is recognised both ways and keeps
  // the reading with the higher score. Negative values are logged and
  // refused.
  bool SetClsSampleLines(int cls_sample_lines);
  int GetClsSampleLines() const { return cls_sample_lines_; }

  // A pipeline with the same settings over fresh clones of the models, which
  // the clone owns.
  std::unique_ptr<PPOCRv2> Clone() const;

 protected:
  // Calls run(start, end) for the windows of batch_size over count items,
  // in order (-1: one window over all; no call for no item). Stops at the
  // first window that fails.
  template <class RunWindow>
  static bool ForEachBatch(std::size_t count, int batch_size, RunWindow run) {
    if (count == 0) return true;
    const std::size_t step = batch_size == -1 ? count : static_cast<std::size_t>(batch_size);
    for (std::size_t start = 0; start < count; start += step) {
      if (!run(start, std::min(start + step, count))) return false;
    }
    return true;
  }

  // Classifies the line images in windows of batch_size, in line order, and
  // turns each line the classifier is sure of (score above its threshold)
  // upright by its label out of label_count orientation classes: 180° for
  // label 1 of 2, 90° clockwise, 180° or 90° counter-clockwise for labels 1
  // to 3 of 4 (labels count modulo label_count). turned[k] tells whether
  // line k was turned by 180°. False when a window fails.
  bool CorrectAngles(std::vector<cv::Mat>& line_images, int label_count, int batch_size,
                     vision::OCRResult* result, std::vector<bool>* turned);
  // Recognises the line images in windows of batch_size, in ascending order
  // of width to height so that the recogniser pads little; texts and scores
  // land in line order. Lines too wide for the recogniser are read in pieces
  // (SplitWideLine). False when a window fails.
  bool RecognizeLines(const std::vector<cv::Mat>& line_images, int batch_size, vision::OCRResult* result);
  // RecognizeLines for lines that all fit the recogniser.
  bool RecognizeFittingLines(const std::vector<cv::Mat>& line_images, int batch_size,
                             vision::OCRResult* result);

  vision::ocr::DBDetector* detector_ = nullptr;
  vision::ocr::Classifier* classifier_ = nullptr;
  vision::ocr::Recognizer* recognizer_ = nullptr;
  int cls_batch_size_ = 1;
  int rec_batch_size_ = 6;
  float line_end_margin_ = 0.0f;
  int cls_sample_lines_ = 0;
  bool rec_batch_equal_widths_ = false;

 private:
  // The generic driver's angle correction and recognition of one image's
  // lines; tall[k] tells whether line k was cut turned a quarter.
  bool CorrectAndRecognize(std::vector<cv::Mat>& line_images, const std::vector<bool>& tall,
                           vision::OCRResult* result, std::vector<bool>* turned);
  // Classifies the lines at `positions` in windows of cls_batch_size_ and
  // turns by 180° those the classifier is sure are upside down.
  bool ClassifyLines(std::vector<cv::Mat>& line_images, const std::vector<std::size_t>& positions,
                     vision::OCRResult* result, std::vector<bool>* turned);
  // Classifies by samples of each kind of line (SetClsSampleLines).
  bool CorrectAnglesBySample(std::vector<cv::Mat>& line_images, const std::vector<bool>& tall,
                             vision::OCRResult* result, std::vector<bool>* turned);
  // RecognizeLines, with each line at `disputed` also read turned by 180°;
  // the higher score wins, and turned follows it.
  bool RecognizeBothWays(std::vector<cv::Mat>& line_images, const std::vector<std::size_t>& disputed,
                         vision::OCRResult* result, std::vector<bool>* turned);

  // The models of a Clone, which the clone owns.
  struct OwnedModels;
  std::shared_ptr<OwnedModels> owned_models_;
};

// Recogniser input height 48.
class PPOCRv3 : public PPOCRv2 {
 public:
  PPOCRv3(vision::ocr::DBDetector* det_model, vision::ocr::Classifier* cls_model,
          vision::ocr::Recognizer* rec_model);
};

// Recogniser input height 48; the single-language engine.
class PPOCRv4 : public PPOCRv3 {
 public:
  PPOCRv4(vision::ocr::DBDetector* det_model, vision::ocr::Classifier* cls_model,
          vision::ocr::Recognizer* rec_model);
};

}  // namespace nuvesk::ocr::fastdeploy::pipeline
