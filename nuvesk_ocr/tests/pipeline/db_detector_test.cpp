/*
 * Runs DBDetector with a real detection model on drawn pages and compares the boxes with the ink
 * that was drawn. The fixture loads one detector and one renderer for its whole suite, so a test
 * that changes a setting on the shared detector has to put it back; the thread test works on a
 * clone instead. ThreeLines draws a page and records its ink for ExpectCovers, while rotated lines
 * are judged by the ink profile of their crop. The last test builds its own detector from bytes
 * that are no model.
 */
#include "pipeline/db_detector.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "pipeline/get_rotate_crop_image.h"
#include "pipeline/sorted_boxes.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

std::string ReadModel(const std::string& file) {
  std::ifstream in(std::string(NUVESK_OCR_MODELS_DIR) + "/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<DBDetector> MakeDetector(const std::string& model_bytes) {
  RuntimeOption option;
  option.UseCpu();
  option.UseOrtBackend();
  option.SetCpuThreadNum(2);
  option.SetModelBuffer(model_bytes, "", ModelFormat::ONNX);
  return std::make_unique<DBDetector>(option.model_file, "", option, ModelFormat::ONNX);
}

// A box is four corners as x, y pairs, and may be turned, so the extremes are searched. The
// corners are pixels of the box, while a cv::Rect stops before its right and bottom edge, hence
// the + 1: corners at 3 and 99 give a width of 97.
cv::Rect BoundsOf(const DetBox& box) {
  const int xs[] = {box[0], box[2], box[4], box[6]};
  const int ys[] = {box[1], box[3], box[5], box[7]};
  const auto [left, right] = std::minmax_element(std::begin(xs), std::end(xs));
  const auto [top, bottom] = std::minmax_element(std::begin(ys), std::end(ys));
  return cv::Rect(cv::Point(*left, *top), cv::Point(*right + 1, *bottom + 1));
}

// The box covers nearly all of the line's ink and not much more.
void ExpectCovers(const DetBox& box, const cv::Rect& ink) {
  const cv::Rect bounds = BoundsOf(box);
  const double covered = static_cast<double>((bounds & ink).area()) / ink.area();
  // The | of two rectangles is the rectangle around both. Ink of 200 x 30 inside a box of 220 x 40
  // gives 6000 / 8800 = 0.68 and passes; inside 240 x 45 it gives 0.56 and fails. The ink must not
  // be empty, as its area is a divisor above.
  const double overlap = static_cast<double>((bounds & ink).area()) / (bounds | ink).area();
  EXPECT_GT(covered, 0.9) << "box " << bounds << " ink " << ink;
  EXPECT_GT(overlap, 0.6) << "box " << bounds << " ink " << ink;
}

class DBDetectorWithModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // release hands the detector over to the raw static pointer, which TearDownTestSuite deletes
    // after the suite's last test.
    detector_ = MakeDetector(ReadModel("ch_PP-OCRv4_det_infer.onnx")).release();
    renderer_ = new testing::TextRenderer(NUVESK_OCR_TEST_FONT, 32);
  }
  static void TearDownTestSuite() {
    delete detector_;
    delete renderer_;
  }

  // Three lines of text on white, each starting further right.
  static cv::Mat ThreeLines(std::vector<cv::Rect>* ink) {
    cv::Mat page(360, 640, CV_8UC3, cv::Scalar::all(255));
    const char* lines[] = {"Hello World 2026", "The quick brown fox", "jumps over 13 lazy dogs"};
    // The lines start at (40, 80), (70, 180) and (100, 280). The vector must come in empty, as the
    // tests match ink[i] with line i.
    for (int i = 0; i < 3; ++i) ink->push_back(renderer_->Draw(page, lines[i], {40 + 30 * i, 80 + 100 * i}));
    return page;
  }

  static DBDetector* detector_;
  static testing::TextRenderer* renderer_;
};

DBDetector* DBDetectorWithModel::detector_ = nullptr;
testing::TextRenderer* DBDetectorWithModel::renderer_ = nullptr;

TEST_F(DBDetectorWithModel, FindsThreeLinesInReadingOrder) {
  ASSERT_TRUE(detector_->Initialized());
  EXPECT_EQ(detector_->ModelName(), "ppocr/ocr_det");
  std::vector<cv::Rect> ink;
  const cv::Mat page = ThreeLines(&ink);
  std::vector<DetBox> boxes;
  ASSERT_TRUE(detector_->Predict(page, &boxes));
  // The comparison goes by index, so the boxes must first be in the order of ink, top line first.
  SortBoxes(boxes);
  ASSERT_EQ(boxes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectCovers(boxes[i], ink[i]);
  }
}

TEST_F(DBDetectorWithModel, ScalesBoxesBackPerImageOfABatch) {
  std::vector<cv::Rect> ink;
  const cv::Mat page = ThreeLines(&ink);
  // Twice as large: 1280 x 720 is scaled down to 960 x 544 for the model,
  // the page itself goes in at 640 x 352 and is padded.
  cv::Mat large;
  cv::resize(page, large, {}, 2.0, 2.0, cv::INTER_LINEAR);
  std::vector<std::vector<DetBox>> results;
  ASSERT_TRUE(detector_->BatchPredict({page, large}, &results));
  ASSERT_EQ(results.size(), 2u);
  SortBoxes(results[0]);
  SortBoxes(results[1]);
  ASSERT_EQ(results[0].size(), 3u);
  ASSERT_EQ(results[1].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectCovers(results[0][i], ink[i]);
    // Boxes come back in the coordinates of their own source image, so the ink of the large page
    // is twice as far out and twice as big.
    const cv::Rect doubled(ink[i].x * 2, ink[i].y * 2, ink[i].width * 2, ink[i].height * 2);
    ExpectCovers(results[1][i], doubled);
  }
}

// Sized by its characters, the page goes to the model at about half its
// size, and the same lines are found.
TEST_F(DBDetectorWithModel, FindsTheLinesOfAPageSizedByItsCharacters) {
  std::vector<cv::Rect> ink;
  const cv::Mat page = ThreeLines(&ink);
  detector_->GetPreprocessor().text_height = 10.0f;
  std::vector<DetBox> boxes;
  const bool found = detector_->Predict(page, &boxes);
  const ImageInfo sized = detector_->GetPreprocessor().batch_image_info.at(0);
  // Restored before the first assertion: a failing ASSERT leaves the test at once, and the shared
  // detector would keep the setting for later tests.
  detector_->GetPreprocessor().text_height = 0.0f;
  ASSERT_TRUE(found);
  // The limit of 0.6 leaves room for rounding: half of 360 is 180, which rounds to 192 and stays
  // below 216.
  EXPECT_LE(sized[2], page.cols * 0.6);
  EXPECT_LE(sized[3], page.rows * 0.6);
  SortBoxes(boxes);
  ASSERT_EQ(boxes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectCovers(boxes[i], ink[i]);
  }
}

TEST_F(DBDetectorWithModel, FillsTheBoxesOfResultsOnly) {
  std::vector<cv::Rect> ink;
  const cv::Mat page = ThreeLines(&ink);
  const cv::Mat blank(200, 300, CV_8UC3, cv::Scalar::all(255));
  // Three results for two images: the list must shrink to two. The box in the second is stale and
  // has to go, since boxes are replaced here, while text is left alone.
  std::vector<OCRResult> results(3);
  results[0].text = {"kept"};
  results[1].boxes = {DetBox{1, 1, 1, 1, 1, 1, 1, 1}};
  ASSERT_TRUE(detector_->BatchPredict({page, blank}, &results));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].boxes.size(), 3u);
  EXPECT_EQ(results[0].text, std::vector<std::string>{"kept"});
  EXPECT_TRUE(results[1].boxes.empty());

  OCRResult single;
  single.boxes = {DetBox{}};
  ASSERT_TRUE(detector_->Predict(page, &single));
  EXPECT_EQ(single.boxes.size(), 3u);
}

TEST_F(DBDetectorWithModel, ClassListsStayEmptyForAOneClassModel) {
  std::vector<cv::Rect> ink;
  const cv::Mat page = ThreeLines(&ink);
  for (int version : {0, 1}) {
    SCOPED_TRACE(version);
    ASSERT_TRUE(detector_->GetPostprocessor().SetPostprocessorVersion(version));
    std::vector<std::vector<DetBox>> boxes;
    std::vector<std::vector<int>> classes;
    ASSERT_TRUE(detector_->BatchPredict({page}, &boxes, &classes));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].size(), 3u);
    EXPECT_EQ(classes, std::vector<std::vector<int>>(1));
  }
  ASSERT_TRUE(detector_->GetPostprocessor().SetPostprocessorVersion(0));
}

TEST_F(DBDetectorWithModel, ACloneFindsTheSameBoxes) {
  std::vector<cv::Rect> ink;
  const cv::Mat page = ThreeLines(&ink);
  const std::unique_ptr<DBDetector> clone = detector_->Clone();
  ASSERT_TRUE(clone->Initialized());
  std::vector<DetBox> original;
  std::vector<DetBox> cloned;
  ASSERT_TRUE(detector_->Predict(page, &original));
  ASSERT_TRUE(clone->Predict(page, &cloned));
  EXPECT_EQ(cloned, original);
}

// Large images run on the second runtime while it may take its threads; the
// boxes are the same whichever runs. The second runtime goes with a clone.
TEST_F(DBDetectorWithModel, LargeImagesTakeMoreThreadsWhileCoresAreFree) {
  std::vector<cv::Rect> ink;
  const cv::Mat page = ThreeLines(&ink);  // 640 x 352 at the model's input
  cv::Mat small;
  cv::resize(page, small, {}, 0.5, 0.5, cv::INTER_AREA);
  // The clone takes the second runtime, so the shared detector stays without it.
  std::unique_ptr<DBDetector> detector = detector_->Clone();
  std::vector<DetBox> one_thread;
  ASSERT_TRUE(detector->Predict(page, &one_thread));
  EXPECT_FALSE(detector->LastRunUsedMoreThreads());

  int threads_now = 2;
  // The limit is 204800 pixels at the model's input: the page has 640 x 352 = 225280, the small
  // one 320 x 192 = 61440. The callback reads threads_now by reference, so each case can change
  // its answer, and the variable must live as long as the detector or its clone may call it.
  ASSERT_TRUE(detector->AddThreadsForLargeImages(2, 640 * 320, [&] { return threads_now; }));
  struct Case {
    const char* name;
    const cv::Mat* image;
    int threads_now;
    bool more_threads;
  };
  const Case cases[] = {
      {"a large image with a core free", &page, 2, true},
      {"a large image on a busy machine", &page, 1, false},
      {"a small image", &small, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    threads_now = c.threads_now;
    std::vector<DetBox> boxes;
    ASSERT_TRUE(detector->Predict(*c.image, &boxes));
    EXPECT_EQ(detector->LastRunUsedMoreThreads(), c.more_threads);
    // The half-size page gives boxes in its own coordinates, so they cannot equal those of the
    // full page.
    if (c.image == &page) {
      EXPECT_EQ(boxes, one_thread);
    }
  }

  threads_now = 2;
  const std::unique_ptr<DBDetector> clone = detector->Clone();
  std::vector<DetBox> cloned;
  ASSERT_TRUE(clone->Predict(page, &cloned));
  EXPECT_TRUE(clone->LastRunUsedMoreThreads());
  EXPECT_EQ(cloned, one_thread);
}

// Draws one line on a white canvas, rotated about the canvas centre.
cv::Mat RotatedLine(const testing::TextRenderer& renderer, double degrees) {
  cv::Mat canvas(480, 480, CV_8UC3, cv::Scalar::all(255));
  renderer.Draw(canvas, "Rotated line 42", {110, 250});
  const cv::Mat rotation = cv::getRotationMatrix2D({240.0f, 240.0f}, degrees, 1.0);
  cv::Mat rotated;
  // The white fill keeps the corners uncovered by the turn from looking like ink.
  cv::warpAffine(canvas, rotated, rotation, canvas.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                 cv::Scalar::all(255));
  return rotated;
}

// How much ink each of 24 strips holds, from the left end to the right
// end: coarse enough to ignore a pixel of shift, fine enough to tell words.
std::vector<double> InkProfile(const cv::Mat& crop) {
  cv::Mat grey;
  cv::cvtColor(crop, grey, cv::COLOR_BGR2GRAY);
  cv::resize(grey, grey, {24, 8}, 0, 0, cv::INTER_AREA);
  cv::Mat ink = 255 - grey;
  cv::Mat columns;
  cv::reduce(ink, columns, 0, cv::REDUCE_SUM, CV_64F);
  return std::vector<double>(columns.begin<double>(), columns.end<double>());
}

// Pearson correlation: 1 for the same shape, near 0 for unrelated ones, whatever the overall
// darkness. For {0, 2} and {0, 4} the sum is 4 and the divisor 2 * 1 * 2, which gives 1. Both must
// have the same length, and a flat profile has deviation 0 and no meaningful result.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  cv::Mat mean_a, deviation_a, mean_b, deviation_b;
  cv::meanStdDev(a, mean_a, deviation_a);
  cv::meanStdDev(b, mean_b, deviation_b);
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sum += (a[i] - mean_a.at<double>(0)) * (b[i] - mean_b.at<double>(0));
  }
  return sum / (static_cast<double>(a.size()) * deviation_a.at<double>(0) * deviation_b.at<double>(0));
}

TEST_F(DBDetectorWithModel, RotatedLineIsCroppedUpright) {
  std::vector<DetBox> upright_boxes;
  ASSERT_TRUE(detector_->Predict(RotatedLine(*renderer_, 0), &upright_boxes));
  ASSERT_EQ(upright_boxes.size(), 1u);
  const cv::Mat reference = GetRotateCropImage(RotatedLine(*renderer_, 0), upright_boxes[0]);
  const std::vector<double> expected = InkProfile(reference);

  // Positive angles turn counter-clockwise; -90 writes the line downwards.
  for (double degrees : {20.0, -30.0, -90.0}) {
    SCOPED_TRACE(degrees);
    const cv::Mat page = RotatedLine(*renderer_, degrees);
    std::vector<DetBox> boxes;
    ASSERT_TRUE(detector_->Predict(page, &boxes));
    ASSERT_EQ(boxes.size(), 1u);
    const cv::Mat crop = GetRotateCropImage(page, boxes[0]);
    // A crop along the line is wide and low, even at -90 degrees, where the line itself runs down
    // the page.
    EXPECT_GT(crop.cols, 3 * crop.rows);
    // The line reads left to right: its ink follows the upright line's
    // column by column, and not when reversed.
    std::vector<double> profile = InkProfile(crop);
    EXPECT_GT(Correlation(profile, expected), 0.6);
    // The reversed profile is what an upside-down crop would show. Its low correlation means that
    // such a crop could not pass the check above.
    std::reverse(profile.begin(), profile.end());
    EXPECT_LT(Correlation(profile, expected), 0.2);
  }
}

TEST_F(DBDetectorWithModel, BlankImageHasNoBoxes) {
  // The entry put in here must be gone afterwards, and finding nothing still counts as success.
  std::vector<DetBox> boxes{DetBox{}};
  ASSERT_TRUE(detector_->Predict(cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(255)), &boxes));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DBDetectorWithModel, EmptyBatchFailsInPreprocessingLeavingResultsAlone) {
  std::vector<std::vector<DetBox>> results{{DetBox{}}};
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(detector_->BatchPredict({}, &results));
  const std::string logged = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("Failed to preprocess input image."), std::string::npos) << logged;
  EXPECT_EQ(results.size(), 1u);
}

TEST(DBDetector, ModelThatDoesNotLoadLeavesItUninitialised) {
  ::testing::internal::CaptureStdout();
  // Construction does not throw on bad bytes; the failure shows in Initialized and in the log.
  const std::unique_ptr<DBDetector> detector = MakeDetector("not a model");
  std::string logged = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(detector->Initialized());
  EXPECT_NE(logged.find("[ERROR]"), std::string::npos);
  EXPECT_NE(logged.find("::Initialize\tFailed to initialize fastdeploy backend."), std::string::npos)
      << logged;

  std::vector<DetBox> boxes{DetBox{1, 2, 3, 4, 5, 6, 7, 8}};
  ::testing::internal::CaptureStdout();
  // The image gets through preprocessing and stops at the runtime. Unlike a blank page, a failed
  // call leaves the caller's boxes as they were.
  EXPECT_FALSE(detector->Predict(cv::Mat(64, 64, CV_8UC3, cv::Scalar::all(255)), &boxes));
  logged = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("Failed to inference by runtime."), std::string::npos) << logged;
  EXPECT_EQ(boxes, (std::vector<DetBox>{DetBox{1, 2, 3, 4, 5, 6, 7, 8}}));
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
