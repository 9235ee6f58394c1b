// ocrpack: assembles the Chinese OCR model pack from the pinned npm models.
//
//   ocrpack --models ASSETS_DIR --params PARAMS.json [--recognizer MODEL]
//           [--language NAME]... [--prefix PREFIX] OUT_DIR
//
// writes OUT_DIR/<PREFIX>m.dat. --recognizer takes the recogniser from MODEL
// (a transformed copy of the pinned one) instead of ASSETS_DIR. The languages
// default to "chs", the name the session layer uses for Chinese.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "model_pack.h"

namespace {

int Usage() {
  std::cerr << "usage: ocrpack --models ASSETS_DIR --params PARAMS.json [--recognizer MODEL] "
               "[--language NAME]... [--prefix PREFIX] OUT_DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path models;
  std::filesystem::path params;
  std::filesystem::path recognizer;
  std::vector<std::string> languages;
  std::string prefix;
  std::filesystem::path out_dir;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--models" && has_value) {
      models = args[++i];
    } else if (arg == "--params" && has_value) {
      params = args[++i];
    } else if (arg == "--recognizer" && has_value) {
      recognizer = args[++i];
    } else if (arg == "--language" && has_value) {
      languages.push_back(args[++i]);
    } else if (arg == "--prefix" && has_value) {
      prefix = args[++i];
    } else if (!arg.starts_with("--") && out_dir.empty()) {
      out_dir = arg;
    } else {
      return Usage();
    }
  }
  if (models.empty() || params.empty() || out_dir.empty()) return Usage();
  // The prefix is part of a file name inside OUT_DIR, never a path.
  if (prefix.find('/') != std::string::npos) {
    std::cerr << "ocrpack: the prefix must not hold a '/'\n";
    return 2;
  }
  if (languages.empty()) languages.push_back("chs");

  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  const std::filesystem::path pack_file = out_dir / (prefix + "m.dat");
  auto sources = nuvesk::ocr::tools::ChineseModelSources(models, params, languages);
  if (!recognizer.empty()) sources.recognizer = recognizer;
  if (const auto written = nuvesk::ocr::tools::WriteModelPack(sources, pack_file); !written) {
    std::cerr << "ocrpack: " << written.error().message << '\n';
    return 1;
  }
  std::cout << pack_file.string() << '\n';
  return 0;
}
