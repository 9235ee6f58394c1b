/*
 * Builds two recognisers that differ only in their model, lets both read the same rendered lines
 * in one batch each, and compares texts and scores index by index. The pinned model's reading is
 * also measured against the text drawn, which ties the comparison to a known answer. Model and key
 * files are read into strings first and handed over as contents.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/runtime_option.h"
#include "pipeline/recognizer.h"
#include "support/rendered_page.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// Binary mode keeps the model's bytes unaltered. A file that cannot be opened gives an empty
// string, not an error here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Recognizer RecognizerOf(const std::string& model) {
  RuntimeOption option;
  option.UseCpu();
  option.UseOrtBackend();
  option.SetCpuThreadNum(1);
  // Goes with passing file contents instead of paths to the constructor below.
  option.model_from_memory_ = true;
  Recognizer recognizer(ReadFile(model), "",
                        ReadFile(std::string(NUVESK_OCR_MODELS_DIR) + "/ppocr_keys_v1.txt"), option,
                        ModelFormat::ONNX);
  // Set before the first prediction, and alike for both models, so their inputs are prepared the
  // same way.
  recognizer.GetPreprocessor().rec_image_shape[1] = 48;
  return recognizer;
}

// The pack carries the recogniser with its element-wise chains folded into
// the convolutions and fused; it must read every line as the pinned model
// does, with the same confidence.
TEST(OcrFusedRecognizer, ReadsWhatThePinnedRecognizerReads) {
  Recognizer pinned = RecognizerOf(std::string(NUVESK_OCR_MODELS_DIR) + "/ch_PP-OCRv4_rec_infer.onnx");
  Recognizer fused = RecognizerOf(NUVESK_OCR_FUSED_RECOGNIZER);
  ASSERT_TRUE(pinned.Initialized());
  ASSERT_TRUE(fused.Initialized());

  const std::vector<std::string> texts = {"今天天气很好，我们一起去公园散步。",
                                          "The quick brown fox jumps over the lazy dog.",
                                          "Version 2.4.1 was released on 17 May with 38 fixes."};
  std::vector<cv::Mat> lines;
  for (const int size : {20, 32}) {
    const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, size, "Noto Sans CJK SC");
    for (const std::string& text : texts) {
      const testing::RenderedPage page =
          testing::RenderPage(renderer, {text}, renderer.Advance(text) + 20, 1.5, 10);
      lines.push_back(page.image);
    }
  }
  std::vector<std::string> pinned_texts;
  std::vector<float> pinned_scores;
  std::vector<std::string> fused_texts;
  std::vector<float> fused_scores;
  ASSERT_TRUE(pinned.BatchPredict(lines, &pinned_texts, &pinned_scores));
  ASSERT_TRUE(fused.BatchPredict(lines, &fused_texts, &fused_scores));
  EXPECT_EQ(fused_texts, pinned_texts);
  // Stops the test on a length mismatch, before the loop indexes both score lists together.
  ASSERT_EQ(fused_scores.size(), pinned_scores.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(fused_scores[i], pinned_scores[i], 1e-4) << pinned_texts[i];
    // And what they read is the line drawn (not, say, nothing twice).
    EXPECT_GE(testing::CharacterAccuracy(texts[i % texts.size()], pinned_texts[i]), 0.95) << pinned_texts[i];
  }
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
