#include "ocr_page_set.h"

#include <fstream>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

#include "support/rendered_page.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::bench {
namespace {

constexpr std::size_t kLinesPerPage = 5;
constexpr int kPageWidth = 1100;

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

struct FontChoice {
  const char* label;
  const char* path;
  const char* family;
};

void AddPages(const std::vector<std::string>& corpus, PageScript script, const std::vector<FontChoice>& fonts,
              const std::vector<int>& sizes, std::vector<BenchPage>& pages) {
  std::size_t next_line = 0;
  for (int round = 0; round < 2; ++round) {
    for (const FontChoice& font : fonts) {
      for (const int size : sizes) {
        if (next_line + kLinesPerPage > corpus.size())
          throw std::runtime_error("too few lines for the page set");
        const std::vector<std::string> lines(
            corpus.begin() + static_cast<std::ptrdiff_t>(next_line),
            corpus.begin() + static_cast<std::ptrdiff_t>(next_line + kLinesPerPage));
        next_line += kLinesPerPage;
        const testing::TextRenderer renderer(font.path, size, font.family);
        const testing::RenderedPage page = testing::RenderPage(renderer, lines, kPageWidth);
        BenchPage bench_page{
            std::string(font.label) + "_" + std::to_string(size) + "px_" + std::to_string(round),
            script,
            lines,
            {}};
        cv::imencode(".png", page.image, bench_page.png);
        pages.push_back(std::move(bench_page));
      }
    }
  }
}

}  // namespace

std::vector<BenchPage> MakePageSet(const std::string& data_dir) {
  std::vector<BenchPage> pages;
  AddPages(ReadLines(data_dir + "/lines_zh.txt"), PageScript::kChinese,
           {{"zh_sans", NUVESK_OCR_TEST_CJK_FONT, "Noto Sans CJK SC"},
            {"zh_serif", NUVESK_OCR_TEST_CJK_SERIF_FONT, "Noto Serif CJK SC"}},
           {24, 28, 32}, pages);
  AddPages(ReadLines(data_dir + "/lines_en.txt"), PageScript::kEnglish,
           {{"en_sans", NUVESK_OCR_TEST_FONT, ""}, {"en_serif", NUVESK_OCR_TEST_SERIF_FONT, ""}},
           {22, 26, 30}, pages);
  return pages;
}

std::string ReferenceText(const BenchPage& page) {
  std::string text;
  for (const std::string& line : page.lines) text += line + "\n";
  return text;
}

}  // namespace nuvesk::ocr::bench
