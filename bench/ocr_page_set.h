#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuvesk::ocr::bench {

enum class PageScript { kChinese, kEnglish };

// How a page is laid out and lies in its image.
enum class PageLayout {
  kClean,          // one column, upright
  kUpsideDown,     // a clean page turned by 180°
  kNoisy,          // a clean page blurred a little, with grain
  kTwoColumns,     // two columns side by side, read left column first
  kQuarterTurned,  // a clean page turned by 90°, clockwise or not
};
inline constexpr PageLayout kLayouts[] = {PageLayout::kClean, PageLayout::kUpsideDown, PageLayout::kNoisy,
                                          PageLayout::kTwoColumns, PageLayout::kQuarterTurned};
const char* LayoutName(PageLayout layout);

struct BenchPage {
  std::string name;
  PageScript script;
  PageLayout layout;
  std::vector<std::string> lines;  // the text drawn, in reading order
  std::vector<std::uint8_t> png;   // the page as an encoded image
};

// Pages drawn with real Debian fonts from lines_zh.txt and lines_en.txt in
// data_dir: 24 clean pages of five lines (12 Chinese in Noto Sans and Noto
// Serif CJK SC at 24, 28 and 32 pixels, 12 English in DejaVu Sans and Serif at
// 22, 26 and 30 pixels), each of them also upside down, noisy and turned a
// quarter (alternately clockwise and counter-clockwise), and 8 pages of two
// five-line columns. Throws std::runtime_error when a file or font is
// missing.
std::vector<BenchPage> MakePageSet(const std::string& data_dir);

// The reference text of a page: its lines joined in reading order.
std::string ReferenceText(const BenchPage& page);

}  // namespace nuvesk::ocr::bench
