/*
 * Checks the two steps around a text-line recogniser: packing line images into one normalised
 * float batch, and decoding per-step class values into text and scores. Both steps work on a
 * window of a larger job and take an index list that maps window positions to image or result
 * positions; an empty list means plain order. The preprocessor gets the window as a start and an
 * exclusive end, while the postprocessor gets a start and the total and reads the batch size from
 * the tensor. The table tests name each case through SCOPED_TRACE, so a failure shows which row
 * broke.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "kit/vision/mat.h"
#include "pipeline/recognizer_postprocessor.h"
#include "pipeline/recognizer_preprocessor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// Position in the list is the class number: "#" takes 0 as the blank, dictionary lines follow from
// 1, and the space comes last. A dictionary of n lines therefore needs n + 2 classes, which is why
// the "a\nb" tests below use 4.
TEST(ReadDict, LabelsAreBlankLinesAndSpace) {
  struct Case {
    const char* name;
    std::string dict;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"two lines", "a\nb", {"#", "a", "b", " "}},
      {"trailing line feed makes no entry", "a\nb\n", {"#", "a", "b", " "}},
      {"empty text", "", {"#", " "}},
      {"empty line in between", "a\n\nb", {"#", "a", "", "b", " "}},
      {"carriage returns stay", "a\r\nb\r\nc", {"#", "a\r", "b\r", "c", " "}},
      {"txt without the dot is text", "xtxt", {"#", "xtxt", " "}},
      {"short text", "txt", {"#", "txt", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadDict(c.dict), c.labels);
  }
}

// The same string argument is a path when it ends in ".txt" in any case, and dictionary text
// otherwise.
TEST(ReadDict, ReadsAFileNamedTxtInAnyCase) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "nuvesk_read_dict_test.TxT";
  std::ofstream(path) << "x\ny\n";
  EXPECT_EQ(ReadDict(path.string()), (std::vector<std::string>{"#", "x", "y", " "}));
  // With the file gone, the same path now exercises the open failure: an empty list, without even
  // "#" and the space.
  std::filesystem::remove(path);

  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(ReadDict(path.string()).empty());
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("Cannot open file " + path.string() + " to read."),
            std::string::npos);
  RecognizerPostprocessor unreadable(path.string());
  EXPECT_FALSE(unreadable.Initialized());
}

// One sample of `steps` rows over `classes` classes, each row peaking at the
// given class with the given value.
std::vector<float> Steps(const std::vector<std::pair<int, float>>& peaks, int classes) {
  // Classes that are not named stay at 0, so a peak must be positive to win its row.
  std::vector<float> values(peaks.size() * static_cast<std::size_t>(classes), 0.0f);
  // Row t starts at t * classes: with 4 classes, a peak of class 2 in step 1 goes to index 6. The
  // class must be below classes, or the value lands in the next row.
  for (std::size_t t = 0; t < peaks.size(); ++t) values[t * classes + peaks[t].first] = peaks[t].second;
  return values;
}

TEST(RecognizerPostprocessor, DecodesGreedyCtc) {
  RecognizerPostprocessor postprocessor("a\nb");  // labels #, a, b, " "
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> peaks;
    std::string text;
    float score;
  };
  // A step is kept when its largest class is neither the blank nor the class of the step before.
  // For 1, 1, 0, 1 the second step is a repeat and the third a blank, so steps one and four give
  // "aa". The score is the sum of the kept maxima over their count plus 0.000001, here 2.0 /
  // 2.000001. Blanks add nothing, so a line of blanks scores 0 even at 0.9 per step.
  const Case cases[] = {
      {"a blank lets a repeat through",
       {{1, 1.0f}, {1, 1.0f}, {0, 1.0f}, {1, 1.0f}},
       "aa",
       static_cast<float>(2.0 / 2.000001)},
      {"repeats merge", {{1, 1.0f}, {1, 1.0f}, {1, 1.0f}}, "a", static_cast<float>(1.0 / 1.000001)},
      {"blanks only", {{0, 0.9f}, {0, 0.9f}}, "", 0.0f},
      {"mean of the kept maxima",
       {{1, 0.9f}, {2, 0.7f}, {3, 0.5f}},
       "ab ",
       static_cast<float>((0.9f + 0.7f + 0.5f) / 3.000001)},
      {"two kept steps", {{1, 0.9f}, {2, 0.7f}}, "ab", static_cast<float>(1.6f / 2.000001)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> values = Steps(c.peaks, 4);
    std::string text;
    // Starting at -1 makes an expected score of 0 prove that the call wrote it.
    float score = -1;
    ASSERT_TRUE(postprocessor.SingleBatchPostprocessor(
        values.data(), {1, static_cast<int64_t>(c.peaks.size()), 4}, &text, &score));
    EXPECT_EQ(text, c.text);
    EXPECT_FLOAT_EQ(score, c.score);
  }
  // With a single class every row can only pick class 0, the blank, whatever its value.
  const std::vector<float> one_class(5, 0.9f);
  std::string text;
  float score = -1;
  ASSERT_TRUE(postprocessor.SingleBatchPostprocessor(one_class.data(), {1, 5, 1}, &text, &score));
  EXPECT_EQ(text, "");
  EXPECT_EQ(score, 0.0f);
}

// Rows wider than the lanes the maximum is found in: the first of equal
// maxima wins, NaN never does, and a row of NaN reads as the blank.
TEST(RecognizerPostprocessor, PicksTheFirstLargestClassOfAWideRow) {
  std::string labels;
  for (char c = 'a'; c <= 's'; ++c) labels += std::string(1, c) + "\n";
  labels.pop_back();
  RecognizerPostprocessor postprocessor(labels);  // #, a to s, " ": 21 classes
  constexpr int kClasses = 21;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> values;  // (class, value) over a row of -1
    std::string text;
  };
  // Classes 1 to 19 are the letters a to s, so 19 reads "s", 9 reads "i" and 12 reads "l". The NaN
  // at class 0 matters: a scan that starts from the first value would be stuck there, because
  // comparing anything with NaN as larger or smaller is false.
  const Case cases[] = {
      {"the largest in the tail", {{19, 0.5f}, {3, 0.4f}}, "s"},
      {"equal maxima: the first", {{17, 0.5f}, {9, 0.5f}}, "i"},
      {"NaN never wins", {{0, nan}, {11, nan}, {12, 0.2f}}, "l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> row(kClasses, -1.0f);
    for (const auto& [k, value] : c.values) row[k] = value;
    std::string text;
    float score = -1;
    ASSERT_TRUE(postprocessor.SingleBatchPostprocessor(row.data(), {1, 1, kClasses}, &text, &score));
    EXPECT_EQ(text, c.text);
  }
  const std::vector<float> all_nan(kClasses, nan);
  std::string text;
  float score = -1;
  ASSERT_TRUE(postprocessor.SingleBatchPostprocessor(all_nan.data(), {1, 1, kClasses}, &text, &score));
  EXPECT_EQ(text, "");
}

// Builds a batch x steps x classes tensor. The samples must number exactly batch and all have as
// many steps as the first, since the buffer is sized from those two figures and the copies fill it
// without a check.
FDTensor Output(int64_t batch, const std::vector<std::vector<std::pair<int, float>>>& samples, int classes) {
  FDTensor tensor;
  const auto steps = static_cast<int64_t>(samples.front().size());
  tensor.Resize({batch, steps, classes}, FDDataType::FP32);
  auto* out = static_cast<float*>(tensor.MutableData());
  for (const auto& sample : samples) {
    const std::vector<float> values = Steps(sample, classes);
    // std::copy returns the end of what it wrote, which is where the next sample starts.
    out = std::copy(values.begin(), values.end(), out);
  }
  return tensor;
}

TEST(RecognizerPostprocessor, PlacesResultsThroughTheIndexList) {
  RecognizerPostprocessor postprocessor("a\nb");
  std::vector<std::string> texts;
  std::vector<float> scores;
  const std::vector<FDTensor> outputs{Output(2, {{{1, 1.0f}}, {{2, 1.0f}}}, 4)};
  // Window [1, 3) of the order list 2, 0, 3, 1: results land at 0 and 3.
  ASSERT_TRUE(postprocessor.Run(outputs, &texts, &scores, 1, 4, {2, 0, 3, 1}));
  // Sample 0 goes to order[1] = 0 and sample 1 to order[2] = 3. The lists are sized to the total
  // of 4, and slots outside the window stay empty with score 0.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "", "b"}));
  EXPECT_EQ(scores[1], 0.0f);
  // Without an order list the samples go to slots 1 and 2. Slots 0 and 3 still hold "a" and "b"
  // from the run before, so a caller that reuses the lists keeps old entries outside the window.
  ASSERT_TRUE(postprocessor.Run(outputs, &texts, &scores, 1, 4, {}));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "a", "b", "b"}));
}

TEST(RecognizerPostprocessor, RefusesWhatItCannotDecode) {
  const std::vector<FDTensor> one{Output(1, {{{1, 1.0f}}}, 4)};
  // Five classes against four labels is refused only when a class without a label wins: sample 0
  // peaks at 2 and decodes, sample 1 peaks at 4 and fails.
  const std::vector<FDTensor> beyond_labels{Output(2, {{{2, 1.0f}}, {{4, 1.0f}}}, 5)};
  struct Case {
    const char* name;
    const char* dict;
    const std::vector<FDTensor>* outputs;
    std::size_t start;
    std::size_t total;
    const char* message;
  };
  const Case cases[] = {
      {"no dictionary", nullptr, &one, 0, 1, "Postprocessor is not initialized."},
      {"no total", "a\nb", &one, 0, 0,
       "start_index or total_size error. Correct is: 0 <= start_index < total_size"},
      {"beyond the total", "a\nb", &one, 1, 1,
       "start_index or total_size error. Correct is: start_index + batch(outputTensor.shape[0]) <= "
       "total_size"},
      {"class beyond the labels", "a\nb", &beyond_labels, 0, 2,
       "The output index: 4 is larger than the size of label_list: 4. Please check the label file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecognizerPostprocessor postprocessor =
        c.dict == nullptr ? RecognizerPostprocessor() : RecognizerPostprocessor(c.dict);
    std::vector<std::string> texts;
    std::vector<float> scores;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(postprocessor.Run(*c.outputs, &texts, &scores, c.start, c.total, {}));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(c.message), std::string::npos);
    if (std::string(c.name) == "class beyond the labels") {
      // Decoding stops at the failing sample; the one before keeps its text.
      EXPECT_EQ(texts[0], "b");
    }
  }
}

// Rows come first here, while cv::Size holds width first, so callers pass height and then width.
// All three channels get the same value, so channel order cannot affect the results.
cv::Mat Line(int rows, int cols, int value) { return cv::Mat(rows, cols, CV_8UC3, cv::Scalar::all(value)); }

TEST(RecognizerPreprocessor, ScalesToOneHeightAndTheWidestLinesWidth) {
  struct Case {
    const char* name;
    std::vector<cv::Size> lines;  // width x height
    int batch_width;
  };
  // The width is 48 times the largest width-to-height ratio in the batch, held between 320 and
  // 2304. A 150 x 24 line has ratio 6.25 and needs 300, so the batch stays at 320; 300 x 30 has
  // ratio 10 and gives 480; 20000 x 1 would need 960000 and is cut to 2304.
  const Case cases[] = {
      {"lines narrower than the shape", {{100, 48}, {150, 24}}, 320},
      {"a wide line widens the batch", {{480, 48}, {100, 48}}, 480},
      {"ratio ten", {{300, 30}, {40, 40}}, 480},
      {"tall line", {{10, 100}}, 320},
      // The input never grows past the widest the recogniser takes.
      {"a strip far too wide", {{20000, 1}, {100, 48}}, 2304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecognizerPreprocessor preprocessor;
    std::vector<Mat> images;
    for (const cv::Size& size : c.lines) images.emplace_back(Line(size.height, size.width, 255));
    std::vector<FDTensor> outputs;
    ASSERT_TRUE(preprocessor.Run(&images, &outputs, 0, images.size(), {}));
    EXPECT_EQ(outputs[0].shape,
              (std::vector<int64_t>{static_cast<int64_t>(c.lines.size()), 3, 48, c.batch_width}));
  }
}

// A line's batch width is the width of the tensor a window of it alone gets.
TEST(RecognizerPreprocessor, GivesTheBatchWidthOfALineAlone) {
  // 333 x 47 scales to about 340.09, and 161 x 24 to 322, just above the minimum, so BatchWidthOf
  // must round the same way as Run.
  const cv::Size lines[] = {{100, 48}, {150, 24}, {480, 48}, {300, 30}, {10, 100}, {20000, 1}, {333, 47}, {161, 24}};
  RecognizerPreprocessor preprocessor;
  for (const cv::Size& size : lines) {
    SCOPED_TRACE(size);
    std::vector<Mat> images{Mat(Line(size.height, size.width, 255))};
    std::vector<FDTensor> outputs;
    ASSERT_TRUE(preprocessor.Run(&images, &outputs, 0, 1, {}));
    EXPECT_EQ(preprocessor.BatchWidthOf(size.width, size.height), outputs[0].shape[3]);
  }
  // The loop only shows that the two agree; these fixed widths catch both drifting together.
  EXPECT_EQ(preprocessor.BatchWidthOf(100, 48), 320);
  EXPECT_EQ(preprocessor.BatchWidthOf(300, 30), 480);
  EXPECT_EQ(preprocessor.BatchWidthOf(20000, 1), 2304);
}

TEST(RecognizerPreprocessor, PadsWithThePixelValueBeforeNormalising) {
  RecognizerPreprocessor preprocessor;
  // The first line sets the batch width to 480. The second is already 48 high, so it keeps its 100
  // columns and columns 100 to 479 are padding.
  std::vector<Mat> images{Mat(Line(48, 480, 255)), Mat(Line(48, 100, 255))};
  std::vector<FDTensor> outputs;
  ASSERT_TRUE(preprocessor.Run(&images, &outputs, 0, 2, {}));
  const auto* values = static_cast<const float*>(outputs[0].Data());
  const std::size_t plane = 48 * 480;
  const float* second = values + 3 * plane + 5 * 480;  // image 1, channel 0, row 5
  // About -0.0039 rather than 0: the padding is a pixel value of 127 that goes through the same
  // scaling as the image. The tolerance of 1e-6 below is tight enough to tell the two apart.
  const float pad = (127.0f / 255.0f - 0.5f) / 0.5f;
  // Column 99 is the last of the image, where 255 becomes (1 - 0.5) / 0.5 = 1; column 100 is the
  // first of the padding and 479 the last.
  EXPECT_FLOAT_EQ(second[99], 1.0f);
  EXPECT_NEAR(second[100], pad, 1e-6);
  EXPECT_NEAR(second[479], pad, 1e-6);
}

TEST(RecognizerPreprocessor, TakesTheWindowThroughTheIndexList) {
  RecognizerPreprocessor preprocessor;
  // Values tell the images apart after normalisation.
  std::vector<Mat> images{Mat(Line(48, 48, 0)), Mat(Line(48, 48, 255)), Mat(Line(48, 48, 51))};
  std::vector<FDTensor> outputs;
  // Positions 1 and 2 of the list pick images 0 and 1, which normalise to -1 and 1. Image 2 would
  // show up as -0.6.
  ASSERT_TRUE(preprocessor.Run(&images, &outputs, 1, 3, {2, 0, 1}));
  ASSERT_EQ(outputs[0].shape[0], 2);
  const auto* values = static_cast<const float*>(outputs[0].Data());
  // Square images need only 48 columns, so the batch has the minimum width of 320 and one sample
  // takes 46080 floats.
  const std::size_t sample = 3 * 48 * 320;
  EXPECT_FLOAT_EQ(values[0], -1.0f);      // image 0
  EXPECT_FLOAT_EQ(values[sample], 1.0f);  // image 1
  ::testing::internal::CaptureStdout();
  // Index 7 points past the three images, and the next call's window from 2 to 2 is empty; both
  // are refused.
  EXPECT_FALSE(preprocessor.Run(&images, &outputs, 0, 3, {0, 1, 7}));
  EXPECT_FALSE(preprocessor.Run(&images, &outputs, 2, 2, {}));
  // Reading the captured output also ends the capture, so the text of both calls is kept for two
  // searches.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("does not fit"), std::string::npos) << printed;
  EXPECT_NE(printed.find("images->size() or index error"), std::string::npos) << printed;
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
