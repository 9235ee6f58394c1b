/*
 * Runs the same detect, turn and recognise sequence for recognisers of a chosen input height, with
 * box classes, crops scaled to that height and optional Arabic text reordering. BatchPredict
 * replaces the base method and reuses its CorrectAngles and RecognizeLines, but not the sampled
 * classification. It can recognise just the last rows of an image; skipped rows then get
 * placeholder texts and scores so that these line up with the boxes again before OrderForReading
 * runs.
 */
#include "pipeline/ppocr_v4_multilanguage.h"

#include <algorithm>

#include "kit/fd_logger.h"
#include "pipeline/arabic_text.h"
#include "pipeline/get_rotate_crop_image.h"
#include "pipeline/page_orientation.h"
#include "pipeline/sorted_boxes.h"

namespace nuvesk::ocr::fastdeploy::pipeline {

PPOCRv4_Multilanguage::PPOCRv4_Multilanguage(vision::ocr::DBDetector* det_model,
                                             vision::ocr::Classifier* cls_model,
                                             vision::ocr::Recognizer* rec_model, int rec_image_h)
    : PPOCRv4(det_model, cls_model, rec_model) {
  // The base constructors have already set the height to 48, so this has to come after them.
  if (recognizer_ != nullptr) recognizer_->GetPreprocessor().rec_image_shape[1] = rec_image_h;
}

bool PPOCRv4_Multilanguage::SetExpandWPixelForRecPreprocessing(float expand_w_ratio) {
  // The negated form refuses NaN as well as negative values.
  if (!(expand_w_ratio >= 0.0f)) {
    FDERROR << "expand_w_ratio should be >= 0.0";
    return false;
  }
  expand_w_ratio_ = expand_w_ratio;
  return true;
}

bool PPOCRv4_Multilanguage::SetExpandHPixelForRecPreprocessing(int expand_h_pixel) {
  if (expand_h_pixel < 0) {
    FDERROR << "expand_h_pixel should be >= 0";
    return false;
  }
  expand_h_pixel_ = expand_h_pixel;
  return true;
}

// An unknown method name is logged on each call but fails nothing: the texts stay as the
// recogniser gave them.
void PPOCRv4_Multilanguage::PostProcessText(std::vector<std::string>& texts) const {
  if (text_post_process_method_.empty()) return;
  if (text_post_process_method_ == "arabic") {
    PostProcessArabicText(texts);
  } else if (text_post_process_method_ == "arabic_quran") {
    PostProcessArabicQuranText(texts);
  } else {
    FDERROR << "Unsupported text post process method: " << text_post_process_method_ << ".";
  }
}

void PPOCRv4_Multilanguage::PostProcessArabicText(std::vector<std::string>& texts) {
  for (std::string& line : texts) line = ArabicReadingOrder(line);
}

void PPOCRv4_Multilanguage::PostProcessArabicQuranText(std::vector<std::string>& texts) {
  for (std::string& line : texts) line = ArabicQuranReadingOrder(line);
}

bool PPOCRv4_Multilanguage::BatchPredict(const std::vector<cv::Mat>& images,
                                         std::vector<vision::OCRResult>* batch_result) {
  batch_result->clear();
  batch_result->resize(images.size());
  if (detector_ == nullptr || recognizer_ == nullptr) {
    FDERROR << "The pipeline has no detector or no recognizer.";
    return false;
  }
  std::vector<std::vector<vision::ocr::DetBox>> boxes;
  std::vector<std::vector<int>> classes;
  if (!detector_->BatchPredict(images, &boxes, &classes) || boxes.size() != images.size()) {
    FDERROR << "There's error while detecting image in PPOCR.";
    return false;
  }
  // Gives each image a class list, empty if the detector returned fewer lists than images, so that
  // classes[i] below is in range.
  classes.resize(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Boxes and classes are sorted together so that each class stays with its box.
    vision::ocr::SortBoxesWithClasses(boxes[i], classes[i]);
    (*batch_result)[i].boxes = boxes[i];
    (*batch_result)[i].box_classes = classes[i];
  }

  for (std::size_t i = 0; i < images.size(); ++i) {
    vision::OCRResult& result = (*batch_result)[i];
    const std::vector<vision::ocr::DetBox>& image_boxes = boxes[i];
    // Rows before the last N are skipped; a count beyond the boxes (or a
    // negative one other than -1) recognises every row.
    const std::size_t total = image_boxes.size();
    // With 10 boxes, a setting of 3 skips 7, a setting of 20 is capped at 10 and skips none, and 0
    // skips all 10. The cap keeps the unsigned subtraction from wrapping around.
    const std::size_t skipped =
        recognize_last_nrows_only < 0
            ? 0
            : total - std::min(total, static_cast<std::size_t>(recognize_last_nrows_only));

    const int target_height = recognizer_->GetPreprocessor().rec_image_shape[1];
    std::vector<cv::Mat> line_images;
    line_images.reserve(total - skipped);
    // From here on line image j belongs to box skipped + j, until the padding below undoes the
    // shift.
    for (std::size_t k = skipped; k < total; ++k) {
      line_images.push_back(vision::ocr::GetRotateCropImageToTargetHeight(
          images[i], image_boxes[k], target_height, text_direction_scale_, expand_h_pixel_, expand_w_ratio_,
          rotate_for_rec, extra_scale_ratio_if_rotate_));
    }

    const int cls_batch_size = GetClsBatchSize();
    const int rec_batch_size = GetRecBatchSize();

    bool read = true;
    std::vector<bool> turned;
    if (classifier_ != nullptr && !line_images.empty()) {
      const int label_num = classifier_->GetPostprocessor().cls_label_num;
      // A label count of -1 is taken as two classes, upright and upside down. With four classes,
      // lines can also be turned by a quarter.
      read = CorrectAngles(line_images, label_num == -1 ? 2 : label_num, cls_batch_size, &result, &turned);
    }
    if (!read || !RecognizeLines(line_images, rec_batch_size, &result)) {
      FDERROR << "There's error while recognizing image in PPOCR.";
      return false;
    }

    // Moves the texts and scores back to box positions: with 7 of 10 rows skipped, the text of
    // line image 0 ends up at index 7, behind 7 empty ones.
    result.text.insert(result.text.begin(), skipped, std::string());
    result.rec_scores.insert(result.rec_scores.begin(), skipped, 0.0f);
    PostProcessText(result.text);
    turned.insert(turned.begin(), skipped, false);
    // Comes after the padding and the text step because it reorders the result, while image_boxes
    // and turned are still in sorted box order.
    vision::ocr::OrderForReading(images[i].size(), vision::ocr::FrameOfPage(image_boxes, turned), &result);
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::pipeline
