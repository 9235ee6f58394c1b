#pragma once

#include <string>
#include <vector>

#include "pipeline/ppocr_v2.h"

namespace nuvesk::ocr::fastdeploy::pipeline {

// The multi-language engine: class-aware detection, line crops made straight
// to the recogniser's height with margins, optional turning of tall lines,
// two- or four-way angle correction, recognition of the last rows only and
// text post-processing for right-to-left scripts.
class PPOCRv4_Multilanguage : public PPOCRv4 {
 public:
  // rec_image_h: the recogniser's input height (and that of the crops).
  PPOCRv4_Multilanguage(vision::ocr::DBDetector* det_model, vision::ocr::Classifier* cls_model,
                        vision::ocr::Recognizer* rec_model, int rec_image_h);

  bool BatchPredict(const std::vector<cv::Mat>& images,
                    std::vector<vision::OCRResult>* batch_result) override;

  // Horizontal crop margin as a fraction of the line height; a negative
  // value is logged and refused (false, old value kept).
  bool SetExpandWPixelForRecPreprocessing(float expand_w_ratio);
  // Vertical crop margin in pixels; a negative value is logged and refused.
  bool SetExpandHPixelForRecPreprocessing(int expand_h_pixel);
  // "" (none), "arabic" or "arabic_quran"; other names are reported when the
  // texts are post-processed.
  void SetTextPostProcessMethod(const std::string& method) { text_post_process_method_ = method; }

  // Rewrites the texts of one image by the post-processing method.
  void PostProcessText(std::vector<std::string>& texts) const;
  static void PostProcessArabicText(std::vector<std::string>& texts);
  static void PostProcessArabicQuranText(std::vector<std::string>& texts);

  // Turn tall crops 90° counter-clockwise before recognition.
  bool rotate_for_rec = false;
  // Recognise only the last N boxes of each image (the others get empty
  // texts with score 0); -1 recognises all.
  int recognize_last_nrows_only = -1;

 private:
  float text_direction_scale_ = 1.0f;
  float extra_scale_ratio_if_rotate_ = 1.0f;
  int expand_h_pixel_ = 0;
  float expand_w_ratio_ = 0.0f;
  std::string text_post_process_method_;
};

}  // namespace nuvesk::ocr::fastdeploy::pipeline
