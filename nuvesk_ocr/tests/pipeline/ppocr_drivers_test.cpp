#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "pipeline/ppocr_v2.h"
#include "pipeline/ppocr_v4_multilanguage.h"

namespace nuvesk::ocr::fastdeploy::pipeline {
namespace {

using vision::OCRResult;
using vision::ocr::DetBox;
using Window = std::pair<std::size_t, std::size_t>;

// Model stand-ins: the detector hands out fixed boxes, the classifier fixed
// labels, and the recogniser describes each line image by the grey values
// of its left and right quarter, which tells whether it was turned.
class FakeDetector : public vision::ocr::DBDetector {
 public:
  using DBDetector::BatchPredict;
  bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::vector<DetBox>>* results) override {
    if (fail) return false;
    *results = std::vector<std::vector<DetBox>>(images.size(), boxes);
    return true;
  }
  bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::vector<DetBox>>* results,
                    std::vector<std::vector<int>>* classes) override {
    classes->assign(images.size(), {});
    return BatchPredict(images, results);
  }
  std::vector<DetBox> boxes;
  bool fail = false;
};

class FakeClassifier : public vision::ocr::Classifier {
 public:
  using Classifier::BatchPredict;
  bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<int32_t>* cls_labels,
                    std::vector<float>* cls_scores, std::size_t start, std::size_t end) override {
    windows.emplace_back(start, end);
    cls_labels->resize(images.size());
    cls_scores->resize(images.size());
    for (std::size_t k = start; k < end; ++k) {
      if (judge) {
        std::tie((*cls_labels)[k], (*cls_scores)[k]) = judge(images[k]);
        read.push_back(images[k].cols);
      } else {
        (*cls_labels)[k] = labels.at(k);
        (*cls_scores)[k] = scores.at(k);
      }
    }
    return true;
  }
  // By position in the classifier's list, or by the image when judge is set.
  std::vector<int32_t> labels;
  std::vector<float> scores;
  std::function<std::pair<int32_t, float>(const cv::Mat&)> judge;
  std::vector<Window> windows;
  // The widths of the images judged, in order.
  std::vector<int> read;
};

std::string Describe(const cv::Mat& line) {
  const int row = line.rows / 2;
  return std::to_string(line.at<cv::Vec3b>(row, line.cols / 4)[0]) + "|" +
         std::to_string(line.at<cv::Vec3b>(row, 3 * line.cols / 4)[0]) +
         (line.rows > line.cols ? " tall" : "");
}

// A page's line shows its darker half on the left when upright.
bool IsUpright(const cv::Mat& line) {
  const int row = line.rows / 2;
  return line.at<cv::Vec3b>(row, line.cols / 4)[0] < line.at<cv::Vec3b>(row, 3 * line.cols / 4)[0];
}

class FakeRecognizer : public vision::ocr::Recognizer {
 public:
  using Recognizer::BatchPredict;
  bool BatchPredict(const std::vector<cv::Mat>& images, std::vector<std::string>* texts,
                    std::vector<float>* scores, std::size_t start, std::size_t end,
                    const std::vector<int>& indices) override {
    windows.emplace_back(start, end);
    if (fail) return false;
    texts->resize(images.size());
    scores->resize(images.size());
    sizes.resize(images.size());
    for (std::size_t k = start; k < end; ++k) {
      const std::size_t at = indices.empty() ? k : static_cast<std::size_t>(indices[k]);
      (*texts)[at] = Describe(images[at]);
      (*scores)[at] = score_by_turn ? (IsUpright(images[at]) ? 0.9f : 0.3f) : 0.5f;
      sizes[at] = images[at].size();
    }
    return true;
  }
  std::vector<Window> windows;
  // The size of each line image recognised, by line.
  std::vector<cv::Size> sizes;
  // Scores an upright line of the page higher than a turned one.
  bool score_by_turn = false;
  bool fail = false;
};

DetBox Box(int x, int y, int w, int h) { return {x, y, x + w, y, x + w, y + h, x, y + h}; }

// A 600 x 400 page with five line boxes; line k is grey 10 + k on its left
// half and 100 + k on its right half. Widths differ so that the recogniser
// order differs from the box order.
struct Page {
  cv::Mat image{400, 600, CV_8UC3, cv::Scalar::all(255)};
  std::vector<DetBox> boxes;

  Page() {
    const int widths[] = {300, 120, 400, 200, 160};
    for (int k = 0; k < 5; ++k) {
      const DetBox box = Box(20, 20 + 70 * k, widths[k], 40);
      boxes.push_back(box);
      image(cv::Rect(box[0], box[1], widths[k] / 2, 40)).setTo(cv::Scalar::all(10 + k));
      image(cv::Rect(box[0] + widths[k] / 2, box[1], widths[k] - widths[k] / 2, 40))
          .setTo(cv::Scalar::all(100 + k));
    }
  }
  static std::string Upright(int k) { return std::to_string(10 + k) + "|" + std::to_string(100 + k); }
  static std::string Turned(int k) { return std::to_string(100 + k) + "|" + std::to_string(10 + k); }
};

struct Models {
  FakeDetector detector;
  FakeClassifier classifier;
  FakeRecognizer recognizer;
};

TEST(PPOCRv2Driver, ReadsLinesInReadingOrderAndRecognisesInBatchesByShape) {
  Page page;
  Models m;
  m.detector.boxes = {page.boxes[3], page.boxes[0], page.boxes[4], page.boxes[1], page.boxes[2]};
  m.classifier.labels = std::vector<int32_t>(5, 0);
  m.classifier.scores = std::vector<float>(5, 0.99f);
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  EXPECT_EQ(m.recognizer.GetPreprocessor().rec_image_shape[1], 48);
  ASSERT_TRUE(pipeline.SetRecBatchSize(2));
  OCRResult result;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.boxes, page.boxes);
  ASSERT_EQ(result.text.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(result.text[k], Page::Upright(k)) << k;
  EXPECT_EQ(result.rec_scores, std::vector<float>(5, 0.5f));
  EXPECT_EQ(result.cls_labels.size(), 5u);
  EXPECT_EQ(m.classifier.windows, (std::vector<Window>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}));
  EXPECT_EQ(m.recognizer.windows, (std::vector<Window>{{0, 2}, {2, 4}, {4, 5}}));

  m.classifier.windows.clear();
  m.recognizer.windows.clear();
  ASSERT_TRUE(pipeline.SetClsBatchSize(-1));
  ASSERT_TRUE(pipeline.SetRecBatchSize(-1));
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(m.classifier.windows, (std::vector<Window>{{0, 5}}));
  EXPECT_EQ(m.recognizer.windows, (std::vector<Window>{{0, 5}}));
}

// By equal widths, a window holds only lines the recogniser gives one batch
// width: the three narrower than its shape's width, then each of the others.
TEST(PPOCRv2Driver, RecognisesLinesOfEqualBatchWidthsTogether) {
  Page page;
  Models m;
  m.detector.boxes = page.boxes;
  m.classifier.labels = std::vector<int32_t>(5, 0);
  m.classifier.scores = std::vector<float>(5, 0.5f);
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  EXPECT_FALSE(pipeline.GetRecBatchEqualWidths());
  pipeline.SetRecBatchEqualWidths(true);
  // Widths 120, 160 and 200 at height 40 come to 144, 192 and 240 at 48:
  // 320 each; 300 and 400 to 360 and 480.
  struct Case {
    int batch_size;
    std::vector<Window> windows;
  };
  const Case cases[] = {
      {6, {{0, 3}, {3, 4}, {4, 5}}},
      {-1, {{0, 3}, {3, 4}, {4, 5}}},
      {2, {{0, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {1, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch_size);
    ASSERT_TRUE(pipeline.SetRecBatchSize(c.batch_size));
    m.recognizer.windows.clear();
    OCRResult result;
    ASSERT_TRUE(pipeline.Predict(page.image, &result));
    EXPECT_EQ(m.recognizer.windows, c.windows);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(result.text[k], Page::Upright(k)) << k;
  }
}

TEST(PPOCRv2Driver, TurnsLinesTheClassifierIsSureAreUpsideDown) {
  Page page;
  Models m;
  m.detector.boxes = page.boxes;
  m.classifier.labels = {1, 1, 3, 0, 0};
  m.classifier.scores = {0.95f, 0.9f, 0.95f, 0.99f, 0.5f};  // 0.9 is the threshold itself
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  OCRResult result;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.text, (std::vector<std::string>{Page::Turned(0), Page::Upright(1), Page::Turned(2),
                                                   Page::Upright(3), Page::Upright(4)}));
  // The caller's page is not turned with its lines.
  EXPECT_EQ(page.image.at<cv::Vec3b>(30, 30)[0], 10);
}

TEST(PPOCRv2Driver, ReadsAnUpsideDownPageFromItsUprightTop) {
  Page page;
  Models m;
  m.detector.boxes = page.boxes;
  m.classifier.labels = {1, 1, 1, 0, 1};
  m.classifier.scores = std::vector<float>(5, 0.99f);
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  OCRResult result;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  // Four of five lines were turned: the page is upside down and its bottom
  // line is read first; every list moves with its box.
  EXPECT_EQ(result.boxes,
            (std::vector<DetBox>{page.boxes[4], page.boxes[3], page.boxes[2], page.boxes[1], page.boxes[0]}));
  EXPECT_EQ(result.text, (std::vector<std::string>{Page::Turned(4), Page::Upright(3), Page::Turned(2),
                                                   Page::Turned(1), Page::Turned(0)}));
  EXPECT_EQ(result.cls_labels, (std::vector<int32_t>{1, 0, 1, 1, 1}));

  // Two of five are not a majority: the order stays.
  m.classifier.labels = {1, 0, 0, 0, 1};
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.boxes, page.boxes);
}

TEST(PPOCRv2Driver, ReadsAPageWithoutBoxesAsOneLine) {
  Page page;
  Models m;
  m.classifier.labels = {0};
  m.classifier.scores = {0.5f};
  PPOCRv2 pipeline(&m.detector, &m.classifier, &m.recognizer);
  EXPECT_EQ(m.recognizer.GetPreprocessor().rec_image_shape[1], 32);
  OCRResult result;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_TRUE(result.boxes.empty());
  EXPECT_EQ(result.text.size(), 1u);
}

TEST(PPOCRv2Driver, FailsAtTheFailingStepAndLeavesTheCallersResult) {
  Page page;
  Models m;
  m.detector.boxes = page.boxes;
  m.classifier.labels = std::vector<int32_t>(5, 0);
  m.classifier.scores = std::vector<float>(5, 0.5f);
  PPOCRv2 pipeline(&m.detector, &m.recognizer);
  OCRResult result;
  result.text = {"kept"};

  m.detector.fail = true;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(pipeline.Predict(page.image, &result));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("There's error while detecting image in PPOCR."),
            std::string::npos);
  m.detector.fail = false;
  m.recognizer.fail = true;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(pipeline.Predict(page.image, &result));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("There's error while recognizing image in PPOCR."),
            std::string::npos);
  EXPECT_EQ(result.text, std::vector<std::string>{"kept"});
}

// A line's cut reaches past the end of its box where ink runs on, at most
// the margin's share of the line's height; the boxes reported stay the
// detector's.
TEST(PPOCRv2Driver, CropsLinesWithMarginsAtTheirEnds) {
  Page page;
  // A mark on from the end of line 0, far wider than the margin.
  page.image(cv::Rect(page.boxes[0][2] - 5, page.boxes[0][1] + 10, 60, 10)).setTo(cv::Scalar::all(0));
  Models m;
  m.detector.boxes = page.boxes;
  m.classifier.labels = std::vector<int32_t>(5, 0);
  m.classifier.scores = std::vector<float>(5, 0.5f);
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  EXPECT_EQ(pipeline.GetLineEndMargin(), 0.0f);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(pipeline.SetLineEndMargin(-0.1f));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("line_end_margin should be >= 0.0"),
            std::string::npos);
  for (const float margin : {0.0f, 0.25f}) {
    SCOPED_TRACE(margin);
    ASSERT_TRUE(pipeline.SetLineEndMargin(margin));
    OCRResult result;
    ASSERT_TRUE(pipeline.Predict(page.image, &result));
    EXPECT_EQ(result.boxes, page.boxes);
    ASSERT_EQ(m.recognizer.sizes.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      const int box_width = page.boxes[k][2] - page.boxes[k][0];
      // 0.25 of 40 rows: 10 columns past the end of line 0, one of them
      // blank (the page's white).
      EXPECT_EQ(m.recognizer.sizes[k], cv::Size(box_width + (margin > 0 && k == 0 ? 10 : 0), 40)) << k;
    }
  }
}

// The classifier reads the page's longest lines; when they agree, the other
// lines are taken to lie as they do, unread; when they differ, every line is
// read.
TEST(PPOCRv2Driver, ClassifiesASampleOfTheLongestLines) {
  struct Case {
    const char* name;
    std::vector<bool> upside_down;  // what the classifier says of line k
    std::vector<int> read;          // the widths of the lines it reads
    std::vector<bool> turned;       // the lines read turned
  };
  // Widths 300, 120, 400, 200, 160: the longest are lines 2, 0 and 3.
  const Case cases[] = {
      {"upright", {false, true, false, false, true}, {400, 300, 200}, {false, false, false, false, false}},
      {"upside down", {true, false, true, true, false}, {400, 300, 200}, {true, true, true, true, true}},
      {"mixed",
       {true, false, false, false, true},
       {400, 300, 200, 120, 160},
       {true, false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    Models m;
    m.detector.boxes = page.boxes;
    m.classifier.judge = [&](const cv::Mat& line) {
      const int k = line.at<cv::Vec3b>(line.rows / 2, line.cols / 4)[0] - 10;
      return std::pair<int32_t, float>(c.upside_down.at(k) ? 1 : 0, 0.995f);
    };
    PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
    ASSERT_TRUE(pipeline.SetClsBatchSize(6));
    ASSERT_TRUE(pipeline.SetClsSampleLines(3));
    OCRResult result;
    ASSERT_TRUE(pipeline.Predict(page.image, &result));
    EXPECT_EQ(m.classifier.read, c.read);
    std::vector<std::string> expected;
    for (int k = 0; k < 5; ++k) expected.push_back(c.turned[k] ? Page::Turned(k) : Page::Upright(k));
    // An upside-down page is read from its last line.
    if (c.turned == std::vector<bool>(5, true)) std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(result.text, expected);
    EXPECT_EQ(result.cls_labels.size(), 5u);
    EXPECT_EQ(result.cls_scores.size(), 5u);
  }
}

// A line turned otherwise than most of its page is read both ways, and the
// reading the recogniser scores higher stays.
TEST(PPOCRv2Driver, ReadsALineTurnedAgainstItsPageBothWays) {
  Page page;
  Models m;
  m.detector.boxes = page.boxes;
  // The classifier takes line 1 alone for upside down; the recogniser
  // scores it best upright.
  m.classifier.judge = [](const cv::Mat& line) {
    const int k = line.at<cv::Vec3b>(line.rows / 2, line.cols / 4)[0] - 10;
    return std::pair<int32_t, float>(k == 1 ? 1 : 0, 0.995f);
  };
  m.recognizer.score_by_turn = true;
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  ASSERT_TRUE(pipeline.SetClsSampleLines(5));
  OCRResult result;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  std::vector<std::string> upright;
  for (int k = 0; k < 5; ++k) upright.push_back(Page::Upright(k));
  EXPECT_EQ(result.text, upright);
  EXPECT_EQ(result.rec_scores, std::vector<float>(5, 0.9f));
  const auto readings = [&] {
    std::size_t read = 0;
    for (const Window& window : m.recognizer.windows) read += window.second - window.first;
    m.recognizer.windows.clear();
    return read;
  };
  // The five lines and line 1 turned back.
  EXPECT_EQ(readings(), 6u);

  // Every line turned otherwise than most is read both ways.
  m.classifier.judge = [](const cv::Mat& line) {
    const int k = line.at<cv::Vec3b>(line.rows / 2, line.cols / 4)[0] - 10;
    return std::pair<int32_t, float>(k == 1 || k == 2 ? 1 : 0, 0.995f);
  };
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.text, upright);
  EXPECT_EQ(readings(), 7u);

  // Where the turned reading scores no higher, the classifier's turn stays.
  m.recognizer.score_by_turn = false;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.text, (std::vector<std::string>{Page::Upright(0), Page::Turned(1), Page::Turned(2),
                                                   Page::Upright(3), Page::Upright(4)}));
}

// Lines cut turned a quarter are sampled apart from the lines across the
// page: a page turned counter-clockwise gives upside-down tall lines.
TEST(PPOCRv2Driver, SamplesTallLinesApart) {
  Page page;
  Models m;
  m.detector.boxes = page.boxes;
  for (int k = 0; k < 3; ++k) {
    const DetBox tall = Box(450 + 45 * k, 20, 40, 100 + 40 * k);
    page.image(cv::Rect(tall[0], tall[1], 40, 100 + 40 * k)).setTo(cv::Scalar::all(60 + k));
    m.detector.boxes.push_back(tall);
  }
  m.classifier.judge = [](const cv::Mat&) { return std::pair<int32_t, float>(0, 0.5f); };
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  ASSERT_TRUE(pipeline.SetClsSampleLines(1));
  OCRResult result;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  // The longest line across (400) and the longest tall line (180 turned
  // into a row).
  EXPECT_EQ(m.classifier.read, (std::vector<int>{400, 180}));
  EXPECT_EQ(result.text.size(), 8u);
}

TEST(PPOCRv2Driver, RefusesANegativeSample) {
  Models m;
  PPOCRv4 pipeline(&m.detector, &m.classifier, &m.recognizer);
  EXPECT_EQ(pipeline.GetClsSampleLines(), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(pipeline.SetClsSampleLines(-1));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("cls_sample_lines should be >= 0"),
            std::string::npos);
  EXPECT_EQ(pipeline.GetClsSampleLines(), 0);
}

TEST(PPOCRv2Driver, BatchSizesArePositiveOrMinusOne) {
  Models m;
  PPOCRv2 pipeline(&m.detector, &m.classifier, &m.recognizer);
  EXPECT_EQ(pipeline.GetClsBatchSize(), 1);
  EXPECT_EQ(pipeline.GetRecBatchSize(), 6);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(pipeline.SetRecBatchSize(0));
  EXPECT_FALSE(pipeline.SetClsBatchSize(-2));
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("::SetRecBatchSize\tbatch_size > 0 or batch_size == -1."), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("::SetClsBatchSize\tbatch_size > 0 or batch_size == -1."), std::string::npos)
      << printed;
  EXPECT_EQ(pipeline.GetRecBatchSize(), 6);
  EXPECT_EQ(pipeline.GetClsBatchSize(), 1);
  EXPECT_TRUE(pipeline.SetRecBatchSize(-1));
  EXPECT_EQ(pipeline.GetRecBatchSize(), -1);
}

TEST(PPOCRv4MultilanguageDriver, TurnsLinesByTwoOrFourClasses) {
  struct Case {
    const char* name;
    int label_num;
    int32_t label;
    bool turned_half;  // 180°: left and right swap
    bool turned_side;  // 90°: the line stands up
  };
  const Case cases[] = {
      {"two classes, turned", -1, 1, true, false},
      {"two classes, odd label", -1, 3, true, false},
      {"two classes, upright", -1, 2, false, false},
      {"four classes, clockwise", 4, 1, false, true},
      {"four classes, half turn", 4, 2, true, false},
      {"four classes, counter-clockwise", 4, 3, false, true},
      {"four classes, label four", 4, 4, false, false},
      {"negative label", 4, -1, false, false},
      {"three classes", 3, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    Models m;
    m.detector.boxes = {page.boxes[0]};
    m.classifier.labels = {c.label};
    m.classifier.scores = {0.95f};
    m.classifier.GetPostprocessor().cls_label_num = c.label_num;
    PPOCRv4_Multilanguage pipeline(&m.detector, &m.classifier, &m.recognizer, 48);
    OCRResult result;
    ASSERT_TRUE(pipeline.Predict(page.image, &result));
    ASSERT_EQ(result.text.size(), 1u);
    if (c.turned_side) {
      EXPECT_TRUE(result.text[0].ends_with(" tall")) << result.text[0];
    } else {
      EXPECT_EQ(result.text[0], c.turned_half ? Page::Turned(0) : Page::Upright(0));
    }
  }
}

TEST(PPOCRv4MultilanguageDriver, RecognisesOnlyTheLastRowsWhenAsked) {
  Page page;
  Models m;
  m.detector.boxes = page.boxes;
  m.classifier.labels = std::vector<int32_t>(5, 0);
  m.classifier.scores = std::vector<float>(5, 0.5f);
  PPOCRv4_Multilanguage pipeline(&m.detector, &m.classifier, &m.recognizer, 48);
  pipeline.recognize_last_nrows_only = 2;
  OCRResult result;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.text, (std::vector<std::string>{"", "", "", Page::Upright(3), Page::Upright(4)}));
  EXPECT_EQ(result.rec_scores, (std::vector<float>{0, 0, 0, 0.5f, 0.5f}));
  EXPECT_EQ(result.cls_labels.size(), 2u);

  m.classifier.windows.clear();
  m.recognizer.windows.clear();
  pipeline.recognize_last_nrows_only = 0;
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.text, std::vector<std::string>(5, ""));
  EXPECT_TRUE(m.classifier.windows.empty());
  EXPECT_TRUE(m.recognizer.windows.empty());

  pipeline.recognize_last_nrows_only = 9;  // more rows than boxes: all of them
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_EQ(result.text[0], Page::Upright(0));
}

TEST(PPOCRv4MultilanguageDriver, APageWithoutBoxesHasNoLinesAndStillPostProcesses) {
  Page page;
  Models m;
  PPOCRv4_Multilanguage pipeline(&m.detector, &m.classifier, &m.recognizer, 48);
  pipeline.SetTextPostProcessMethod("unknown");
  OCRResult result;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(pipeline.Predict(page.image, &result));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("Unsupported text post process method: unknown."),
            std::string::npos);
  EXPECT_TRUE(result.boxes.empty());
  EXPECT_TRUE(result.text.empty());
  EXPECT_TRUE(m.recognizer.windows.empty());
}

TEST(PPOCRv4MultilanguageDriver, RefusesNegativeCropMargins) {
  Models m;
  PPOCRv4_Multilanguage pipeline(&m.detector, &m.classifier, &m.recognizer, 32);
  EXPECT_EQ(m.recognizer.GetPreprocessor().rec_image_shape[1], 32);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(pipeline.SetExpandWPixelForRecPreprocessing(-0.1f));
  EXPECT_FALSE(pipeline.SetExpandHPixelForRecPreprocessing(-1));
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("expand_w_ratio should be >= 0.0"), std::string::npos);
  EXPECT_NE(printed.find("expand_h_pixel should be >= 0"), std::string::npos);
  EXPECT_TRUE(pipeline.SetExpandWPixelForRecPreprocessing(0.15f));
  EXPECT_TRUE(pipeline.SetExpandHPixelForRecPreprocessing(2));
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::pipeline
