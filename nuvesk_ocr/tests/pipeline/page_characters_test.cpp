#include "pipeline/page_characters.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "support/rendered_page.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

const std::vector<std::string> kLatinLines = {"The bridge over the harbour was built in 1932.",
                                              "Please follow the instructions one step at a time.",
                                              "She walked along the river until the sun went down.",
                                              "All flights are shown on the screens near the gate."};
const std::vector<std::string> kChineseLines = {
    "图书馆的开放时间调整为早上八点。", "请在表格里填写姓名、电话和地址。", "系统将在夜里两点自动备份数据。",
    "这本书讲述了一个关于友谊的故事。"};

struct Font {
  const char* path;
  const char* family;
  const std::vector<std::string>* lines;
  // The estimate's share of the font size. Thin strokes break up under blur
  // into parts smaller than their character: an estimate may fall short
  // (the page is then scaled less), but never far above.
  double least_share;
  double most_share;
};

cv::Mat Page(const Font& font, int size, double line_spacing = 2.0) {
  const testing::TextRenderer renderer(font.path, size, font.family);
  int width = 0;
  for (const std::string& line : *font.lines) width = std::max(width, renderer.Advance(line) + 80);
  return testing::RenderPage(renderer, *font.lines, width, line_spacing).image;
}

// Lower-case Latin letters are about half the font size, Chinese characters
// most of it, whatever the size and the face, with grain and blur or turned.
TEST(PageCharacters, HeightFollowsTheFontSize) {
  const Font fonts[] = {
      {NUVESK_OCR_TEST_FONT, "", &kLatinLines, 0.45, 0.65},
      {NUVESK_OCR_TEST_SERIF_FONT, "", &kLatinLines, 0.45, 0.65},
      {NUVESK_OCR_TEST_CJK_FONT, "Noto Sans CJK SC", &kChineseLines, 0.5, 1.0},
      {NUVESK_OCR_TEST_CJK_SERIF_FONT, "Noto Serif CJK SC", &kChineseLines, 0.35, 1.0},
  };
  for (const Font& font : fonts) {
    for (const int size : {16, 24, 40, 60}) {
      SCOPED_TRACE(std::string(font.path) + " at " + std::to_string(size));
      const cv::Mat page = Page(font, size);
      cv::Mat turned;
      cv::rotate(page, turned, cv::ROTATE_90_CLOCKWISE);
      for (const cv::Mat& image : {page, testing::ScannedLook(page, size), turned}) {
        const auto characters = JudgePageCharacters(image);
        ASSERT_TRUE(characters.has_value());
        EXPECT_GE(characters->height, font.least_share * size);
        EXPECT_LE(characters->height, font.most_share * size);
      }
    }
  }
}

// Lines that run across a page, and not those turned a quarter; Chinese
// set solid stands in a grid and is not judged to run across.
TEST(PageCharacters, TellsLinesAcrossFromColumns) {
  const Font latin{NUVESK_OCR_TEST_FONT, "", &kLatinLines, 0, 0};
  const Font chinese{NUVESK_OCR_TEST_CJK_FONT, "Noto Sans CJK SC", &kChineseLines, 0, 0};
  struct Case {
    const char* name;
    const Font& font;
    double line_spacing;
    bool across;
  };
  const Case cases[] = {
      {"Latin", latin, 2.0, true},
      {"Latin set close", latin, 1.3, true},
      {"Chinese", chinese, 2.0, true},
      {"Chinese set close", chinese, 1.3, true},
      {"Chinese set solid", chinese, 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat page = Page(c.font, 28, c.line_spacing);
    const auto upright = JudgePageCharacters(page);
    ASSERT_TRUE(upright.has_value());
    EXPECT_EQ(upright->lines_across, c.across);
    for (const auto turn : {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180}) {
      cv::Mat turned;
      cv::rotate(page, turned, turn);
      const auto judged = JudgePageCharacters(turned);
      ASSERT_TRUE(judged.has_value());
      EXPECT_EQ(judged->lines_across, turn == cv::ROTATE_180 && c.across) << "turn " << turn;
      EXPECT_EQ(judged->height, upright->height);
    }
  }
}

// Light text on a dark page, and pages in grey or with an alpha channel,
// are judged as the same page in black on white.
TEST(PageCharacters, JudgesEveryFormOfAPageAlike) {
  const cv::Mat page = Page({NUVESK_OCR_TEST_FONT, "", &kLatinLines, 0, 0}, 30);
  const auto plain = JudgePageCharacters(page);
  ASSERT_TRUE(plain.has_value());
  cv::Mat inverted, grey, with_alpha;
  cv::bitwise_not(page, inverted);
  cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(page, with_alpha, cv::COLOR_BGR2BGRA);
  for (const cv::Mat& image : {inverted, grey, with_alpha}) {
    const auto judged = JudgePageCharacters(image);
    ASSERT_TRUE(judged.has_value());
    EXPECT_NEAR(judged->height, plain->height, 1.0f);
    EXPECT_TRUE(judged->lines_across);
  }
}

// Large pages are judged reduced, and the height is given in their own
// pixels.
TEST(PageCharacters, GivesALargePagesHeightInItsOwnPixels) {
  const Font chinese{NUVESK_OCR_TEST_CJK_FONT, "Noto Sans CJK SC", &kChineseLines, 0, 0};
  cv::Mat large(2400, 3000, CV_8UC3, cv::Scalar::all(255));
  const cv::Mat page = Page(chinese, 80);
  page.copyTo(large(cv::Rect(0, 0, std::min(page.cols, large.cols), std::min(page.rows, large.rows))));
  const auto characters = JudgePageCharacters(large);
  ASSERT_TRUE(characters.has_value());
  EXPECT_GE(characters->height, 0.7 * 80);
  EXPECT_LE(characters->height, 1.0 * 80);
}

TEST(PageCharacters, NothingWithoutEnoughMarks) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_FONT, 30);
  cv::Mat word(60, 300, CV_8UC3, cv::Scalar::all(255));
  renderer.Draw(word, "word", {10, 40});
  cv::Mat wide(100, 100, CV_16UC1, cv::Scalar::all(0));
  const cv::Mat cases[] = {cv::Mat(), cv::Mat(200, 300, CV_8UC3, cv::Scalar::all(255)), word, wide,
                           cv::Mat(50, 50, CV_8UC2, cv::Scalar::all(0))};
  for (const cv::Mat& image : cases) EXPECT_FALSE(JudgePageCharacters(image).has_value());
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
