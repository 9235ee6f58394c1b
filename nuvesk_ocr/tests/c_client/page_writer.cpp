// Writes a page of rendered Chinese and English text for the C client's
// test: page.png, page.jpg and lines.txt (the drawn lines, one per line)
// in the folder given.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "support/rendered_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ocr_test_page_writer FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::string> lines = {
      "本地文字识别不需要联网。",
      "Recognised lines come back as JSON.",
      "请把图片放在光线充足的地方。",
  };
  const nuvesk::ocr::testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 30, "Noto Sans CJK SC");
  const nuvesk::ocr::testing::RenderedPage page = nuvesk::ocr::testing::RenderPage(renderer, lines, 760, 1.8);
  if (!cv::imwrite(folder + "/page.png", page.image) ||
      !cv::imwrite(folder + "/page.jpg", page.image, {cv::IMWRITE_JPEG_QUALITY, 90})) {
    std::cerr << "ocr_test_page_writer: cannot write the pages into " << folder << "\n";
    return 1;
  }
  std::ofstream text(folder + "/lines.txt");
  for (const std::string& line : lines) text << line << '\n';
  return text ? 0 : 1;
}
