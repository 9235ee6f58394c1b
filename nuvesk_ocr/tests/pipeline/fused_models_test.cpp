#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/runtime_option.h"
#include "pipeline/db_detector.h"
#include "pipeline/recognizer.h"
#include "pipeline/sorted_boxes.h"
#include "support/rendered_page.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Pinned(const std::string& file) { return std::string(NUVESK_OCR_MODELS_DIR) + "/" + file; }

RuntimeOption OneThreadInMemory() {
  RuntimeOption option;
  option.UseCpu();
  option.UseOrtBackend();
  option.SetCpuThreadNum(1);
  option.model_from_memory_ = true;
  return option;
}

Recognizer RecognizerOf(const std::string& model) {
  Recognizer recognizer(ReadFile(model), "", ReadFile(Pinned("ppocr_keys_v1.txt")), OneThreadInMemory(),
                        ModelFormat::ONNX);
  recognizer.GetPreprocessor().rec_image_shape[1] = 48;
  return recognizer;
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {"今天天气很好，我们一起去公园散步。",
                                                 "The quick brown fox jumps over the lazy dog.",
                                                 "Version 2.4.1 was released on 17 May with 38 fixes."};
  return texts;
}

// Each text as a line crop, at two sizes.
std::vector<cv::Mat> LineCrops() {
  std::vector<cv::Mat> lines;
  for (const int size : {20, 32}) {
    const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, size, "Noto Sans CJK SC");
    for (const std::string& text : Texts()) {
      lines.push_back(testing::RenderPage(renderer, {text}, renderer.Advance(text) + 20, 1.5, 10).image);
    }
  }
  return lines;
}

struct Reading {
  std::vector<std::string> texts;
  std::vector<float> scores;
};

Reading Read(Recognizer& recognizer, const std::vector<cv::Mat>& lines) {
  Reading reading;
  EXPECT_TRUE(recognizer.BatchPredict(lines, &reading.texts, &reading.scores));
  return reading;
}

// The pack's recogniser is the pinned one with its element-wise chains
// folded into the convolutions and fused; it must read every line as the
// pinned model does, with the same confidence.
TEST(OcrFusedModels, RecognizerReadsWhatThePinnedRecognizerReads) {
  Recognizer pinned = RecognizerOf(Pinned("ch_PP-OCRv4_rec_infer.onnx"));
  Recognizer fused = RecognizerOf(NUVESK_OCR_FUSED_RECOGNIZER);
  ASSERT_TRUE(pinned.Initialized());
  ASSERT_TRUE(fused.Initialized());

  const std::vector<cv::Mat> lines = LineCrops();
  const Reading expected = Read(pinned, lines);
  const Reading got = Read(fused, lines);
  EXPECT_EQ(got.texts, expected.texts);
  ASSERT_EQ(got.scores.size(), expected.scores.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(got.scores[i], expected.scores[i], 1e-4) << expected.texts[i];
    // And what they read is the line drawn (not, say, nothing twice).
    EXPECT_GE(testing::CharacterAccuracy(Texts()[i % Texts().size()], expected.texts[i]), 0.95)
        << expected.texts[i];
  }
}

// The 8-bit recogniser computes only nearly what the float one does: it must
// still read the lines drawn, and be about as sure of them.
TEST(OcrFusedModels, QuantizedRecognizerReadsTheLinesDrawn) {
  Recognizer fused = RecognizerOf(NUVESK_OCR_FUSED_RECOGNIZER);
  Recognizer quantized = RecognizerOf(NUVESK_OCR_QUANTIZED_RECOGNIZER);
  ASSERT_TRUE(quantized.Initialized());

  const std::vector<cv::Mat> lines = LineCrops();
  const Reading expected = Read(fused, lines);
  const Reading got = Read(quantized, lines);
  ASSERT_EQ(got.texts.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_GE(testing::CharacterAccuracy(Texts()[i % Texts().size()], got.texts[i]), 0.95) << got.texts[i];
    EXPECT_NEAR(got.scores[i], expected.scores[i], 0.05) << got.texts[i];
  }
}

std::vector<DetBox> Boxes(const std::string& model, const cv::Mat& page) {
  RuntimeOption option = OneThreadInMemory();
  DBDetector detector(ReadFile(model), "", option, ModelFormat::ONNX);
  EXPECT_TRUE(detector.Initialized());
  std::vector<DetBox> boxes;
  EXPECT_TRUE(detector.Predict(page, &boxes));
  SortBoxes(boxes);
  return boxes;
}

// The fused detector finds the same lines, at the same places to a pixel
// (its map differs from the pinned one's only by rounding).
TEST(OcrFusedModels, DetectorFindsWhatThePinnedDetectorFinds) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 24, "Noto Sans CJK SC");
  const cv::Mat page = testing::RenderPage(renderer, Texts(), 900).image;
  const std::vector<DetBox> expected = Boxes(Pinned("ch_PP-OCRv4_det_infer.onnx"), page);
  const std::vector<DetBox> got = Boxes(NUVESK_OCR_FUSED_DETECTOR, page);
  ASSERT_EQ(expected.size(), Texts().size());
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    for (std::size_t k = 0; k < got[i].size(); ++k) EXPECT_LE(std::abs(got[i][k] - expected[i][k]), 1) << i;
  }
}

// The 8-bit detector finds the same lines as the float one, on a clean page
// and on the same page with a scanner's blur and grain, within a few pixels
// (its probability map is only nearly the float one's).
TEST(OcrFusedModels, QuantizedDetectorFindsWhatTheFloatDetectorFinds) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 24, "Noto Sans CJK SC");
  const cv::Mat clean = testing::RenderPage(renderer, Texts(), 900).image;
  for (const cv::Mat& page : {clean, testing::ScannedLook(clean, 5)}) {
    const std::vector<DetBox> expected = Boxes(NUVESK_OCR_FUSED_DETECTOR, page);
    const std::vector<DetBox> got = Boxes(NUVESK_OCR_QUANTIZED_DETECTOR, page);
    ASSERT_EQ(expected.size(), Texts().size());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      for (std::size_t k = 0; k < got[i].size(); ++k) EXPECT_LE(std::abs(got[i][k] - expected[i][k]), 4) << i;
    }
  }
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
