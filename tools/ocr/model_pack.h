#pragma once

// Assembles an OCR model pack ("<prefix>m.dat") from ONNX models, their
// dictionary and a "params" JSON file, in the resource pack format that
// nuvesk_ocr reads.

#include <filesystem>
#include <string>
#include <vector>

#include "nuvesk_result.h"

namespace nuvesk::ocr::tools {

struct ModelPackSources {
  std::filesystem::path detector;
  // Optional for a multi-language pack (empty path: no angle classifier).
  std::filesystem::path classifier;
  std::filesystem::path recognizer;
  std::filesystem::path dictionary;
  // One JSON object: the engine's parameters.
  std::filesystem::path params;
  // The language names the pack serves, each 1 to 63 bytes without NUL.
  std::vector<std::string> languages;
};

// The files of the pinned Chinese models in the npm package's assets folder,
// with the given params file and languages.
ModelPackSources ChineseModelSources(const std::filesystem::path& assets, const std::filesystem::path& params,
                                     std::vector<std::string> languages);

// Writes the pack to pack_file through a temporary file in the same folder,
// so a reader never sees half a pack. Refuses missing or empty inputs, a
// params file that is not one JSON object and bad language names.
common::Status WriteModelPack(const ModelPackSources& sources, const std::filesystem::path& pack_file);

}  // namespace nuvesk::ocr::tools
