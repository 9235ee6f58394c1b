/*
 * Reads images end to end: a detector finds text boxes, each box is cut out as a line image, a
 * classifier may turn lines upright, and a recogniser gives a text and a score per line.
 * BatchPredict drives this image by image and hands the lines to CorrectAndRecognize, which picks
 * full or sampled classification and ends in RecognizeLines. Index k means the same line in boxes,
 * line images, turned flags, texts and scores until OrderForReading runs last, so a step that adds
 * or splits lines must map its results back.
 */
#include "pipeline/ppocr_v2.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <opencv2/core.hpp>

#include "kit/fd_logger.h"
#include "pipeline/get_rotate_crop_image.h"
#include "pipeline/line_sample.h"
#include "pipeline/page_orientation.h"
#include "pipeline/sorted_boxes.h"
#include "pipeline/wide_line.h"

namespace nuvesk::ocr::fastdeploy::pipeline {
namespace {

// The height is stored in the recogniser, not in the pipeline, so the last pipeline built over a
// shared recogniser sets the height for all of them.
void SetRecognizerHeight(vision::ocr::Recognizer* recognizer, int height) {
  if (recognizer != nullptr) recognizer->GetPreprocessor().rec_image_shape[1] = height;
}

// Zero must be refused because ForEachBatch would then advance by 0 and never end; -1 is the one
// negative value the batching code handles.
bool ValidBatchSize(int batch_size) { return batch_size > 0 || batch_size == -1; }

// How a line classified with `label` out of `label_count` orientation
// classes is turned upright: two classes are upright and 180°, four are
// upright, 90°, 180° and 270°. Nothing for class 0, a negative label or any
// other class count.
std::optional<cv::RotateFlags> TurnForLabel(int label, int label_count) {
  if (label_count != 2 && label_count != 4) return std::nullopt;
  // The remainder keeps the sign of the label: 5 of 4 classes gives 1, a clockwise quarter turn,
  // while -1 gives -1 and falls through to no turn. The class count is checked first, which also
  // rules out a division by zero.
  const int r = label % label_count;
  if (label_count == 2) return r == 1 ? std::optional(cv::ROTATE_180) : std::nullopt;
  switch (r) {
    case 1:
      return cv::ROTATE_90_CLOCKWISE;
    case 2:
      return cv::ROTATE_180;
    case 3:
      return cv::ROTATE_90_COUNTERCLOCKWISE;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Keeps a clone's models alive while the pipeline's plain pointers refer to them. Pipelines copied
// from a clone share this block, and the models go with the last of them.
struct PPOCRv2::OwnedModels {
  std::unique_ptr<vision::ocr::DBDetector> detector;
  std::unique_ptr<vision::ocr::Classifier> classifier;
  std::unique_ptr<vision::ocr::Recognizer> recognizer;
};

PPOCRv2::PPOCRv2(vision::ocr::DBDetector* det_model, vision::ocr::Classifier* cls_model,
                 vision::ocr::Recognizer* rec_model)
    : detector_(det_model), classifier_(cls_model), recognizer_(rec_model) {
  Initialized();
  SetRecognizerHeight(recognizer_, 32);
}

// A null classifier is how angle correction is switched off: CorrectAndRecognize then goes
// straight to recognition.
PPOCRv2::PPOCRv2(vision::ocr::DBDetector* det_model, vision::ocr::Recognizer* rec_model)
    : PPOCRv2(det_model, nullptr, rec_model) {}

PPOCRv3::PPOCRv3(vision::ocr::DBDetector* det_model, vision::ocr::Classifier* cls_model,
                 vision::ocr::Recognizer* rec_model)
    : PPOCRv2(det_model, cls_model, rec_model) {
  // Runs after the base constructor has written 32, so this later write is the one that holds.
  SetRecognizerHeight(recognizer_, 48);
}

PPOCRv4::PPOCRv4(vision::ocr::DBDetector* det_model, vision::ocr::Classifier* cls_model,
                 vision::ocr::Recognizer* rec_model)
    : PPOCRv3(det_model, cls_model, rec_model) {
  SetRecognizerHeight(recognizer_, 48);
}

// Missing models do not count against the pipeline here, so this can be true with no detector or
// recogniser, although BatchPredict refuses to run without them.
bool PPOCRv2::Initialized() const {
  if (detector_ != nullptr && !detector_->Initialized()) return false;
  if (classifier_ != nullptr && !classifier_->Initialized()) return false;
  if (recognizer_ != nullptr && !recognizer_->Initialized()) return false;
  return true;
}

bool PPOCRv2::SetClsBatchSize(int cls_batch_size) {
  if (!ValidBatchSize(cls_batch_size)) {
    FDERROR << "batch_size > 0 or batch_size == -1.";
    return false;
  }
  cls_batch_size_ = cls_batch_size;
  return true;
}

bool PPOCRv2::SetRecBatchSize(int rec_batch_size) {
  if (!ValidBatchSize(rec_batch_size)) {
    FDERROR << "batch_size > 0 or batch_size == -1.";
    return false;
  }
  rec_batch_size_ = rec_batch_size;
  return true;
}

bool PPOCRv2::SetLineEndMargin(float line_end_margin) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // as well.
  if (!(line_end_margin >= 0.0f)) {
    FDERROR << "line_end_margin should be >= 0.0";
    return false;
  }
  line_end_margin_ = line_end_margin;
  return true;
}

bool PPOCRv2::SetClsSampleLines(int cls_sample_lines) {
  // The count is later cast to std::size_t, where a negative value would become a huge sample
  // size.
  if (cls_sample_lines < 0) {
    FDERROR << "cls_sample_lines should be >= 0";
    return false;
  }
  cls_sample_lines_ = cls_sample_lines;
  return true;
}

std::unique_ptr<PPOCRv2> PPOCRv2::Clone() const {
  // A copy keeps this pipeline's settings (the constructors would reset the
  // recogniser's height); only the models are replaced.
  auto clone = std::make_unique<PPOCRv2>(*this);
  // A model that is absent here stays null in the clone too. The copy above may still hold the
  // owned models of a source that is itself a clone; the move below replaces that hold with the
  // new set.
  auto models = std::make_shared<OwnedModels>();
  if (detector_ != nullptr) models->detector = detector_->Clone();
  if (classifier_ != nullptr) models->classifier = classifier_->Clone();
  if (recognizer_ != nullptr) models->recognizer = recognizer_->Clone();
  clone->detector_ = models->detector.get();
  clone->classifier_ = models->classifier.get();
  clone->recognizer_ = models->recognizer.get();
  clone->owned_models_ = std::move(models);
  return clone;
}

bool PPOCRv2::Predict(cv::Mat* img, vision::OCRResult* result) { return Predict(*img, result); }

bool PPOCRv2::Predict(const cv::Mat& img, vision::OCRResult* result) {
  std::vector<vision::OCRResult> batch_result;
  // The braces copy only the matrix header, so the pixels are shared. BatchPredict sizes its
  // output to the number of images, so entry 0 exists once it succeeds.
  if (!BatchPredict({img}, &batch_result)) return false;
  *result = std::move(batch_result[0]);
  return true;
}

// The classifier is given the whole list plus a window, and its labels and scores are read back at
// the line's own index k. Only a half turn sets turned[k]; a line turned by a quarter keeps false.
bool PPOCRv2::CorrectAngles(std::vector<cv::Mat>& line_images, int label_count, int batch_size,
                            vision::OCRResult* result, std::vector<bool>* turned) {
  turned->assign(line_images.size(), false);
  const float threshold = classifier_->GetPostprocessor().cls_thresh;
  return ForEachBatch(line_images.size(), batch_size, [&](std::size_t start, std::size_t end) {
    if (!classifier_->BatchPredict(line_images, &result->cls_labels, &result->cls_scores, start, end))
      return false;
    for (std::size_t k = start; k < end; ++k) {
      // A score equal to the threshold, or NaN, leaves the line as it is; its label and score
      // still stay in the result.
      if (!(result->cls_scores[k] > threshold)) continue;
      if (const auto turn = TurnForLabel(result->cls_labels[k], label_count)) {
        line_images[k] = vision::ocr::TurnLineImage(line_images[k], *turn);
        (*turned)[k] = *turn == cv::ROTATE_180;
      }
    }
    return true;
  });
}

// Results come back in the order of positions and are scattered to the lines they belong to: with
// positions {4, 1}, labels[0] goes to cls_labels[4] and labels[1] to cls_labels[1]. The caller
// must already have sized cls_labels, cls_scores and turned to all lines, since this method only
// writes single entries.
bool PPOCRv2::ClassifyLines(std::vector<cv::Mat>& line_images, const std::vector<std::size_t>& positions,
                            vision::OCRResult* result, std::vector<bool>* turned) {
  std::vector<cv::Mat> chosen;
  chosen.reserve(positions.size());
  for (const std::size_t k : positions) chosen.push_back(line_images[k]);
  std::vector<int32_t> labels;
  std::vector<float> scores;
  const float threshold = classifier_->GetPostprocessor().cls_thresh;
  return ForEachBatch(chosen.size(), cls_batch_size_, [&](std::size_t start, std::size_t end) {
    if (!classifier_->BatchPredict(chosen, &labels, &scores, start, end)) return false;
    for (std::size_t i = start; i < end; ++i) {
      const std::size_t k = positions[i];
      result->cls_labels[k] = labels[i];
      result->cls_scores[k] = scores[i];
      if (scores[i] > threshold && TurnForLabel(labels[i], 2)) {
        line_images[k] = vision::ocr::TurnLineImage(line_images[k], cv::ROTATE_180);
        (*turned)[k] = true;
      }
    }
    return true;
  });
}

// Lines across the page and tall lines are judged separately, each from its own sample. With a
// sample size of 3 and 10 lines of a kind, 3 turned samples turn the other 7 unread, none turned
// leaves the 7 alone, and 1 or 2 turned sends the 7 to the classifier.
bool PPOCRv2::CorrectAnglesBySample(std::vector<cv::Mat>& line_images, const std::vector<bool>& tall,
                                    vision::OCRResult* result, std::vector<bool>* turned) {
  const std::size_t count = line_images.size();
  turned->assign(count, false);
  // Lines not read keep label 0 and score 0, or label 1 and score 0 when
  // they are taken to be turned like their sample.
  result->cls_labels.assign(count, 0);
  result->cls_scores.assign(count, 0.0f);
  for (const bool kind : {false, true}) {
    const std::vector<std::size_t> group = vision::ocr::LinesOfKind(tall, kind);
    const std::vector<std::size_t> sample =
        vision::ocr::LongestLines(line_images, group, static_cast<std::size_t>(cls_sample_lines_));
    if (!ClassifyLines(line_images, sample, result, turned)) return false;
    // Counts lines actually turned, so a sample labelled upside down with too low a score counts
    // as upright.
    const auto sample_turned =
        std::count_if(sample.begin(), sample.end(), [&](std::size_t k) { return (*turned)[k]; });
    std::vector<std::size_t> rest;
    for (const std::size_t k : group) {
      if (std::find(sample.begin(), sample.end(), k) == sample.end()) rest.push_back(k);
    }
    // Also ends the round for a kind without lines, whose empty sample would otherwise pass the
    // next test as 0 == 0.
    if (sample_turned == 0) continue;
    if (static_cast<std::size_t>(sample_turned) == sample.size()) {
      for (const std::size_t k : rest) {
        line_images[k] = vision::ocr::TurnLineImage(line_images[k], cv::ROTATE_180);
        (*turned)[k] = true;
        result->cls_labels[k] = 1;
      }
      continue;
    }
    if (!ClassifyLines(line_images, rest, result, turned)) return false;
  }
  return true;
}

bool PPOCRv2::RecognizeBothWays(std::vector<cv::Mat>& line_images, const std::vector<std::size_t>& disputed,
                                vision::OCRResult* result, std::vector<bool>* turned) {
  if (disputed.empty()) return RecognizeLines(line_images, rec_batch_size_, result);
  const std::size_t count = line_images.size();
  std::vector<cv::Mat> both = line_images;
  for (const std::size_t k : disputed)
    both.push_back(vision::ocr::TurnLineImage(line_images[k], cv::ROTATE_180));
  // A separate result keeps the extra entries away from the caller, whose texts and scores are
  // replaced only after the whole run succeeds.
  vision::OCRResult read;
  if (!RecognizeLines(both, rec_batch_size_, &read)) return false;
  for (std::size_t i = 0; i < disputed.size(); ++i) {
    const std::size_t k = disputed[i];
    const std::size_t other = count + i;
    // On a tie the reading in the line's present position stays.
    if (!(read.rec_scores[other] > read.rec_scores[k])) continue;
    read.text[k] = std::move(read.text[other]);
    read.rec_scores[k] = read.rec_scores[other];
    line_images[k] = std::move(both[other]);
    (*turned)[k] = !(*turned)[k];
  }
  // Cuts off the turned copies so that texts and scores match the lines one to one again.
  read.text.resize(count);
  read.rec_scores.resize(count);
  result->text = std::move(read.text);
  result->rec_scores = std::move(read.rec_scores);
  return true;
}

bool PPOCRv2::CorrectAndRecognize(std::vector<cv::Mat>& line_images, const std::vector<bool>& tall,
                                  vision::OCRResult* result, std::vector<bool>* turned) {
  // Sized up front so that the caller gets a flag for each line even when there is no classifier.
  turned->assign(line_images.size(), false);
  if (classifier_ == nullptr) return RecognizeLines(line_images, rec_batch_size_, result);
  if (cls_sample_lines_ == 0) {
    return CorrectAngles(line_images, 2, cls_batch_size_, result, turned) &&
           RecognizeLines(line_images, rec_batch_size_, result);
  }
  if (!CorrectAnglesBySample(line_images, tall, result, turned)) return false;
  std::vector<std::size_t> disputed;
  // Disputes are sought within each kind, so tall lines are not outvoted by lines across the page,
  // or the reverse.
  for (const bool kind : {false, true}) {
    const std::vector<std::size_t> against =
        vision::ocr::DisputedLines(*turned, vision::ocr::LinesOfKind(tall, kind));
    disputed.insert(disputed.end(), against.begin(), against.end());
  }
  return RecognizeBothWays(line_images, disputed, result, turned);
}

bool PPOCRv2::RecognizeLines(const std::vector<cv::Mat>& line_images, int batch_size,
                             vision::OCRResult* result) {
  // The width limit is tested against the recogniser's current height, so a change of input height
  // also changes which lines are split.
  const int height = recognizer_->GetPreprocessor().rec_image_shape[1];
  const bool any_too_wide = std::any_of(line_images.begin(), line_images.end(), [&](const cv::Mat& line) {
    return vision::ocr::IsTooWide(line, height);
  });
  if (!any_too_wide) return RecognizeFittingLines(line_images, batch_size, result);

  // Lines too wide for the recogniser are read piece by piece; each line
  // gets its pieces' texts joined and their mean score.
  std::vector<cv::Mat> pieces;
  // owners[p] is the line that piece p came from: if only the second of three lines splits, into
  // three pieces, owners is {0, 1, 1, 1, 2}.
  std::vector<std::size_t> owners;
  for (std::size_t k = 0; k < line_images.size(); ++k) {
    for (cv::Mat& piece : vision::ocr::SplitWideLine(line_images[k], height)) {
      pieces.push_back(std::move(piece));
      owners.push_back(k);
    }
  }
  vision::OCRResult piece_result;
  if (!RecognizeFittingLines(pieces, batch_size, &piece_result)) return false;
  // Texts and scores are built up with += below, so they must start empty and at zero.
  result->text.assign(line_images.size(), std::string());
  result->rec_scores.assign(line_images.size(), 0.0f);
  std::vector<int> piece_counts(line_images.size(), 0);
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::size_t k = owners[p];
    result->text[k] += piece_result.text[p];
    result->rec_scores[k] += piece_result.rec_scores[p];
    ++piece_counts[k];
  }
  for (std::size_t k = 0; k < line_images.size(); ++k) {
    // The mean is not weighted by piece width: pieces scoring 0.9, 0.6 and 0.9 give 0.8. A line
    // without pieces keeps score 0 instead of dividing by zero.
    if (piece_counts[k] > 0) result->rec_scores[k] /= static_cast<float>(piece_counts[k]);
  }
  return true;
}

bool PPOCRv2::RecognizeFittingLines(const std::vector<cv::Mat>& line_images, int batch_size,
                                    vision::OCRResult* result) {
  std::vector<float> ratios;
  ratios.reserve(line_images.size());
  for (const cv::Mat& line : line_images) {
    ratios.push_back(static_cast<float>(line.cols) / static_cast<float>(line.rows));
  }
  // order lists line indices by shape. The windows below are positions in order, not line numbers,
  // and order goes along with each call so that results can land in line order.
  const std::vector<int> order = vision::ocr::ArgSort(ratios);
  const auto recognize = [&](std::size_t start, std::size_t end) {
    return recognizer_->BatchPredict(line_images, &result->text, &result->rec_scores, start, end, order);
  };
  if (!rec_batch_equal_widths_) return ForEachBatch(line_images.size(), batch_size, recognize);
  // In order of shape, lines of one batch width follow one another.
  const auto& preprocessor = recognizer_->GetPreprocessor();
  const auto width_at = [&](std::size_t position) {
    const cv::Mat& line = line_images[static_cast<std::size_t>(order[position])];
    return preprocessor.BatchWidthOf(line.cols, line.rows);
  };
  // With -1 the line count itself is the cap, so only a change of width ends a window.
  const std::size_t most = batch_size == -1 ? line_images.size() : static_cast<std::size_t>(batch_size);
  for (std::size_t start = 0; start < line_images.size();) {
    const int width = width_at(start);
    // Each window starts with one line, so the loop always moves on. Batch widths 320, 320, 320,
    // 480, 480 with a batch size of 2 give windows [0, 2), [2, 3) and [3, 5).
    std::size_t end = start + 1;
    while (end < line_images.size() && end - start < most && width_at(end) == width) ++end;
    if (!recognize(start, end)) return false;
    start = end;
  }
  return true;
}

bool PPOCRv2::BatchPredict(const std::vector<cv::Mat>& images, std::vector<vision::OCRResult>* batch_result) {
  // The output has one entry per image even on failure; images finished before the failing one
  // keep their results.
  batch_result->clear();
  batch_result->resize(images.size());
  if (detector_ == nullptr || recognizer_ == nullptr) {
    FDERROR << "The pipeline has no detector or no recognizer.";
    return false;
  }
  std::vector<std::vector<vision::ocr::DetBox>> boxes;
  if (!detector_->BatchPredict(images, &boxes) || boxes.size() != images.size()) {
    FDERROR << "There's error while detecting image in PPOCR.";
    return false;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Sorting comes before the boxes are copied and the lines are cut, so box k and line k stay
    // the same line.
    vision::ocr::SortBoxes(boxes[i]);
    (*batch_result)[i].boxes = boxes[i];
  }

  for (std::size_t i = 0; i < images.size(); ++i) {
    vision::OCRResult& result = (*batch_result)[i];
    std::vector<cv::Mat> line_images;
    if (boxes[i].empty()) {
      // Without a box the whole image is read as one line, unless it is too
      // wide for one: cut into pieces, such an image (a long strip) would
      // cost thousands of recogniser calls for what is most likely no text.
      const int height = recognizer_->GetPreprocessor().rec_image_shape[1];
      if (!vision::ocr::IsTooWide(images[i], height)) line_images.push_back(images[i]);
    } else {
      for (const vision::ocr::DetBox& box : boxes[i]) {
        line_images.push_back(vision::ocr::CutLineReachingInk(images[i], box, line_end_margin_));
      }
    }

    // Sized by line images, not boxes: an image read whole has one line but no box, and counts as
    // not tall.
    std::vector<bool> tall(line_images.size(), false);
    for (std::size_t k = 0; k < boxes[i].size(); ++k) tall[k] = vision::ocr::IsTallBox(boxes[i][k]);
    std::vector<bool> turned;
    if (!CorrectAndRecognize(line_images, tall, &result, &turned)) {
      FDERROR << "There's error while recognizing image in PPOCR.";
      return false;
    }
    // Sorting the boxes top to bottom reads columns across, and a turned
    // page from its last line; the lines are read as on the page upright.
    if (!boxes[i].empty()) {
      // Must come last, since it reorders the result while boxes[i] and turned still use the
      // sorted order.
      vision::ocr::OrderForReading(images[i].size(), vision::ocr::FrameOfPage(boxes[i], turned), &result);
    }
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::pipeline
