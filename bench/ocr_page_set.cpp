/*
 * Builds the OCR benchmark's pages in memory: corpus lines are drawn with each font and size,
 * varied by turning or noise, and stored as PNG beside the text they show. AddPages does this for
 * one script, taking successive lines through a shared position, and MakePageSet runs it for
 * Chinese and then English. Corpus order, noise seeds and turning directions are all fixed, so
 * runs on the same corpus and fonts get comparable pages.
 */
#include "ocr_page_set.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/rendered_page.h"
#include "support/text_renderer.h"

namespace nuvesk::ocr::bench {
namespace {

constexpr std::size_t kLinesPerPage = 5;
constexpr int kPageWidth = 1100;
constexpr int kGutter = 40;

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  // Blank lines are dropped, so a page always has five lines with text.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The label goes into page names; path and family go to the text renderer. The pointers are
// borrowed and must outlive the AddPages call.
struct FontChoice {
  const char* label;
  const char* path;
  const char* family;
};

// The next kLinesPerPage lines of the corpus, from the start again at its end.
std::vector<std::string> TakeLines(const std::vector<std::string>& corpus, std::size_t& next) {
  // With fewer than five lines even a restart at 0 would run past the end.
  if (corpus.size() < kLinesPerPage) throw std::runtime_error("too few lines for the page set");
  // A remainder too short for a page is skipped: with 12 lines the pages start at 0, 5 and then 0
  // again, and the last two lines go unused.
  if (next + kLinesPerPage > corpus.size()) next = 0;
  std::vector<std::string> lines(corpus.begin() + static_cast<std::ptrdiff_t>(next),
                                 corpus.begin() + static_cast<std::ptrdiff_t>(next + kLinesPerPage));
  next += kLinesPerPage;
  return lines;
}

// The lines are the upright reading text even when the image is turned. PNG is lossless, so noise
// and glyph edges reach the engines unchanged.
BenchPage Page(std::string name, PageScript script, PageLayout layout, std::vector<std::string> lines,
               const cv::Mat& image) {
  BenchPage page{std::move(name), script, layout, std::move(lines), {}};
  cv::imencode(".png", image, page.png);
  return page;
}

// Scanner-like: a slight blur and grain, the same for every run.
cv::Mat Noisy(const cv::Mat& image, int seed) {
  cv::Mat blurred;
  cv::GaussianBlur(image, blurred, cv::Size(3, 3), 0.8);
  // Signed 16-bit values hold sums below 0 and above 255, and the conversion back to 8 bits clamps
  // them: 255 + 28 = 283 becomes 255. The image needs three 8-bit channels to match the grain.
  cv::Mat grain(image.size(), CV_16SC3);
  cv::RNG rng(static_cast<std::uint64_t>(seed));
  rng.fill(grain, cv::RNG::NORMAL, 0, 28);
  cv::Mat noisy;
  blurred.convertTo(noisy, CV_16SC3);
  noisy += grain;
  noisy.convertTo(noisy, CV_8UC3);
  return noisy;
}

void AddPages(const std::vector<std::string>& corpus, PageScript script, const std::vector<FontChoice>& fonts,
              const std::vector<int>& sizes, std::vector<BenchPage>& pages) {
  std::size_t next_line = 0;
  int count = 0;
  // Two rounds, two fonts and three sizes make 12 blocks of text per script; each gives four pages
  // with the same lines, so layouts can be compared on equal text.
  for (int round = 0; round < 2; ++round) {
    for (const FontChoice& font : fonts) {
      for (const int size : sizes) {
        const std::vector<std::string> lines = TakeLines(corpus, next_line);
        const testing::TextRenderer renderer(font.path, size, font.family);
        const cv::Mat image = testing::RenderPage(renderer, lines, kPageWidth).image;
        const std::string name =
            std::string(font.label) + "_" + std::to_string(size) + "px_" + std::to_string(round);
        pages.push_back(Page(name, script, PageLayout::kClean, lines, image));
        cv::Mat turned;
        cv::rotate(image, turned, cv::ROTATE_180);
        pages.push_back(Page(name + "_upside_down", script, PageLayout::kUpsideDown, lines, turned));
        // The running count seeds the grain, so each noisy page of a script gets its own pattern,
        // repeated in the next run.
        pages.push_back(Page(name + "_noisy", script, PageLayout::kNoisy, lines, Noisy(image, count)));
        const bool clockwise = count % 2 == 0;
        // `turned` can be overwritten here because Page has already encoded the upside-down image.
        // Even counts turn clockwise and odd ones counter-clockwise, six of each in 12.
        cv::rotate(image, turned, clockwise ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
        pages.push_back(Page(name + (clockwise ? "_turned_right" : "_turned_left"), script,
                             PageLayout::kQuarterTurned, lines, turned));
        ++count;
      }
    }
  }
  // Two columns at the smaller sizes, each as wide as its longest line.
  for (const FontChoice& font : fonts) {
    // Needs at least two entries in `sizes`; the third is left out.
    for (const int size : {sizes[0], sizes[1]}) {
      const testing::TextRenderer renderer(font.path, size, font.family);
      std::vector<std::string> left = TakeLines(corpus, next_line);
      std::vector<std::string> right = TakeLines(corpus, next_line);
      // One width serves both columns, taken from the longest line in either: if that is 400
      // pixels, both are rendered 480 wide.
      int width = 0;
      for (const auto& column : {left, right}) {
        for (const std::string& line : column) width = std::max(width, renderer.Advance(line));
      }
      const testing::RenderedPage page =
          testing::SideBySide(testing::RenderPage(renderer, left, width + 80),
                              testing::RenderPage(renderer, right, width + 80), kGutter);
      pages.push_back(Page(std::string(font.label) + "_" + std::to_string(size) + "px_two_columns", script,
                           PageLayout::kTwoColumns, page.lines, page.image));
    }
  }
}

}  // namespace

// These names become part of the keys under which ocr_vs_tesseract_bench.cpp collects its tallies,
// so two layouts with one name would be merged. Without a default case, a compiler can warn about
// an enumerator not handled here.
const char* LayoutName(PageLayout layout) {
  switch (layout) {
    case PageLayout::kClean:
      return "clean";
    case PageLayout::kUpsideDown:
      return "upside_down";
    case PageLayout::kNoisy:
      return "noisy";
    case PageLayout::kTwoColumns:
      return "two_columns";
    case PageLayout::kQuarterTurned:
      return "quarter_turned";
  }
  return "";
}

// Chinese pages come first and English last; the benchmark warms up on the first and last page and
// so touches both scripts.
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

// Every line ends in a newline, the last one too, the same form in which the benchmark's line
// callbacks collect recognized text.
std::string ReferenceText(const BenchPage& page) {
  std::string text;
  for (const std::string& line : page.lines) text += line + "\n";
  return text;
}

}  // namespace nuvesk::ocr::bench
