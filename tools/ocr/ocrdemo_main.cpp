// ocrdemo: reads the text of an image file with the on-device OCR engine
// and prints one line per text line, in reading order:
//
//   x0,y0 x1,y1 x2,y2 x3,y3 <TAB> score <TAB> text
//
// with the corners from top-left clockwise.
//
//   ocrdemo [--language NAME] [--prefix PREFIX] RES_DIR IMAGE

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/nuvesk_kem_ocr.h"

namespace {

int Usage() {
  std::cerr << "usage: ocrdemo [--language NAME] [--prefix PREFIX] RES_DIR IMAGE\n";
  return 2;
}

void PrintLine(void* /*user_data*/, const char* text, float score, const tag_NUVESK_TEXT_RECT* rect) {
  std::printf("%d,%d %d,%d %d,%d %d,%d\t%.3f\t%s\n", rect->top_left.x, rect->top_left.y, rect->top_right.x,
              rect->top_right.y, rect->bottom_right.x, rect->bottom_right.y, rect->bottom_left.x,
              rect->bottom_left.y, score, text);
}

}  // namespace

int main(int argc, char** argv) {
  std::string language = "chs";
  std::string prefix;
  std::vector<std::string> positional;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--language" && i + 1 < args.size()) {
      language = args[++i];
    } else if (args[i] == "--prefix" && i + 1 < args.size()) {
      prefix = args[++i];
    } else if (args[i].starts_with("--")) {
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Usage();

  std::ifstream file(positional[1], std::ios::binary);
  if (!file) {
    std::cerr << "ocrdemo: cannot read " << positional[1] << '\n';
    return 1;
  }
  const std::string image(std::istreambuf_iterator<char>(file), {});

  void* engine = nullptr;
  const int opened =
      kem_ocr_init_by_dir(language.c_str(), positional[0].c_str(), prefix.c_str(), 0, 0, -1, &engine);
  if (opened != KEM_OCR_OK) {
    std::cerr << "ocrdemo: cannot open the engine for \"" << language << "\" in " << positional[0]
              << " (code " << opened << ")\n";
    return 1;
  }
  const int read =
      kem_ocr_read(engine, 0, image.data(), static_cast<int>(image.size()), 0, 0, PrintLine, nullptr);
  kem_ocr_uninit(&engine);
  if (read != KEM_OCR_OK) {
    std::cerr << "ocrdemo: cannot read the text of " << positional[1] << " (code " << read << ")\n";
    return 1;
  }
  return 0;
}
