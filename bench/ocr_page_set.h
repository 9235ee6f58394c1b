#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuvesk::ocr::bench {

enum class PageScript { kChinese, kEnglish };

struct BenchPage {
  std::string name;
  PageScript script;
  std::vector<std::string> lines;  // the text drawn, top to bottom
  std::vector<std::uint8_t> png;   // the page as an encoded image
};

// 24 pages of five lines each, drawn with real Debian fonts: 12 Chinese
// pages (Noto Sans and Noto Serif CJK SC at 24, 28 and 32 pixels) and 12
// English pages (DejaVu Sans and Serif at 22, 26 and 30 pixels). The lines
// come from lines_zh.txt and lines_en.txt in data_dir. Throws
// std::runtime_error when a file or font is missing.
std::vector<BenchPage> MakePageSet(const std::string& data_dir);

// The reference text of a page: its lines joined in reading order.
std::string ReferenceText(const BenchPage& page);

}  // namespace nuvesk::ocr::bench
