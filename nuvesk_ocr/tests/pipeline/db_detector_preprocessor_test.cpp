#include "pipeline/db_detector_preprocessor.h"

#include <gtest/gtest.h>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

TEST(DBDetectorPreprocessor, SizeRuleScalesTheLongerSideAndRoundsToThirtyTwo) {
  struct Case {
    const char* name;
    int width;
    int height;
    int max_side;
    int min_side;
    bool static_shape;
    int resized_width;
    int resized_height;
  };
  const Case cases[] = {
      {"scaled down", 1000, 600, 960, -1, false, 960, 576},
      // 720 / 32 = 22.5 rounds away from zero.
      {"half rounds up", 4000, 3000, 960, -1, false, 960, 736},
      {"small stays unscaled", 100, 50, 960, -1, false, 96, 64},
      {"at least 32", 48, 16, 960, -1, false, 64, 32},
      {"tiny", 16, 15, 960, -1, false, 32, 32},
      {"thin strip", 1008, 10, 960, -1, false, 960, 32},
      // 47 / 32 = 1.47 rounds down, 48 / 32 = 1.5 up.
      {"47 rounds down", 47, 48, 960, -1, false, 32, 64},
      {"exactly the limit is unscaled", 960, 500, 960, -1, false, 960, 512},
      {"scaled up", 100, 50, 1280, 640, false, 640, 320},
      {"both limits equal", 1200, 900, 1280, 1280, false, 1280, 960},
      {"exactly the minimum is unscaled", 640, 100, 1280, 640, false, 640, 96},
      {"static shape ignores the image", 100, 50, 960, -1, true, 960, 960},
      {"static shape for a large image", 4000, 3000, 960, -1, true, 960, 960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DBDetectorPreprocessor preprocessor;
    preprocessor.static_shape_infer = c.static_shape;
    const cv::Mat image(c.height, c.width, CV_8UC3);
    EXPECT_EQ(preprocessor.OcrDetectorGetInfo(image, c.max_side, c.min_side),
              (ImageInfo{c.width, c.height, c.resized_width, c.resized_height}));
  }
}

TEST(DBDetectorPreprocessor, StaticShapeUsesTheConfiguredHeightAndWidth) {
  DBDetectorPreprocessor preprocessor;
  preprocessor.static_shape_infer = true;
  preprocessor.image_shape = {1, 640, 800};
  EXPECT_EQ(preprocessor.OcrDetectorGetInfo(cv::Mat(50, 100, CV_8UC1), 960, -1),
            (ImageInfo{100, 50, 800, 640}));
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
