#include "engine/test_packs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "engine/nuvesk_kem_ocr.h"
#include "pack_writer.h"

namespace nuvesk::ocr::testing {
namespace {

const std::string& RealModel(const std::string& file) {
  static std::map<std::string, std::string> cache;
  auto found = cache.find(file);
  if (found == cache.end()) {
    std::ifstream in(std::string(NUVESK_OCR_MODELS_DIR) + "/" + file, std::ios::binary);
    if (!in) throw std::runtime_error("missing model " + file);
    found = cache.emplace(file, std::string(std::istreambuf_iterator<char>(in), {})).first;
  }
  return found->second;
}

void Check(const common::Status& status) {
  if (!status) throw std::runtime_error(status.error().message);
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nuvesk-ocr-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteTestPack(const std::filesystem::path& folder, const std::string& prefix, const TestPack& pack) {
  const auto Model = [&](const std::string& file) -> std::string {
    return pack.real_models ? RealModel(file) : "no model: " + file;
  };
  PackWriter writer("m");
  if (pack.params) Check(writer.add("params", *pack.params));
  if (pack.detector) Check(writer.add("det_onnx", Model("ch_PP-OCRv4_det_infer.onnx")));
  if (pack.classifier && !pack.classifier_without_digest) {
    Check(writer.add("cls_onnx", Model("ch_ppocr_mobile_v2.0_cls_infer.onnx")));
  }
  if (pack.recognizer)
    Check(writer.add("rec_onnx", pack.empty_recognizer ? "" : Model("ch_PP-OCRv4_rec_infer.onnx")));
  if (pack.dictionary) {
    Check(writer.add("ocr_keys",
                     pack.dictionary_text.empty() ? RealModel("ppocr_keys_v1.txt") : pack.dictionary_text));
  }
  if (pack.languages) {
    std::string records;
    for (const std::string& language : *pack.languages) {
      std::string record(64, '\0');
      record.replace(0, language.size(), language);
      records += record;
    }
    Check(writer.add("ability_details", records));
  }
  Check(writer.add_digest_table());
  if (pack.classifier && pack.classifier_without_digest) {
    Check(writer.add("cls_onnx", Model("ch_ppocr_mobile_v2.0_cls_infer.onnx")));
  }
  Check(writer.write(folder / (prefix + "m.dat")));
}

TestEngine::TestEngine(const TestPack& pack, const char* language, int max_side_len) {
  WriteTestPack(folder_.path(), "", pack);
  code_ = kem_ocr_init_by_dir(language, folder_.path().c_str(), nullptr, 0, 0, max_side_len, &handle_);
}

TestEngine::~TestEngine() {
  if (handle_ != nullptr) kem_ocr_uninit(&handle_);
}

}  // namespace nuvesk::ocr::testing
