#include "support/rendered_page.h"

#include <algorithm>
#include <numeric>

#include "sdk/nuvesk_utf8_tools.h"

namespace nuvesk::ocr::testing {
namespace {

std::u32string WithoutSpace(const std::string& text) {
  std::vector<std::string> characters;
  NuveskUtf8Tools::Split(text, characters);
  std::u32string code_points;
  for (const std::string& character : characters) {
    const char32_t c = NuveskUtf8Tools::GetUnicode(character);
    if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\u3000') continue;
    code_points.push_back(c);
  }
  return code_points;
}

std::size_t EditDistance(const std::u32string& a, const std::u32string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

RenderedPage SideBySide(const RenderedPage& left, const RenderedPage& right, int gutter) {
  RenderedPage page;
  const int offset = left.image.cols + gutter;
  page.image = cv::Mat(std::max(left.image.rows, right.image.rows), offset + right.image.cols, CV_8UC3,
                       cv::Scalar::all(255));
  left.image.copyTo(page.image(cv::Rect(0, 0, left.image.cols, left.image.rows)));
  right.image.copyTo(page.image(cv::Rect(offset, 0, right.image.cols, right.image.rows)));
  page.lines = left.lines;
  page.lines.insert(page.lines.end(), right.lines.begin(), right.lines.end());
  page.ink = left.ink;
  for (const cv::Rect& ink : right.ink) page.ink.push_back(ink + cv::Point(offset, 0));
  return page;
}

RenderedPage RenderPage(const TextRenderer& renderer, const std::vector<std::string>& lines, int width,
                        double line_spacing, int margin) {
  const int line_height = static_cast<int>(renderer.PixelHeight() * line_spacing);
  const int height = 2 * margin + line_height * static_cast<int>(lines.size());
  RenderedPage page{cv::Mat(height, width, CV_8UC3, cv::Scalar::all(255)), lines, {}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int baseline = margin + line_height * static_cast<int>(i) + renderer.PixelHeight();
    page.ink.push_back(renderer.Draw(page.image, lines[i], {margin, baseline}));
  }
  return page;
}

double CharacterAccuracy(const std::string& reference, const std::string& recognised) {
  const std::u32string expected = WithoutSpace(reference);
  if (expected.empty()) return recognised.empty() ? 1.0 : 0.0;
  const double distance = static_cast<double>(EditDistance(expected, WithoutSpace(recognised)));
  return std::max(0.0, 1.0 - distance / static_cast<double>(expected.size()));
}

std::size_t CharacterCount(const std::string& reference) { return WithoutSpace(reference).size(); }

}  // namespace nuvesk::ocr::testing
