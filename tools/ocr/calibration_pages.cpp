/*
 * Draws calibration pages from text lines. Lines are split into pure ASCII and the rest, and each
 * group is rendered in two fonts at three sizes, every page kept both clean and with a scanned
 * look, which makes 24 pages. Either group having fewer than five lines throws.
 */
#include "calibration_pages.h"

#include <algorithm>
#include <stdexcept>

#include "support/rendered_page.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::tools {
namespace {

constexpr std::size_t kLinesPerPage = 5;
constexpr int kPageWidth = 1000;
// Apart from the benchmark's grain seeds, which count up from 0.
constexpr int kFirstGrainSeed = 7001;

struct Font {
  const char* path;
  const char* family;
};

// Without the cast, bytes from 0x80 up would be negative where char is signed and pass as ASCII.
bool IsAscii(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AddPages(const std::vector<std::string>& lines, const std::vector<Font>& fonts,
              std::vector<CalibrationPage>& pages) {
  if (lines.size() < kLinesPerPage) throw std::runtime_error("too few calibration lines of a script");
  std::size_t next = 0;
  for (const Font& font : fonts) {
    for (const int size : {20, 27, 36}) {
      std::vector<std::string> chosen;
      // Lines are reused in turn: with 7 lines, the second page takes 5, 6, 0, 1, 2.
      for (std::size_t k = 0; k < kLinesPerPage; ++k) chosen.push_back(lines[(next + k) % lines.size()]);
      next += kLinesPerPage;
      const testing::TextRenderer renderer(font.path, size, font.family);
      const cv::Mat image = testing::RenderPage(renderer, chosen, kPageWidth).image;
      // Taken from the page count, which runs on across both groups, so no two pages share a seed.
      const int seed = kFirstGrainSeed + static_cast<int>(pages.size());
      pages.push_back({image, chosen});
      pages.push_back({testing::ScannedLook(image, seed), chosen});
    }
  }
}

}  // namespace

std::vector<CalibrationPage> DrawCalibrationPages(const std::vector<std::string>& lines) {
  std::vector<std::string> chinese;
  std::vector<std::string> latin;
  for (const std::string& line : lines) (IsAscii(line) ? latin : chinese).push_back(line);
  std::vector<CalibrationPage> pages;
  AddPages(
      chinese,
      {{NUVESK_OCR_TEST_CJK_FONT, "Noto Sans CJK SC"}, {NUVESK_OCR_TEST_CJK_SERIF_FONT, "Noto Serif CJK SC"}},
      pages);
  AddPages(latin, {{NUVESK_OCR_TEST_FONT, ""}, {NUVESK_OCR_TEST_SERIF_FONT, ""}}, pages);
  return pages;
}

}  // namespace nuvesk::ocr::tools
