/*
 * Runs both preprocessors with image saving switched on, then checks what reached the disk.
 * Preprocessing must succeed in either kind of build. Without dump support the folder name is
 * empty and both counters stay at zero; with it, the expected files must exist in the dump folder.
 */
#include "pipeline/debug_dump.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "kit/vision/mat.h"
#include "pipeline/classifier_preprocessor.h"
#include "pipeline/recognizer_preprocessor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

std::vector<Mat> Lines(int count) {
  return std::vector<Mat>(count, Mat(cv::Mat(24, 60, CV_8UC3, cv::Scalar::all(90))));
}

TEST(DebugDump, WritesOnlyInBuildsWithDebugOutputIntoAPrivateFolder) {
  ClassifierPreprocessor classifier;
  RecognizerPreprocessor recognizer;
  classifier.save_image_to_disk = true;
  recognizer.save_image_to_disk = true;
  std::vector<FDTensor> outputs;
  std::vector<Mat> three = Lines(3);
  std::vector<Mat> two = Lines(2);
  ASSERT_TRUE(classifier.Run(&three, &outputs, 0, 3));
  ASSERT_TRUE(recognizer.Run(&three, &outputs, 0, 3, {}));
  ASSERT_TRUE(recognizer.Run(&two, &outputs, 0, 2, {}));
  // The skip returns from the test, so the file checks below run only where dumps are built.
  if (!DebugDumpsBuilt()) {
    EXPECT_TRUE(DebugDumpFolder().empty());
    EXPECT_EQ(classifier.image_dump_counter, 0);
    EXPECT_EQ(recognizer.image_dump_counter, 0);
    GTEST_SKIP() << "built without NUVESK_OCR_DEBUG_DUMPS";
  }
  const std::filesystem::path folder = DebugDumpFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // The mask drops the file type bits, leaving permissions for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(folder / "anglecls_0_0.007843_-1.000000.jpg"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(
        std::filesystem::exists(folder / ("anglecls_preprocess_fdmats_trans" + std::to_string(i) + ".yaml")));
  }
  // Numbering continues across runs: three lines give 0 to 2, the next two 3 and 4.
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(std::filesystem::exists(folder / ("rec_" + std::to_string(i) + ".jpg")));
  EXPECT_EQ(recognizer.image_dump_counter, 5);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
